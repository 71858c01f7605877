#include "slideeditor/KeyFrameRuler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(KeyFrameRuler, StepBySpan) {
    const struct {
        int span, step;
    } cases[] = {
        {0, 100},      {999, 100},    {1000, 500},    {3999, 500},   {4000, 1000},  {7999, 1000},
        {8000, 2000},  {16999, 2000}, {17000, 3000},  {24999, 3000}, {25000, 4000}, {31999, 4000},
        {32000, 5000}, {40999, 5000}, {41000, 6000},  {48999, 6000}, {49000, 7000}, {54999, 7000},
        {55000, 6875}, {60000, 7500}, {-8000, -1000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RulerStepMs(c.span), c.step) << "span " << c.span;
}

TEST(KeyFrameRuler, Labels) {
    const struct {
        int64_t ms;
        const char *text;
    } cases[] = {
        {0, "0:00.000"},          {61500, "1:01.500"},      {3599999, "59:59.999"},
        {3600000, "1:00:00.000"}, {3723004, "1:02:03.004"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RulerLabel(c.ms), c.text);
}

TEST(KeyFrameRuler, TrackSitsEightPixelsInAndAroundTheMiddle) {
    const TKeyFrameTrack track = KeyFrameTrack(216, 60);
    EXPECT_EQ(track.Left, 8);
    EXPECT_EQ(track.Right, 208);
    EXPECT_EQ(track.Top, 18); // (60 - 16) div 2 - 4
    EXPECT_EQ(track.Bottom, 34);
}

std::vector<TRulerMark> majors(const std::vector<TRulerMark> &marks) {
    std::vector<TRulerMark> out;
    std::copy_if(marks.begin(), marks.end(), std::back_inserter(out),
                 [](const TRulerMark &m) { return !m.Minor; });
    return out;
}

TEST(KeyFrameRuler, MarksSpreadOverTheTrackWithTheirTimes) {
    // 4 s over 200 pixels: a mark every 1000 ms = 50 pixels, five marks, minors halfway.
    const auto marks = RulerMarks({8, 208, 0, 16}, 4000);
    const auto major = majors(marks);
    ASSERT_EQ(major.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(major[i].X, 8 + i * 50);
        EXPECT_EQ(major[i].Ms, i * 1000);
    }
    EXPECT_EQ(major[4].X, 207); // the last one lands on the right end: drawn at right - 1
    EXPECT_EQ(marks[1].X, 33);
    EXPECT_TRUE(marks[1].Minor);
}

TEST(KeyFrameRuler, AMarkWithinTwoPixelsOfTheRightEndGoesToRightMinusOne) {
    // 500 ms steps over a track from 0 to 100 pixels; the last of four marks falls at 3 x step.
    const struct {
        int span, lastX;
    } cases[] = {
        {1546, 97}, // 97.0: three pixels in, stays
        {1531, 99}, // 97.9 rounds to 98: two pixels in
        {1500, 99}, // 100: on the right end
        {1450, 99}, // 103.4: past the right end
    };
    for (const auto &c : cases) {
        const auto major = majors(RulerMarks({0, 100, 0, 16}, c.span));
        ASSERT_EQ(major.size(), 4u) << "span " << c.span;
        EXPECT_EQ(major.back().X, c.lastX) << "span " << c.span;
    }
}

TEST(KeyFrameRuler, NoMarksWithoutASpanOrAPositiveStep) {
    for (const int span : {0, -1, -8000})
        EXPECT_TRUE(RulerMarks({8, 208, 0, 16}, span).empty()) << span;
    EXPECT_TRUE(RulerMarks({8, 8, 0, 16}, 4000).empty()); // no track width
}

TEST(KeyFrameRuler, MarkerPositions) {
    const TKeyFrameTrack track{8, 208, 0, 16};
    EXPECT_EQ(MarkerLeft(0, 0.7, track, 15), 1);    // key frame 0 ignores its time
    EXPECT_EQ(MarkerLeft(1, 0.5, track, 15), 101);  // 100 + 8 - 7
    EXPECT_EQ(MarkerLeft(2, 0.0025, track, 14), 1); // 0.5 rounds to even 0
    EXPECT_EQ(MarkerLeft(3, 1.0, track, 15), 201);
}

TEST(KeyFrameRuler, TheLastHitRectangleWins) {
    const std::vector<QRect> rects = {QRect(0, 10, 15, 18), QRect(10, 10, 15, 18), QRect()};
    EXPECT_EQ(HitKeyFrame(rects, {5, 12}), 0);
    EXPECT_EQ(HitKeyFrame(rects, {12, 12}), 1); // both hold it
    EXPECT_EQ(HitKeyFrame(rects, {24, 27}), 1);
    EXPECT_EQ(HitKeyFrame(rects, {25, 12}), -1); // right edge is outside
    EXPECT_EQ(HitKeyFrame(rects, {12, 28}), -1);
    EXPECT_EQ(HitKeyFrame({}, {0, 0}), -1);
}

TEST(KeyFrameRuler, DragClampBetweenNeighboursAndTrack) {
    const TKeyFrameTrack track{8, 208, 0, 16};
    const int w = 15; // half 7
    const struct {
        int x;
        TMarkerNeighbours around;
        int centre;
    } cases[] = {
        {100, {1, 150}, 100},  // free
        {-50, {}, 8},          // track start
        {500, {}, 208},        // track end
        {5, {50, 150}, 58},    // previous centre 57 + 1
        {300, {50, 150}, 156}, // next centre 157 - 1
        {300, {50, {}}, 208},  // the last marker stops at the track end
    };
    for (const auto &c : cases)
        EXPECT_EQ(DragMarkerCentre(c.x + 3, 10, w, track, c.around), c.centre) << "x " << c.x;
}

} // namespace
