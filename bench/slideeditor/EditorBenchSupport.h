#pragma once
// What the slide editor benches share: a host of plain values, the application, a scratch folder
// with its own settings file and an empty show.

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "project/SlideShowSettings.h"
#include "slideeditor/SlideEditorHost.h"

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
    std::vector<std::string> ChoosePictures() override { return pictures; }
    std::optional<TTemplateName>
    AskTemplateName(const std::function<bool(const std::string &)> &) override {
        return std::nullopt;
    }
    const TSlideShowSettings *ShowSettings() override { return &settings; }
    void PlayMusic(int64_t) override {}
    void PauseMusic() override {}
    std::vector<std::string> pictures;
    TSlideShowSettings settings;
};

inline QApplication *application() {
    static int argc = 1;
    static char name[] = "bench_slideeditor";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen", 0);
        return new QApplication(argc, argv); // lives until the program ends
    }();
    return app;
}

inline fs::path benchFolder() {
    const fs::path folder = fs::temp_directory_path() / "kalvaris-slideeditor-bench";
    fs::create_directories(folder);
    platform::settings::SetSettingsFileName((folder / "settings.ini").string());
    return folder;
}

inline void prepareShow() {
    for (auto &cache : TextureContainerGroups)
        cache.Init(false);
    RegisterEngineLayerKinds();
    SlideContainer = std::make_unique<TSlideContainer>();
}

} // namespace
