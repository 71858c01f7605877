// The slide editor's preview while a slider of an effect panel moves: frames per second of render
// context 1 at 1280 x 720 over a slide that holds the effects of the scene table below (needs an
// X server, Xvfb with llvmpipe in the runs). Another effect joins the scene with one more row.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>

#include <chrono>
#include <functional>
#include <thread>

#include "dialogs/QtUserDialogs.h"
#include "engine/RenderThread.h"
#include "engine/texturecache/LoadThread.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/snow/FrameSnow.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/WzSpinEdit.h"

#include "EditorBenchSupport.h"

namespace {

const fs::path kResources =
    (fs::path(__FILE__).parent_path() / "../../resources/Resources").lexically_normal();

// One effect of the scene: adds itself to the editor's slide and returns the slider to move
// (nullptr when it has none); false in Added when it could not be added.
struct TEffectSceneRow {
    const char *Name;
    std::function<QSlider *(TFormEditor &editor, bool &Added)> Add;
};

QSlider *addSnow(TFormEditor &, bool &added) {
    const std::string snow = (kResources / "SnowEffects").string() + "/";
    FrameSnow->LoadGroups(snow, (benchFolder() / "user").string() + "/");
    FrameSnow->AddSnow({});
    added = FrameSnow->SnowLayer() != nullptr;
    if (!added)
        return nullptr;
    FrameSnow->EditCount->SetValue(700);
    FrameSnow->TimerUpdateTimer();
    return FrameSnow->TrackBarSize;
}

// The shipped glow text, added the way the editor's glow command adds a chosen template.
QSlider *addGlowText(TFormEditor &editor, bool &added) {
    const std::string preset =
        (kResources / "Particles/Gallery/Светящийся текст/Переливающийся текст.ftf").string();
    added = false;
    for (auto &page : editor.PropertyPages)
        if (auto *glow = dynamic_cast<TGlowPage *>(page.get()))
            added = glow->AddGlowLayerFrom(preset) != nullptr;
    editor.TimerOpenGLTimer(); // the selection reaches the pages, which build the glow panel
    return added && FormParticles ? FormParticles->TrackBarSize : nullptr;
}

const TEffectSceneRow kScene[] = {
    {"snow, 700 objects", addSnow},
    {"glow text", addGlowText},
};

void BM_PreviewFramesWhileAnEffectSliderMoves(benchmark::State &state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("the preview needs an X server");
        return;
    }
    application();
    benchFolder();
    BenchHost host;
    prepareShow();
    TLoadThread loader;
    loader.Start();
    double fps = 0;
    {
        TQtUserDialogs dialogs; // the benchmarks open no dialog
        TFormEditor editor(&host, dialogs);
        editor.PanelPlayer->setFixedSize(1280, 720);
        editor.show();
        QApplication::processEvents();
        std::vector<QSlider *> sliders;
        std::string missing;
        for (const TEffectSceneRow &row : kScene) {
            bool added = false;
            if (QSlider *slider = row.Add(editor, added))
                sliders.push_back(slider);
            if (!added && missing.empty())
                missing = std::string("could not add ") + row.Name;
        }
        if (!missing.empty())
            state.SkipWithError(missing.c_str());
        editor.RenderThread->renderOneFrameAndWait();
        editor.ButtonPlayClick();
        for (auto _ : state) {
            for (int step = 0; step < 300; ++step) {
                for (QSlider *slider : sliders)
                    slider->setValue(20 + step % 60);
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            fps = editor.RenderThread->framesPerSecond();
        }
        editor.ButtonStopClick();
        editor.ButtonCancel->click();
    }
    loader.Close();
    SlideContainer.reset();
    state.counters["preview_fps"] = fps;
}
BENCHMARK(BM_PreviewFramesWhileAnEffectSliderMoves)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
