/*
 * Pins the editor's layout and text rules by calling plain functions and reading constants,
 * without a window or an application. Caption and panel widths are tried in neighbouring pairs, so
 * an edge that moves by one pixel fails. The tests share no state and need no order.
 */
#include "editor/EditorRules.h"

#include <gtest/gtest.h>

TEST(EditorRules, ButtonsShowCaptionsOnlyAboveTheirEdge) {
    // One width is put to three functions: the effects page gives clearAnimation and
    // randomEffects, the transitions page createOwn, the slide templates addToShow.
    struct Case {
        int width;
        TCaptionFit clearAnimation, randomEffects, createOwn, addToShow;
    };
    // The fit of any of these buttons without its caption: 40 wide.
    const TCaptionFit hint{false, 40};
    // Captions appear one by one as the width grows: addToShow at 326, randomEffects at 404,
    // clearAnimation at 534 and createOwn at 565. Each edge has the width just below it as its own
    // row.
    const Case cases[] = {
        {325, hint, hint, hint, hint},
        {326, hint, hint, hint, {true, 190}},
        {403, hint, hint, hint, {true, 190}},
        {404, hint, {true, 180}, hint, {true, 190}},
        {533, hint, {true, 180}, hint, {true, 190}},
        {534, {true, 170}, {true, 180}, hint, {true, 190}},
        {564, {true, 170}, {true, 180}, hint, {true, 190}},
        {565, {true, 170}, {true, 180}, {true, 200}, {true, 190}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(EffectsPageButtons(c.width).ClearAnimation, c.clearAnimation);
        EXPECT_EQ(EffectsPageButtons(c.width).RandomEffects, c.randomEffects);
        EXPECT_EQ(TransitionsPageButtons(c.width).CreateOwn, c.createOwn);
        EXPECT_EQ(SlideTemplateButtons(c.width).AddToShow, c.addToShow);
    }
    EXPECT_FALSE(SlideTemplateButtons(499).Delete.ShowCaption);
    EXPECT_TRUE(SlideTemplateButtons(500).Delete.ShowCaption);
}

TEST(EditorRules, RightPanelIsWidenedBackTo320) {
    // 1104 - 4 - 320 = 780 for the page control leaves the right panel 320. A panel that is
    // already 320 wide gives -1 instead of a width.
    EXPECT_EQ(PageControlWidthForRightPanel(319, 1104, 4), 1104 - 4 - 320);
    EXPECT_EQ(PageControlWidthForRightPanel(320, 1104, 4), -1);
    EXPECT_FALSE(RightPanelButtons(377, false, 0).PhotoPlacement.ShowCaption);
    EXPECT_TRUE(RightPanelButtons(378, false, 0).PhotoPlacement.ShowCaption);
    const TRightPanelButtons narrow = RightPanelButtons(200, true, 100);
    EXPECT_FALSE(narrow.LinksShowCaptions);
    EXPECT_EQ(narrow.LinkPanelWidth, 38);
}

TEST(EditorRules, PositionBarFollowsTheShowTime) {
    // 5 of 10 is half of the range, 50000. A time past the end, 12 of 10, stops at the upper
    // bound.
    EXPECT_EQ(PositionForTime(5, 10, 0, 100000), 50000);
    EXPECT_EQ(PositionForTime(10, 10, 0, 100000), 100000);
    EXPECT_EQ(PositionForTime(12, 10, 0, 100000), 100000);
    // A show of length 0 stands at the bar's start: no division by zero.
    EXPECT_EQ(PositionForTime(3, 0, 0, 100000), 0);
    EXPECT_EQ(PositionForCursor(3000, 0, 100000), 0);
    EXPECT_DOUBLE_EQ(TimeForPosition(50000, 0, 0, 100000), 0);
    EXPECT_DOUBLE_EQ(TimeForPosition(25000, 8, 0, 100000), 2);
    // Long shows stay exact in 64 bits.
    EXPECT_EQ(PositionForTime(3600 * 5, 3600 * 10, 0, 100000), 50000);
}

TEST(EditorRules, StatusLineTexts) {
    // The index counts from 0, so 2 is shown as slide 3. With -1 the total is shown, and with no
    // slides the prompt to add some.
    EXPECT_EQ(StatusBarText(10, 2), "Слайд: 3 из 10");
    EXPECT_EQ(StatusBarText(10, -1), "Всего слайдов: 10");
    EXPECT_EQ(StatusBarText(0, -1), "Добавьте слайды в проект...");
}

TEST(EditorRules, CellsTakeTheShowAspect) {
    // The height is 40 and the fraction is dropped: 40 * 16 / 9 = 71.1 gives 71, 40 * 4 / 3 = 53.3
    // gives 53.
    EXPECT_EQ(StoryBoardRatio(16.0 / 9.0).X, 71);
    EXPECT_EQ(StoryBoardRatio(4.0 / 3.0).X, 53);
    EXPECT_EQ(StoryBoardRatio(4.0 / 3.0).Y, 40);
    EXPECT_EQ(StoryBoardStrip.Height, 216);
    EXPECT_EQ(TimeLineStrip.Height, 228);
    EXPECT_EQ(TimeLineStrip.ScrollMarginRight, 160);
}

TEST(EditorRules, FrameNameAndTimeTexts) {
    // The project's folder and extension are dropped, and the colon and the point of the time
    // become dashes.
    EXPECT_EQ(SaveFrameFileName("", "00:07.120"), "Проект 1 00-07-120");
    EXPECT_EQ(SaveFrameFileName("/home/u/Лето.qlvp", "01:02.003"), "Лето 01-02-003");
    // 3700 s is 1 h 1 min 40 s. The hour part appears from 3600 s on.
    EXPECT_EQ(PlayerTimeText(3700, 3700), "1:01:40.000");
    EXPECT_EQ(PlayerTimeText(59 * 60, 59 * 60), "59:00.000");
    EXPECT_EQ(PlayerTimeText(3600, 3600), "1:00:00.000");
    EXPECT_EQ(ShowLengthText(65), "Общая длительность слайд-шоу: 0:01:05");
}

TEST(EditorRules, HeaderLabelsSplitThePageWidth) {
    const THeaderLayout h = HeaderLayout(648);
    EXPECT_EQ(h.WideLabel, 161);
    EXPECT_EQ(h.NarrowLabel, 160);
    EXPECT_EQ(h.AddSelectionBar, 164);
    EXPECT_EQ(h.AudioLabel, 322);
}
