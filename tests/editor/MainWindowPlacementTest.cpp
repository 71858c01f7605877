// The real main window's place and proportions as the settings keep them: a window left in its
// normal state comes back so (with and without a window manager), and switching pages keeps the
// width the user gave the pages, in the window and in what is saved for the next start.

#include "editor/MainForm.h"

#include <QFileInfo>
#include <QProcess>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "editor/EditorRules.h"
#include "editor/FrameStart.h"
#include "platform/settings/SettingsKey.h"
#include "testkit/TestApplication.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/WidgetTestApp.h"

namespace {

using platform::settings::TSettingsKey;

class MainWindowPlacementTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        playerWindow = PlayerWindowOfTheDisplay();
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
    }
    void store(const std::string &name, int value) {
        TSettingsKey key;
        ASSERT_TRUE(key.OpenKey("", true));
        key.WriteInteger(name, value);
    }
    // A window the user left in its normal state at 60,40, 1000 by 760.
    void storeNormalPlacement() {
        store("MainForm_PageW", 648);
        store("MainForm_WS", 0);
        store("MainForm_L", 60);
        store("MainForm_T", 40);
        store("MainForm_W", 1000);
        store("MainForm_H", 760);
    }
    std::optional<int64_t> stored(const std::string &name) {
        TSettingsKey key;
        if (!key.OpenKey("", false))
            return std::nullopt;
        return key.ReadInteger(name);
    }
    // The window shown as the program shows it, without a size of the test's own.
    std::unique_ptr<TMainForm> shownAsTheProgramDoes() {
        auto form = std::make_unique<TMainForm>(QStringList{},
                                                TMainFormOptions{.PlayerWindow = playerWindow});
        form->ActionsProject->DeleteBackupProject();
        form->show();
        EXPECT_TRUE(MainFormReady(*form));
        return form;
    }
    // Closed as the user closes it; the settings are written.
    void close(std::unique_ptr<TMainForm> &form) {
        form->ActionsProject->SetModified(false);
        form->close();
        form.reset();
    }
    TempSettingsFile settings;
    TPlayerWindow playerWindow = TPlayerWindow::Native;
};

TEST_F(MainWindowPlacementTest, NormalWindowComesBackAtItsPlaceAndStaysNormal) {
    storeNormalPlacement();
    auto form = shownAsTheProgramDoes();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->size(), QSize(1000, 760));
    close(form);
    EXPECT_EQ(stored("MainForm_WS"), 0);
    EXPECT_EQ(stored("MainForm_W"), 1000);
    EXPECT_EQ(stored("MainForm_H"), 760);
}

TEST_F(MainWindowPlacementTest, FirstStartOpensMaximised) {
    auto form = shownAsTheProgramDoes();
    EXPECT_TRUE(form->isMaximized());
}

TEST_F(MainWindowPlacementTest, PagesKeepTheirWidthOnEveryPage) {
    store("MainForm_PageW", 648);
    store("MainForm_WS", 0);
    store("MainForm_L", 0);
    store("MainForm_T", 0);
    store("MainForm_W", 1240);
    store("MainForm_H", 900);
    auto form = shownAsTheProgramDoes();
    form->FrameStart->HideFrame();
    (void)QTest::qWaitFor([&] { return std::abs(form->PageControl->width() - 648) <= 4; }, 5000);
    const int before = form->PageControl->width();
    ASSERT_NEAR(before, 648, 4);
    for (int page : {3, 4, 1, 2, 0, 3}) {
        SCOPED_TRACE(form->PageControl->tabText(page).toStdString());
        form->PageControl->setCurrentIndex(page);
        // Layouts settle over a few passes of the event loop; a page that pushes keeps pushing.
        (void)QTest::qWaitFor(
            [&] {
                return std::abs(form->PageControl->width() - before) <= 4 &&
                       form->PanelRight->width() > MinRightPanelWidth + 100;
            },
            2000);
        EXPECT_NEAR(form->PageControl->width(), before, 4);
        EXPECT_GT(form->PanelRight->width(), MinRightPanelWidth + 100);
    }
    // The splitter gives the pages back the width the user drags them to.
    form->SplitterLeft->setSizes({580, form->SplitterLeft->width() - 580});
    QCoreApplication::processEvents();
    EXPECT_NEAR(form->PageControl->width(), 580, 4);
    form->SplitterLeft->setSizes({648, form->SplitterLeft->width() - 648});
    QCoreApplication::processEvents();
    close(form);
    ASSERT_TRUE(stored("MainForm_PageW"));
    EXPECT_NEAR(*stored("MainForm_PageW"), 648, 4);
}

// The folder tree keeps the width the user dragged it to, in the next run too.
TEST_F(MainWindowPlacementTest, FolderTreeComesBackAtItsWidth) {
    storeNormalPlacement();
    store("MainForm_ShellW", 240);
    for (const int dragged : {300, 210}) {
        SCOPED_TRACE(dragged);
        auto form = shownAsTheProgramDoes();
        form->FrameStart->HideFrame();
        form->PageControl->setCurrentIndex(0);
        auto *splitter = qobject_cast<QSplitter *>(form->ActionsBrowser->Page);
        ASSERT_NE(splitter, nullptr);
        QWidget *tree = splitter->widget(0);
        const int kept = dragged == 300 ? 240 : 300; // the width of the run before
        // Layouts settle over a few passes of the event loop.
        (void)QTest::qWaitFor([&] { return std::abs(tree->width() - kept) <= 2; }, 2000);
        EXPECT_NEAR(tree->width(), kept, 2);
        splitter->setSizes({dragged, splitter->width() - dragged});
        QCoreApplication::processEvents();
        ASSERT_NEAR(tree->width(), dragged, 2);
        close(form);
        ASSERT_TRUE(stored("MainForm_ShellW"));
        EXPECT_NEAR(*stored("MainForm_ShellW"), dragged, 2);
    }
}

// The same window under a window manager: a display of its own with openbox on it, made before
// the application connects, so that no other test's windows are managed.
class WindowManagerPlacementTest : public MainWindowPlacementTest {
protected:
    void SetUp() override {
        if (QCoreApplication::instance())
            GTEST_SKIP() << "the application already uses another display; run this test alone";
        if (QStandardPaths::findExecutable("openbox").isEmpty() ||
            QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "openbox or Xvfb is not installed";
        // The server writes its display number once it takes connections.
        display.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                               "tcp", "-noreset"});
        ASSERT_TRUE(display.waitForStarted(10000));
        QByteArray number;
        while (!number.contains('\n') && display.waitForReadyRead(10000))
            number += display.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display number";
        const char *old = std::getenv("DISPLAY");
        oldDisplay = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("DISPLAY", (":" + number.trimmed()).constData(), 1);
        MainWindowPlacementTest::SetUp();
        // The player draws off the screen: nothing of it outlives this display.
        playerWindow = TPlayerWindow::Offscreen;
        const QString ready = settings.Folder.filePath("openbox-ready");
        manager.start("openbox", {"--startup", "touch " + ready});
        ASSERT_TRUE(manager.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(ready); }, 20000))
            << "openbox did not start";
    }
    void TearDown() override {
        // The application leaves the display before the display ends.
        testkit::destroyApplication();
        for (QProcess *process : {&manager, &display})
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000))
                    process->kill();
                process->waitForFinished(10000);
            }
        if (oldDisplay)
            setenv("DISPLAY", oldDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    QProcess display, manager;
    std::optional<std::string> oldDisplay;
};

TEST_F(WindowManagerPlacementTest, NormalWindowComesBackAtItsPlaceAndStaysNormal) {
    storeNormalPlacement();
    auto form = shownAsTheProgramDoes();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 10000));
    // The manager has framed the window: its frame stands around it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry() != form->geometry(); }, 10000));
    EXPECT_FALSE(form->isMaximized());
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form->size(), QSize(1000, 760));
    // The frame may take the stored corner, the window inside it stays beside it.
    EXPECT_NEAR(form->geometry().x(), 60, 30);
    EXPECT_NEAR(form->geometry().y(), 40, 40);
    close(form);
    EXPECT_EQ(stored("MainForm_WS"), 0) << "a window the user never maximised is stored normal";
    EXPECT_EQ(stored("MainForm_W"), 1000);
    EXPECT_EQ(stored("MainForm_H"), 760);
}

} // namespace
