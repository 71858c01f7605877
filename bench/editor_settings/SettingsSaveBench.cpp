// "Сохранить" of the project settings on a show of 200 slides, each with the default background
// and a photo: a new background for every slide and a new default easing, with the rebuild of
// the changed slides' pictures that follows it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "editor/settings/FormSettings.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/gl/GLContext.h"
#include "platform/settings/SettingsKey.h"
#include "project/SlideShowSettings.h"

namespace {

constexpr int SlideCount = 200;

struct BenchShow {
    std::unique_ptr<platform::gl::GLContext> context;
    QTemporaryDir settingsFolder; // the dialog writes colours and quality; not into the user's
    TSlideShowSettings settings;
    int rebuilt = 0;

    // Empty when everything is in place, else what failed.
    std::string setUp() {
        try {
            context = platform::gl::GLContext::createOffscreen(16, 16);
        } catch (const std::exception &e) {
            return e.what();
        }
        if (!QApplication::instance()) {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            static int argc = 1;
            static char name[] = "bench_editor_settings";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv); // lives until the program ends, as Qt expects
        }
        platform::settings::SetSettingsFileName(
            settingsFolder.filePath("KalvarisPRO.conf").toStdString());
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        SlideContainer = std::make_unique<TSlideContainer>();
        return {};
    }

    void fill() {
        settings.Clear();
        SlideContainer->Clear();
        for (int i = 0; i < SlideCount; ++i) {
            auto slide = std::make_unique<TSlide>();
            auto background = std::make_unique<TZelLayerBackground>();
            background->BackgroundData.Assign(&settings.DefaultBackgroundData);
            slide->Add(std::move(background));
            slide->Add(std::make_unique<TZelLayerImage>());
            SlideContainer->AddSlide(std::move(slide));
        }
        SlideContainer->updateSlideTime();
    }

    // The cells' pictures of the changed slides, drawn again from their backgrounds.
    void rebuildPreviews() {
        for (int i = 0; i < SlideContainer->Count(); ++i) {
            TSlide *slide = SlideContainer->GetItems(i);
            if (!slide->Modified)
                continue;
            auto *layer = dynamic_cast<TZelLayerBackground *>(slide->GetItems(0));
            if (layer == nullptr)
                continue;
            auto picture = layer->BackgroundData.CreateBitmap(false, false);
            benchmark::DoNotOptimize(picture);
            slide->Modified = false;
            ++rebuilt;
        }
    }

    TProjectSettingsHost host() {
        TProjectSettingsHost h;
        h.Settings = &settings;
        h.Show = SlideContainer.get();
        h.AskSlideTime = [] { return 7; };
        h.ShowFirstWatermark = [] {};
        h.UpdatePreviewSlides = [this](bool) { rebuildPreviews(); };
        return h;
    }
};

void SaveWithNewBackgroundAndEasing(benchmark::State &state) {
    static BenchShow show;
    static const std::string failure = show.setUp();
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        show.fill();
        auto form = std::make_unique<TFormSettings>(show.host());
        form->Background->Data.BackgroundType = btGradient;
        form->Background->Data.GradientType = 3;
        form->ComboBoxAnimation->setCurrentIndex(1);
        show.rebuilt = 0;
        state.ResumeTiming();
        const bool saved = form->ComponentsToSettings();
        benchmark::DoNotOptimize(saved);
        state.PauseTiming();
        if (show.rebuilt != SlideCount)
            state.SkipWithError("not every slide was rebuilt");
        form.reset();
        state.ResumeTiming();
    }
    state.counters["slides"] = SlideCount;
}
BENCHMARK(SaveWithNewBackgroundAndEasing)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
