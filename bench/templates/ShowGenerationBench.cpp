// A show generated from a 5-slide show template (title slide, three middle slides, final slide)
// and 200 photos: the time from the empty show to the first frame drawn, and the time of the
// estimate the wizard shows for the same photos.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testkit/TestApplication.h"
#include <QImage>

#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/gl/GLContext.h"
#include "project/LayerRoutines.h"
#include "project/ShowGeneration.h"
#include "project/ShowTemplates.h"
#include "project/SlideShowSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr int PhotoCount = 200;

// Shared by both benchmarks. After setUp, input holds pointers to templateShow and settings of the
// same object, so a BenchTemplate must not be copied or moved once it is set up.
struct BenchTemplate {
    fs::path folder = fs::temp_directory_path() / "kalvaris-templates-bench";
    std::unique_ptr<platform::gl::GLContext> context;
    TSlideContainer templateShow;
    TSlideShowSettings settings;
    TGenerationInput input;

    // Empty when everything is in place, else what failed.
    std::string setUp() {
        try {
            context = platform::gl::GLContext::createOffscreen(320, 180);
        } catch (const std::exception &e) {
            return e.what();
        }
        testkit::application();
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        RegisterEngineLayerKinds();
        fs::create_directories(folder);
        SlideContainer = std::make_unique<TSlideContainer>();
        // Photos already on disk from an earlier run are kept, so only the first run pays for
        // making them. Hues step by 7 degrees and wrap: photo 60 gets 420 % 360 = 60.
        for (int i = 0; i < PhotoCount; ++i) {
            const std::string photo = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
            if (!fs::exists(photo)) {
                QImage image(320, 240, QImage::Format_RGB32);
                image.fill(QColor::fromHsv((i * 7) % 360, 200, 200));
                image.save(QString::fromStdString(photo));
            }
            input.Photos.push_back(photo);
        }
        templateShow.Clear();
        // Five slides with 2, 3, 1, 4 and 2 photo layers, 12 in all. GroupID restarts at 1 on each
        // slide, so the layers of one slide have different groups.
        for (int groups : {2, 3, 1, 4, 2}) {
            auto slide = std::make_unique<TSlide>();
            for (int g = 1; g <= groups; ++g) {
                auto *layer = static_cast<TZelLayerImage *>(
                    AddImageLayer(0, slide.get(), input.Photos[0], fpmFit, nullptr, 0.5));
                if (!layer)
                    return "the template's photo layers could not be made";
                layer->GroupID = g;
            }
            templateShow.AddSlide(std::move(slide));
        }
        settings.SaveFirstSlide = true;
        settings.SaveLastSlide = true;
        input.Template = &templateShow;
        input.Settings = &settings;
        return {};
    }
};

// The statics make setUp run once, at the first call, and keep its error text for later callers.
// After SkipWithError the benchmark's timed loop does not run its body, so callers may use what
// setUp builds only inside that loop.
BenchTemplate &benchTemplate(benchmark::State &state) {
    static BenchTemplate bench;
    static const std::string failure = bench.setUp();
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    return bench;
}

void BM_GenerateShowToFirstFrame(benchmark::State &state) {
    BenchTemplate &bench = benchTemplate(state);
    TSlideContainer *show = SlideContainer.get();
    int slides = 0;
    for (auto _ : state) {
        // Clearing is part of the timed work, and makes each iteration generate into an empty show
        // rather than append to the previous result.
        show->beginLock();
        show->Clear();
        // GenerateSlides gets its slides through this callback: it appends an empty slide and
        // hands back the one at the last index, which the show owns.
        slides = GenerateSlides(show, bench.input, [show] {
            show->AddSlide(std::make_unique<TSlide>());
            return show->GetItems(show->Count() - 1);
        });
        show->endLock();
        show->resize(0, 0, 0, 320, 180, 320, 180);
        show->render(0, 0);
    }
    state.counters["slides"] = slides;
}
BENCHMARK(BM_GenerateShowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EstimateGeneratedShow(benchmark::State &state) {
    BenchTemplate &bench = benchTemplate(state);
    TShowEstimate estimate;
    // Assigning inside DoNotOptimize keeps the call from being dropped and leaves the last
    // estimate for the counter below.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            estimate = EstimateGeneratedShow(&bench.templateShow, &bench.settings, PhotoCount));
    state.counters["slides"] = estimate.SlideCount;
}
BENCHMARK(BM_EstimateGeneratedShow)->Unit(benchmark::kMicrosecond);

} // namespace
