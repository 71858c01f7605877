/*
 * Drives the photo filter dialog as a user would, with slider moves, check marks, mouse clicks and
 * resets, then compares its widgets, the filters in its EffectsManager and the pixels of its
 * preview. Each test starts from a small photo written to a scratch folder, and stored filter
 * strings are made from a set of controls instead of being spelled out. Two paths to the preview
 * are kept apart: a slider move waits for a timer, while a check mark or a chosen picture rebuilds
 * before the call returns. Tests therefore count redraws from a number taken after opening and
 * look at PreviewPending to tell which path ran.
 */
#include "KalvarisPaths.h"
#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"
#include "tests/support/WidgetTestApp.h"

#include "layers/EffectsAndCropData.h"
#include "slideeditor/FormEffects.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A photo of 64 x 48 (or a multiple): a colour ramp on the left, a hard white-black edge on the
// right, so that every filter changes some pixel.
QImage samplePhoto(int scale = 1) {
    // RGB32 keeps every pixel opaque, so the tests can compare whole values such as 0xFFFFFFFF,
    // alpha included.
    QImage photo(64 * scale, 48 * scale, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            // Whole division makes blocks of scale x scale equal pixels: at scale 5, x 160 to 164
            // all give u = 32, the first white column. The ramp stays within a byte, as u = 31
            // gives red 248 and v = 47 gives green 20.
            const int u = x / scale, v = y / scale;
            photo.setPixel(
                x, y, u < 32 ? qRgb(u * 8, 255 - v * 5, 90) : (u < 48 ? 0xFFFFFFFF : 0xFF000000));
        }
    return photo;
}

// The cast to a reference throws std::bad_cast when the sheet holds another filter type, so a
// wrong pairing fails the test instead of reading wrong fields.
template <class T> T &filter(TFormEffects &form, TFilterSheet sheet) {
    return dynamic_cast<T &>(*form.EffectsManager.GetEffect(sheet));
}

class FormEffectsTest : public ScratchFolderTest {
protected:
    // The base class runs first because path() is needed for the photo, and the application must
    // exist before a test builds its first widget. A failed save here keeps the test body from
    // running.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        photoFile = path("photo.png");
        ASSERT_TRUE(samplePhoto().save(QString::fromStdString(photoFile)));
    }

    // A dialog for the photo with the given filter string, shown.
    std::unique_ptr<TFormEffects> open(const std::string &filters = "") {
        auto form = std::make_unique<TFormEffects>(dialogs);
        TEffectsAndCropData data;
        data.FileName = photoFile;
        data.EffectsData = filters;
        form->SetEffectsAndCropData(data);
        form->show();
        // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
        // void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // A filter string made from controls.
    static std::string filterString(const TFilterControls &controls) {
        // Writes through the same conversion and manager types as the program, so a test names
        // control values and stays independent of the string's format.
        TEffectsManager manager;
        ControlsToFilters(controls, manager);
        return manager.SaveToString();
    }

    // Reads only the mark in the list, whose rows follow the sheet numbers. Whether the filter
    // itself is on is a separate question, asked through filter<T>().Enabled.
    static bool checked(const TFormEffects &form, TFilterSheet sheet) {
        return form.ListBoxEffects()->item(sheet)->checkState() == Qt::Checked;
    }

    TempSettingsFile settings;
    TScriptedUserDialogs dialogs;
    std::string photoFile;
};

TEST_F(FormEffectsTest, OpensWithThePictureAndTheFirstSheet) {
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Фото фильтры"));
    EXPECT_EQ(form->PageControlEffects()->currentIndex(), 0);
    EXPECT_EQ(form->LabelTitleParams()->text(),
              QStringLiteral("Параметры: Яркость, контраст, насыщенность"));
    EXPECT_EQ(form->PreviewBitmap().Width(), 64);
    // Column 40 lies in the white band, 32 to 47.
    EXPECT_EQ(form->PreviewBitmap().ToQImage().pixel(40, 10), 0xFFFFFFFFu); // no filter on
    form->ListBoxEffects()->setCurrentRow(fsMosaic);
    EXPECT_EQ(form->PageControlEffects()->currentIndex(), fsMosaic);
    EXPECT_EQ(form->LabelTitleParams()->text(), QStringLiteral("Параметры: Мозаика"));
}

TEST_F(FormEffectsTest, StoredFiltersSetTheControls) {
    TFilterControls stored;
    stored.Checked[fsBrightnessContrast] = stored.Checked[fsMosaic] = true;
    stored.Brightness = 154; // brightness 100
    stored.MosaicContour = 3;
    stored.MosaicShape = 1;
    // Pictures count from 0, so 2 is the button named ButtonVignette3. The vignette's own mark
    // stays off in the stored data, to show that a value alone does not switch its filter on.
    stored.VignettePicture = 2;
    auto form = open(filterString(stored));
    EXPECT_EQ(form->Slider("TrackBarBrightness")->value(), 154);
    EXPECT_EQ(form->Slider("TrackBarMosaicContour")->value(), 3);
    EXPECT_TRUE(form->Radio("ButtonMosaicSquare")->isChecked());
    EXPECT_TRUE(form->Radio("ButtonVignette3")->isChecked());
    EXPECT_TRUE(checked(*form, fsMosaic));
    EXPECT_FALSE(checked(*form, fsVignette)); // loading checks nothing by itself
    EXPECT_FALSE(form->PreviewPending());
}

TEST_F(FormEffectsTest, MovingTheBlurSliderChecksBlurAndRedrawsAfterTheDelay) {
    auto form = open();
    const int redraws = form->PreviewRedraws();
    form->Slider("TrackBarBlur")->setValue(30);
    form->Slider("TrackBarBlur")->setValue(40);
    EXPECT_TRUE(checked(*form, fsBlur));
    EXPECT_EQ(form->ListBoxEffects()->item(fsBlur)->text(), QStringLiteral("Размытие"));
    EXPECT_TRUE(form->PreviewPending());
    EXPECT_EQ(form->findChild<QTimer *>()->interval(), 200);
    EXPECT_EQ(form->PreviewRedraws(), redraws); // nothing yet
    // Waiting runs the event loop, which the timer needs in order to fire. Until here no events
    // were processed, so the two moves could not have been drawn separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PreviewRedraws() > redraws; }));
    EXPECT_EQ(form->PreviewRedraws(), redraws + 1); // both moves in one rebuild
    EXPECT_TRUE(filter<TBlurEffect>(*form, fsBlur).Enabled);
    EXPECT_EQ(filter<TBlurEffect>(*form, fsBlur).BlurValue, 40);
    // Column 47 is the last white one beside the black from 48 on. Unblurred it would be exactly
    // 255; a blur mixes both sides into a grey strictly between the limits.
    const QRgb nearEdge = form->PreviewBitmap().ToQImage().pixel(47, 24);
    EXPECT_GT(qGray(nearEdge), 0);
    EXPECT_LT(qGray(nearEdge), 255);
}

TEST_F(FormEffectsTest, UncheckingAFilterRedrawsAtOnceWithoutIt) {
    TFilterControls stored;
    stored.Checked[fsNegative] = true;
    auto form = open(filterString(stored));
    // White turned into its negative, which proves that the stored filter was applied on opening.
    EXPECT_EQ(form->PreviewBitmap().ToQImage().pixel(40, 10), 0xFF000000u);
    const int redraws = form->PreviewRedraws();
    form->ListBoxEffects()->item(fsNegative)->setCheckState(Qt::Unchecked); // as a click does
    EXPECT_EQ(form->PreviewRedraws(), redraws + 1);
    EXPECT_FALSE(form->PreviewPending());
    EXPECT_FALSE(filter<TNegativeEffect>(*form, fsNegative).Enabled);
    EXPECT_EQ(form->PreviewBitmap().ToQImage().pixel(40, 10), 0xFFFFFFFFu);
}

TEST_F(FormEffectsTest, DoubleClickTogglesTheCheckMark) {
    auto form = open();
    QListWidget *list = form->ListBoxEffects();
    list->setCurrentRow(fsGrayScale);
    // The rectangle is in viewport coordinates, so the clicks below go to the viewport and not to
    // the list itself.
    const QRect row = list->visualItemRect(list->item(fsGrayScale));
    int doubles = 0;
    QObject::connect(list, &QListWidget::itemDoubleClicked, [&] { ++doubles; });
    // The first click of a double click reaches the view on its own, as from a real mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(doubles, 1);
    EXPECT_TRUE(checked(*form, fsGrayScale));
    EXPECT_TRUE(filter<TGrayScaleEffect>(*form, fsGrayScale).Enabled);
    // A second double click must take the mark away again, so the action is a toggle and not just
    // a way to switch on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_FALSE(checked(*form, fsGrayScale));
}

TEST_F(FormEffectsTest, VignetteResetGivesFullOpacityNormalSizeAndTheFirstPicture) {
    TFilterControls stored;
    // All three values differ from what the reset gives, so each expectation below can only hold
    // if the button changed it.
    stored.VignettePicture = 2;
    stored.VignetteOpacity = 60;
    stored.VignetteSize = 90;
    auto form = open(filterString(stored));
    form->PageControlEffects()->setCurrentIndex(fsVignette);
    QTest::mouseClick(form->Button("ButtonClearVignette"), Qt::LeftButton);
    EXPECT_EQ(form->Slider("TrackBarVignetteOpacity")->value(), 255);
    EXPECT_EQ(form->Slider("TrackBarVignetteSize")->value(), 100);
    EXPECT_TRUE(form->Radio("ButtonVignette1")->isChecked());
    EXPECT_TRUE(checked(*form, fsVignette));
    // The frame stands 3 pixels left of and above the chosen picture, so it must have moved from
    // the third picture to the first.
    EXPECT_EQ(form->VignetteFrame()->pos(), form->Picture("ImageVignette1")->pos() - QPoint(3, 3));
    const auto &vignette = filter<TVignetteEffect>(*form, fsVignette);
    EXPECT_EQ(vignette.MaskFile, VignetteMaskFile(0)); // the picture rebuilt at once
    EXPECT_EQ(vignette.Opacity, 255);
    EXPECT_EQ(vignette.Scale, 100);
}

TEST_F(FormEffectsTest, ResetOfBrightnessAndHueSheetsZeroesTheirSliders) {
    TFilterControls stored;
    stored.Brightness = 100;
    stored.Contrast = 20;
    stored.Hue = 45;
    auto form = open(filterString(stored));
    // This sheet is the one shown on opening, so its button can be clicked straight away; the hue
    // sheet has to be brought to the front first.
    QTest::mouseClick(form->Button("ButtonClearBCS"), Qt::LeftButton);
    form->PageControlEffects()->setCurrentIndex(fsHueLightness);
    QTest::mouseClick(form->Button("ButtonClearHSL"), Qt::LeftButton);
    for (const char *name : {"TrackBarBrightness", "TrackBarContrast", "TrackBarHue"})
        EXPECT_EQ(form->Slider(name)->value(), 0) << name;
    EXPECT_TRUE(checked(*form, fsBrightnessContrast));
    EXPECT_TRUE(checked(*form, fsHueLightness));
    // Unlike the vignette reset, this one leaves the preview to the timer.
    EXPECT_TRUE(form->PreviewPending());
}

TEST_F(FormEffectsTest, ChoosingATexturePictureSwitchesItsFilterOnAtOnce) {
    auto form = open();
    form->ListBoxEffects()->setCurrentRow(fsOldPhoto);
    const int redraws = form->PreviewRedraws();
    QTest::mouseClick(form->Picture("ImageMask3"), Qt::LeftButton);
    EXPECT_TRUE(form->Radio("ButtonMask3")->isChecked());
    EXPECT_TRUE(checked(*form, fsOldPhoto));
    // The click changes both a radio button and a check mark, yet the picture is rebuilt only
    // once.
    EXPECT_EQ(form->PreviewRedraws(), redraws + 1);
    // Mask files count from 0 and the buttons from 1: ButtonMask3 goes with file 2, ButtonMask5
    // with file 4.
    EXPECT_EQ(filter<TOldPhotoEffect>(*form, fsOldPhoto).MaskFile, OldPhotoMaskFile(2));
    QTest::mouseClick(form->Radio("ButtonMask5"), Qt::LeftButton);
    EXPECT_EQ(filter<TOldPhotoEffect>(*form, fsOldPhoto).MaskFile, OldPhotoMaskFile(4));
}

TEST_F(FormEffectsTest, ApplyWithinTheDelayKeepsTheChange) {
    auto form = open();
    form->Slider("TrackBarPixelize")->setValue(8);
    ASSERT_TRUE(form->PreviewPending());
    // Clicked while the slider's change still waits for the timer. Accepting must carry the value
    // into the filters itself, or the caller would get them without the pixelizing.
    QTest::mouseClick(form->Button("ButtonSave"), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->PreviewPending());
    EXPECT_TRUE(filter<TPixelizedEffect>(*form, fsPixelize).Enabled);
    EXPECT_EQ(filter<TPixelizedEffect>(*form, fsPixelize).BlocksCount, 8);
}

TEST_F(FormEffectsTest, CancelLeavesTheResultRejected) {
    auto form = open();
    QTest::mouseClick(form->Button("ButtonCancel"), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(FormEffectsTest, WithoutAPictureTheControlsStillWork) {
    TFormEffects form(dialogs);
    TEffectsAndCropData missing;
    // No such file was written, so the dialog has nothing to draw.
    missing.FileName = path("gone.jpg");
    form.SetEffectsAndCropData(missing);
    form.Slider("TrackBarBlur")->setValue(50);
    form.ListBoxEffects()->item(fsNegative)->setCheckState(Qt::Checked);
    EXPECT_EQ(form.PreviewRedraws(), 0);
    EXPECT_TRUE(form.PreviewBitmap().Empty());
    // No wait comes before these checks: the filters must have taken over the controls, slider
    // included, by the time the check mark is set, even though no preview was built.
    EXPECT_TRUE(form.EffectsManager.GetEffect(fsNegative)->Enabled);
    EXPECT_EQ(filter<TBlurEffect>(form, fsBlur).BlurValue, 50);
}

TEST_F(FormEffectsTest, TheWindowSizeIsRemembered) {
    {
        // The block destroys the first dialog before the second is built, so the size can only
        // have come through the settings. The second has it right from its constructor, without
        // being shown.
        auto form = open();
        form->resize(950, 610);
    }
    TFormEffects again(dialogs);
    EXPECT_EQ(again.size(), QSize(950, 610));
}

TEST_F(FormEffectsTest, TheVideoLessonOpensThroughTheUserDialogs) {
    {
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("WebLinks_Lessons", "https://example.org/lessons");
    }
    auto form = open();
    QTest::mouseClick(form->Button("ButtonVideo"), Qt::LeftButton);
    // Fatal, because the next lines read element 0.
    ASSERT_EQ(dialogs.Addresses.size(), 1u);
    EXPECT_EQ(dialogs.Addresses[0], TFormEffects::VideoLessonAddress());
    EXPECT_TRUE(dialogs.Addresses[0].starts_with("https://"));
}

// One picture of the dialog per sheet, its filter switched on, for a look by eye.
TEST_F(FormEffectsTest, GalleryOfEverySheet) {
    // Replaces the small photo from SetUp with one of 320 x 240, so it has to happen before the
    // dialog opens.
    ASSERT_TRUE(samplePhoto(5).save(QString::fromStdString(photoFile))); // blocks of pixels show
    auto form = open();
    for (int sheet = 0; sheet < fsCount; ++sheet) {
        form->ListBoxEffects()->setCurrentRow(sheet);
        // Taken with every filter off, as each round ends by removing its own mark. The rebuild
        // after checking is immediate, so the two pictures can be compared without a wait.
        const QImage before = form->PreviewBitmap().ToQImage();
        form->ListBoxEffects()->item(sheet)->setCheckState(Qt::Checked);
        // At 0 these change nothing.
        if (sheet != fsBrightnessContrast && sheet != fsHueLightness) {
            EXPECT_NE(form->PreviewBitmap().ToQImage(), before) << "sheet " << sheet;
        }
        EXPECT_TRUE(form->grab().save(
            QStringLiteral(KALVARIS_BUILD_DIR "/gallery-photo-filters-%1.png").arg(sheet)));
        form->ListBoxEffects()->item(sheet)->setCheckState(Qt::Unchecked);
    }
}

} // namespace
