// Makes the shipped snow effects: for each of the four categories the object pictures
// ("1.png", "2.png", ...: up to three square pictures side by side), the parameter presets
// ("Params.data") and the templates (".stf") with their previews (".jpg"), which are drawn by
// the engine's own snow layer off-screen.
//
//   make_snow_templates <resources folder>
// writes <folder>/Resources/SnowEffects/Category 1 .. Category 4.

#include "engine/RenderThread.h"
#include "tools/ExportTeardown.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerBackground.h"
#include "layers/LayerSnow.h"
#include "platform/gl/GLContext.h"
#include "slideeditor/snow/SnowParams.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Generates the snow effect folders from tables built in code. One painter function per shape
// fills square cells, strip joins the cells into pictures, and categories gathers pictures,
// presets and templates into rows. For each row main writes the pictures first, then the presets,
// then each template with its preview. That order matters because renderPreview loads its picture
// back from disk. Previews share the global SlideContainer, which main creates before the first
// one and releases at the end.
constexpr int kSquare = 64;
constexpr int kPreviewW = 240, kPreviewH = 135;
using Shape = std::function<void(QPainter &, QPointF centre, double radius, int variant)>;

void flake(QPainter &p, QPointF c, double r, int v) {
    p.setPen(QPen(Qt::white, r * 0.1, Qt::SolidLine, Qt::RoundCap));
    const int branches = v % 3 + 1;
    for (int arm = 0; arm < 6; ++arm) {
        const double a = arm * std::numbers::pi / 3 + v * 0.2;
        const QPointF dir(std::cos(a), std::sin(a));
        p.drawLine(c, c + dir * r);
        for (int b = 1; b <= branches; ++b) {
            const QPointF at = c + dir * (r * b / (branches + 1.0));
            for (double side : {-1.0, 1.0}) {
                const double s = a + side * std::numbers::pi / 4;
                p.drawLine(at, at + QPointF(std::cos(s), std::sin(s)) * r * 0.3);
            }
        }
    }
}

void softDot(QPainter &p, QPointF c, double r, int v) {
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(255, 255, 255, 255));
    // The middle stop sits at 0.5, 0.6 or 0.7 depending on v, so a higher v % 3 gives a wider
    // bright core and a steeper edge.
    g.setColorAt(0.5 + 0.1 * (v % 3), QColor(255, 255, 255, 160));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// The outline is two mirrored curves, from the tip at -r down to 0.8 r and back. The vein is drawn
// on to +r, so its last 0.2 r sticks out as a stalk. Colours repeat after five variants.
void leaf(QPainter &p, QPointF c, double r, int v) {
    static const QColor colours[] = {
        {214, 120, 30}, {190, 50, 30}, {230, 190, 50}, {150, 90, 40}, {120, 150, 40}};
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.cubicTo(c.x() + r * 0.9, c.y() - r * 0.4, c.x() + r * 0.6, c.y() + r * 0.6, c.x(),
                 c.y() + r * 0.8);
    path.cubicTo(c.x() - r * 0.6, c.y() + r * 0.6, c.x() - r * 0.9, c.y() - r * 0.4, c.x(),
                 c.y() - r);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[v % 5]);
    p.drawPath(path);
    p.setPen(QPen(colours[v % 5].darker(160), r * 0.06));
    p.drawLine(QPointF(c.x(), c.y() - r * 0.8), QPointF(c.x(), c.y() + r));
}

void bubble(QPainter &p, QPointF c, double r, int v) {
    QRadialGradient g(c, r);
    g.setColorAt(0, QColor(200, 230, 255, 20));
    g.setColorAt(0.85, QColor(180 + 20 * (v % 3), 220, 255, 90));
    g.setColorAt(1, QColor(255, 255, 255, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The ellipse stops at 0.95 of the gradient radius, so the rim ends between the last two
    // stops, at an alpha of about 183 and not 230.
    p.drawEllipse(c, r * 0.95, r * 0.95);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(c + QPointF(-r * 0.4, -r * 0.4), r * 0.15, r * 0.1);
}

// Walks 2 * points vertices, alternating the outer and inner radius. Starting at -pi/2 puts the
// first tip at the top, as y grows downwards. Five points give ten vertices 36 degrees apart.
QPolygonF starPoints(QPointF c, double outer, double inner, int points) {
    QPolygonF star;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = i * std::numbers::pi / points - std::numbers::pi / 2;
        const double r = i % 2 ? inner : outer;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return star;
}

// Steps the hue by 47 degrees per variant, so neighbouring squares differ clearly; v = 8 gives
// 376, which wraps to 16. Expects v not to be negative.
QColor hue(int v) { return QColor::fromHsv((v * 47) % 360, 170, 255); }

// Two mirrored curves meet at the bottom point and in the notch at the top. The control points lie
// 1.2 r out, but the curve itself reaches only about 0.7 r sideways, so it stays inside its
// square.
void heart(QPainter &p, QPointF c, double r, int v) {
    QPainterPath path;
    path.moveTo(c.x(), c.y() + r * 0.8);
    path.cubicTo(c.x() - r * 1.2, c.y(), c.x() - r * 0.6, c.y() - r * 0.9, c.x(), c.y() - r * 0.3);
    path.cubicTo(c.x() + r * 0.6, c.y() - r * 0.9, c.x() + r * 1.2, c.y(), c.x(), c.y() + r * 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(v % 2 ? QColor(240, 60, 90) : QColor(255, 140, 170));
    p.drawPath(path);
}

// Odd variants are yellow with six points, even ones take their colour from hue and have five.
void star(QPainter &p, QPointF c, double r, int v) {
    p.setPen(Qt::NoPen);
    p.setBrush(v % 2 ? QColor(255, 220, 90) : hue(v));
    p.drawPolygon(starPoints(c, r * 0.95, r * 0.4, 5 + v % 2));
}

void confetti(QPainter &p, QPointF c, double r, int v) {
    p.setPen(Qt::NoPen);
    p.setBrush(hue(v));
    // strip paints the next square with the same painter, so the shift and rotation have to be
    // undone, or they would add up from square to square.
    p.save();
    p.translate(c);
    p.rotate(v * 37);
    p.drawRect(QRectF(-r * 0.7, -r * 0.35, r * 1.4, r * 0.7));
    p.restore();
}

void petal(QPainter &p, QPointF c, double r, int v) {
    p.setPen(Qt::NoPen);
    p.setBrush(v % 2 ? QColor(255, 190, 210) : QColor(255, 240, 245));
    p.drawEllipse(c, r * 0.5, r * 0.9);
}

void note(QPainter &p, QPointF c, double r, int v) {
    p.setPen(QPen(hue(v), r * 0.12));
    p.setBrush(hue(v));
    p.drawEllipse(c + QPointF(-r * 0.3, r * 0.5), r * 0.3, r * 0.22);
    // The stem starts at x = 0 because the head is centred at -0.3 r with a half width of 0.3 r,
    // which makes it touch the head's right edge.
    p.drawLine(c + QPointF(0, r * 0.5), c + QPointF(0, -r * 0.8));
    p.drawLine(c + QPointF(0, -r * 0.8), c + QPointF(r * 0.4, -r * 0.5));
}

void drop(QPainter &p, QPointF c, double r, int) {
    // The round caps add half the pen width, 0.125 r, at both ends. With the radius strip passes,
    // 28.16, the line reaches 31.68 from the centre and just fits the half square of 32.
    p.setPen(QPen(QColor(225, 235, 255, 240), r * 0.25, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
}

// Three squares side by side (Count of them), variant v, v + 1, v + 2.
QImage strip(const Shape &shape, int variant, int count = 3) {
    QImage image(count * kSquare, kSquare, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres fall at 32, 96 and 160 with a radius of 28.16, which leaves almost 4 pixels on each
    // side so that shapes do not run into the neighbouring square.
    for (int i = 0; i < count; ++i)
        shape(p, QPointF(kSquare * (i + 0.5), kSquare / 2.0), kSquare * 0.44, variant + i);
    return image;
}

struct TemplateRow {
    // Used three times: as the file name of the .stf, as that of the .jpg, and as the name stored
    // in the template's parameters.
    const char *Name;
    int Picture; // 1-based
    int Preset;  // index in the category's list
};

// Everything written for one category. Templates point into the other two lists with different
// bases: {2, 2} means Pictures[1], saved as "2.png", and Presets[2]. Inserting an entry in the
// middle of either list shifts what they point to.
struct CategoryRow {
    QColor Top, Bottom; // preview background
    std::vector<QImage> Pictures;
    std::vector<TSnowLayerParams> Presets;
    std::vector<TemplateRow> Templates;
};

// Derives the ranges from single values with integer division. Speed 6 gives 6 to 9, and the + 1
// keeps the maximum above the minimum even for small speeds; amplitude 10 gives 5 to 10.
TSnowLayerParams params(const std::string &name, int count, int size, int speed, int wind,
                        bool swing, int amplitude) {
    TSnowLayerParams p;
    p.Name = name;
    p.Count = count;
    p.Size = size;
    p.SpeedMin = speed;
    p.SpeedMax = speed + speed / 3 + 1;
    p.WindAngle = wind;
    p.VibrEnabled = swing;
    p.AmplitudeMin = amplitude / 2;
    p.AmplitudeMax = amplitude;
    return p;
}

// Presets that vary count, size and speed around a base, named by the category's word.
std::vector<TSnowLayerParams> presetSeries(const std::vector<std::string> &names, int wind,
                                           bool swing) {
    std::vector<TSnowLayerParams> list;
    for (size_t i = 0; i < names.size(); ++i) {
        const int k = int(i);
        // The remainders scatter the values but are the same on every run: count 60 to 299, size
        // 25 to 74, speed 6 to 25, amplitude 10 to 49, wind within 20 of the base. For k = 7 that
        // is 79, 66, 15, 47 and the base wind itself. Every third preset swings even when swing is
        // false.
        list.push_back(params(names[i], 60 + (k * 37) % 240, 25 + (k * 13) % 50, 6 + (k * 7) % 20,
                              wind + ((k % 5) - 2) * 10, swing || k % 3 == 2, 10 + (k * 11) % 40));
    }
    return list;
}

std::vector<CategoryRow> categories() {
    // Sized in advance and never grown, so the references taken to its elements below stay valid.
    // The row order decides the folder, since main turns the index into a folder name.
    std::vector<CategoryRow> rows(4);
    CategoryRow &snow = rows[0];
    snow.Top = QColor(20, 40, 90);
    snow.Bottom = QColor(90, 130, 190);
    for (int v = 0; v < 4; ++v)
        snow.Pictures.push_back(strip(flake, v));
    snow.Pictures.push_back(strip(softDot, 0));
    snow.Pictures.push_back(strip(softDot, 1, 1));
    snow.Presets = presetSeries({"Лёгкий снег", "Снегопад", "Метель", "Хлопья", "Вьюга", "Пороша",
                                 "Тихий снег", "Зимний вечер", "Буран", "Снежинки"},
                                30, false);
    snow.Templates = {{"Default", 1, 7}, {"Метель", 2, 2}, {"Хлопья", 5, 3}};

    CategoryRow &leaves = rows[1];
    leaves.Top = QColor(110, 70, 30);
    leaves.Bottom = QColor(200, 160, 90);
    for (int v = 0; v < 5; ++v)
        leaves.Pictures.push_back(strip(leaf, v));
    leaves.Presets = presetSeries(
        {"Ветер", "Тихая осень", "Листопад", "Кружение листьев", "Порывы", "Редкие листья"}, 20,
        true);
    leaves.Templates = {{"Листопад", 1, 3}, {"Осень", 3, 0}};

    CategoryRow &bubbles = rows[2];
    bubbles.Top = QColor(10, 60, 90);
    bubbles.Bottom = QColor(40, 150, 170);
    for (int v = 0; v < 4; ++v)
        bubbles.Pictures.push_back(strip(bubble, v));
    bubbles.Presets = presetSeries(
        {"Мелкие пузыри", "Пузыри", "Крупные пузыри", "Всплытие", "Газировка"}, 180, false);
    bubbles.Templates = {{"Пузыри", 1, 3}};

    CategoryRow &other = rows[3];
    other.Top = QColor(60, 30, 70);
    other.Bottom = QColor(150, 100, 160);
    const Shape shapes[] = {heart, star, confetti, petal, note};
    // The shapes take turns while the variant keeps rising. The count of 26 matters: it makes the
    // drop strip below number 27, which the last template asks for.
    for (int i = 0; i < 26; ++i)
        other.Pictures.push_back(strip(shapes[i % 5], i));
    other.Pictures.push_back(strip(drop, 0)); // "27.png": its objects follow the wind
    std::vector<std::string> names;
    for (int i = 1; i <= 32; ++i)
        names.push_back("Эффект " + std::to_string(i));
    other.Presets = presetSeries(names, 15, true);
    // Replaces the computed speed of 17 to 23 and size of 28 in the last preset, index 31, which
    // the template with picture 27 uses. The list therefore needs its 32 names.
    other.Presets[31].SpeedMin = 60;
    other.Presets[31].SpeedMax = 80;
    other.Presets[31].Size = 60;
    other.Templates = {{"Сердечки", 1, 0}, {"Звёзды", 2, 4}, {"Конфетти", 3, 4}, {"Дождь", 27, 31}};
    return rows;
}

// The preview: the template's snow over the category's gradient, after two seconds of falling.
QImage renderPreview(const CategoryRow &category, const std::string &picture,
                     const TSnowLayerParams &values) {
    // The container is shared by all previews, so the slide of the previous one has to go first.
    SlideContainer->Clear();
    auto slide = std::make_unique<TSlide>();
    slide->mTimeLength = 2.2;
    slide->mAnimationLength = 0;
    auto background = std::make_unique<TLayerBackground>();
    // Both colours are averaged per channel into a single one; for the first category that is 55,
    // 85, 140.
    const QColor mid = QColor((category.Top.red() + category.Bottom.red()) / 2,
                              (category.Top.green() + category.Bottom.green()) / 2,
                              (category.Top.blue() + category.Bottom.blue()) / 2);
    background->setColor({mid.redF(), mid.greenF(), mid.blueF()});
    background->createGeometry(true);
    slide->Add(std::move(background));
    auto snow = std::make_unique<TLayerSnow>();
    // A null image is the failure signal here; save reports it and main carries on with the next
    // template.
    if (!snow->loadImage(picture, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE))
        return {};
    values.ApplyToLayer(snow.get(), IsSpecialSnowPicture(picture));
    slide->Add(std::move(snow));
    // Has to happen before the slide is moved into the container, as the local pointer is empty
    // afterwards.
    slide->AddRef(kPlayerContext);
    SlideContainer->AddSlide(std::move(slide));

    TRenderThread thread(true);
    TBitmap32 last;
    // Each frame overwrites the one before, so what remains is the latest state of the fall. Set
    // before Start so that no early frame is missed.
    thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { last = frame; };
    thread.saveVideo(kPreviewW, kPreviewH, kPreviewW, kPreviewH, 10);
    thread.Start();
    FinishExport(thread, 3000, std::chrono::milliseconds(5));
    if (last.Empty())
        return {};
    // This QImage only wraps the pixels of the local bitmap; copy() gives the result its own
    // memory before the bitmap is destroyed.
    return QImage(reinterpret_cast<const uchar *>(last.Bits()), last.Width(), last.Height(),
                  last.Width() * 4, QImage::Format_RGB32)
        .copy();
}

// Creates the folder when needed and lets Qt choose the format from the file's extension. Null
// images count as failures, so a preview that could not be drawn is reported here.
bool save(const QImage &image, const fs::path &file) {
    fs::create_directories(file.parent_path());
    if (image.isNull() || !image.save(QString::fromStdString(file.string()))) {
        std::fprintf(stderr, "could not write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_snow_templates <resources folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const fs::path root = fs::absolute(argv[1]) / "Resources" / "SnowEffects";
    auto context = platform::gl::GLContext::createOffscreen(64, 64);
    for (auto &cache : TextureContainerGroups)
        cache.Init(true);
    RegisterEngineLayerKinds();
    TLoadThread loader;
    loader.Start();
    SlideContainer = std::make_unique<TSlideContainer>();

    // Collects the results with &=, which always evaluates its right side, so one failed file does
    // not stop the others from being written but still makes the exit code 1.
    bool ok = true;
    const std::vector<CategoryRow> rows = categories();
    for (size_t c = 0; c < rows.size(); ++c) {
        const CategoryRow &category = rows[c];
        const fs::path folder = root / SnowCategoryFolderName(int(c));
        // Clears out files left by an earlier run, including any placed there by hand. The first
        // picture saved below creates the folder again.
        fs::remove_all(folder);
        for (size_t i = 0; i < category.Pictures.size(); ++i)
            ok &= save(category.Pictures[i], folder / (std::to_string(i + 1) + ".png"));
        std::vector<std::unique_ptr<TSnowLayerParams>> list;
        for (const TSnowLayerParams &p : category.Presets)
            list.push_back(std::make_unique<TSnowLayerParams>(p));
        ok &= SaveSnowParamsFile((folder / "Params.data").string(), list);
        for (const TemplateRow &row : category.Templates) {
            TSnowLayerPreset preset;
            preset.TextureName = std::to_string(row.Picture) + ".png";
            preset.LayerParams = category.Presets[size_t(row.Preset)];
            // Renames only the preset's copy; the category's own entry keeps the name already
            // written to Params.data.
            preset.LayerParams.Name = row.Name;
            ok &= preset.SaveToFile((folder / (std::string(row.Name) + ".stf")).string());
            const QImage preview =
                renderPreview(category, (folder / preset.TextureName).string(), preset.LayerParams);
            ok &= save(preview, folder / (std::string(row.Name) + ".jpg"));
        }
    }
    loader.Close();
    // The container is global and would outlive the local GL context, so its slides are released
    // here while the context still exists.
    SlideContainer.reset();
    return ok ? 0 : 1;
}
