/*
 * Drives the ratio, fit-mode and first-save dialogs with simulated mouse clicks and checks button
 * states, dialog results and the stored setting. The ratio and fit forms are shown without
 * blocking, so a test clicks them directly and reads them once they have closed. The first-save
 * hint blocks in its own modal loop, so its click has to be queued before the call that opens it.
 * The hint's memory is a value in the program settings, which is why the fixture holds a temporary
 * settings file. Three of the tests also save a picture of their form to the current folder.
 */
#include "editor/projectcommands/ProjectDialogs.h"

#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/WidgetTestApp.h"

#include "core/ZelFormUtils.h"
#include "dialogs/QtUserDialogs.h"
#include "platform/settings/SettingsKey.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Calls ShowFirstSaveHint and lets `answer` close the hint when one is shown (a press on one of
// its buttons); whether it was shown.
bool HintShown(bool &result, std::function<void(TFormFirstSave *)> answer) {
    bool shown = false;
    // The hint's own event loop runs the answer; without a hint it is dropped with the guard.
    QObject guard;
    // Must be set before ShowFirstSaveHint, which does not return while the hint is open. The
    // lambda may hold `shown` by reference because guard is declared after it and so is destroyed
    // first.
    QTimer::singleShot(0, &guard, [&shown, answer] {
        // The cast gives null when no modal window is active or when it is of another class; then
        // nothing is pressed and `shown` stays false.
        if (auto *form = qobject_cast<TFormFirstSave *>(QApplication::activeModalWidget())) {
            shown = true;
            answer(form);
        }
    });
    TQtUserDialogs dialogs;
    result = ShowFirstSaveHint(dialogs);
    return shown;
}

void PressCancel(TFormFirstSave *form) { QTest::mouseClick(form->ButtonCancel, Qt::LeftButton); }

class ProjectDialogsTest : public testing::Test {
protected:
    // Members are built in order, so WidgetTestApp() runs before the test body creates a form; Qt
    // needs its application object before the first widget.
    struct TApp {
        TApp() { WidgetTestApp(); }
    } app;
    TempSettingsFile settings;
};

TEST_F(ProjectDialogsTest, RatioButtonsPressOneAtATime) {
    TFormRatio form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.ButtonRatio1->isChecked());
    EXPECT_FALSE(form.ButtonRatio2->isChecked());
    struct Click {
        QCommandLinkButton *button;
        bool first, second;
    };
    // Both buttons are clicked twice in a row: the second click must leave a pressed button
    // pressed, where an ordinary checkable button would switch off.
    for (const Click &c :
         {Click{form.ButtonRatio2, false, true}, Click{form.ButtonRatio2, false, true},
          Click{form.ButtonRatio1, true, false}, Click{form.ButtonRatio1, true, false}}) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(form.ButtonRatio1->isChecked(), c.first);
        EXPECT_EQ(form.ButtonRatio2->isChecked(), c.second);
    }
    EXPECT_TRUE(form.grab().save(QStringLiteral("project-ratio-gallery.png")));
    QTest::mouseClick(form.ButtonSave, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ProjectDialogsTest, PicturesSelectTheirModesAndOkGivesTheMode) {
    struct Case {
        TFitPhotosMode start;
        int picture; // 1..3, 0 for none
        bool ok;
        TFitPhotosMode expected;
    };
    const Case cases[] = {
        {fpmFit, 2, true, fmpStretch},
        {fmpStretch, 3, true, fmpStretchOnlyHorz},
        {fmpStretchOnlyHorz, 1, true, fpmFit},
        {fmpStretchOnlyHorz, 0, true, fmpStretchOnlyHorz},
        {fpmFit, 3, false, fpmFit}, // Cancel keeps the mode
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " picture " + std::to_string(c.picture));
        TFormFitSettings form(c.start);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QRadioButton *radios[] = {form.RadioButtonMode1, form.RadioButtonMode2,
                                  form.RadioButtonMode3};
        // The mode serves as an array index, so this holds only while the enumerators run from
        // zero in the order of the radio buttons.
        EXPECT_TRUE(radios[c.start]->isChecked());
        QLabel *pictures[] = {form.ImageMode1, form.ImageMode2, form.ImageMode3};
        if (c.picture > 0) {
            // Case counts pictures from 1 and the array from 0: picture 2 clicks pictures[1] and
            // must check radios[1].
            QTest::mouseClick(pictures[c.picture - 1], Qt::LeftButton);
            EXPECT_TRUE(radios[c.picture - 1]->isChecked());
        }
        QTest::mouseClick(c.ok ? form.ButtonOK : form.ButtonCancel, Qt::LeftButton);
        // Read after closing. In the Cancel row the third radio button is checked by then, yet the
        // form must still give the mode it started with.
        EXPECT_EQ(form.FitPhotosMode(), c.expected);
        EXPECT_EQ(form.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
    }
    TFormFitSettings form(fmpStretch);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // QTest clicks the centre by default, and a check box ignores clicks beside its box and text,
    // so a wide one would miss it.
    QTest::mouseClick(form.CheckBoxAllSlides, Qt::LeftButton, {},
                      QPoint(8, form.CheckBoxAllSlides->height() / 2)); // on the box
    EXPECT_TRUE(form.CheckBoxAllSlides->isChecked());
    EXPECT_TRUE(form.grab().save(QStringLiteral("project-fit-settings-gallery.png")));
}

TEST_F(ProjectDialogsTest, FirstSaveHintOnlyOnceEvenAfterCancel) {
    // Starts as true so that the false expected after Cancel has to come from the call.
    bool result = true;
    EXPECT_TRUE(HintShown(result, [](TFormFirstSave *form) {
        EXPECT_TRUE(form->grab().save(QStringLiteral("project-first-save-gallery.png")));
        PressCancel(form);
    }));
    EXPECT_FALSE(result) << "Cancel stops the save";
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    EXPECT_EQ(key.ReadInteger("ShowFirstSave"), 1);
    key.CloseKey();
    // Never again: saving goes on without a window.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(HintShown(result, PressCancel));
        EXPECT_TRUE(result);
    }
}

TEST_F(ProjectDialogsTest, FirstSaveHintOkSavesAndAnyStoredValueCounts) {
    bool result = false;
    EXPECT_TRUE(HintShown(
        result, [](TFormFirstSave *form) { QTest::mouseClick(form->ButtonBuy, Qt::LeftButton); }));
    EXPECT_TRUE(result);

    TempSettingsFile other;
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    key.WriteString("ShowFirstSave", "no"); // any value means it was shown
    key.CloseKey();
    // If the hint did open, PressCancel would close it and turn `result` false, so both checks
    // below would fail.
    EXPECT_FALSE(HintShown(result, PressCancel));
    EXPECT_TRUE(result);
}

} // namespace
