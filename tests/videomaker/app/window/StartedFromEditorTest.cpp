// The video maker as the editor starts it: the program's folder as its working folder and the
// saved project on its command line. Its save dialog opens beside the project.

#include "KalvarisPaths.h"
#include "videomaker/app/QlvForm.h"
#include "videomaker/app/QlvProgram.h"

#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/videomaker/app/SmallShow.h"
#include "tests/videomaker/app/window/QlvProgramRunFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class StartedFromEditorTest : public QlvProgramRunTest {};

TEST_F(StartedFromEditorTest, SaveDialogOpensBesideTheProject) {
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    fs::create_directories(path("shows"));
    const std::string project = SaveSmallProject(path("shows") + "/");
    const fs::path workingBefore = fs::current_path();
    fs::current_path(KALVARIS_BIN_DIR);
    TScriptedUserDialogs dialogs;
    TFakeDesktopOpener desktop;
    // Once the window shows: "AVI", then "Далее" opens the save dialog (cancelled); then the
    // window is closed, which ends the program's loop.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TQlvForm *>(window); form && form->isVisible()) {
                watch.stop();
                form->AviButton->click();
                form->NextButton->click();
                form->close();
                return;
            }
    });
    watch.start();
    const int status = RunQlvToVideo({project, TQlvMode::Choice}, dialogs, desktop);
    watch.stop();
    fs::current_path(workingBefore);
    if (status == 2)
        GTEST_SKIP() << "no renderer: " << dialogs.Messages.back();
    ASSERT_EQ(dialogs.SaveProposals.size(), 1u);
    const fs::path proposed = dialogs.SaveProposals.back();
    EXPECT_EQ(fs::weakly_canonical(proposed.parent_path()), fs::weakly_canonical(path("shows")))
        << proposed;
}

} // namespace
