/*
 * Runs the logo effects on small generated bitmaps and checks chosen pixels, alpha values and
 * sizes, then the fitting of a picture into a box. The effects change the bitmap they are given,
 * and the outline, frame and shadow may enlarge it, so expected positions count from the corner of
 * the enlarged bitmap.
 */
#include "layers/logo/LogoEffects.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Fills with gradients, so that neighbouring pixels differ. Components stay within 0 to 255 up to
// 72 by 101 pixels: red ends at 40 + 71 * 3 = 253 and green at 200 - 100 * 2 = 0. Alpha is below
// 255, so a change either way shows.
TBitmap32 checker(int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(40 + x * 3, 200 - y * 2, 90 + (x + y) % 50, 200));
    return b;
}

bool near(TColor32 a, TColor32 b, int tolerance = 2) {
    return std::abs(RedComponent(a) - RedComponent(b)) <= tolerance &&
           std::abs(GreenComponent(a) - GreenComponent(b)) <= tolerance &&
           std::abs(BlueComponent(a) - BlueComponent(b)) <= tolerance &&
           std::abs(AlphaComponent(a) - AlphaComponent(b)) <= tolerance;
}

TEST(LogoEffects, ColourCorrectionAtZeroIsIdentity) {
    TBitmap32 b = checker(20, 20);
    const TBitmap32 before = b;
    ApplyColorCorrection(b, 0, 0, 0);
    EXPECT_EQ(b, before);
    // A tiny change still runs the tables, which must be the identity at zero too.
    ApplyColorCorrection(b, 0, 0, 1);
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(near(b.Bits()[i], before.Bits()[i], 1)) << i;
}

TEST(LogoEffects, SaturationMinusHundredGivesGreyAndKeepsAlpha) {
    TBitmap32 b = checker(20, 20);
    ApplyColorCorrection(b, 0, 0, -100);
    for (int i = 0; i < 400; ++i) {
        const TColor32 c = b.Bits()[i];
        ASSERT_EQ(RedComponent(c), GreenComponent(c));
        ASSERT_EQ(GreenComponent(c), BlueComponent(c));
        ASSERT_EQ(AlphaComponent(c), 200);
    }
}

TEST(LogoEffects, BrightnessAndContrastMoveValuesTheExpectedWay) {
    TBitmap32 b(1, 1, Color32(100, 100, 100));
    ApplyColorCorrection(b, 50, 0, 0);
    EXPECT_NEAR(RedComponent(b.Pixel(0, 0)), 149, 1);
    // A new pixel, since the first correction changed b. 100 lies below the pivot, so more
    // contrast darkens it.
    TBitmap32 c(1, 1, Color32(100, 100, 100));
    ApplyColorCorrection(c, 0, 50, 0); // away from 170, the contrast pivot
    EXPECT_LT(RedComponent(c.Pixel(0, 0)), 100);
}

TEST(LogoEffects, MaskLimitsAlphaByIntensity) {
    TBitmap32 b(4, 4, 0xFFFF0000);
    // Both mask values are opaque, so the colour must do the limiting. Stretched from 2 to 4
    // pixels, the black column falls on the left edge and the white one on the right.
    TBitmap32 mask(2, 2, 0xFF000000);
    mask.SetPixel(1, 0, 0xFFFFFFFF);
    mask.SetPixel(1, 1, 0xFFFFFFFF);
    ApplyMask(b, mask);
    EXPECT_LE(AlphaComponent(b.Pixel(0, 2)), 2);
    EXPECT_GE(AlphaComponent(b.Pixel(3, 2)), 253);
}

TEST(LogoEffects, GrowingEffectsTakeTheirSizesFromTheSides) {
    struct Case {
        const char *name;
        void (*apply)(TBitmap32 &);
        int expectedSide;
    };
    // Static because the lambdas become plain function pointers, which is possible only without
    // captures.
    static const TBitmap32 framePicture(8, 8, 0xFF00FF00);
    // Percentages of the 100 pixel side are added at both ends: 2% gives 100 + 2 * 2 = 104 and 5%
    // gives 110.
    const Case cases[] = {
        {"outline 2%", [](TBitmap32 &b) { AddOutline(b, 2, 0xFF0000FF); }, 104},
        {"outline 0%", [](TBitmap32 &b) { AddOutline(b, 0, 0xFF0000FF); }, 100},
        {"frame 5%", [](TBitmap32 &b) { AddPictureFrame(b, 5, framePicture); }, 110},
        {"frame without picture", [](TBitmap32 &b) { AddPictureFrame(b, 5, TBitmap32()); }, 100},
        // offset nearest(1.7) = 2, blur nearest(0.8) = 1: 2 + 2 more on the right and bottom
        {"shadow", [](TBitmap32 &b) { AddSoftShadow(b); }, 104},
    };
    for (const Case &c : cases) {
        TBitmap32 b(100, 100, 0xFFFF0000);
        c.apply(b);
        EXPECT_EQ(b.Width(), c.expectedSide) << c.name;
        EXPECT_EQ(b.Height(), c.expectedSide) << c.name;
    }
}

TEST(LogoEffects, OutlineAndFrameSurroundThePicture) {
    TBitmap32 outlined(100, 100, 0xFFFF0000);
    AddOutline(outlined, 2, 0xFF0000FF);
    EXPECT_EQ(outlined.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(outlined.Pixel(1, 50), 0xFF0000FFu);
    EXPECT_EQ(outlined.Pixel(2, 50), 0xFFFF0000u);
    EXPECT_EQ(outlined.Pixel(103, 103), 0xFF0000FFu);

    TBitmap32 framed(100, 100, 0xFFFF0000);
    AddPictureFrame(framed, 5, TBitmap32(8, 8, 0xFF00FF00));
    // The frame takes pixels 0 to 4 and 105 to 109. The points touch two opposite corners and the
    // four sides.
    for (auto [x, y] : {std::pair{0, 0}, {50, 2}, {2, 50}, {107, 50}, {50, 108}, {109, 109}})
        EXPECT_TRUE(near(framed.Pixel(x, y), 0xFF00FF00)) << x << "," << y;
    EXPECT_EQ(framed.Pixel(55, 55), 0xFFFF0000u);
}

TEST(LogoEffects, ShadowFallsToTheRightAndDown) {
    TBitmap32 b(100, 100, 0xFFFFFFFF);
    AddSoftShadow(b);
    EXPECT_EQ(b.Pixel(50, 50), 0xFFFFFFFFu);
    // The picture ends at row 99, so row 101 holds shadow alone.
    const TColor32 below = b.Pixel(50, 101);
    EXPECT_GT(AlphaComponent(below), 100);
    EXPECT_EQ(RedComponent(below), 0);
    EXPECT_LT(AlphaComponent(b.Pixel(103, 0)), 16); // only blur above the offset
}

TEST(LogoEffects, FitSizeKeepsProportionsInsideTheBox) {
    struct Case {
        double w, h, boxW, boxH, fitW, fitH;
    };
    // The tighter side decides: 4 by 3 in a square of 100 is limited by its width and becomes 100
    // * 3 / 4 = 75 high. A zero side gives no proportion, so the whole box is returned.
    const Case cases[] = {
        {1, 2, 100, 400, 100, 200},
        {4, 3, 100, 100, 100, 75},
        {1, 4, 100, 100, 25, 100},
        {0, 3, 50, 60, 50, 60},
    };
    for (const Case &c : cases) {
        const TFitSize fit = FitSize(c.w, c.h, c.boxW, c.boxH);
        EXPECT_DOUBLE_EQ(fit.W, c.fitW);
        EXPECT_DOUBLE_EQ(fit.H, c.fitH);
    }
}

} // namespace
