// What the main window's player leaves behind: a transition preview gives the slide, the show's
// length and the undo history back as they were; a play started after a seek with the position
// bar ends on the slide it started from; F9 pressed twice while the first start still saves
// starts the video maker once.

#include "tests/editor/StripWindowFixture.h"

#include <QLabel>
#include <QToolButton>

#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "engine/base/MyTimer.h"
#include "project/HistorySlideShow.h"

namespace {

class PlayerRoundTripsTest : public StripWindowTest {
protected:
    // Three photos as slides, the player's labels caught up with them.
    TMainForm &threeSlides() {
        TMainForm &window = started();
        window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
        EXPECT_EQ(SlideContainer->Count(), 3);
        EXPECT_TRUE(waitShownLength(window));
        return window;
    }
    // The length the player shows has caught up with the show's.
    static bool waitShownLength(TMainForm &Window) {
        return QTest::qWaitFor(
            [&] {
                return Window.ActionsOpenGL->mUpdateSlides.load() == 0 &&
                       std::abs(Window.ActionsOpenGL->mAllTime - SlideContainer->mAllTime) < 1e-9;
            },
            10000);
    }
    void selectOnly(int Cell) {
        form->TimeLine->DeselectAll(-1);
        form->TimeLine->SelectFrame(Cell, true, true);
    }
    // Played to its end: the player stopped by itself (slow machines take longer).
    bool waitPlayEnded() {
        return QTest::qWaitFor(
            [this] {
                return !form->ActionsOpenGL->IsPlaying() &&
                       !form->ActionsTransitions->PlayTransitionsTimerRunning();
            },
            60000);
    }
};

// "Убрать эффект", then a click on a catalogue thumbnail: the preview plays the entry with the
// removed transition's former length, and at its end the slide has no transition again, the show
// its length, and the history no new step. A double click applies the entry; one undo gives back
// the removed transition, not the previewed length.
TEST_F(PlayerRoundTripsTest, APreviewLeavesARemovedTransitionRemoved) {
    TMainForm &window = threeSlides();
    selectOnly(1);
    trigger("ItemClearTransition");
    TSlide *slide = SlideContainer->GetItems(1);
    ASSERT_DOUBLE_EQ(slide->mAnimationLength, 0);
    ASSERT_GT(slide->mLastAnimationLength, 0.5);
    ASSERT_TRUE(waitShownLength(window));
    const double showLength = window.ActionsOpenGL->mAllTime;
    const QString lengthLabel = window.LabelTime2->text();
    const int steps = window.ActionsProject->HistoryManager->Count();

    TThumbnailView &view = shownTransitions();
    ASSERT_GT(view.Count(), 5);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, thumbnailCentre(view, 5));
    EXPECT_EQ(window.ActionsTransitions->PreviosSlide, slide) << "the preview plays on slide 1";
    EXPECT_GT(slide->mAnimationLength, 0.5) << "with the transition's former length";
    ASSERT_TRUE(waitPlayEnded());

    EXPECT_DOUBLE_EQ(slide->mAnimationLength, 0);
    EXPECT_EQ(slide->mAnimation, saEmpty);
    EXPECT_EQ(window.TimeLine->FrameList().GetItem(1)->EffectDuration(), 0);
    EXPECT_DOUBLE_EQ(SlideContainer->mAllTime, showLength);
    ASSERT_TRUE(waitShownLength(window));
    EXPECT_EQ(window.LabelTime2->text(), lengthLabel);
    EXPECT_EQ(window.ActionsProject->HistoryManager->Count(), steps);

    doubleClickThumbnail(view, 5);
    EXPECT_GT(slide->mAnimationLength, 0.5) << "an applied entry gets the former length";
    trigger("ItemUndo");
    slide = SlideContainer->GetItems(1);
    EXPECT_DOUBLE_EQ(slide->mAnimationLength, 0) << "undo gives the removed transition back";
    EXPECT_EQ(slide->mAnimation, saEmpty);
    window.ActionsTransitions->RestoreTransition();
}

// The user picks the first slide, drags the bar into the last one and plays: at the show's end the
// strip selects the last slide again, where playing began.
TEST_F(PlayerRoundTripsTest, PlayAfterASeekEndsOnTheSlideItStartedFrom) {
    TMainForm &window = threeSlides();
    selectOnly(0);
    ASSERT_TRUE(waitIdle(window));
    TPosbar &bar = *window.TrackBar;
    const TSlide *last = SlideContainer->GetItems(2);
    const double at = (last->mBeginTime + last->mTimeLength * 0.8) / SlideContainer->mAllTime;
    const QPoint press(bar.TrackOffset() + int(at * bar.TrackLength()), bar.height() / 2);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, press);
    ASSERT_EQ(window.TimeLine->FrameIndex(), 2) << "the seek selects the slide it shows";
    QTest::mouseClick(window.ButtonPlay, Qt::LeftButton);
    ASSERT_TRUE(window.ActionsOpenGL->IsPlaying());
    ASSERT_TRUE(waitPlayEnded());
    EXPECT_EQ(window.TimeLine->FrameIndex(), 2);
}

// The first start saves for a second; the second F9, which came while it saved, is handled after
// it: one video maker starts.
TEST_F(PlayerRoundTripsTest, F9TwiceWhileTheFirstSavesStartsOneVideoMaker) {
    TMainForm &window = threeSlides();
    window.ActionsProject->ProjectFile = (root / "show.qlvp").string();
    ASSERT_TRUE(window.ActionsProject->SaveProject(false, false));
    int64_t now = 100000;
    int starts = 0;
    window.ActionsProject->VideoMaker = TVideoMakerLauncher(
        [&](const std::string &, const std::vector<std::string> &, const std::string &) {
            ++starts;
            now += 1000; // the save before the start took its second
            return 42;
        },
        [&] { return now; });
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F9);
    ASSERT_EQ(starts, 1);
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(starts, 1);
    now += 500; // half a second after the first start's end the user asks again
    QTest::keyClick(&window, Qt::Key_F9);
    EXPECT_EQ(starts, 2);
}

} // namespace
