/*
 * Checks the small geometry types and the free functions on them with values that can be worked
 * out by hand. A box grows point by point from an empty state and is then queried for containment
 * and corners; an identifier record reports whether it is set. The vector functions write their
 * results through reference arguments, so the tests read those variables after the call. The
 * intersection tests rely on the return value to tell whether the output point was written.
 */
#include "engine/base/Vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(AABB2, FirstPointSetsBothCorners) {
    TAABB2 box;
    box.expandBy(TVector2{3, -2});
    EXPECT_EQ(box.min.x, 3);
    EXPECT_EQ(box.min.y, -2);
    EXPECT_EQ(box.max.x, 3);
    EXPECT_EQ(box.max.y, -2);

    // The box is first stretched to x -1 and y 5, so that a clear which kept old corners would
    // show: min.x would stay -1 and max.y would stay 5 after the next point.
    box.expandBy(TVector3{-1, 5, 99});
    box.clear();
    box.expandBy(3.0f, -2.0f);
    EXPECT_EQ(box.min.x, 3);
    EXPECT_EQ(box.max.y, -2);
}

TEST(AABB2, ContainsEdgesAndCorners) {
    TAABB2 box;
    box.expandBy(0.0f, 0.0f);
    box.expandBy(2.0f, 1.0f);
    const struct {
        double x, y;
        bool inside;
    } cases[] = {{0, 0, true},      {2, 1, true},      {1, 0, true},
                 {0, 0.5, true},    {2, 0.5, true},    {1, 1, true},
                 {2.001, 1, false}, {1, -0.01, false}, {-0.5, 0.5, false}};
    for (const auto &c : cases)
        EXPECT_EQ(box.contains(c.x, c.y), c.inside) << c.x << ", " << c.y;

    // Bit 0 of the corner number picks the larger x and bit 1 the larger y, so corner 2 is (0, 1).
    const TVector2 corners[] = {{0, 0}, {2, 0}, {0, 1}, {2, 1}};
    for (int i = 0; i < 4; ++i) {
        TVector3 c = box.Corner(i);
        EXPECT_EQ(c.x, corners[i].x) << i;
        EXPECT_EQ(c.y, corners[i].y) << i;
        EXPECT_EQ(box.Corner2(i).x, corners[i].x);
        EXPECT_EQ(box.Corner2(i).y, corners[i].y);
    }
}

TEST(AABB2, CopyTakesBothCorners) {
    TAABB2 a, b;
    a.expandBy(1.0f, 2.0f);
    a.expandBy(4.0f, 8.0f);
    b.Copy(a);
    EXPECT_EQ(b.min.x, 1);
    EXPECT_EQ(b.max.y, 8);
}

TEST(TIDRecord, EmptyWhenEitherNumberIsNone) {
    TID id;
    EXPECT_TRUE(id.empty());
    id.ID = 5;
    EXPECT_TRUE(id.empty()); // group still 0xFFFFFFFF
    id.group = 0;
    EXPECT_FALSE(id.empty());
    id.Path = "a.jpg";
    id.clear();
    EXPECT_TRUE(id.empty());
    EXPECT_TRUE(id.Path.empty());
}

TEST(VectorFunctions, AngleFromSinCos) {
    const double pi = std::numbers::pi;
    // The half turn comes out as -pi, whereas std::atan2(0, -1) gives +pi.
    EXPECT_NEAR(AngleFromSinCos(0, -1), -pi, 1e-12);
    EXPECT_NEAR(AngleFromSinCos(1, 0), pi / 2, 1e-12);
    // The pair is not on the unit circle. The angle follows the sine, asin(0.5) = pi / 6, and the
    // negative cosine only mirrors it to pi - pi / 6; atan2 would give 3 * pi / 4.
    EXPECT_NEAR(AngleFromSinCos(0.5, -0.5), 5 * pi / 6, 1e-12);
    EXPECT_NEAR(AngleFromSinCos(-0.5, 0.8), -pi / 6, 1e-12);
}

TEST(VectorFunctions, ProductsNormalsAndTransform) {
    TVector3 r;
    Vec3Cross({1, 0, 0}, {0, 1, 0}, r);
    EXPECT_FLOAT_EQ(r.z, 1);
    EXPECT_DOUBLE_EQ(Vec3Dot({1, 2, 3}, {4, 5, 6}), 32);
    EXPECT_DOUBLE_EQ(Vec2Dot({1, 2}, {3, 4}), 11);

    float x, y;
    Vec2Normal(x, y, 3, 4, 10); // (4, -3) scaled to length 10
    EXPECT_FLOAT_EQ(x, 8);
    EXPECT_FLOAT_EQ(y, -6);

    TVector2 v{3, 4}, n;
    // The unit vector is written both back into v and into n, so the caller's original length is
    // gone afterwards.
    Vec2Normalize(v, n);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_FLOAT_EQ(Vec3Length({2, 3, 6}), 7);

    // Translation by (10, 20, 30) after scaling x by 2, column-major.
    const double m[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // Elements 12 to 14 are the translation: x becomes 2 * 1 + 10 = 12. Reading m row by row would
    // leave x at 2.
    Vec3Transform({1, 1, 1}, m, r);
    EXPECT_FLOAT_EQ(r.x, 12);
    EXPECT_FLOAT_EQ(r.y, 21);
    EXPECT_FLOAT_EQ(r.z, 31);
}

// A zero vector has length 0, and 0 / 0 is NaN in floating point. Callers that may pass one have
// to check for it themselves.
TEST(VectorFunctions, NormalizingZeroGivesNaNWithoutFault) {
    TVector3 zero{0, 0, 0};
    Vec3Normalize(zero);
    EXPECT_TRUE(std::isnan(zero.x));
}

TEST(Intersections, LinesParallelBelowThreshold) {
    TVector2 p{-7, -7};
    // A line is a point followed by a direction. The cross product of these directions is 0.0009,
    // which counts as parallel, while 0.002 below does not: 1 + 0.002 * t = 0 gives t = -500,
    // hence x = -500.
    EXPECT_FALSE(IntersectLines2D({0, 0, 1, 0}, {0, 1, 1, 0.0009f}, p));
    EXPECT_EQ(p.x, -7); // untouched
    ASSERT_TRUE(IntersectLines2D({0, 0, 1, 0}, {0, 1, 1, 0.002f}, p));
    EXPECT_NEAR(p.x, -500, 0.01);
    EXPECT_NEAR(p.y, 0, 1e-6);

    ASSERT_TRUE(IntersectLines2D({0, 0, 1, 1}, {2, 0, -1, 1}, p));
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 1);
}

TEST(Intersections, RayMeetsSegmentIncludingEnds) {
    // The segment lies on the y axis from -1 to 1, so a hit has x 0. The y of a case is compared
    // only when a hit is expected.
    const TVector2 a{0, -1}, b{0, 1};
    const struct {
        TLine2D ray;
        bool hits;
        float y;
    } cases[] = {
        {{-5, 0, 1, 0}, true, 0},     // through the middle
        {{-5, -1, 1, 0}, true, -1},   // exactly at A
        {{-5, 1, 1, 0}, true, 1},     // exactly at B
        {{5, 0, 1, 0}, false, 0},     // crossing behind the ray
        {{-5, 1.5f, 1, 0}, false, 0}, // beyond B
        {{-5, 0, 0, 1}, false, 0},    // parallel
    };
    for (const auto &c : cases) {
        TVector2 p;
        SCOPED_TRACE(testing::Message() << c.ray.x << ", " << c.ray.y);
        ASSERT_EQ(IntersectRaySegment2D(c.ray, a, b, p), c.hits);
        if (c.hits) {
            EXPECT_NEAR(p.x, 0, 1e-6);
            EXPECT_NEAR(p.y, c.y, 1e-6);
        }
    }
}

} // namespace
