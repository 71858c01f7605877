/*
 * Tests the tile mosaic from its building blocks up to whole pictures: lines in a binary mask,
 * labels for the regions of a mask, supersampled pixel writes, and then the complete effect. The
 * small cases use masks whose cells can be traced by hand, and so fix rounding, clipping and scan
 * order exactly. TileMosaicBitmap32 changes the bitmap it is given, so the picture tests keep an
 * untouched copy or build the same picture twice.
 */
#include "layers/TileMosaic.h"

#include <gtest/gtest.h>

namespace {

// The cells set by one line on a clear 12 x 12 mask, as (x, y) pairs.
std::vector<TPoint> cellsOfLine(int x1, int y1, int x2, int y2, int width) {
    TBinaryMask mask;
    // The last argument is the value the cells start with.
    mask.ChangeResolution(12, 12, false);
    mask.DrawLine(x1, y1, x2, y2, width, true);
    std::vector<TPoint> cells;
    // Cells are collected row by row, so an expected list has to be in that order as well.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (mask.ReadCell(x, y))
                cells.push_back({x, y});
    return cells;
}

// Both ends belong to the line: x from 2 to 6 makes five cells. A width of 0 draws the same as 1.
TEST(BinaryMaskLine, WidthZeroAndOneDrawOneCell) {
    for (int width : {0, 1}) {
        std::vector<TPoint> cells = cellsOfLine(2, 5, 6, 5, width);
        ASSERT_EQ(cells.size(), 5u) << width;
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(cells[i], (TPoint{int(2 + i), 5}));
    }
}

TEST(BinaryMaskLine, WidthTwoExtendsRightAndDown) {
    std::vector<TPoint> vertical = cellsOfLine(4, 2, 4, 4, 2);
    EXPECT_EQ(vertical.size(), 8u); // columns 4..5, rows 2..5
    for (TPoint p : vertical) {
        EXPECT_TRUE(p.X == 4 || p.X == 5);
        EXPECT_GE(p.Y, 2);
        EXPECT_LE(p.Y, 5);
    }
}

TEST(BinaryMaskLine, SteepLineWalksRowsAndRoundsHalvesToEven) {
    // k' = 0.5: rows 1..3 give columns 0.5 -> 0, 1, 1.5 -> 2.
    std::vector<TPoint> cells = cellsOfLine(0, 0, 2, 4, 1);
    // Rounding halves upwards would put row 1 in column 1; rounding to even keeps it in column 0.
    std::vector<TPoint> expected = {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {2, 4}};
    EXPECT_EQ(cells, expected);
}

TEST(BinaryMaskLine, ClippedAtTheEdges) {
    // Of x from -5 to 3 only 0 to 3 lie on the mask, hence four cells.
    std::vector<TPoint> cells = cellsOfLine(-5, 0, 3, 0, 1);
    EXPECT_EQ(cells.size(), 4u);
}

TEST(RegionLabels, SplitRegionsAndNeverSeedAtTheOrigin) {
    TBinaryMask mask;
    mask.ChangeResolution(5, 3, true);
    for (int y = 0; y < 3; ++y)
        mask.WriteCell(2, y, false); // a wall down the middle
    mask.WriteCell(1, 0, false);     // the origin is cut off from its neighbours
    mask.WriteCell(0, 1, false);
    TIndexMask index;
    // The scan goes by rows: (3, 0) is met first and gives the right side label 1. Then (1, 1)
    // starts label 2, which runs down to (1, 2) and left to (0, 2). The result is one more than
    // the highest label.
    int n = LabelMaskRegions(mask, index);
    EXPECT_EQ(n, 3); // two regions plus one
    EXPECT_EQ(index.at(0, 0), 0) << "the origin is never a seed";
    EXPECT_EQ(index.at(3, 0), 1);
    EXPECT_EQ(index.at(4, 2), 1);
    EXPECT_EQ(index.at(1, 1), 2);
    EXPECT_EQ(index.at(0, 2), 2);
    EXPECT_EQ(index.at(2, 1), 0);
}

TEST(RegionLabels, SpreadNeverClimbsSoAHookGetsTwoLabels) {
    // A hook: seeded at its top right, the spread runs down and left along the bottom but
    // cannot climb back up into the left arm, which gets a label of its own.
    TBinaryMask mask;
    mask.ChangeResolution(4, 3, false);
    for (TPoint p : std::vector<TPoint>{{3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {1, 1}})
        mask.WriteCell(p.X, p.Y, true);
    TIndexMask index;
    // Label 1 runs from (3, 0) down and left to (1, 2); (1, 1) lies above that cell and is seeded
    // later as 2. The result is again one higher than the last label.
    EXPECT_EQ(LabelMaskRegions(mask, index), 3);
    EXPECT_EQ(index.at(1, 2), 1);
    EXPECT_EQ(index.at(1, 1), 2);
}

TEST(SupersampledPixels, LastSampleRowAndColumnAreNeverWritten) {
    TPixels pixels;
    // Two by two pixels with two samples each way make a 4 x 4 grid filled with 7. Pixel (1, 1)
    // owns samples 2 and 3 on both axes, but only (2, 2) takes the new colour because 3 is the
    // last row and column.
    pixels.CreateEmpty(2, 2, 2, 7);
    pixels.WritePixelAA(1, 1, 1, 2, 3);
    uint8_t b, g, r;
    pixels.ReadPixel(2, 2, b, g, r);
    EXPECT_EQ(b, 1);
    pixels.ReadPixel(3, 2, b, g, r);
    EXPECT_EQ(b, 7);
    pixels.ReadPixel(2, 3, b, g, r);
    EXPECT_EQ(b, 7);
}

// Each channel follows its own pattern, so swapped channels or axes show up. Alpha is 128 so that
// a result made opaque can be told from the source.
TBitmap32 testPicture(int w, int h) {
    TBitmap32 picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetPixel(x, y, Color32(x * 12 % 256, y * 12 % 256, (x * y) % 256, 128));
    return picture;
}

TEST(TileMosaic, SharpTilesHoldTheirAverageAndBlackBorders) {
    const TBitmap32 source = testPicture(20, 20);
    TBitmap32 mosaic = source;
    TileMosaicBitmap32(mosaic, 4, 0, false, mctSquare, 1);
    // Side 10: borders on rows and columns 0 and 10, tiles 1..9 and 11..19.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            TColor32 c = mosaic.Pixel(x, y);
            ASSERT_EQ(AlphaComponent(c), 255);
            if (x % 10 == 0 || y % 10 == 0) {
                ASSERT_EQ(c, 0xFF000000u) << x << "," << y;
            }
        }
    for (int tileY : {1, 11})
        for (int tileX : {1, 11}) {
            // The average covers the 9 x 9 = 81 pixels inside the borders, with the division
            // truncated.
            int sums[3] = {0, 0, 0};
            for (int y = tileY; y < tileY + 9; ++y)
                for (int x = tileX; x < tileX + 9; ++x) {
                    sums[0] += RedComponent(source.Pixel(x, y));
                    sums[1] += GreenComponent(source.Pixel(x, y));
                    sums[2] += BlueComponent(source.Pixel(x, y));
                }
            TColor32 expected = Color32(sums[0] / 81, sums[1] / 81, sums[2] / 81);
            for (int y = tileY; y < tileY + 9; ++y)
                for (int x = tileX; x < tileX + 9; ++x)
                    ASSERT_EQ(mosaic.Pixel(x, y), expected) << x << "," << y;
        }
}

// For 23 x 17, columns 0..20 and rows 0..15 are averages of two by two sharp pixels. Columns 21
// and 22 repeat column 20, and row 16 repeats row 15.
TEST(TileMosaic, SmoothIsTheBoxAverageOfTheSharpResult) {
    const int W = 23, H = 17;
    TBitmap32 sharp = testPicture(W, H), smooth = testPicture(W, H);
    TileMosaicBitmap32(sharp, 6, 0, false, mctHexagon, 2);
    TileMosaicBitmap32(smooth, 6, 0, true, mctHexagon, 2);
    auto average = [&](int x, int y) {
        int sum[3] = {0, 0, 0};
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            TColor32 c = sharp.Pixel(x + dx, y + dy);
            sum[0] += RedComponent(c);
            sum[1] += GreenComponent(c);
            sum[2] += BlueComponent(c);
        }
        // The sum is truncated after adding, not rounded: 1 + 1 + 1 + 0 gives 0.
        return Color32(sum[0] / 4, sum[1] / 4, sum[2] / 4);
    };
    for (int y = 0; y <= H - 2; ++y)
        for (int x = 0; x <= W - 3; ++x)
            ASSERT_EQ(smooth.Pixel(x, y), average(x, y)) << x << "," << y;
    for (int x = 0; x <= W - 2; ++x)
        EXPECT_EQ(smooth.Pixel(x, H - 1), smooth.Pixel(x, H - 2));
    for (int y = 0; y < H; ++y) {
        EXPECT_EQ(smooth.Pixel(W - 2, y), smooth.Pixel(W - 3, y));
        EXPECT_EQ(smooth.Pixel(W - 1, y), smooth.Pixel(W - 3, y));
    }
}

TEST(TileMosaic, TilesSmallerThanAPixelLeaveColoursAndMakeOpaque) {
    TBitmap32 picture = testPicture(4, 4);
    const TBitmap32 before = picture;
    TileMosaicBitmap32(picture, 1000, 45, true, mctSquare, 1);
    // With no tile to average, the angle and the smoothing have no effect on the colours; only
    // alpha changes.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(picture.Pixel(x, y), SetAlpha(before.Pixel(x, y), 255));
}

TEST(TileMosaic, DiamondsCutTheTilesAtAnAngle) {
    // The average of a white tile is white, so black pixels can come only from borders.
    TBitmap32 picture(40, 40, 0xFFFFFFFF);
    TileMosaicBitmap32(picture, 8, 45, false, mctSquare, 1);
    // With borders at 45 degrees, some row holds black cells that are not in a straight
    // vertical or horizontal run through the whole picture.
    int blackInRow10 = 0;
    for (int x = 0; x < 40; ++x)
        blackInRow10 += picture.Pixel(x, 10) == 0xFF000000u;
    // A horizontal border along row 10 would give 40 black pixels and a row without any border 0;
    // slanted borders give a number between.
    EXPECT_GT(blackInRow10, 0);
    EXPECT_LT(blackInRow10, 40);
}

} // namespace
