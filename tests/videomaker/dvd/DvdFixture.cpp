/*
 * Makes the small input files the DVD tests work on: a menu template in a folder of its own, plain
 * pictures and a short tone. The template is built as a collage document in memory and saved as
 * XML, and its thumbnail comes from the same routine that writes the plain pictures. A template or
 * picture that cannot be saved throws, which fails the test at its setup.
 */
#include "DvdFixture.h"

#include "layers/PictureRoutines.h"
#include "tests/platform/media/MediaProbe.h"
#include "videomaker/SimpleCollage.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace fs = std::filesystem;

void WriteMenuTemplate(const fs::path &folder, const std::string &PictureFile) {
    fs::create_directories(folder);
    TSimpleCollage doc;
    auto bg = std::make_unique<TBackgroundObject>();
    bg->FFillStyle = fsTwoColor;
    bg->FFillColor1 = 0x603010;
    bg->FFillColor2 = 0xC08040;
    doc.AddObject(std::move(bg));
    auto image = std::make_unique<TImageObject>();
    image->FLeft = 0.08f, image->FTop = 0.2f, image->FRight = 0.48f, image->FBottom = 0.7f;
    image->FFileName = PictureFile;
    doc.AddObject(std::move(image));
    // Two text boxes of height 0.12, from 0.05 to 0.17 and from 0.75 to 0.87, leaving the
    // picture's band from 0.2 to 0.7 free.
    const float tops[] = {0.05f, 0.75f};
    for (float top : tops) {
        auto t = std::make_unique<TTextObject>();
        t->FText = "Text";
        t->FLeft = 0.3f, t->FTop = top, t->FRight = 0.9f, t->FBottom = top + 0.12f;
        doc.AddObject(std::move(t));
    }
    doc.AddObject(std::make_unique<TDVDMenuObject>());
    if (!doc.SaveToXML((folder / "Template.qvtf").string()))
        throw std::runtime_error("cannot write the test template");
    // A template folder is listed only if it has this thumbnail beside the XML.
    WritePicture(folder / "Template.jpg", 40, 30, Color32(16, 48, 96));
}

void WritePicture(const fs::path &file, int width, int height, TColor32 color) {
    const TBitmap32 picture(width, height, color);
    if (!SaveBitmap32ToFile(&picture, file.string(), -1))
        throw std::runtime_error("cannot write " + file.string());
}

void WriteToneWav(const fs::path &file) {
    constexpr int rate = 22050;
    // 22050 / 2 = 11025 samples, half a second. The peak of 8000 stays well inside the 16-bit
    // range.
    std::vector<int> samples(rate / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int(8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    media_test::writeWav(file.string(), rate, 1, 16, samples);
}
