/*
 * Drives the photo page through its widgets in an opened editor and compares the selected layer,
 * its key frames and the undo history. Edits in the page's controls are stored later by a timer, a
 * burst of them as one step, while the zoom, turn and mask buttons and the confirmed dialogs
 * record their step at once. The tests therefore note the step count first, act, and wait or
 * settle only where a timer is involved. Dialogs are answered from queues filled beforehand, and
 * their requests are kept for checking; an empty queue counts as a cancel.
 */
#include "PagesFixture.h"

#include "engine/show/KeyFrames.h"
#include "layers/ZelOpenGLLayers.h"
#include "slideeditor/pages/LayerCommands.h"
#include "slideeditor/pages/LayerMaskControls.h"
#include "slideeditor/pages/PagePhoto.h"
#include "slideeditor/pages/ReflectionControls.h"
#include "slideeditor/pages/ShadowBorderControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

class PagePhotoTest : public PagesFixture {
protected:
    // Leaves the photo selected, its page shown and no store pending. The checks are EXPECT and
    // not ASSERT because a fatal assertion cannot be used in a function that returns a value, so a
    // caller can still get a null layer or page.
    TZelLayerImage *openWithPhoto() {
        open();
        editor->AddPhotos(host.pictures);
        auto *layer = dynamic_cast<TZelLayerImage *>(selected());
        EXPECT_NE(layer, nullptr);
        EXPECT_TRUE(waitFor([&] {
            return editor->PageControlLayers->currentWidget() == editor->LayerPage("PagePhoto");
        }));
        page = editor->findChild<TPagePhoto *>();
        // The page's own loading may leave a store pending: a value a test then writes straight
        // into a key frame would be overwritten by what the controls still show.
        settle();
        return layer;
    }
    // Casts the present selection at each call, so after an undo or a change of selection a test
    // reads the layer that is selected now and not one it remembered.
    TZelLayerImage *photoLayer() const { return dynamic_cast<TZelLayerImage *>(selected()); }
    // Reads from the selected layer at the moment of the call. A layer has to be selected, as the
    // pointer is used unchecked.
    double frameValue(int frame, TKeyFrameValues id) const {
        return selected()->mKeyFrames.GetItems(frame)->KeyFrameValue[size_t(id)];
    }

    // Null until openWithPhoto() has run.
    TPagePhoto *page = nullptr;
};

TEST_F(PagePhotoTest, ABurstOfEditsIsOneUndoStepAndUndoReloadsThePage) {
    openWithPhoto();
    ASSERT_NE(page, nullptr);
    // Counted after the page has settled, so steps that come from opening and loading are not
    // taken for the test's own.
    const int steps = editor->HistoryManager->Count();
    page->Reflection->CheckBox->click();
    // The lowest bar position is the far end of the size scale: 0% is stored as a gradient of -2,
    // which is checked below.
    page->Reflection->BarSize->setValue(0); // writes "0%" into the size edit
    page->Reflection->EditAlpha->setText("50%");
    page->ComboBoxPhotoGroup->setCurrentIndex(3);
    ASSERT_TRUE(waitForSteps(steps + 1));
    // The wait above only proves that a first step came. Settling gives a second one time to
    // appear, so the equality below really means one step for the four edits.
    settle();
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1) << "one step for the burst";
    TZelLayerImage *layer = photoLayer();
    EXPECT_TRUE(layer->mReflection);
    EXPECT_DOUBLE_EQ(layer->mReflectionGradient, -2);
    EXPECT_DOUBLE_EQ(layer->mReflectionAlpha, 0.5);
    EXPECT_EQ(layer->GroupID, 3);
    EXPECT_TRUE(page->Reflection->EditSize->isEnabled()) << "the load routine followed";
    EXPECT_EQ(page->Reflection->EditAlpha->text(), "50%");

    editor->ButtonUndo->click();
    // The layer is restored within the click, so it is checked directly. The controls follow
    // later, hence the waitFor below.
    EXPECT_FALSE(photoLayer()->mReflection);
    EXPECT_EQ(photoLayer()->GroupID, 0);
    EXPECT_TRUE(waitFor([&] { return !page->Reflection->CheckBox->isChecked(); }))
        << "the page shows the restored layer";
    EXPECT_EQ(page->ComboBoxPhotoGroup->currentIndex(), 0);
    EXPECT_FALSE(page->Reflection->EditSize->isEnabled());
}

// The flag and the mode are stored apart: unchecking clears mRenderModeEnabled and leaves
// mRenderMode alone, so checking again can bring back the mode used before.
TEST_F(PagePhotoTest, GlowBoxesMirrorOneModeAndStoreAfterTheirInterval) {
    openWithPhoto();
    auto *box = find<QCheckBox>("CheckBoxRenderModePhoto");
    const int steps = editor->HistoryManager->Count();
    box->click();
    ASSERT_TRUE(waitForSteps(steps + 1));
    EXPECT_TRUE(photoLayer()->mRenderModeEnabled);
    EXPECT_EQ(photoLayer()->mRenderMode, 1) << "a box without a mode takes the additive one";
    box->click();
    ASSERT_TRUE(waitForSteps(steps + 2));
    EXPECT_FALSE(photoLayer()->mRenderModeEnabled);
    EXPECT_EQ(photoLayer()->mRenderMode, 1) << "the mode stays for the next time";
}

TEST_F(PagePhotoTest, HelpOkOpensTheLightLeakGalleryAndCancelAddsNothing) {
    openWithPhoto();
    const int layers = slide()->Count(), steps = editor->HistoryManager->Count();
    find<QPushButton>("ButtonHelpRenderMode1")->click();
    EXPECT_TRUE(dialogs.Galleries.empty()) << "the help closed without OK";
    // Lets the help count as closed with OK. No gallery answer is queued, so the gallery opens and
    // is cancelled, and neither a layer nor a step may result.
    helpAnswer = true;
    find<QPushButton>("ButtonHelpRenderMode1")->click();
    ASSERT_EQ(dialogs.Galleries.size(), 1u);
    EXPECT_EQ(dialogs.Galleries[0].Folder, "Images\\Sunlight");
    EXPECT_FALSE(dialogs.Galleries[0].ShowOpenFile);
    EXPECT_EQ(slide()->Count(), layers) << "the gallery was cancelled";
    EXPECT_EQ(editor->HistoryManager->Count(), steps);
}

TEST_F(PagePhotoTest, ZoomAndQuarterTurnsAreOneStepEachEvenAtTheLimit) {
    openWithPhoto();
    TKeyFrame *frame = selected()->mKeyFrames.GetItems(0);
    // The buttons work on the current key frame, so frame 0 is made current before its values are
    // read back.
    selected()->mKeyFrames.SetCurrent(0);
    // 80 is the upper limit of the zoom, so the next zoom in must leave the value as it is.
    frame->KeyFrameValue[KeyFrameValueScaleX] = 80;
    frame->KeyFrameValue[KeyFrameValueAngleOXY] = 45;
    // The boxes show the values too: an edit still pending stores what they show.
    editor->KeyFrameToComponents();
    const int steps = editor->HistoryManager->Count();
    find<QPushButton>("ButtonImageZoomInPhoto")->click();
    EXPECT_EQ(frameValue(0, KeyFrameValueScaleX), 80) << "at the limit";
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1) << "the step is still recorded";
    // From 45 degrees the quarter truncates to 0 and one turn back gives -90. The opposite button
    // then goes from quarter -1 to 0. Neither turn just adds 90 to the angle, which would give -45
    // and 45.
    find<QPushButton>("ButtonRotateImage1Photo")->click();
    EXPECT_EQ(frameValue(0, KeyFrameValueAngleOXY), -90);
    find<QPushButton>("ButtonRotateImage2Photo")->click();
    EXPECT_EQ(frameValue(0, KeyFrameValueAngleOXY), 0);
    // Three clicks make three steps, the zoom that changed nothing included. There is no wait, as
    // these buttons record at once.
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 3);
    EXPECT_TRUE(editor->IsModified);
}

TEST_F(PagePhotoTest, AMaskIsChosenReplacedOnlyByAnotherFileAndClearedInEveryKeyFrame) {
    openWithPhoto();
    const std::string mask = picture("mask.png", 200);
    auto *controls = page->Mask;
    ASSERT_TRUE(controls->LabelNoMask->isVisibleTo(controls));
    const int steps = editor->HistoryManager->Count();

    // A nullopt answer stands for a cancelled gallery: no step and no mask.
    dialogs.GalleryAnswers = {std::nullopt};
    controls->ButtonSelect->click();
    EXPECT_EQ(editor->HistoryManager->Count(), steps) << "cancelled";
    EXPECT_TRUE(photoLayer()->mMaskId.empty());

    dialogs.GalleryAnswers = {mask};
    controls->ButtonSelect->click();
    EXPECT_EQ(dialogs.Galleries.back().Folder, "Masks");
    EXPECT_TRUE(dialogs.Galleries.back().ShowOpenFile);
    ASSERT_FALSE(photoLayer()->mMaskId.empty());
    EXPECT_EQ(photoLayer()->mMaskWidth, 32u);
    EXPECT_EQ(TLayerCommands::MaskPath(*photoLayer()), mask);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);

    // Choosing the file already in use must not record a step, otherwise undo would have a step
    // with no visible effect.
    dialogs.GalleryAnswers = {mask};
    controls->ButtonSelect->click();
    EXPECT_EQ(dialogs.Galleries.back().Preset, mask) << "the gallery opens on the mask in use";
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1) << "the same file changes nothing";

    // A second key frame is needed to show that clearing reaches all of them and not just the
    // current one. Both get an off-centre mask position, so the 0.5 expected below cannot be a
    // leftover.
    editor->ButtonAddKeyFrameClick();
    for (int i = 0; i < selected()->mKeyFrames.Count(); ++i) {
        selected()->mKeyFrames.GetItems(i)->KeyFrameValue[KeyFrameValueMaskPosX] = 0.1;
        selected()->mKeyFrames.GetItems(i)->KeyFrameValue[KeyFrameValueMaskPosY] = 0.8;
    }
    // The values above went straight into the key frames, so the page is told to refresh before
    // its Clear button is checked and used.
    editor->PropertyPagesChanged(selected());
    ASSERT_TRUE(controls->ButtonClear->isEnabled());
    controls->ButtonClear->click();
    EXPECT_TRUE(photoLayer()->mMaskId.empty());
    ASSERT_EQ(selected()->mKeyFrames.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frameValue(i, KeyFrameValueMaskPosX), 0.5) << i;
        EXPECT_EQ(frameValue(i, KeyFrameValueMaskPosY), 0.5) << i;
    }
}

TEST_F(PagePhotoTest, MaskSizeAndPositionFollowTheButtons) {
    openWithPhoto();
    selected()->mKeyFrames.SetCurrent(0);
    editor->KeyFrameToComponents();
    const double width = frameValue(0, KeyFrameValueMaskScaleX);
    page->Mask->ButtonLarger->click();
    // One click multiplies the scale by 1.08, the same factor as the zoom of the photo.
    EXPECT_DOUBLE_EQ(frameValue(0, KeyFrameValueMaskScaleX), width * 1.08);
    // Only the height is put at the lower limit. The button must then refuse the width too, since
    // shrinking one side alone would distort the mask.
    selected()->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueMaskScaleY] = 0.05;
    page->Mask->ButtonSmaller->click();
    EXPECT_DOUBLE_EQ(frameValue(0, KeyFrameValueMaskScaleX), width * 1.08) << "refused at 0.05";

    const QString x = editor->KeyFrameBoxes["EditMaskX"]->text();
    page->Mask->ButtonRight->click();
    // The box text loses its percent sign, moves by 5 and gets the sign back: from 50% a click to
    // the right gives 55%. Up subtracts 5, so the position grows downwards.
    EXPECT_EQ(editor->KeyFrameBoxes["EditMaskX"]->text(),
              QString::number(x.chopped(1).toInt() + 5) + "%");
    const QString y = editor->KeyFrameBoxes["EditMaskY"]->text();
    page->Mask->ButtonUp->click();
    EXPECT_EQ(editor->KeyFrameBoxes["EditMaskY"]->text(),
              QString::number(y.chopped(1).toInt() - 5) + "%");
}

TEST_F(PagePhotoTest, ReplacingThePhotoNeedsAnotherFile) {
    TZelLayerImage *layer = openWithPhoto();
    const int steps = editor->HistoryManager->Count();
    // One answer is used for each click: the first names the photo already in the layer, the
    // second cancels. Neither may record a step.
    dialogs.MediaAnswers = {photo, std::nullopt};
    find<QPushButton>("ButtonReplacePhoto")->click();
    find<QPushButton>("ButtonReplacePhoto")->click();
    EXPECT_EQ(editor->HistoryManager->Count(), steps) << "same file, then cancelled";

    // File names are compared with their case, so this counts as another file and does replace the
    // photo.
    const std::string other = picture("Photo.png", 60, 40, 40); // differs only in case
    dialogs.MediaAnswers = {other};
    find<QPushButton>("ButtonReplacePhoto")->click();
    // The pointer from before the replacement is still read here: the layer stays and only its
    // file name changes.
    EXPECT_EQ(layer->EffectsAndCropData.FileName, other);
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
}

TEST_F(PagePhotoTest, AGifShowsAnimationCaptionsWithoutGroupAndEffects) {
    const std::string gif = path("moving.gif");
    test_clips::makeGif(gif, 16, 16, 3, 100);
    openWithPhoto();
    EXPECT_TRUE(page->ComboBoxPhotoGroup->isVisibleTo(page));
    // Only now does the list hold the animation, so openWithPhoto() above has added a real photo
    // first. The slide then has both kinds to switch between.
    host.pictures = {gif};
    editor->AddPhotos(host.pictures);
    ASSERT_NE(dynamic_cast<TZelLayerGIF *>(selected()), nullptr);
    ASSERT_TRUE(waitFor([&] { return page->LabelTitlePhoto->text() == "Анимация:"; }));
    EXPECT_EQ(page->LabelTitlePhotoEffect->text(), "Эффекты для анимации:");
    EXPECT_FALSE(page->ComboBoxPhotoGroup->isVisibleTo(page));
    EXPECT_FALSE(page->PanelPhotoEffects->isVisibleTo(page));
    EXPECT_FALSE(page->PanelTitlePhotoEffects->isVisibleTo(page));

    editor->SelectListLayer(slide()->Count() - 2);
    // Finds the photo by its type, so the test does not depend on its place in the slide. Should
    // several match, the last one stays selected.
    for (int i = 0; i < slide()->Count(); ++i)
        if (dynamic_cast<TZelLayerImage *>(slide()->GetItems(i)))
            slide()->setSelected(i);
    editor->mSelectedUpdate = 1;
    ASSERT_TRUE(waitFor([&] { return page->LabelTitlePhoto->text() == "Фото:"; }));
    EXPECT_TRUE(page->ComboBoxPhotoGroup->isVisibleTo(page));
    EXPECT_TRUE(page->PanelPhotoEffects->isVisibleTo(page));
}

TEST_F(PagePhotoTest, ShadowOffsetAndColoursGoIntoTheSelectedKeyFrameInOneStep) {
    openWithPhoto();
    selected()->mKeyFrames.SetCurrent(0);
    editor->PropertyPagesChanged(selected());
    editor->KeyFrameToComponents();
    auto *controls = editor->findChild<TShadowBorderControls *>();
    ASSERT_NE(controls, nullptr);
    const double x = frameValue(0, KeyFrameValueShadowVecX);
    const double y = frameValue(0, KeyFrameValueShadowVecY);
    // The outline starts at 0% so that the colour choice below has something to show. The wait for
    // the timer keeps this edit's own step out of the count that follows.
    editor->KeyFrameBoxes["EditSizeBorder"]->setText("0%");
    ASSERT_TRUE(waitFor([&] { return !editor->TimerUpdateKeyFrame->isActive(); }));
    const int steps = editor->HistoryManager->Count();

    // Each click moves the shadow by 0.04: two on the first button lower Y by 0.08, one on the
    // fourth raises X by 0.04.
    controls->ButtonShadow1->click();
    controls->ButtonShadow1->click();
    controls->ButtonShadow4->click();
    // The low byte of the colour goes to ConturColorX, so 0x0000FF gives 1 there and 0 in
    // ConturColorY. The second answer cancels the shadow colour.
    dialogs.ColorAnswers = {0x0000FF, std::nullopt};
    controls->ShapeColorBorder->click();
    EXPECT_EQ(editor->KeyFrameBoxes["EditSizeBorder"]->text(), "1%")
        << "an outline colour on a single key frame shows the outline";
    controls->ShapeColorShadow->click(); // cancelled
    ASSERT_TRUE(waitForSteps(steps + 1));
    // Three offset clicks and one colour were made. After settling, the count must still be a
    // single step.
    settle();
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    // Compared with a tolerance because the offset is a sum of several inexact 0.04 steps.
    EXPECT_NEAR(frameValue(0, KeyFrameValueShadowVecY), y - 0.08, 1e-9);
    EXPECT_NEAR(frameValue(0, KeyFrameValueShadowVecX), x + 0.04, 1e-9);
    EXPECT_DOUBLE_EQ(frameValue(0, KeyFrameValueConturColorX), 1);
    EXPECT_DOUBLE_EQ(frameValue(0, KeyFrameValueConturColorY), 0);
}

TEST_F(PagePhotoTest, CropAndFiltersRecordAStepOnlyWhenConfirmed) {
    TZelLayerImage *layer = openWithPhoto();
    const int steps = editor->HistoryManager->Count();
    // The handlers are called directly for their result, which tells whether the dialog was
    // confirmed; a click would not return it. With nothing queued both come back false.
    EXPECT_FALSE(page->ButtonImageCropClick());
    ASSERT_EQ(dialogs.Crops.size(), 1u);
    EXPECT_EQ(dialogs.Crops[0].FileName, photo);
    EXPECT_FALSE(dialogs.Crops[0].AutoCrop);
    EXPECT_FALSE(page->ButtonImageEffectsClick());
    EXPECT_EQ(editor->HistoryManager->Count(), steps) << "both cancelled";

    // The left half in the second proportions item, with or without the automatic crop box.
    auto leftHalf = [&](bool autoCrop) {
        TCropRequest answer;
        answer.FileName = photo;
        answer.Crop = {0, 0, 0.5f, 1};
        answer.Proportions = 2;
        answer.AutoCrop = autoCrop;
        return answer;
    };
    dialogs.CropAnswers = {leftHalf(true)};
    EXPECT_TRUE(page->ButtonImageCropClick());
    EXPECT_EQ(layer->EffectsAndCropData.ImageCropSaveProportions, 2);
    EXPECT_FLOAT_EQ(layer->EffectsAndCropData.ImageCrop.Right, 0.5f);
    // The left half of a 64 x 48 photo is 32 x 48, so width by height is about 0.667.
    EXPECT_NEAR(layer->EffectsAndCropData.ImageProportions, 32.0 / 48.0, 1e-3)
        << "half of the 64 x 48 photo";
    // The crop is the same as before. Only the missing automatic box makes the proportions -1, so
    // that value must not be read as a ratio.
    dialogs.CropAnswers = {leftHalf(false)};
    EXPECT_TRUE(page->ButtonImageCropClick());
    EXPECT_EQ(layer->EffectsAndCropData.ImageProportions, -1);
    effectsAnswer = std::string();
    EXPECT_TRUE(page->ButtonImageEffectsClick());
    // Two confirmed crops and one confirmed filter dialog make three steps; the two cancelled
    // calls at the start add none.
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 3);
    EXPECT_TRUE(editor->IsModified);
}

// The page stores its edits late, so the selection can change in between. A pending edit must then
// be dropped and not written into whichever layer is selected when the timer fires.
TEST_F(PagePhotoTest, EditsNeverReachALayerSelectedBeforeTheTimerFired) {
    openWithPhoto();
    editor->AddPhotos(host.pictures);
    TLayer *second = selected();
    // Waits until the unchecked box is on show, so the click below switches the reflection on and
    // not off.
    ASSERT_TRUE(waitFor([&] { return !page->Reflection->CheckBox->isChecked(); }));
    const int steps = editor->HistoryManager->Count();
    page->Reflection->CheckBox->click();
    // The selection changes right after the click, with no wait in between, as otherwise the timer
    // could store the edit first and there would be nothing left to test.
    for (int i = 0; i < slide()->Count(); ++i)
        if (slide()->GetItems(i) != second && dynamic_cast<TZelLayerImage *>(slide()->GetItems(i)))
            slide()->setSelected(i);
    settle();
    EXPECT_EQ(editor->HistoryManager->Count(), steps);
    EXPECT_FALSE(photoLayer()->mReflection) << "the other photo kept its reflection";
}

} // namespace
