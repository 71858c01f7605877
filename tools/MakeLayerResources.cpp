// Draws the pictures the layer kinds read from the resources folder: the "NoImage.jpg"
// placeholder card, the old-photo textures (grain, dust and scratches on black: light marks
// darken the photo) and the vignette textures (white middle, dark rim, three strengths).
//
//   make_layer_resources <resources folder>
// writes <folder>/Resources/NoImage.jpg, Resources/OldPhoto/0..5.jpg, Resources/Vignette/0..2.jpg
// and Resources/Pelmara/A.png, B.png (the nested slide's stand-ins in the slide editor).

#include "layers/PictureRoutines.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A small fixed generator, so the pictures come out the same on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double unit() { return next() / double(1u << 24); }
    int range(int n) { return int(unit() * n); }

private:
    uint32_t state;
};

void save(TBitmap32 &picture, const std::filesystem::path &file) {
    std::filesystem::create_directories(file.parent_path());
    if (!SaveBitmap32ToFile(&picture, file.string(), -1))
        std::fprintf(stderr, "could not write %s\n", file.string().c_str());
}

// A grey card with a framed landscape sign: what a missing picture shows.
TBitmap32 placeholderCard() {
    TBitmap32 card(640, 480, Color32(224, 224, 224));
    QImage view = card.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 150, 150), 12));
    painter.setBrush(QColor(240, 240, 240));
    painter.drawRoundedRect(QRectF(170, 90, 300, 220), 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(170, 170, 170));
    painter.drawEllipse(QPointF(400, 150), 26, 26);
    QPainterPath hills;
    hills.moveTo(182, 298);
    hills.lineTo(270, 190);
    hills.lineTo(330, 255);
    hills.lineTo(370, 215);
    hills.lineTo(458, 298);
    hills.closeSubpath();
    painter.drawPath(hills);
    return card;
}

// Old film: faint grain everywhere, dust specks, thin vertical scratches and a brighter rim
// (so the photo's edges darken), more of everything with each variant.
TBitmap32 oldPhotoTexture(int variant) {
    const int w = 800, h = 600;
    Noise noise(100 + variant);
    TBitmap32 texture(w, h);
    const double rim = 0.25 + 0.05 * variant;
    // Grain in 2 x 2 cells keeps the files small.
    std::vector<int> grain(size_t(w / 2 + 1) * (h / 2 + 1));
    for (int &g : grain)
        g = noise.range(6 + 2 * variant);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            double edge = std::clamp((std::sqrt(dx * dx + dy * dy) - (1 - rim)) / rim, 0.0, 1.0);
            int level = int(edge * edge * 110) + grain[size_t(y / 2) * (w / 2 + 1) + x / 2];
            level = std::min(level, 255);
            texture.SetPixel(x, y, Color32(level, level, level));
        }
    QImage view = texture.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 60 + 40 * variant; ++i) {
        int level = 120 + noise.range(135);
        painter.setBrush(QColor(level, level, level));
        double r = 0.6 + noise.unit() * 2.2;
        painter.drawEllipse(QPointF(noise.range(w), noise.range(h)), r, r * (0.5 + noise.unit()));
    }
    for (int i = 0; i < 3 + 2 * variant; ++i) {
        int level = 140 + noise.range(115);
        painter.setPen(QPen(QColor(level, level, level), 0.7 + noise.unit() * 1.3));
        double x = noise.range(w);
        double top = noise.unit() * h * 0.5, bottom = top + h * (0.3 + noise.unit() * 0.7);
        QPainterPath scratch;
        scratch.moveTo(x, top);
        scratch.cubicTo(x + noise.unit() * 6 - 3, top + (bottom - top) / 3,
                        x + noise.unit() * 6 - 3, top + 2 * (bottom - top) / 3,
                        x + noise.unit() * 8 - 4, bottom);
        painter.drawPath(scratch);
    }
    return texture;
}

// A radial fall-off from white in the middle to black at the corners; stronger variants begin
// to darken nearer the middle.
TBitmap32 vignetteTexture(int strength) {
    const int w = 800, h = 600;
    const double start[] = {0.55, 0.40, 0.25};
    TBitmap32 texture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            double d = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0);
            double t = std::clamp((d - start[strength]) / (1 - start[strength]), 0.0, 1.0);
            double smooth = t * t * (3 - 2 * t);
            int level = int(std::lround(255 * (1 - smooth)));
            texture.SetPixel(x, y, Color32(level, level, level));
        }
    return texture;
}

// The nested slide's stand-in in the slide editor: a tinted card with the slide's letter.
TBitmap32 nestedSlideCard(const char *letter, QColor tint) {
    TBitmap32 card(256, 256, Color32(tint.red(), tint.green(), tint.blue()));
    QImage view = card.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255), 6));
    painter.drawRect(8, 8, 240, 240);
    QFont font = painter.font();
    font.setPixelSize(150);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QString::fromLatin1(letter));
    return card;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv); // the letters need the font database
    const std::filesystem::path resources = std::filesystem::path(argv[1]) / "Resources";
    TBitmap32 card = placeholderCard();
    save(card, resources / "NoImage.jpg");
    for (int i = 0; i < 6; ++i) {
        TBitmap32 texture = oldPhotoTexture(i);
        save(texture, resources / "OldPhoto" / (std::to_string(i) + ".jpg"));
    }
    for (int i = 0; i < 3; ++i) {
        TBitmap32 texture = vignetteTexture(i);
        save(texture, resources / "Vignette" / (std::to_string(i) + ".jpg"));
    }
    TBitmap32 slideA = nestedSlideCard("A", QColor(70, 110, 190));
    save(slideA, resources / "Pelmara" / "A.png");
    TBitmap32 slideB = nestedSlideCard("B", QColor(190, 110, 70));
    save(slideB, resources / "Pelmara" / "B.png");
    return 0;
}
