// One store and reload of the slide editor's text page with an 800-character text: what the
// page's timer does after a burst of edits (needs an X server, Xvfb in the runs).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/textpages/TextPages.h"

namespace fs = std::filesystem;

namespace {

class BenchHost : public TSlideEditorHost {
public:
    void StartRender(bool) override {}
    void StartSaveFrame(TRenderThread *, const std::string &) override {}
    bool SaveAsTemplate(const TTemplateSave &) override { return true; }
    bool IsFoundTemplate(const std::string &, bool) override { return false; }
    void ShowUserTemplates() override {}
    int Ask(const std::string &, unsigned) override { return 7; }
    std::vector<std::string> ChoosePictures() override { return {}; }
    std::optional<TTemplateName>
    AskTemplateName(const std::function<bool(const std::string &)> &) override {
        return std::nullopt;
    }
    const TSlideShowSettings *ShowSettings() override { return &settings; }
    void PlayMusic(int64_t) override {}
    void PauseMusic() override {}
    TSlideShowSettings settings;
};

QApplication *application() {
    static int argc = 1;
    static char name[] = "bench_slideeditor_textpages";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen", 0);
        return new QApplication(argc, argv); // lives until the program ends
    }();
    return app;
}

// 800 characters in lines of 40, as a long caption would be typed.
QString longText() {
    QString text;
    for (int i = 0; text.size() < 800; ++i)
        text += (i % 40 == 39) ? QChar('\n') : QChar(u'а' + i % 32);
    return text.left(800);
}

void BM_TextPageStoreAndReload800Characters(benchmark::State &state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("the editor needs an X server");
        return;
    }
    application();
    const fs::path folder = fs::temp_directory_path() / "kalvaris-textpage-bench";
    fs::create_directories(folder);
    platform::settings::SetSettingsFileName((folder / "settings.ini").string());
    for (auto &cache : TextureContainerGroups)
        cache.Init(false);
    RegisterEngineLayerKinds();
    SlideContainer = std::make_unique<TSlideContainer>();
    TLoadThread loader;
    loader.Start();
    BenchHost host;
    {
        TFormEditor editor(&host);
        editor.show();
        QApplication::processEvents();
        editor.AddText();
        TTextPage *page = nullptr;
        for (auto &p : editor.PropertyPages)
            if (auto *text = dynamic_cast<TTextPage *>(p.get()))
                page = text;
        const QString texts[] = {longText(), longText().replace(u'а', u'б')};
        int turn = 0;
        for (auto _ : state) {
            page->EditText->setPlainText(texts[turn++ % 2]); // starts the timer, which is stopped
            page->TimerUpdateText->stop();
            page->ComponentsToText();
            page->TextToComponents();
        }
        editor.ButtonCancel->click();
    }
    loader.Close();
    SlideContainer.reset();
}
BENCHMARK(BM_TextPageStoreAndReload800Characters)->Unit(benchmark::kMillisecond);

} // namespace
