#pragma once
// Small clips and GIFs made by the tests themselves: every frame one colour of a known table, so
// that a decoded frame tells which time it shows.

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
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

// An opaque pixel as 0xAARRGGBB.
inline uint32_t argbOf(const Rgb &c) {
    return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

// The pixel of frame i.
inline uint32_t argbOfFrame(int i) { return argbOf(colourOfFrame(i)); }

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

// Encodes the frames (and a tone when the spec asks for sound); the container follows the
// file's extension.
inline void encodeFrames(const std::string &path, const ClipSpec &spec,
                         platform::media::FrameSource &frames) {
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

// Encodes a clip whose frame i is filled with colourOf(i).
inline void encodeClip(const std::string &path, const ClipSpec &spec, uint32_t (*colourOf)(int)) {
    FilledFrames frames(spec.width, spec.height, spec.frames, colourOf);
    encodeFrames(path, spec, frames);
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

// Frames of a field colour whose top-left corner (a quarter of each side) is marked: where the
// mark is shown tells how a clip was turned.
inline const Rgb MarkColour{220, 30, 30};
inline const Rgb FieldColour{40, 40, 220};

// Whether a pixel shows the mark or the field, however bright the show draws the clip: by the
// channel that stands out.
inline bool showsMark(const Rgb &c) { return c.r - std::max(c.g, c.b) > 40; }
inline bool showsField(const Rgb &c) { return c.b - std::max(c.r, c.g) > 40; }

class MarkedFrames : public platform::media::FrameSource {
public:
    MarkedFrames(int w, int h, int count) : mW(w), mH(h), mCount(count) {}
    bool pullFrame(platform::media::VideoFrame &frame) override {
        if (mNext++ >= mCount)
            return false;
        frame.width = mW;
        frame.height = mH;
        frame.pixels.assign(size_t(mW) * size_t(mH), argbOf(FieldColour));
        for (int y = 0; y < std::max(mH / 4, 1); ++y)
            for (int x = 0; x < std::max(mW / 4, 1); ++x)
                frame.pixels[size_t(y) * size_t(mW) + size_t(x)] = argbOf(MarkColour);
        return true;
    }

private:
    int mW, mH, mCount, mNext = 0;
};

inline void makeMarkedClip(const std::string &path, const ClipSpec &spec) {
    MarkedFrames frames(spec.width, spec.height, spec.frames);
    encodeFrames(path, spec, frames);
}

// A display matrix as a phone writes it, entries -1, 0 or 1: a point (p, q) of the stored
// picture is shown at (a p + c q, b p + d q).
struct DisplayMatrix {
    const char *name;
    int a, b, c, d;
};
// The quarter turns and the mirror, with the corner where each shows the marked top-left one.
struct TurnCase {
    DisplayMatrix matrix;
    const char *markShownAt;
    bool swapsSides;
};
inline const TurnCase TurnCases[] = {
    {{"turned-90", 0, 1, -1, 0}, "top-right", true},
    {{"turned-180", -1, 0, 0, -1}, "bottom-right", false},
    {{"turned-270", 0, -1, 1, 0}, "bottom-left", true},
    {{"mirrored", -1, 0, 0, 1}, "top-right", false},
    {{"mirrored-and-turned-90", 0, 1, 1, 0}, "top-left", true},
};

// Writes the matrix into the first track header of an MP4 file (the way a phone stores it).
inline void setDisplayMatrix(const std::string &path, const DisplayMatrix &m) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    std::string bytes{std::istreambuf_iterator<char>(file), {}};
    const size_t type = bytes.find("tkhd");
    if (type == std::string::npos || type < 4)
        throw std::runtime_error("no track header in " + path);
    // After the type: version and flags, then times and ids of 4 bytes each (8 in version 1),
    // 8 reserved bytes, layer, group, volume and 2 reserved: then the nine matrix entries.
    const size_t matrix = type + 4 + 4 + (bytes[type + 4] == 1 ? 32 : 20) + 8 + 8;
    const int32_t entries[9] = {m.a << 16, m.b << 16, 0, m.c << 16, m.d << 16, 0, 0, 0, 1 << 30};
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 4; ++k)
            bytes[matrix + 4 * size_t(i) + size_t(k)] = char(uint32_t(entries[i]) >> (24 - 8 * k));
    file.seekp(0);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

// The corner of a width x height picture that shows the mark ("top-left", "top-right",
// "bottom-left", "bottom-right"), "none" or "several"; pixel(x, y) gives an Rgb.
template <class Pixel> std::string markedCorner(int width, int height, Pixel pixel) {
    struct Corner {
        const char *name;
        double x, y;
    };
    static const Corner corners[] = {{"top-left", 0.125, 0.125},
                                     {"top-right", 0.875, 0.125},
                                     {"bottom-left", 0.125, 0.875},
                                     {"bottom-right", 0.875, 0.875}};
    std::string found = "none";
    for (const Corner &corner : corners) {
        if (!showsMark(pixel(int(corner.x * width), int(corner.y * height))))
            continue;
        found = found == "none" ? corner.name : "several";
    }
    return found;
}

} // namespace test_clips
