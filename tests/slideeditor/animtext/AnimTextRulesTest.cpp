/*
 * Checks the animated-text rules as plain functions on key frames and presets built by hand, with
 * no window involved. The tests go from size and duration arithmetic, through the table of kinds
 * and their bounds, to the mapping between a preset and the editor's list positions and row zones.
 * Kinds are numbered from 1 to 15, and an entry is a kind with its minimum and maximum.
 */
#include "slideeditor/animtext/AnimTextRules.h"

#include <gtest/gtest.h>

namespace {

using namespace animtext;

TAnimTextKeyFrame keyFrameOf(std::initializer_list<int> kinds) {
    TAnimTextKeyFrame frame;
    for (int kind : kinds)
        frame.Values.push_back({kind, 0, 0});
    return frame;
}

TEST(AnimTextRules, TextSizeShownAndTyped) {
    // The shown size is font size times scale divided by 3: 60 gives 20, and 63 at scale 0.5 gives
    // 10.5.
    EXPECT_EQ(ShownTextSize(60, 1), 20);
    EXPECT_EQ(ShownTextSize(45, 1), 15);
    EXPECT_EQ(ShownTextSize(63, 0.5), 10) << "10.5 rounds to the even neighbour";

    // Typing 40 over a shown 20 doubles the scale; value_or turns a missing factor into a plain
    // mismatch.
    EXPECT_DOUBLE_EQ(SizeChangeFactor(60, 1, "40").value_or(0), 2);
    // No factor results from the size already shown, from text that is not a positive number, or
    // from a font size of 0, which would mean dividing by zero.
    const struct {
        unsigned font;
        double scale;
        const char *text;
    } unchanged[] = {{60, 1, "20"}, {60, 1, "abc"}, {60, 1, ""},
                     {60, 1, "0"},  {60, 1, "-5"},  {0, 1, "40"}};
    for (const auto &c : unchanged)
        EXPECT_FALSE(SizeChangeFactor(c.font, c.scale, c.text)) << c.font << " " << c.text;

    // A duration of 0 falls back to the second argument.
    EXPECT_DOUBLE_EQ(ShownDuration(0, 7.5), 7.5);
    EXPECT_DOUBLE_EQ(ShownDuration(3, 7.5), 3);
}

TEST(AnimTextRules, KindsOfferedAndChanged) {
    // Kinds 1, 2 and 5 compete for one place, and 3, 4 and 6 for another: holding 5 withdraws 1
    // and 2 as well, and holding 4 withdraws 3 and 6. The last row fills both places and holds the
    // nine other kinds, so 11 entries make a full phase.
    const struct {
        std::initializer_list<int> held;
        std::vector<int> offered;
    } cases[] = {
        {{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{5}, {3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{4, 7, 15}, {1, 2, 5, 8, 9, 10, 11, 12, 13, 14}},
        {{1, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KindsOffered(keyFrameOf(c.held)), c.offered);

    EXPECT_EQ(KindsForChange(3), (std::vector<int>{3, 4}));
    EXPECT_EQ(KindsForChange(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(KindsForChange(11), (std::vector<int>{11}));
    EXPECT_EQ(KindFromName("Случайный цвет (R-value)"), 11);
    EXPECT_EQ(KindFromName("nothing"), 0);
    const TAnimKind *red = FindKind(11);
    ASSERT_NE(red, nullptr);
    EXPECT_STREQ(red->InitialText, "255");
    EXPECT_TRUE(red->Limited);
    EXPECT_EQ(red->High, 255);
    EXPECT_EQ(FindKind(16), nullptr);
}

TEST(AnimTextRules, EntriesAndBounds) {
    // Bounds given in reverse are sorted, so 150 and 50 become 50 and 150. Kinds 1 to 4 ignore the
    // bounds passed in and store one fixed value twice, negative for 1 and 3, positive for 2 and
    // 4.
    const struct {
        int kind, first, second;
        TAnimTextMinMax entry;
    } cases[] = {
        {15, 150, 50, {15, 50, 150}},     {8, -20, 30, {8, -20, 30}},
        {1, 5, 6, {1, -100000, -100000}}, {2, 5, 6, {2, 100000, 100000}},
        {3, 0, 0, {3, -100000, -100000}}, {4, 0, 0, {4, 100000, 100000}},
    };
    for (const auto &c : cases) {
        const TAnimTextMinMax entry = GetAnimValue(c.kind, c.first, c.second);
        EXPECT_EQ(entry.Idx, c.entry.Idx);
        EXPECT_EQ(entry.Min, c.entry.Min) << c.kind;
        EXPECT_EQ(entry.Max, c.entry.Max) << c.kind;
    }
    EXPECT_EQ(EntryBoundsText({9, -10, 20}), "-10° - 20°");
    EXPECT_EQ(EntryBoundsText({12, 0, 255}), "0 - 255");
    EXPECT_EQ(EntryBoundsText({15, 50, 150}), "50% - 150%");
    EXPECT_EQ(EntryBoundsText({1, -100000, -100000}), "");

    EXPECT_TRUE(AcceptBoundKey("12", '3'));
    EXPECT_TRUE(AcceptBoundKey("", '-'));
    EXPECT_FALSE(AcceptBoundKey("-1", '-')) << "one minus";
    EXPECT_FALSE(AcceptBoundKey("1", 'a'));
    EXPECT_FALSE(AcceptBoundKey("12", '\b')) << "a bound is typed over, never shortened";
}

TEST(AnimTextRules, EditorListsRowsAndZones) {
    TAnimTextPreset preset;
    // The controls hold list positions and hundredths: 4 symbols is row 3, 30 percent is row 3,
    // and a time of 0.05 is 5. The way back turns row 9 into 10 symbols or 90 percent.
    preset.SymbolUpdate = SymbolUpdateRandom;
    preset.NumSymbols = 4;
    preset.PercentIntersections = 30;
    preset.AnimTextKeyFrameBegin.Time = 0.05f;
    preset.AnimTextKeyFrameEnd.Time = 0.25f;
    TPresetControls controls = PresetToControls(preset);
    EXPECT_EQ(controls.SymbolUpdate, 3);
    EXPECT_EQ(controls.Symbols, 3);
    EXPECT_EQ(controls.Intersection, 3);
    EXPECT_EQ(controls.BeginDuration, 5);
    EXPECT_EQ(controls.EndDuration, 25);
    controls.Symbols = 9;
    controls.Intersection = 9;
    controls.EndDuration = 40;
    ControlsToPreset(controls, preset);
    EXPECT_EQ(preset.NumSymbols, 10);
    EXPECT_FLOAT_EQ(preset.PercentIntersections, 90);
    EXPECT_FLOAT_EQ(preset.AnimTextKeyFrameEnd.Time, 0.4f);
    EXPECT_EQ(SymbolCountNames()[9], "10 символов");
    EXPECT_EQ(IntersectionNames()[9], "90%");
    EXPECT_EQ(GradientNames().size(), 24u);

    // Zones are measured back from the right edge: with 300, Change covers 256 to 277 and Delete
    // starts at 278.
    const int right = 300;
    EXPECT_EQ(EntryRowZone(100, right), TRowZone::Text);
    EXPECT_EQ(EntryRowZone(right - 44, right), TRowZone::Change);
    EXPECT_EQ(EntryRowZone(right - 23, right), TRowZone::Change);
    EXPECT_EQ(EntryRowZone(right - 22, right), TRowZone::Delete);
    EXPECT_EQ(EntryRowZone(right, right), TRowZone::Delete);

    EXPECT_FALSE(HasAddRow(keyFrameOf({})));
    EXPECT_TRUE(HasAddRow(keyFrameOf({1, 3, 7, 8, 9, 10, 11, 12, 13, 14})));
    EXPECT_FALSE(HasAddRow(keyFrameOf({1, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15})));
}

} // namespace
