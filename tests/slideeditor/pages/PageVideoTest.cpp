/*
 * Runs the video page against a small generated clip on a real slide and checks the layer, the
 * undo steps and the dialogs the page asks for. Some tests click the controls and wait for the
 * delayed store; others call the page's handlers directly to get the result at once. Values that
 * the short clip cannot have, such as a length over an hour, are written into the layer under the
 * show lock, and the page is then reloaded or its handler called.
 */
#include "PagesFixture.h"

#include "engine/base/RenderContextIds.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "slideeditor/pages/PageEditing.h"
#include "slideeditor/pages/PageVideo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {

class PageVideoTest : public PagesFixture {
protected:
    // A two-second silent clip on a 20-second slide, selected, its page shown.
    TZelLayerVideo *openWithClip(const std::string &Name = "clip.mp4") {
        // The path is kept in the member, as the generator writes to it and the layer is created
        // from it. 20 frames at 10 a second make the two seconds.
        clip = path(Name);
        test_clips::makeClip(clip, {.width = 64, .height = 48, .frames = 20, .fps = 10});
        slide()->mTimeLength = 20;
        open();
        TLayer *layer = nullptr;
        {
            // The layer is added and selected under one lock, which ends before the wait for the
            // page. A failed add leaves layer null, and since the check below does not stop the
            // function, the caller can get null back.
            auto lock = LockShow(SlideContainer.get());
            layer = AddVideoLayer(kSlideEditorContext, slide(), clip, fpmFit, nullptr, 1);
            if (layer)
                slide()->setSelected(slide()->IndexOf(layer));
        }
        EXPECT_NE(layer, nullptr);
        editor->mSelectedUpdate = 1;
        EXPECT_TRUE(waitFor([&] {
            return editor->PageControlLayers->currentWidget() == editor->LayerPage("PageVideo");
        }));
        page = editor->findChild<TPageVideo *>();
        return dynamic_cast<TZelLayerVideo *>(layer);
    }
    // Casts the present selection at each call, so it also finds the layer that stands there after
    // an undo.
    TZelLayerVideo *video() const { return dynamic_cast<TZelLayerVideo *>(selected()); }

    std::string clip;
    TPageVideo *page = nullptr;
};

TEST_F(PageVideoTest, StartModesStoreTheirBeginAndTheFirstSlideHasNoTransitionIn) {
    openWithClip();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->PanelVideoStartTime->isVisibleTo(page));
    const int steps = editor->HistoryManager->Count();
    page->ComboBoxVideoStart->setCurrentIndex(1);
    // The handler is called by hand so that its effect is there without waiting. It compares with
    // the stored mode, so calling it again for the same choice adds no step.
    page->ComboBoxVideoStartChange();
    EXPECT_EQ(video()->BeginPositionMode, 1);
    EXPECT_EQ(video()->mBegin, 0) << "the first slide";
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    page->ComboBoxVideoStartChange();
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1) << "the same mode records nothing";

    page->ComboBoxVideoStart->setCurrentIndex(2);
    page->ComboBoxVideoStartChange();
    EXPECT_TRUE(page->PanelVideoStartTime->isVisibleTo(page));
    // Mode 2 keeps the begin that mode 1 stored, which is 0 on this first slide.
    EXPECT_EQ(page->EditVideoStart->text(), "0 сек.");
    page->EditVideoStart->setText("2,5");
    page->ComponentsToVideo();
    EXPECT_FLOAT_EQ(video()->mBegin, 2.5f) << "a comma is a decimal point too";
}

TEST_F(PageVideoTest, ABurstIsOneStepAndASilentClipKeepsItsSoundFlag) {
    TZelLayerVideo *layer = openWithClip();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->mIsSound);
    EXPECT_FALSE(page->CheckBoxVideoMute->isEnabled());
    const bool sound = layer->mSound;
    const int steps = editor->HistoryManager->Count();
    page->CheckBoxVideoRepeat->click();
    page->ComboBoxVideoGroup->setCurrentIndex(2);
    // setChecked() works on a disabled box too, since Qt blocks only the user's input. The store
    // therefore has to look at whether the box is enabled, or a silent clip would change its sound
    // flag.
    page->CheckBoxVideoMute->setChecked(!page->CheckBoxVideoMute->isChecked());
    ASSERT_TRUE(waitForSteps(steps + 1));
    settle();
    EXPECT_EQ(editor->HistoryManager->Count(), steps + 1);
    EXPECT_TRUE(video()->mPovtor);
    EXPECT_EQ(video()->GroupID, 2);
    EXPECT_EQ(video()->mSound, sound) << "the mute box is disabled";
    // The editor's tick enables the undo button for the new step, as the user sees it.
    ASSERT_TRUE(waitFor([&] { return editor->ButtonUndo->isEnabled(); }));
    editor->ButtonUndo->click();
    EXPECT_FALSE(video()->mPovtor);
    EXPECT_TRUE(waitFor([&] { return !page->CheckBoxVideoRepeat->isChecked(); }));
}

TEST_F(PageVideoTest, ALongCutOffersTheSlideItsLengthAndAShortOneDoesNot) {
    openWithClip();
    {
        auto lock = LockShow(SlideContainer.get());
        // The clip has only two seconds. These lengths are set by hand to allow cuts longer than
        // five seconds on the 20-second slide.
        video()->mMaxLength = 30;
        video()->mLength = 30;
    }
    const int steps = editor->HistoryManager->Count();
    EXPECT_FALSE(page->ButtonCutVideoClick()) << "cancelled";
    ASSERT_EQ(dialogs.Cuts.size(), 1u);
    EXPECT_EQ(dialogs.Cuts[0].Title, "Обрезать видео");
    // The dialog works in microseconds: 30 seconds are 30000000.
    EXPECT_EQ(dialogs.Cuts[0].Max, 30000000);
    EXPECT_EQ(dialogs.Cuts[0].End, 30000000);
    EXPECT_EQ(editor->HistoryManager->Count(), steps);

    // From 4 to 8 seconds gives a start of 4 and a length of 4, which is below the five seconds
    // needed for the question about the slide.
    dialogs.CutAnswers = {{4000000, 8000000}};
    EXPECT_TRUE(page->ButtonCutVideoClick());
    EXPECT_FLOAT_EQ(video()->mStartPosition, 4);
    EXPECT_FLOAT_EQ(video()->mLength, 4);
    EXPECT_EQ(afterCutShown, 0) << "four seconds are too short";

    // 1 accepts the new slide length. The cut from 1 to 13 seconds is 12 long, over five and under
    // the slide's 20, so the question appears.
    afterCutAnswer = 1;
    dialogs.CutAnswers = {{1000000, 13000000}};
    EXPECT_TRUE(page->ButtonCutVideoClick());
    EXPECT_EQ(dialogs.Cuts.back().Begin, 4000000) << "the dialog starts from the stored cut";
    EXPECT_FLOAT_EQ(video()->mLength, 12);
    EXPECT_EQ(afterCutShown, 1);
    EXPECT_EQ(editor->EditDurationSlide->text(), "12");
    // The edit shows 12 at once, but the slide takes the length over later, so this is waited for.
    EXPECT_TRUE(waitFor([&] { return std::abs(slide()->mTimeLength - 12) < 1e-6; }));
}

TEST_F(PageVideoTest, TheClipLengthShowsHoursPastAnHourAndLeavingTheStartReloads) {
    openWithClip();
    EXPECT_EQ(page->LabelVideoFilename->text(), "clip.mp4");
    {
        auto lock = LockShow(SlideContainer.get());
        video()->mMaxLength = 3700;
        video()->BeginPositionMode = 2;
        video()->mBegin = 3;
    }
    // The fields were changed behind the page's back, so the labels are right only after a load.
    page->Editing->Load();
    EXPECT_EQ(page->LabelVideoDuration->text(), "1:01:40.000");
    page->EditVideoStart->setText("abc");
    // The event is sent by hand, so the test does not depend on the window really having the
    // focus. The text is no number, so leaving the edit brings back the stored 3 seconds.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(page->EditVideoStart, &leave);
    EXPECT_TRUE(waitFor([&] { return page->EditVideoStart->text() == "3 сек."; }));
}

TEST_F(PageVideoTest, ALongClipNameEndsInAnEllipsisWithinItsLabel) {
    const std::string name = "testclip_3s_with_a_long_name.mp4";
    openWithClip(name);
    ASSERT_NE(page, nullptr);
    const QLabel *label = page->LabelVideoFilename;
    const QString shown = label->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its last character, the ellipsis, the shown text must be the unchanged start of the
    // name.
    EXPECT_TRUE(QString::fromStdString(name).startsWith(shown.chopped(1)));
    // Measured with the label's own font, as the number of characters that fit depends on it. The
    // whole name remains readable in the tooltip.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->width());
    EXPECT_EQ(label->toolTip().toStdString(), name);
}

} // namespace
