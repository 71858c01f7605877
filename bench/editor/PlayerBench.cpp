// The editor's player: start-up to the first frame, frames per second, the cost of one tick of
// the 1 ms timer, and what a paused window costs while the user does nothing, over a show of 20
// photographs.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <GL/gl.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "bench/support/BenchMainForm.h"
#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "testkit/TestApplication.h"
#include "timeline/TimeLine.h"

namespace {

// Twenty 1280 x 720 photographs of different colours, once per run.
const QTemporaryDir &photoFolder() {
    static QTemporaryDir folder;
    // The initializer of a function-local static runs once, so the files are written on the first
    // call and later calls only return the folder.
    static const bool written = [] {
        for (int i = 0; i < 20; ++i) {
            QImage photo(1280, 720, QImage::Format_RGB32);
            // Hues lie 18 degrees apart, from 0 to 342, so no two photographs share one. The
            // rectangle takes the opposite hue: for i = 15 it is (270 + 180) % 360 = 90.
            photo.fill(QColor::fromHsv(i * 18, 160, 220));
            QPainter painter(&photo);
            painter.fillRect(200, 150, 880, 420, QColor::fromHsv((i * 18 + 180) % 360, 200, 120));
            photo.save(folder.filePath(QString("photo%1.jpg").arg(i)), "JPG", 90);
        }
        return true;
    }();
    (void)written;
    return folder;
}

// SlideContainer does not belong to the form, so slides of an earlier case may still be in it;
// they are cleared before the twenty new ones go in.
void fillShow(TMainForm &form) {
    const QTemporaryDir &folder = photoFolder();
    // The lock is held from the clearing until the last slide is in, and the player is told to
    // update only after endLock().
    SlideContainer->beginLock();
    SlideContainer->Clear();
    for (int i = 0; i < 20; ++i) {
        auto slide = std::make_unique<TSlide>();
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({0, 0, 0});
        background->createGeometry(true);
        slide->Add(std::move(background));
        auto photo = std::make_unique<TLayerImage>();
        photo->loadImage(folder.filePath(QString("photo%1.jpg").arg(i)).toStdString(),
                         GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
        photo->createGeometry(true);
        slide->Add(std::move(photo));
        slide->mTimeLength = 3;
        // Must come before AddSlide, which takes the slide over and leaves this pointer empty.
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
        // One timeline frame per slide keeps the strip as long as the show.
        form.TimeLine->AddEmptyFrame();
    }
    SlideContainer->endLock();
    form.ActionsStoryBoard->FirstSlideEmpty = false;
    form.ActionsOpenGL->UpdateSlides();
    form.ActionsOpenGL->UpdateTimer();
}

std::unique_ptr<TMainForm> shownForm() {
    testkit::application(testkit::Platform::XServer);
    auto form = std::make_unique<TMainForm>(QStringList(),
                                            TMainFormOptions{.PlayerWindow = BenchPlayerWindow()});
    form->resize(1104, 700);
    form->show();
    return form;
}

// The time covers building and showing the window as well as rendering the frame. The window is
// destroyed by hand while timing is paused, because leaving it to the end of the scope would add
// its teardown to the measure.
void BM_StartUpToFirstFrame(benchmark::State &state) {
    for (auto _ : state) {
        auto form = shownForm();
        benchmark::DoNotOptimize(form->ActionsOpenGL->RenderThread->renderOneFrameAndWait());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlayTwentyPhotos(benchmark::State &state) {
    auto form = shownForm();
    form->FrameStart->HideFrame();
    QCoreApplication::processEvents();
    fillShow(*form);
    form->ActionsOpenGL->PlayPause(true, false, false);
    for (auto _ : state) {
        // Each iteration lasts about 3 s by construction, so the benchmark's own time says nothing
        // about speed. The result is the fps counter, read before Stop() ends the playback.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    state.counters["fps"] = form->ActionsOpenGL->RenderThread->framesPerSecond();
    form->ActionsOpenGL->Stop(true);
}
BENCHMARK(BM_PlayTwentyPhotos)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TickWhilePlaying(benchmark::State &state) {
    auto form = shownForm();
    form->FrameStart->HideFrame();
    QCoreApplication::processEvents();
    fillShow(*form);
    form->TimerOpenGL->stop();
    form->ActionsOpenGL->PlayPause(true, false, false);
    // No events are processed in this loop, so the form's timer cannot fire between the calls and
    // each iteration is one direct UpdateTimer() on this thread.
    for (auto _ : state)
        form->ActionsOpenGL->UpdateTimer();
    form->ActionsOpenGL->Stop(true);
}
BENCHMARK(BM_TickWhilePlaying)->Unit(benchmark::kMicrosecond);

// A paused window left alone for 5 s: the processor time of the whole process (every thread) as a
// share of one core, the ticks of the player's timer and the frames drawn meanwhile.
void BM_PausedWindowLeftAlone(benchmark::State &state) {
    auto form = shownForm();
    form->FrameStart->HideFrame();
    QCoreApplication::processEvents();
    fillShow(*form);
    TActionsOpenGL &gl = *form->ActionsOpenGL;
    gl.RenderThread->renderOneFrameAndWait();
    // The first pictures settle before the count begins.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    int ticks = 0;
    // Connected only after the settling loop, as the frame count below is taken after it, so
    // neither counter includes those first two seconds.
    QObject::connect(form->TimerOpenGL, &QTimer::timeout, [&ticks] { ++ticks; });
    const int framesBefore = gl.RenderThread->drawnFrames();
    double share = 0;
    for (auto _ : state) {
        // The window's own event loop: it sleeps until something is due, as in the program.
        QEventLoop idle;
        QTimer::singleShot(5000, &idle, &QEventLoop::quit);
        // std::clock() measures processor time, so a sleeping loop adds almost nothing to it. With
        // 0.25 s used over 5 s of wall time the share is 0.05, reported as 5 percent; several busy
        // threads can take it above 100.
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        idle.exec();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = double(std::clock() - cpuStart) / CLOCKS_PER_SEC / wall;
    }
    state.counters["cpu_percent_of_a_core"] = 100 * share;
    state.counters["ticks"] = ticks;
    state.counters["frames"] = gl.RenderThread->drawnFrames() - framesBefore;
}
// Ticks and frames add up over all iterations, while share keeps only the last one. With a single
// iteration the three counters describe the same 5 s; a higher count would break that.
BENCHMARK(BM_PausedWindowLeftAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
