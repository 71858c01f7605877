/*
 * Builds TMenuFacts by hand, passes them to MenuItemStates and checks the returned map from
 * command name to state; no window or project is involved. A test calls the function afresh for
 * each set of facts, so no state passes between cases or tests and their order does not matter.
 * Names are looked up with at(), so a name absent from the map throws and fails the test instead
 * of reading as a default state. Facts that a case leaves out keep the defaults of TMenuFacts.
 */
#include "editor/MainCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>

TEST(MenuStates, MoveCommandsFollowTheSelection) {
    struct Case {
        const char *what;
        TMenuFacts facts;
        // Expected Enabled of ItemMoveSlides1 and of ItemMoveSlides2.
        bool toBegin, toEnd;
    };
    // Cells count from 0, so 4 is the last of 5. Alone it can only move toward the beginning, yet
    // with two selected the same index 4 leaves both moves enabled: the edge matters for a single
    // selection only. In the hidden panel cell 2 has room on both sides, so the panel alone turns
    // the moves off.
    const Case cases[] = {
        {"first alone", TMenuFacts{.Selected = 1, .Cells = 5, .SelectedCell = 0}, false, true},
        {"last alone", TMenuFacts{.Selected = 1, .Cells = 5, .SelectedCell = 4}, true, false},
        {"two", TMenuFacts{.Selected = 2, .Cells = 5, .SelectedCell = 4}, true, true},
        {"none", TMenuFacts{.Selected = 0, .Cells = 5}, false, false},
        {"hidden panel",
         TMenuFacts{.PanelVisible = false, .Selected = 1, .Cells = 5, .SelectedCell = 2}, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = MenuItemStates(c.facts);
        EXPECT_EQ(m.at("ItemMoveSlides1").Enabled, c.toBegin);
        EXPECT_EQ(m.at("ItemMoveSlides2").Enabled, c.toEnd);
    }
}

TEST(MenuStates, TransitionCellShowsTransitionCommandsOnly) {
    // A cell and a transition are both given here, and the transition must win: the slide commands
    // below are hidden in spite of SelectedCell.
    const auto transition = MenuItemStates(
        TMenuFacts{.Selected = 1, .Cells = 3, .SelectedCell = 1, .SelectedTransition = 1});
    for (const char *name : {"ItemClearTransition", "ItemDissolveTransition", "ItemAnimationMode",
                             "ItemTransitionLength2"})
        EXPECT_TRUE(transition.at(name).Visible) << name;
    for (const char *name : {"ItemEditSlide2", "ItemStretch2", "ItemFit2", "ItemMoveSlides3",
                             "ItemTimeLength2", "ItemFullscreen3", "ItemRandomMove2"})
        EXPECT_FALSE(transition.at(name).Visible) << name;
    // The same facts without SelectedTransition: its default has to mean that no transition is
    // chosen, and the two groups of commands change places.
    const auto slide = MenuItemStates(TMenuFacts{.Selected = 1, .Cells = 3, .SelectedCell = 1});
    EXPECT_TRUE(slide.at("ItemEditSlide2").Visible);
    EXPECT_FALSE(slide.at("ItemClearTransition").Visible);
    // With the panel hidden neither group shows, so one being hidden does not imply that the other
    // is visible.
    const auto hidden = MenuItemStates(
        TMenuFacts{.PanelVisible = false, .Selected = 1, .Cells = 3, .SelectedCell = 1});
    EXPECT_FALSE(hidden.at("ItemEditSlide2").Visible);
    EXPECT_FALSE(hidden.at("ItemClearTransition").Visible);
}

TEST(MenuStates, CountsEnableTheirCommands) {
    // Without cells the commands that need a slide are off, while adding photos must stay possible
    // or an empty show could not be filled from there.
    const auto empty = MenuItemStates(TMenuFacts{.Selected = 0, .Cells = 0});
    EXPECT_FALSE(empty.at("ItemFullscreen1").Enabled);
    EXPECT_FALSE(empty.at("ItemRandomMove1").Enabled);
    EXPECT_FALSE(empty.at("ItemEditSlide1").Enabled);
    EXPECT_TRUE(empty.at("ItemAddPhotos1").Enabled);
    // One cell is enough for ItemFullscreen1 and ItemEditSlide1, but not for ItemRandomMove1.
    const auto one = MenuItemStates(TMenuFacts{.Selected = 1, .Cells = 1, .SelectedCell = 0});
    EXPECT_TRUE(one.at("ItemFullscreen1").Enabled);
    EXPECT_FALSE(one.at("ItemRandomMove1").Enabled);
    EXPECT_TRUE(one.at("ItemEditSlide1").Enabled);
    EXPECT_FALSE(
        MenuItemStates(
            TMenuFacts{.PanelVisible = false, .Selected = 1, .Cells = 1, .SelectedCell = 0})
            .at("ItemSaveProject")
            .Enabled);
}

TEST(MenuStates, TheChosenCellAndTheClipboardEnableTheEditItems) {
    struct Case {
        const char *what;
        TMenuFacts facts;
        // Expected Enabled: copy stands for the copy, cut and duplicate items, paste for both
        // paste items, editMenu for ItemEditMenu2.
        bool copy, paste, editMenu;
    };
    // ItemEditMenu2 is enabled by either cells or a filled clipboard, so it is off for the show
    // that has neither. A transition allows copying even with no SelectedCell given. The start
    // page has a chosen cell and a filled clipboard, so its three false values come from
    // PanelVisible alone.
    const Case cases[] = {
        {"cells, none chosen", {.Cells = 3}, false, false, true},
        {"a slide chosen", {.Selected = 1, .Cells = 3, .SelectedCell = 1}, true, false, true},
        {"a transition chosen",
         {.Selected = 1, .Cells = 3, .SelectedTransition = 1},
         true,
         false,
         true},
        {"an empty show with slides to paste", {.ClipboardFilled = true}, false, true, true},
        {"an empty show", {}, false, false, false},
        {"the start page",
         {.PanelVisible = false,
          .Selected = 1,
          .Cells = 3,
          .SelectedCell = 1,
          .ClipboardFilled = true},
         false,
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = MenuItemStates(c.facts);
        // The main menu's items and the strip pop-up's take the same states.
        for (const char *name : {"ItemCopySlide", "ItemCopySlide2", "ItemCutSlide", "ItemCutSlide2",
                                 "ItemDuplicateSlide", "ItemDuplicateSlide2"})
            EXPECT_EQ(m.at(name).Enabled, c.copy) << name;
        for (const char *name : {"ItemPasteSlide", "ItemPasteSlide2"})
            EXPECT_EQ(m.at(name).Enabled, c.paste) << name;
        EXPECT_EQ(m.at("ItemEditMenu2").Enabled, c.editMenu);
    }
}

TEST(MenuStates, TheTrackPopupFollowsItsLaneAndRow) {
    struct Case {
        const char *what;
        TTrackMenuFacts menu;
        // Holds only the commands that a case is about; other entries of the result are not looked
        // at.
        std::map<std::string, TCommandState> states;
    };
    // Each of off and hidden sets one field and leaves the rest at the default, so a disabled item
    // is still expected to keep its default visibility.
    const TCommandState on{}, off{.Enabled = false}, hidden{.Visible = false};
    // Tracks count from 0: of three, track 0 cannot move toward the beginning and track 2 cannot
    // move toward the end. Selected = -1 means no track, which turns off the items acting on one
    // track. ItemClearAudio goes by Count instead: on with 2 tracks and none selected, off with 0.
    const Case cases[] = {
        {"the first of three music tracks, on the page's list",
         {.Music = true, .Count = 3, .Selected = 0, .FromList = true},
         {{"ItemProjectMusic2", hidden},
          {"ItemAddMusic", on},
          {"ItemMusicCollection2", on},
          {"ItemAddRecord2", hidden},
          {"ItemMoveAudio1", off},
          {"ItemMoveAudioBegin", off},
          {"ItemMoveAudio2", on},
          {"ItemMoveAudioEnd", on},
          {"ItemCutAudio", on},
          {"ItemDeleteAudio", on},
          {"ItemClearAudio", on}}},
        {"the last of three music tracks",
         {.Music = true, .Count = 3, .Selected = 2},
         {{"ItemMoveAudio1", on}, {"ItemMoveAudio2", off}, {"ItemMoveAudioEnd", off}}},
        {"the voice lane without a selection, on the strip",
         {.Music = false, .Count = 2, .Selected = -1},
         {{"ItemProjectMusic2", on},
          {"ItemAddMusic", hidden},
          {"ItemAddRecord2", on},
          {"ItemAddRecordFromFile2", on},
          {"ItemCutAudio", off},
          {"ItemReplaceAudio", off},
          {"ItemMoveAudio1", off},
          {"ItemClearAudio", on}}},
        {"an empty lane",
         {.Music = true, .Count = 0},
         {{"ItemDeleteAudio", off}, {"ItemCopyAudio", off}, {"ItemClearAudio", off}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only TrackMenu is filled in, so the differences between the cases can come from the
        // lane's facts alone.
        const auto m = MenuItemStates(TMenuFacts{.TrackMenu = c.menu});
        for (const auto &[name, state] : c.states)
            EXPECT_TRUE(m.at(name) == state) << name;
    }
}

// The three levels of the slide menu and of the strip pop-up carry the check mark of the level
// the selected slides share, and only they have one.
TEST(MenuStates, TheVolumeItemsCheckTheSharedLevel) {
    // The slide menu's item, the strip pop-up's item and the level that checks both.
    const std::tuple<const char *, const char *, int> items[] = {
        {"ItemMusicVolumeMax1", "ItemMusicVolumeMax2", 1},
        {"ItemMusicVolumeMidle1", "ItemMusicVolumeMidle2", 2},
        {"ItemMusicVolumeMin1", "ItemMusicVolumeMin2", 3}};
    // The value -1 equals no level, so all six items are expected unchecked. With 2, the middle
    // pair is checked and the other four are not.
    for (int shared : {-1, 1, 2, 3}) {
        const auto m = MenuItemStates(TMenuFacts{.MusicVolumeId = shared});
        for (const auto &[menuItem, stripItem, level] : items) {
            // An empty optional does not equal one holding false, so an item that lost its check
            // mark altogether fails here even when its level is not the shared one.
            EXPECT_EQ(m.at(menuItem).Checked, std::optional<bool>(shared == level)) << menuItem;
            EXPECT_EQ(m.at(stripItem).Checked, std::optional<bool>(shared == level)) << stripItem;
        }
        for (const char *unmarked : {"ItemDeleteAudio", "ItemMusicVolume1", "ItemCutSlide"})
            EXPECT_FALSE(m.at(unmarked).Checked.has_value()) << unmarked;
    }
}
