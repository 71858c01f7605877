// Frame grabs and clip playback on a 1920 x 1080 H.264 clip: milliseconds per grab (box 150 and
// full size) and the frames per second the clip player hands to its sink.

#include "platform/media/ClipPlayer.h"
#include "platform/media/GrabVideoFrame.h"
#include "testkit/NumberedClips.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Five seconds of 1080p H.264 at 25 fps, made once.
const std::string &FullHdClip() {
    static const std::string file = [] {
        av_log_set_level(AV_LOG_QUIET);
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("kalvaris-bench-1080p-" + std::to_string(::getpid()) + ".mp4"))
                                     .string();
        numbered_clips::makeNumberedClip(path, {.width = 1920,
                                                .height = 1080,
                                                .frames = 125,
                                                .fps = 25,
                                                .codec = "libx264",
                                                .bitRate = 8000000});
        std::atexit([] { std::filesystem::remove(FullHdClip()); });
        return path;
    }();
    return file;
}

void GrabFrame(benchmark::State &state) {
    const std::string &clip = FullHdClip();
    const int box = int(state.range(0));
    for (auto _ : state) {
        TBitmap32 bitmap;
        int64_t duration = 0;
        if (!GrabVideoFrame32(true, clip, box, &bitmap, duration))
            state.SkipWithError("grab failed");
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}
BENCHMARK(GrabFrame)->Arg(150)->Arg(-1)->Unit(benchmark::kMillisecond);

// Plays the whole clip; the player paces by the time stamps, so frames per second shows
// whether decoding keeps up with 25.
void PlayClip(benchmark::State &state) {
    const std::string &clip = FullHdClip();
    for (auto _ : state) {
        std::atomic<int64_t> frames{0};
        platform::media::ClipPlayer player(
            [&](const platform::media::VideoFrameView &) { ++frames; });
        const auto start = std::chrono::steady_clock::now();
        player.open(clip, false);
        while (player.state() == platform::media::ClipPlayerState::Playing)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["frames_per_second"] = double(frames) / seconds;
        state.counters["frames"] = double(frames);
    }
}
BENCHMARK(PlayClip)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
