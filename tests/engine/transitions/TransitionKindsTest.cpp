#include "engine/transitions/TransitionKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TransitionKinds, OneRowPerOrdinalInOrder) {
    auto kinds = transitionKinds();
    ASSERT_EQ(kinds.size(), 77u);
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i].kind, static_cast<int>(i)) << kinds[i].name;
}

// Stored ordinals of a few kinds that project files rely on.
TEST(TransitionKinds, OrdinalsAreFixed) {
    const struct {
        TSlideAnimation kind;
        int ordinal;
    } cases[] = {{saEmpty, 0},       {saGradientMask, 3},     {saBlur, 11},
                 {saJaluseHor, 32},  {saSdvigLeft, 42},       {sa3DBarabanLeft, 50},
                 {sa3DMoveDown, 61}, {saRulonTop, 62},        {saExplosionVersion1, 70},
                 {saAlpha, 74},      {saTransitionSlide, 76}, {saNum, 77}};
    for (const auto &c : cases)
        EXPECT_EQ(static_cast<int>(c.kind), c.ordinal);
}

TEST(TransitionKinds, BackgroundVariantsRunTheirBaseKindThroughTheBackground) {
    int variants = 0;
    for (const auto &info : transitionKinds()) {
        std::string name = info.name;
        bool namedBackground = name.size() > 10 && name.ends_with("Background");
        // saMozaikaBackground is the one variant whose name drops its base's shape.
        EXPECT_EQ(info.isBackgroundVariant(), namedBackground) << name;
        if (!info.isBackgroundVariant())
            continue;
        ++variants;
        const auto &base = transitionKindInfo(info.base);
        EXPECT_FALSE(base.isBackgroundVariant()) << name;
        EXPECT_EQ(info.base, info.kind - 1) << name;
        EXPECT_EQ(base.effect, info.effect) << name;
        EXPECT_EQ(base.drawing, info.drawing) << name;
        EXPECT_EQ(base.direction, info.direction) << name;
    }
    EXPECT_EQ(variants, 25);
}

TEST(TransitionKinds, EffectsAndSchemes) {
    using D = TTransitionDrawing;
    const struct {
        TSlideAnimation kind;
        int effect;
        D drawing;
        bool reverse;
    } cases[] = {
        {saEmpty, kNoEffect, D::None, false},
        {saAlphaNew, kAlphaEffect, D::FadeCombine, false},
        {saGradientMask, kGradientEffectBase, D::MaskWipe, false},
        {saMozaikaBox, 9, D::ThroughIncoming, false},
        {saMozaikaRomb, 10, D::ThroughIncoming, false},
        {saMozaikaAngle, 11, D::ThroughIncoming, false},
        {saBlur, kBlurEffect, D::Blur, false},
        {saCircle, 7, D::ThroughIncoming, false},
        {saCircle2, 8, D::ThroughOutgoing, false},
        {saLine, 0, D::ThroughIncoming, false},
        {saLine4, 3, D::ThroughIncoming, false},
        {saDoubleLine2, 5, D::ThroughIncoming, false},
        {saFourLine, 6, D::ThroughIncoming, false},
        {saJaluseVert, 12, D::ThroughOutgoing, false},
        {saJaluseHor, 13, D::ThroughOutgoing, false},
        {saVitesnenieUp, kNoEffect, D::Squeeze, false},
        {saSdvigDown, kNoEffect, D::Push, false},
        {sa3DBarabanRight, kNoEffect, D::Drum, false},
        {sa3DOborotUp, kNoEffect, D::Flip, false},
        {sa3DMoveLeft, kNoEffect, D::CircularMove, false},
        {saRulonBottomLeft, kRulonEffect, D::TwoTextures, false},
        {saPageTop, kRulonEffect, D::TwoTextures, false},
        {saExplosionVersion2, kExplosionEffect, D::TwoTextures, false},
        {saExplosionVersion3, kExplosionEffect, D::TwoTextures, true},
        {saExplosionVersion4, kExplosionEffect, D::TwoTextures, true},
        {saAlpha, kNoEffect, D::FadeAlpha, false},
        {saTransitionSlide, kNoEffect, D::TemplateSlide, false},
    };
    for (const auto &c : cases) {
        const auto &info = transitionKindInfo(c.kind);
        EXPECT_EQ(info.effect, c.effect) << info.name;
        EXPECT_EQ(info.drawing, c.drawing) << info.name;
        EXPECT_EQ(info.reverse, c.reverse) << info.name;
    }
}

TEST(TransitionKinds, DirectionalKindsNameTheirDirection) {
    using Dir = TTransitionDirection;
    const std::pair<const char *, Dir> suffixes[] = {
        {"Left", Dir::Left}, {"Right", Dir::Right}, {"Up", Dir::Up}, {"Down", Dir::Down}};
    for (const auto &info : transitionKinds()) {
        bool directional = info.drawing == TTransitionDrawing::Squeeze ||
                           info.drawing == TTransitionDrawing::Push ||
                           info.drawing == TTransitionDrawing::Drum ||
                           info.drawing == TTransitionDrawing::Flip ||
                           info.drawing == TTransitionDrawing::CircularMove;
        if (!directional) {
            EXPECT_EQ(info.direction, Dir::None) << info.name;
            continue;
        }
        std::string name = transitionKindInfo(info.base).name;
        bool matched = false;
        for (const auto &[suffix, dir] : suffixes)
            if (name.ends_with(suffix)) {
                EXPECT_EQ(info.direction, dir) << info.name;
                matched = true;
            }
        EXPECT_TRUE(matched) << info.name;
    }
}

TEST(TransitionKinds, OutOfRangeOrdinalsDrawUnchanged) {
    for (int kind : {-1, int(saNum), saNum + 1, 1000}) {
        const auto &info = transitionKindInfo(kind);
        EXPECT_EQ(info.kind, saEmpty);
        EXPECT_EQ(info.drawing, TTransitionDrawing::None);
        EXPECT_EQ(info.effect, kNoEffect);
    }
}

} // namespace
