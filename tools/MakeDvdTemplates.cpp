// Draws the shipped DVD menu templates: "Templates/DVD/<name>/" with "Template.qvtf", its
// background picture (drawn here) and the thumbnail "Template.jpg"; a short music loop
// synthesised here for the templates that play one; and "Resources/NoMenu.png", the templates
// page's item for a DVD without a menu. Needs the resources folder of a build beside it (the
// thumbnails show "Resources/NoImage.jpg" in the picture placeholder).
//
//   make_dvd_templates <resources folder>

#include "layers/PictureRoutines.h"
#include "layers/logo/LogoLayers.h"
#include "videomaker/CollageRender.h"
#include "videomaker/SimpleCollage.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Paints menu backgrounds with Qt, builds a DVD menu document for each design, saves it and
// renders its thumbnail from the saved copy. Control runs from main through makeTemplate, which
// takes one row of the design table, has drawn paint the background if the row names a painter,
// and has writeMusicLoop make a sound file if the row asks for music. Both intermediate files go
// through a scratch folder that must outlive the saving of the document. A failed write or
// read-back only sets this shared flag, so the remaining templates are still attempted and main
// turns the flag into the exit code.
bool failed = false;

// Reports and carries on: the caller decides whether the current template can continue, and the
// flag is not cleared again during the run.
void fail(const std::string &what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    failed = true;
}

// The ratio is 16:9, the same as the one given to RenderCollageToView for the thumbnail.
constexpr int BackgroundW = 960, BackgroundH = 540;

using Painting = std::function<void(QPainter &, int w, int h)>;

// Starts from opaque black and paints through a QImage view of the bitmap's own pixels, so nothing
// has to be copied back before the bitmap is returned. The painting receives the size as arguments
// and can place its figures as fractions of it.
TBitmap32 drawn(int w, int h, const Painting &paint) {
    TBitmap32 picture(w, h, 0xFF000000);
    QImage view = picture.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, w, h);
    return picture;
}

// Scatters soft round glows over what is already painted. The caller's fixed seed makes repeated
// runs of the same build give the same picture, and different seeds keep the backgrounds from
// sharing one pattern. With maxRadius 28 the radii lie between 1 and 29 pixels, and the opacity at
// the centre lies between 0.15 and 0.75.
void sparkles(QPainter &p, int w, int h, unsigned seed, const QColor &color, int count,
              double maxRadius) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double r = 1 + unit(random) * maxRadius;
        QColor c = color;
        c.setAlphaF(0.15 + 0.6 * unit(random));
        QRadialGradient glow(unit(random) * w, unit(random) * h, r);
        glow.setColorAt(0, c);
        // The rim takes the same colour at zero opacity, so the glow fades into the background
        // without a visible edge.
        c.setAlpha(0);
        glow.setColorAt(1, c);
        p.setBrush(glow);
        p.drawEllipse(glow.center(), r, r);
    }
}

void evening(QPainter &p, int w, int h) {
    QRadialGradient sky(w * 0.7, h * 0.35, w * 0.8);
    sky.setColorAt(0, QColor(60, 110, 190));
    sky.setColorAt(1, QColor(8, 20, 60));
    p.fillRect(0, 0, w, h, sky);
    // Drawn after the sky, because fillRect covers the whole picture.
    sparkles(p, w, h, 7, QColor(170, 200, 255), 60, 28);
}

void sunset(QPainter &p, int w, int h) {
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(70, 30, 110));
    sky.setColorAt(0.55, QColor(240, 120, 60));
    sky.setColorAt(1, QColor(250, 200, 110));
    p.fillRect(0, 0, w, h, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 150));
    p.drawEllipse(QPointF(w * 0.72, h * 0.62), h * 0.12, h * 0.12);
    // The outline starts in the bottom left corner, follows the ridge and ends in the bottom right
    // corner; filling closes it along the bottom edge. The ridge is the sum of two sine waves
    // around 0.74 of the height. At 960 x 540 they are about 571 and 233 pixels long and at most
    // 27 and 10.8 pixels high, so the hills do not look regular.
    QPainterPath hills(QPointF(0, h));
    for (int x = 0; x <= w; x += 8)
        hills.lineTo(x, h * 0.74 + std::sin(x * 0.011) * h * 0.05 + std::sin(x * 0.027) * h * 0.02);
    hills.lineTo(w, h);
    p.setBrush(QColor(45, 20, 55));
    p.drawPath(hills);
}

void winter(QPainter &p, int w, int h) {
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(150, 190, 230));
    sky.setColorAt(1, QColor(235, 245, 255));
    p.fillRect(0, 0, w, h, sky);
    // The flakes come before the drift, which then hides those that landed in the bottom part of
    // the picture.
    sparkles(p, w, h, 11, Qt::white, 140, 9);
    QPainterPath drift(QPointF(0, h));
    // Steps of 8 reach x = 960 exactly at the background's width; at another width the closing
    // line to the corner covers the remainder.
    for (int x = 0; x <= w; x += 8)
        drift.lineTo(x, h * 0.86 + std::sin(x * 0.008) * h * 0.04);
    drift.lineTo(w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(drift);
}

void festive(QPainter &p, int w, int h) {
    QRadialGradient glow(w / 2.0, h / 2.0, w * 0.7);
    glow.setColorAt(0, QColor(150, 20, 30));
    glow.setColorAt(1, QColor(40, 0, 10));
    p.fillRect(0, 0, w, h, glow);
    // Its own generator places the confetti, separate from the one that sparkles seeds below, so
    // changing the number of pieces does not move the glows.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0, 1);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        // Saving and restoring the painter keeps each piece's shift and turn from adding to those
        // of the piece before.
        p.save();
        p.translate(unit(random) * w, unit(random) * h);
        // Half a turn is range enough, since the rectangle looks the same after 180 degrees. It is
        // centred on the origin and so turns about its own middle.
        p.rotate(unit(random) * 180);
        p.setBrush(QColor::fromHsv(40 + int(unit(random) * 20), 160, 255, 200));
        p.drawRect(QRectF(-5, -2, 10, 4));
        p.restore();
    }
    sparkles(p, w, h, 29, QColor(255, 215, 120), 40, 20);
}

// Arpeggios of a major chord with a soft bell-like decay: 4 s, 22050 Hz, 16-bit mono, looping
// without a click (every note has died out when the next bar starts again).
bool writeMusicLoop(const fs::path &file) {
    // Gives 88200 samples, which the eight notes divide evenly into 11025 samples, or half a
    // second, each. A different number of notes or rate should keep this division exact, or the
    // end of the buffer stays silent.
    constexpr int rate = 22050, seconds = 4, samples = rate * seconds;
    constexpr double notes[] = {261.63, 329.63, 392.00, 523.25, 392.00, 329.63, 293.66, 392.00};
    std::vector<int16_t> pcm(samples);
    const int noteLength = samples / int(std::size(notes));
    for (int n = 0; n < int(std::size(notes)); ++n)
        for (int i = 0; i < noteLength; ++i) {
            const double t = double(i) / rate;
            // The second factor raises the note from zero over the first 5 ms, about 110 samples,
            // which avoids a click at its start; the exponential then lets it decay.
            const double envelope = std::exp(-t * 6) * std::min(1.0, t * 200);
            const double tone = std::sin(2 * std::numbers::pi * notes[n] * t) +
                                0.3 * std::sin(4 * std::numbers::pi * notes[n] * t);
            // The tone cannot exceed 1.3 in size, so a sample stays within 9000 * 1.3 = 11700,
            // well inside the 16-bit range.
            pcm[n * noteLength + i] = int16_t(9000 * envelope * tone);
        }
    std::ofstream out(file, std::ios::binary);
    // Numbers are written in the byte order of the machine, and WAV expects little-endian.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus two bytes per sample, 176436 here.
    out.write("RIFF", 4), u32(36 + samples * 2), out.write("WAVEfmt ", 8);
    // Format chunk in its fixed order: 16 bytes long, PCM, one channel, sample rate, bytes per
    // second, bytes per sample frame, bits per sample.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out.write("data", 4), u32(samples * 2);
    out.write(reinterpret_cast<const char *>(pcm.data()), std::streamsize(pcm.size() * 2));
    // A file that could not be opened also ends here as false, because the stream's failed state
    // makes the writes above do nothing.
    return bool(out);
}

// One line of text on the menu, with its box given in fractions like the picture's. ContourColor
// matters only when Contour is set; the rows without a contour pass 0.
struct TextDesign {
    float Left, Top, Right, Bottom;
    const char *Text;
    TColor32 Color1, Color2; // the same colour twice for a solid fill
    bool Bold;
    bool Contour;
    TColor32 ContourColor;
};

// One row of the table in main. The rows are filled by position, so a new field or a changed order
// has to be carried through each of them.
struct TemplateDesign {
    const char *Name;
    Painting Background; // empty: a two-colour gradient of Color1 and Color2
    TColor Color1, Color2;
    float Image[4]; // left, top, right, bottom fractions
    TColor Border;
    int BorderWidth;
    TextDesign Title, Chapter;
    bool Music;
};

std::unique_ptr<TTextObject> textObject(const TextDesign &design) {
    auto text = std::make_unique<TTextObject>();
    text->FLeft = design.Left, text->FTop = design.Top;
    text->FRight = design.Right, text->FBottom = design.Bottom;
    text->FText = design.Text;
    text->FBold = design.Bold;
    // Equal colours select the solid style, so a row needs no separate switch: white twice gives a
    // solid fill, white and 0xFFB4D2FF a gradient. The colours for both styles are filled in
    // either way.
    text->FBkgndStyle = design.Color1 == design.Color2 ? tfmSolid : tfmGradient;
    text->FSolidColor = design.Color1;
    text->FColor1 = design.Color1;
    text->FColor2 = design.Color2;
    text->FContur = design.Contour;
    text->FConturWidth = 2;
    text->FColorContur = design.ContourColor;
    text->FShadow = true;
    return text;
}

// Builds one template folder from a design: assembles the document from background, picture
// placeholder, two texts and menu object, saves it, then loads it again to draw the thumbnail. The
// document takes ownership of the objects as they are added, so their fields must be set before
// the std::move.
void makeTemplate(const fs::path &root, const TemplateDesign &design, const fs::path &scratch) {
    const fs::path folder = root / "Templates/DVD" / design.Name;
    fs::create_directories(folder);
    TSimpleCollage doc;
    doc.FName = design.Name;
    auto background = std::make_unique<TBackgroundObject>();
    // An empty std::function tests false, which is how a row with nullptr for its painter gets the
    // gradient instead.
    if (design.Background) {
        // Drawn outside the folder: saving copies it in under its file name.
        TBitmap32 picture = drawn(BackgroundW, BackgroundH, design.Background);
        // The same scratch name serves each design in turn. That works because this document is
        // saved before the next call overwrites the picture.
        const fs::path file = scratch / "Background.jpg";
        if (!SaveBitmap32ToFile(&picture, file.string(), -1))
            fail("could not write " + file.string());
        background->FFillStyle = fsPicture;
        background->FPictureName = file.string();
    } else {
        background->FFillStyle = fsTwoColor;
        background->FGradientStyle = gsLinearV;
    }
    background->FFillColor1 = design.Color1;
    background->FFillColor2 = design.Color2;
    doc.AddObject(std::move(background));
    auto image = std::make_unique<TImageObject>();
    image->FLeft = design.Image[0], image->FTop = design.Image[1];
    image->FRight = design.Image[2], image->FBottom = design.Image[3];
    doc.AddObject(std::move(image));
    doc.AddObject(textObject(design.Title));
    doc.AddObject(textObject(design.Chapter));
    auto menu = std::make_unique<TDVDMenuObject>();
    menu->FBorderChapterColor = design.Border;
    menu->FBorderChapterWidth = design.BorderWidth;
    if (design.Music) {
        // Like the background, the loop is written to the scratch folder and has to exist by the
        // time SaveToXML runs.
        const fs::path loop = scratch / "MenuLoop.wav";
        if (!writeMusicLoop(loop))
            fail("could not write " + loop.string());
        menu->FMusicFileName = loop.string();
    }
    doc.AddObject(std::move(menu));
    const std::string document = (folder / "Template.qvtf").string();
    if (!doc.SaveToXML(document))
        fail("could not write " + document);

    // The thumbnail from the saved template, as the program reads it.
    TSimpleCollage saved;
    TLogoCanvas view;
    if (!saved.LoadFromXML(document)) {
        fail("could not read back " + document);
        // Without a loaded document there is nothing to draw, so this template ends without a new
        // thumbnail; the caller goes on with the next.
        return;
    }
    RenderCollageToView(view, saved, 16.0 / 9.0);
    if (!SaveMenuThumbnail(view.Render(), (folder / "Template.jpg").string()))
        fail("could not write the thumbnail of " + folder.string());
}

// Draws a crossed-out screen with a caption. At 170 x 130 the screen spans y from 18.2 to 83.2,
// its stand ends at 93.2 and the caption's band starts at 93.6, so changing one fraction can make
// the parts collide.
void noMenuPicture(const fs::path &root) {
    TBitmap32 picture = drawn(170, 130, [](QPainter &p, int w, int h) {
        p.fillRect(0, 0, w, h, QColor(70, 74, 82));
        const QRectF screen(w * 0.2, h * 0.14, w * 0.6, h * 0.5);
        p.setPen(QPen(QColor(200, 205, 215), 3));
        p.setBrush(QColor(40, 44, 50));
        p.drawRoundedRect(screen, 6, 6);
        p.drawLine(QPointF(w * 0.5, screen.bottom()), QPointF(w * 0.5, screen.bottom() + 10));
        p.setPen(QPen(QColor(220, 70, 60), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(screen.topLeft() + QPointF(10, 8), screen.bottomRight() - QPointF(10, 8));
        p.setPen(QColor(235, 238, 242));
        QFont font = p.font();
        // A size in pixels keeps the caption in proportion to the picture whatever the font
        // resolution of the platform.
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, h * 0.72, w, h * 0.24), Qt::AlignCenter, "Без меню");
    });
    const fs::path file = root / "Resources/NoMenu.png";
    // The folder may not exist yet, and makeTemplate only creates folders under "Templates/DVD".
    fs::create_directories(file.parent_path());
    if (!SaveBitmap32ToFile(&picture, file.string(), -1))
        fail("could not write " + file.string());
}

// The top byte is the opacity, so these are opaque.
constexpr TColor32 White = 0xFFFFFFFF, Gold = 0xFFFFD75A, Ice = 0xFF1E4678;

} // namespace

int main(int argc, char **argv) {
    // Must come before the application object, which chooses its platform plugin when constructed;
    // the offscreen one lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object exists, because Qt removes the options it recognises
    // from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dvd_templates <resources folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path scratch = fs::temp_directory_path() / "make-dvd-templates";
    fs::create_directories(scratch);
    // Rows with a painter leave both gradient colours at 0; the one with nullptr supplies them.
    // Only one row asks for music.
    const TemplateDesign designs[] = {
        {"Вечер",
         evening,
         0,
         0,
         {0.07f, 0.24f, 0.52f, 0.78f},
         0xFFFFFF,
         3,
         {0.07f, 0.04f, 0.93f, 0.19f, "Наше слайд-шоу", White, 0xFFB4D2FF, true, false, 0},
         {0.57f, 0.44f, 0.95f, 0.58f, "Смотреть", White, White, false, false, 0},
         false},
        {"Закат",
         sunset,
         0,
         0,
         {0.30f, 0.20f, 0.70f, 0.66f},
         0x4080F0,
         4,
         {0.10f, 0.03f, 0.90f, 0.17f, "Летние воспоминания", 0xFFFFF0C8, 0xFFFFB464, true, true,
          0xFF501E46},
         {0.30f, 0.73f, 0.70f, 0.85f, "Начать просмотр", White, White, true, false, 0},
         false},
        {"Зима",
         winter,
         0,
         0,
         {0.50f, 0.18f, 0.93f, 0.70f},
         0x785A3C,
         2,
         {0.05f, 0.06f, 0.47f, 0.30f, "Зимняя сказка", Ice, 0xFF5082C8, true, true, White},
         {0.08f, 0.46f, 0.44f, 0.58f, "Смотреть", Ice, Ice, false, false, 0},
         false},
        {"Праздник",
         festive,
         0,
         0,
         {0.08f, 0.22f, 0.50f, 0.80f},
         0x5AD7FF,
         3,
         {0.08f, 0.03f, 0.92f, 0.18f, "С праздником!", Gold, 0xFFFFF5D2, true, true, 0xFF5A0A0A},
         {0.56f, 0.46f, 0.94f, 0.60f, "Смотреть", Gold, Gold, true, false, 0},
         true},
        {"Море",
         nullptr,
         0x603010,
         0xE0B070,
         {0.27f, 0.22f, 0.73f, 0.72f},
         0xFFFFFF,
         2,
         {0.10f, 0.04f, 0.90f, 0.17f, "Море и солнце", White, 0xFFFFE6A0, true, false, 0},
         {0.30f, 0.78f, 0.70f, 0.90f, "Смотреть", White, White, false, false, 0},
         false},
    };
    for (const TemplateDesign &design : designs)
        makeTemplate(root, design, scratch);
    noMenuPicture(root);
    // Comes last, since the documents are built from files in this folder.
    fs::remove_all(scratch);
    return failed ? 1 : 0;
}
