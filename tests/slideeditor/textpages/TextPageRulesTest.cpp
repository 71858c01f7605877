/*
 * Checks the arithmetic between the text and sound pages' controls and the values stored in
 * layers, without a window or a show. The conversions fall into three groups: size factors that
 * are empty when nothing should change, paired conversions that must return to their starting
 * value, and layout numbers for the form panel. Most cases sit in tables, where a row holds an
 * input and its expected result.
 */
#include "slideeditor/textpages/TextPageRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TextPageRules, FlatSizeChangesOnlyForARealDifference) {
    const std::optional<double> shown = FlatTextScreenSize(0.5, 55.2, 360); // 9.2
    ASSERT_TRUE(shown);
    EXPECT_NEAR(*shown, 9.2, 1e-5);
    struct Row {
        double shown;
        const char *typed;
        std::optional<double> factor;
    };
    // The factor is the typed size divided by the shown one, so 36 over 18 gives 2. The first row
    // differs by 0.3, which counts as no change and keeps a rounded display from rescaling the
    // text.
    const Row rows[] = {
        {18.3, "18", std::nullopt}, // within half a point
        {18, "36", 2.0},
        {18, "", std::nullopt},   // no number counts as 1
        {18, "1", std::nullopt},  // 1 and less are ignored
        {18, "x7", std::nullopt}, // letters never reach the box, and are no number
        {0, "36", std::nullopt},  // a text without a size cannot be scaled
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        const auto factor = FlatTextSizeFactor(row.shown, row.typed);
        // Stopping on a mismatch here makes it safe to read row.factor below whenever factor is
        // set.
        ASSERT_EQ(factor.has_value(), row.factor.has_value());
        if (factor) {
            EXPECT_NEAR(*factor, *row.factor, 1e-9);
        }
    }
}

TEST(TextPageRules, UnknownTextureHeightShowsAndChangesNothing) {
    EXPECT_FALSE(FlatTextScreenSize(0.5, 60, 0));
    // The empty size is passed straight on, so the factor function must accept a missing size as
    // well as a number.
    EXPECT_FALSE(FlatTextSizeFactor(FlatTextScreenSize(0.5, 60, 0), "36"));
}

TEST(TextPageRules, ThreeDSizeRefusesZero) {
    EXPECT_DOUBLE_EQ(Text3DScreenSize(60, 1.5), 30);
    // 60 typed over a current 30 gives 2, and typing the current 30 again gives no factor at all.
    EXPECT_NEAR(*Text3DSizeFactor(30, "60"), 2.0, 1e-12);
    EXPECT_FALSE(Text3DSizeFactor(30, "30"));
    EXPECT_FALSE(Text3DSizeFactor(30, "abc")) << "no number keeps the current size";
    EXPECT_FALSE(Text3DSizeFactor(30, "0"));
    EXPECT_FALSE(Text3DSizeFactor(0, "20")) << "a current size of 0 cannot be scaled";
}

TEST(TextPageRules, RescalingKeepsTheCentre) {
    const TFloatRect rect{0.2f, 0.4f, 0.6f, 0.5f};
    // The text grows from 100 to 200 wide at the same height. The rectangle's width of 0.4 becomes
    // 0.8 around the centre 0.4, and its height stays 0.1.
    const TFloatRect wider = RescaleKeepingCentre(rect, 100, 50, 200, 50);
    EXPECT_NEAR((wider.Left + wider.Right) / 2, 0.4, 1e-6);
    EXPECT_NEAR((wider.Top + wider.Bottom) / 2, 0.45, 1e-6);
    EXPECT_NEAR(wider.Right - wider.Left, 0.8, 1e-6);
    EXPECT_NEAR(wider.Bottom - wider.Top, 0.1, 1e-6);
    // An emptied text, or one coming back from empty, keeps the rectangle and stays finite.
    for (const auto &[w0, h0, w1, h1] :
         {std::tuple{0.0, 0.0, 80.0, 40.0}, {80.0, 40.0, 0.0, 0.0}, {80.0, 0.0, 80.0, 40.0}}) {
        // A zero in the old or the new size leaves no usable ratio. In the last row the width is
        // fine and the old height alone is zero, and the rectangle must still be kept.
        const TFloatRect kept = RescaleKeepingCentre(rect, w0, h0, w1, h1);
        EXPECT_FLOAT_EQ(kept.Left, rect.Left);
        EXPECT_FLOAT_EQ(kept.Bottom, rect.Bottom);
        EXPECT_TRUE(std::isfinite(kept.Right));
    }
}

TEST(TextPageRules, ContourColourAndReflectionConversions) {
    // One bar step is two units of contour length, so 10 becomes 20 and comes back as 10.
    EXPECT_FLOAT_EQ(BarToContourLength(10), 20);
    EXPECT_FLOAT_EQ(BarToContourLength(0), 0);
    EXPECT_EQ(ContourToBar(20, true), 10);
    EXPECT_EQ(ContourToBar(3, true), 2) << "1.5 rounds to the even neighbour";
    EXPECT_EQ(ContourToBar(6, false), 0) << "a contour that is off shows 0";

    // A window colour keeps red in its low byte and has no alpha. 0xFF112233 therefore becomes
    // 0x332211, and the way back sets alpha to FF.
    EXPECT_EQ(Color32ToWindowColor(0xFF112233), 0x332211u);
    EXPECT_EQ(WindowColorToColor32(0x332211), 0xFF112233u);
    // The channels pass through fractions of 1 here, so the way back has to land on exactly the
    // same bytes.
    EXPECT_EQ(RgbToWindowColor(WindowColorToRgb(0xB2A010)), 0xB2A010u);
    EXPECT_DOUBLE_EQ(WindowColorToRgb(0x0000FF).R, 1.0);

    EXPECT_DOUBLE_EQ(PercentToReflectionSize(0), -2);
    EXPECT_DOUBLE_EQ(PercentToReflectionSize(100), 1);
    EXPECT_EQ(ReflectionSizeToPercent(PercentToReflectionSize(50)), 50);
    EXPECT_EQ(ReflectionAlphaToPercent(PercentToReflectionAlpha(30)), 30);
    EXPECT_EQ(DepthToBar(BarToDepth(7)), 7);
}

TEST(TextPageRules, VolumesMutesAndStartSeconds) {
    // The bar runs opposite to the volume, so 80 is shown at 20. Muting moves it to 100 whatever
    // the volume is.
    EXPECT_EQ(VolumeToBar(80, false), 20);
    EXPECT_EQ(VolumeToBar(80, true), 100) << "a muted line shows its bar at the bottom";
    EXPECT_EQ(BarToVolume(20), 80);
    struct Row {
        const char *text;
        std::optional<int64_t> ms;
    };
    // Seconds are accepted with a point or a comma. 1200 is capped at 999 seconds and -3 is raised
    // to 0, while text that is no number gives no value instead of 0.
    const Row rows[] = {{"2.5", 2500},      {"2,5", 2500},    {"0", 0}, {"abc", std::nullopt},
                        {"", std::nullopt}, {"1200", 999000}, {"-3", 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(StartSecondsToMs(row.text), row.ms);
    }
    EXPECT_EQ(SoundLengthText(0, true), "00:00");
}

TEST(TextPageRules, ThreeDFormPanelHeights) {
    struct Row {
        int button;
        bool light;
        int form, keyFrame;
        bool strength, waves;
    };
    // The form panel is 62 high, plus 30 for the strength row and 30 for the waves row. The key
    // frame panel is 39 higher than that, plus 100 with light: button 2 gives 122, then 161
    // without light or 261 with it.
    const Row rows[] = {
        {1, true, 92, 231, true, false},   {2, true, 122, 261, true, true},
        {3, false, 92, 131, true, false},  {4, true, 62, 201, false, false},
        {4, false, 62, 101, false, false}, {2, false, 122, 161, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.button);
        const TFormPanelHeights h = FormPanelHeights(row.button, row.light);
        EXPECT_EQ(h.Form, row.form);
        EXPECT_EQ(h.KeyFrame, row.keyFrame);
        EXPECT_EQ(h.Strength, row.strength);
        EXPECT_EQ(h.Waves, row.waves);
    }
    for (int button = 1; button <= 4; ++button)
        EXPECT_EQ(FormToFormButton(FormButtonToForm(button)), button);
    EXPECT_EQ(FormValueToStrength(StrengthToFormValue(-40)), -40);
    EXPECT_EQ(FormValueToWaves(WavesToFormValue(6)), 6);
    EXPECT_EQ(FormValueToWaves(6.283185307179586), 2) << "a style's default form value";
}

} // namespace
