// Every style of the gallery added as a new text and as a new 3D text through the add menu of the
// real editor: the preview draws the new layer in the style's own fill colours.

#include "SlideEditorFixture.h"

#include "core/ZelUtils.h"
#include "slideeditor/textpages/TextStyle.h"
#include "widgets/ThumbnailView.h"

#include <QAction>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using NewTextInStyleTest = SlideEditorFixture;

// Red sits in the lowest byte of the packed colour: 0x0000FF gives pure red and 0xFF0000 pure
// blue. The top byte is ignored.
QColor fromWindowColour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QColor scaled(const QColor &c, double k) {
    return QColor(int(std::lround(c.red() * k)), int(std::lround(c.green() * k)),
                  int(std::lround(c.blue() * k)));
}

// What a lit 3D face facing the viewer keeps of its colour: the light direction's depth part.
double faceLight(const TTextStyle &style) {
    if (!style.Light3dTextUse)
        return 1;
    // The angles are in degrees. With both at 0 the vector is (0, 0, 1) and the factor is 1; with
    // X at 60 and Y at 0 it is about (0.87, 0, 0.5), so the face keeps half its colour.
    const double phi = style.Light3dTextAngleX * std::numbers::pi / 180;
    const double theta = style.Light3dTextAngleY * std::numbers::pi / 180;
    const double x = std::sin(phi) * std::cos(-theta), y = std::sin(-theta), z = std::cos(phi);
    // The vector is not of unit length for every pair of angles (X 0 and Y 90 give 1 / sqrt(2)),
    // hence the division. Light from behind has a negative z and counts as 0, not as a negative
    // colour.
    return std::max(0.0, z / std::sqrt(x * x + y * y + z * z));
}

// The fill colours a face of the style shows: one for a solid fill, the ends of a gradient.
struct TFaceColours {
    QColor From, To;
};

TFaceColours faceColours(const TTextStyle &style, bool solid3d) {
    // Only a solid 3D text is dimmed by the style's light; a flat text is expected in the plain
    // fill colours even if the style has a light.
    const double k = solid3d ? faceLight(style) : 1;
    const TBackgroundData &fill = style.Background;
    if (fill.BackgroundType == btGradient)
        return {scaled(fromWindowColour(fill.GradientColor1), k),
                scaled(fromWindowColour(fill.GradientColor2), k)};
    // Any fill other than a gradient is taken as a single colour. Equal ends shrink the segment in
    // distanceToSegment to one point.
    const QColor one = scaled(fromWindowColour(fill.SingleColor), k);
    return {one, one};
}

// Distance of a colour from the segment of colours between the two ends.
double distanceToSegment(const QColor &c, const TFaceColours &f) {
    const double a[3] = {double(f.From.red()), double(f.From.green()), double(f.From.blue())};
    const double b[3] = {double(f.To.red()), double(f.To.green()), double(f.To.blue())};
    const double p[3] = {double(c.red()), double(c.green()), double(c.blue())};
    // Projects the colour onto the line From..To. For ends (0,0,0) and (200,0,0) and the colour
    // (100,30,0), t is 20000 / 40000 = 0.5, the nearest point is (100,0,0) and the distance 30.
    double ab2 = 0, t = 0;
    for (int i = 0; i < 3; ++i) {
        ab2 += (b[i] - a[i]) * (b[i] - a[i]);
        t += (p[i] - a[i]) * (b[i] - a[i]);
    }
    // Clamping keeps the nearest point between the ends, so a colour beyond an end is measured
    // from that end. Equal ends give ab2 = 0, and t stays 0 instead of dividing by zero.
    t = ab2 > 0 ? std::clamp(t / ab2, 0.0, 1.0) : 0;
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double q = a[i] + t * (b[i] - a[i]) - p[i];
        d2 += q * q;
    }
    return std::sqrt(d2);
}

QImage previewFrame(TFormEditor &editor) {
    TBitmap32 frame;
    // A null image means there is no frame yet: the wait for the empty slide polls until it gets a
    // real one, and countFace finds no match in it.
    if (!editor.RenderThread->saveFrame(frame) || frame.Width() <= 0)
        return {};
    QImage image(frame.Width(), frame.Height(), QImage::Format_RGB32);
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            image.setPixel(x, y, frame.Pixel(x, y) | 0xFF000000u);
    return image;
}

// Pixels the new layer changed that show the style's face colours, and the colour most of the
// changed pixels have (for the message).
struct TFaceCount {
    int Matching = 0, Changed = 0;
    QColor Typical;
};

TFaceCount countFace(const QImage &before, const QImage &after, const TFaceColours &face) {
    TFaceCount count;
    // Also covers a null frame: the counts stay 0 and the caller's wait simply tries again.
    if (before.size() != after.size())
        return count;
    std::map<QRgb, int> seen;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QColor a = after.pixelColor(x, y), b = before.pixelColor(x, y);
            // The three channel differences are summed, so 20 + 20 + 19 = 59 still passes for the
            // old background and 60 counts as changed.
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) <
                60)
                continue;
            ++count.Changed;
            // Dropping the low four bits of each channel puts close shades under one key: 0x123456
            // and 0x1F3A5C both become 0x103050.
            ++seen[a.rgb() & 0xF0F0F0];
            if (distanceToSegment(a, face) < 40)
                ++count.Matching;
        }
    // With no changed pixel there is no largest entry to read, so Typical stays an invalid colour.
    if (!seen.empty())
        count.Typical =
            QColor::fromRgb(std::max_element(seen.begin(), seen.end(), [](auto &l, auto &r) {
                                return l.second < r.second;
                            })->first);
    return count;
}

TEST_F(NewTextInStyleTest, EveryStyleAddedAsANewTextIsDrawnInItsFillColours) {
    struct TKind {
        const char *Item;
        int Tab;
        bool Solid3d;
    };
    const TKind kinds[] = {{"ItemAddText", 0, false}, {"ItemAdd3DText", 1, true}};
    for (const TKind &kind : kinds) {
        int styles = 0;
        // The loop has no bound of its own: the gallery callback sets past once index reaches the
        // number of styles. With 4 styles, passes 0 to 3 add a layer and pass 4 ends the loop.
        for (int index = 0;; ++index) {
            SCOPED_TRACE(std::string(kind.Item) + " style " + std::to_string(index));
            std::string preset;
            bool past = false;
            styleGallery = [&](TFormGalleryText &gallery) {
                gallery.TabControlChange();
                if (index >= gallery.BrowserGallery->Count()) {
                    past = true;
                    return int(QDialog::Rejected);
                }
                // The order matters: OK acts on the selected style, and preset is read only after
                // that.
                gallery.BrowserGallery->SetSelectedIndex(index);
                gallery.ButtonOKClick();
                preset = gallery.SelectPreset;
                return gallery.result();
            };
            editWith([&](TFormEditor &editor) {
                // Taken before the add command runs, so the difference from later frames is the
                // new layer alone.
                QImage before; // the empty slide as drawn
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        before = previewFrame(editor);
                        return !before.isNull();
                    },
                    10000));
                editor.Commands.Require(kind.Item).trigger();
                if (past)
                    return;
                ASSERT_NE(selected(), nullptr);
                ++styles;
                TTextStyle style;
                // The expected colours come from the chosen preset file, not from the layer, so a
                // colour lost on the way to the layer shows up as a failure.
                ASSERT_TRUE(style.LoadFromFile(preset)) << preset;
                const TFaceColours face = faceColours(style, kind.Solid3d);
                TFaceCount count;
                const bool drawn = QTest::qWaitFor(
                    [&] {
                        // Each try asks for a fresh frame, since the new layer need not be in the
                        // first one. The count of the last try is kept for the failure message.
                        editor.RenderThread->renderOneFrameAndStop();
                        count = countFace(before, previewFrame(editor), face);
                        return count.Matching >= 150;
                    },
                    4000);
                EXPECT_TRUE(drawn)
                    << QFileInfo(QString::fromStdString(preset)).completeBaseName().toStdString()
                    << ": " << count.Matching << " of " << count.Changed << " new pixels in "
                    << face.From.name().toStdString() << ".." << face.To.name().toStdString()
                    << ", most are " << count.Typical.name().toStdString();
                // A failure leaves its frame behind as a picture: the fourth 3D style becomes
                // style-1-3.png.
                if (!drawn)
                    previewFrame(editor).save(QString("style-%1-%2.png").arg(kind.Tab).arg(index));
            });
            if (past)
                break;
        }
        // Without this lower limit an empty gallery would end the loop at once and the test would
        // pass with nothing checked.
        EXPECT_GE(styles, 4) << kind.Item << ": the gallery offers its styles";
    }
    EXPECT_TRUE(questions.empty());
}

} // namespace
