#include "editor/ActionsStoryBoard.h"

#include <gtest/gtest.h>

TEST(MenuStates, MoveCommandsFollowTheSelection) {
    struct Case {
        const char *what;
        TMenuFacts facts;
        bool toBegin, toEnd;
    };
    const Case cases[] = {
        {"first alone", {true, 1, 5, 0, -1}, false, true},
        {"last alone", {true, 1, 5, 4, -1}, true, false},
        {"two", {true, 2, 5, 4, -1}, true, true},
        {"none", {true, 0, 5, -1, -1}, false, false},
        {"hidden panel", {false, 1, 5, 2, -1}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = MenuItemStates(c.facts);
        EXPECT_EQ(m.at("ItemMoveSlides1").Enabled, c.toBegin);
        EXPECT_EQ(m.at("ItemMoveSlides2").Enabled, c.toEnd);
    }
}

TEST(MenuStates, TransitionCellShowsTransitionCommandsOnly) {
    const auto transition = MenuItemStates({true, 1, 3, 1, 1});
    for (const char *name : {"ItemClearTransition", "ItemDissolveTransition", "ItemAnimationMode",
                             "ItemTransitionLength2"})
        EXPECT_TRUE(transition.at(name).Visible) << name;
    for (const char *name : {"ItemEditSlide2", "ItemStretch2", "ItemFit2", "ItemMoveSlides3",
                             "ItemTimeLength2", "ItemFullscreen3", "ItemRandomMove2"})
        EXPECT_FALSE(transition.at(name).Visible) << name;
    const auto slide = MenuItemStates({true, 1, 3, 1, -1});
    EXPECT_TRUE(slide.at("ItemEditSlide2").Visible);
    EXPECT_FALSE(slide.at("ItemClearTransition").Visible);
    const auto hidden = MenuItemStates({false, 1, 3, 1, -1});
    EXPECT_FALSE(hidden.at("ItemEditSlide2").Visible);
    EXPECT_FALSE(hidden.at("ItemClearTransition").Visible);
}

TEST(MenuStates, CountsEnableTheirCommands) {
    const auto empty = MenuItemStates({true, 0, 0, -1, -1});
    EXPECT_FALSE(empty.at("ItemFullscreen1").Enabled);
    EXPECT_FALSE(empty.at("ItemRandomMove1").Enabled);
    EXPECT_FALSE(empty.at("ItemEditSlide1").Enabled);
    EXPECT_TRUE(empty.at("ItemAddPhotos1").Enabled);
    const auto one = MenuItemStates({true, 1, 1, 0, -1});
    EXPECT_TRUE(one.at("ItemFullscreen1").Enabled);
    EXPECT_FALSE(one.at("ItemRandomMove1").Enabled);
    EXPECT_TRUE(one.at("ItemEditSlide1").Enabled);
    EXPECT_FALSE(MenuItemStates({false, 1, 1, 0, -1}).at("ItemSaveProject").Enabled);
}
