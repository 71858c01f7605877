#include "layers/LayerParticles.h"
#include "layers/LayerSnow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Numbers.h"

namespace {

TAABB2 screen(float halfW, float halfH) {
    TAABB2 b;
    b.expandBy(-halfW, -halfH);
    b.expandBy(halfW, halfH);
    return b;
}

// ---- snow ----

TEST(LayerSnow, RebuildsOnSettingsOrANewScreenAndMovesOnlyWhenTimeOrAlphaChange) {
    RandSeed(11);
    TLayerSnow snow;
    const TAABB2 box = screen(8, 4.5f);
    snow.updateGeometry(0, box, 1, 0, 10, 0);
    ASSERT_EQ(snow.Effect->mParticles.size(), 100u);
    const float line = snow.Effect->mParticles[5].mStartX;
    const auto before = snow.Effect->geometry().vertices;
    // Same times and alpha: the mesh stays as it is.
    snow.updateGeometry(0, box, 1, 0, 10, 0);
    EXPECT_EQ(snow.Effect->geometry().vertices[20].position.x, before[20].position.x);
    // A new time moves the flakes without dealing new ones.
    snow.updateGeometry(0, box, 1.5f, 0, 10, 0);
    EXPECT_NE(snow.Effect->geometry().vertices[20].position.y, before[20].position.y);
    // The other context's first update sees a new box for it and deals anew.
    snow.updateGeometry(1, box, 1.5f, 0, 10, 0);
    EXPECT_NE(snow.Effect->mParticles[5].mStartX, line);
    // Settings reach the effect through the flag; counts beyond the mesh limit are clamped.
    TSnowSettings settings;
    settings._NumParticles = 1000000;
    snow.updateParameters(settings);
    EXPECT_EQ(snow.EffectUpdate.load(), 1);
    snow.updateGeometry(0, box, 1.5f, 0, 10, 0);
    EXPECT_EQ(snow.EffectUpdate.load(), 0);
    EXPECT_EQ(snow.Effect->mParticles.size(), size_t(TGeometryAnimationSnow::MaxParticles));
}

TEST(LayerSnow, CopyTakesTheSettingsAndForcesARebuild) {
    TLayerSnow source;
    source.Settings._NumParticles = 7;
    source.Settings._WindAngle = -10;
    source.mMaxRotVelocityVibr = 4;
    TLayerSnow copy;
    copy.Copy(source, false);
    EXPECT_EQ(copy.Settings._NumParticles, 7);
    EXPECT_EQ(copy.Settings._WindAngle, -10);
    EXPECT_EQ(copy.mMaxRotVelocityVibr, 4);
    EXPECT_EQ(copy.mScreenMin[1].x, -1);
    EXPECT_EQ(copy.mScreenMax[0].y, 1);
    EXPECT_TRUE(copy.wasLoad(0, 0)); // no snow texture
    EXPECT_EQ(copy.name, "snow");
}

// ---- particles ----

class ParticleLayer : public ::testing::Test {
protected:
    void SetUp() override {
        RandSeed(5);
        layer.mParticlesNum = 40;
        layer.update(0, 0, 0);
    }
    void setScale(double sx, double sy) {
        layer.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleX] = sx;
        layer.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY] = sy;
        layer.update(0, 0, 0);
    }
    TLayerParticles layer;
};

TEST_F(ParticleLayer, CountFollowsTheScaleAndTheMeshLimit) {
    const struct {
        double sx, sy;
        bool increase;
        int num, expected;
    } cases[] = {
        {1, 1, true, 40, 40},  {3, 3, true, 40, 160},      {0.5, 0.5, true, 40, 10},
        {3, 3, false, 40, 40}, {1, 1, true, 100000, 4096}, {1, 1, false, 100000, 16384},
    };
    for (const auto &c : cases) {
        TLayerParticles fresh;
        fresh.mParticlesNum = c.num;
        fresh.mIncreaseParticles = c.increase;
        fresh.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleX] = c.sx;
        fresh.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY] = c.sy;
        fresh.update(0, 0, 0);
        fresh.updateGeometry(0, screen(8, 4.5f), 0, 0, 5, 0);
        EXPECT_EQ(fresh.particleCount(), c.expected) << c.sx << " " << c.num;
        // Slots beyond the count draw nothing.
        const auto &v = fresh.particleGeometry().vertices;
        EXPECT_TRUE(std::all_of(v.begin() + 4 * c.expected, v.end(),
                                [](const TCustomVertex &x) { return x.color.w == 0; }));
    }
}

TEST_F(ParticleLayer, ParticlesLiveDieAndAreBornAgainOverASequenceOfTimes) {
    layer.SetProperty(lpLifeTimeMin, 0.5f);
    layer.SetProperty(lpLifeTimeMax, 0.5f);
    layer.SetProperty(lpLifeTimeToShow, 0);
    layer.SetProperty(lpHideTimeMin, 0.1f);
    layer.SetProperty(lpHideTimeMax, 0.1f);
    layer.updateGeometry(0, screen(8, 4.5f), 0, 0, 5, 0);
    const TParticle first = layer.particles()[0];
    EXPECT_EQ(first.mStartTime, 0);
    layer.updateGeometry(0, screen(8, 4.5f), 0.2f, 0, 5, 0);
    const TParticle moving = layer.particles()[0];
    EXPECT_EQ(moving.mStartTime, 0); // same life, moved up along its turned direction
    // A frame advances four steps of dt.
    const double up = -std::cos(first.mDirectionAngle) * first.mVelocity * 0.2 * 4;
    EXPECT_NEAR(moving.mPosition.y - first.mPosition.y, up, 1e-4);
    // In the fade band the alpha falls.
    layer.updateGeometry(0, screen(8, 4.5f), 0.45f, 0, 5, 0);
    EXPECT_NEAR(layer.particleGeometry().vertices[0].color.w, 0.5f, 1e-3);
    // Dead: born again at this time.
    layer.updateGeometry(0, screen(8, 4.5f), 0.6f, 0, 5, 0);
    EXPECT_FLOAT_EQ(layer.particles()[0].mStartTime, 0.6f);
    // Time going back (a seek): the particles run again from the slide's begin, as played.
    layer.updateGeometry(0, screen(8, 4.5f), 0.1f, 0, 5, 0);
    EXPECT_FLOAT_EQ(layer.particles()[0].mStartTime, 0);
    // A seek far on: the particles have lived and moved as playing shows them there, none is
    // just born at the frame's time. (Played in 1/25 s frames, these lives end every 0.52 s:
    // at 3.12 s every particle is born again, as playing shows it.)
    layer.updateGeometry(0, screen(8, 4.5f), 3.07f, 0, 5, 0);
    for (const TParticle &p : layer.particles()) {
        EXPECT_LT(p.mStartTime, 3.06f);
        EXPECT_GT(p.mStartTime + p.mLifeTime, 3.07f);
    }
}

TEST_F(ParticleLayer, WithoutMaskPixelsParticlesStartAtTheTurnedBoxCorner) {
    layer.mOptions = poPosionWhite;
    layer.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAngleOXY] = 90;
    layer.update(0, 0, 0);
    TVector2 position, direction;
    float alpha = 0;
    layer.GenerateParticlePositionAndDirection(position, direction, alpha);
    // Corner (-1, -1) turned a quarter about the centre (0, 0).
    EXPECT_NEAR(position.x, 1, 1e-5);
    EXPECT_NEAR(position.y, -1, 1e-5);
    // Up the screen (0, -1) turned likewise.
    EXPECT_NEAR(direction.x, 1, 1e-5);
    EXPECT_NEAR(direction.y, 0, 1e-5);
    EXPECT_EQ(alpha, 1);
}

TEST_F(ParticleLayer, NonFiniteOrZeroSettingsStayFinite) {
    layer.SetProperty(lpLifeTimeToShow, NAN);
    layer.SetProperty(lpTexNum, 0);
    layer.SetProperty(lpHideTimeMin, 0);
    layer.SetProperty(lpHideTimeMax, 0);
    layer.SetProperty(lpVelocityMax, INFINITY);
    for (float t : {0.0f, 0.1f, 0.3f, 5.0f})
        layer.updateGeometry(0, screen(8, 4.5f), t, 0, 5, 0);
    for (const auto &v : layer.particleGeometry().vertices) {
        EXPECT_TRUE(std::isfinite(v.texCoord.x));
        EXPECT_TRUE(std::isfinite(v.color.w));
    }
}

} // namespace
