/*
 * Checks the plain functions that stand between the glow dialogs and a layer's stored parameters.
 * Panel numbers are turned into layer units and back, typed texts into numbers, and pairs and
 * chances into a valid order and sum. Further tests cover which preset row matches a layer, the
 * key that packs a text mask into one string, and the numbering of picture files. No window or
 * layer object is needed, and the tests share no state.
 */
#include "slideeditor/glow/GlowRules.h"
#include "layers/ParticlesPresets.h"

#include <gtest/gtest.h>

namespace {

using namespace glow;

TEST(GlowRules, ScalesWriteAndReadBack) {
    EXPECT_FLOAT_EQ(SizeToLayer(5), 0.04536f);
    EXPECT_EQ(SizeFromLayer(SizeToLayer(5)), 5);
    EXPECT_EQ(NumberToLayer(38), 134);
    EXPECT_EQ(NumberFromLayer(134), 38);
    EXPECT_EQ(NumberToLayer(100), 849);
    // Going to the layer and back must give the same number, or a slider would creep each time the
    // panel reads its layer.
    for (int v : {1, 17, 50, 99, 100}) {
        EXPECT_EQ(SizeFromLayer(SizeToLayer(v)), v) << v;
        EXPECT_EQ(SpeedFromLayer(SpeedToLayer(v)), v) << v;
        EXPECT_EQ(NumberFromLayer(NumberToLayer(v)), v) << v;
    }
    // Layer values outside the scale are held to 1 and 100 when read.
    EXPECT_EQ(SizeFromLayer(0), 1) << "the slider keeps its range";
    EXPECT_EQ(SizeFromLayer(10), 100);
}

TEST(GlowRules, NumberAndSpinTexts) {
    const struct {
        const char *text;
        int number;
    } numbers[] = {{"45%", 45}, {"45", 45}, {"", 38}, {"abc", 38}, {"0", 1}, {"500%", 100}};
    // Text without a number falls back to 38, while a number out of range is moved to the nearest
    // limit, so 0 gives 1 and 500% gives 100.
    for (const auto &c : numbers)
        EXPECT_EQ(NumberFromText(c.text), c.number) << c.text;
}

TEST(GlowRules, FurtherParametersScaleAndOrder) {
    TFireLayerParams params;
    TFurtherValues values = FurtherFromParams(params);
    values.Pairs[TFurtherValues::Life] = {50, 100};
    values.SizeDispersion = 100;
    values.SpeedDispersion = 50;
    values.Chances = {20, 30, 50};
    values.LifeTicked = true;
    FurtherToParams(values, params);
    // Lifetime is stored at 0.008 per unit, so 50 gives 0.4 and 100 gives 0.8.
    EXPECT_FLOAT_EQ(params.Properties[lpLifeTimeMin], 0.4f);
    EXPECT_FLOAT_EQ(params.Properties[lpLifeTimeMax], 0.8f);
    // A dispersion of 100 is stored as 95, so 50 comes to 47.5 before rounding.
    EXPECT_EQ(params.SizeDispersion, 95);
    EXPECT_EQ(params.SpeedDispersion, 48) << "47.5 rounds to the even neighbour";
    EXPECT_FALSE(params.SpeedUseOtherParams);
    EXPECT_FLOAT_EQ(params.Properties[lpTexProc2], 30);

    const TFurtherValues back = FurtherFromParams(params);
    EXPECT_EQ(back.Pairs[TFurtherValues::Life][0], 50);
    EXPECT_EQ(back.SizeDispersion, 100);
    EXPECT_EQ(back.Chances, values.Chances);
    EXPECT_TRUE(back.LifeTicked);

    TFurtherValues swapped;
    swapped.Pairs[TFurtherValues::Acceleration] = {40, 10};
    swapped.Pairs[TFurtherValues::Direction] = {150, -300};
    // Values are limited to the range first and then sorted, so 150 and -300 become 100 and -100
    // and change places.
    OrderPairs(swapped);
    EXPECT_EQ(swapped.Pairs[TFurtherValues::Acceleration], (std::array<int, 2>{10, 40}));
    EXPECT_EQ(swapped.Pairs[TFurtherValues::Direction], (std::array<int, 2>{-100, 100}))
        << "kept within the edits' range";

    // The third chance is what the other two leave of 100. Here 80 + 33 is already more, so it
    // stops at 0, while 100 - 20 - 13 leaves 67.
    EXPECT_EQ(BalancedThirdChance(80, 33), 0);
    EXPECT_EQ(BalancedThirdChance(20, 13), 67);
}

TEST(GlowRules, ColourEditsFollowTheDialogRows) {
    TFireLayerParams params;
    // Each colour takes two values, minimum then maximum. Blue is 0 and 51, so its maximum is 51 /
    // 255 = 0.2, and green starts at 102 / 255 = 0.4.
    ColourEditsToParams({255, 255, 0, 51, 102, 127}, params); // red, blue, green
    EXPECT_FLOAT_EQ(params.Properties[lpColorBMax], 0.2f);
    EXPECT_FLOAT_EQ(params.Properties[lpColorGMin], 0.4f);
    EXPECT_EQ(ColourEditsFromParams(params), (std::array<int, 6>{255, 255, 0, 51, 102, 127}));
}

TEST(GlowRules, PresetPrecedence) {
    TFireLayerParams layer;
    layer.Properties[lpMaxSizeX] = 0.2f;
    layer.Properties[lpColorRMin] = 0.5f;
    TFireLayerParams otherColours = layer, sameColours = layer, different = layer;
    otherColours.Properties[lpColorRMin] = 0.9f;
    different.ParticlesNum = 7;

    EXPECT_EQ(ChoosePresetRow({&different, &otherColours}, layer), 1) << "equal but colours";
    EXPECT_EQ(ChoosePresetRow({&otherColours, &different, &sameColours}, layer), 2)
        << "a full match wins over an earlier one without colours";
    EXPECT_EQ(ChoosePresetRow({&different}, layer), 1) << "the user-parameters row";
    // The row for user parameters comes after the last preset, which is row 0 when there are no
    // presets.
    EXPECT_EQ(ChoosePresetRow({}, layer), 0);
}

TEST(GlowRules, TextMaskKeys) {
    TTextMask mask;
    mask.Text = "  Fire";
    mask.Font = "DejaVu Sans";
    mask.Bold = true;
    const std::string key = TextMaskKey(mask);
    EXPECT_EQ(key, "*TEXTMASK*Fire||||DejaVu Sans||||1001");

    const auto back = ParseTextMaskKey(key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Text, "Fire");
    EXPECT_EQ(back->Font, "DejaVu Sans");
    EXPECT_TRUE(back->Bold && back->Spaced && !back->Italic && !back->Underline);

    TTextMask defaults;
    defaults.Italic = true;
    // Two flag digits are too few, so the flags come from the defaults while text and font are
    // still read.
    const auto shortFlags = ParseTextMaskKey("*TEXTMASK*A||||Arial||||10", defaults);
    ASSERT_TRUE(shortFlags);
    EXPECT_TRUE(shortFlags->Italic) << "short flags keep the defaults";
    EXPECT_EQ(shortFlags->Text, "A");
    // No key at all, a missing leading star, missing flags and a lone star.
    for (const char *bad : {"", "TEXTMASK*A||||Arial||||1001", "*TEXTMASK*A||||Arial", "*"})
        EXPECT_FALSE(ParseTextMaskKey(bad)) << bad;

    // The bar builds the separator between the parts of a key, so it may not occur in the text.
    EXPECT_FALSE(IsValidMaskText("a|b"));
    EXPECT_TRUE(IsValidMaskText("ab"));
}

TEST(GlowRules, TextureFiles) {
    EXPECT_EQ(TextureNumber("/x/Particles/Textures/7.png"), 7);
    EXPECT_EQ(TextureNumber("\\Resources\\Particles\\Textures\\12.png"), 12);
    // A file name without a number counts as picture 1.
    EXPECT_EQ(TextureNumber("/x/Sparks.png"), 1);
    EXPECT_EQ(TexturePath("/r/", 3), "/r/Particles/Textures/3.png");
}

} // namespace
