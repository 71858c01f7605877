// What the real main window takes from the program settings at its start and gives back when it
// goes: its placement, the texture quality of the engine, the template-preview count; and the
// "Язык" menu, the frame-save filter and the error report's slide count.

#include "editor/MainForm.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/ZelFormUtils.h"
#include "core/ZelLocalization.h"
#include "editor/EditorStartup.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/CommonDialogs.h"

namespace {

// The engine's texture quality is process-wide: each test gets back what it found.
struct TextureQualityGuard {
    int Before = TextureQuality.load();
    ~TextureQualityGuard() { TextureQuality.store(Before); }
};

class StartupSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
    }
    std::unique_ptr<TMainForm> Make() {
        auto form = std::make_unique<TMainForm>(
            QStringList{},
            TMainFormOptions{.Dialogs = &dialogs, .PlayerWindow = TPlayerWindow::Offscreen});
        form->ActionsProject->DeleteBackupProject();
        return form;
    }
    // A key opened afresh for each look, as the next start of the program would.
    static std::optional<int64_t> Stored(const char *Name) {
        platform::settings::TSettingsKey key;
        OpenProgramSettingsKey(&key);
        return key.ReadInteger(Name);
    }
    static void Store(const char *Name, int64_t Value) {
        platform::settings::TSettingsKey key;
        OpenProgramSettingsKey(&key);
        key.WriteInteger(Name, Value);
    }

    TempSettingsFile settings;
    TScriptedUserDialogs dialogs;
    TextureQualityGuard quality;
};

} // namespace

TEST_F(StartupSettingsTest, PlacementSurvivesARestartOfTheWindow) {
    {
        auto form = Make();
        // A first start opens maximised.
        EXPECT_TRUE(form->isMaximized());
        form->showNormal();
        form->setGeometry(100, 80, 900, 720);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    EXPECT_EQ(Stored("MainForm_WS"), 0);
    {
        auto form = Make();
        EXPECT_FALSE(form->isMaximized());
        EXPECT_EQ(form->geometry(), QRect(100, 80, 900, 720));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_EQ(form->geometry(), QRect(100, 80, 900, 720));
        form->showMaximized();
    }
    // Maximised: the state is kept and the last normal bounds stay as they were.
    EXPECT_EQ(Stored("MainForm_WS"), 2);
    EXPECT_EQ(Stored("MainForm_W"), 900);
    auto form = Make();
    EXPECT_TRUE(form->isMaximized());
}

TEST_F(StartupSettingsTest, StoredTextureQualityReachesTheEngine) {
    const struct {
        int stored;
        int largestSide; // of a picture in the video export
    } cases[] = {{0, 1024}, {1, 2048}, {2, 4096}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        Store("OpenGLMaxTextureType", c.stored);
        TextureQuality.store(c.stored == 1 ? 2 : 1); // what a missing value would leave
        auto form = Make();
        EXPECT_EQ(TextureQuality.load(), c.stored);
        EXPECT_EQ(LimitImageSize(8000, true), c.largestSide);
    }
}

TEST_F(StartupSettingsTest, PreviewCountGoesIntoThePlayButtonAndBack) {
    Store("MainForm_PreviewCount", 9);
    {
        auto form = Make();
        EXPECT_EQ(form->ButtonPlayTemplate->property("uses").toInt(), 4);
        form->ButtonPlayTemplate->setProperty("uses", 3);
    }
    EXPECT_EQ(Stored("MainForm_PreviewCount"), 3);
}

TEST_F(StartupSettingsTest, LanguageMenuListsTheShippedLanguageAndRebuildsTheFilters) {
    auto form = Make();
    auto *menu = form->findChild<QMenu *>("ItemLanguage");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Язык");
    ASSERT_EQ(menu->actions().size(), 1);
    QAction *russian = menu->actions().front();
    EXPECT_EQ(russian, form->Action("ItemLanguage0")); // a command of the window
    EXPECT_EQ(russian->text(), "Русский");
    EXPECT_TRUE(russian->isChecked());
    russian->trigger();
    EXPECT_TRUE(russian->isChecked());
    EXPECT_EQ(form->ActionsLocalization->SaveImageDialogFilter, ZelLocalization::SaveImageFilter());
    EXPECT_EQ(form->ActionsLocalization->MusicOpenDialogFilter, ZelLocalization::MusicOpenFilter());
    // The frame-save dialog is the window's own save dialog.
    form->Action("ActionSaveFrame")->trigger();
    EXPECT_EQ(dialogs.SaveCaptions.size(), 1u);
}

TEST_F(StartupSettingsTest, ErrorReportCountsTheShowsSlides) {
    auto form = Make();
    form->ActionsStoryBoard->InsertEmptySlide(1);
    form->ActionsStoryBoard->InsertEmptySlide(1);
    const TExceptionFacts facts = EditorExceptionFacts(std::runtime_error("broken"));
    ASSERT_GE(SlideContainer->Count(), 2);
    EXPECT_EQ(facts.SlidesCount, SlideContainer->Count());
    TFormException report(form.get());
    report.LoadFromException(facts);
    EXPECT_TRUE(report.Memo->toPlainText().contains(
        QStringLiteral("SlidesCount: %1").arg(SlideContainer->Count())));
    form->ActionsProject->SetModified(false);
}
