#include "engine/base/Numbers.h"
#include "engine/transitions/GeometryAnimationSnow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TAABB2 box(float halfW, float halfH) {
    TAABB2 b;
    b.expandBy(-halfW, -halfH);
    b.expandBy(halfW, halfH);
    return b;
}

// One upright flake of side 1 on the fall line x = 2, falling one unit per time unit.
TSnowParticle plainFlake() {
    TSnowParticle p;
    for (int k = 0; k < 4; ++k)
        p.mVertexIndex[k] = uint16_t(k);
    p.mStartX = 2;
    p.mMinX = -10;
    p.mMaxX = 10;
    p.mStartY = -10;
    p.mEndY = 10;
    p.mMinAlphaY = 0;
    p.mMaxAlphaY = 10;
    p.mVelocity = 1;
    p.mSize = 1;
    p.mEndTime = 20;
    p.mPeriod = 1;
    return p;
}

TEST(SnowGeometry, BuildsFourVerticesAndTwoTrianglesPerFlake) {
    RandSeed(7);
    TGeometryAnimationSnow snow;
    snow.mSettings._NumParticles = 50;
    snow.createGeometry(box(8, 4.5f), 192, 64, 256, 64);
    ASSERT_EQ(snow.mParticles.size(), 50u);
    ASSERT_EQ(snow.geometry().vertices.size(), 200u);
    ASSERT_EQ(snow.geometry().indices.size(), 300u);
    const auto &ind = snow.geometry().indices;
    const int expected[6] = {4 * 7, 4 * 7 + 1, 4 * 7 + 3, 4 * 7 + 3, 4 * 7 + 1, 4 * 7 + 2};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(ind[size_t(6 * 7 + k)], expected[k]);
    // The first flakes are the farthest and smallest; none is below the least size.
    EXPECT_LT(snow.mParticles.front().mSize, snow.mParticles.back().mSize);
    for (const auto &p : snow.mParticles) {
        EXPECT_GE(p.mSize, 0.075f);
        EXPECT_FLOAT_EQ(p.mEndY, std::hypot(8.0f, 4.5f));
    }
}

TEST(SnowGeometry, SameSeedDealsTheSameFlakes) {
    auto deal = [] {
        RandSeed(42);
        TGeometryAnimationSnow snow;
        snow.mSettings._NumParticles = 20;
        snow.createGeometry(box(8, 4.5f), 192, 64, 256, 64);
        snow.updateGeometry(0, 0.3, box(8, 4.5f), 1, 1);
        return snow.geometry().vertices;
    };
    const auto a = deal(), b = deal();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position.x, b[i].position.x);
        EXPECT_EQ(a[i].position.y, b[i].position.y);
    }
}

TEST(SnowGeometry, PlacesTurnsAndFadesAFlake) {
    const struct {
        float wind;
        float cx, cy;
    } cases[] = {{0, 2, 3}, {90, -3, 2}};
    for (const auto &c : cases) {
        TSnowParticle p = plainFlake();
        p.mWindAngle = c.wind;
        TCustomVertexArray v(4);
        AnimateSnowParticle(p, 3, v);
        EXPECT_NEAR(v[0].position.x, c.cx - 0.5f, 1e-4);
        EXPECT_NEAR(v[0].position.y, c.cy - 0.5f, 1e-4);
        EXPECT_NEAR(v[2].position.x, c.cx + 0.5f, 1e-4);
        EXPECT_NEAR(v[2].position.y, c.cy + 0.5f, 1e-4);
        // Alpha follows each corner's own height through the fade band 0..10.
        EXPECT_NEAR(v[0].color.w, 1 - (c.cy - 0.5f) / 10, 1e-4);
        EXPECT_NEAR(v[2].color.w, 1 - (c.cy + 0.5f) / 10, 1e-4);
    }
}

TEST(SnowGeometry, FlakeLeavingAtTheBottomComesBackAtTheTopOnANewLine) {
    RandSeed(3);
    TSnowParticle p = plainFlake();
    TCustomVertexArray v(4);
    AnimateSnowParticle(p, 11.9f, v); // still inside: bottom edge at 10 + 2 sizes
    EXPECT_EQ(p.mTranslateY, 0);
    AnimateSnowParticle(p, 13, v); // 13 > 12: shifted back by the span plus three sizes
    EXPECT_EQ(p.mTranslateY, -23);
    EXPECT_NEAR((v[0].position.y + v[2].position.y) / 2, -10, 1e-4);
    EXPECT_NE(p.mStartX, 2); // a new fall line
    // Going back in time wraps the other way and keeps the fall line.
    const float line = p.mStartX;
    AnimateSnowParticle(p, 0, v);
    EXPECT_EQ(p.mTranslateY, 0);
    EXPECT_EQ(p.mStartX, line);
}

TEST(SnowGeometry, StateCarriesOverBetweenUpdates) {
    // Rocking reverses at the upper angle and remembers when.
    TSnowParticle p = plainFlake();
    p.mUseMinMaxRot = true;
    p.mMinRotAngle = -30;
    p.mMaxRotAngle = 30;
    p.mRotVelocity = 5; // k = 2 pi (t - last): reaches the 60 degree span at t = 1/6
    TCustomVertexArray v(4);
    AnimateSnowParticle(p, 0.1f, v);
    EXPECT_TRUE(p.mDirAngle);
    AnimateSnowParticle(p, 0.2f, v);
    EXPECT_FALSE(p.mDirAngle);
    EXPECT_FLOAT_EQ(p.mLastRotTime, 0.2f);
    AnimateSnowParticle(p, 0.5f, v);
    EXPECT_TRUE(p.mDirAngle);
    EXPECT_FLOAT_EQ(p.mLastRotTime, 0.5f);
}

TEST(SnowGeometry, DegenerateSettingsStayFiniteAndEnd) {
    const struct {
        const char *what;
        void (*apply)(TSnowSettings &);
    } cases[] = {
        {"fall speed 0", [](TSnowSettings &s) { s._MinVelocity = s._MaxVelocity = 0; }},
        {"far depth 20", [](TSnowSettings &s) { s._MinZ = 20; }},
        {"size 0", [](TSnowSettings &s) { s._Size = 0; }},
        {"rocking span 0",
         [](TSnowSettings &s) {
             s._UseMinMaxRot = true;
             s._MinMinRotAngle = s._MinMaxRotAngle = s._MaxMinRotAngle = s._MaxMaxRotAngle = 10;
         }},
        {"fade band 0", [](TSnowSettings &s) { s._MinAlphaY = s._MaxAlphaY = 0.5f; }},
        {"not a number", [](TSnowSettings &s) { s._MaxVelocity = NAN; }},
        {"too many flakes", [](TSnowSettings &s) { s._NumParticles = 1000000; }},
    };
    for (const auto &c : cases) {
        RandSeed(1);
        TGeometryAnimationSnow snow;
        c.apply(snow.mSettings);
        snow.createGeometry(box(8, 4.5f), 192, 64, 256, 64);
        EXPECT_LE(snow.mParticles.size(), size_t(TGeometryAnimationSnow::MaxParticles)) << c.what;
        for (double t : {0.0, 0.7, 1e7, -3e9})
            snow.updateGeometry(0, t, box(8, 4.5f), 1, 1);
        for (const auto &v : snow.geometry().vertices) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y)) << c.what;
            ASSERT_TRUE(std::isfinite(v.color.w)) << c.what;
        }
    }
}

TEST(SnowGeometry, PicksFlakePicturesByPercentAndClampsToWholeSquares) {
    const struct {
        double r, tex1, tex2, tw;
        int expected;
    } cases[] = {
        {50, 100, 0, 192, 0}, // every flake the first picture
        {0, 0, 0, 192, 0},    // a draw of exactly 0
        {0.1, 0, 0, 192, 2},  // otherwise the third
        {40, 33.3, 33.3, 192, 1},
        {90, 33.3, 33.3, 128, 1}, // a strip of two squares: the last whole one
        {90, 33.3, 33.3, 64, 0},
        {90, 33.3, 33.3, 100, 0}, // one and a half squares
    };
    for (const auto &c : cases)
        EXPECT_EQ(SnowPictureIndex(c.r, c.tex1, c.tex2, c.tw, 64), c.expected)
            << c.r << " " << c.tw;
}

TEST(SnowGeometry, TextureCoordinatesSelectOneSquareOfTheStrip) {
    RandSeed(5);
    TGeometryAnimationSnow snow;
    snow.mSettings._NumParticles = 30;
    snow.mSettings._Tex1Proc = 0;
    snow.mSettings._Tex2Proc = 100;
    snow.createGeometry(box(8, 4.5f), 192, 64, 256, 64);
    for (size_t i = 0; i < 30; ++i) {
        const auto *v = &snow.geometry().vertices[4 * i];
        if (v[0].texCoord.x == 0)
            continue; // a draw of exactly 0 takes the first picture
        EXPECT_FLOAT_EQ(v[0].texCoord.x, 0.25f);
        EXPECT_FLOAT_EQ(v[2].texCoord.x, 0.5f);
        EXPECT_FLOAT_EQ(v[2].texCoord.y, 1);
    }
}

} // namespace
