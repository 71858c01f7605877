// The project commands on a large show: a project of 200 photographs of 4000 x 3000 opened to
// its first frame on the player, saved again, and the undo and redo of one slide's change.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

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
        auto form = ShownBenchMainForm();
        TActionsProject &project = *form->ActionsProject;
        SlideContainer->beginLock();
        for (int i = 0; i < PhotoCount; ++i) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 3;
            AddImageLayer(kPlayerContext, slide.get(),
                          folder.filePath(QString("photo%1.jpg").arg(i)).toStdString(), fpmFit,
                          &project.Settings, 1);
            SlideContainer->AddSlide(std::move(slide));
        }
        SlideContainer->DeleteSlide(0);
        SlideContainer->endLock();
        project.ProjectFile = folder.filePath("show.qlvp").toStdString();
        if (!project.SaveProject(false, false))
            return std::string();
        return project.ProjectFile;
    }();
    return file;
}

// A shown window with the project open and its first frame drawn.
std::unique_ptr<TMainForm> openedForm() {
    auto form = ShownBenchMainForm();
    form->ActionsProject->LoadProject(projectFile(), false, false);
    form->FrameStart->HideFrame();
    QCoreApplication::processEvents();
    form->ActionsOpenGL->mUpdateSlides.store(1);
    form->ActionsOpenGL->UpdateTimer();
    form->ActionsOpenGL->RenderThread->renderOneFrameAndWait();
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
    SlideContainer->beginLock();
    SlideContainer->GetItems(PhotoCount / 2)->mTimeLength = 5;
    SlideContainer->endLock();
    for (auto _ : state) {
        project.Undo();
        project.Redo();
    }
    if (SlideContainer->GetItems(PhotoCount / 2)->mTimeLength != 5)
        state.SkipWithError("redo did not give the change back");
}
BENCHMARK(BM_UndoRedoOneSlideChange)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
