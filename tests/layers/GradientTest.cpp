/*
 * Checks the gradient in three stages: the 256-entry colour table, the pattern bitmap each style
 * makes from it, and the stretching of that pattern over a target rectangle. Settings go in
 * through the setters, Draw renders the pattern, and Bitmap then gives access to it. Most pattern
 * tests run from black to white, so the red channel of a pixel directly names the table entry it
 * came from. The last tests cover the setters, which limit their values and skip writes that
 * change nothing, and the copying and comparing of gradients.
 */
#include "layers/OrvGradient.h"

#include <gtest/gtest.h>

namespace {

// With these two colours and no shift, rotation or reversal, entry 100 of the table has level 100,
// so one channel is enough to identify an entry.
constexpr TColor32 Black = 0xFF000000, White = 0xFFFFFFFF;

int red(TColor32 c) { return RedComponent(c); }

TEST(GradientTable, DefaultRunsFromFirstToSecondColour) {
    TGR32_Gradient gradient;
    gradient.Draw();
    const TBitmap32 &pattern = gradient.Bitmap();
    // The sizes stop the test when they are wrong, as the pixel reads below rely on them. One
    // column of 256 rows means one row for each table entry.
    ASSERT_EQ(pattern.Width(), 1);
    ASSERT_EQ(pattern.Height(), 256);
    EXPECT_EQ(pattern.Pixel(0, 0), 0xFFFFFAAAu);
    EXPECT_EQ(pattern.Pixel(0, 255), 0xFFAAFAFFu);
    // 255 - 85 * 128 div 255 (truncated) and 170 + 42.
    EXPECT_EQ(pattern.Pixel(0, 128), 0xFFD5FAD4u);
}

struct TableCase {
    const char *name;
    int shift, rotation;
    bool reverse;
    int index, expectedRed;
};

class GradientTableCases : public testing::TestWithParam<TableCase> {};

TEST_P(GradientTableCases, EntryHasTheExpectedLevel) {
    const TableCase &c = GetParam();
    // Shift and rotation are percentages from -100 to 100. Opaque end colours must give opaque
    // entries, whatever the settings.
    TGradientTable table = BuildGradientTable(Black, White, c.shift, c.rotation, c.reverse);
    EXPECT_EQ(red(table[c.index]), c.expectedRed) << c.name;
    EXPECT_EQ(AlphaComponent(table[c.index]), 255);
}

// Shift moves one end towards the other: 50 percent of 255 is 127.5, rounded to 128, so a shift of
// 50 starts at 128 and one of -50 ends at 255 - 128 = 127. Reversal comes first, so with a shift
// of 50 the start is 255 - 128 = 127. Rotation of 50 puts the peak at 127, and entry 63 on the way
// up is 255 * 63 / 127 = 126.5, cut to 126.
INSTANTIATE_TEST_SUITE_P(
    Steps, GradientTableCases,
    testing::Values(TableCase{"plain start", 0, 0, false, 0, 0},
                    TableCase{"plain end", 0, 0, false, 255, 255},
                    TableCase{"plain middle truncates", 0, 0, false, 100, 100},
                    // MulDiv rounds 127.5 away from zero.
                    TableCase{"shift moves start", 50, 0, false, 0, 128},
                    TableCase{"negative shift moves end", -50, 0, false, 255, 127},
                    TableCase{"reverse swaps before shift", 50, 0, true, 0, 127},
                    TableCase{"reverse end", 0, 0, true, 255, 0},
                    TableCase{"rotation 100 starts at end", 0, 100, false, 0, 255},
                    TableCase{"rotation 100 ends at start", 0, 100, false, 255, 0},
                    TableCase{"rotation -100 starts at end", 0, -100, false, 0, 255},
                    TableCase{"rotation -100 ends at start", 0, -100, false, 255, 0},
                    // r = 128, k = 127: the peak sits at index 127 and the table falls back to S.
                    TableCase{"rotation 50 peak", 0, 50, false, 127, 255},
                    TableCase{"rotation 50 rising", 0, 50, false, 63, 126},
                    TableCase{"rotation 50 falling", 0, 50, false, 191, 127},
                    // m = 128: falls from E to S at 128, rises back to E.
                    TableCase{"rotation -50 trough", 0, -50, false, 128, 0},
                    TableCase{"rotation -50 rising", 0, -50, false, 255, 255},
                    TableCase{"rotation -50 falling", 0, -50, false, 64, 128}),
    [](const auto &info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, and must be unique. "rotation
        // -100 starts at end" gets two underscores before the number and so stays distinct from
        // the positive case. The cast is needed because isalnum is undefined for negative char
        // values.
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

struct PatternCase {
    TGR32_GradientStyle style;
    int width, height;
    int lowest = 0; // the diamond never reaches the first entry
};

TEST(GradientPattern, EveryStyleHasItsSizeAndUsesTheWholeTable) {
    // Most sides follow from the 256 entries: a reflected style needs 512 for both directions. The
    // radial quarter is 181 wide because its far corner, 180 steps away on both axes, lies at
    // distance 254.6, which rounds to the last entry, 255. The full circle doubles that to 362.
    const PatternCase cases[] = {
        {gsCustom, 256, 256},     {gsRadialC, 362, 362},    {gsRadialT, 362, 181},
        {gsRadialB, 362, 181},    {gsRadialL, 181, 362},    {gsRadialR, 181, 362},
        {gsRadialTL, 181, 181},   {gsRadialTR, 181, 181},   {gsRadialBL, 181, 181},
        {gsRadialBR, 181, 181},   {gsLinearH, 256, 1},      {gsLinearV, 1, 256},
        {gsReflectedH, 1, 512},   {gsReflectedV, 512, 1},   {gsDiagonalLF, 128, 129},
        {gsDiagonalLB, 128, 129}, {gsDiagonalRF, 256, 256}, {gsDiagonalRB, 256, 256},
        {gsArrowL, 129, 256},     {gsArrowR, 129, 256},     {gsArrowU, 256, 129},
        {gsArrowD, 256, 129},     {gsDiamond, 256, 256, 1}, {gsButterfly, 256, 256},
    };
    for (const PatternCase &c : cases) {
        TGR32_Gradient gradient;
        gradient.SetColor1(Black);
        gradient.SetColor2(White);
        gradient.SetStyle(c.style);
        gradient.Draw();
        const TBitmap32 &pattern = gradient.Bitmap();
        ASSERT_EQ(pattern.Width(), c.width) << int(c.style);
        ASSERT_EQ(pattern.Height(), c.height) << int(c.style);
        // Both start at the opposite extreme, so the first pixel replaces them. Reaching the two
        // ends shows that no style stops short of the table, apart from the diamond's first entry.
        int lowest = 255, highest = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                lowest = std::min(lowest, red(pattern.Pixel(x, y)));
                highest = std::max(highest, red(pattern.Pixel(x, y)));
            }
        EXPECT_EQ(lowest, c.lowest) << int(c.style);
        EXPECT_EQ(highest, 255) << int(c.style);
    }
}

TEST(GradientPattern, SpotChecks) {
    struct Spot {
        TGR32_GradientStyle style;
        int x, y, level;
    };
    // The radial spots use a 3-4-5 triangle: (30, 40) from the top left corner is at distance 50,
    // and so is (150, 140) from (180, 180) at the bottom right. The full circle has its centre
    // between pixels 180 and 181, so both have level 0. The diagonal is darkest where x + y is
    // 255, as at (100, 155).
    const Spot spots[] = {
        {gsRadialC, 180, 180, 0},   {gsRadialC, 181, 181, 0},      {gsRadialC, 0, 0, 255},
        {gsRadialC, 361, 0, 255},   {gsRadialC, 180, 80, 100},     {gsRadialTL, 30, 40, 50},
        {gsRadialBR, 150, 140, 50}, {gsReflectedH, 0, 0, 255},     {gsReflectedH, 0, 256, 0},
        {gsDiagonalRF, 0, 0, 255},  {gsDiagonalRF, 255, 255, 255}, {gsDiagonalRF, 100, 155, 0},
        {gsArrowL, 0, 127, 128},    {gsArrowL, 0, 128, 128},       {gsDiamond, 127, 127, 1},
        {gsButterfly, 0, 0, 128},   {gsButterfly, 255, 0, 128},
    };
    for (const Spot &s : spots) {
        TGR32_Gradient gradient;
        gradient.SetColor1(Black);
        gradient.SetColor2(White);
        gradient.SetStyle(s.style);
        gradient.Draw();
        EXPECT_EQ(red(gradient.Bitmap().Pixel(s.x, s.y)), s.level)
            << int(s.style) << " at " << s.x << "," << s.y;
    }
}

TEST(GradientPattern, CustomDrawsAsDiagonalRB) {
    TGR32_Gradient custom, diagonal;
    custom.SetStyle(gsCustom);
    diagonal.SetStyle(gsDiagonalRB);
    custom.Draw();
    diagonal.Draw();
    EXPECT_EQ(custom.Bitmap(), diagonal.Bitmap());
}

TEST(GradientPattern, UnknownStyleStillDrawsAPattern) {
    TGR32_Gradient gradient;
    gradient.SetStyle(static_cast<TGR32_GradientStyle>(40));
    gradient.Draw();
    EXPECT_FALSE(gradient.Bitmap().Empty());
}

TEST(GradientDraw, StretchesOverTheWholeRectangle) {
    TGR32_Gradient gradient;
    gradient.SetColor1(Black);
    gradient.SetColor2(White);
    TBitmap32 dest;
    // The target starts empty and takes its size from the rectangle. The default style runs from
    // top to bottom, so the first row is black and the last white.
    gradient.Draw(dest, 0, 0, 300, 200);
    ASSERT_EQ(dest.Width(), 300);
    ASSERT_EQ(dest.Height(), 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(AlphaComponent(dest.Pixel(x, y)), 255);
    EXPECT_EQ(red(dest.Pixel(10, 0)), 0);
    EXPECT_EQ(red(dest.Pixel(10, 199)), 255);
    EXPECT_LT(red(dest.Pixel(0, 50)), red(dest.Pixel(0, 150)));

    // The four numbers are edges, not a position and a size: from -20 to 100 gives a width of 120.
    // The bitmap that was already drawn is resized to fit.
    gradient.Draw(dest, -20, 0, 100, 50);
    EXPECT_EQ(dest.Width(), 120);
    EXPECT_EQ(dest.Height(), 50);
}

// Counts the writer calls, to see which setters reach them.
class CountingGradient : public TGR32_Gradient {
public:
    int writes = 0;

protected:
    // Calls the base writer after counting, so the gradient still behaves normally and its getters
    // show the new value.
    void WriteShift(int value) override {
        ++writes;
        TGR32_Gradient::WriteShift(value);
    }
    void WriteColor1(TColor32 value) override {
        ++writes;
        TGR32_Gradient::WriteColor1(value);
    }
};

// Only two writes are counted: 150 is limited to 100 and stored, 100 then changes nothing, and
// -150 is stored as -100. Setting the colour it already has writes nothing, and the rotation
// writer is not counted here.
TEST(GradientSetters, ClampAndWriteOnlyOnChange) {
    CountingGradient gradient;
    gradient.SetShift(150);
    EXPECT_EQ(gradient.Shift(), 100);
    gradient.SetShift(100);
    EXPECT_EQ(gradient.writes, 1);
    gradient.SetShift(-150);
    EXPECT_EQ(gradient.Shift(), -100);
    gradient.SetRotation(-300);
    EXPECT_EQ(gradient.Rotation(), -100);
    gradient.SetColor1(gradient.Color1());
    EXPECT_EQ(gradient.writes, 2);
}

TEST(GradientSetters, AssignAndEquals) {
    TGR32_Gradient a, b;
    a.SetColor1(0xFF102030);
    a.SetStyle(gsDiamond);
    a.SetShift(-20);
    a.SetRotation(40);
    a.SetReverse(true);
    // Comparing before the copy shows that the two gradients really differ, so the equality
    // afterwards is the work of Assign. Comparing with null gives false.
    EXPECT_FALSE(b.EqualsEx(&a));
    b.Assign(a);
    EXPECT_TRUE(b.EqualsEx(&a));
    EXPECT_FALSE(b.EqualsEx(nullptr));
}

} // namespace
