// How long the main window stops answering during the commands that process many large photos
// (4000 x 3000 JPEGs): "Случайные эффекты" on a show of 40 photos and its undo, the wizard's
// "Готово" on 40 photos, a collage of 4 photos. The frozen time is the longest stretch in which a
// timer of the window's thread could not fire; the iteration time is the whole command.
// Also the share of a core the editor uses while it waits, its show of 40 photos and music paused.
// Needs an X server (Xvfb with llvmpipe in the runs). Times are wall-clock seconds.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchEditorStart.h"
#include "bench/support/BenchMainForm.h"
#include "bench/support/BenchPhotos.h"
#include "bench/support/BenchTone.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/FrameStart.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/templates/ActionsTitles.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/FormWizard.h"
#include "engine/show/SlideContainer.h"
#include "timeline/TimeLine.h"
#include "widgets/ThumbnailView.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 40;

const std::vector<std::string> &fortyLargePhotos() {
    static const std::vector<std::string> photos =
        MakeBenchPhotos(std::filesystem::temp_directory_path() / "kalvaris-waits-bench", kPhotos);
    return photos;
}

// The longest wait between two turns of the window thread's event loop while it lives.
class TFrozenWindowWatch {
public:
    TFrozenWindowWatch() : mStart(Clock::now()), mLast(mStart) {
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { tick(); });
        mTimer.start();
    }
    // The longest stretch and the whole time, in seconds.
    std::pair<double, double> stop() {
        tick();
        mTimer.stop();
        return {mLongest, std::chrono::duration<double>(mLast - mStart).count()};
    }

private:
    void tick() {
        const Clock::time_point now = Clock::now();
        mLongest = std::max(mLongest, std::chrono::duration<double>(now - mLast).count());
        mLast = now;
    }
    QTimer mTimer;
    Clock::time_point mStart, mLast;
    double mLongest = 0;
};

std::unique_ptr<TMainForm> readyForm(benchmark::State &state) {
    auto form = ReadyBenchMainForm(state);
    if (form) {
        form->FrameStart->HideFrame();
        QCoreApplication::processEvents();
    }
    return form;
}

// Every question answered Yes, the photos added as they are, the effects page filled.
void showOfLargePhotos(TMainForm &Form) {
    Form.ActionsProject->NewProject();
    BenchMainFormDialogs().Button = 6;
    Form.ActionsStoryBoard->AddImages(fortyLargePhotos());
    Form.PageControl->setCurrentIndex(1);
    Form.ActionsEffects->ShowEffects(0);
    QCoreApplication::processEvents();
}

void report(benchmark::State &state, double frozen, double whole, double &worst) {
    state.SetIterationTime(whole);
    worst = std::max(worst, frozen);
}

void BM_FrozenWindowRandomEffects(benchmark::State &state) {
    auto form = readyForm(state);
    if (!form)
        return;
    double worst = 0, worstUndo = 0;
    for (auto _ : state) {
        showOfLargePhotos(*form);
        {
            TFrozenWindowWatch watch;
            form->Action("ItemRandomEffects0")->trigger();
            const auto [frozen, whole] = watch.stop();
            report(state, frozen, whole, worst);
        }
        TFrozenWindowWatch watch;
        form->Action("ItemUndo")->trigger();
        worstUndo = std::max(worstUndo, watch.stop().first);
    }
    state.counters["slides"] = form->TimeLine->FrameList().Count();
    state.counters["frozen_s"] = worst;
    state.counters["undo_frozen_s"] = worstUndo;
    BenchMainFormDialogs().Button = 7;
}
BENCHMARK(BM_FrozenWindowRandomEffects)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The wizard on its first template with every photo, through "Готово", watched from the click.
void BM_FrozenWindowWizardDone(benchmark::State &state) {
    auto form = readyForm(state);
    if (!form)
        return;
    double worst = 0;
    bool reached = true;
    for (auto _ : state) {
        form->ActionsProject->NewProject();
        std::unique_ptr<TFrozenWindowWatch> watch;
        RunBenchWizard(*form, fortyLargePhotos(),
                       [&] { watch = std::make_unique<TFrozenWindowWatch>(); });
        if (!watch) {
            reached = false;
            break;
        }
        const auto [frozen, whole] = watch->stop();
        report(state, frozen, whole, worst);
    }
    state.counters["slides"] = form->TimeLine->FrameList().Count();
    state.counters["frozen_s"] = worst;
    if (!reached)
        state.SkipWithError("the wizard did not reach \"Готово\"");
}
BENCHMARK(BM_FrozenWindowWizardDone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// "Путешествие_1" from the collage page, its four photo slots answered with large photos.
void BM_FrozenWindowCollageOfFourPhotos(benchmark::State &state) {
    auto form = readyForm(state);
    if (!form)
        return;
    double worst = 0;
    bool made = true;
    for (auto _ : state) {
        form->ActionsProject->NewProject();
        const TTemplateViews &views = form->ActionsTitles->Views();
        form->ActionsTitles->ShowCollages(views.ButtonAllCollages);
        for (int i = 0; i < views.BrowserCollages->Count(); ++i)
            if (views.BrowserCollages->Caption(i) == "Путешествие_1")
                views.BrowserCollages->SetSelectedIndex(i);
        TBenchDialogs &dialogs = BenchMainFormDialogs();
        dialogs.RunWindows = true;
        std::unique_ptr<TFrozenWindowWatch> watch;
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            TFormAfterCollage *after = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        after =
                            qobject_cast<TFormAfterCollage *>(QApplication::activeModalWidget());
                        return after != nullptr;
                    },
                    10000))
                return;
            after->AddFiles({fortyLargePhotos().begin(), fortyLargePhotos().begin() + 4},
                            TFormAfterCollage::skPhoto);
            watch = std::make_unique<TFrozenWindowWatch>();
            after->accept();
        });
        views.ButtonCollageAdd->click();
        dialogs.RunWindows = false;
        if (!watch) {
            made = false;
            break;
        }
        const auto [frozen, whole] = watch->stop();
        report(state, frozen, whole, worst);
    }
    state.counters["slides"] = form->TimeLine->FrameList().Count();
    state.counters["frozen_s"] = worst;
    if (!made)
        state.SkipWithError("the collage's photo window did not show");
}
BENCHMARK(BM_FrozenWindowCollageOfFourPhotos)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The show played for a second and paused; then ten seconds of the window waiting for the user.
// The counter is the processor time of every thread of the process over them, in % of one core.
void BM_IdleEditorCpuShare(benchmark::State &state) {
    auto form = readyForm(state);
    if (!form)
        return;
    const std::string tone =
        (std::filesystem::temp_directory_path() / "kalvaris-waits-bench" / "tone.wav").string();
    WriteBenchTone(tone, 120);
    form->ActionsStoryBoard->AddImages(fortyLargePhotos());
    form->ActionsStoryBoard->AddTracks({tone}, true);
    TActionsOpenGL &gl = *form->ActionsOpenGL;
    gl.PlayPause(true, false, false);
    QTest::qWait(1000);
    gl.PlayPause(true, true, false);
    QTest::qWait(3000); // the pause settles: last frame, cell pictures
    double share = 0;
    for (auto _ : state) {
        const double cpu = processCpuSeconds();
        const Clock::time_point start = Clock::now();
        // As the program's own event loop waits (a test wait polls every few milliseconds).
        QEventLoop waiting;
        QTimer::singleShot(10000, &waiting, &QEventLoop::quit);
        waiting.exec();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        share = (processCpuSeconds() - cpu) / wall * 100;
        state.SetIterationTime(wall);
    }
    state.counters["core_percent"] = share;
}
BENCHMARK(BM_IdleEditorCpuShare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
