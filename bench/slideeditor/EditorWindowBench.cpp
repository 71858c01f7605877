// The slide editor's preview while a layer of a five-photo slide is dragged (frames per second of
// render context 1 at 1280 x 720; needs an X server, Xvfb with llvmpipe in the runs), and the
// time and memory of 100 undo and 100 redo steps over a ten-layer slide.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "dialogs/QtUserDialogs.h"
#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerImage.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/SlideHistory.h"
#include "widgets/PanelEngine3D.h"

#include "EditorBenchSupport.h"

namespace {

// The position is in the target's own coordinates, and the global one is worked out from it. A
// release reports no button as held, because Qt gives the state after the event. sendEvent returns
// only once the widget has handled the event, so a local event object is enough.
void mouse(QWidget *target, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void BM_PreviewFramesWhileDragging(benchmark::State &state) {
    // Tested before the application is made, because that asks for the X server platform.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("the preview needs an X server");
        return;
    }
    application();
    const fs::path folder = benchFolder();
    BenchHost host;
    for (int i = 0; i < 5; ++i) {
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 60, 200, 220));
        const std::string file = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
        picture.save(QString::fromStdString(file));
        host.pictures.push_back(file);
    }
    prepareShow();
    TLoadThread loader;
    // Runs before the editor gets its photos, so their pictures can be loaded in the background.
    loader.Start();
    double fps = 0;
    {
        TQtUserDialogs dialogs; // the benchmarks open no dialog
        TFormEditor editor(&host, dialogs);
        editor.PanelPlayer->setFixedSize(1280, 720);
        editor.show();
        QApplication::processEvents();
        editor.AddPhotos(host.pictures);
        // Waits for a frame with the new photos, so the drag doesn't begin on a preview that has
        // drawn nothing yet.
        editor.RenderThread->renderOneFrameAndWait();
        const QPoint middle = editor.PanelPlayer->rect().center();
        for (auto _ : state) {
            mouse(editor.PanelPlayer, QEvent::MouseButtonPress, middle);
            for (int step = 0; step < 200; ++step) {
                // Each 40 steps sweep x from -80 to 76 around the middle, while y goes from -20 to
                // 18 twice. Step 0 is at (-80, -20), step 39 at (76, 18), and step 40 jumps back
                // to the start, so 200 steps make five sweeps.
                mouse(editor.PanelPlayer, QEvent::MouseMove,
                      middle + QPoint((step % 40) * 4 - 80, (step % 20) * 2 - 20));
                QApplication::processEvents();
                // Paces the drag like a hand would and gives the render thread time to draw. It
                // also makes a pass last at least two seconds, so the result to read is
                // preview_fps and not the time.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Read before the button is released, so the figure belongs to the drag and not to the
            // idle preview after it.
            fps = editor.RenderThread->framesPerSecond();
            mouse(editor.PanelPlayer, QEvent::MouseButtonRelease, middle);
            QApplication::processEvents();
        }
        editor.ButtonCancel->click();
    }
    // The editor and its dialogs went out of scope with the block above, so nothing of theirs
    // still uses the loader or the show when these are taken down.
    loader.Close();
    SlideContainer.reset();
    state.counters["preview_fps"] = fps;
}
BENCHMARK(BM_PreviewFramesWhileDragging)->Iterations(1)->Unit(benchmark::kMillisecond);

// The editor as the history sees it, without a window.
class BenchHistoryEditor : public THistoryEditor {
public:
    // Fixed answers and empty bodies keep editor work out of the measured undo and redo.
    int64_t HistoryTimePos() const override { return 0; }
    int HistoryPageIndex() const override { return 0; }
    void ReloadAfterRestore() override {}
    void SetCameraMode(bool) override {}
    void SetSnowMode(bool) override {}
    void FinishRestore(int, int) override {}
};

void BM_HundredUndoAndRedoStepsOfTenLayers(benchmark::State &state) {
    prepareShow();
    // The slide stays owned by the global container, so this pointer is good until the reset at
    // the end.
    TSlide *slide = SlideContainer->getCurrentSlide();
    // Even numbers add an ellipse and odd ones a rectangle, five of each. The choice is between
    // two functions, so both must keep the same signature.
    for (int i = 0; i < 10; ++i)
        (i % 2 ? AddRectangleLayer : AddEllipseLayer)(kSlideEditorContext, slide, nullptr);
    BenchHistoryEditor editor;
    size_t recorded = 0;
    for (auto _ : state) {
        // Filling the history is not part of the measurement. The manager is new in each pass, so
        // no records are carried over from the one before.
        state.PauseTiming();
        THistoryManager history(kSlideEditorContext);
        history.Bind(SlideContainer.get(), slide, &editor);
        for (int step = 0; step < 100; ++step) {
            // Recorded before the change, so that undo has the earlier state to return to. The
            // changes go round the layers: with ten of them, step 37 moves layer 7.
            history.AddRecord();
            TLayer *layer = slide->GetItems(step % slide->Count());
            layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] += 0.01;
        }
        state.ResumeTiming();
        // Undo has to come first, since redo can only repeat steps that were undone. One reported
        // time covers all 200 steps.
        for (int step = 0; step < 100; ++step)
            history.Undo();
        for (int step = 0; step < 100; ++step)
            history.Redo();
        state.PauseTiming();
        // Starts again in each pass, so history_bytes is the XML size of one history and doesn't
        // grow with the number of passes.
        recorded = 0;
        for (int i = 0; i < history.Count(); ++i)
            recorded += history.GetRecord(i)->XMLData.size();
        // The library stops the clock itself when the loop ends and expects it to be running. The
        // history is destroyed after this line, so its release is part of the measured time.
        state.ResumeTiming();
    }
    SlideContainer.reset();
    state.counters["history_bytes"] = double(recorded);
}
BENCHMARK(BM_HundredUndoAndRedoStepsOfTenLayers)->Unit(benchmark::kMillisecond);

} // namespace
