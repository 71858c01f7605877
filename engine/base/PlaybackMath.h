#pragma once
// The arithmetic of playback that needs no GL: the show's aspect types, letterboxing a show into a
// window, and the frames of a video export.

#include "engine/base/Numbers.h"

namespace playback {

struct TAspectInfo {
    double ratio;    // width / height
    int canvasWidth; // design canvas in pixels
    int canvasHeight;
};

// Aspect types 0..5 (4:3, 5:4, 16:9, 16:10, 15:9, 15:10); any other type reads as 4:3.
const TAspectInfo &AspectInfo(int aspectType);

// The part of a window that shows the picture, centred, with bars on two sides.
struct TViewport {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const TViewport &) const = default;
};

// The largest viewport of the given aspect that fits a window, centred (halves to even).
TViewport LetterboxViewport(double aspect, int windowWidth, int windowHeight);

// Number of frames of a show of `showLength` seconds at `framesPerSecond` (halves to even); never
// below 0.
int ExportFrameCount(double showLength, double framesPerSecond);

// Show time of export frame `frame` of `frameCount`, spread evenly over the show.
double ExportFrameTime(int frame, double showLength, int frameCount);

} // namespace playback
