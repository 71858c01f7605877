#pragma once
// The real video maker window as the program makes it, for the tests that drive it: scripted
// user's dialogs that answer Yes, a desktop that records what it would open, and settings and
// application data of the test's own. Skips when no renderer can be made.

#include "engine/show/SlideContainer.h"
#include "platform/settings/SettingsKey.h"
#include "core/AppDataManager.h"
#include "widgets/ZelMessageDialog.h"
#include "videomaker/app/QlvForm.h"

#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class QlvFormFixture : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        // Tests running side by side must not share the settings the window saves.
        settingsBefore = platform::settings::SetSettingsFileName(path("settings.ini"));
        dvdAppData = std::make_unique<TAppDataManager>("KalvarisTest", path("user") + "/");
        if (const std::string failure = MakeForm(); !failure.empty())
            GTEST_SKIP() << failure;
    }
    // A new window with an empty show, as the program starts; empty, or why it has no renderer.
    std::string MakeForm() {
        form.reset();
        dialogs.DefaultButton = idYes;
        form = std::make_unique<TQlvForm>(dialogs, desktop);
        form->AppDataFolder = path("appdata") + "/";
        std::filesystem::create_directories(form->AppDataFolder);
        form->DvdAppData = dvdAppData.get();
        try {
            form->ActionsOpenGL.CreateOpenGL();
        } catch (const std::exception &e) {
            return e.what();
        }
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
        SlideContainer->SetAspect(2);
        return {};
    }
    void TearDown() override {
        form.reset();
        SlideContainer.reset();
        platform::settings::SetSettingsFileName(settingsBefore);
        ScratchFolderTest::TearDown();
    }

    std::unique_ptr<TAppDataManager> dvdAppData; // outlives the window
    TScriptedUserDialogs dialogs;
    TFakeDesktopOpener desktop;
    std::unique_ptr<TQlvForm> form;
    std::string settingsBefore;
};
