// The button rows under the effects and transitions browsers of the real main window: at any
// width the window allows, no button of a row lies over another, also in the picture taken at
// once after the page is shown.

#include "editor/MainForm.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/FrameStart.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"

namespace {

// The shown buttons of a row that overlap a neighbour, by caption or hint.
std::string overlapping(QWidget &row) {
    std::string found;
    const QList<QToolButton *> buttons = row.findChildren<QToolButton *>();
    for (QToolButton *a : buttons)
        for (QToolButton *b : buttons)
            if (a < b && a->isVisible() && b->isVisible() &&
                a->geometry().intersects(b->geometry()))
                found += a->toolTip().toStdString() + " / " + b->toolTip().toStdString() + "; ";
    return found;
}

} // namespace

TEST(PageButtonsOverlapTest, EffectAndTransitionButtonsNeverLieOverEachOther) {
    WidgetTestApp(Platform::XServer);
    TempSettingsFile settings;
    setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
    TScriptedUserDialogs dialogs;
    auto form = ShowMainForm(&dialogs, PlayerWindowOfTheDisplay());
    ASSERT_TRUE(MainFormReady(*form));
    form->FrameStart->HideFrame();
    QWidget *rows[] = {form->ActionsEffects->ButtonResetAnimation->parentWidget(),
                       form->ActionsTransitions->ButtonRandomTransitions->parentWidget()};
    for (int width : {1104, form->minimumWidth(), 1280, 900}) {
        form->resize(width, 700);
        // The deferred layout of the window.
        (void)QTest::qWaitFor(
            [&] {
                return form->width() == std::max(width, form->minimumWidth()) &&
                       !form->TimerResize->isActive();
            },
            5000);
        for (int page : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", page " << page);
            form->PageControl->setCurrentIndex(0);
            QCoreApplication::processEvents();
            form->PageControl->setCurrentIndex(page);
            // As a picture taken at once sees it, before any event is handled.
            QWidget &row = *rows[page - 1];
            EXPECT_EQ(overlapping(row), "");
            QCoreApplication::processEvents();
            EXPECT_EQ(overlapping(row), "");
            for (QToolButton *button : row.findChildren<QToolButton *>())
                if (button->isVisible()) {
                    EXPECT_LE(button->geometry().right(), row.width())
                        << button->toolTip().toStdString();
                }
        }
    }
    form->ActionsProject->SetModified(false);
}
