// "Настройки проекта" driven like a user would (Qt Test), and what "Сохранить" does to a small
// show: the slide-time question, the background of slides that kept the default, the easing of
// layers that kept the default, the texture quality, the logo and one undo step.

#include "editor/settings/FormSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "core/ZelFormUtils.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "editor/settings/SettingsRules.h"
#include "layers/logo/LogoLayers.h"
#include "platform/settings/SettingsKey.h"

namespace {

// The fixture supplies what the tests share: `h` is what each form is built from and carries its
// callbacks, `calls` records what the form asked for, and `show`, `settings` and `history` are
// what a save changes.
class FormSettingsTest : public SettingsFixture {};

// An empty result means the key could not be opened. It compares unequal to every index, so a
// failed read cannot pass for quality 0.
std::optional<int64_t> storedQuality() {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return std::nullopt;
    return key.ReadInteger("OpenGLMaxTextureType");
}

// Replaces the whole text key by key, so the field's filter sees each character as it does with a
// user.
void typeInto(QLineEdit *edit, const char *keys) {
    // Focus has to come before selectAll: it makes the field left behind run its exit handling,
    // which may rewrite this one, and the selection must then cover the new text.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(keys));
}

} // namespace

TEST_F(FormSettingsTest, FillsItsControlsFromTheProject) {
    // The times and the key frame value differ from the standard 7, 2 and 80, so a control the
    // form did not fill would be noticed.
    settings.DefaultTimeLength = 6;
    settings.DefaultAnimationLength = 1.5f;
    settings.DefaultSecondKeyFrame = 60;
    settings.DefaultAnimationMode = em_CubicIn; // none of the four
    settings.DefaultBackgroundData.BackgroundType = btTexture;
    settings.BackgroundDataTransEnabled = true;
    show->SetAspect(3); // 16:10
    TFormSettings form(h);
    EXPECT_EQ(ParseTimeField(form.EditTimeLength->text()), 6.0);
    EXPECT_EQ(ParseTimeField(form.EditAnimationLength->text()), 1.5);
    // Aspect 3 belongs to neither button, so both stay up instead of one being pressed by default.
    EXPECT_FALSE(form.ButtonRatio1->isChecked());
    EXPECT_FALSE(form.ButtonRatio2->isChecked());
    EXPECT_EQ(form.EditTimeKeyFrame->value(), 60);
    // A mode the combo does not offer selects nothing; NoEasingSelectedSavesSineInOut shows what
    // saving makes of that.
    EXPECT_EQ(form.ComboBoxAnimation->currentIndex(), -1);
    EXPECT_TRUE(form.Background->RadioTexture->isChecked());
    EXPECT_TRUE(form.CheckBoxTransBackground->isChecked());
    EXPECT_EQ(form.PageControl->currentIndex(), 0);
    EXPECT_EQ(form.height(), 594);
}

TEST_F(FormSettingsTest, QualityComboReadsTheProgramValue) {
    // 9 is no index of the combo and falls back to 1, the entry the standard button also selects.
    struct Case {
        int Stored, Index;
    } cases[] = {{0, 0}, {2, 2}, {1, 1}, {9, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored);
        {
            platform::settings::TSettingsKey key;
            ASSERT_TRUE(OpenProgramSettingsKey(&key));
            // Has to be written before the form is built, since the combo is checked right after
            // construction.
            key.WriteInteger("OpenGLMaxTextureType", c.Stored);
        }
        TFormSettings form(h);
        EXPECT_EQ(form.ComboBoxQuality->currentIndex(), c.Index);
    }
}

TEST_F(FormSettingsTest, TimeFieldsDropOtherKeysAndKeepTheTransitionWithinHalfTheSlide) {
    TFormSettings form(h);
    form.show();
    // Exposed is not enough here: the fields correct each other on losing focus, and focus moves
    // only within an active window.
    ASSERT_TRUE(activateWindowNow(form));
    typeInto(form.EditAnimationLength, "4x-");
    EXPECT_EQ(form.EditAnimationLength->text(), "4");
    form.EditTimeKeyFrame->setFocus(); // leaves the field
    // Leaving the transition field lengthens the slide to twice the transition, 2 * 4 = 8, rather
    // than shortening the transition.
    EXPECT_EQ(ParseTimeField(form.EditTimeLength->text()), 8.0);

    typeInto(form.EditTimeLength, "3");
    typeInto(form.EditAnimationLength, "2");
    // The field being left wins and the other gives way. Moving here from the transition raises
    // the slide time to 2 * 2 = 4; typing 3 over that and leaving cuts the transition to 3 / 2 =
    // 1.5.
    typeInto(form.EditTimeLength, "3");
    form.EditTimeKeyFrame->setFocus();
    EXPECT_EQ(ParseTimeField(form.EditAnimationLength->text()), 1.5);

    form.EditTimeLength->clear();
    // Called directly because clear() moves no focus. An empty field goes back to the standard 7.
    form.EditTimeLengthExit();
    EXPECT_EQ(ParseTimeField(form.EditTimeLength->text()), 7.0);
}

TEST_F(FormSettingsTest, DrivesEveryPage) {
    TFormSettings form(h);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Page 1: the ratio buttons exclude each other; a background type shows its controls.
    QTest::mouseClick(form.ButtonRatio2, Qt::LeftButton);
    EXPECT_TRUE(form.ButtonRatio2->isChecked());
    EXPECT_FALSE(form.ButtonRatio1->isChecked());
    QTest::mouseClick(form.Background->RadioGradient, Qt::LeftButton);
    EXPECT_EQ(form.Background->Data.BackgroundType, btGradient);
    // isVisible() also needs every parent to be visible, so these two checks work only with the
    // form shown and page 1 in front.
    EXPECT_TRUE(form.Background->ComboGradient->isVisible());
    EXPECT_FALSE(form.Background->SwatchColour->isVisible());
    EXPECT_EQ(form.Background->RowGradient->height(), 60);
    // Data has to follow even when the index is set from code, so the editor cannot depend on
    // mouse or key events alone.
    form.Background->ComboGradient->setCurrentIndex(23);
    EXPECT_EQ(form.Background->Data.GradientType, 23);

    // Page 2: the docked logo designer.
    QTest::mouseClick(form.ButtonPage[1], Qt::LeftButton);
    EXPECT_EQ(form.PageControl->currentWidget(), form.PageSettings2);
    EXPECT_TRUE(form.Watermark->isVisible());
    // Inside the settings window the designer goes without its bottom panel; its logo is stored by
    // the window's own save.
    EXPECT_FALSE(form.Watermark->PanelBottom->isVisible());
    EXPECT_EQ(form.Watermark->Canvas.Bitmap.Width(), 160);

    // Page 3: any change there ticks "Использовать другой фон".
    QTest::mouseClick(form.ButtonPage[2], Qt::LeftButton);
    EXPECT_EQ(form.PageControl->currentWidget(), form.PageSettings3);
    // Opening the page must not count as a change to it.
    EXPECT_FALSE(form.CheckBoxTransBackground->isChecked());
    QTest::mouseClick(form.BackgroundTrans->RadioGradient, Qt::LeftButton);
    EXPECT_TRUE(form.CheckBoxTransBackground->isChecked());
    EXPECT_EQ(form.BackgroundTrans->Data.BackgroundType, btGradient);
}

// Esc on the logo page closes the settings window as on its other pages; the docked designer
// never hides itself and leaves the page empty.
TEST_F(FormSettingsTest, EscapeOnTheLogoPageCancelsTheWindow) {
    TFormSettings form(h);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.ButtonPage[1], Qt::LeftButton);
    ASSERT_TRUE(form.Watermark->isVisible());
    form.Watermark->ButtonAddWatermark2->click();
    // The key goes to a child of the designer, so it must get past the designer to reach the
    // settings window.
    QTest::keyClick(form.Watermark->Image32Watermark, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
    // isHidden() tells whether the widget itself was hidden; isVisible() would be false here in
    // any case, as its window is closed.
    EXPECT_FALSE(form.Watermark->isHidden()); // the page keeps its designer
}

TEST_F(FormSettingsTest, PictureAndTextureTypesOpenTheirGalleryWhenNothingIsChosen) {
    int textures = 0, pictures = 0;
    h.OnPickTexture = [&](const QString &) {
        ++textures;
        return std::optional<QString>("/textures/wood.jpg");
    };
    h.OnPickGalleryPicture = [&](const QString &current) {
        ++pictures;
        return std::optional<QString>(current.isEmpty() ? "/bg/sky.jpg" : current);
    };
    h.OnPickColour = [](TColor &c) {
        c = 0x00FF00;
        return true;
    };
    TFormSettings form(h);
    TBackgroundEditor &bg = *form.Background;
    bg.TypeClick(btTexture);
    EXPECT_EQ(bg.Data.TextureFile, "/textures/wood.jpg");
    EXPECT_EQ(bg.RowTexture->height(), 61);
    bg.TypeClick(btColor);
    bg.TypeClick(btTexture); // a texture is chosen now
    // The first choice survived the switch to colour, so the second texture click found a file and
    // opened no gallery.
    EXPECT_EQ(textures, 1);
    bg.TypeClick(btPhoto);
    EXPECT_EQ(bg.Data.PhotoFile, "/bg/sky.jpg");
    EXPECT_EQ(bg.RowPicture->height(), 68);
    // The number picks the colour field, here GradientColor2, even though the type is a photo at
    // this point.
    bg.SwatchClick(2);
    EXPECT_EQ(bg.Data.GradientColor2, 0x00FF00);
    EXPECT_EQ(pictures, 1);
}

TEST_F(FormSettingsTest, StandardButtonResetsOnlyTheCurrentPage) {
    show->SetAspect(0);
    TFormSettings form(h);
    // Controls on pages 1 and 3 are first moved off their standard values, so that a reset has
    // something to undo and one that reaches too far shows up.
    form.Background->TypeClick(btGradient);
    form.ButtonRatio1->setChecked(true);
    form.ButtonRatio2->setChecked(false);
    form.EditTimeLength->setText("12");
    form.EditTimeKeyFrame->setValue(40);
    form.ComboBoxQuality->setCurrentIndex(2);
    form.ComboBoxAnimation->setCurrentIndex(3);
    // This also ticks the page's check box, which is the sign looked at below to tell that
    // resetting page 1 stopped there.
    form.BackgroundTrans->TypeClick(btGradient);

    form.ShowPage(0);
    QTest::mouseClick(form.ButtonDefault, Qt::LeftButton);
    EXPECT_EQ(form.Background->Data.BackgroundType, btColor);
    EXPECT_FALSE(form.ButtonRatio1->isChecked());
    EXPECT_TRUE(form.ButtonRatio2->isChecked());
    EXPECT_EQ(ParseTimeField(form.EditTimeLength->text()), 7.0);
    EXPECT_EQ(ParseTimeField(form.EditAnimationLength->text()), 2.0);
    EXPECT_EQ(form.EditTimeKeyFrame->value(), 80);
    EXPECT_EQ(form.ComboBoxQuality->currentIndex(), 1);
    EXPECT_EQ(form.ComboBoxAnimation->currentIndex(), 0);
    EXPECT_TRUE(form.CheckBoxTransBackground->isChecked()); // page 3 untouched

    form.ShowPage(1);
    form.DefaultClick(); // an empty logo: nothing to ask
    EXPECT_FALSE(form.Watermark->Canvas.HasBitmapLayers());

    form.ShowPage(2);
    form.DefaultClick();
    EXPECT_EQ(form.BackgroundTrans->Data.BackgroundType, btColor);
    EXPECT_FALSE(form.CheckBoxTransBackground->isChecked());
    EXPECT_EQ(form.Background->Data.BackgroundType, btColor);
}

TEST_F(FormSettingsTest, SlideTimeQuestionDecidesWhichSlidesTakeTheNewTimes) {
    struct Case {
        int Answer;
        bool Applied;
        double First, Others, Transition;
    } cases[] = {
        {2, false, 7, 7, 2}, // closed: nothing applied, the dialog stays
        {6, true, 4, 6, 2},  // all slides: the first one shorter by the transition
        {7, true, 7, 7, 2},  // only new slides
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Answer);
        // Without this, the row answered with 6 would leave the default at 6, and the next row,
        // typing 6 again, would change nothing and raise no question.
        settings.Clear();
        // One flag per slide: true gives it a background of its own, false leaves it on the
        // default.
        buildShow({false, false, false});
        calls = {};
        calls.SlideTimeAnswer = c.Answer;
        // The history may still hold records from the row before, so the growth is compared and
        // not the total.
        const int records = history->Count();
        TFormSettings form(h);
        form.EditTimeLength->setText("6");
        EXPECT_EQ(form.ComponentsToSettings(), c.Applied);
        EXPECT_EQ(calls.Asked, 1);
        EXPECT_EQ(history->Count(), records + 1); // the undo step stays
        // The early return after a closed question must release the history as well, or it would
        // still be locked for the edits that follow.
        EXPECT_FALSE(history->IsLocked());
        EXPECT_DOUBLE_EQ(show->GetItems(0)->mTimeLength, c.First);
        EXPECT_DOUBLE_EQ(show->GetItems(2)->mTimeLength, c.Others);
        EXPECT_FLOAT_EQ(settings.DefaultTimeLength, c.Applied ? 6.f : 7.f);
    }
}

TEST_F(FormSettingsTest, NewTimesForAllSlidesGiveTheFirstSlideTheTransitionLess) {
    settings.DefaultTimeLength = 5;
    settings.DefaultAnimationLength = 1;
    buildShow({false, false, false});
    calls.SlideTimeAnswer = 6;
    TFormSettings form(h);
    form.EditTimeLength->setText("7");
    form.EditAnimationLength->setText("2");
    ASSERT_TRUE(form.ComponentsToSettings());
    // The new transition is taken off, 7 - 2 = 5; the old one of 1 would give 6.
    EXPECT_DOUBLE_EQ(show->GetItems(0)->mTimeLength, 5);
    for (int i = 1; i < 3; ++i)
        EXPECT_DOUBLE_EQ(show->GetItems(i)->mTimeLength, 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(show->GetItems(i)->mAnimationLength, 2);
}

TEST_F(FormSettingsTest, UnchangedTimesAskNothing) {
    buildShow({false});
    TFormSettings form(h);
    EXPECT_TRUE(form.ComponentsToSettings());
    EXPECT_EQ(calls.Asked, 0);
    EXPECT_TRUE(calls.PreviewRebuilds.empty());
    // The strip is refreshed once even when nothing changed, whereas previews are left alone.
    EXPECT_EQ(calls.StripRefreshes, 1);
}

TEST_F(FormSettingsTest, NewBackgroundReachesOnlySlidesThatKeptTheOldDefault) {
    struct Case {
        std::vector<bool> OwnBackground;
        int Changed;
        // One entry per expected rebuild of the previews, telling whether it runs with the
        // progress window; an empty list means no rebuild.
        std::vector<bool> Rebuilds;
    } cases[] = {
        {{false, true, false, true}, 2, {false}}, // two slides: no progress window
        {{false, false, false, true}, 3, {true}}, // three: with it
        {{true, true}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Changed);
        settings.Clear();
        buildShow(c.OwnBackground);
        calls = {};
        TFormSettings form(h);
        form.Background->TypeClick(btGradient);
        ASSERT_TRUE(form.ComponentsToSettings());
        int changed = 0;
        for (size_t i = 0; i < c.OwnBackground.size(); ++i) {
            const TBackgroundData &data = backgroundOf(int(i))->BackgroundData;
            // Slides with their own background are of type btColor too, so the form cannot
            // recognise the old default by the type alone.
            EXPECT_EQ(data.BackgroundType, c.OwnBackground[i] ? btColor : btGradient) << i;
            // Modified has to be set on exactly the slides that were repainted.
            EXPECT_EQ(show->GetItems(int(i))->Modified, !c.OwnBackground[i]) << i;
            changed += data.BackgroundType == btGradient;
        }
        EXPECT_EQ(changed, c.Changed);
        EXPECT_EQ(calls.PreviewRebuilds, c.Rebuilds);
        // The release and the retake come as a pair, once per save, also in the row where no slide
        // changes.
        EXPECT_EQ(calls.Released, 1);
        EXPECT_EQ(calls.Retaken, 1);
        EXPECT_EQ(settings.DefaultBackgroundData.BackgroundType, btGradient);
    }
}

TEST_F(FormSettingsTest, ProportionsChangeOnlyFromAnotherAspect) {
    // Button 0 stands for aspect 2 and button 1 for aspect 0. Pressing the button of the current
    // aspect, as in {2, 0}, rebuilds nothing, and aspect 3 survives a save when neither is
    // pressed.
    struct Case {
        int Aspect;
        int Press; // -1 none
        int After, Rebuilt;
    } cases[] = {{0, 0, 2, 2}, {2, 1, 0, 2}, {2, 0, 2, 0}, {3, -1, 3, 0}};
    for (const Case &c : cases) {
        // Packs both values into one number: aspect 2 with button 1 reads 21, aspect 3 with none
        // reads 29.
        SCOPED_TRACE(c.Aspect * 10 + c.Press);
        buildShow({true, true});
        show->SetAspect(c.Aspect);
        calls = {};
        TFormSettings form(h);
        if (c.Press >= 0)
            form.RatioClick(c.Press);
        ASSERT_TRUE(form.ComponentsToSettings());
        EXPECT_EQ(show->GetAspectType(), c.After);
        // One rebuild is recorded for the whole show, so the 2 in the table, equal to the number
        // of slides, serves here as a plain yes.
        EXPECT_EQ(calls.PreviewRebuilds.size(), c.Rebuilt ? 1u : 0u);
        if (c.After == 2 && c.Rebuilt) {
            // Checks width and height in one comparison: 16 * 100 + 9 = 1609.
            EXPECT_EQ(calls.RatioWidth * 100 + calls.RatioHeight, 1609);
        }
    }
}

TEST_F(FormSettingsTest, EasingMovesOnlyOnLayersThatKeptTheOldDefault) {
    buildShow({false, false}, em_Linear);
    TLayer *own = show->GetItems(1)->GetItems(1);
    // Only the layer's own mode is changed; its key frames keep em_Linear, which the last check
    // relies on.
    own->mKeyFrames.animation.mMode = em_BounceOut;
    TFormSettings form(h);
    form.ComboBoxAnimation->setCurrentIndex(1); // "Плавное движение"
    ASSERT_TRUE(form.ComponentsToSettings());
    EXPECT_EQ(settings.DefaultAnimationMode, em_SineInOut);
    TLayer *moved = show->GetItems(0)->GetItems(1);
    EXPECT_EQ(moved->mKeyFrames.animation.mMode, em_SineInOut);
    // The new easing must reach the stored key frames as well as the layer, or the two would
    // disagree.
    for (const TAnimationValue &value : moved->mKeyFrames.KeyFrameValue)
        EXPECT_EQ(value.mMode, em_SineInOut);
    EXPECT_EQ(own->mKeyFrames.animation.mMode, em_BounceOut);
    // The layer's mode decides for all its key frames: this one still equals the old default, yet
    // it stays because the layer itself differs.
    EXPECT_EQ(own->mKeyFrames.KeyFrameValue[5].mMode, em_Linear);
}

TEST_F(FormSettingsTest, NoEasingSelectedSavesSineInOut) {
    settings.DefaultAnimationMode = em_ExpoIn;
    buildShow({false});
    TFormSettings form(h);
    EXPECT_EQ(form.ComboBoxAnimation->currentIndex(), -1);
    ASSERT_TRUE(form.ComponentsToSettings());
    // With nothing selected the former mode is not kept: saving replaces em_ExpoIn although the
    // combo was never touched.
    EXPECT_EQ(settings.DefaultAnimationMode, em_SineInOut);
}

TEST_F(FormSettingsTest, QualitySetsTheTextureClassAtOnceAndIsWritten) {
    // TextureQuality outlives the form, so the last round's value stays behind after the test; the
    // order ends on 1, the standard index.
    for (int index : {0, 2, 1}) {
        SCOPED_TRACE(index);
        TFormSettings form(h);
        form.ComboBoxQuality->setCurrentIndex(index);
        ASSERT_TRUE(form.ComponentsToSettings());
        EXPECT_EQ(TextureQuality.load(), index);
        EXPECT_EQ(storedQuality(), index);
    }
}

TEST_F(FormSettingsTest, LogoIsStoredAndTheNoticeShownOnlyForANonEmptyOne) {
    TFormSettings form(h);
    ASSERT_TRUE(form.ComponentsToSettings());
    // A logo without layers is stored as an empty string, which also keeps the notice from being
    // shown.
    EXPECT_EQ(settings.WatermarkData, "");
    EXPECT_EQ(calls.LogoNotices, 0);

    // Each step takes a new form, because a form loads the logo from the settings when it is
    // built.
    TFormSettings second(h);
    second.Watermark->AddTextClick();
    ASSERT_TRUE(second.ComponentsToSettings());
    EXPECT_NE(settings.WatermarkData, "");
    EXPECT_EQ(calls.LogoNotices, 1);
    TFormSettings third(h); // loads it back
    EXPECT_TRUE(third.Watermark->Canvas.HasBitmapLayers());
}

TEST_F(FormSettingsTest, SaveAppliesAndOneUndoRestoresTheShow) {
    buildShow({false, false, true});
    // 6 applies the new time to existing slides too, so that Undo has slides to restore and not
    // just the project defaults.
    calls.SlideTimeAnswer = 6;
    TFormSettings form(h);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Background->TypeClick(btGradient);
    typeInto(form.EditTimeLength, "9");
    form.ComboBoxAnimation->setCurrentIndex(2);
    QTest::mouseClick(form.ButtonPage[2], Qt::LeftButton);
    form.BackgroundTrans->TypeClick(btGradient);
    QTest::mouseClick(form.ButtonSave, Qt::LeftButton);
    EXPECT_EQ(form.result(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(backgroundOf(0)->BackgroundData.BackgroundType, btGradient);
    // Slide 1 is checked because the first slide gets 9 - 2 = 7, the same as its old time, and
    // would prove nothing.
    EXPECT_DOUBLE_EQ(show->GetItems(1)->mTimeLength, 9);
    EXPECT_TRUE(settings.BackgroundDataTransEnabled);
    // Changes from pages 1 and 3 share one record, so the single Undo below takes back slides,
    // layers and project defaults together.
    EXPECT_EQ(history->Count(), 1);

    history->Undo();
    EXPECT_EQ(backgroundOf(0)->BackgroundData.BackgroundType, btColor);
    EXPECT_DOUBLE_EQ(show->GetItems(1)->mTimeLength, 7);
    // The easing had moved to the combo's entry 2 with the save, so Undo has to reach into the
    // layers as well.
    EXPECT_EQ(show->GetItems(1)->GetItems(1)->mKeyFrames.animation.mMode, em_Linear);
    EXPECT_FLOAT_EQ(settings.DefaultTimeLength, 7);
    EXPECT_EQ(settings.DefaultBackgroundData.BackgroundType, btColor);
    EXPECT_FALSE(settings.BackgroundDataTransEnabled);
}

TEST_F(FormSettingsTest, ClosedQuestionKeepsTheDialogOpen) {
    buildShow({false});
    calls.SlideTimeAnswer = 2;
    TFormSettings form(h);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    typeInto(form.EditTimeLength, "9");
    QTest::mouseClick(form.ButtonSave, Qt::LeftButton);
    // ComponentsToSettings gives false after a closed question, and the window must then stay
    // open, so the user can save again or cancel.
    EXPECT_TRUE(form.isVisible());
    EXPECT_FLOAT_EQ(settings.DefaultTimeLength, 7);
}
