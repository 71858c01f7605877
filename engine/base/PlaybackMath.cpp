/*
 * Plain arithmetic without stored state: aspect types index a constant table, and windows and show
 * lengths become whole pixels and frames. The count from ExportFrameCount feeds ExportFrameTime,
 * which divides the show by it, not by the frame rate.
 */
#include "engine/base/PlaybackMath.h"

#include <array>
#include <cstddef>

#include "engine/base/Numbers.h"

namespace playback {

namespace {

// 15:10 keeps 1068, not 1067: the canvas size stored in documents made elsewhere.
constexpr std::array<TAspectInfo, 6> aspectTable{{
    {4.0 / 3.0, 1600, 1200},
    {1.25, 1600, 1280},
    {16.0 / 9.0, 1600, 900},
    {1.6, 1600, 1000},
    {5.0 / 3.0, 1600, 960},
    {1.5, 1600, 1068},
}};

} // namespace

const TAspectInfo &AspectInfo(int aspectType) {
    if (aspectType < 0 || aspectType >= static_cast<int>(aspectTable.size()))
        return aspectTable[0];
    return aspectTable[static_cast<std::size_t>(aspectType)];
}

TViewport LetterboxViewport(double aspect, int windowWidth, int windowHeight) {
    TViewport v;
    v.width = windowWidth;
    // Full width is tried first: 16:9 in 2000x900 needs height 1125, so width becomes 1600 and x
    // 200. A non-positive aspect fills the window.
    v.height = aspect > 0 ? Round(windowWidth / aspect) : windowHeight;
    if (windowHeight < v.height) {
        v.width = Round(aspect * windowHeight);
        v.height = windowHeight;
    }
    v.x = Round((windowWidth - v.width) / 2.0);
    v.y = Round((windowHeight - v.height) / 2.0);
    return v;
}

int ExportFrameCount(double showLength, double framesPerSecond) {
    int count = Round(showLength * framesPerSecond);
    return count < 0 ? 0 : count;
}

double ExportFrameTime(int frame, double showLength, int frameCount) {
    if (frameCount <= 0)
        return 0;
    // A 10 s show of 250 frames steps by 0.04, so the last frame, 249, falls at 9.96.
    return frame * (showLength / frameCount);
}

} // namespace playback
