/*
 * Checks the table of transition kinds as plain data, with nothing drawn. transitionKinds()
 * supplies the rows for whole-table rules: ordinals in order, each background variant paired with
 * its base, directions agreeing with names. transitionKindInfo() is the lookup by ordinal, used
 * for single kinds, for the step from a variant to its base, and for ordinals outside the table.
 * The tests share no state and can run in any order; most failures print the row's name.
 */
#include "engine/transitions/TransitionKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TransitionKinds, OneRowPerOrdinalInOrder) {
    auto kinds = transitionKinds();
    // Row i must hold ordinal i, so the 77 rows cover 0 to 76. A wrong size ends the test here,
    // before the rows are compared.
    ASSERT_EQ(kinds.size(), 77u);
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i].kind, static_cast<int>(i)) << kinds[i].name;
}

// Stored ordinals of a few kinds that project files rely on.
TEST(TransitionKinds, OrdinalsAreFixed) {
    // The last row pins saNum at 77, one past saTransitionSlide at 76, so a change in the count
    // shows even when the kinds listed here keep their ordinals.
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
        // "Background" has 10 letters, so the length test demands something in front of it. The
        // comparison runs before the loop skips plain kinds, so it also catches a plain kind whose
        // name has this ending.
        bool namedBackground = name.size() > 10 && name.ends_with("Background");
        // saMozaikaBackground is the one variant whose name drops its base's shape.
        EXPECT_EQ(info.isBackgroundVariant(), namedBackground) << name;
        if (!info.isBackgroundVariant())
            continue;
        ++variants;
        const auto &base = transitionKindInfo(info.base);
        // One step must reach a plain kind. Together with the next check, this means two variants
        // can never be neighbours in the table.
        EXPECT_FALSE(base.isBackgroundVariant()) << name;
        EXPECT_EQ(info.base, info.kind - 1) << name;
        EXPECT_EQ(base.effect, info.effect) << name;
        EXPECT_EQ(base.drawing, info.drawing) << name;
        EXPECT_EQ(base.direction, info.direction) << name;
    }
    // Without the count, a table that had lost its variants, names included, would pass the loop.
    EXPECT_EQ(variants, 25);
}

TEST(TransitionKinds, EffectsAndSchemes) {
    using D = TTransitionDrawing;
    using E = TTransitionEffect;
    // The explosions show why reverse is compared too: versions 2 and 3 share effect and drawing
    // and differ only in that flag.
    const struct {
        TSlideAnimation kind;
        TTransitionEffect effect;
        D drawing;
        bool reverse;
    } cases[] = {
        {saEmpty, E::None, D::None, false},
        {saAlphaNew, E::Alpha, D::FadeCombine, false},
        {saGradientMask, E::GradientMask, D::MaskWipe, false},
        {saMozaikaBox, E::MozaikBox, D::ThroughIncoming, false},
        {saMozaikaRomb, E::MozaikRomb, D::ThroughIncoming, false},
        {saMozaikaAngle, E::MozaikAngle, D::ThroughIncoming, false},
        {saBlur, E::Blur, D::Blur, false},
        {saCircle, E::Circle, D::ThroughIncoming, false},
        {saCircle2, E::CircleClose, D::ThroughOutgoing, false},
        {saLine, E::Line, D::ThroughIncoming, false},
        {saLine4, E::Line4, D::ThroughIncoming, false},
        {saDoubleLine2, E::DoubleLine2, D::ThroughIncoming, false},
        {saFourLine, E::FourLine, D::ThroughIncoming, false},
        {saJaluseVert, E::JaluzeVert, D::ThroughOutgoing, false},
        {saJaluseHor, E::JaluzeHor, D::ThroughOutgoing, false},
        {saVitesnenieUp, E::None, D::Squeeze, false},
        {saSdvigDown, E::None, D::Push, false},
        {sa3DBarabanRight, E::None, D::Drum, false},
        {sa3DOborotUp, E::None, D::Flip, false},
        {sa3DMoveLeft, E::None, D::CircularMove, false},
        {saRulonBottomLeft, E::Rulon, D::TwoTextures, false},
        {saPageTop, E::Rulon, D::TwoTextures, false},
        {saExplosionVersion2, E::Explosion, D::TwoTextures, false},
        {saExplosionVersion3, E::Explosion, D::TwoTextures, true},
        {saExplosionVersion4, E::Explosion, D::TwoTextures, true},
        {saAlpha, E::None, D::FadeAlpha, false},
        {saTransitionSlide, E::None, D::TemplateSlide, false},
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
        // The drawing decides whether a direction is required, not the name: saRulonBottomLeft
        // ends in "Left" but draws with TwoTextures, so its direction must be None.
        bool directional = info.drawing == TTransitionDrawing::Squeeze ||
                           info.drawing == TTransitionDrawing::Push ||
                           info.drawing == TTransitionDrawing::Drum ||
                           info.drawing == TTransitionDrawing::Flip ||
                           info.drawing == TTransitionDrawing::CircularMove;
        if (!directional) {
            EXPECT_EQ(info.direction, Dir::None) << info.name;
            continue;
        }
        // A variant's own name ends in "Background", so the suffix is looked for in its base's
        // name.
        std::string name = transitionKindInfo(info.base).name;
        bool matched = false;
        for (const auto &[suffix, dir] : suffixes)
            if (name.ends_with(suffix)) {
                EXPECT_EQ(info.direction, dir) << info.name;
                matched = true;
            }
        // The loop compares directions only on a suffix match; without this check a name with none
        // of the four endings would pass unnoticed.
        EXPECT_TRUE(matched) << info.name;
    }
}

TEST(TransitionKinds, OutOfRangeOrdinalsDrawUnchanged) {
    // -1 and 77 lie directly outside the valid 0 to 76. The cast gives the list a single element
    // type, which its deduction needs.
    for (int kind : {-1, int(saNum), saNum + 1, 1000}) {
        const auto &info = transitionKindInfo(kind);
        EXPECT_EQ(info.kind, saEmpty);
        EXPECT_EQ(info.drawing, TTransitionDrawing::None);
        EXPECT_EQ(info.effect, TTransitionEffect::None);
    }
}

} // namespace
