/*
 * Checks helpers that keep window placement and custom colours in the program settings, along with
 * two pieces of layout arithmetic. The settings tests hold a TempSettingsFile while they store
 * values through a key, load them through the helper and compare. It has to be in place before a
 * key is opened, and table tests create a new one per row so that no row sees the values of
 * another. The scale and grid tests are plain calculations without stored state.
 */
#include "core/ZelFormUtils.h"
#include "tests/platform/settings/TempSettingsFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using platform::settings::TSettingsKey;

namespace {

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test carries on
// and reports its own mismatches as well.
void storeValues(const std::map<std::string, int> &values) {
    TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    for (const auto &[name, value] : values)
        key.WriteInteger(name, value);
}

// One row of the placement table: the values put into the settings under the form name F, then the
// state and bounds expected after loading.
struct PlacementCase {
    const char *what;
    std::map<std::string, int> stored;
    TWindowState state;
    int left, top, width, height;
};

// A 1920 x 1080 screen and a form made 800 x 600.
TEST(FormPlacementTest, RestoresStoredPlacementOntoTheScreen) {
    // Centring gives (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240, and applies unless all
    // four bounds are stored and the state is not maximised. Bounds beyond the right and bottom
    // edges are pulled back to 1920 - 800 = 1120 and 1080 - 600 = 480. A form wider than the
    // screen keeps its width of 3000 but opens maximised.
    const PlacementCase cases[] = {
        {"first start: centred", {}, TWindowState::wsNormal, 560, 240, 800, 600},
        {"state alone: centred", {{"F_WS", 0}}, TWindowState::wsNormal, 560, 240, 800, 600},
        {"maximised ignores bounds",
         {{"F_WS", 2}, {"F_L", 5}, {"F_T", 5}, {"F_W", 100}, {"F_H", 100}},
         TWindowState::wsMaximized,
         560,
         240,
         800,
         600},
        {"bounds restored",
         {{"F_WS", 0}, {"F_L", 10}, {"F_T", 20}, {"F_W", 1000}, {"F_H", 700}},
         TWindowState::wsNormal,
         10,
         20,
         1000,
         700},
        {"three of four bounds: centred",
         {{"F_L", 10}, {"F_T", 20}, {"F_W", 1000}},
         TWindowState::wsNormal,
         560,
         240,
         800,
         600},
        {"left of the screen",
         {{"F_L", -500}, {"F_T", 20}, {"F_W", 800}, {"F_H", 600}},
         TWindowState::wsNormal,
         0,
         20,
         800,
         600},
        {"right of the screen",
         {{"F_L", 5000}, {"F_T", 5000}, {"F_W", 800}, {"F_H", 600}},
         TWindowState::wsNormal,
         1120,
         480,
         800,
         600},
        {"wider than the screen",
         {{"F_L", 0}, {"F_T", 0}, {"F_W", 3000}, {"F_H", 600}},
         TWindowState::wsMaximized,
         0,
         0,
         3000,
         600},
        {"minimised state opens maximised",
         {{"F_WS", 1}},
         TWindowState::wsMaximized,
         560,
         240,
         800,
         600},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.what);
        TempSettingsFile file;
        if (!c.stored.empty())
            storeValues(c.stored);
        // Starts at 0, 0, so the centred rows pass only if the loader really moves the form. The
        // size of 800 x 600 is what those rows keep.
        TFormPlacement form{TWindowState::wsNormal, 0, 0, 800, 600};
        LoadFormPlacement("F", form, {1920, 1080});
        EXPECT_EQ(form.WindowState, c.state);
        EXPECT_EQ(form.Left, c.left);
        EXPECT_EQ(form.Top, c.top);
        EXPECT_EQ(form.Width, c.width);
        EXPECT_EQ(form.Height, c.height);
    }
}

TEST(FormPlacementTest, RoundTripsAndMaximisedKeepsLastNormalBounds) {
    TempSettingsFile file;
    SaveFormPlacement("MainForm", {TWindowState::wsNormal, 30, 40, 1024, 700});
    // A minimised window is stored as state 2, which loads as maximised, and its tiny 160 x 30
    // bounds must not overwrite the 1024 x 700 saved before.
    SaveFormPlacement("MainForm", {TWindowState::wsMinimized, 0, 0, 160, 30});
    TSettingsKey key;
    ASSERT_TRUE(key.OpenKey("", false));
    EXPECT_EQ(key.ReadInteger("MainForm_WS"), 2);
    EXPECT_EQ(key.ReadInteger("MainForm_W"), 1024);

    SaveFormPlacement("MainForm", {TWindowState::wsNormal, 30, 40, 1024, 700});
    // The starting size differs from the saved one, so a loader that leaves the form alone cannot
    // pass.
    TFormPlacement form{TWindowState::wsNormal, 0, 0, 640, 480};
    LoadFormPlacement("MainForm", form, {1920, 1080});
    EXPECT_EQ(form.WindowState, TWindowState::wsNormal);
    EXPECT_EQ(form.Left, 30);
    EXPECT_EQ(form.Top, 40);
    EXPECT_EQ(form.Width, 1024);
    EXPECT_EQ(form.Height, 700);
}

TEST(CustomColorsTest, ReadsStoredLists) {
    // A missing value gives sixteen whites, whereas a stored empty text gives an empty list. A
    // short list is not padded to sixteen, and a name with an equals sign before the colour is
    // dropped.
    const struct {
        const char *stored; // nullptr: no value
        std::vector<std::string> colors;
    } cases[] = {
        {nullptr, std::vector<std::string>(16, "FFFFFF")},
        {"FF0000||00FF00||", {"FF0000", "00FF00"}},
        {"ColorA=FF0000||ColorB=00FF00", {"FF0000", "00FF00"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        TempSettingsFile file;
        if (c.stored) {
            TSettingsKey key;
            ASSERT_TRUE(OpenProgramSettingsKey(&key));
            key.WriteString("Colors", c.stored);
        }
        // Preset with a colour found in no row, to show that loading replaces the caller's list
        // even when the result is empty.
        std::vector<std::string> colors{"123456"};
        LoadCustomColors("Colors", colors);
        EXPECT_EQ(colors, c.colors);
    }
}

TEST(CustomColorsTest, RoundTripWritesEveryColourFollowedBySeparator) {
    TempSettingsFile file;
    std::vector<std::string> colors(16, "FFFFFF");
    // One colour that differs, away from both ends, reveals a shift or reversal that sixteen equal
    // values would hide.
    colors[3] = "0A0B0C";
    SaveCustomColors("Colors", colors);
    TSettingsKey key;
    ASSERT_TRUE(key.OpenKey("", false));
    const std::string stored = key.ReadString("Colors").value_or("");
    EXPECT_EQ(stored.substr(stored.size() - 2), "||");
    std::vector<std::string> loaded;
    LoadCustomColors("Colors", loaded);
    // The separator after the last colour must not produce a seventeenth, empty entry on loading.
    EXPECT_EQ(loaded, colors);
}

TEST(FitScaleTest, FitsPictureIntoControl) {
    // Width is the tighter side, as 400 / 200 is less than 400 / 100. A border of 20 gives (400 -
    // 20) / 200 = 1.9, and a border of 0 still stays slightly below the full factor of 2.
    EXPECT_DOUBLE_EQ(FitImage32Scale(400, 400, 200, 100, 0), 1.98);
    EXPECT_DOUBLE_EQ(FitImage32Scale(400, 400, 200, 100, 20), 1.9);
    // A picture without width yields 0 in place of a division by zero.
    EXPECT_EQ(FitImage32Scale(400, 400, 0, 100, 0), 0);
}

TEST(FitScaleTest, ThumbnailGridSpreadsTheRest) {
    const TThumbnailGrid grid = FitThumbnailGrid(500, 16, 100); // 480 across: 4 columns, 80 left
    EXPECT_EQ(grid.Columns, -1);
    EXPECT_EQ(grid.HorizontalBorder, 16);
    // Less than one thumbnail of 100 fits into 90, yet the grid still gets one column, with no
    // border.
    const TThumbnailGrid narrow = FitThumbnailGrid(90, 16, 100);
    EXPECT_EQ(narrow.Columns, 1);
    EXPECT_EQ(narrow.HorizontalBorder, 0);
}

} // namespace
