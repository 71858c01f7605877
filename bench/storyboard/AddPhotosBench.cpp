// Adding many large photographs to a new project: the time from the add until every cell of the
// strip shows its preview. The photos (4000 x 3000 JPEG) are generated once per run.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

#include "../support/BenchStripOwner.h"
#include "bench/support/BenchEditorHosts.h"
#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerKeyProviders.h"
#include "platform/gl/GLContext.h"
#include "testkit/TestApplication.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"

namespace {

constexpr int PhotoCount = 200;

// Both statics are set up on the first call, the folder first because the writing lambda needs its
// path. Later calls return the same folder, which QTemporaryDir removes when the program ends.
const QTemporaryDir &photoFolder() {
    static QTemporaryDir folder;
    static const bool written = [] {
        for (int i = 0; i < PhotoCount; ++i) {
            QImage photo(4000, 3000, QImage::Format_RGB32);
            // 37 and 360 have no common factor, so the hues repeat only after 360 photos and these
            // 200 all differ. Photo 10 gets 370 % 360 = 10, and its rectangle the opposite hue,
            // 190.
            photo.fill(QColor::fromHsv((i * 37) % 360, 150, 220));
            QPainter painter(&photo);
            painter.fillRect(600, 500, 2800, 2000, QColor::fromHsv((i * 37 + 180) % 360, 200, 120));
            // Painting has to be finished before the image is saved.
            painter.end();
            // The number is padded to three digits, as in photo007.jpg. The benchmark builds its
            // file list with the same pattern, so both must change together.
            photo.save(folder.filePath(QString("photo%1.jpg").arg(i, 3, 10, QChar('0'))), "JPG",
                       85);
        }
        return true;
    }();
    (void)written;
    return folder;
}

// The texture caches learn the largest texture size from a short-lived off-screen context.
bool prepareCaches() {
    // Runs once per process and keeps its result. A failure is remembered too, so later calls
    // return false without trying again.
    static const bool ready = [] {
        try {
            // The context must stay alive while both cache groups are initialised; it goes away
            // when the lambda returns.
            auto context = platform::gl::GLContext::createOffscreen(16, 16);
            for (int gpu : {0, 1})
                TextureContainerGroups[gpu].Init(false);
            RegisterLayerTextureKeys();
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }();
    return ready;
}

void BM_AddLargePhotosUntilAllPreviews(benchmark::State &state) {
    testkit::application(testkit::Platform::XServer);
    if (!prepareCaches()) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    std::vector<std::string> files;
    // The first photoFolder call writes all the JPEGs here, before the loop, so making them is not
    // measured.
    for (int i = 0; i < PhotoCount; ++i)
        files.push_back(
            photoFolder().filePath(QString("photo%1.jpg").arg(i, 3, 10, QChar('0'))).toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration starts from an empty global show.
        SlideContainer = std::make_unique<TSlideContainer>();
        TBenchStripOwner stripOwner;
        QWidget window;
        // The window owns the strip as its Qt parent and deletes it. The window is declared after
        // stripOwner, so the strip is gone before the owner it refers to.
        auto *strip = new TTimeLine(stripOwner, &window);
        TBenchDialogs dialogs;
        TBenchProjectHost projectHost;
        TBenchStoryBoardHost host;
        TBenchTransitionsHost transitionsHost;
        TProjectDocumentFiles documentFiles;
        TActionsProject project(projectHost, dialogs, documentFiles);
        TStoryBoardControls controls;
        controls.TimeLine = strip;
        controls.Window = &window;
        TActionsStoryBoard board(host, dialogs, project, controls);
        TActionsTransitions transitions(DefaultCatalogFolders(), transitionsHost, board, project);
        transitions.FillTransitionGroups();
        // The transitions object needs the board, and the board needs the host, so the host can
        // get this pointer only now. Until then its catalogue is empty, so this must come before
        // AddImages.
        host.Transitions = &transitions;
        board.UpdateRatio();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        board.AddImages(files);
        // Counted once AddImages has returned. A count below the number of cells means the time
        // does not cover all previews.
        int shown = 0;
        for (int i = 0; i < strip->FrameList().Count(); ++i)
            shown += strip->FrameList().GetItem(i)->PreviewData ? 1 : 0;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        std::printf("%d photos of 4000 x 3000 added, %d cells with previews: %.2f s\n", PhotoCount,
                    shown, seconds);
        state.counters["cells_with_previews"] = shown;
        // Replacing the container destroys the added slides while the timer is paused, which keeps
        // their release out of the result.
        SlideContainer = std::make_unique<TSlideContainer>();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddLargePhotosUntilAllPreviews)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
