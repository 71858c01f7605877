// QlvToVideo started on a project it cannot read: the user is told why, and the program ends with
// status 3 without showing its window. Closing the progress window must not pass for the user's
// own cancel, which alone skips the message.

#include "engine/show/SlideContainer.h"
#include "platform/settings/SettingsKey.h"
#include "videomaker/app/QlvProgram.h"

#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class DamagedProject : public ScratchFolderTest {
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
    // A saved project's first half: a container cut short, as a copy that broke off leaves it.
    std::string CutProject() {
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
        const std::string whole = SaveSmallProject(path(""));
        std::ifstream in(whole, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::ofstream(path("cut.qlvp"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        return path("cut.qlvp");
    }
    std::string settingsBefore;
};

TEST_F(DamagedProject, TellsTheUserAndEndsWithoutItsWindow) {
    std::ofstream(path("text.qlvp")) << "not a project";
    std::ofstream(path("empty.qlvp")) << "";
    for (const std::string &project : {path("text.qlvp"), path("empty.qlvp"), CutProject()}) {
        SCOPED_TRACE(project);
        TScriptedUserDialogs dialogs;
        TFakeDesktopOpener desktop;
        const int status = RunQlvToVideo({project, TQlvMode::Choice}, dialogs, desktop);
        if (status == 2)
            GTEST_SKIP() << "no renderer: " << dialogs.Messages.back();
        EXPECT_EQ(status, 3);
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0], "Не удалось открыть файл как проект, возможно он имеет "
                                       "неверный формат или поврежден.");
        EXPECT_EQ(dialogs.MessageFlags[0], 0x40u); // information
        for (const QWidget *window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    }
}

} // namespace
