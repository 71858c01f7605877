/*
 * Checks the easing curves and the motion paths built on them. A table of independently computed
 * curve values is run through CallValue forwards and in oscillating runs, where every second run
 * goes from the end value back to the start value. Further tests cover equal values, unknown
 * ordinals, very short spans and which settings an evaluation leaves behind. The path tests set a
 * shape, call Init with two points and then read positions over a span of one second. Init has to
 * follow a change of shape or radius, because the geometry is prepared from both the settings and
 * the points.
 */
#include "engine/base/OrvEasing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// f(t) of every curve at t = 0, 0.25, 0.5 and 0.75, worked out separately from the formulas.
struct CurveRow {
    TOrvEasingMode mode;
    double f[4];
};

// Rows stand in the order of the enum, so a row's index equals its mode; a new mode needs its row
// at the matching place. Some curves leave the range 0 to 1 or do not start at 0, such as
// CurveSine with -0.5.
const CurveRow curveTable[] = {
    {em_Linear, {0, 0.25, 0.5, 0.75}},
    {em_BackIn, {-0, -0.0171875, 0.0375, 0.3234375}},
    {em_BackOut, {0, 0.6765625, 0.9625, 1.0171875}},
    {em_BackInOut, {-0, -0.00421875, 0.5, 1.00421875}},
    {em_BackOutIn, {0, 0.48125, 0.5, 0.51875}},
    {em_BounceIn, {0, 0.035546875, 0.3046875, 0.52734375}},
    {em_BounceOut, {0, 0.47265625, 0.6953125, 0.964453125}},
    {em_BounceInOut, {0, 0.15234375, 0.5, 0.84765625}},
    {em_BounceOutIn, {0, 0.1953125, 0.5, 0.8046875}},
    {em_CircIn, {0, 0.0317541634481, 0.133974596216, 0.338562172234}},
    {em_CircOut, {0, 0.661437827766, 0.866025403784, 0.968245836552}},
    {em_CircInOut, {-0, 0.0669872981078, 0.5, 0.933012701892}},
    {em_CircOutIn, {0, 0.433012701892, 0.5, 0.566987298108}},
    {em_CubicIn, {0, 0.015625, 0.125, 0.421875}},
    {em_CubicOut, {0, 0.578125, 0.875, 0.984375}},
    {em_CubicInOut, {0, 0.0625, 0.5, 0.9375}},
    {em_CubicOutIn, {0, 0.4375, 0.5, 0.5625}},
    {em_ExpoIn, {0, 0.00452427172802, 0.03025, 0.175776695297}},
    {em_ExpoOut, {0, 0.824046528008, 0.96971875, 0.995470204}},
    {em_ExpoInOut, {0, 0.015125, 0.50025, 0.9848671875}},
    {em_ExpoOutIn, {0, 0.484859375, 0.5, 0.515125}},
    {em_QuadIn, {0, 0.0625, 0.25, 0.5625}},
    {em_QuadOut, {0, 0.4375, 0.75, 0.9375}},
    {em_QuadInOut, {0, 0.125, 0.5, 0.875}},
    {em_QuadOutIn, {0, 0.375, 0.5, 0.625}},
    {em_QuartIn, {0, 0.00390625, 0.0625, 0.31640625}},
    {em_QuartOut, {0, 0.68359375, 0.9375, 0.99609375}},
    {em_QuartInOut, {0, 0.03125, 0.5, 0.96875}},
    {em_QuartOutIn, {0, 0.46875, 0.5, 0.53125}},
    {em_QuintIn, {0, 0.0009765625, 0.03125, 0.2373046875}},
    {em_QuintOut, {0, 0.7626953125, 0.96875, 0.9990234375}},
    {em_QuintInOut, {0, 0.015625, 0.5, 0.984375}},
    {em_QuintOutIn, {0, 0.484375, 0.5, 0.515625}},
    {em_SineIn, {0, 0.0761204674887, 0.292893218813, 0.617316567635}},
    {em_SineOut, {0, 0.382683432365, 0.707106781187, 0.923879532511}},
    {em_SineInOut, {-0, 0.146446609407, 0.5, 0.853553390593}},
    {em_SineOutIn, {0, 0.353553390593, 0.5, 0.646446609407}},
    {em_ElasticIn, {0, -0.00452289300215, 0.0120233920237, 0.220306324034}},
    {em_ElasticOut, {0, 1.02388258444, 1.03594110655, 1.00631335579}},
    {em_ElasticInOut, {0, 0.00601169601183, 0.5, 1.01797055327}},
    {em_ElasticOutIn, {0, 0.5406249111, 0.5, 0.528666053838}},
    {em_CurveIn, {0, 0.0804481971016, 0.393933999681, 0.75}},
    {em_CurveOut, {0, 0.25, 0.393933999681, 0.396926648099}},
    {em_CurveSine, {-0.5, -0.207106781187, 0.5, 1.20710678119}},
    {em_CurveCosine, {0.5, 1.20710678119, 1.5, 1.20710678119}},
};

constexpr double tolerance = 1e-9;
constexpr double startValue = 2;
constexpr double endValue = 6;

// Maps a curve value onto the range 2 to 6: 0.25 gives 3. Values outside 0 to 1 go past the ends,
// so -0.5 gives 0.
double expectedForward(double f) { return startValue + (endValue - startValue) * f; }
// The same mapping with the ends swapped, for a run that goes back: 0.25 gives 5.
double expectedBackward(double f) { return endValue + (startValue - endValue) * f; }

TEST(OrvEasing, TableCoversEveryModeInOrdinalOrder) {
    // The later loops walk this table, so a missing row would leave its mode untested without any
    // failure there.
    ASSERT_EQ(std::size(curveTable), static_cast<size_t>(em_Number));
    for (size_t i = 0; i < std::size(curveTable); ++i)
        EXPECT_EQ(curveTable[i].mode, i);
}

TEST(OrvEasing, ForwardRunAtFivePoints) {
    for (const CurveRow &row : curveTable) {
        SCOPED_TRACE(TOrvEasing::mStr[row.mode]);
        TOrvEasing easing;
        // The span is 10 to 14 s, so fraction 0.25 is time 11. A start other than zero shows that
        // time is taken relative to the span. The run count of 5 must have no effect on a forward
        // run.
        auto at = [&](double fraction) {
            return easing.CallValue(row.mode, em_DirectionForward, 5, 10 + 4 * fraction, 10, 14,
                                    startValue, endValue);
        };
        // The ends are compared exactly because there the given values come back instead of the
        // curve's. CurveSine would otherwise start at 2 + 4 * -0.5 = 0, not at 2.
        EXPECT_EQ(at(0), startValue);
        EXPECT_NEAR(at(0.25), expectedForward(row.f[1]), tolerance);
        EXPECT_NEAR(at(0.5), expectedForward(row.f[2]), tolerance);
        EXPECT_NEAR(at(0.75), expectedForward(row.f[3]), tolerance);
        EXPECT_EQ(at(1), endValue);
    }
}

TEST(OrvEasing, OscillatingOddRunsArriveAtTheEnd) {
    // Three runs over 0..3 s: forward, backward, forward.
    for (const CurveRow &row : curveTable) {
        SCOPED_TRACE(TOrvEasing::mStr[row.mode]);
        TOrvEasing easing;
        // Each run lasts one second. Fraction 0.25 is 0.75 s, still in run 0; 0.5 is 1.5 s, the
        // middle of run 1; 0.75 is 2.25 s, a quarter into run 2.
        auto at = [&](double fraction) {
            return easing.CallValue(row.mode, em_DirectionMulti, 3, 3 * fraction, 0, 3, startValue,
                                    endValue);
        };
        EXPECT_EQ(at(0), startValue);
        EXPECT_NEAR(at(0.25), expectedForward(row.f[3]), tolerance); // run 0 at 0.75
        EXPECT_NEAR(at(0.5), expectedBackward(row.f[2]), tolerance); // run 1 at 0.5
        EXPECT_NEAR(at(0.75), expectedForward(row.f[1]), tolerance); // run 2 at 0.25
        EXPECT_EQ(at(1), endValue);
    }
}

TEST(OrvEasing, OscillatingEvenRunsJumpToTheEnd) {
    // Two runs over 0..1 s: the second runs backwards towards the start value.
    for (const CurveRow &row : curveTable) {
        SCOPED_TRACE(TOrvEasing::mStr[row.mode]);
        TOrvEasing easing;
        // Each run lasts half a second, so time 0.25 is the middle of run 0 and 0.75 the middle of
        // run 1.
        auto at = [&](double time) {
            return easing.CallValue(row.mode, em_DirectionMulti, 2, time, 0, 1, startValue,
                                    endValue);
        };
        EXPECT_NEAR(at(0.25), expectedForward(row.f[2]), tolerance);
        // The boundary belongs to the new run: run 1 begins at fraction 0, going backwards. For
        // Linear that is the end value 6, for CurveSine it is 6 - 4 * -0.5 = 8.
        EXPECT_NEAR(at(0.5), expectedBackward(row.f[0]), tolerance);
        EXPECT_NEAR(at(0.75), expectedBackward(row.f[2]), tolerance);
        // The backward run heads for 2, yet at the end time the result is 6 whatever the number of
        // runs.
        EXPECT_EQ(at(1), endValue);
    }
}

// With no distance to cover, the curve must not matter, not even one that overshoots or starts
// below 0.
TEST(OrvEasing, EqualValuesGiveTheStartValueForEveryMode) {
    TOrvEasing easing;
    for (int mode = 0; mode < em_Number; ++mode)
        for (TOrvDirectionMode direction : {em_DirectionForward, em_DirectionMulti})
            EXPECT_EQ(
                easing.CallValue(static_cast<TOrvEasingMode>(mode), direction, 3, 0.4, 0, 1, 7, 7),
                7);
}

TEST(OrvEasing, UnknownOrdinalsAreLinear) {
    TOrvEasing easing;
    // The table has 45 modes numbered from 0, so 45 is the first ordinal past the last one and 255
    // is far beyond. Linear at 0.3 of the way from 0 to 10 gives 3.
    for (int mode : {45, 46, 200, 255})
        EXPECT_DOUBLE_EQ(easing.CallValue(static_cast<TOrvEasingMode>(mode), em_DirectionForward, 1,
                                          0.3, 0, 1, 0, 10),
                         3);
    // An unknown direction runs forward. Were it treated as oscillating, four runs would put 0.3 s
    // at a fifth of the backward run 1 and give 8.
    EXPECT_DOUBLE_EQ(easing.CallValue(em_Linear, em_DirectionNumber, 4, 0.3, 0, 1, 0, 10), 3);
}

TEST(OrvEasing, ValuesTheCurvesAreKnownBy) {
    // The softer overshoot dips to about -0.0176 near t = 0.2745.
    EXPECT_NEAR(EasingCurve(em_BackIn, 0.2745), -0.0176, 1e-4);
    EXPECT_GT(EasingCurve(em_BackOut, 0.8), 1);
    // The bottom of the first rebound is 1.3 times as deep as the classic bounce.
    EXPECT_NEAR(EasingCurve(em_BounceOut, 1.5 / 2.75), 0.675, 1e-12);
    for (TOrvEasingMode mode : {em_ElasticIn, em_ExpoIn, em_CircIn})
        EXPECT_NEAR(EasingCurve(mode, 0), 0, 1e-12);
    // CurveOut reaches only the middle at the end of the span.
    EXPECT_NEAR(EasingCurve(em_CurveOut, 0.3), 0.3, 1e-12);
    // The time stops just short of 1 to read the curve's own limit. In CallValue this means a jump
    // from the middle to the end value when the span is over.
    EXPECT_NEAR(EasingCurve(em_CurveOut, 0.999999), 0.5, 1e-6);
    EXPECT_NEAR(EasingCurve(em_CurveIn, 0.7), 0.7, 1e-12);
}

TEST(OrvEasing, CurveSineStartsBelowAndCurveCosineInTheMiddle) {
    TOrvEasing easing;
    // Time 1e-9 is used because time 0 would return the start value itself. The curve begins at
    // -0.5, so the result is 10 + 10 * -0.5 = 5.
    EXPECT_NEAR(easing.CallValue(em_CurveSine, em_DirectionForward, 1, 1e-9, 0, 1, 10, 20), 5,
                1e-6);
    EXPECT_EQ(easing.CallValue(em_CurveSine, em_DirectionForward, 1, 1, 0, 1, 10, 20), 20);
    EXPECT_NEAR(easing.CallValue(em_CurveCosine, em_DirectionForward, 1, 1e-9, 0, 1, 10, 20), 15,
                1e-6);
    // Just before the end the curve is back at 0.5, which gives 15; the value reaches 20 by a jump
    // at the end time.
    EXPECT_NEAR(easing.CallValue(em_CurveCosine, em_DirectionForward, 1, 1 - 1e-9, 0, 1, 10, 20),
                15, 1e-6);
}

TEST(OrvEasing, OscillatingRunsAreCountedFromTheStart) {
    TOrvEasing easing;
    // Five runs over one second: at 0.3 s the second run, backward, is half done.
    EXPECT_NEAR(easing.CallValue(em_Linear, em_DirectionMulti, 5, 0.3, 0, 1, 0, 10), 5, 1e-9);
    // Runs last 0.2 s, so 0.35 s is three quarters through the backward run 1: 10 - 7.5 = 2.5.
    EXPECT_NEAR(easing.CallValue(em_Linear, em_DirectionMulti, 5, 0.35, 0, 1, 0, 10), 2.5, 1e-9);
    // With four runs the last one ends back at the start value.
    EXPECT_NEAR(easing.CallValue(em_Linear, em_DirectionMulti, 4, 0.999999, 0, 1, 0, 10), 0, 1e-4);
    // A span from 2 s to 4 s is at run 0, fraction 0, just after 2 s.
    EXPECT_NEAR(easing.CallValue(em_Linear, em_DirectionMulti, 3, 2.0000001, 2, 4, 0, 10), 0, 1e-5);
}

TEST(OrvEasing, SpanBelowOneMillisecondRunsForward) {
    TOrvEasing easing;
    // Oscillating runs are counted in whole milliseconds, and this span of 0.5 ms has none to
    // divide by. It is evaluated as one forward run instead: the fraction is 0.4, QuadIn gives
    // 0.16 and the result is 1.6.
    const double oscillating =
        easing.CallValue(em_QuadIn, em_DirectionMulti, 3, 0.0002, 0, 0.0005, 0, 10);
    const double forward =
        easing.CallValue(em_QuadIn, em_DirectionForward, 3, 0.0002, 0, 0.0005, 0, 10);
    EXPECT_TRUE(std::isfinite(oscillating));
    EXPECT_DOUBLE_EQ(oscillating, forward);
}

TEST(OrvEasing, RunsOfASpanWithAFractionOfAMillisecondStayDefined) {
    // Over 1.6685 s the runs are counted against 1668 ms, so at 0.556 s the second of three runs
    // has begun although the exact fraction is still just below 1/3: the curve must see 0.
    TOrvEasing easing;
    // The circular curves take a square root that turns negative for a fraction just below 0,
    // which would give NaN. Linear is included to show that the run itself is chosen correctly.
    for (TOrvEasingMode mode : {em_CircOut, em_CircOutIn, em_Linear}) {
        SCOPED_TRACE(TOrvEasing::mStr[mode]);
        // 556 * 3 / 1668 is exactly 1, so run 1 has begun. It goes backwards, and at fraction 0 it
        // stands at the end value 10.
        EXPECT_DOUBLE_EQ(easing.CallValue(mode, em_DirectionMulti, 3, 0.556, 0, 1.6685, 0, 10), 10);
        // 1112 * 3 / 1668 is 2, so this is the start of the forward run 2, at the start value 0.
        EXPECT_DOUBLE_EQ(easing.CallValue(mode, em_DirectionMulti, 3, 1.1122, 0, 1.6685, 0, 10), 0);
    }
    TOrvPositionEasing path;
    path.Init(0, 0, 10, 0);
    double x = -1, y = -1;
    // Paths count their runs by the same rule, so the position at the start of the backward run is
    // the end point.
    path.CallValue(em_CircOut, em_DirectionMulti, 3, 0.556, 0, 1.6685, x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST(OrvEasing, EvaluationKeepsItsSettingsOnlyWhenACurveRuns) {
    TOrvEasing easing;
    // This call falls inside the span with differing values, so it evaluates a curve and stores
    // mode, direction and run count in the object.
    easing.CallValue(em_BounceIn, em_DirectionMulti, 7, 0.5, 0, 1, 0, 1);
    EXPECT_EQ(easing.mMode, em_BounceIn);
    EXPECT_EQ(easing.mDirection, em_DirectionMulti);
    EXPECT_EQ(easing.mDirectionMultiNumber, 7);
    // Before the span, after it and for equal values nothing is evaluated.
    easing.CallValue(em_QuadIn, em_DirectionForward, 1, 0, 0, 1, 0, 1);
    easing.CallValue(em_QuadIn, em_DirectionForward, 1, 2, 0, 1, 0, 1);
    easing.CallValue(em_QuadIn, em_DirectionForward, 1, 0.5, 0, 1, 1, 1);
    EXPECT_EQ(easing.mMode, em_BounceIn);

    TOrvEasing copy;
    copy.Copy(easing);
    EXPECT_EQ(copy.mMode, em_BounceIn);
    EXPECT_EQ(copy.mDirectionMultiNumber, 7);
}

TEST(OrvEasing, DefaultsAndCaptions) {
    TOrvEasing easing;
    EXPECT_EQ(easing.mMode, em_SineInOut);
    EXPECT_EQ(easing.mDirection, em_DirectionForward);
    EXPECT_EQ(easing.mDirectionMultiNumber, 5);
    TOrvPositionEasing path;
    // A path oscillates by default, whereas a plain easing runs forward.
    EXPECT_EQ(path.mDirection, em_DirectionMulti);
    EXPECT_EQ(path.MovingMode(), em_MovingLine);
    EXPECT_EQ(TOrvEasing::mStr[em_CurveCosine], "CurveCosine");
    EXPECT_EQ(TOrvEasing::mKeyFrameStr[KeyFrameValueTranslateY], "Перемещение(не используется)");
    EXPECT_EQ(TOrvPositionEasing::mMovingStr[em_MovingSpring], "Пружина");
}

// ---- motion paths ----

struct Point {
    double x, y;
};

// Reads a position with linear easing over 0 to 1 s, so for a single forward run the time is the
// fraction of the path covered. The caller must have called Init on the path first.
Point pathAt(TOrvPositionEasing &path, TOrvDirectionMode direction, int runs, double time) {
    // These values lie far from every path tested here, so a call that leaves the outputs
    // unwritten fails the comparison.
    Point p{-1000, -1000};
    path.CallValue(em_Linear, direction, runs, time, 0, 1, p.x, p.y);
    return p;
}

TEST(OrvPositionEasing, LineRunsBetweenThePoints) {
    TOrvPositionEasing path;
    path.Init(0, 0, 10, 20);
    Point p = pathAt(path, em_DirectionForward, 1, 0.25);
    EXPECT_NEAR(p.x, 2.5, 1e-9);
    EXPECT_NEAR(p.y, 5, 1e-9);
    p = pathAt(path, em_DirectionForward, 1, 0);
    EXPECT_EQ(p.x, 0);
    p = pathAt(path, em_DirectionForward, 1, 1);
    EXPECT_EQ(p.y, 20);
    // The second of three runs goes back.
    p = pathAt(path, em_DirectionMulti, 3, 0.5);
    EXPECT_NEAR(p.x, 5, 1e-9);
    // 0.4 s times three runs is 1.2, so run 1 is a fifth done on its way back from 10, which gives
    // 8.
    p = pathAt(path, em_DirectionMulti, 3, 0.4);
    EXPECT_NEAR(p.x, 8, 1e-9);
}

TEST(OrvPositionEasing, CoincidentPointsStayPutForEveryPath) {
    // Points at zero distance give no travel direction and no length to divide by, so every shape
    // has to cope with them and stay at the point.
    for (int mode = 0; mode < em_MovingNumber; ++mode) {
        SCOPED_TRACE(mode);
        TOrvPositionEasing path;
        path.SetMovingMode(static_cast<TOrvMovingMode>(mode));
        path.Init(3, 4, 3, 4);
        // With three runs these times fall one in each run: 0.3 into run 0, the middle of run 1
        // and 0.7 into run 2.
        for (double time : {0.1, 0.5, 0.9}) {
            const Point p = pathAt(path, em_DirectionMulti, 3, time);
            EXPECT_NEAR(p.x, 3, 1e-9);
            EXPECT_NEAR(p.y, 4, 1e-9);
        }
    }
}

TEST(OrvPositionEasing, ArcRadiusIsRaisedToHalfTheDistance) {
    TOrvPositionEasing path;
    path.SetMovingMode(em_MovingMinArc);
    path.SetRadius(0.1);
    path.Init(0, 0, 2, 0);
    // No circle through two points can have a radius below half their distance. The points are 2
    // apart, so 0.1 becomes 1.
    EXPECT_NEAR(path.mRadius, 1, 1e-12);
    // A half circle bulging to the +90 degree side of the travel direction.
    Point p = pathAt(path, em_DirectionForward, 1, 0.5);
    EXPECT_NEAR(p.x, 1, 1e-9);
    EXPECT_NEAR(p.y, 1, 1e-9);
    // The other arc mode bulges to the opposite side. The points stay the same, so this also
    // relies on the changed mode making Init prepare a new path.
    path.SetMovingMode(em_MovingMaxArc);
    path.Init(0, 0, 2, 0);
    p = pathAt(path, em_DirectionForward, 1, 0.5);
    EXPECT_NEAR(p.x, 1, 1e-9);
    EXPECT_NEAR(p.y, -1, 1e-9);
}

TEST(OrvPositionEasing, HorizontalChordsGiveAFiniteArc) {
    // For these chords and radii the sine of the travel direction rounds to just above 1.
    const struct { double x1, radius; } cases[] = {{0.1, 2.9}, {0.2, 2.9}, {0.5, 1.9}, {0.5, 3.7}};
    for (const auto &c : cases) {
        for (TOrvMovingMode mode : {em_MovingMinArc, em_MovingMaxArc}) {
            SCOPED_TRACE(testing::Message() << c.x1 << " " << c.radius << " " << int(mode));
            TOrvPositionEasing path;
            path.SetMovingMode(mode);
            path.SetRadius(c.radius);
            path.Init(0, 0, c.x1, 0);
            const Point p = pathAt(path, em_DirectionForward, 1, 0.5);
            // Half-way along the arc: above the middle of the chord by its sagitta, or below it.
            const double sagitta = c.radius - std::sqrt(c.radius * c.radius - c.x1 * c.x1 / 4);
            EXPECT_NEAR(p.x, c.x1 / 2, 1e-9);
            EXPECT_NEAR(p.y, mode == em_MovingMinArc ? sagitta : -sagitta, 1e-9);
        }
    }
}

TEST(OrvPositionEasing, MinArcBackwardRunClosesTheLoopOnTheMirroredArc) {
    TOrvPositionEasing path;
    path.SetMovingMode(em_MovingMinArc);
    path.Init(0, 0, 2, 0);
    // With two runs, 0.75 is the middle of the way back. The forward run passed through (1, 1);
    // the return passes through (1, -1), so both halves form a full circle.
    Point p = pathAt(path, em_DirectionMulti, 2, 0.75);
    EXPECT_NEAR(p.x, 1, 1e-9);
    EXPECT_NEAR(p.y, -1, 1e-9);
    // Just before the end the return is almost back at the start point.
    p = pathAt(path, em_DirectionMulti, 2, 0.999999);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    // One-way retraces the same arc.
    path.SetOneWay(true);
    path.Init(0, 0, 2, 0);
    // The same moment as before, now on the upper side again because the return follows the
    // forward arc.
    p = pathAt(path, em_DirectionMulti, 2, 0.75);
    EXPECT_NEAR(p.y, 1, 1e-9);
}

TEST(OrvPositionEasing, SineAndSpringPaths) {
    TOrvPositionEasing path;
    path.SetMovingMode(em_MovingSin);
    path.Init(0, 0, 10, 0);
    // At a quarter of the way x still advances evenly along the line, while y is displaced
    // sideways by a full unit to the negative side.
    Point p = pathAt(path, em_DirectionForward, 1, 0.25);
    EXPECT_NEAR(p.x, 2.5, 1e-9);
    EXPECT_NEAR(p.y, -1, 1e-9);

    path.SetMovingMode(em_MovingSpring);
    path.Init(2, 0, 0, 0);
    // The spring starts 2 away from its end point and swings through it. Half-way it is on the far
    // side at -1, half of the starting distance.
    p = pathAt(path, em_DirectionForward, 1, 0.5);
    EXPECT_NEAR(p.x, -1, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
    // Just after the start it must still be at the start point, so the swing begins without a
    // jump.
    p = pathAt(path, em_DirectionForward, 1, 1e-9);
    EXPECT_NEAR(p.x, 2, 1e-6);
}

TEST(OrvPositionEasing, FlatEllipseOnASteepChordStaysFinite) {
    TOrvPositionEasing path;
    path.SetMovingMode(em_MovingEllipse);
    // The points are 2 apart vertically, which makes this small setting a demanding case for the
    // ellipse.
    path.SetEllpiseDR(0.5);
    path.Init(0, 0, 0, 2);
    // With two runs, 0.1 and 0.3 lie on the way out, 0.5 is the turning point, and 0.7 and 0.9 lie
    // on the way back.
    for (double time : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const Point p = pathAt(path, em_DirectionMulti, 2, time);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << time;
    }
    // Forward it still arrives at the end point.
    const Point end = pathAt(path, em_DirectionForward, 1, 0.999999);
    EXPECT_NEAR(end.x, 0, 1e-4);
    EXPECT_NEAR(end.y, 2, 1e-4);
}

TEST(OrvPositionEasing, PathIsRebuiltOnlyWhenPointsOrSettingsChange) {
    TOrvPositionEasing path;
    path.SetMovingMode(em_MovingMinArc);
    path.Init(0, 0, 2, 0);
    const double centre = path.mXc;
    // Preparing the path overwrites the centre, so a surviving 99 proves that Init kept the old
    // geometry.
    path.mXc = 99; // marks the cached path
    path.Init(0, 0, 2, 0);
    EXPECT_EQ(path.mXc, 99);
    // Even a shift of 1e-12 counts as a new point: the comparison of points has no tolerance.
    path.Init(0, 0, 2, 1e-12);
    EXPECT_NEAR(path.mXc, centre, 1e-6);
    // The marker is set again because the last Init replaced it. This time the points stay the
    // same and the radius setting is what forces the new path.
    path.mXc = 99;
    path.SetRadius(1);
    path.Init(0, 0, 2, 1e-12);
    EXPECT_NEAR(path.mXc, centre, 1e-6);

    TOrvPositionEasing copy;
    copy.Copy(path);
    // The copy takes over the prepared geometry, including the angle mPhi1, and therefore no
    // longer counts as waiting for its first Init.
    EXPECT_FALSE(copy.mFirstInit);
    EXPECT_EQ(copy.MovingMode(), em_MovingMinArc);
    EXPECT_EQ(copy.mPhi1, path.mPhi1);
}

} // namespace
