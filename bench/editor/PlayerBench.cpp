// The editor's player: start-up to the first frame, frames per second and the cost of one tick of
// the 1 ms timer, over a show of 20 slides.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "editor/MainForm.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "timeline/TimeLine.h"

namespace {

QApplication &app() {
    static int argc = 1;
    static char name[] = "bench_editor";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *instance;
}

void fillShow(TMainForm &form, int slides) {
    SlideContainer->beginLock();
    SlideContainer->Clear();
    for (int i = 0; i < slides; ++i) {
        auto slide = std::make_unique<TSlide>();
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({i / 20.0f, 0.5f, 1.0f - i / 20.0f});
        background->createGeometry(true);
        slide->Add(std::move(background));
        slide->mTimeLength = 3;
        SlideContainer->AddSlide(std::move(slide));
        form.TimeLine->AddEmptyFrame();
    }
    SlideContainer->endLock();
    form.ActionsStoryBoard->FirstSlideEmpty = false;
    form.ActionsOpenGL->mUpdateSlides.store(1);
}

void BM_StartUpToFirstFrame(benchmark::State &state) {
    app();
    TMainForm::UseNativePlayerWindow = QGuiApplication::platformName() == "xcb";
    for (auto _ : state) {
        TMainForm form;
        form.show();
        benchmark::DoNotOptimize(form.ActionsOpenGL->RenderThread->renderOneFrameAndWait());
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlayTwentySlides(benchmark::State &state) {
    app();
    TMainForm form;
    form.show();
    fillShow(form, 20);
    form.ActionsOpenGL->UpdateTimer();
    form.ActionsOpenGL->PlayPause(true, false, false);
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::seconds(2));
    state.counters["fps"] = form.ActionsOpenGL->RenderThread->framesPerSecond();
    form.ActionsOpenGL->Stop(true);
}
BENCHMARK(BM_PlayTwentySlides)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Tick(benchmark::State &state) {
    app();
    TMainForm form;
    form.show();
    fillShow(form, 20);
    form.ActionsOpenGL->PlayPause(true, false, false);
    for (auto _ : state)
        form.ActionsOpenGL->UpdateTimer();
    form.ActionsOpenGL->Stop(true);
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

} // namespace
