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

bool failed = false;

void save(TBitmap32 &picture, const fs::path &file) {
    fs::create_directories(file.parent_path());
    if (!SaveBitmap32ToFile(&picture, file.string(), -1)) {
        std::fprintf(stderr, "could not write %s\n", file.string().c_str());
        failed = true;
    }
}

// A picture drawn by `draw` on a canvas of the given size and fill.
template <typename Draw> TBitmap32 drawn(int w, int h, TColor32 fill, Draw draw) {
    TBitmap32 picture(w, h, fill);
    QImage view = picture.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, w, h);
    return picture;
}

QColor hue(int degrees, int saturation = 200, int value = 230) {
    return QColor::fromHsv(degrees % 360, saturation, value);
}

void textures(const fs::path &root) {
    for (int i = 0; i < 4; ++i) {
        TBitmap32 t = drawn(128, 128, 0xFFFFFFFF, [i](QPainter &p, int w, int h) {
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
            const double r = (k % 2 == 1 && inner < 1.0 ? inner : 1.0) * (w / 2.0 - 8);
            const double a = -M_PI / 2 + 2 * M_PI * k / points;
            const QPointF pt(w / 2.0 + r * std::cos(a), h / 2.0 + r * std::sin(a));
            k == 0 ? path.moveTo(pt) : path.lineTo(pt);
        }
        path.closeSubpath();
        p.drawPath(path);
    });
}

void clipart(const fs::path &root) {
    const char *categories[] = {"Animals", "Auto",    "Beauty",   "Education", "Flowers",
                                "Foods",   "Medical", "Romantic", "Sport",     "Technical",
                                "Tourism", "Winter",  "Misc"};
    int n = 0;
    for (const char *category : categories) {
        for (int i = 0; i < 2; ++i, ++n) {
            TBitmap32 c = figure((n % 5) + (i ? 0 : 3), hue(n * 27), i ? 1.0 : 0.5);
            save(c, root / "Clipart" / category /
                        (std::string(category) + std::to_string(i + 1) + ".png"));
        }
    }
}

void backgrounds(const fs::path &root) {
    for (int c = 1; c <= 4; ++c) {
        for (int i = 0; i < 2; ++i) {
            TBitmap32 b = drawn(320, 180, 0xFF000000, [c, i](QPainter &p, int w, int h) {
                QLinearGradient g(0, 0, w, h);
                g.setColorAt(0, hue(c * 70 + i * 30, 150, 250));
                g.setColorAt(1, hue(c * 70 + i * 30 + 120, 220, 120));
                p.fillRect(0, 0, w, h, g);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 50));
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
    const int opacities[3][2] = {{80, 60}, {70, 45}, {35, 50}};
    for (int c = 1; c <= 3; ++c) {
        const fs::path folder = root / "Images" / "Sunlight" / ("Category " + std::to_string(c));
        std::string params;
        for (int i = 0; i < 2; ++i) {
            TBitmap32 s = drawn(320, 180, 0xFF000000, [c, i](QPainter &p, int w, int h) {
                QRadialGradient g(i ? w * 0.8 : w * 0.2, h * 0.3, w * 0.7);
                g.setColorAt(0, c == 3 ? QColor(255, 230, 180) : hue(20 + c * 40 + i * 60, 160));
                g.setColorAt(1, Qt::black);
                p.fillRect(0, 0, w, h, g);
            });
            const std::string name = "Light" + std::to_string(i + 1) + ".jpg";
            save(s, folder / name);
            params += name + "=" + std::to_string(opacities[c - 1][i]) + "\r\n";
        }
        std::ofstream(folder / "Params.dat", std::ios::binary) << params;
    }
}

void shapes(const fs::path &root) {
    const int corners[] = {0, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) {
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
    return failed ? 1 : 0;
}
