// Loading shows of 500 to 20000 one-photo slides through the program's loader: the time of a
// whole load and the memory it takes. The time per slide should stay the same as the show grows.
// Also one slide of 300 photos whose processed copy is one stored file of 1 MB: the load time and
// the bytes it extracts should be those of one copy.
// Peak memory is of the whole process; run one size at a time for its own figure, twice (the first
// run also makes the show):
//   bench_project --benchmark_filter='BM_LoadLargeShow/8000'
//
// Release build, on a machine busy with other builds (times are rough):
//   slides  load time  loaded MB  peak MB
//    4000     11.0 s      719        818    before shadow rings waited for a shadow and slides
//    4000      6.8 s      187        285      dropped their unused renderers and backgrounds
//   20000     47.5 s     3591       3690    before
//   20000     31.5 s      927       1026    after

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/BenchLargeShow.h"
#include "core/TempManager.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/gl/GLContext.h"
#include "project/TrackList.h"
#include "testkit/SharedCopyProject.h"
#include "testkit/TestApplication.h"

namespace {

// Empty when the caches and layer kinds are ready, else what failed.
const std::string &setUpLoading() {
    static std::unique_ptr<platform::gl::GLContext> context;
    static const std::string failure = [] {
        try {
            context = platform::gl::GLContext::createOffscreen(16, 16);
        } catch (const std::exception &e) {
            return std::string(e.what());
        }
        testkit::application(testkit::Platform::XServer);
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        RegisterEngineLayerKinds();
        return std::string();
    }();
    return failure;
}

// One load of File into Show through the program's loader, in seconds.
double timedLoad(const std::string &File, TSlideContainer &Show, benchmark::State &state) {
    const auto start = std::chrono::steady_clock::now();
    TTrackList tracks;
    TSlideShowSettings settings;
    TShowReadOptions o;
    o.MusicTracks = &tracks;
    o.Settings = &settings;
    const TDocumentResult result = LoadSlideShowFromFile(File, &Show, o);
    if (!result)
        state.SkipWithError(result.Error.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadLargeShow(benchmark::State &state) {
    if (!setUpLoading().empty()) {
        state.SkipWithError(setUpLoading().c_str());
        return;
    }
    const int slides = int(state.range(0));
    const std::string file = MakeLargeBenchShow(slides);
    if (file.empty()) {
        state.SkipWithError("the show could not be written");
        return;
    }
    const double before = ResidentMB();
    int loaded = 0;
    double after = 0, seconds = 0;
    for (auto _ : state) {
        TSlideContainer show;
        seconds = timedLoad(file, show, state);
        loaded = show.Count();
        after = ResidentMB();
    }
    state.counters["slides"] = loaded;
    state.counters["ms_per_1000_slides"] = 1000.0 * seconds / slides * 1000.0;
    state.counters["loaded_MB"] = after - before;
    state.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(BM_LoadLargeShow)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_LoadSharedStoredFile(benchmark::State &state) {
    if (!setUpLoading().empty()) {
        state.SkipWithError(setUpLoading().c_str());
        return;
    }
    const std::string file = (LargeBenchShowFolder() / "shared-copy.qlvp").string();
    std::filesystem::create_directories(LargeBenchShowFolder());
    std::ofstream(file, std::ios::binary)
        << testkit::SharedCopyProject(int(state.range(0)), "copy.png", std::string(1 << 20, 'p'));
    const std::string temp = TempManager().TempPath();
    const auto tempBytes = [&] {
        std::uintmax_t bytes = 0;
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(temp, error))
            bytes += entry.is_regular_file(error) ? entry.file_size(error) : 0;
        return bytes;
    };
    const std::uintmax_t before = tempBytes();
    double seconds = 0;
    for (auto _ : state) {
        TSlideContainer show;
        seconds = timedLoad(file, show, state);
    }
    state.counters["load_s"] = seconds;
    state.counters["extracted_MB"] = double(tempBytes() - before) / (1 << 20);
    state.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(BM_LoadSharedStoredFile)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
