// Plays a 1920 x 1080 H.264 clip through the video layer's decoder as the export does: the
// decoder is asked for each frame time in turn and the frame is handed into a texture slot
// image with its mip chain. items_per_second is decoded frames per second.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/texturecache/Image.h"
#include "platform/media/VideoDecoder.h"
#include "testkit/TestClips.h"

namespace fs = std::filesystem;
namespace media = platform::media;

namespace {

constexpr int Frames = 120, Fps = 30;

const std::string &clip() {
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() / "kalvaris-video-bench-1080p.mp4";
        if (!fs::exists(file))
            test_clips::makeClip(
                file.string(),
                {.width = 1920, .height = 1080, .frames = Frames, .fps = Fps, .codec = "libx264"});
        return file.string();
    }();
    return path;
}

void BM_PlayFullHdClip(benchmark::State &state) {
    TImage slot;
    slot.mWidth = 2048;
    slot.mHeight = 2048;
    slot.mColorNum = 3;
    slot.allocateMemory();
    auto sink = [&](const media::VideoFrameView &frame) {
        for (int r = 0; r < frame.height; ++r)
            std::memcpy(&slot.mBytes[size_t(r) * 2048 * 3], frame.data + size_t(r) * frame.stride,
                        size_t(frame.width) * 3);
        slot.fastVideoCalcLods(uint32_t(frame.width), uint32_t(frame.height));
    };
    media::VideoDecoder decoder(
        {.fileName = clip(), .width = 1920, .height = 1080, .stepped = true}, sink);
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < Frames; ++i)
            decoder.pauseAt(double(i) / Fps);
        frames += Frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["decoded_fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayFullHdClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
