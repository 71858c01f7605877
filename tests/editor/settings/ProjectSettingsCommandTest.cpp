// The settings dialog over the main window: saving marks the project, records one undo step in
// the window's history and follows the new proportions.

#include "editor/settings/ProjectSettingsCommand.h"
#include "editor/wiring/MainProjectSettingsHost.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "editor/MainForm.h"

namespace {

// Runs the project settings dialog over a real main window. The first test wires the host by hand
// to the fixture's settings and history and calls the dialog's handlers directly, while the last
// goes through the menu command and checks the settings and history the window itself holds.
// Between them stands the case without settings, which returns 2.
class ProjectSettingsCommandTest : public SettingsFixture {};

} // namespace

TEST_F(ProjectSettingsCommandTest, SavingThroughTheMainWindowMarksTheProjectInOneUndoStep) {
    buildShow({false, false});
    // Has to come before the dialog is built: aspect 2 is what makes it open with ButtonRatio1
    // down. RatioClick(1) and saving then turn it into 0.
    show->SetAspect(2);
    TMainForm form(QStringList{}, {.PlayerWindow = TPlayerWindow::Offscreen});
    TMainProjectSettingsHost host(form, settings, history.get(), form.UserDialogs);
    TFormSettings dialog(host, &form);
    EXPECT_EQ(dialog.ButtonRatio1->isChecked(), true);
    dialog.RatioClick(1);
    dialog.Background->TypeClick(btGradient);
    ASSERT_TRUE(dialog.ComponentsToSettings());
    EXPECT_EQ(show->GetAspectType(), 0);
    EXPECT_TRUE(form.ActionsProject->IsModified());
    EXPECT_EQ(history->Count(), 1);
    EXPECT_FALSE(history->IsLocked());
    // Slide 1 was built with the project's default background, so saving a new default has to
    // reach it.
    EXPECT_EQ(backgroundOf(1)->BackgroundData.BackgroundType, btGradient);
    EXPECT_EQ(dialog.Watermark->Canvas.Bitmap.Width(), 800); // half the 4:3 canvas
}

TEST_F(ProjectSettingsCommandTest, NothingOpensWithoutProjectSettings) {
    TMainForm form(QStringList{}, {.PlayerWindow = TPlayerWindow::Offscreen});
    EXPECT_EQ(ShowProjectSettings(form, nullptr, nullptr), 2);
}

TEST_F(ProjectSettingsCommandTest, MenuCommandEditsTheProjectSettingsInOneUndoStep) {
    buildShow({false});
    TMainForm form(QStringList{}, {.PlayerWindow = TPlayerWindow::Offscreen});
    // A window without a history yet counts as zero records, so the last check holds either way.
    const int records =
        form.ActionsProject->HistoryManager ? form.ActionsProject->HistoryManager->Count() : 0;
    bool shown = false;
    // Queued first because the trigger below does not return until the modal dialog closes; the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFormSettings *>(QApplication::activeModalWidget());
        shown = dialog != nullptr;
        if (dialog == nullptr)
            return;
        dialog->EditTimeKeyFrame->setValue(50);
        QTest::mouseClick(dialog->ButtonSave, Qt::LeftButton);
    });
    form.Action("ItemSettings2")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(form.ActionsProject->Settings.DefaultSecondKeyFrame, 50);
    EXPECT_TRUE(form.ActionsProject->IsModified());
    ASSERT_NE(form.ActionsProject->HistoryManager, nullptr);
    EXPECT_FALSE(form.ActionsProject->HistoryManager->IsLocked());
    EXPECT_EQ(form.ActionsProject->HistoryManager->Count(), records + 1);
}
