#include "engine/transitions/TransitionTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using D = TTransitionDrawing;
using Dir = TTransitionDirection;

// A 16 x 9 screen area on the layer plane, off-centre so that sign slips show.
TTransitionArea area() {
    TTransitionArea a;
    a.minX = -6;
    a.maxX = 10;
    a.minY = -4;
    a.maxY = 5;
    a.centerX = 2;
    a.centerY = 0.5;
    a.centerZ = -5;
    return a;
}

void expectPoint(const TMatrix4 &m, TVector3 in, TVector3 expected, const char *what) {
    TVector3 out = transformPoint(m, in);
    EXPECT_NEAR(out.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(out.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(out.z, expected.z, 1e-4) << what;
}

TEST(TransitionMatrices, RotationTurnsLikeGlRotate) {
    // +90 about z takes x to y; +90 about y takes z to x; +90 about x takes y to z.
    expectPoint(rotationMatrix(90, 0, 0, 1), {1, 0, 0}, {0, 1, 0}, "z");
    expectPoint(rotationMatrix(90, 0, 1, 0), {0, 0, 1}, {1, 0, 0}, "y");
    expectPoint(rotationMatrix(90, 1, 0, 0), {0, 1, 0}, {0, 0, 1}, "x");
    expectPoint(rotationMatrix(30, 0, 0, 0), {1, 2, 3}, {1, 2, 3}, "no axis");
    // The right-hand factor applies first.
    TMatrix4 m = multiply(translationMatrix(1, 0, 0), scalingMatrix(2, 2, 2));
    expectPoint(m, {1, 1, 1}, {3, 2, 2}, "order");
}

TEST(TransitionMatrices, PushEdges) {
    const TTransitionArea a = area();
    const struct {
        Dir direction;
        TVector3 outgoingPoint, outgoingAt;
        TVector3 incomingPoint, incomingAt;
    } cases[] = {
        // At p = 0.5 the outgoing far edge and the incoming near edge meet in the middle.
        {Dir::Left, {10, 0, -5}, {2, 0, -5}, {-6, 0, -5}, {2, 0, -5}},
        {Dir::Right, {-6, 0, -5}, {2, 0, -5}, {10, 0, -5}, {2, 0, -5}},
        {Dir::Up, {0, 5, -5}, {0, 0.5, -5}, {0, -4, -5}, {0, 0.5, -5}},
        {Dir::Down, {0, -4, -5}, {0, 0.5, -5}, {0, 5, -5}, {0, 0.5, -5}},
    };
    for (const auto &c : cases) {
        auto pose = transitionPose(D::Push, c.direction, 0.5, a, {});
        EXPECT_TRUE(pose.drawOutgoing && pose.drawIncoming);
        expectPoint(pose.outgoing, c.outgoingPoint, c.outgoingAt, "outgoing");
        expectPoint(pose.incoming, c.incomingPoint, c.incomingAt, "incoming");
    }
    // The ends: outgoing in place at 0, incoming in place at 1.
    for (Dir d : {Dir::Left, Dir::Right, Dir::Up, Dir::Down}) {
        expectPoint(transitionPose(D::Push, d, 0, a, {}).outgoing, {1, 2, -5}, {1, 2, -5}, "p0");
        expectPoint(transitionPose(D::Push, d, 1, a, {}).incoming, {1, 2, -5}, {1, 2, -5}, "p1");
    }
}

TEST(TransitionMatrices, SqueezeEdges) {
    const TTransitionArea a = area();
    // At p = 0.25 the outgoing slide keeps three quarters against its edge, the incoming a
    // quarter against the opposite one: the two meet at three quarters of the way.
    const struct {
        Dir direction;
        TVector3 outgoingFixed, outgoingFar, outgoingFarAt;
        TVector3 incomingFixed, incomingFar, incomingFarAt;
    } cases[] = {
        {Dir::Left, {-6, 1, -5}, {10, 1, -5}, {6, 1, -5}, {10, 1, -5}, {-6, 1, -5}, {6, 1, -5}},
        {Dir::Right, {10, 1, -5}, {-6, 1, -5}, {-2, 1, -5}, {-6, 1, -5}, {10, 1, -5}, {-2, 1, -5}},
        {Dir::Up, {1, -4, -5}, {1, 5, -5}, {1, 2.75, -5}, {1, 5, -5}, {1, -4, -5}, {1, 2.75, -5}},
        {Dir::Down,
         {1, 5, -5},
         {1, -4, -5},
         {1, -1.75, -5},
         {1, -4, -5},
         {1, 5, -5},
         {1, -1.75, -5}},
    };
    for (const auto &c : cases) {
        auto pose = transitionPose(D::Squeeze, c.direction, 0.25, a, {});
        expectPoint(pose.outgoing, c.outgoingFixed, c.outgoingFixed, "outgoing edge");
        expectPoint(pose.outgoing, c.outgoingFar, c.outgoingFarAt, "outgoing far edge");
        expectPoint(pose.incoming, c.incomingFixed, c.incomingFixed, "incoming edge");
        expectPoint(pose.incoming, c.incomingFar, c.incomingFarAt, "incoming far edge");
    }
}

TEST(TransitionMatrices, DrumAnglesAndOrder) {
    const TTransitionArea a = area();
    TTransition3DSizes s;
    s.drumRadiusY = 9 * 15 / 16.0;
    const struct {
        Dir direction;
        double outgoingAngle, incomingAngle; // at p = 0.5, degrees
        bool aboutY;
    } cases[] = {{Dir::Left, 17.5, -17.5, true},
                 {Dir::Right, -17.5, 17.5, true},
                 {Dir::Up, -17.5, 17.5, false},
                 {Dir::Down, 17.5, -17.5, false}};
    for (const auto &c : cases) {
        double r = c.aboutY ? s.drumRadius : s.drumRadiusY;
        double bounce = c.aboutY ? s.drumRadiusZ : 0; // 2p * Rz at p = 0.5
        auto pose = transitionPose(D::Drum, c.direction, 0.5, a, s);
        EXPECT_FALSE(pose.incomingFirst);
        // The axis point behind the centre keeps its place, raised by the bounce.
        TVector3 axis{2, 0.5, static_cast<float>(-5 + r)};
        TVector3 axisAt{2, 0.5, static_cast<float>(-5 + r + bounce)};
        expectPoint(pose.outgoing, axis, axisAt, "axis");
        // The centre of the slide swings on the radius by the slide's angle.
        for (auto [m, angle] : {std::pair{pose.outgoing, c.outgoingAngle},
                                std::pair{pose.incoming, c.incomingAngle}}) {
            double rad = angle * std::numbers::pi / 180;
            TVector3 expected =
                c.aboutY ? TVector3{static_cast<float>(2 - r * std::sin(rad)), 0.5f,
                                    static_cast<float>(-5 + bounce + r - r * std::cos(rad))}
                         : TVector3{2, static_cast<float>(0.5 + r * std::sin(rad)),
                                    static_cast<float>(-5 + bounce + r - r * std::cos(rad))};
            expectPoint(m, {2, 0.5, -5}, expected, "centre");
        }
    }
    EXPECT_TRUE(transitionPose(D::Drum, Dir::Left, 0.49, a, s).incomingFirst);
    // At the ends the leaving slide is back in place and the arriving one stands flat.
    expectPoint(transitionPose(D::Drum, Dir::Left, 0, a, s).outgoing, {3, 4, -5}, {3, 4, -5}, "0");
    expectPoint(transitionPose(D::Drum, Dir::Up, 1, a, s).incoming, {3, 4, -5}, {3, 4, -5}, "1");
}

TEST(TransitionMatrices, FlipAtQuarterTurnsFortyFiveDegreesAndMovesBack) {
    const TTransitionArea a = area();
    const double W = a.width(), H = a.height();
    const double h = std::sqrt(0.5);
    const struct {
        Dir direction;
        TVector3 point, at;
    } cases[] = {
        // A point one unit right (or down) of the centre, turned by 45 degrees and pushed back.
        {Dir::Left,
         {3, 0.5, -5},
         {static_cast<float>(2 + h), 0.5f, static_cast<float>(-5 - h + W / 4)}},
        {Dir::Right,
         {3, 0.5, -5},
         {static_cast<float>(2 + h), 0.5f, static_cast<float>(-5 + h + W / 4)}},
        {Dir::Up,
         {2, 1.5, -5},
         {2, static_cast<float>(0.5 + h), static_cast<float>(-5 - h + H / 4)}},
        {Dir::Down,
         {2, 1.5, -5},
         {2, static_cast<float>(0.5 + h), static_cast<float>(-5 + h + H / 4)}},
    };
    for (const auto &c : cases) {
        auto pose = transitionPose(D::Flip, c.direction, 0.25, a, {});
        EXPECT_TRUE(pose.drawOutgoing);
        EXPECT_FALSE(pose.drawIncoming);
        expectPoint(pose.outgoing, c.point, c.at, "flip");
    }
    auto late = transitionPose(D::Flip, Dir::Left, 0.5, a, {});
    EXPECT_FALSE(late.drawOutgoing);
    EXPECT_TRUE(late.drawIncoming);
    // Edge-on at the switch: the point right of the centre lies on the axis line in x.
    expectPoint(late.incoming, {3, 0.5, -5}, {2, 0.5, static_cast<float>(-5 + 1 + W / 2)}, "edge");
    expectPoint(transitionPose(D::Flip, Dir::Down, 1, a, {}).incoming, {3, 4, -5}, {3, 4, -5},
                "end");
}

TEST(TransitionMatrices, CircularMoveTravelsAHalfCircle) {
    const TTransitionArea a = area();
    TTransition3DSizes s;
    s.moveRadiusY = 5.625;
    const struct {
        Dir direction;
        TVector3 outgoingShift, incomingShift; // at p = 0.5
    } cases[] = {
        {Dir::Left, {-10, 0, 10}, {10, 0, 10}},
        {Dir::Right, {10, 0, 10}, {-10, 0, 10}},
        {Dir::Up, {0, -5.625, 5.625}, {0, 5.625, 5.625}},
        {Dir::Down, {0, 5.625, 5.625}, {0, -5.625, 5.625}},
    };
    for (const auto &c : cases) {
        auto pose = transitionPose(D::CircularMove, c.direction, 0.5, a, s);
        expectPoint(pose.outgoing, {0, 0, 0}, c.outgoingShift, "outgoing");
        expectPoint(pose.incoming, {0, 0, 0}, c.incomingShift, "incoming");
        // The whole way out the outgoing slide is back in line, twice the radius away.
        auto end = transitionPose(D::CircularMove, c.direction, 1, a, s);
        double r = c.direction == Dir::Left || c.direction == Dir::Right ? 10 : 5.625;
        expectPoint(end.outgoing, {0, 0, 0}, {0, 0, static_cast<float>(2 * r)}, "end");
        expectPoint(end.incoming, {0, 0, 0}, {0, 0, 0}, "arrived");
    }
}

TEST(TransitionMatrices, OtherDrawingsGiveTheIdentity) {
    auto pose = transitionPose(D::ThroughIncoming, Dir::None, 0.3, area(), {});
    EXPECT_EQ(pose.outgoing, identityMatrix());
    EXPECT_EQ(pose.incoming, identityMatrix());
    EXPECT_TRUE(pose.drawOutgoing && pose.drawIncoming);
}

TEST(TransitionProgress, RunsOnlyInTheLastTransitionLength) {
    EXPECT_FALSE(transitionRawProgress(3, 5, 2).has_value()); // exactly L - A
    EXPECT_FALSE(transitionRawProgress(1, 5, 2).has_value());
    EXPECT_DOUBLE_EQ(*transitionRawProgress(4, 5, 2), 0.5);
    EXPECT_DOUBLE_EQ(*transitionRawProgress(5, 5, 2), 1.0);
    // No transition length: never a transition, and no division by zero.
    EXPECT_FALSE(transitionRawProgress(5.5, 5, 0).has_value());
}

TEST(TransitionProgress, BackgroundVariantHalves) {
    const struct {
        double p, inner;
        bool toBackground;
    } cases[] = {{0.3, 0.6, true}, {0.8, 0.6, false}, {0.5, 0, false}, {0, 0, true}, {1, 1, false}};
    for (const auto &c : cases) {
        auto half = backgroundHalf(c.p);
        EXPECT_NEAR(half.progress, c.inner, 1e-12) << c.p;
        EXPECT_EQ(half.toBackground, c.toBackground) << c.p;
    }
    EXPECT_NEAR(backgroundHalf(0.4999999).progress, 1, 1e-6);
}

TEST(TransitionProgress, BlurSizesMeetAtATenth) {
    EXPECT_DOUBLE_EQ(blurRenderScale(0), 1);
    EXPECT_DOUBLE_EQ(blurRenderScale(1), 1);
    EXPECT_NEAR(blurRenderScale(0.5 - 1e-12), 0.1, 1e-5);
    EXPECT_NEAR(blurRenderScale(0.5), 0.1, 1e-12);
    // Falling over the first half, rising over the second.
    EXPECT_GT(blurRenderScale(0.1), blurRenderScale(0.3));
    EXPECT_LT(blurRenderScale(0.7), blurRenderScale(0.9));
}

TEST(TransitionProgress, VerticalRadiusFollowsTheAspect) {
    EXPECT_DOUBLE_EQ(verticalRadius(15, 1920, 1080), 8.4375);
    EXPECT_DOUBLE_EQ(verticalRadius(15, 0, 1080), 15);
}

} // namespace
