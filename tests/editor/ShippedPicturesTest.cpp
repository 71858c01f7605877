// Every shipped picture a user picks from (clip art, backgrounds, textures, shapes, transition
// and template previews) shows something of its own: not one colour, not transparent.

#include "KalvarisPaths.h"
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Shipped = fs::path(KALVARIS_BIN_DIR) / "resources";

// The galleries: a folder and whether its pictures are the previews of template folders below it.
struct Gallery {
    const char *folder;
    bool templatePreviews;
};
const Gallery Galleries[] = {
    {"Clipart", false},
    {"Textures", false},
    {"Images/Background", false},
    {"Images/Sunlight", false},
    {"Resources/Shapes", false},
    {"Resources/Transitions/Standard", false},
    {"Resources/Transitions/3D", false},
    {"Resources/Transitions/Gradient", false},
    {"Resources/Transitions/Dual", false},
    {"Templates/Effects", true},
    {"Templates/Transitions", true},
    {"Templates/Titles", true},
    {"Templates/Collages", true},
    {"Templates/Slides", true},
};

std::vector<fs::path> picturesOf(const Gallery &g) {
    std::vector<fs::path> files;
    for (const auto &entry : fs::recursive_directory_iterator(Shipped / g.folder)) {
        const fs::path &file = entry.path();
        const std::string ext = file.extension().string();
        if (g.templatePreviews ? file.filename() == "Preview.jpg" : ext == ".png" || ext == ".jpg")
            files.push_back(file);
    }
    return files;
}

// The share of the visible pixels taken by the second most common colour (coarsely grouped), and
// the share of pixels that are visible at all.
struct Spread {
    double visible = 0, second = 0;
};
Spread spreadOf(const QImage &source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> counts;
    int visible = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 32)
                continue;
            ++visible;
            ++counts[qRgb(qRed(p) / 32 * 32, qGreen(p) / 32 * 32, qBlue(p) / 32 * 32)];
        }
    std::vector<int> sorted;
    for (const auto &[colour, n] : counts)
        sorted.push_back(n);
    std::sort(sorted.rbegin(), sorted.rend());
    Spread s;
    s.visible = double(visible) / std::max(1, image.width() * image.height());
    s.second = sorted.size() > 1 ? double(sorted[1]) / visible : 0;
    return s;
}

TEST(ShippedPictures, EveryPickablePictureShowsSomethingOfItsOwn) {
    for (const Gallery &g : Galleries) {
        SCOPED_TRACE(g.folder);
        const std::vector<fs::path> files = picturesOf(g);
        EXPECT_FALSE(files.empty());
        for (const fs::path &file : files) {
            const std::string name = fs::relative(file, Shipped).string();
            const QImage image(QString::fromStdString(file.string()));
            ASSERT_FALSE(image.isNull()) << name;
            const Spread s = spreadOf(image);
            EXPECT_GT(s.visible, 0.05) << name << " is transparent";
            EXPECT_GT(s.second, 0.02) << name << " is one colour";
        }
    }
}

} // namespace
