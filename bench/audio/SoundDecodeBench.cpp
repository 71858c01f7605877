// Decoding a 10-minute MP3 to the mixer's format, as a multiple of real time.

#include "platform/media/MediaEncoder.h"
#include "platform/media/SoundDecoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// A generated sine tone is encoded once to a temporary MP3, and each timed iteration opens that
// file with a fresh decoder and reads it to the end. The length set here sizes the tone: 600 *
// 44100 = 26,460,000 stereo frames.
constexpr double kSeconds = 600;

class Tone : public platform::media::PcmSource {
public:
    int pullPcm(int16_t *samples, int frames) override {
        const int count = std::min<int64_t>(frames, mLeft);
        // mDone runs on across calls, so the sine's phase continues from one block into the next.
        // Once mLeft is used up, count is 0 and the call returns 0.
        for (int i = 0; i < count; ++i, ++mDone)
            samples[2 * i] = samples[2 * i + 1] =
                static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * mDone / 44100));
        mLeft -= count;
        return count;
    }

private:
    int64_t mLeft = static_cast<int64_t>(kSeconds * 44100);
    int64_t mDone = 0;
};

const std::string &tenMinuteMp3() {
    static const std::string file = [] {
        const auto name = std::filesystem::temp_directory_path() /
                          ("kalvaris-bench-" + std::to_string(::getpid()) + ".mp3");
        Tone tone;
        platform::media::EncodeJob job;
        job.outputFile = name.string();
        job.options.audioCodec = "libmp3lame";
        job.options.audioBitrate = 192000;
        job.pcm = &tone;
        platform::media::encodeMedia(job);
        std::atexit([] { std::filesystem::remove(tenMinuteMp3()); });
        return name.string();
    }();
    return file;
}

void DecodeTenMinuteMp3(benchmark::State &state) {
    // The first call encodes the file, so this must stay ahead of the timed loop.
    const std::string &file = tenMinuteMp3();
    std::vector<int16_t> buffer(2 * 4096);
    int64_t frames = 0;
    for (auto _ : state) {
        platform::media::SoundDecoder decoder;
        decoder.open(file);
        while (const int got = decoder.read(buffer.data(), 4096))
            frames += got;
    }
    // Three passes give about 1800 s of sound; if they take 9 s together, the rate reads 200.
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeTenMinuteMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
