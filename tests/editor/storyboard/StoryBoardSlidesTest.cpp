// The story board's slide list kept in step with the strip: the placeholder slide, lengths passed
// between cells and slides, moves, and the undo step each command records.

#include <gtest/gtest.h>

#include <functional>

#include "layers/ZelOpenGLLayers.h"
#include "tests/editor/storyboard/StoryBoardFixture.h"

namespace {

// Drives the story board's commands on a strip and a show without a player and compares the two
// lists after each. Cells hold lengths in milliseconds, slides in seconds. A slide's transition is
// its last stretch and overlaps the start of the next slide, which explains the sums in these
// tests. An empty show still holds one placeholder slide with no cell, marked by FirstSlideEmpty.
// NewSlide makes only the slide, so a test must add its cell before it can expect the pairing to
// hold.
class StoryBoardSlidesTest : public StoryBoardFixture {};

TEST_F(StoryBoardSlidesTest, TheFirstNewSlideReusesThePlaceholder) {
    ASSERT_TRUE(paired());
    // The container starts with this one slide although the strip has no cell.
    TSlide *placeholder = SlideContainer->GetItems(0);
    TSlide *first = sb.NewSlide(-1);
    EXPECT_EQ(first, placeholder);
    EXPECT_DOUBLE_EQ(first->mTimeLength, 5);
    EXPECT_DOUBLE_EQ(first->mAnimationLength, 2);
    EXPECT_EQ(first->Count(), 1) << "the default background";
    strip->AddFrame(sb.MakeCell(first));
    TSlide *second = sb.NewSlide(-1);
    // The first slide's 2 s transition covers the start of this one, so 7 s adds 5 s to the show:
    // 5 + 7 - 2 = 10.
    EXPECT_DOUBLE_EQ(second->mTimeLength, 7);
    strip->AddFrame(sb.MakeCell(second));
    EXPECT_EQ(SlideContainer->Count(), 2);
    EXPECT_TRUE(paired());
    EXPECT_TRUE(project.IsModified());
}

TEST_F(StoryBoardSlidesTest, DeletingEverySlideLeavesThePlaceholderForTheNextAdd) {
    makeShow(3);
    // No cell was selected: true deletes every slide, whatever the selection.
    EXPECT_TRUE(sb.DeleteSelected(true));
    EXPECT_TRUE(sb.FirstSlideEmpty);
    EXPECT_EQ(SlideContainer->Count(), 1);
    EXPECT_EQ(emptyShows(), 1);
    EXPECT_TRUE(paired());
    // The next slide is the placeholder again and gets the 5 s of a first slide, not the 7 s of a
    // later one.
    EXPECT_EQ(sb.NewSlide(-1), SlideContainer->GetItems(0));
    EXPECT_DOUBLE_EQ(SlideContainer->GetItems(0)->mTimeLength, 5);
}

TEST_F(StoryBoardSlidesTest, LengthsEditedOnTheStripKeepRoomForBothTransitions) {
    makeShow(3);
    struct Case {
        int duration, effect;     // edited on the cell, ms
        double length, animation; // written to the slide, s
    };
    // Transitions of 2 s: 3 s is kept for the first slide and becomes 4 s for the others.
    const Case cases[] = {{3000, 2000, 3, 2}, {3000, 2000, 4, 2}, {9000, 1000, 9, 1}};
    for (int i = 0; i < 3; ++i) {
        strip->FrameList().GetItem(i)->SetDuration(cases[i].duration);
        strip->FrameList().GetItem(i)->SetEffectDuration(cases[i].effect);
    }
    // The strip is the source here, but corrected lengths are written back to it too: the second
    // cell was set to 3000 and ends at 4000. A slide needs room for the transition before it and
    // its own, here 2 + 2 = 4 s. The first has only its own, so its 3 s stand; the third needs 2 +
    // 1 = 3 s and keeps its 9.
    sb.UpdateTime(TLengthSource::Strip);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(SlideContainer->GetItems(i)->mTimeLength, cases[i].length);
        EXPECT_DOUBLE_EQ(SlideContainer->GetItems(i)->mAnimationLength, cases[i].animation);
        EXPECT_EQ(strip->FrameList().GetItem(i)->Duration(), Round(cases[i].length * 1000));
    }
    // The subtracted overlaps are the transitions of the first and second slides. The third
    // slide's 1 s is not subtracted, as no slide follows it.
    EXPECT_DOUBLE_EQ(SlideContainer->mAllTime, 3 + 4 + 9 - 2 - 2);
    // Lengths changed inside slides come back to the cells by the same rule.
    TSlide &second = *SlideContainer->GetItems(1);
    // One second is too short for the two transitions of 2 s around this slide, so the update
    // below has to raise both the slide and its cell to 4 s.
    SlideContainer->SetSlideLengths(second, 1, second.mAnimationLength);
    sb.UpdateTime(TLengthSource::Slides);
    EXPECT_EQ(strip->FrameList().GetItem(1)->Duration(), 4000);
    EXPECT_DOUBLE_EQ(second.mTimeLength, 4);
    EXPECT_DOUBLE_EQ(SlideContainer->GetItems(2)->mBeginTime, 3 + 4 - 2 - 2);
}

TEST_F(StoryBoardSlidesTest, SlideLengthFollowsItsLongestVideo) {
    makeShow(2);
    // A short clip gives its own length, held up only by the room its transitions need.
    const std::pair<double, double> cases[] = {{3.2, 4}, {12.5, 12.5}};
    // The second slide needs 2 s for the transition before it and 2 s for its own. A clip of 3.2 s
    // is therefore raised to 4, while 12.5 s is used as it is.
    for (auto [video, expected] : cases) {
        SCOPED_TRACE(video);
        TSlide *slide = SlideContainer->GetItems(1);
        auto layer = std::make_unique<TZelLayerVideo>();
        // The layer stores a float. 12.5 survives the conversion exactly, which the comparison as
        // a double relies on.
        layer->mLength = float(video);
        slide->Add(std::move(layer));
        selectCells({1});
        EXPECT_TRUE(sb.FoundVideoInSelection());
        sb.SetSlideTimeFromVideos();
        EXPECT_DOUBLE_EQ(slide->mTimeLength, expected);
        // The clip was added last, so the last layer is the one to remove. Otherwise it would
        // still count among the slide's videos in the next round.
        slide->DeleteLayer(slide->Count() - 1);
    }
    selectCells({0});
    EXPECT_FALSE(sb.FoundVideoInSelection());
}

TEST_F(StoryBoardSlidesTest, SelectedCellsMoveToTheFrontOrTheEndInTheirOrder) {
    struct Case {
        // The order lists original positions counted from 1, while selectCells below counts from
        // 0: cells 1 and 3 are slides 2 and 4.
        bool toFront;
        std::vector<int> order;
    };
    for (const Case &c : {Case{true, {2, 4, 1, 3, 5}}, Case{false, {1, 3, 5, 2, 4}}}) {
        SCOPED_TRACE(c.toFront);
        SlideContainer = std::make_unique<TSlideContainer>();
        strip->Clear();
        // The new container, the cleared strip and this flag belong together. With the flag left
        // false, the next slide would not take over the placeholder.
        sb.FirstSlideEmpty = true;
        makeShow(5);
        // The expected order is built from the ids found here, so the test does not depend on
        // which ids new slides get.
        const std::vector<int> ids = order();
        selectCells({1, 3});
        // The history is not cleared between the two rounds, so only the difference is checked.
        const int steps = undoSteps();
        c.toFront ? sb.MoveSlideToBegin() : sb.MoveSlideToEnd();
        std::vector<int> expected;
        for (int n : c.order)
            expected.push_back(ids[size_t(n - 1)]);
        EXPECT_EQ(order(), expected);
        EXPECT_TRUE(paired());
        EXPECT_EQ(undoSteps(), steps + 1) << "one step, the nested re-order included";
    }
}

TEST_F(StoryBoardSlidesTest, ShufflingTwoSlidesSwapsThemOnlyAfterYes) {
    makeShow(2);
    const std::vector<int> ids = order();
    answer = 7; // No
    sb.RandomMoveSlides();
    EXPECT_EQ(order(), ids);
    answer = 6;
    // Two slides have just one other order, so the result of the shuffle can be checked exactly
    // without seeding the random numbers.
    sb.RandomMoveSlides();
    EXPECT_EQ(order(), (std::vector<int>{ids[1], ids[0]}));
    EXPECT_TRUE(paired());
}

TEST_F(StoryBoardSlidesTest, SeekingPlacesBarCursorAndClock) {
    makeShow(3); // 5 s, 7 s, 7 s with 2 s transitions: begins 0, 3, 8; 15 s in all
    TSlide *second = SlideContainer->GetItems(1);
    EXPECT_TRUE(sb.SeekToSlide(second, true, false));
    // The second slide begins at 3 s but is still under the first slide's transition for 2 s. The
    // seek lands just past that, at 5.0001 s.
    EXPECT_NEAR(host.Clock, 3 + 2 + 0.0001, 1e-9);
    // The bar shows the clock as a share of the whole show: 100000 * 5.0001 / 15 gives 33334.
    EXPECT_EQ(bar->Position(), Round(100000 * host.Clock / 15));
    EXPECT_EQ(strip->TimeLineBlock()->TimePosition(), 5000);
    EXPECT_EQ(SlideContainer->GetSelectedSlide(), 1);
    // Its own transition takes the last 2 s of the slide: 3 + 7 - 2 = 8 s.
    EXPECT_TRUE(sb.SeekToSlide(second, false, true));
    EXPECT_EQ(strip->TimeLineBlock()->TimePosition(), 8000) << "the start of its transition";
    EXPECT_FALSE(sb.SeekToSlide(nullptr, true, false));
    // A show of length 0 puts the bar at 0.
    SlideContainer = std::make_unique<TSlideContainer>();
    // With no total length there is nothing to divide the clock by, and the seek must still
    // succeed.
    SlideContainer->SetSlideLengths(*SlideContainer->GetItems(0), 0, 2);
    EXPECT_TRUE(sb.SeekToSlide(SlideContainer->GetItems(0), true, false));
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(StoryBoardSlidesTest, FitRefusesASlideWithTwoPhotosOnlyWhenItWasTheOnlyOne) {
    makeShow(2);
    TSlide *two = SlideContainer->GetItems(0);
    // Only the image layers count as photos; the background that each new slide already has does
    // not.
    two->Add(std::make_unique<TZelLayerImage>());
    two->Add(std::make_unique<TZelLayerImage>());
    SlideContainer->GetItems(1)->Add(std::make_unique<TZelLayerImage>());
    selectCells({0});
    sb.FitSlides(false);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "На выделенном слайде более одной фотографии, операция невозможна.");
    const int steps = undoSteps();
    // True examines all slides instead of the selected ones. The slide with two photos is passed
    // over silently and the one with a single photo is fitted, all in one undo step.
    sb.FitSlides(true);
    EXPECT_EQ(messages.size(), 1u) << "several slides examined: nothing shown";
    EXPECT_TRUE(SlideContainer->GetItems(1)->Modified);
    EXPECT_FALSE(two->Modified);
    EXPECT_EQ(undoSteps(), steps + 1);
}

// Every command keeps cells and slides paired and records one undo step or none.
TEST_F(StoryBoardSlidesTest, EveryCommandRecordsItsUndoStepAndKeepsThePairing) {
    struct Case {
        const char *name;
        std::function<void()> run;
        int steps;
    };
    // The cases share one show and run in this order, each on what the one before left. From four
    // slides the count goes to 5, 4, 3 and, after the insertion, 4 again, so the cells selected
    // later exist. Deleting all must stay last. The shuffle relies on the fixture's default
    // answer, Yes.
    const std::vector<Case> cases = {
        {"NewSlide with its cell", [&] { strip->AddFrame(sb.MakeCell(sb.NewSlide(-1))); }, 0},
        {"DeleteSlide", [&] { sb.DeleteSlide(0); }, 0},
        {"DeleteSelected", [&] { selectCells({1}), sb.DeleteSelected(false); }, 1},
        {"DeleteSelected without a selection", [&] { selectCells({}), sb.DeleteSelected(false); },
         0},
        {"InsertEmptySlide", [&] { sb.InsertEmptySlide(1); }, 1},
        {"SetSlidesTimeLength", [&] { selectCells({0}), sb.SetSlidesTimeLength(3); }, 1},
        {"SetSlidesTimeLength 0", [&] { sb.SetSlidesTimeLength(0); }, 0},
        {"SetSlidesAnimationLength", [&] { selectCells({1}), sb.SetSlidesAnimationLength(1); }, 1},
        {"SetSlideTimeFromVideos", [&] { sb.SetSlideTimeFromVideos(); }, 1},
        {"UpdateAttachSlides", [&] { sb.UpdateAttachSlides(false); }, 0},
        {"UpdateTime from the slides", [&] { sb.UpdateTime(TLengthSource::Slides); }, 0},
        {"UpdateTime from the strip", [&] { sb.UpdateTime(TLengthSource::Strip); }, 0},
        {"TimeLineOnMoving", [&] { strip->MoveFrame(0, 2, true), sb.TimeLineOnMoving(); }, 1},
        {"MoveSlideToBegin", [&] { selectCells({2}), sb.MoveSlideToBegin(); }, 1},
        {"MoveSlideToEnd", [&] { selectCells({0}), sb.MoveSlideToEnd(); }, 1},
        {"MoveSlideToEnd without a selection", [&] { selectCells({}), sb.MoveSlideToEnd(); }, 0},
        {"RandomMoveSlides", [&] { sb.RandomMoveSlides(); }, 1},
        {"FitSlides without photos", [&] { sb.FitSlides(true); }, 0},
        {"StretchSlides without photos", [&] { sb.StretchSlides(true, true); }, 0},
        {"DeleteSelected all", [&] { sb.DeleteSelected(true); }, 1},
    };
    makeShow(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        project.HistoryManager->Clear(); // the history keeps ten steps at most
        c.run();
        EXPECT_EQ(undoSteps(), c.steps);
        EXPECT_FALSE(project.HistoryManager->IsLocked()) << "the history is unlocked again";
        // This holds for commands that had nothing to do as well: an early return must not leave
        // the window disabled.
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(paired());
    }
}

} // namespace
