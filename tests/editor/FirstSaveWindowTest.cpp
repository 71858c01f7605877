// The first save of a new show from the main window, as a user makes it: Ctrl+S, the one-time
// hint answered with Enter ("Сохранить проект"), a name, Enter. The project is written whole and
// the window stays open and working.

#include "tests/editor/StripWindowFixture.h"

#include <QCloseEvent>
#include <QPushButton>

#include "core/ZelFormUtils.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "platform/settings/SettingsKey.h"
#include "project/ProjectDocument.h"

namespace {

class FirstSaveWindowTest : public StripWindowTest {};

} // namespace

TEST_F(FirstSaveWindowTest, FirstSaveWithTheHintKeepsTheWindowOpen) {
    TMainForm &window = started();
    std::vector<std::string> files;
    for (int i = 0; i < 17; ++i)
        files.push_back(photos[size_t(i) % photos.size()]);
    window.ActionsStoryBoard->AddImages(files);
    ASSERT_EQ(window.TimeLine->FrameList().Count(), 17);
    EventCounter closes(QEvent::Close);
    window.installEventFilter(&closes);

    int hints = 0;
    execDialog = [&hints](QDialog &dialog) {
        auto *hint = dynamic_cast<TFormFirstSave *>(&dialog);
        if (!hint)
            return -1;
        ++hints;
        // Enter takes the hint's default button, as the user pressed it.
        QTimer::singleShot(0, hint, [hint] { QTest::keyClick(hint, Qt::Key_Return); });
        return hint->exec();
    };
    const std::string project = (root / "seventeen.qlvp").string();
    dialogs.SaveAnswers.push_back(project);
    // The window's shortcuts answer only while it is the active window.
    ASSERT_TRUE(pressOnActiveWindow(window, Qt::Key_S, Qt::ControlModifier,
                                    [&] { return !dialogs.SaveProposals.empty(); }));
    // The keys that follow the typed name reach the window again.
    QTest::keyClick(&window, Qt::Key_Return);
    QCoreApplication::processEvents();
    execDialog = nullptr;

    EXPECT_EQ(hints, 1);
    ASSERT_EQ(dialogs.SaveProposals.size(), 1u);
    EXPECT_EQ(window.ActionsProject->ProjectFile, project);
    EXPECT_FALSE(window.ActionsProject->IsModified());
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    EXPECT_TRUE(key.ValueExists("ShowFirstSave"));
    TSlideContainer saved;
    TShowReadOptions options;
    options.WithMedia = false;
    ASSERT_TRUE(LoadSlideShowFromFile(project, &saved, options).Ok);
    EXPECT_EQ(saved.Count(), 17);

    EXPECT_EQ(closes.Count, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.PanelMain->isEnabled());
    // The window goes on working: the next save writes without asking again.
    window.ActionsStoryBoard->AddImages({photos[0]});
    EXPECT_TRUE(pressOnActiveWindow(window, Qt::Key_S, Qt::ControlModifier,
                                    [&] { return !window.ActionsProject->IsModified(); }));
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(dialogs.SaveProposals.size(), 1u);
    EXPECT_FALSE(window.ActionsProject->IsModified());
    EXPECT_EQ(closes.Count, 0);
}
