/*
 * Pins down the pixel arithmetic of TBitmap32: blending, clipping, resampling, turning, 24-bit
 * conversion and sharing memory with QImage. Most tests build a small picture whose result can be
 * worked out by hand, run one operation and look at the pixels where an error would show. Results
 * that involve rounding go through colorNear, while copies, clips and turns are compared exactly.
 * The numbered() pictures give each pixel its own value, so a shift by one row or column cannot
 * pass unnoticed.
 */
#include "platform/bitmap32/Bitmap32.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>
#include <stdexcept>

namespace {

constexpr TColor32 red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
constexpr TColor32 white = 0xFFFFFFFF, black = 0xFF000000;

::testing::AssertionResult colorNear(TColor32 actual, TColor32 expected, int tolerance = 1) {
    // Channels are compared one by one, since in the packed value a step of one in alpha would
    // outweigh any change in blue. With tolerance 1, 0xFF7F0080 and 0xFF800080 count as equal.
    const int diffs[] = {AlphaComponent(actual) - AlphaComponent(expected),
                         RedComponent(actual) - RedComponent(expected),
                         GreenComponent(actual) - GreenComponent(expected),
                         BlueComponent(actual) - BlueComponent(expected)};
    for (int d : diffs)
        if (std::abs(d) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    return ::testing::AssertionSuccess();
}

// A bitmap whose every pixel is distinct: x + 16 * y in the blue byte, opaque.
TBitmap32 numbered(int w, int h) {
    // Values stay distinct only up to 16 x 16, where the blue byte is full. The largest picture
    // used here, 6 x 6, ends at 5 + 16 * 5 = 85.
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, Color32(0, 0, x + 16 * y));
    return b;
}

// The master alpha scales the foreground's own alpha, 255 leaving it as it is; the background's
// alpha is not scaled.
struct BlendCase {
    const char *name;
    TColor32 fg, bg;
    int master;
    TColor32 expected;
};

TEST(Bitmap32, BlendColorTable) {
    // The last row shows the general formula. Alpha is 128 + 128 * 127 / 255 = 192 (0xC0); red
    // holds 128 of those 192 parts, 170 (0xAA), and blue the other 64, 85 (0x55). Colours are thus
    // divided by the resulting alpha, not stored premultiplied.
    const BlendCase cases[] = {
        {"opaque over anything", red, 0x40123456, 255, red},
        {"transparent leaves background", 0x00FF0000, blue, 255, blue},
        {"master alpha 0 leaves background", red, blue, 0, blue},
        {"half over opaque mixes, stays opaque", 0x80FF0000, blue, 255, 0xFF7F0080},
        {"master alpha halves an opaque colour", red, blue, 128, 0xFF800080},
        {"half over transparent keeps the colour", 0x80FF0000, 0x00000000, 255, 0x80FF0000},
        {"half over half", 0x80FF0000, 0x800000FF, 255, 0xC0AA0055},
    };
    for (const BlendCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(colorNear(BlendColor32(c.fg, c.bg, c.master), c.expected));
    }
}

TEST(Bitmap32, SetSizeClearsOnlyWhenTheSizeChanges) {
    TBitmap32 b(3, 2, red);
    // Asking for the size it already has must keep the picture; a caller wanting a blank one has
    // to call Clear.
    b.SetSize(3, 2);
    EXPECT_EQ(b.Pixel(2, 1), red);
    b.SetSize(2, 2);
    EXPECT_EQ(b.Pixel(1, 1), 0u);
    b.Clear(red);
    b.SetSize(1, 1);
    b.SetSize(3, 3); // storage grown after a shrink holds no old pixels
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b.Pixel(x, y), 0u) << x << ", " << y;
    // One negative side empties the bitmap in both directions: the height of 4 is not kept, so
    // width and height are zero together.
    b.SetSize(-5, 4);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    // 40000 x 10 is only 400,000 pixels, so a side alone can be too long. 30000 x 30000 has
    // shorter sides but would need 3.6 GB at four bytes a pixel. Both must throw before any
    // allocation is tried.
    EXPECT_THROW(b.SetSize(40000, 10), std::length_error);
    EXPECT_THROW(b.SetSize(30000, 30000), std::length_error);
}

TEST(Bitmap32, CheckedPixelAccessIgnoresOutside) {
    TBitmap32 b(2, 2, red);
    // In a row-major 2 x 2 buffer these two would be index -1 and index 4, just before and just
    // after the storage.
    b.SetPixelS(-1, 0, green);
    b.SetPixelS(2, 1, green);
    EXPECT_EQ(b.PixelS(5, 5), 0u);
    b.BlendPixelS(1, 1, 0x800000FF);
    EXPECT_TRUE(colorNear(b.Pixel(1, 1), 0xFF7F0080));
    EXPECT_EQ(b.Pixel(0, 0), red);
}

TEST(Bitmap32, MoveLeavesTheSourceEmpty) {
    TBitmap32 a(4, 4, red);
    TBitmap32 b(std::move(a));
    // The size must go to zero along with the storage, or loops over the moved-from bitmap would
    // run across pixels it no longer owns.
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.Width(), 0);
    EXPECT_EQ(b.Pixel(3, 3), red);
}

TEST(Bitmap32, FillRectsClipAndBlend) {
    TBitmap32 b(4, 4, blue);
    // Right and bottom are exclusive: after clipping this covers columns and rows 0 and 1, so (2,
    // 1) stays blue. The next fill is cut to 2 and 3 and blends instead of replacing.
    b.FillRectS({-2, -2, 2, 2}, red);
    b.FillRectTS({2, 2, 10, 10}, 0x80FF0000);
    EXPECT_EQ(b.Pixel(1, 1), red);
    EXPECT_EQ(b.Pixel(2, 1), blue);
    EXPECT_TRUE(colorNear(b.Pixel(3, 3), 0xFF7F0080));
    const TBitmap32 before = b;
    b.FillRectS({6, 0, 9, 4}, red); // wholly outside: nothing, and no inverted fill
    b.FillRectTS({-9, 0, -5, 4}, red);
    EXPECT_EQ(b, before);
}

TEST(Bitmap32, DrawUnscaledClipsAtEveryEdge) {
    const TBitmap32 src = numbered(3, 3);
    TBitmap32 dst(4, 4, white);
    src.DrawTo(dst, -1, 2);
    // Source (1, 0) lands at (0, 2); row 2 of the source falls off the bottom.
    EXPECT_EQ(dst.Pixel(0, 2), src.Pixel(1, 0));
    EXPECT_EQ(dst.Pixel(1, 3), src.Pixel(2, 1));
    EXPECT_EQ(dst.Pixel(2, 2), white);
    EXPECT_EQ(dst.Pixel(0, 1), white);
    src.DrawTo(dst, 10, 10); // entirely outside: nothing, no fault
    // With a source rectangle, its top left corner (1, 1) lands at the given point. Only one
    // column fits at x = 3, so source (1, 1) and (1, 2) arrive and source column 2 is cut off.
    src.DrawTo(dst, 3, 0, {1, 1, 3, 3});
    EXPECT_EQ(dst.Pixel(3, 0), src.Pixel(1, 1));
    EXPECT_EQ(dst.Pixel(3, 1), src.Pixel(1, 2));
}

struct OutsideCase {
    const char *name;
    int x, y;
};

class Bitmap32DrawOutside : public ::testing::TestWithParam<OutsideCase> {};

// A source wholly beside the target on any side copies nothing (and no negative length).
TEST_P(Bitmap32DrawOutside, ChangesNothing) {
    const TBitmap32 source = numbered(3, 3);
    // The numbered pixels are opaque and none is white, so a stray write shows in either mode.
    for (TDrawMode mode : {dmOpaque, dmBlend}) {
        TBitmap32 src = source;
        src.DrawMode = mode;
        TBitmap32 dst(4, 4, white);
        src.DrawTo(dst, GetParam().x, GetParam().y);
        // The part is only 2 x 2, so clipping has to use its size and not the whole source's; at
        // each listed position it also misses the target.
        src.DrawTo(dst, GetParam().x, GetParam().y, {1, 0, 3, 2});
        EXPECT_EQ(dst, TBitmap32(4, 4, white)) << "mode " << mode;
    }
}

// 4 is the target's side and -3 the source's, negated: the pictures touch without sharing a pixel,
// which is where an off-by-one in the clipping would show. The far offsets make the clipped length
// strongly negative.
const OutsideCase outsideCases[] = {
    {"Right", 4, 0},      {"Left", -3, 1},      {"Below", 0, 4},      {"Above", 1, -3},
    {"FarRight", 100, 1}, {"FarLeft", -100, 0}, {"RightBelow", 5, 5}, {"LeftAbove", -3, -3},
};
// GoogleTest builds the test names from these, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Bitmap32DrawOutside, ::testing::ValuesIn(outsideCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Bitmap32, DrawModeAndMasterAlpha) {
    TBitmap32 src(2, 2, 0x80FF0000);
    TBitmap32 dst(2, 2, blue);
    src.DrawTo(dst, 0, 0);
    EXPECT_EQ(dst.Pixel(0, 0), 0x80FF0000u) << "opaque mode copies alpha and all";

    dst.Clear(blue);
    // The mode, master alpha and resampler are read from the source, not the target, so each step
    // below changes src and resets dst.
    src.DrawMode = dmBlend;
    src.DrawTo(dst, 0, 0);
    EXPECT_TRUE(colorNear(dst.Pixel(0, 0), 0xFF7F0080));

    dst.Clear(blue);
    src.MasterAlpha = 0;
    src.DrawTo(dst, 0, 0);
    EXPECT_EQ(dst.Pixel(1, 1), blue);

    dst.Clear(blue);
    // Both alphas multiply: 128 * 128 / 255 = 64, a quarter of red (0x40) over three quarters of
    // blue (0xBF). Two roundings in a row call for the tolerance of 2.
    src.MasterAlpha = 128;
    src.Resampler = rsLinear;
    src.DrawTo(dst, TRect32{0, 0, 1, 1}); // stretched path honours the master alpha too
    EXPECT_TRUE(colorNear(dst.Pixel(0, 0), 0xFF4000BF, 2));
}

TEST(Bitmap32, NearestEnlargesIntoBlocks) {
    TBitmap32 src = numbered(2, 2);
    // Each source pixel becomes a block 2 wide and 3 high, so (3, 4) must come from (1, 1). The
    // uneven factors reveal swapped axes.
    const TBitmap32 big = src.Resampled(4, 6, rsNearest);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.Pixel(x, y), src.Pixel(x / 2, y / 3)) << x << "," << y;
}

TEST(Bitmap32, EveryResamplerKeepsAFlatColourAndTheSameSize) {
    const TBitmap32 flat(7, 5, 0xFF336699);
    for (TResampler r : {rsNearest, rsDraft, rsLinear}) {
        SCOPED_TRACE(r);
        // The same size, a shrink, an enlargement and a single pixel. On a flat colour the weights
        // of each output pixel must add up to one, edges included, or the colour would drift.
        for (auto [w, h] : {std::pair{7, 5}, std::pair{3, 2}, std::pair{20, 9}, std::pair{1, 1}}) {
            const TBitmap32 out = flat.Resampled(w, h, r);
            ASSERT_EQ(out.Width(), w);
            ASSERT_EQ(out.Height(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_TRUE(colorNear(out.Pixel(x, y), 0xFF336699));
        }
        // Here the pixels differ, so any filtering at equal size would blur them and break the
        // exact match.
        const TBitmap32 src = numbered(5, 4);
        EXPECT_EQ(src.Resampled(5, 4, r), src) << "same size is an exact copy";
    }
}

TEST(Bitmap32, ShrinkingAveragesInsteadOfSkipping) {
    // A one-pixel checkerboard of black and white must shrink to grey, not to one of the two.
    TBitmap32 board(8, 8);
    // Each of the 2 x 2 results covers a 4 x 4 block with eight white and eight black pixels,
    // 127.5 on average. A tolerance of 20 allows for uneven filter weights yet rules out picking a
    // single pixel.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            board.SetPixel(x, y, (x + y) % 2 ? white : black);
    for (TResampler r : {rsDraft, rsLinear}) {
        const TBitmap32 small = board.Resampled(2, 2, r);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_TRUE(colorNear(small.Pixel(x, y), 0xFF808080, 20)) << r;
    }
    // Draft is an exact box average on whole blocks.
    TBitmap32 quad(4, 2);
    quad.FillRectS({0, 0, 2, 2}, red);
    quad.FillRectS({2, 0, 4, 2}, blue);
    const TBitmap32 halves = quad.Resampled(2, 1, rsDraft);
    EXPECT_EQ(halves.Pixel(0, 0), red);
    EXPECT_EQ(halves.Pixel(1, 0), blue);
}

TEST(Bitmap32, TransparentPixelsDoNotBleedTheirColour) {
    // Red next to a fully transparent green: the average is half-transparent red, not brown.
    TBitmap32 src(2, 1);
    // Alpha averages to 127.5, and colours must be weighted by alpha, so green counts for nothing.
    // Averaging the channels separately would give about 0x807F7F00.
    src.SetPixel(0, 0, red);
    src.SetPixel(1, 0, 0x0000FF00);
    for (TResampler r : {rsDraft, rsLinear}) {
        const TBitmap32 one = src.Resampled(1, 1, r);
        EXPECT_TRUE(colorNear(one.Pixel(0, 0), 0x80FF0000, 2)) << r;
    }
}

// Source rows are filtered into a ring a few rows deep, columns are not: a picture and its
// transpose must resample alike, shrinking and enlarging, however deep the ring.
TEST(Bitmap32, RowsResampleLikeColumns) {
    const auto transposed = [](const TBitmap32 &b) {
        TBitmap32 t(b.Height(), b.Width());
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                t.SetPixel(y, x, b.Pixel(x, y));
        return t;
    };
    // 97 is prime, so no height below divides it and the filter's position shifts from row to row.
    // The heights run from 19.4 source rows per result (5) to barely more than one (96), and 250
    // enlarges.
    TBitmap32 tall(3, 97);
    for (int y = 0; y < tall.Height(); ++y)
        for (int x = 0; x < tall.Width(); ++x)
            tall.SetPixel(x, y, Color32((x * 37 + y * 11) % 256, (y * 53) % 256, (x + y * 7) % 256));
    const TBitmap32 wide = transposed(tall);
    for (TResampler r : {rsDraft, rsLinear}) {
        for (int h : {5, 13, 40, 96, 250}) {
            SCOPED_TRACE(testing::Message() << r << " to " << h << " rows");
            // The width of 3 stays the same, so only the vertical pass has work here and only the
            // horizontal one in the line below; turning the second result back makes them
            // comparable.
            const TBitmap32 down = tall.Resampled(3, h, r);
            const TBitmap32 across = transposed(wide.Resampled(h, 3, r));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 3; ++x)
                    ASSERT_TRUE(colorNear(down.Pixel(x, y), across.Pixel(x, y))) << x << "," << y;
        }
    }
}

TEST(Bitmap32, StretchIntoARectReachingOutsideMatchesTheFullPicture) {
    TBitmap32 src = numbered(6, 6);
    src.Resampler = rsLinear;
    const TBitmap32 full = src.Resampled(16, 12, rsLinear);
    TBitmap32 dst(10, 10, white);
    // The rectangle is 16 x 12, so target (x, y) shows full (x + 4, y + 3). The scale must come
    // from the whole rectangle, not from its visible 10 x 9 part, or the sampling would shift;
    // hence the exact comparison.
    src.DrawTo(dst, TRect32{-4, -3, 12, 9});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) {
            const TColor32 expected = x + 4 < 16 ? full.Pixel(x + 4, y + 3) : white;
            EXPECT_EQ(dst.Pixel(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(dst.Pixel(0, 9), white);
}

TEST(Bitmap32, CropKeepsThePartAndClips) {
    TBitmap32 b = numbered(5, 4);
    const TColor32 corner = b.Pixel(1, 2);
    // Clipped to the picture, this leaves columns 1 to 4 and rows 2 and 3, so 4 x 2, with the old
    // (1, 2) at the origin.
    b.Crop({1, 2, 9, 9});
    EXPECT_EQ(b.Width(), 4);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Pixel(0, 0), corner);
    // Right and bottom lie before left and top: an inverted rectangle empties the bitmap.
    b.Crop({3, 3, 2, 2});
    EXPECT_TRUE(b.Empty());
}

TEST(Bitmap32, QuarterTurnsAndMirrors) {
    // 3 x 2 picture:  a b c     its clockwise turn:  d a
    //                 d e f                          e b
    //                                                f c
    const TBitmap32 src = numbered(3, 2);
    const TColor32 a = src.Pixel(0, 0), c = src.Pixel(2, 0), d = src.Pixel(0, 1),
                   f = src.Pixel(2, 1);
    // Three corners are enough to tell the operations apart: the quarter turn and the upside-down
    // flip both put d at the top left, but have a and f at the top right.
    struct TurnCase {
        const char *name;
        void (TBitmap32::*op)();
        int w, h;
        TColor32 topLeft, topRight, bottomLeft;
    };
    const TurnCase cases[] = {
        {"90", &TBitmap32::Rotate90, 2, 3, d, a, f},
        {"180", &TBitmap32::Rotate180, 3, 2, f, d, c},
        {"270", &TBitmap32::Rotate270, 2, 3, c, f, a},
        {"mirror", &TBitmap32::FlipHorz, 3, 2, c, a, f},
        {"upside down", &TBitmap32::FlipVert, 3, 2, d, f, a},
    };
    for (const TurnCase &t : cases) {
        SCOPED_TRACE(t.name);
        // The operations work in place, so every case needs a fresh copy.
        TBitmap32 b = src;
        (b.*t.op)();
        ASSERT_EQ(b.Width(), t.w);
        ASSERT_EQ(b.Height(), t.h);
        EXPECT_EQ(b.Pixel(0, 0), t.topLeft);
        EXPECT_EQ(b.Pixel(t.w - 1, 0), t.topRight);
        EXPECT_EQ(b.Pixel(0, t.h - 1), t.bottomLeft);
    }
    TBitmap32 back = src;
    back.Rotate90();
    back.Rotate270();
    EXPECT_EQ(back, src);
}

TEST(Bitmap32, FreeRotationGrowsAndIsTransparentOutside) {
    const TBitmap32 src(20, 10, red);
    TBitmap32 turned90 = src;
    turned90.Rotate90();
    // Quarter turns must equal the exact rotation, with no blended edge or extra row from the
    // general path. -270 is the same turn as 90, and an angle that is not a number leaves the
    // picture as it was.
    EXPECT_EQ(src.Rotated(90), turned90);
    EXPECT_EQ(src.Rotated(-270), turned90);
    EXPECT_EQ(src.Rotated(std::numeric_limits<double>::quiet_NaN()), src);

    const TBitmap32 t = src.Rotated(45);
    EXPECT_EQ(t.Width(), 22); // (20 + 10) / sqrt(2) = 21.2
    EXPECT_EQ(t.Height(), 22);
    EXPECT_EQ(AlphaComponent(t.Pixel(0, 0)), 0);
    EXPECT_EQ(AlphaComponent(t.Pixel(21, 21)), 0);
    EXPECT_EQ(t.Pixel(11, 11), red);
    // Clockwise: the picture's right end goes down, so the lower right quarter is covered.
    EXPECT_EQ(t.Pixel(16, 16), red);
    // From the centre (11, 11) this pixel's middle is 5.5 right and 5.5 up, 7.8 across the turned
    // strip, whose half height is 5. At (16, 16) the same 7.8 lies along the strip, within its
    // half width of 10.
    EXPECT_EQ(AlphaComponent(t.Pixel(16, 5)), 0);
}

TEST(Bitmap32, TwentyFourBitRoundTripInBothOrders) {
    // Two pixels take 6 bytes, padded to a stride of 8. A reader that ignored the stride would
    // start row 1 at the padding.
    const uint8_t rgbRows[] = {10, 20, 30, 40, 50, 60, 0, 0, // row 0 + 2 padding bytes
                               70, 80, 90, 1,  2,  3,  0, 0};
    for (TByteOrder24 order : {bo24RGB, bo24BGR}) {
        TBitmap32 b;
        b.LoadFrom24(rgbRows, 2, 2, 8, order);
        // In BGR order the first byte is blue, so 10, 20, 30 reads as red 30, green 20, blue 10.
        const TColor32 expected = order == bo24RGB ? Color32(10, 20, 30) : Color32(30, 20, 10);
        EXPECT_EQ(b.Pixel(0, 0), expected);
        EXPECT_FALSE(b.HasTransparency());
        const auto out = b.SaveTo24(order, 8);
        EXPECT_EQ(out.size(), 16u);
        // Bytes 6, 7, 14 and 15 are padding and are left out.
        for (int i : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13})
            EXPECT_EQ(out[static_cast<size_t>(i)], rgbRows[i]) << i;
    }
}

TEST(Bitmap32, PainterDrawsThroughTheSharedView) {
    TBitmap32 b(8, 8, 0);
    {
        // The view uses the bitmap's own memory, so painting needs no copy back. The inner block
        // ends the painter, then the view, before the pixels are read; a QPainter must be gone
        // before the image it paints on.
        QImage view = b.View();
        ASSERT_EQ(view.constBits(), reinterpret_cast<const uchar *>(b.Bits()));
        QPainter painter(&view);
        painter.fillRect(0, 0, 4, 8, QColor(255, 0, 0, 128));
    }
    EXPECT_TRUE(colorNear(b.Pixel(1, 1), 0x80FF0000));
    EXPECT_EQ(b.Pixel(6, 1), 0u);
    EXPECT_TRUE(b.HasTransparency());

    // ToQImage and FromQImage must keep half-transparent pixels exactly, without loss from
    // premultiplying.
    const TBitmap32 copy = TBitmap32::FromQImage(b.ToQImage());
    EXPECT_EQ(copy, b);

    // Drawing the bitmap itself onto another picture through its read-only view.
    TBitmap32 target(8, 8, Color32(0, 0, 255));
    {
        QImage targetView = target.View();
        QPainter painter(&targetView);
        const QImage source = copy.ConstView();
        ASSERT_EQ(source.constBits(), reinterpret_cast<const uchar *>(copy.Bits()));
        painter.drawImage(0, 0, source);
    }
    EXPECT_TRUE(colorNear(target.Pixel(1, 1), 0xFF7F0080, 2));
    EXPECT_EQ(target.Pixel(6, 1), Color32(0, 0, 255));
    EXPECT_TRUE(TBitmap32().View().isNull());
}

} // namespace
