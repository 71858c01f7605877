// The frame encoder alone: 1920 x 1080 frames from memory through the Full HD web preset
// (H.264, colour conversion on its own thread), with a soundtrack; frames per second.

#include "KalvarisPaths.h"
#include <benchmark/benchmark.h>

#include "videomaker/Image2Avi.h"

#include <filesystem>

namespace {

void BM_EncodeFullHd(benchmark::State &state) {
    const int frames = static_cast<int>(state.range(0));
    const auto out = std::filesystem::temp_directory_path() / "kalvaris-bench-encode.mp4";
    TVideoOldFormats formats(2);
    TVideoOutputOptions params = formats.GetPresets(kVideoTypeWeb, 4);
    params.OO.VideoPreset = KALVARIS_RESOURCES_DIR "/LibAV/mobile.ffpreset";
    // Moving content, so the encoder has real work: a gradient that shifts every frame.
    std::vector<TBitmap32> pictures(8);
    for (size_t p = 0; p < pictures.size(); ++p) {
        pictures[p].SetSize(params.FrameW, params.FrameH);
        for (int y = 0; y < params.FrameH; ++y) {
            TColor32 *row = pictures[p].ScanLine(y);
            for (int x = 0; x < params.FrameW; ++x)
                row[x] = 0xFF000000u | uint32_t((x + p * 16) & 255) << 16 |
                         uint32_t((y + p * 8) & 255) << 8 | uint32_t((x ^ y) & 255);
        }
    }
    for (auto _ : state) {
        TImage2Avi encoder;
        encoder.StartConvert(out.string(), {}, frames * 1001 / 30, params);
        for (int i = 0; i < frames; ++i)
            encoder.AddImage(pictures[static_cast<size_t>(i) % pictures.size()]);
        if (!encoder.Stop())
            state.SkipWithError(encoder.LastError().c_str());
    }
    state.counters["fps"] =
        benchmark::Counter(double(frames) * state.iterations(), benchmark::Counter::kIsRate);
    std::filesystem::remove(out);
}
BENCHMARK(BM_EncodeFullHd)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
