#pragma once
// What the player and the strip's cells show of the fixture's photos: frames read back from the
// real window and counts of the photos' colours in them.

#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "editor/ActionsOpenGL.h"
#include "editor/MainForm.h"
#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/bitmap32/Bitmap32.h"
#include "tests/editor/StripWindowFixture.h"
#include "widgets/PositionControls.h"

// How many pixels of a picture are near one of the photos' colours.
inline int photoPixels(const TBitmap32 &picture) {
    int count = 0;
    for (int y = 0; y < picture.Height(); y += 2)
        for (int x = 0; x < picture.Width(); x += 2) {
            const TColor32 c = picture.Pixel(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            for (const QColor &photo : PhotoColours)
                if (std::abs(r - photo.red()) < 40 && std::abs(g - photo.green()) < 40 &&
                    std::abs(b - photo.blue()) < 40) {
                    ++count;
                    break;
                }
        }
    return count;
}

// How many of the photos each cover at least a hundredth of a picture.
inline int photosSeen(const TBitmap32 &picture) {
    std::vector<int> counts(std::size(PhotoColours));
    for (int y = 0; y < picture.Height(); y += 2)
        for (int x = 0; x < picture.Width(); x += 2) {
            const TColor32 c = picture.Pixel(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            for (size_t i = 0; i < counts.size(); ++i)
                if (std::abs(r - PhotoColours[i].red()) < 40 &&
                    std::abs(g - PhotoColours[i].green()) < 40 &&
                    std::abs(b - PhotoColours[i].blue()) < 40)
                    ++counts[i];
        }
    const int enough = ((picture.Width() + 1) / 2) * ((picture.Height() + 1) / 2) / 100;
    return int(std::count_if(counts.begin(), counts.end(), [&](int n) { return n > enough; }));
}

// The photo files a slide's picture layers show.
inline std::set<std::string> photoFilesOf(const TSlide &slide) {
    std::set<std::string> files;
    for (int i = 0; i < slide.Count(); ++i)
        if (auto *image = dynamic_cast<TZelLayerImage *>(slide.GetItems(i)))
            files.insert(image->EffectsAndCropData.FileName);
    return files;
}

inline int sampledPixels(const TBitmap32 &picture) {
    return ((picture.Width() + 1) / 2) * ((picture.Height() + 1) / 2);
}

// The player's frame at the middle of slide Index, once its pictures have loaded.
inline TBitmap32 frameOfSlide(TMainForm &form, int Index) {
    TSlide *slide = SlideContainer->GetItems(Index);
    const int photos = int(photoFilesOf(*slide).size());
    return PlayerFrameAt(form, slide->mBeginTime + slide->mTimeLength / 2,
                         [photos](const TBitmap32 &frame) { return photosSeen(frame) >= photos; });
}
