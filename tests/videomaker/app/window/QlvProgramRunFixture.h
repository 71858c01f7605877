#pragma once
// The video maker's whole program run in the test (RunQlvToVideo), with settings of the test's own
// in a scratch folder; the show it leaves is cleared afterwards.

#include "engine/show/SlideContainer.h"
#include "platform/settings/SettingsKey.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"

#include <string>

class QlvProgramRunTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        settingsBefore = platform::settings::SetSettingsFileName(path("settings.ini"));
    }
    void TearDown() override {
        SlideContainer.reset();
        platform::settings::SetSettingsFileName(settingsBefore);
        ScratchFolderTest::TearDown();
    }
    std::string settingsBefore;
};
