// Draws the picture galleries that the pickers show: "Textures", "Masks", "Clipart" (one folder
// per category), "Images/Background" and "Images/Sunlight" (four and three categories; each light
// category with its "Params.dat" opacity list) and "Resources/Shapes". A few small pictures each,
// made from gradients and simple figures so that every gallery has something to pick.
//
//   make_galleries <resources folder>

#include "layers/PictureRoutines.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Draws small sample pictures with QPainter and saves them in the folder layout of each gallery.
// One function per gallery computes its pictures from loop indices or a table, has drawn create
// the canvas and run a painting callback, and passes the result to save. The clip art goes through
// a table of plain functions that share a 128 x 128 coordinate system. The galleries do not depend
// on each other, so their order in main is free. A picture that cannot be saved sets this flag,
// the rest are still drawn, and main returns 1 at the end.
bool failed = false;

// Creates the missing folders on the way, so the gallery functions only compose paths. The picture
// format follows from the callers' extensions, JPEG for opaque pictures and PNG where transparency
// or exact values count.
void save(TBitmap32 &picture, const fs::path &file) {
    fs::create_directories(file.parent_path());
    if (!SaveBitmap32ToFile(&picture, file.string(), -1)) {
        std::fprintf(stderr, "could not write %s\n", file.string().c_str());
        failed = true;
    }
}

// A picture drawn by `draw` on a canvas of the given size and fill.
template <typename Draw> TBitmap32 drawn(int w, int h, TColor32 fill, Draw draw) {
    // The fill decides the background: 0 is fully transparent, 0xFF000000 opaque black. The view
    // shares the bitmap's pixels, so what the callback paints is already in the returned picture.
    TBitmap32 picture(w, h, fill);
    QImage view = picture.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, w, h);
    return picture;
}

// Wraps the hue so that callers can add offsets freely: 430 becomes 70. The remainder of a
// negative number stays negative, so degrees must not be below zero.
QColor hue(int degrees, int saturation = 200, int value = 230) {
    return QColor::fromHsv(degrees % 360, saturation, value);
}

void textures(const fs::path &root) {
    for (int i = 0; i < 4; ++i) {
        TBitmap32 t = drawn(128, 128, 0xFFFFFFFF, [i](QPainter &p, int w, int h) {
            // Tiles of 16 pixels, eight by eight. The hue drifts by at most (112 + 112) / 4 = 56
            // degrees from corner to corner, less than the 90 between two textures, so their
            // colour ranges stay apart. The saturation varies from 120 to 184: the tile at (16,
            // 16) gets 120 + 256 % 80 = 136.
            for (int y = 0; y < h; y += 16)
                for (int x = 0; x < w; x += 16)
                    p.fillRect(x, y, 16, 16, hue(i * 90 + (x + y) / 4, 120 + (x * y) % 80));
        });
        save(t, root / "Textures" / ("Texture" + std::to_string(i + 1) + ".jpg"));
    }
}

void masks(const fs::path &root) {
    for (int i = 0; i < 3; ++i) {
        TBitmap32 m = drawn(256, 256, 0xFF000000, [i](QPainter &p, int w, int h) {
            QRadialGradient g(w / 2.0, h / 2.0, w / 2.0);
            g.setColorAt(0, Qt::white);
            // The white core grows with the index to 0.5, 0.7 and 0.9 of the radius, that is 64,
            // 89.6 and 115.2 pixels, which leaves a narrower and harder edge each time. Outside
            // the circle the gradient continues in its last colour, so the corners stay black.
            g.setColorAt(0.5 + 0.2 * i, Qt::white);
            g.setColorAt(1, Qt::black);
            p.fillRect(0, 0, w, h, g);
        });
        save(m, root / "Masks" / ("Mask" + std::to_string(i + 1) + ".png"));
    }
}

// A figure with n corners (a circle for 0) on a transparent canvas.
TBitmap32 figure(int corners, QColor colour, double inner = 1.0) {
    return drawn(128, 128, 0, [&](QPainter &p, int w, int h) {
        p.setPen(QPen(colour.darker(160), 3));
        p.setBrush(colour);
        if (corners == 0) {
            p.drawEllipse(QRectF(8, 8, w - 16, h - 16));
            return;
        }
        QPainterPath path;
        const int points = inner < 1.0 ? corners * 2 : corners;
        for (int k = 0; k < points; ++k) {
            // The full radius is 56 on this canvas, leaving 8 pixels for the outline; with inner
            // 0.45 the odd points lie at 25.2.
            const double r = (k % 2 == 1 && inner < 1.0 ? inner : 1.0) * (w / 2.0 - 8);
            // Starts at the top, since y grows downwards, so four corners give a square standing
            // on its tip.
            const double a = -M_PI / 2 + 2 * M_PI * k / points;
            const QPointF pt(w / 2.0 + r * std::cos(a), h / 2.0 + r * std::sin(a));
            k == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        path.closeSubpath();
        p.drawPath(path);
    });
}

// Clip art: small pictures of each category's subject on a transparent 128 x 128 canvas, drawn
// from plain figures with a dark outline.
using Art = void (*)(QPainter &);

// Sets pen and brush for what follows and draws nothing itself. Both stay in force until changed,
// so a figure that later sets only the brush keeps the earlier outline colour. The outline is
// derived from the fill, which gives even white shapes a visible grey edge.
void outlined(QPainter &p, QColor fill) {
    p.setPen(QPen(fill.darker(170), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
}

// Closing the path is needed for the outline: addPolygon leaves it open, and the last edge would
// then have no line.
QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

// The ears come first so that the head covers their lower edges. The eyes and nose change only the
// brush and keep the orange outline.
void cat(QPainter &p) {
    outlined(p, QColor(240, 150, 60));
    p.drawPath(polygon({{30, 50}, {36, 14}, {58, 38}}));
    p.drawPath(polygon({{98, 50}, {92, 14}, {70, 38}}));
    p.drawEllipse(QRectF(22, 30, 84, 78));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(44, 58, 10, 14));
    p.drawEllipse(QRectF(74, 58, 10, 14));
    p.setBrush(QColor(230, 90, 110));
    p.drawPath(polygon({{58, 80}, {70, 80}, {64, 88}}));
}
void fish(QPainter &p) {
    outlined(p, QColor(60, 150, 230));
    // The tail's point reaches under the body, which is drawn over it and hides the joint.
    p.drawPath(polygon({{92, 64}, {122, 36}, {122, 92}}));
    p.drawEllipse(QRectF(8, 34, 96, 60));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(24, 50, 16, 16));
}
void car(QPainter &p) {
    outlined(p, QColor(220, 50, 50));
    p.drawRoundedRect(QRectF(8, 60, 112, 34), 10, 10);
    p.drawPath(polygon({{30, 62}, {44, 34}, {86, 34}, {102, 62}}));
    outlined(p, QColor(60, 60, 70));
    p.drawEllipse(QRectF(20, 80, 28, 28));
    p.drawEllipse(QRectF(80, 80, 28, 28));
}
void wheel(QPainter &p) {
    outlined(p, QColor(60, 60, 70));
    p.drawEllipse(QRectF(10, 10, 108, 108));
    outlined(p, QColor(190, 190, 200));
    p.drawEllipse(QRectF(34, 34, 60, 60));
    for (int k = 0; k < 5; ++k) {
        const double a = 2 * M_PI * k / 5;
        // The spokes are 72 degrees apart and 30 long, the radius of the inner disc, so they end
        // at its rim.
        p.drawLine(QPointF(64, 64), QPointF(64 + 30 * std::cos(a), 64 + 30 * std::sin(a)));
    }
}
void lipstick(QPainter &p) {
    outlined(p, QColor(200, 30, 80));
    p.drawPath(polygon({{48, 50}, {48, 22}, {80, 10}, {80, 50}}));
    outlined(p, QColor(230, 190, 70));
    p.drawRect(QRectF(40, 50, 48, 66));
}
void mirror(QPainter &p) {
    outlined(p, QColor(230, 170, 200));
    p.drawRect(QRectF(56, 84, 16, 38));
    p.drawEllipse(QRectF(22, 8, 84, 84));
    outlined(p, QColor(200, 230, 250));
    p.drawEllipse(QRectF(34, 20, 60, 60));
}
void book(QPainter &p) {
    outlined(p, QColor(60, 110, 200));
    p.drawPath(polygon({{64, 30}, {14, 20}, {14, 100}, {64, 110}}));
    p.drawPath(polygon({{64, 30}, {114, 20}, {114, 100}, {64, 110}}));
    p.setPen(QPen(Qt::white, 3));
    // Four text lines on each page. Their drop of 6 over 30 pixels matches the page edge's 10 over
    // 50, so they run parallel to it.
    for (int y = 44; y < 90; y += 14) {
        p.drawLine(QPointF(24, y - 6), QPointF(54, y));
        p.drawLine(QPointF(74, y), QPointF(104, y - 6));
    }
}
void pencil(QPainter &p) {
    outlined(p, QColor(250, 200, 40));
    p.drawPath(polygon({{20, 92}, {88, 24}, {104, 40}, {36, 108}}));
    outlined(p, QColor(240, 210, 170));
    // Shares the edge from (20, 92) to (36, 108) with the pencil's body, so the two must be moved
    // together.
    p.drawPath(polygon({{20, 92}, {36, 108}, {10, 118}}));
}
void daisy(QPainter &p) {
    outlined(p, QColor(70, 160, 70));
    p.drawRect(QRectF(60, 70, 8, 54));
    outlined(p, Qt::white);
    for (int k = 0; k < 8; ++k) {
        const double a = 2 * M_PI * k / 8;
        // Petals of radius 14 sit 28 from the centre and so begin 14 away from it; the middle,
        // drawn last with radius 18, covers their inner ends.
        p.drawEllipse(QPointF(64 + 28 * std::cos(a), 50 + 28 * std::sin(a)), 14, 14);
    }
    outlined(p, QColor(250, 200, 40));
    p.drawEllipse(QPointF(64, 50), 18, 18);
}
void tulip(QPainter &p) {
    outlined(p, QColor(70, 160, 70));
    p.drawRect(QRectF(60, 64, 8, 60));
    p.drawEllipse(QRectF(66, 84, 36, 16));
    outlined(p, QColor(230, 60, 90));
    p.drawPath(
        polygon({{34, 20}, {50, 40}, {64, 16}, {78, 40}, {94, 20}, {94, 56}, {64, 74}, {34, 56}}));
}
void apple(QPainter &p) {
    outlined(p, QColor(90, 160, 60));
    p.drawEllipse(QRectF(66, 8, 30, 16));
    outlined(p, QColor(220, 40, 40));
    p.drawEllipse(QRectF(14, 26, 100, 94));
}
void cup(QPainter &p) {
    outlined(p, QColor(150, 90, 50));
    // The handle is a full ellipse whose left part disappears under the cup drawn next.
    p.drawEllipse(QRectF(84, 50, 34, 40));
    outlined(p, QColor(250, 250, 245));
    p.drawPath(polygon({{16, 40}, {96, 40}, {88, 112}, {24, 112}}));
    outlined(p, QColor(110, 60, 30));
    p.drawEllipse(QRectF(16, 32, 80, 18));
}
void cross(QPainter &p) {
    outlined(p, QColor(220, 40, 40));
    p.drawPath(polygon({{48, 12},
                        {80, 12},
                        {80, 48},
                        {116, 48},
                        {116, 80},
                        {80, 80},
                        {80, 116},
                        {48, 116},
                        {48, 80},
                        {12, 80},
                        {12, 48},
                        {48, 48}}));
}
void pill(QPainter &p) {
    // Moving the origin to the middle of the canvas lets the capsule be drawn level around (0, 0)
    // and still come out tilted about its centre.
    p.translate(64, 64);
    p.rotate(-40);
    outlined(p, QColor(60, 140, 220));
    p.drawRoundedRect(QRectF(-52, -22, 104, 44), 22, 22);
    outlined(p, Qt::white);
    // The white half is a half disc and a rectangle meeting at x = -30. Qt counts these angles in
    // sixteenths of a degree, anticlockwise from the right, so a start of 90 and a span of 180
    // cover the left side.
    p.drawChord(QRectF(-52, -22, 44, 44), 90 * 16, 180 * 16);
    p.drawRect(QRectF(-30, -22, 30, 44));
    p.resetTransform();
}
void heartArt(QPainter &p) {
    outlined(p, QColor(230, 40, 80));
    QPainterPath path(QPointF(64, 116));
    // The two curves mirror each other about x = 64: their control points add up to 128 in x, as
    // with -20 and 148. The second ends where the first began, which closes the outline.
    path.cubicTo(QPointF(-20, 50), QPointF(30, -6), QPointF(64, 34));
    path.cubicTo(QPointF(98, -6), QPointF(148, 50), QPointF(64, 116));
    p.drawPath(path);
}
void ring(QPainter &p) {
    p.setPen(QPen(QColor(230, 180, 40), 12));
    // Without a brush the inside of the band stays transparent; the thick pen alone forms the
    // metal.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(24, 44, 80, 74));
    outlined(p, QColor(170, 220, 250));
    p.drawPath(polygon({{64, 46}, {44, 24}, {54, 8}, {74, 8}, {84, 24}}));
}
void ball(QPainter &p) {
    outlined(p, Qt::white);
    p.drawEllipse(QRectF(10, 10, 108, 108));
    outlined(p, QColor(30, 30, 30));
    p.drawPath(polygon({{64, 46}, {82, 58}, {76, 80}, {52, 80}, {46, 58}}));
    for (const QPointF c :
         {QPointF(64, 16), QPointF(112, 52), QPointF(94, 106), QPointF(34, 106), QPointF(16, 52)})
        p.drawEllipse(c, 9, 9);
}
void medal(QPainter &p) {
    outlined(p, QColor(60, 110, 200));
    // Both ribbons come before the disc, which hides their lower ends.
    p.drawPath(polygon({{40, 8}, {58, 8}, {70, 60}, {52, 60}}));
    p.drawPath(polygon({{88, 8}, {70, 8}, {58, 60}, {76, 60}}));
    outlined(p, QColor(240, 190, 40));
    p.drawEllipse(QRectF(30, 54, 68, 68));
}
void gear(QPainter &p) {
    outlined(p, QColor(140, 150, 165));
    QPainterPath path;
    for (int k = 0; k < 16; ++k) {
        // Sixteen points alternate between radius 58 and 44, which makes eight teeth.
        const double a = 2 * M_PI * k / 16, r = k % 2 ? 44 : 58;
        const QPointF pt(64 + r * std::cos(a), 64 + r * std::sin(a));
        k == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    path.closeSubpath();
    // The path's default odd-even filling turns this inner circle into a transparent hole, so it
    // has to be part of the same path.
    path.addEllipse(QPointF(64, 64), 16, 16);
    p.drawPath(path);
}
void bulb(QPainter &p) {
    outlined(p, QColor(150, 150, 160));
    p.drawRect(QRectF(48, 90, 32, 28));
    outlined(p, QColor(255, 230, 90));
    p.drawEllipse(QRectF(24, 8, 80, 84));
}
void palm(QPainter &p) {
    outlined(p, QColor(250, 200, 60));
    p.drawEllipse(QRectF(84, 6, 34, 34));
    outlined(p, QColor(150, 100, 50));
    p.drawPath(polygon({{58, 40}, {68, 40}, {72, 120}, {52, 120}}));
    outlined(p, QColor(60, 170, 80));
    for (int k = 0; k < 4; ++k) {
        // The angles run from 198 to about 344 degrees. As y grows downwards, these lie above the
        // top of the trunk, where the leaves fan out.
        const double a = M_PI * (1.1 + 0.27 * k);
        p.drawEllipse(QPointF(63 + 30 * std::cos(a), 40 + 16 * std::sin(a)), 28, 9);
    }
}
void suitcase(QPainter &p) {
    outlined(p, QColor(120, 80, 50));
    p.drawRoundedRect(QRectF(44, 18, 40, 24), 6, 6);
    outlined(p, QColor(200, 120, 60));
    p.drawRoundedRect(QRectF(10, 36, 108, 80), 10, 10);
    p.drawLine(QPointF(40, 36), QPointF(40, 116));
    p.drawLine(QPointF(88, 36), QPointF(88, 116));
}
void snowflake(QPainter &p) {
    p.setPen(QPen(QColor(90, 160, 230), 8, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 6; ++k) {
        const double a = M_PI * k / 3;
        const QPointF end(64 + 54 * std::cos(a), 64 + 54 * std::sin(a));
        p.drawLine(QPointF(64, 64), end);
        const QPointF mid(64 + 34 * std::cos(a), 64 + 34 * std::sin(a));
        // Two twigs leave each arm 34 pixels out, about 34 degrees to either side. They reach
        // roughly 47 pixels along the arm and so stop short of its tip at 54.
        for (double side : {-0.6, 0.6})
            p.drawLine(
                mid, QPointF(mid.x() + 16 * std::cos(a + side), mid.y() + 16 * std::sin(a + side)));
    }
}
void snowman(QPainter &p) {
    outlined(p, Qt::white);
    p.drawEllipse(QRectF(22, 60, 84, 64));
    p.drawEllipse(QRectF(36, 18, 56, 50));
    outlined(p, QColor(240, 130, 40));
    p.drawPath(polygon({{64, 42}, {64, 50}, {88, 46}}));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(52, 32, 7, 7));
    p.drawEllipse(QRectF(70, 32, 7, 7));
}
void balloon(QPainter &p) {
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(64, 92), QPointF(60, 124));
    outlined(p, QColor(150, 80, 220));
    p.drawEllipse(QRectF(28, 6, 72, 88));
}
void starArt(QPainter &p) {
    outlined(p, QColor(250, 200, 40));
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + M_PI * k / 5, r = k % 2 ? 24 : 58;
        // Centred 4 pixels below the middle, because a five-pointed star reaches less far down
        // than up: the top point lies at y = 10, the lowest two at about 115.
        const QPointF pt(64 + r * std::cos(a), 68 + r * std::sin(a));
        k == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    path.closeSubpath();
    p.drawPath(path);
}

// Pairs each category with two drawing functions and numbers the files from 1 again in each, as in
// "Animals1.png" and "Animals2.png".
void clipart(const fs::path &root) {
    struct Category {
        const char *folder;
        Art first, second;
    };
    const Category categories[] = {
        {"Animals", cat, fish},      {"Auto", car, wheel},         {"Beauty", lipstick, mirror},
        {"Education", book, pencil}, {"Flowers", daisy, tulip},    {"Foods", apple, cup},
        {"Medical", cross, pill},    {"Romantic", heartArt, ring}, {"Sport", ball, medal},
        {"Technical", gear, bulb},   {"Tourism", palm, suitcase},  {"Winter", snowflake, snowman},
        {"Misc", balloon, starArt}};
    for (const Category &c : categories) {
        int n = 0;
        for (Art art : {c.first, c.second}) {
            // The drawing functions use fixed coordinates, so the canvas must stay 128 x 128; the
            // small lambda drops the size that drawn passes along.
            TBitmap32 picture = drawn(128, 128, 0, [art](QPainter &p, int, int) { art(p); });
            save(picture, root / "Clipart" / c.folder /
                              (std::string(c.folder) + std::to_string(++n) + ".png"));
        }
    }
}

void backgrounds(const fs::path &root) {
    for (int c = 1; c <= 4; ++c) {
        for (int i = 0; i < 2; ++i) {
            TBitmap32 b = drawn(320, 180, 0xFF000000, [c, i](QPainter &p, int w, int h) {
                QLinearGradient g(0, 0, w, h);
                // Hues start at 70 and move by 70 per category and 30 per picture, and the far
                // corner lies 120 degrees further on. The last picture runs from 310 to 430, which
                // hue wraps to 70.
                g.setColorAt(0, hue(c * 70 + i * 30, 150, 250));
                g.setColorAt(1, hue(c * 70 + i * 30 + 120, 220, 120));
                p.fillRect(0, 0, w, h, g);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 50));
                // Four translucent circles stand alternately 30 pixels above and below the middle.
                // Their radius grows from 28 to 52 with the category; neighbours are about 88
                // pixels apart, so they overlap clearly only in the last one, where the white adds
                // up.
                for (int k = 0; k < 4; ++k)
                    p.drawEllipse(QPointF(w * (k + 1) / 5.0, h / 2.0 + (k % 2 ? 30 : -30)),
                                  20.0 + 8 * c, 20.0 + 8 * c);
            });
            save(b, root / "Images" / "Background" / ("Category " + std::to_string(c)) /
                        ("Background" + std::to_string(i + 1) + ".jpg"));
        }
    }
}

void sunlight(const fs::path &root) {
    // One row per category and one column per picture.
    const int opacities[3][2] = {{80, 60}, {70, 45}, {35, 50}};
    for (int c = 1; c <= 3; ++c) {
        const fs::path folder = root / "Images" / "Sunlight" / ("Category " + std::to_string(c));
        std::string params;
        for (int i = 0; i < 2; ++i) {
            TBitmap32 s = drawn(320, 180, 0xFF000000, [c, i](QPainter &p, int w, int h) {
                // The light sits on the left in the first picture and on the right in the second,
                // and falls off to black.
                QRadialGradient g(i ? w * 0.8 : w * 0.2, h * 0.3, w * 0.7);
                // The third category uses one warm tone for both pictures, which then differ only
                // in the side the light comes from.
                g.setColorAt(0, c == 3 ? QColor(255, 230, 180) : hue(20 + c * 40 + i * 60, 160));
                g.setColorAt(1, Qt::black);
                p.fillRect(0, 0, w, h, g);
            });
            const std::string name = "Light" + std::to_string(i + 1) + ".jpg";
            save(s, folder / name);
            // Builds one line per picture, so the first category's list reads "Light1.jpg=80" and
            // "Light2.jpg=60".
            params += name + "=" + std::to_string(opacities[c - 1][i]) + "\r\n";
        }
        // Comes after the loop because save creates the folder. Binary mode keeps the explicit
        // line ends from being expanded again on Windows.
        std::ofstream(folder / "Params.dat", std::ios::binary) << params;
    }
}

void shapes(const fs::path &root) {
    const int corners[] = {0, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) {
        // Only the fourth shape takes the inner factor, which makes it a five-pointed star; the
        // others are a circle, a triangle, a square on its tip and a hexagon.
        TBitmap32 s = figure(corners[i], Qt::white, i == 3 ? 0.45 : 1.0);
        save(s, root / "Resources" / "Shapes" / ("Shape" + std::to_string(i + 1) + ".png"));
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_galleries <resources folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv); // QPainter wants one for its font and raster engines
    const fs::path root = argv[1];
    textures(root);
    masks(root);
    clipart(root);
    backgrounds(root);
    sunlight(root);
    shapes(root);
    // Failures were already reported one by one in save; the exit code only says whether there was
    // one.
    return failed ? 1 : 0;
}
