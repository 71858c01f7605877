// Draws the pictures and preset lists of the snow and particle layers: flake strips (three square
// flakes side by side), particle strips (soft dots, sparks, stars, hearts: white on black, the
// brightness is the coverage), emitter masks (white shapes on black), and the shipped lists
// "Params.data" and "Colors.presets".
//
//   make_particle_resources <resources folder>
// writes <folder>/Resources/Snow/*.png, Resources/Particles/Textures/*.png with Params.data,
// Resources/Particles/Masks/*.png and Resources/Particles/Colors/Colors.presets.

#include "layers/ParticlesPresets.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

namespace {

namespace fs = std::filesystem;
// Side in pixels of one strip cell; a whole strip is 3 x 64 = 192 wide and 64 high.
constexpr int kSquare = 64;
using Shape = std::function<void(QPainter &, QPointF centre, double radius)>;

// Fades from white through grey 160 at 40% of the radius to black at the rim, so on a black ground
// the dot has no visible edge. It sets no pen and relies on the caller having switched outlines
// off. The gradient brush stays set afterwards.
void softDot(QPainter &p, QPointF c, double r) {
    QRadialGradient g(c, r);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.4, QColor(160, 160, 160));
    g.setColorAt(1, Qt::black);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// Walks round the centre in 2 * points steps, alternating the outer and inner radius. The - pi/2
// puts the first tip straight up, as y grows downwards. With 5 points there are 10 corners, 36
// degrees apart.
QPolygonF starPoints(QPointF c, double outer, double inner, int points) {
    QPolygonF star;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = i * std::numbers::pi / points - std::numbers::pi / 2;
        const double r = i % 2 ? inner : outer;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return star;
}

// The glow goes first, at half the radius, so that the thin four-pointed star lies on top of it.
// The brush has to be set again because softDot leaves its gradient behind.
void spark(QPainter &p, QPointF c, double r) {
    softDot(p, c, r * 0.5);
    p.setBrush(Qt::white);
    p.drawPolygon(starPoints(c, r, r * 0.12, 4));
}

void star(QPainter &p, QPointF c, double r) {
    p.setBrush(Qt::white);
    p.drawPolygon(starPoints(c, r * 0.9, r * 0.4, 5));
}

// Two mirrored curves: from the lower tip up the left side to the notch, then down the right side
// back to the tip. With centre 128 and radius 110, as in the mask, the tip is at y = 216 and the
// notch at y = 95.
void heart(QPainter &p, QPointF c, double r) {
    QPainterPath path;
    path.moveTo(c.x(), c.y() + r * 0.8);
    path.cubicTo(c.x() - r * 1.2, c.y(), c.x() - r * 0.6, c.y() - r * 0.9, c.x(), c.y() - r * 0.3);
    path.cubicTo(c.x() + r * 0.6, c.y() - r * 0.9, c.x() + r * 1.2, c.y(), c.x(), c.y() + r * 0.8);
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// A six-armed flake with side branches, white on a transparent ground.
void flake(QPainter &p, QPointF c, double r, int branches) {
    // Replaces the "no pen" state that strip sets, since a flake consists of lines only. The width
    // follows the radius, so each flake sets its own pen.
    p.setPen(QPen(Qt::white, r * 0.09, Qt::SolidLine, Qt::RoundCap));
    for (int arm = 0; arm < 6; ++arm) {
        const double a = arm * std::numbers::pi / 3;
        const QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(c, c + dir * r);
        for (int b = 1; b <= branches; ++b) {
            // Dividing by branches + 1 keeps branches off both the centre and the tip: three of
            // them sit at 1/4, 1/2 and 3/4 of the arm, with lengths 0.24, 0.18 and 0.12 of r.
            const QPointF at = c + dir * (r * b / (branches + 1.0));
            const double len = r * 0.3 * (1 - 0.2 * b);
            for (double side : {-1.0, 1.0}) {
                // 45 degrees to either side of the arm, so both twigs point outwards.
                const double s = a + side * std::numbers::pi / 4;
                p.drawLine(at, at + QPointF(std::cos(s), std::sin(s)) * len);
            }
        }
    }
}

// The picture format follows from the file's extension. A failed write is reported and the run
// goes on with the next picture.
void save(const QImage &image, const fs::path &file) {
    fs::create_directories(file.parent_path());
    if (!image.save(QString::fromStdString(file.string())))
        std::fprintf(stderr, "could not write %s\n", file.string().c_str());
}

// Three squares side by side, one shape each (the same shape at three sizes when one is given).
QImage strip(const std::vector<Shape> &shapes, QColor ground) {
    QImage image(3 * kSquare, kSquare, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The list must hold one shape or at least three, as i runs to 2. A single shape is drawn
        // with radii 30.4, 25.6 and 20.8; three different shapes get 28.8 each.
        const Shape &shape = shapes[shapes.size() == 1 ? 0 : size_t(i)];
        const double r = kSquare / 2.0 * (shapes.size() == 1 ? 0.95 - 0.15 * i : 0.9);
        shape(p, QPointF(kSquare * (i + 0.5), kSquare / 2.0), r);
    }
    return image;
}

// The callback finds a white brush and no pen already set, so it only has to draw its shape.
QImage mask(const std::function<void(QPainter &)> &draw) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    draw(p);
    return image;
}

// The shortest life is half the longest (0.6 gives 0.3 to 0.6), and one size serves both axes.
// Properties not set here keep the values a new TFireLayerParams has.
TFireLayerParams params(const std::string &name, TLayerParticlesOptions options, int num,
                        float speed, float life, float size, float angle) {
    TFireLayerParams preset;
    preset.Name = name;
    preset.Options = options;
    preset.ParticlesNum = num;
    preset.DirectionAngle = angle;
    preset.SpeedDispersion = 40;
    preset.SpeedUseOtherParams = false;
    preset.SizeDispersion = 30;
    preset.Properties[lpVelocityMax] = speed;
    preset.Properties[lpLifeTimeMin] = life * 0.5f;
    preset.Properties[lpLifeTimeMax] = life;
    preset.Properties[lpMaxSizeX] = preset.Properties[lpMaxSizeY] = size;
    return preset;
}

TFireColorsParams colours(const std::string &name, float r0, float r1, float g0, float g1, float b0,
                          float b1) {
    TFireColorsParams c;
    c.Name = name;
    c.ColorMinRed = r0;
    c.ColorMaxRed = r1;
    c.ColorMinGreen = g0;
    c.ColorMaxGreen = g1;
    c.ColorMinBlue = b0;
    c.ColorMaxBlue = b1;
    return c;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_particle_resources <resources folder>\n");
        return 2;
    }
    const fs::path root = fs::path(argv[1]) / "Resources";
    const fs::path particles = root / "Particles";

    // The i-th flake has (first + i) % 3 + 1 branches, so first = 0 gives 1, 2, 3. Both numbers
    // are captured by value because the shapes outlive the loop and this call.
    auto flakes = [](int first) {
        std::vector<Shape> shapes;
        for (int i = 0; i < 3; ++i)
            shapes.push_back([i, first](QPainter &p, QPointF c, double r) {
                flake(p, c, r * 0.9, (first + i) % 3 + 1);
            });
        return shapes;
    };
    save(strip(flakes(0), Qt::transparent), root / "Snow" / "Flakes.png");
    save(strip({softDot}, Qt::transparent), root / "Snow" / "Dots.png");

    save(strip({softDot}, Qt::black), particles / "Textures" / "Dots.png");
    save(strip({spark}, Qt::black), particles / "Textures" / "Sparks.png");
    save(strip({star}, Qt::black), particles / "Textures" / "Stars.png");
    save(strip({heart}, Qt::black), particles / "Textures" / "Hearts.png");

    save(mask([](QPainter &p) { p.drawEllipse(QPointF(128, 128), 96, 96); }),
         particles / "Masks" / "Circle.png");
    save(mask([](QPainter &p) { p.drawRect(QRectF(24, 24, 208, 208)); }),
         particles / "Masks" / "Square.png");
    save(mask([](QPainter &p) { p.drawRect(QRectF(0, 200, 256, 56)); }),
         particles / "Masks" / "Bottom.png");
    save(mask([](QPainter &p) { heart(p, QPointF(128, 128), 110); }),
         particles / "Masks" / "Heart.png");

    TGroupPresets presets;
    presets.AppFolder = fs::path(argv[1]).string() + "/";
    for (const auto &p : {params("Огонь", poDirectionSingle, 600, 0.6f, 0.6f, 0.35f, 0),
                          params("Искры", poDirectionOut, 300, 0.4f, 0.5f, 0.15f, 0),
                          params("Свечение", poPosionWhite, 400, 0.05f, 1.0f, 0.3f, 0),
                          params("Дождь вверх", poPositionBlack, 300, 0.3f, 1.2f, 0.1f, 0)})
        presets.AddParams(&p);
    TGroupColorsPresets colourPresets;
    colourPresets.AppFolder = presets.AppFolder;
    for (const auto &c :
         {colours("Огонь", 1, 1, 0.3f, 0.4f, 0.05f, 0.1f),
          colours("Лёд", 0.5f, 0.7f, 0.8f, 0.9f, 1, 1),
          colours("Золото", 1, 1, 0.8f, 0.9f, 0.2f, 0.3f),
          colours("Роза", 1, 1, 0.3f, 0.5f, 0.6f, 0.8f), colours("Белый", 1, 1, 1, 1, 1, 1)})
        colourPresets.AddParams(&c);
    // Both lists are saved while the error list is being built, so a failure of the first does not
    // keep the second from being tried. The first non-empty message ends the run with code 1.
    for (const std::string &error : {presets.SaveParams(), colourPresets.SaveParams()})
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    return 0;
}
