// The waits a user meets in the main window with large photographs (4000 x 3000 JPEGs), each
// from the click until the user sees the result:
// - the slide editor opened on a photo slide ("Редактировать слайд") until its preview shows the
//   photo, and closed with "Сохранить" until the player shows the slide again;
// - five photos added ("Добавить фотографии") until every cell has its picture and the player
//   its frame;
// - the wizard's "Готово" on ten photos until the generated show is on the strip and the player.
// Needs an X server (Xvfb with llvmpipe in the runs). Times are wall-clock seconds.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchEditorStart.h"
#include "bench/support/BenchMainForm.h"
#include "bench/support/BenchPhotos.h"
#include "editor/EditorStartup.h"
#include "editor/templates/FormWizard.h"
#include "engine/RenderThread.h"
#include "slideeditor/FormEditor.h"
#include "timeline/TimeLine.h"
#include "widgets/ThumbnailView.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const std::vector<std::string> &largePhotos() {
    static const std::vector<std::string> photos =
        MakeBenchPhotos(std::filesystem::temp_directory_path() / "kalvaris-waits-bench", 10);
    return photos;
}

std::vector<std::string> firstPhotos(int Count) {
    return {largePhotos().begin(), largePhotos().begin() + Count};
}

int cellsWithPictures(TMainForm &Form) {
    int shown = 0;
    for (int i = 0; i < Form.TimeLine->FrameList().Count(); ++i)
        shown += Form.TimeLine->FrameList().GetItem(i)->PreviewData ? 1 : 0;
    return shown;
}

// Every cell shows its picture and the player a frame with every picture in place.
bool showSeen(TMainForm &Form) {
    const bool cells = QTest::qWaitFor(
        [&] { return cellsWithPictures(Form) == Form.TimeLine->FrameList().Count(); }, 30000);
    TRenderThread *player = Form.ActionsOpenGL->RenderThread.get();
    return cells && player && player->renderOneFrameAndWait();
}

void addPhotos(TMainForm &Form, const std::vector<std::string> &Photos) {
    BenchMainFormDialogs().OpenAnswer = Photos;
    Form.Action("ItemAddPhotos1")->trigger();
}

// Runs the wizard on the first template with ten photos, through "Готово"; Done is when it was
// clicked. False when the wizard did not get there.
bool runWizard(TMainForm &Form, Clock::time_point &Done) {
    return RunBenchWizard(Form, largePhotos(), [&] { Done = Clock::now(); });
}

// Arg 0: a show of six photos added as they are; 1: the show the wizard makes of ten photos.
void BM_SlideEditorOpenAndSaveOnLargePhotos(benchmark::State &state) {
    auto form = ReadyBenchMainForm(state);
    if (!form)
        return;
    Clock::time_point done;
    if (state.range(0) == 0)
        addPhotos(*form, firstPhotos(6));
    else if (!runWizard(*form, done)) {
        state.SkipWithError("the wizard did not make a show");
        return;
    }
    const int slides = form->TimeLine->FrameList().Count();
    bool seen = showSeen(*form);
    double opening = 0, closing = 0;
    int runs = 0;
    for (auto _ : state) {
        form->TimeLine->SelectFrame(runs % slides, true, true);
        seen = showSeen(*form) && seen;
        const Clock::time_point start = Clock::now();
        Clock::time_point saved = start;
        double opened = 0;
        QObject guard; // a shot left over when the editor never opened dies with it
        QTimer::singleShot(0, &guard, [&] {
            seen = QTest::qWaitFor(
                       [] {
                           return FormEditor && FormEditor->isVisible() &&
                                  FormEditor->RenderThread &&
                                  FormEditor->RenderThread->wasAllLoaded();
                       },
                       30000) &&
                   seen;
            opened = secondsSince(start);
            saved = Clock::now();
            if (FormEditor)
                FormEditor->ButtonSave->click();
        });
        form->Action("ItemEditSlide1")->trigger();
        seen = showSeen(*form) && seen;
        const double closed = secondsSince(saved);
        state.SetIterationTime(opened + closed);
        opening += opened;
        closing += closed;
        ++runs;
    }
    state.counters["open_s"] = opening / runs;
    state.counters["close_s"] = closing / runs;
    if (!seen)
        state.SkipWithError("the editor or the player never showed every picture");
}
BENCHMARK(BM_SlideEditorOpenAndSaveOnLargePhotos)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Each run on a new project: Act does what the user does and notes when the wait begins (false
// when it could not); the wait ends when the show is seen. False when a run failed.
bool timeOnNewProjects(benchmark::State &state, TMainForm &Form,
                       const std::function<bool(Clock::time_point &)> &Act) {
    bool seen = true;
    for (auto _ : state) {
        Form.ActionsProject->NewProject();
        QApplication::processEvents();
        Clock::time_point start;
        if (!Act(start)) {
            seen = false;
            break;
        }
        seen = showSeen(Form) && seen;
        state.SetIterationTime(secondsSince(start));
    }
    return seen;
}

void BM_AddFiveLargePhotos(benchmark::State &state) {
    auto form = ReadyBenchMainForm(state);
    if (!form)
        return;
    const bool seen = timeOnNewProjects(state, *form, [&](Clock::time_point &start) {
        start = Clock::now();
        addPhotos(*form, firstPhotos(5));
        return true;
    });
    state.counters["cells"] = form->TimeLine->FrameList().Count();
    if (!seen)
        state.SkipWithError("a cell or the player never showed its picture");
}
BENCHMARK(BM_AddFiveLargePhotos)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WizardDoneOnTenLargePhotos(benchmark::State &state) {
    auto form = ReadyBenchMainForm(state);
    if (!form)
        return;
    const bool seen = timeOnNewProjects(
        state, *form, [&](Clock::time_point &done) { return runWizard(*form, done); });
    state.counters["slides"] = form->TimeLine->FrameList().Count();
    if (!seen)
        state.SkipWithError("the wizard did not reach \"Готово\" or the show was not seen");
}
BENCHMARK(BM_WizardDoneOnTenLargePhotos)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
