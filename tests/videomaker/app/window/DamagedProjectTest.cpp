// QlvToVideo started on a project it cannot read: the user is told why, and the program ends with
// status 3 without showing its window or writing anything. Closing the progress window must not
// pass for the user's own cancel, which alone skips the message.

#include "engine/show/SlideContainer.h"
#include "platform/settings/SettingsKey.h"
#include "videomaker/app/QlvProgram.h"

#include "tests/support/DamagedProjects.h"
#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/videomaker/app/SmallShow.h"
#include "tests/videomaker/app/window/QlvProgramRunFixture.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class DamagedProject : public QlvProgramRunTest {
protected:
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
    // Every file under the scratch folder with its size and time, but the test's own settings.
    std::vector<std::string> Listing() const {
        std::vector<std::string> files;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().filename() != "settings.ini")
                files.push_back(entry.path().string() + " " +
                                std::to_string(entry.is_regular_file() ? entry.file_size() : 0) +
                                " " +
                                std::to_string(entry.last_write_time().time_since_epoch().count()));
        std::sort(files.begin(), files.end());
        return files;
    }
    // Runs the program on Project in each mode that makes something; it must refuse the project.
    void ExpectRefused(const std::string &project) {
        for (const TQlvMode mode : {TQlvMode::Choice, TQlvMode::Dvd, TQlvMode::Web}) {
            TScriptedUserDialogs dialogs;
            TFakeDesktopOpener desktop;
            const int status = RunQlvToVideo({project, mode}, dialogs, desktop);
            if (status == 2)
                GTEST_SKIP() << "no renderer: " << dialogs.Messages.back();
            EXPECT_EQ(status, 3);
            ASSERT_EQ(dialogs.Messages.size(), 1u);
            EXPECT_EQ(dialogs.Messages[0], "Не удалось открыть файл как проект, возможно он имеет "
                                           "неверный формат или поврежден.");
            EXPECT_EQ(dialogs.MessageFlags[0], TMsgFlags::IconInformation);
            for (const QWidget *window : QApplication::topLevelWidgets())
                EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
        }
    }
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
        EXPECT_EQ(dialogs.MessageFlags[0], TMsgFlags::IconInformation);
        for (const QWidget *window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    }
}

} // namespace

// One changed byte or a broken element used to load as an empty show: five seconds of black
// reported as made. Each damaged copy of a good project is refused, and nothing is written.
TEST_F(DamagedProject, DamagedDocumentsAreRefusedAndNothingIsWritten) {
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    const std::string good = SaveSmallProject(path(""));
    for (const TDamagedProject &damaged : DamagedCopiesOf(good)) {
        SCOPED_TRACE(damaged.Name);
        const std::string project = path("damaged.qlvp");
        std::ofstream(project, std::ios::binary | std::ios::trunc) << damaged.Bytes;
        const std::vector<std::string> before = Listing();
        ExpectRefused(project);
        EXPECT_EQ(Listing(), before);
    }
}
