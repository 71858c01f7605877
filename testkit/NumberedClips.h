#pragma once
// Clips whose every frame tells its own number by its colour: red steps through the number's
// low four bits and green through the rest, 12 levels apart in the mid tones, so lossy codecs still
// read back the exact frame. Used by the frame-grab, player and benchmark programs.

#include "platform/media/MediaEncoder.h"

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

class NumberedFrames : public platform::media::FrameSource {
public:
    NumberedFrames(int width, int height, int count) : mW(width), mH(height), mCount(count) {}
    bool pullFrame(platform::media::VideoFrame &frame) override {
        if (mNext >= mCount)
            return false;
        frame.width = mW;
        frame.height = mH;
        frame.pixels.assign(size_t(mW) * size_t(mH), colourOfFrame(mNext++));
        return true;
    }

private:
    int mW, mH, mCount, mNext = 0;
};

class ToneSamples : public platform::media::PcmSource {
public:
    int pullPcm(int16_t *samples, int frames) override {
        for (int i = 0; i < frames; ++i, ++mPos)
            samples[2 * i] = samples[2 * i + 1] =
                int16_t(8000 * std::sin(2 * 3.14159265358979 * 440 * double(mPos) / 44100));
        return frames;
    }

private:
    int64_t mPos = 0;
};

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
    NumberedFrames frames(spec.width, spec.height, spec.frames);
    ToneSamples tone;
    platform::media::EncodeJob job;
    job.outputFile = path;
    job.options.videoCodec = spec.codec;
    job.options.videoBitrate = spec.bitRate;
    job.options.disableAudio = !spec.sound;
    job.video = &frames;
    job.width = spec.width;
    job.height = spec.height;
    job.frameRate = {spec.fps, 1};
    job.pcm = spec.sound ? &tone : nullptr;
    job.durationUs = int64_t(spec.frames) * 1000000 / spec.fps;
    platform::media::encodeMedia(job);
}

} // namespace numbered_clips
