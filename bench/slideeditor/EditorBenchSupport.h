/*
 * Gives the slide editor benchmarks a setting in which no dialog waits for an answer and the
 * user's own settings file is not used. A benchmark that opens the editor makes the application,
 * then calls benchFolder to redirect the settings, fills the host's pictures and calls prepareShow
 * before the editor is built. The helpers sit in an unnamed namespace, so each source file that
 * includes them has its own copy.
 */
#pragma once
// What the slide editor benches share: a host of plain values, the application, a scratch folder
// with its own settings file and an empty show.

#include "testkit/TestApplication.h"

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
    int Ask(const std::string &, TMsgFlags) override { return 7; }
    std::vector<std::string> ChoosePictures() override { return pictures; }
    std::optional<TTemplateName>
    AskTemplateName(const std::function<bool(const std::string &)> &) override {
        return std::nullopt;
    }
    // Points into the host, so the host must outlive the editor that uses it.
    const TSlideShowSettings *ShowSettings() override { return &settings; }
    void PlayMusic(int64_t) override {}
    void PauseMusic() override {}
    std::vector<std::string> pictures;
    TSlideShowSettings settings;
};

inline QApplication &application() { return testkit::application(testkit::Platform::XServer); }

inline fs::path benchFolder() {
    const fs::path folder = fs::temp_directory_path() / "kalvaris-slideeditor-bench";
    fs::create_directories(folder);
    platform::settings::SetSettingsFileName((folder / "settings.ini").string());
    return folder;
}

// Replaces the global show, so pointers to slides of an earlier one are no longer valid
// afterwards.
inline void prepareShow() {
    for (auto &cache : TextureContainerGroups)
        cache.Init(false);
    RegisterEngineLayerKinds();
    SlideContainer = std::make_unique<TSlideContainer>();
}

} // namespace
