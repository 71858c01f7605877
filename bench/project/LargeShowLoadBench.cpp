// Loading shows of 500 to 20000 one-photo slides through the program's loader: the time of a
// whole load and the memory it takes. The time per slide should stay the same as the show grows.
// Peak memory is of the whole process; run one size at a time for its own figure:
//   bench_project --benchmark_filter='BM_LoadLargeShow/8000'

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/BenchLargeShow.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/gl/GLContext.h"
#include "project/TrackList.h"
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
        const auto start = std::chrono::steady_clock::now();
        TSlideContainer show;
        TTrackList tracks;
        TSlideShowSettings settings;
        TShowReadOptions o;
        o.MusicTracks = &tracks;
        o.Settings = &settings;
        const TDocumentResult result = LoadSlideShowFromFile(file, &show, o);
        if (!result)
            state.SkipWithError(result.Error.c_str());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    ->Arg(8000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
