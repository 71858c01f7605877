#pragma once
// Clips whose every frame tells its own number by its colour: red steps through the number's
// low four bits and green through the rest, 12 levels apart in the mid tones, so lossy codecs still
// read back the exact frame. Used by the frame-grab, player and benchmark programs.

#include "testkit/TestClips.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace numbered_clips {

inline uint32_t colourOfFrame(int number) {
    const uint32_t r = uint32_t(number % 16) * 12 + 40, g = uint32_t(number / 16 % 16) * 12 + 40;
    return 0xFF000000u | r << 16 | g << 8 | 128u;
}

// The frame number a decoded pixel shows (r, g and b as 0..255); -1 when it shows none.
inline int frameOfColour(int r, int g, int b) {
    if (std::abs(b - 128) > 12)
        return -1;
    const int low = int(std::lround((r - 40) / 12.0)), high = int(std::lround((g - 40) / 12.0));
    if (low < 0 || low > 15 || high < 0 || high > 15 || std::abs(r - (low * 12 + 40)) > 5 ||
        std::abs(g - (high * 12 + 40)) > 5)
        return -1;
    return high * 16 + low;
}

struct NumberedClip {
    int width = 64, height = 48;
    int frames = 250;
    int fps = 25;
    bool sound = false;
    std::string codec = "mpeg4";
    int64_t bitRate = 4000000; // large pictures need more to keep the colours exact
};

// Encodes the clip; the container follows the file's extension.
inline void makeNumberedClip(const std::string &path, const NumberedClip &spec) {
    test_clips::encodeClip(
        path,
        {spec.width, spec.height, spec.frames, spec.fps, spec.sound, spec.codec, spec.bitRate},
        colourOfFrame);
}

} // namespace numbered_clips
