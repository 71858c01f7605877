/*
 * Pins down the edge behaviour of the number helpers: how halves are rounded, what happens to
 * values that do not fit, and which results stand for impossible input. Conversions and integer
 * arithmetic are checked against tables of hand-worked results. The random helpers are checked by
 * repeating a seed and by testing the bounds of many draws.
 */
#include "engine/base/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

struct ConversionCase {
    double value;
    int rounded;
    int truncated;
};

TEST(Numbers, RoundAndTruncTable) {
    // Round sends halves to the even neighbour (0.5 to 0, 1.5 to 2, 2.5 to 2), while Trunc drops
    // the fraction towards zero. Both clamp to the int limits and turn NaN into 0.
    const ConversionCase cases[] = {
        {0.0, 0, 0},
        {0.5, 0, 0},
        {1.5, 2, 1},
        {2.5, 2, 2},
        {-0.5, 0, 0},
        {-1.5, -2, -1},
        {-2.5, -2, -2},
        {2.4999, 2, 2},
        {2.5001, 3, 2},
        {-2.7, -3, -2},
        {199.5, 200, 199},
        {1e10, intMax, intMax},
        {-1e10, intMin, intMin},
        {inf, intMax, intMax},
        {-inf, intMin, intMin},
        {nan, 0, 0},
        {2147483647.0, intMax, intMax},
        {-2147483648.0, intMin, intMin},
        {2147483647.6, intMax, intMax},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Round(c.value), c.rounded);
        EXPECT_EQ(Trunc(c.value), c.truncated);
    }
}

TEST(Numbers, WideConversionsSaturate) {
    EXPECT_EQ(Round64(4.5), 4);
    // The double holds this half exactly, so it is a true tie and goes to the even number below.
    EXPECT_EQ(Round64(1e12 + 0.5), 1000000000000);
    EXPECT_EQ(Trunc64(-1e12 - 0.9), -1000000000000);
    EXPECT_EQ(Trunc64(inf), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Trunc64(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Round64(-inf), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Round64(nan), 0);
}

TEST(Numbers, MulDivTable) {
    // Unlike Round, MulDiv takes halves away from zero: 1 * -3 / 2 is -1.5 and gives -2. A zero
    // divisor or a result that does not fit gives -1. The product itself may exceed int, as intMax
    // * intMax / intMax shows.
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 10, 3, 33},    {10, 10, 6, 17},
        {1, 1, 2, 1},       {-1, 1, 2, -1},
        {1, -3, 2, -2},     {-3, -1, 2, 2},
        {5, 5, 0, -1},      {100000, 100000, 10, 1000000000},
        {intMax, 2, 1, -1}, {intMax, intMax, intMax, intMax},
        {7, 3, -2, -11},    {0, 5, 7, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

TEST(Numbers, NextPowerOfTwo) {
    // Inputs below 1 give 1 and exact powers stay as they are. Above 2^30 the next power does not
    // fit in an int, so the result is 0.
    const int cases[][2] = {{-5, 1},      {0, 1},       {1, 1},
                            {2, 2},       {3, 4},       {1080, 2048},
                            {2048, 2048}, {4097, 8192}, {(1 << 30) + 1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(Numbers, RandomIsSeedableAndInRange) {
    RandSeed(1234);
    int first[5];
    for (int &v : first)
        v = Random(1000);
    RandSeed(1234);
    for (int v : first)
        EXPECT_EQ(Random(1000), v);

    for (int i = 0; i < 10000; ++i) {
        int v = Random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        double f = RandomFloat();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
}

TEST(Numbers, RangeDrawsInThousandths) {
    RandSeed(99);
    for (int i = 0; i < 2000; ++i) {
        double v = R(1.0, 2.0);
        ASSERT_GE(v, 1.0);
        ASSERT_LT(v, 2.0);
        // A draw is the start plus a whole number of thousandths, so 1.237 gives 237 steps; the
        // tolerance covers binary rounding.
        double steps = (v - 1.0) * 1000;
        ASSERT_NEAR(steps, std::round(steps), 1e-9);
    }
    // An empty or reversed range gives its start.
    EXPECT_EQ(R(3.0, 3.0), 3.0);
    EXPECT_EQ(R(3.0, 2.0), 3.0);
}

} // namespace
