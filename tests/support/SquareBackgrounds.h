#pragma once
// One-slide shows whose background is a photo or a texture with a white square on black, saved
// at 4:3, 16:9 or 16:10, and the measure of the first square a frame shows: a background drawn at
// other proportions than the show's comes out with oblongs in place of squares.

#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/BackgroundData.h"
#include "project/LayerRoutines.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

struct TSquareShowCase {
    const char *name;
    int aspectType; // as the show stores it
    int width, height;
    TBackgroundType fill;
};

// Each proportion with either fill; the frame sizes keep the show's proportions.
inline const TSquareShowCase SquareShowCases[] = {
    {"4:3 photo", 0, 144, 108, btPhoto},   {"4:3 texture", 0, 144, 108, btTexture},
    {"16:9 photo", 2, 192, 108, btPhoto},  {"16:9 texture", 2, 192, 108, btTexture},
    {"16:10 photo", 3, 176, 110, btPhoto}, {"16:10 texture", 3, 176, 110, btTexture},
};

// A 256 x 256 black picture with a white 64-pixel square whose top left corner is at Corner.
inline std::string WriteSquarePicture(const std::string &File, int Corner) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = Corner; y < Corner + 64; ++y)
        for (int x = Corner; x < Corner + 64; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    EXPECT_TRUE(image.save(QString::fromStdString(File)));
    return File;
}

// A show of one two-second slide with the fill as its background, saved as Folder + "Square.qlvp"
// at the case's proportions; the global show is left empty. The photo's square is in its middle
// (the photo fills the frame and is cut at two sides); the texture is one tile across, its square
// in the tile's top left quarter, so the frame shows it whole at any proportions.
inline std::string SaveSquareShow(const std::string &Folder, const TSquareShowCase &Case) {
    SlideContainer->Clear();
    SlideContainer->SetAspect(Case.aspectType);
    TBackgroundData fill;
    fill.BackgroundType = Case.fill;
    if (Case.fill == btPhoto) {
        fill.PhotoFile = WriteSquarePicture(Folder + "photo.png", 96);
    } else {
        fill.TextureFile = WriteSquarePicture(Folder + "texture.png", 32);
        fill.TextureSize = 1;
    }
    auto slide = std::make_unique<TSlide>();
    slide->mTimeLength = 2;
    slide->mAnimationLength = 0;
    EXPECT_TRUE(AddBackgroundLayer(slide.get(), fill, SlideContainer.get()));
    SlideContainer->AddSlide(std::move(slide));
    TTrackList music, voice;
    TSlideShowSettings settings;
    TShowWriteOptions options;
    options.MusicTracks = &music;
    options.VoiceTracks = &voice;
    options.Settings = &settings;
    options.EmbedFiles = false;
    const std::string file = Folder + "Square.qlvp";
    const TDocumentResult saved = SaveSlideShowToFile(file, options);
    EXPECT_TRUE(saved.Ok) << saved.Error;
    SlideContainer->Clear();
    return file;
}

struct TSquareSize {
    int width = 0, height = 0;
};

// The first square of a frame (the topmost white pixel's), Width x Height pixels, where White
// tells whether a pixel is white; 0 x 0 when the frame shows none.
inline TSquareSize MeasureFirstSquare(int Width, int Height,
                                      const std::function<bool(int, int)> &White) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!White(x, y))
                continue;
            // Down the square's middle column, then across its middle row.
            int column = x;
            while (column + 1 < Width && White(column + 1, y))
                ++column;
            column = (x + column) / 2;
            int bottom = y;
            while (bottom + 1 < Height && White(column, bottom + 1))
                ++bottom;
            const int row = (y + bottom) / 2;
            int left = column, right = column;
            while (left > 0 && White(left - 1, row))
                --left;
            while (right + 1 < Width && White(right + 1, row))
                ++right;
            return {right - left + 1, bottom - y + 1};
        }
    return {};
}

inline bool IsWhitish(const QColor &Colour) { return Colour.lightness() > 128; }
