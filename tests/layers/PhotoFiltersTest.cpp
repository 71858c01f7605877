/*
 * Checks the pixel filters against fixed colours, mostly on one-pixel bitmaps so that each
 * expected value can be worked out by hand. Brightness, contrast and saturation go through tables
 * that are built first and applied afterwards, so the tests look at both the entries and the
 * resulting pixels. The blur, texture and block filters depend on neighbours or on size and get
 * small pictures instead. Refused arguments must leave the picture equal to a copy and log one
 * exact warning.
 */
#include "layers/PhotoFilters.h"

#include "tests/layers/LoggedWarnings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TBitmap32 onePixel(TColor32 c) { return TBitmap32(1, 1, c); }

// One table position: clut is the value after contrast alone, bclut after contrast and brightness,
// so the two differ only in the brightness rows.
struct LutCase {
    const char *name;
    int brightness, contrast, saturation;
    int index;
    int clut, bclut;
};

TEST(BCSLut, GoldenEntries) {
    // The contrast rows fit a pivot of 170: level 100 at f = 1.4142 gives 170 - 70 * 1.4142 = 71,
    // and level 0 at f = 0.7071 gives 170 - 170 * 0.7071 = 50. Results outside 0..255 are clamped,
    // as in 170 + 2 * 63.66 = 297 for level 172, which becomes 255.
    const LutCase cases[] = {
        {"identity", 0, 0, 0, 77, 77, 77},
        // f = 1 / cos(pi / 4) in single precision.
        {"contrast 50 low", 0, 50, 0, 0, 0, 0},
        {"contrast 50 under pivot", 0, 50, 0, 100, 71, 71},
        {"contrast 50 over pivot", 0, 50, 0, 200, 212, 212},
        {"contrast 50 top", 0, 50, 0, 255, 255, 255},
        // f = cos(pi / 4).
        {"contrast -50 low", 0, -50, 0, 0, 50, 50},
        {"contrast -50 top", 0, -50, 0, 255, 230, 230},
        // B = 307: (307 i - 51) >> 8.
        {"brightness 20 low", 20, 0, 0, 0, 0, 0},
        {"brightness 20 middle", 20, 0, 0, 100, 100, 119},
        {"brightness 20 high", 20, 0, 0, 200, 200, 239},
        {"brightness 20 top", 20, 0, 0, 255, 255, 255},
        // The contrast limit is 99 (f = 63.66); unlimited, 250 would give 171 here.
        {"contrast beyond limit", 0, 250, 0, 169, 106, 106},
        {"contrast limit steep", 0, 99, 0, 172, 255, 255},
    };
    for (const LutCase &c : cases) {
        TBCSCorrectLut lut = BuildBCSLut(c.brightness, c.contrast, c.saturation);
        EXPECT_EQ(lut.CLut[c.index], c.clut) << c.name;
        EXPECT_EQ(lut.BCLut[c.index], c.bclut) << c.name;
    }
}

TEST(BCSLut, SaturationTables) {
    // S = 384: T(j) = floor(1.5 j).
    TBCSCorrectLut lut = BuildBCSLut(0, 0, 50);
    // Entries from 768 on are indexed by a channel level, those below by the sum of the three
    // channels. A result is the sum of one of each: for (200, 100, 0) the red is SLut[968] +
    // SLut[300] = 301 - 51 = 250. Sums 300 and 301 share an entry because both have the whole
    // average 100.
    EXPECT_EQ(lut.SLut[768 + 0], 1);
    EXPECT_EQ(lut.SLut[768 + 200], 301);
    EXPECT_EQ(lut.SLut[768 + 255], 384);
    EXPECT_EQ(lut.SLut[300], -51);
    EXPECT_EQ(lut.SLut[301], -51);
    EXPECT_EQ(lut.SLut[0], -1);
}

TEST(BCSLut, ValuesFromDamagedDocumentsSaturate) {
    // 26000 % already saturates every table: brightness B = 66816, saturation S = 66816.
    const int limits[] = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int value : limits) {
        // Contrast is compared with its limit of 99 while the other two use 26000, since only
        // their tables are already saturated there.
        const int inRange = value > 0 ? 26000 : -26000;
        TBCSCorrectLut huge = BuildBCSLut(value, value, value);
        TBCSCorrectLut saturated = BuildBCSLut(inRange, value > 0 ? 99 : -99, inRange);
        EXPECT_EQ(huge.BCLut, saturated.BCLut) << value;
        // The saturation tables are compared through the pixels they produce, not entry by entry.
        for (TColor32 c : {Color32(10, 20, 30), Color32(200, 100, 50), Color32(7, 7, 7)}) {
            TBitmap32 a = onePixel(c), b = onePixel(c);
            ApplyBCSLut(a, huge);
            ApplyBCSLut(b, saturated);
            EXPECT_EQ(a.Pixel(0, 0), b.Pixel(0, 0)) << value << " " << std::hex << c;
        }
    }
}

TEST(BCSLut, ApplyMapsEveryPixelAndKeepsAlpha) {
    struct Case {
        int b, c, s;
        TColor32 in, out;
    };
    // Uneven alphas such as 77 and 9 show that the tables touch only the colours. In the third
    // case the sum 61 has the average 20, so the middle channel stays at 20 while 10 and 31 move
    // away from it.
    const Case cases[] = {
        {0, 0, 0, Color32(10, 20, 31, 77), Color32(10, 20, 31, 77)},
        {0, 0, 50, Color32(200, 100, 0, 9), Color32(250, 100, 0, 9)},
        {0, 0, 50, Color32(10, 20, 31), Color32(5, 20, 37)},
        {20, 0, 0, Color32(100, 200, 0), Color32(119, 239, 0)},
    };
    for (const Case &c : cases) {
        TBitmap32 picture = onePixel(c.in);
        ApplyBCSLut(picture, BuildBCSLut(c.b, c.c, c.s));
        EXPECT_EQ(picture.Pixel(0, 0), c.out) << std::hex << c.in;
    }
}

TEST(HSL, GoldenPixels) {
    struct Case {
        const char *name;
        int h, s, l;
        TColor32 in, out;
    };
    // Pixel (200, 100, 50) has hue 20 degrees and a spread of 150. Turned by 30 it is at 50
    // degrees, so green is 50 + 150 * 50 / 60 = 175. The limit of 180 leads to 200 degrees.
    // Lightness 100 moves a grey by about 39 % of the room left: 78 of 200 downwards, 21 of 55
    // upwards.
    const Case cases[] = {
        {"no change", 0, 0, 0, Color32(200, 100, 50), Color32(200, 100, 50)},
        {"hue stays in first sector", 30, 0, 0, Color32(200, 100, 50), Color32(200, 175, 50)},
        // Sectors past the first shift by 8 instead of dividing by 255.
        {"hue into second sector", 90, 0, 0, Color32(200, 100, 50), Color32(75, 199, 50)},
        // Saturation 100 becomes Round((100 / 25.5)^1.7 * 14.5) = 148.
        {"saturation up", 0, 100, 0, Color32(200, 100, 50), Color32(243, 85, 7)},
        {"grey darkened", 0, 0, -100, Color32(200, 200, 200, 40), Color32(122, 122, 122, 40)},
        {"grey lightened", 0, 0, 100, Color32(200, 200, 200), Color32(221, 221, 221)},
        {"hue limited to 180", 500, 0, 0, Color32(200, 100, 50), Color32(50, 150, 199)},
    };
    for (const Case &c : cases) {
        TBitmap32 picture = onePixel(c.in);
        AdjustHSL(picture, c.h, c.s, c.l);
        EXPECT_EQ(picture.Pixel(0, 0), c.out)
            << c.name << " got " << std::hex << picture.Pixel(0, 0);
    }
}

TEST(BoxBlur, RowOfFourWithRadiusOne) {
    TBitmap32 row(4, 1);
    const int levels[] = {0, 90, 180, 255};
    for (int x = 0; x < 4; ++x)
        row.SetPixel(x, 0, Color32(levels[x], 0, 0, 255));
    BoxBlurBitmap32(row, 1);
    // The border pixel is repeated beyond the edge: x = 0 averages 0, 0, 90 to 30 and x = 3
    // averages 180, 255, 255 to 230.
    const int expected[] = {30, 90, 175, 230};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(row.Pixel(x, 0), Color32(expected[x], 0, 0, 255)) << x;
}

TEST(BoxBlur, SpotSpreadsOverThreeByThreeAndAlphaIsBlurredToo) {
    TBitmap32 picture(3, 3, Color32(0, 0, 0, 0));
    picture.SetPixel(1, 1, Color32(255, 255, 255, 255));
    // Each window holds the bright centre once among nine samples, even at the corners, so every
    // channel becomes 255 / 9 = 28.
    BoxBlurBitmap32(picture, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture.Pixel(x, y), Color32(28, 28, 28, 28)) << x << "," << y;
}

TEST(BoxBlur, RadiusZeroChangesNothing) {
    TBitmap32 picture(2, 2, Color32(1, 2, 3, 4));
    picture.SetPixel(1, 0, Color32(200, 100, 50, 25));
    const TBitmap32 before = picture;
    // Created before the first call, so that an unwanted warning for radius 0 would be seen too.
    const LoggedWarnings warnings;
    BoxBlurBitmap32(picture, 0);
    EXPECT_EQ(picture, before);
    EXPECT_TRUE(warnings.entries().empty()); // no blur is no error

    BoxBlurBitmap32(picture, -3);
    EXPECT_EQ(picture, before);
    EXPECT_EQ(warnings.entries(),
              std::vector<std::string>{
                  "Blur filter: the radius -3 is negative; the 2x2 picture is left as it is"});
}

TEST(PointFilters, GreyToningAndNegative) {
    TBitmap32 grey = onePixel(Color32(200, 100, 50, 9));
    GrayScaleBitmap32(grey);
    EXPECT_EQ(grey.Pixel(0, 0), Color32(119, 119, 119, 9));

    struct Tone {
        int level, r, g, b;
    };
    // The tone adds 49 to red and takes 14 from green and 56 from blue, then clamps. Level 206 is
    // the last one whose red fits (255); at 207 it is cut off, and at 10 green and blue stop at 0.
    for (Tone t : {Tone{119, 168, 105, 63}, Tone{10, 59, 0, 0}, Tone{207, 255, 193, 151},
                   Tone{206, 255, 192, 150}}) {
        TBitmap32 old = onePixel(Color32(t.level, t.level, t.level, 3));
        OldPhotoToning(old);
        EXPECT_EQ(old.Pixel(0, 0), Color32(t.r, t.g, t.b, 3)) << t.level;
    }

    TBitmap32 negative = onePixel(Color32(200, 100, 50, 9));
    NegativeBitmap32(negative);
    EXPECT_EQ(negative.Pixel(0, 0), Color32(55, 155, 205, 9));
}

TEST(TextureBlend, LuminanceTakesAlphaAway) {
    struct Case {
        const char *name;
        TColor32 colour;
        int textureLevel;
        bool inverted;
        TColor32 out;
    };
    const TColor32 pixel = Color32(200, 100, 50, 255);
    // The texture level is subtracted from the colour's alpha, stopping at 0; inverted, 255 minus
    // the level is subtracted. In the first case 200 - 100 leaves alpha 100, so red becomes 200 *
    // 155 / 255 = 121.
    const Case cases[] = {
        {"vignette grey", Color32(0, 0, 0, 200), 100, false, Color32(121, 60, 30, 255)},
        {"vignette white leaves", Color32(0, 0, 0, 200), 255, false, pixel},
        {"old photo white replaces", Color32(0, 0, 0, 255), 255, true, Color32(0, 0, 0, 255)},
        {"old photo black leaves", Color32(0, 0, 0, 255), 0, true, pixel},
    };
    for (const Case &c : cases) {
        TBitmap32 picture = onePixel(pixel);
        TBitmap32 texture = onePixel(Color32(c.textureLevel, c.textureLevel, c.textureLevel));
        BlendTextureLuminance(picture, texture, c.colour, c.inverted);
        EXPECT_EQ(picture.Pixel(0, 0), c.out) << c.name;
    }
}

TEST(TextureBlend, OnlyTheOverlapIsTouched) {
    TBitmap32 picture(3, 2, Color32(200, 100, 50));
    TBitmap32 texture(2, 1, Color32(0, 0, 0));
    BlendTextureLuminance(picture, texture, Color32(0, 0, 0, 255), false);
    EXPECT_EQ(picture.Pixel(1, 0), Color32(0, 0, 0, 255));
    EXPECT_EQ(picture.Pixel(2, 0), Color32(200, 100, 50));
    EXPECT_EQ(picture.Pixel(0, 1), Color32(200, 100, 50));
}

TEST(Pixelize, BlocksAndShortEdgesTakeTheirAverage) {
    TBitmap32 picture(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.SetPixel(x, y, Color32(x * 10 + y, 0, 0, 100 + x));
    // Averages are cut to whole numbers, so 22 / 4 = 5.5 gives 5. Sizes that are no multiple of
    // the block leave narrower blocks at the right and bottom, divided by their own pixel count.
    PixelizeBitmap32(picture, 2, 2);
    // Block (0..1, 0..1): reds 0, 10, 1, 11 -> 5; alphas 100, 101 -> 100.
    EXPECT_EQ(picture.Pixel(1, 1), Color32(5, 0, 0, 100));
    // Last block of one column (x = 4), rows 0..1: reds 40, 41 -> 40.
    EXPECT_EQ(picture.Pixel(4, 0), Color32(40, 0, 0, 104));
    // Last band of one row (y = 2), block 2..3: reds 22, 32 -> 27.
    EXPECT_EQ(picture.Pixel(2, 2), Color32(27, 0, 0, 102));
    EXPECT_EQ(picture.Pixel(3, 2), Color32(27, 0, 0, 102));
}

TEST(Pixelize, InvalidBlockSizeLeavesThePictureAndSaysSo) {
    TBitmap32 picture(3, 2, Color32(1, 2, 3, 4));
    picture.SetPixel(1, 0, Color32(200, 100, 50, 25));
    const TBitmap32 before = picture;
    const LoggedWarnings warnings;
    // One zero side is enough to refuse the whole call.
    PixelizeBitmap32(picture, 0, 2);
    EXPECT_EQ(picture, before);
    EXPECT_EQ(warnings.entries(),
              std::vector<std::string>{"Pixelize filter: the block size 0x2 is invalid; the 3x2 "
                                       "picture is left as it is"});
}

} // namespace
