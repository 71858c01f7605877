// Makes the glow panel's shipped files from the particle pictures and presets that
// make_particle_resources wrote: the numbered particle pictures with their list previews and
// "Names.txt", the colour presets' previews, and the gallery of glow templates per category
// (with "Светящийся текст/Переливающийся текст.ftf"), each previewed by rendering the template
// with the engine off the screen.
//
//   make_glow_templates <resources folder>
// writes under <folder>/Resources/Particles/: Textures/n.png, Textures/n.preview.png,
// Textures/Names.txt, Colors/n.preview.png, Gallery/<category>/<name>.ftf and .jpg.

#include "layers/LayerParticles.h"
#include "layers/ParticlesPresets.h"
#include "layers/TextData.h"
#include "platform/imaging/Imaging.h"
#include "tools/glow/OffscreenShow.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool failed = false;

void fail(const std::string &what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    failed = true;
}

// The shipped strips in list order, with the names the picture list shows.
struct TPicture {
    const char *file, *name;
};
constexpr TPicture kPictures[] = {{"Sparks.png", "Искры"},
                                  {"Stars.png", "Звёзды"},
                                  {"Hearts.png", "Сердца"},
                                  {"Dots.png", "Точки"}};

struct TTemplate {
    const char *category, *name;
    int picture;        // 1-based, as the numbered files
    std::string mask;   // a file of Masks/ or a text-mask key
    const char *preset; // a parameter preset of Params.data
    float scaleX, scaleY;
};

void writeNumberedPictures(const fs::path &textures) {
    std::ofstream names(textures / "Names.txt");
    int n = 1;
    for (const TPicture &picture : kPictures) {
        const QImage strip(QString::fromStdString((textures / picture.file).string()));
        if (strip.isNull()) {
            fail("cannot read " + (textures / picture.file).string());
            continue;
        }
        const std::string number = std::to_string(n++);
        if (!strip.save(QString::fromStdString((textures / (number + ".png")).string())))
            fail("cannot write picture " + number);
        QImage preview(48, 24, QImage::Format_RGB32);
        preview.fill(Qt::black);
        QPainter painter(&preview);
        const int side = strip.height();
        for (int i = 0; i < 2; ++i)
            painter.drawImage(
                QRect(i * 24, 0, 24, 24),
                strip.copy((i * side) % std::max(side, strip.width()), 0, side, side));
        painter.end();
        preview.save(QString::fromStdString((textures / (number + ".preview.png")).string()));
        names << picture.name << "\n";
    }
}

void writeColourPreviews(const fs::path &resources) {
    TGroupColorsPresets colours;
    colours.AppFolder = colours.ProgramFolder = resources.string() + "/";
    if (const std::string error = colours.LoadParams(); !error.empty())
        fail(error);
    for (int i = 0; i < colours.GetCount(); ++i) {
        const TFireColorsParams *c = colours.GetParams(i);
        QImage preview(120, 20, QImage::Format_RGB32);
        QPainter painter(&preview);
        QLinearGradient gradient(0, 0, 120, 0);
        gradient.setColorAt(0, QColor::fromRgbF(c->ColorMinRed, c->ColorMinGreen, c->ColorMinBlue));
        gradient.setColorAt(1, QColor::fromRgbF(c->ColorMaxRed, c->ColorMaxGreen, c->ColorMaxBlue));
        painter.fillRect(preview.rect(), gradient);
        painter.end();
        const fs::path file =
            resources / "Resources/Particles/Colors" / (std::to_string(i + 1) + ".preview.png");
        if (!preview.save(QString::fromStdString(file.string())))
            fail("cannot write " + file.string());
    }
}

TFirePreset makePreset(const TTemplate &t, const TGroupPresets &presets,
                       const fs::path &particles) {
    TFirePreset preset;
    const int found = presets.IsFoundParams(t.preset);
    if (found >= 0)
        preset.Assign(presets.GetParams(found));
    else
        fail(std::string("no preset ") + t.preset);
    preset.TexturePath = (particles / "Textures" / (std::to_string(t.picture) + ".png")).string();
    preset.MaskPath = t.mask[0] == '*' ? t.mask : (particles / "Masks" / t.mask).string();
    preset.ScaleX = t.scaleX;
    preset.ScaleY = t.scaleY;
    return preset;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_glow_templates <resources folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    TOffscreenShow show;
    const fs::path resources = argv[1];
    const fs::path particles = resources / "Resources" / "Particles";
    writeNumberedPictures(particles / "Textures");
    writeColourPreviews(resources);

    TGroupPresets presets;
    presets.AppFolder = presets.ProgramFolder = resources.string() + "/";
    if (const std::string error = presets.LoadParams(); !error.empty())
        fail(error);
    // The text templates emit from the word drawn as a mask picture (the drawing of a text-mask
    // key), so they show the same on every system whatever its fonts.
    const std::string text = "Текст.png";
    if (auto mask = CreateTextMaskBitmap("*TEXTMASK*Текст||||DejaVu Sans||||1001", 512))
        platform::imaging::saveFile(*mask, (particles / "Masks" / text).string());
    else
        fail("cannot draw the text mask");
    const std::vector<TTemplate> templates{
        {"Огненные фигуры", "Огненное сердце", 1, "Heart.png", "Огонь", 2.5f, 2.5f},
        {"Огненные фигуры", "Огненный круг", 1, "Circle.png", "Огонь", 2.5f, 2.5f},
        {"Искры и звёзды", "Звёздная рамка", 2, "Square.png", "Искры", 2.5f, 2.5f},
        {"Искры и звёзды", "Сердца снизу", 3, "Bottom.png", "Дождь вверх", 2.5f, 2.5f},
        {"Светящийся текст", "Переливающийся текст", 4, text, "Свечение", 2.6f, 1},
        {"Светящийся текст", "Огненный текст", 1, text, "Огонь", 2.6f, 1},
    };

    constexpr double kSeconds = 2;
    constexpr int kFps = 10;
    for (const TTemplate &t : templates) {
        TFirePreset preset = makePreset(t, presets, particles);
        auto layer = std::make_unique<TZelLayerParticles>();
        if (!preset.ApplyToLayer(layer.get())) {
            fail(std::string("cannot apply ") + t.name);
            continue;
        }
        layer->createGeometry(true);
        show.AddSlide(std::move(layer), kSeconds);
        const fs::path folder = particles / "Gallery" / t.category;
        fs::create_directories(folder);
        // Stored by file name: the layer finds them among the shipped pictures and masks.
        preset.SaveToFile((folder / (std::string(t.name) + ".ftf")).string());
    }
    const std::vector<TBitmap32> frames = show.Export(160, 120, kFps);
    const size_t perSlide = size_t(kSeconds * kFps);
    if (frames.size() < templates.size() * perSlide)
        fail("the off-screen export gave " + std::to_string(frames.size()) + " frames");
    for (size_t i = 0; i < templates.size() && (i + 1) * perSlide <= frames.size(); ++i) {
        const fs::path file = particles / "Gallery" / templates[i].category /
                              (std::string(templates[i].name) + ".jpg");
        try {
            platform::imaging::saveFile(frames[i * perSlide + perSlide * 3 / 4], file.string());
        } catch (const std::exception &error) {
            fail(error.what());
        }
    }
    return failed ? 1 : 0;
}
