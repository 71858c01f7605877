/*
 * Pins the playback arithmetic with hand-computed values: fitting a picture into a window, the
 * picture formats by type, and the number and times of exported frames. The functions are called
 * directly with plain numbers, so the tests share no state and can run in any order. The export
 * tests belong together: the frame count computed from duration and rate is what the frame times
 * are then spread over.
 */
#include "engine/base/PlaybackMath.h"

#include <gtest/gtest.h>

using namespace playback;

namespace {

struct LetterboxCase {
    double aspect;
    int windowWidth, windowHeight;
    TViewport expected;
};

TEST(PlaybackMath, LetterboxFitsAndCentres) {
    const LetterboxCase cases[] = {
        {4.0 / 3.0, 1000, 1000, {0, 125, 1000, 750}}, // bars above and below
        {4.0 / 3.0, 800, 300, {200, 0, 400, 300}},    // bars left and right
        {4.0 / 3.0, 799, 1000, {0, 200, 799, 599}},   // (1000 - 599) / 2 = 200.5 goes to even
        {16.0 / 9.0, 1920, 1080, {0, 0, 1920, 1080}}, // exact fit
        {16.0 / 9.0, 1, 1, {0, 0, 1, 1}},             // 0.5625 rounds to 1
        {1.5, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.aspect << " " << c.windowWidth << "x" << c.windowHeight);
        TViewport v = LetterboxViewport(c.aspect, c.windowWidth, c.windowHeight);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
}

TEST(PlaybackMath, AspectTable) {
    struct Row {
        int type;
        double ratio;
        int w, h;
    };
    // Types 6 and -1 lie outside the table and get the values of type 0. The height cannot be
    // computed from the ratio alone: type 5 has 1068, while 1600 / 1.5 is about 1067.
    const Row rows[] = {{0, 4.0 / 3.0, 1600, 1200}, {1, 1.25, 1600, 1280},
                        {2, 16.0 / 9.0, 1600, 900}, {3, 1.6, 1600, 1000},
                        {4, 5.0 / 3.0, 1600, 960},  {5, 1.5, 1600, 1068},
                        {6, 4.0 / 3.0, 1600, 1200}, {-1, 4.0 / 3.0, 1600, 1200}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_DOUBLE_EQ(AspectInfo(r.type).ratio, r.ratio);
        EXPECT_EQ(AspectInfo(r.type).canvasWidth, r.w);
        EXPECT_EQ(AspectInfo(r.type).canvasHeight, r.h);
    }
}

TEST(PlaybackMath, ExportFrameCountRoundsHalfToEven) {
    EXPECT_EQ(ExportFrameCount(10, 25), 250);
    EXPECT_EQ(ExportFrameCount(10.5, 25), 262);  // 262.5
    // Together with the line above this excludes other roundings: half-up would turn 262.5 into
    // 263, and truncation would turn 263.5 into 263.
    EXPECT_EQ(ExportFrameCount(10.54, 25), 264); // 263.5
    EXPECT_EQ(ExportFrameCount(0, 25), 0);
    EXPECT_EQ(ExportFrameCount(-3, 25), 0);
}

TEST(PlaybackMath, ExportFrameTimesSpreadOverTheShow) {
    const int count = ExportFrameCount(10, 25);
    EXPECT_DOUBLE_EQ(ExportFrameTime(0, 10, count), 0);
    EXPECT_DOUBLE_EQ(ExportFrameTime(1, 10, count), 0.04);
    // Time is index * duration / count, so the last of 250 frames is at 249 * 10 / 250 = 9.96, not
    // at 10.
    EXPECT_DOUBLE_EQ(ExportFrameTime(count - 1, 10, count), 9.96);
    EXPECT_DOUBLE_EQ(ExportFrameTime(3, 10, 0), 0);
}

} // namespace
