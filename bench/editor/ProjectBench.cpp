// The project commands on a large show: a project of 200 photographs of 4000 x 3000 opened to
// its first frame on the player, saved again, and the undo and redo of one slide's change; and
// a project of 3000 photographs opened through the window's own open path, with and without cell
// pictures (goal: within 5 s).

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

#include "bench/support/BenchMainForm.h"
#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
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
        if (info.Index >= 0 && info.Index < SlideContainer->Count() &&
            SlideContainer->GetItems(info.Index)->PreviewBitmap32.Empty())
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

} // namespace
