#pragma once
// Small clips and GIFs made by the tests themselves: every frame one colour of a known table, so
// that a decoded frame tells which time it shows.

#include <gif_lib.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/media/MediaEncoder.h"

namespace test_clips {

struct Rgb {
    int r, g, b;
};
// Frame i of a clip shows ClipColours[i % 6].
inline const Rgb ClipColours[6] = {{220, 30, 30},  {30, 200, 40},  {40, 40, 220},
                                   {230, 220, 30}, {30, 210, 220}, {220, 40, 210}};

inline Rgb colourOfFrame(int i) { return ClipColours[i % 6]; }

// The pixel of frame i, as 0xAARRGGBB.
inline uint32_t argbOfFrame(int i) {
    const Rgb c = colourOfFrame(i);
    return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

// Frames filled each with one colour that tells the frame's number.
class FilledFrames : public platform::media::FrameSource {
public:
    FilledFrames(int w, int h, int count, uint32_t (*colourOf)(int))
        : mW(w), mH(h), mCount(count), mColourOf(colourOf) {}
    bool pullFrame(platform::media::VideoFrame &frame) override {
        if (mNext >= mCount)
            return false;
        frame.width = mW;
        frame.height = mH;
        frame.pixels.assign(size_t(mW) * size_t(mH), mColourOf(mNext++));
        return true;
    }

private:
    int mW, mH, mCount, mNext = 0;
    uint32_t (*mColourOf)(int);
};

class Tone : public platform::media::PcmSource {
public:
    int pullPcm(int16_t *samples, int frames) override {
        for (int i = 0; i < frames; ++i, ++mPos)
            samples[2 * i] = samples[2 * i + 1] =
                int16_t(8000 * std::sin(2 * 3.14159265 * 440 * double(mPos) / 44100));
        return frames;
    }

private:
    int64_t mPos = 0;
};

struct ClipSpec {
    int width = 160, height = 120;
    int frames = 10;
    int fps = 10;
    bool sound = false;
    std::string codec = "mpeg4";
    int64_t bitRate = 2000000;
};

// Encodes a clip whose frame i is filled with colourOf(i); the container follows the file's
// extension.
inline void encodeClip(const std::string &path, const ClipSpec &spec, uint32_t (*colourOf)(int)) {
    FilledFrames frames(spec.width, spec.height, spec.frames, colourOf);
    Tone tone;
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

// Frame i shows ClipColours[i % 6].
inline void makeClip(const std::string &path, const ClipSpec &spec) {
    encodeClip(path, spec, argbOfFrame);
}

// A GIF of the given frames, each delayMs long (in 10 ms steps), frame i in ClipColours[i].
inline void makeGif(const std::string &path, int width, int height, int frames, int delayMs) {
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        throw std::runtime_error("cannot write " + path);
    ColorMapObject *map = GifMakeMapObject(8, nullptr);
    for (int i = 0; i < 6; ++i)
        map->Colors[i] = {GifByteType(ClipColours[i].r), GifByteType(ClipColours[i].g),
                          GifByteType(ClipColours[i].b)};
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    std::vector<GifPixelType> line(size_t(width), 0);
    for (int f = 0; f < frames; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = delayMs / 10;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
        std::fill(line.begin(), line.end(), GifPixelType(f % 6));
        for (int y = 0; y < height; ++y)
            EGifPutLine(gif, line.data(), width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

inline bool near(int r, int g, int b, const Rgb &want, int tolerance = 24) {
    return std::abs(r - want.r) <= tolerance && std::abs(g - want.g) <= tolerance &&
           std::abs(b - want.b) <= tolerance;
}

} // namespace test_clips
