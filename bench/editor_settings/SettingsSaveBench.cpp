// "Сохранить" of the project settings on a show of 200 slides, each with the default background
// and a photo: a new background for every slide and a new default easing, with the rebuild of
// the changed slides' previews that follows it, taken from the main window's player.

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "bench/support/BenchEditorHosts.h"
#include "bench/support/BenchMainForm.h"
#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "editor/wiring/MainProjectSettingsHost.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "testkit/TestApplication.h"
#include "widgets/CommonDialogs.h"

namespace {

constexpr int SlideCount = 200;

struct BenchShow {
    QTemporaryDir settingsFolder; // the dialog writes colours and quality; not into the user's
    TBenchDialogs dialogs;
    std::unique_ptr<TMainForm> form;

    void setUp() {
        testkit::application(testkit::Platform::XServer);
        platform::settings::SetSettingsFileName(
            settingsFolder.filePath("KalvarisPRO.conf").toStdString());
        // Every question is answered No; the preview rebuild runs at once instead of behind a
        // modal progress window.
        form = std::make_unique<TMainForm>(
            QStringList(),
            TMainFormOptions{.Dialogs = &dialogs, .PlayerWindow = BenchPlayerWindow()});
        form->resize(1104, 700);
        form->show();
        QCoreApplication::processEvents();
        form->FrameStart->HideFrame();
    }

    void fill() {
        TActionsProject &project = *form->ActionsProject;
        project.NewProject(); // lets the player go of the last run's slides
        SlideContainer->beginLock();
        for (int i = 0; i < SlideCount; ++i) {
            auto slide = std::make_unique<TSlide>();
            auto background = std::make_unique<TZelLayerBackground>();
            background->BackgroundData.Assign(&project.Settings.DefaultBackgroundData);
            slide->Add(std::move(background));
            slide->Add(std::make_unique<TZelLayerImage>());
            SlideContainer->AddSlide(std::move(slide));
        }
        SlideContainer->DeleteSlide(0); // the empty slide a cleared show keeps
        SlideContainer->endLock();
        form->ActionsStoryBoard->FirstSlideEmpty = false;
        form->ActionsStoryBoard->UpdateAttachSlides(false);
        form->ActionsOpenGL->UpdateSlides();
    }

    // Empty when every slide's preview was taken again, else what is left.
    std::string notRebuilt() const {
        int left = 0;
        for (int i = 0; i < SlideContainer->Count(); ++i)
            if (SlideContainer->GetItems(i)->Modified ||
                SlideContainer->GetItems(i)->PreviewBitmap32.Empty())
                ++left;
        if (left == 0 && SlideContainer->Count() == SlideCount)
            return {};
        return std::to_string(left) + " of " + std::to_string(SlideContainer->Count()) +
               " slides without a new preview";
    }
};

void SaveWithNewBackgroundAndEasing(benchmark::State &state) {
    BenchShow show;
    show.setUp();
    TActionsProject &project = *show.form->ActionsProject;
    std::string failure;
    for (auto _ : state) {
        state.PauseTiming();
        show.fill();
        TMainProjectSettingsHost host(*show.form, project.Settings, project.HistoryManager.get(),
                                      show.form->UserDialogs);
        auto dialog = std::make_unique<TFormSettings>(host);
        dialog->Background->Data.BackgroundType = btGradient;
        dialog->Background->Data.GradientType = 3;
        dialog->ComboBoxAnimation->setCurrentIndex(1);
        state.ResumeTiming();
        const bool saved = dialog->ComponentsToSettings();
        benchmark::DoNotOptimize(saved);
        state.PauseTiming();
        failure = show.notRebuilt();
        dialog.reset();
        state.ResumeTiming();
    }
    // Reported after the loop: an error inside it stops the timing for good.
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    state.counters["slides"] = SlideCount;
}
BENCHMARK(SaveWithNewBackgroundAndEasing)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
