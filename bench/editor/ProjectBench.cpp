// The project commands on a large show: a project of 200 photographs of 4000 x 3000 opened to
// its first frame on the player, saved again, and the undo and redo of one slide's change; and
// a project of 3000 photographs opened through the window's own open path, with and without cell
// pictures (goal: within 5 s); and shows of 4000 and 20000 one-photo slides without cell pictures
// opened through the window: the time to a window that answers, and the memory it takes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <filesystem>

#include <memory>
#include <string>

#include "bench/support/BenchLargeShow.h"
#include "bench/support/BenchMainForm.h"
#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "editor/storyboard/CellPictures.h"
#include "engine/base/RenderContextIds.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "project/LayerRoutines.h"
#include "testkit/TestApplication.h"
#include "timeline/TimeLine.h"

namespace {

constexpr int PhotoCount = 200;

// A project of one slide per photo, saved through the window; a cell picture per slide when
// Previews, as the editor keeps them. Empty when it could not be written.
std::string writeProject(const QTemporaryDir &folder, int count, bool previews,
                         const QString &name) {
    auto form = ShownBenchMainForm();
    TActionsProject &project = *form->ActionsProject;
    project.NewProject(); // not the show an earlier case left open
    SlideContainer->beginLock();
    for (int i = 0; i < count; ++i) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 3;
        AddImageLayer(kPlayerContext, slide.get(),
                      folder.filePath(QString("photo%1.jpg").arg(i)).toStdString(), fpmFit,
                      &project.Settings, 1);
        if (previews) {
            slide->PreviewBitmap32.SetSize(154, 88);
            slide->PreviewBitmap32.Clear(Color32(i & 255, 90, 160));
        }
        SlideContainer->AddSlide(std::move(slide));
    }
    SlideContainer->DeleteSlide(0);
    SlideContainer->endLock();
    project.ProjectFile = folder.filePath(name).toStdString();
    if (!project.SaveProject(false, false))
        return std::string();
    return project.ProjectFile;
}

// 200 photographs (four pictures, each file its own copy) and a project of one slide per photo,
// made once per run.
const std::string &projectFile() {
    static QTemporaryDir folder;
    static const std::string file = [] {
        for (int i = 0; i < 4; ++i) {
            QImage photo(4000, 3000, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(i * 90, 160, 220));
            QPainter painter(&photo);
            painter.fillRect(600, 450, 2800, 2100, QColor::fromHsv((i * 90 + 180) % 360, 200, 120));
            painter.end();
            photo.save(folder.filePath(QString("photo%1.jpg").arg(i)), "JPG", 90);
        }
        for (int i = 4; i < PhotoCount; ++i)
            QFile::copy(folder.filePath(QString("photo%1.jpg").arg(i % 4)),
                        folder.filePath(QString("photo%1.jpg").arg(i)));
        return writeProject(folder, PhotoCount, false, "show.qlvp");
    }();
    return file;
}

// The project opened through the window and its first frame drawn.
void openToFirstFrame(TMainForm &form, const std::string &file) {
    form.ActionsProject->LoadProject(file, false, false);
    form.FrameStart->HideFrame();
    QCoreApplication::processEvents();
    form.ActionsOpenGL->UpdateSlides();
    form.ActionsOpenGL->UpdateTimer();
    form.ActionsOpenGL->RenderThread->renderOneFrameAndWait();
}

// A shown window with the project open and its first frame drawn.
std::unique_ptr<TMainForm> openedForm() {
    auto form = ShownBenchMainForm();
    openToFirstFrame(*form, projectFile());
    return form;
}

void BM_OpenToFirstFrame(benchmark::State &state) {
    if (projectFile().empty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    int opened = 0;
    for (auto _ : state) {
        auto form = openedForm();
        opened = SlideContainer->Count();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    // Reported after the loop: an error inside it stops the timing for good.
    if (opened != PhotoCount)
        state.SkipWithError(
            ("the project opened with " + std::to_string(opened) + " slides").c_str());
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveProject(benchmark::State &state) {
    auto form = openedForm();
    for (auto _ : state)
        if (!form->ActionsProject->SaveProject(false, false))
            state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UndoRedoOneSlideChange(benchmark::State &state) {
    auto form = openedForm();
    TActionsProject &project = *form->ActionsProject;
    project.HistoryManager->AddRecord(thssrtStandard);
    TSlide &changed = *SlideContainer->GetItems(PhotoCount / 2);
    SlideContainer->SetSlideLengths(changed, 5, changed.mAnimationLength);
    for (auto _ : state) {
        project.Undo();
        project.Redo();
    }
    if (SlideContainer->GetItems(PhotoCount / 2)->mTimeLength != 5)
        state.SkipWithError("redo did not give the change back");
}
BENCHMARK(BM_UndoRedoOneSlideChange)->Unit(benchmark::kMillisecond)->Iterations(3);

// 3000 slides of 1600 x 1200 photographs (four pictures, the others hard links to them, so that
// each slide has its own file name), made once per run.
constexpr int ManyPhotoCount = 3000;

// The 3000 photographs, made once per run.
const QTemporaryDir &manyPhotos() {
    static QTemporaryDir folder;
    static const bool made = [] {
        for (int i = 0; i < 4; ++i) {
            QImage photo(1600, 1200, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(i * 90, 160, 220));
            photo.save(folder.filePath(QString("photo%1.jpg").arg(i)), "JPG", 90);
        }
        std::error_code error;
        for (int i = 4; i < ManyPhotoCount; ++i)
            std::filesystem::create_hard_link(
                folder.filePath(QString("photo%1.jpg").arg(i % 4)).toStdString(),
                folder.filePath(QString("photo%1.jpg").arg(i)).toStdString(), error);
        return true;
    }();
    (void)made;
    return folder;
}

// The project as the editor writes it, with a cell picture per slide.
const std::string &manyPhotoProject() {
    static const std::string file = writeProject(manyPhotos(), ManyPhotoCount, true, "many.qlvp");
    return file;
}

// The same show as another program writes it: no cell pictures.
const std::string &manyPhotoProjectWithoutPictures() {
    static const std::string file =
        writeProject(manyPhotos(), ManyPhotoCount, false, "many-bare.qlvp");
    return file;
}

// Every cell in view has its picture.
bool visibleCellsDrawn(TMainForm &form) {
    form.TimeLine->repaint();
    for (const TFrameImageInfo &info : form.TimeLine->CurrentFrames)
        if (const TFrame *cell = form.TimeLine->FrameList().GetItem(info.Index);
            cell && !form.TimeLine->CellPicture(*cell))
            return false;
    return !form.TimeLine->CurrentFrames.empty();
}

// The open as the user starts it: the window's load of the project, up to the strip filled and
// the first frame drawn; then, reported beside it, until the cells in view show their pictures.
void openManyPhotoProject(benchmark::State &state, const std::string &file) {
    if (file.empty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    int opened = 0;
    double seconds = 0, visible = 0;
    for (auto _ : state) {
        auto form = ShownBenchMainForm();
        // The window's first activation starts a new project; the user opens one after it.
        const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((form->IsFirstActivation || form->TimerOnActivate->isActive()) &&
               std::chrono::steady_clock::now() < settled)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const auto start = std::chrono::steady_clock::now();
        openToFirstFrame(*form, file);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        opened = SlideContainer->Count();
        state.PauseTiming();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!visibleCellsDrawn(*form) && std::chrono::steady_clock::now() < limit)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        visible = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["open_s"] = seconds;
    state.counters["cells_in_view_s"] = visible;
    state.counters["slides"] = opened;
    if (opened < ManyPhotoCount - 1)
        state.SkipWithError(
            ("the project opened with " + std::to_string(opened) + " slides").c_str());
}

void BM_OpenManyPhotoProject(benchmark::State &state) {
    openManyPhotoProject(state, manyPhotoProject());
}
BENCHMARK(BM_OpenManyPhotoProject)->Unit(benchmark::kMillisecond)->Iterations(1);

// Written without cell pictures: the open does not wait for 3000 of them to be drawn.
void BM_OpenManyPhotoProjectWithoutCellPictures(benchmark::State &state) {
    openManyPhotoProject(state, manyPhotoProjectWithoutPictures());
}
BENCHMARK(BM_OpenManyPhotoProjectWithoutCellPictures)->Unit(benchmark::kMillisecond)->Iterations(1);

// The window's answer to a call queued now, in seconds: how long a click would wait.
double answerDelay() {
    const auto start = std::chrono::steady_clock::now();
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// No cell picture is being drawn any more.
bool cellPicturesSettled(TMainForm &form) { return form.CellPictures->Idle(); }

// Run one size at a time for its own peak memory:
//   bench_editor --benchmark_filter='BM_OpenLargeShow/4000'
// open_s: the open up to the first frame; answer_s: up to the first queued call answered;
// in_view_s: up to the cells in view showing their pictures; worst_answer_s: the longest a
// queued call waited after that, while the other cells' pictures were drawn, until settled_s
// (all drawn, at most 180 s after the open).
void BM_OpenLargeShow(benchmark::State &state) {
    const int slides = int(state.range(0));
    auto form = ShownBenchMainForm();
    const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((form->IsFirstActivation || form->TimerOnActivate->isActive() ||
            TextureContainerGroups[kPlayerContext].GetMaxTextureSize() == 0) &&
           std::chrono::steady_clock::now() < ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    form->ActionsProject->NewProject();
    const std::string file = MakeLargeBenchShow(slides);
    form->ActionsProject->NewProject();
    if (file.empty()) {
        state.SkipWithError("the show could not be written");
        return;
    }
    double open = 0, answer = 0, inView = 0, worst = 0, settled = 0;
    int opened = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto since = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        openToFirstFrame(*form, file);
        open = since();
        opened = SlideContainer->Count();
        answerDelay();
        answer = since();
        while (!visibleCellsDrawn(*form) && since() < 180)
            worst = std::max(worst, answerDelay());
        inView = since();
        while (!cellPicturesSettled(*form) && since() < 180)
            worst = std::max(worst, answerDelay());
        settled = since();
    }
    state.counters["slides"] = opened;
    state.counters["open_s"] = open;
    state.counters["answer_s"] = answer;
    state.counters["in_view_s"] = inView;
    state.counters["worst_answer_s"] = worst;
    state.counters["settled_s"] = settled;
    state.counters["peak_MB"] = PeakResidentMB();
    form->ActionsProject->SetModified(false);
}
BENCHMARK(BM_OpenLargeShow)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
