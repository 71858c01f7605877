// Transition commands on the story board's slides: applying catalogue entries, removing and
// dissolving transitions, random transitions, the easing menu, and the preview that puts the
// slide's own transition back.

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <fstream>

#include "core/AppDataManager.h"
#include "widgets/ThumbnailView.h"
#include "tests/editor/storyboard/StoryBoardFixture.h"
#include "tests/editor/storyboard/StoryBoardTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The fixture puts a small transition catalogue on disk, builds the transitions page from it and
// opens a show of three slides. The tests then drive the same transitions object the page uses and
// compare two records of each result: the slide, which holds the effect, and the strip cell, which
// holds its catalogue group and index.
class TransitionCommandsTest : public StoryBoardFixture {
protected:
    void SetUp() override {
        StoryBoardFixture::SetUp();
        // Preview pictures of the first two groups and one user transition.
        for (const char *group : {"Standard", "3D"})
            for (int n = 1; n <= 4; ++n) {
                const fs::path file = fs::path(path("program")) / "Resources/Transitions" / group /
                                      (std::to_string(n) + ".png");
                fs::create_directories(file.parent_path());
                storyboard_test::WritePicture(file.string(), 20, 15, Qt::gray);
            }
        userTransition = path("app") + "/Templates/Transitions/User/Mine/";
        fs::create_directories(userTransition);
        storyboard_test::WritePicture(userTransition + "Preview.jpg", 20, 15, Qt::gray);
        std::ofstream(userTransition + "Template.tmpfs") << "x";
        // The catalogue is filled only after the pictures and the user template are on disk, and
        // the page is built after that, so the user entry can be listed at index 0 of its group.
        transitions->FillTransitionGroups();
        page = std::make_unique<QWidget>();
        transitions->BuildPage(page.get());
        makeShow(3);
    }
    void TearDown() override {
        // The page goes before the base class tears down, so its widgets are deleted while the
        // fixture's other objects still stand.
        page.reset();
        StoryBoardFixture::TearDown();
    }
    TFrame *cell(int i) { return strip->FrameList().GetItem(i); }
    TSlide *slide(int i) { return SlideContainer->GetItems(i); }

    std::unique_ptr<QWidget> page;
    std::string userTransition;
};

// Removing a transition zeroes its length but leaves the slide's own time alone, and the cell then
// points to entry 24 of group 1. Applying an entry afterwards must not keep the zero: the slide
// gets 2 seconds and the cell shows the same length as 2000, since slides count in seconds and
// cells in milliseconds.
TEST_F(TransitionCommandsTest, RemovedTransitionGetsItsLengthBackWithTheNextEntry) {
    selectCells({1});
    const double length = slide(1)->mTimeLength;
    transitions->ClearTransitions(false);
    EXPECT_EQ(slide(1)->mAnimation, saEmpty);
    EXPECT_DOUBLE_EQ(slide(1)->mAnimationLength, 0);
    EXPECT_DOUBLE_EQ(slide(1)->mTimeLength, length);
    EXPECT_EQ(cell(1)->EffectGroup(), 1);
    EXPECT_EQ(cell(1)->EffectIndex(), 24);
    EXPECT_EQ(cell(1)->EffectDuration(), 0);

    transitions->ShowPage(2, 3, nullptr);
    transitions->ApplyTransition(1, false);
    EXPECT_EQ(slide(1)->mAnimation, saRulonBottomLeft);
    EXPECT_DOUBLE_EQ(slide(1)->mAnimationLength, 2);
    EXPECT_EQ(cell(1)->EffectDuration(), 2000);
    EXPECT_EQ(cell(1)->EffectGroup(), 2);
    EXPECT_EQ(cell(1)->EffectIndex(), 3);
}

TEST_F(TransitionCommandsTest, DissolveGivesTheCrossFadeAndItsLength) {
    selectCells({0, 2});
    // The transitions are removed first so that both slides start from length 0; the 2 seconds
    // checked below can then only come from the dissolve.
    transitions->ClearTransitions(false);
    transitions->ClearTransitions(true);
    for (int i : {0, 2}) {
        EXPECT_EQ(slide(i)->mAnimation, saAlphaNew);
        EXPECT_DOUBLE_EQ(slide(i)->mAnimationLength, 2);
        EXPECT_EQ(cell(i)->EffectGroup(), 1);
        EXPECT_EQ(cell(i)->EffectIndex(), 0);
    }
}

TEST_F(TransitionCommandsTest, ApplyingADeletedTemplateToAllGivesEverySlideTheCrossFade) {
    // GetUserGroupIndex counts from 0 while ShowPage takes the group counted from 1, hence the
    // added one.
    const int user = transitions->GetUserGroupIndex() + 1;
    ASSERT_GT(user, 4);
    transitions->ShowPage(user, 0, nullptr);
    ASSERT_EQ(transitions->ActiveBrowser()->SelectedIndex(), 0);
    // The folder disappears after its thumbnail was selected, so the browser still offers an entry
    // whose files are gone. Applying it falls back to entry 0 of group 1 on all three slides.
    fs::remove_all(userTransition);
    transitions->ApplyTransition(-1, true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slide(i)->mAnimation, saAlphaNew);
        EXPECT_EQ(cell(i)->EffectGroup(), 1);
        EXPECT_EQ(cell(i)->EffectIndex(), 0);
    }
}

// The preview writes the tried effect into the slide itself and keeps the slide in PreviosSlide
// until RestoreTransition. If the second preview saved what it found, the restore would bring back
// saMozaikaRomb instead of saBlur.
TEST_F(TransitionCommandsTest, APreviewPutsTheSlideBackAndRecordsNoStep) {
    selectCells({0});
    slide(0)->mAnimation = saBlur;
    const int steps = undoSteps();
    transitions->PlayTransition(1, 2);
    EXPECT_EQ(slide(0)->mAnimation, saMozaikaRomb);
    EXPECT_EQ(transitions->PreviosSlide, slide(0));
    EXPECT_TRUE(transitions->PlayTransitionsTimerRunning());
    // Another thumbnail while it plays: the slide's own setting is the one saved again.
    transitions->PlayTransition(1, 3);
    EXPECT_EQ(slide(0)->mAnimation, saMozaikaAngle);
    transitions->RestoreTransition();
    EXPECT_EQ(slide(0)->mAnimation, saBlur);
    EXPECT_EQ(transitions->PreviosSlide, nullptr);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(transitions->PlayTransitionsTimerRunning());
    EXPECT_TRUE(paired());
}

// The end time is 8 + 2 + 0.1 = 10.1 seconds. A tick at clock 0 leaves the timer running with the
// player started once, and a tick at 10.2 is past the end and stops it.
TEST_F(TransitionCommandsTest, ThePreviewEndsAtItsTimeOnTheClock) {
    selectCells({1});
    transitionsHost.Clock = 0;
    transitions->PlayTransition(1);
    EXPECT_TRUE(transitions->PlayFromStoryBoard);
    // Slide 1 ends where slide 2 begins (8 s); its 2 s transition plus 0.1 s.
    EXPECT_DOUBLE_EQ(transitions->PlaySlideTime, 8 + 2 + 0.1);
    transitions->OnPlayTransitionsTimer();
    EXPECT_EQ(transitionsHost.Count("StartPlayer"), 1);
    EXPECT_TRUE(transitions->PlayTransitionsTimerRunning());
    transitionsHost.Clock = 10.2;
    transitions->OnPlayTransitionsTimer();
    EXPECT_FALSE(transitions->PlayTransitionsTimerRunning());
}

// A tag comes back only when the selected slides share one mode and the menu offers it. Mixed
// modes, an empty selection and em_QuadIn, which has no entry, all give -1. In the other
// direction, a tag outside the menu such as 9 falls back to em_Linear.
TEST(TransitionEasingMenu, ChecksOnlyOneSharedModeOfTheSix) {
    const std::pair<std::vector<TOrvEasingMode>, int> cases[] = {{{em_SineInOut, em_SineInOut}, 1},
                                                                 {{em_CubicInOut}, 5},
                                                                 {{em_Linear, em_CubicOut}, -1},
                                                                 {{}, -1},
                                                                 {{em_QuadIn}, -1}};
    for (const auto &[modes, tag] : cases)
        EXPECT_EQ(CheckedEasingTag(modes), tag);
    EXPECT_EQ(TransitionEasingOfTag(3), em_BounceInOut);
    EXPECT_EQ(TransitionEasingOfTag(9), em_Linear);
}

TEST_F(TransitionCommandsTest, EasingAndRandomTransitionsRecordOneStepEach) {
    selectCells({0, 1});
    int steps = undoSteps();
    transitions->SetAnimationMode(2);
    EXPECT_EQ(slide(0)->mMode, em_BounceOut);
    EXPECT_EQ(slide(2)->mMode, em_Linear) << "not selected";
    EXPECT_EQ(transitions->UpdateAnimationModeMenu(), 2);
    EXPECT_EQ(undoSteps(), steps + 1);
    steps = undoSteps();
    // The choice is random, so it is repeated: 40 rounds over three slides check 120 picks, each
    // of which must come from groups 1 to 3 and so never from the user's group.
    for (int round = 0; round < 40; ++round) {
        transitions->RandomTransitions(-1);
        for (int i = 0; i < 3; ++i) {
            // A gradient mask counts as group 3 whatever group its cell reports.
            const int group = slide(i)->mAnimation == saGradientMask ? 3 : cell(i)->EffectGroup();
            EXPECT_TRUE(group >= 1 && group <= 3) << group;
        }
    }
    // The history holds at most 10 steps, so after 40 more commands the expected count is
    // min(steps + 40, 10) = 10.
    EXPECT_EQ(undoSteps(), std::min(steps + 40, 10));
    EXPECT_FALSE(project.HistoryManager->IsLocked());
}

TEST_F(TransitionCommandsTest, DeletingAUserTransitionAsksAndTakesOnlyItsFolder) {
    AppDataManager = std::make_unique<TAppDataManager>("KalvarisPRO", path("data") + "/");
    // AppDataManager is global. The local object's destructor clears it on every way out,
    // including the early return of a failed ASSERT, so later tests don't see this manager.
    struct TForget {
        ~TForget() { AppDataManager.reset(); }
    } forget;
    const int user = transitions->GetUserGroupIndex() + 1;
    transitions->ShowPage(user, 0, nullptr);
    TThumbnailView *view = transitions->ActiveBrowser();
    answer = 7; // No
    EXPECT_FALSE(transitions->DeleteTransitionFromPath(view));
    EXPECT_TRUE(fs::exists(userTransition));
    ASSERT_EQ(messages.size(), 1u);
    // The user folder lies outside the application-data folder of this manager: refused.
    answer = 6;
    EXPECT_FALSE(transitions->DeleteTransitionFromPath(view));
    EXPECT_TRUE(fs::exists(userTransition));
}

} // namespace
