/*
 * Checks the rules behind the key-frame page as plain functions, without opening an editor window.
 * The first tests cover where a new key frame goes in time and which one counts as nearest or
 * current. The next follow a box's text through parsing, clamping, stepping and typing, and the
 * mapping between shown and stored numbers. The last ones paste one frame of recognisable values
 * between different kinds of layers and look at which values were copied, scaled or reset.
 */
#include "slideeditor/KeyFrameRules.h"

#include "engine/show/KeyFrames.h"
#include "layers/ZelOpenGLLayers.h"

#include <gtest/gtest.h>

#include <cmath>

// Times are fractions of the whole, and the function returns both the new time and the moved old
// ones. With 0.95 selected, a tenth later would be 1.05, so the new frame goes to 1.0 and the
// others move back by 0.08: 0.95 to 0.87 and 0.5 to 0.42. In the crowded case 0.02 would fall
// below zero and stops at 0.01, just after the first frame, which stays at 0.
TEST(KeyFrameRules, NewKeyFrameTiming) {
    struct Case {
        const char *what;
        std::vector<double> times;
        int selected;
        double bar;
        double time;
        std::vector<double> after;
    };
    const Case cases[] = {
        {"one key frame: the default second position", {0}, 0, 0.3, 0.8, {0}},
        {"a tenth after the selected one", {0, 0.5}, 1, 0.1, 0.6, {0, 0.5}},
        {"after 0.95: the others step back, 0.01 apart",
         {0, 0.5, 0.95},
         2,
         0,
         1.0,
         {0, 0.42, 0.87}},
        {"crowded end keeps them 0.01 apart", {0, 0.02, 0.99}, 2, 0, 1.0, {0, 0.01, 0.91}},
        {"at 0.8: room left", {0, 0.8}, 1, 0, 0.9, {0, 0.8}},
        {"nothing selected: at the bar", {0, 0.5}, -1, 0.25, 0.25, {0, 0.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TNewKeyFrameTiming r = NewKeyFrameTiming(c.times, c.selected, 80, c.bar);
        EXPECT_NEAR(r.Time, c.time, 1e-9);
        ASSERT_EQ(r.Times.size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_NEAR(r.Times[i], c.after[i], 1e-9) << i;
    }
}

TEST(KeyFrameRules, NearestAndCurrentKeyFrame) {
    const std::vector<double> times = {0, 0.4, 0.6};
    // Nearest: ties keep the earlier one.
    EXPECT_EQ(NearestKeyFrame(times, 0, 0, 10000), 0);
    EXPECT_EQ(NearestKeyFrame(times, 5000, 0, 10000), 1);
    // 5100 of 10000 is 0.51, which is 0.09 from 0.6 but 0.11 from 0.4, so the later key frame
    // wins.
    EXPECT_EQ(NearestKeyFrame(times, 5100, 0, 10000), 2);
    EXPECT_EQ(NearestKeyFrame(times, 10000, 0, 10000), 2);
    EXPECT_EQ(NearestKeyFrame({}, 10, 0, 10000), -1);
    // Current: the selection wins, else the key frame in force at the bar.
    EXPECT_EQ(CurrentKeyFrame(times, 2, 0, 10000), 2);
    // A key frame is in force from its own time onwards: at 3999 the one at 0.4 has not begun, at
    // exactly 4000 it has. An empty list gives -1.
    EXPECT_EQ(CurrentKeyFrame(times, -1, 3999, 10000), 0);
    EXPECT_EQ(CurrentKeyFrame(times, -1, 4000, 10000), 1);
    EXPECT_EQ(CurrentKeyFrame(times, -1, 9000, 10000), 2);
    EXPECT_EQ(CurrentKeyFrame({}, -1, 9000, 10000), -1);
}

TEST(KeyFrameRules, BoxesParseWithUnitsDefaultsAndRanges) {
    const TBoxRange alpha{0, 100, "%"}, rotate{-9999, 9999, "°"}, scale{1, 9999, "%"};
    // A range whose two ends are both 0 means no limit, which is why "-5" passes through it
    // unchanged.
    const TBoxRange free{0, 0, ""};
    struct Case {
        std::string text;
        TBoxRange range;
        int fallback, value;
    };
    // The fallback is used only when the text holds no number. A number outside the range goes to
    // the nearest end instead, so "0%" in a scale box gives 1 and not the fallback of 300.
    const Case cases[] = {
        {"45%", alpha, 100, 45},  {"150%", alpha, 100, 100}, {"abc", alpha, 100, 100},
        {"-30°", rotate, 0, -30}, {"°", rotate, 0, 0},       {"0%", scale, 300, 1},
        {"x%", scale, 300, 300},  {"-5", free, 0, -5},       {"12 ", alpha, 0, 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetSpinEditInt(c.text, c.range, c.fallback), c.value) << c.text;
    // Both the comma and the point are taken as the decimal sign.
    EXPECT_DOUBLE_EQ(GetDecimalBox("12,5", 0), 12.5);
    EXPECT_DOUBLE_EQ(GetDecimalBox("-3.25", 0), -3.25);
    EXPECT_DOUBLE_EQ(GetDecimalBox("x", 7), 7);
    EXPECT_EQ(BoxText(12.5, "%"), "12%"); // halves to even
    EXPECT_EQ(BoxText(-2.6, "°"), "-3°");
}

TEST(KeyFrameRules, LeavingABoxRewritesOnlyANumberBeyondItsRange) {
    const TBoxRange alpha{0, 100, "%"}, position{-999, 999, ""}, free{0, 0, ""};
    struct Case {
        std::string text;
        TBoxRange range;
        bool decimal;
        std::optional<std::string> shown;
    };
    // An empty result means the box keeps its text, which holds for numbers within the range, for
    // text without a number and for a box without limits. "1000,6" has to be read as a decimal to
    // be found beyond 999.
    const Case cases[] = {
        {"150", alpha, false, "100%"},         {"-7%", alpha, false, "0%"},
        {"1000,6", position, true, "999"},     {"100%", alpha, false, std::nullopt},
        {"abc", alpha, false, std::nullopt},   {"x", position, true, std::nullopt},
        {"-50000", free, false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClampedBoxText(c.text, c.range, c.decimal), c.shown) << c.text;
}

TEST(KeyFrameRules, ArrowsStepAndStopAtZeroUnlessNegativeIsKept) {
    // The last argument decides whether stepping may go below zero, whatever the range says:
    // maskPos reaches down to -999 and still stops at 0. Text without a number counts as 0, so one
    // step up from "oops%" gives "1%".
    const TBoxRange maskPos{-999, 999, "%"}, rotate{-9999, 9999, "°"}, alpha{0, 100, "%"};
    EXPECT_EQ(StepBoxText("0%", maskPos, -1, false), "0%");
    EXPECT_EQ(StepBoxText("0°", rotate, -1, true), "-1°");
    EXPECT_EQ(StepBoxText("100%", alpha, +1, false), "100%");
    EXPECT_EQ(StepBoxText("oops%", alpha, +1, false), "1%");
    EXPECT_EQ(StepBoxText("7", TBoxRange{0, 0, ""}, -1, false), "6");
}

TEST(KeyFrameRules, TypedKeysAndUnfinishedInput) {
    const TBoxRange alpha{0, 100, "%"}, rotate{-9999, 9999, "°"};
    // The minus is accepted only where the range goes below zero, the decimal point only when the
    // last argument allows decimals. Code 8 is Backspace, which has to pass or nothing could be
    // erased.
    EXPECT_FALSE(AcceptsBoxKey('-', alpha, false));
    EXPECT_TRUE(AcceptsBoxKey('-', rotate, false));
    EXPECT_TRUE(AcceptsBoxKey('7', alpha, false));
    EXPECT_TRUE(AcceptsBoxKey(8, alpha, false));
    EXPECT_FALSE(AcceptsBoxKey('a', rotate, false));
    EXPECT_FALSE(AcceptsBoxKey('.', rotate, false));
    EXPECT_TRUE(AcceptsBoxKey('.', alpha, true));
    EXPECT_TRUE(IsUnfinishedBoxText("-°", false));
    EXPECT_TRUE(IsUnfinishedBoxText(" %", false));
    EXPECT_FALSE(IsUnfinishedBoxText("-4°", false));
    EXPECT_TRUE(IsUnfinishedBoxText("-.", true));
    EXPECT_FALSE(IsUnfinishedBoxText("-1.5", true));
}

TEST(KeyFrameRules, ValueMappingBothWays) {
    EXPECT_DOUBLE_EQ(PositionXToBox(8.4), 100);
    EXPECT_DOUBLE_EQ(PositionYToBox(5), 100);
    EXPECT_DOUBLE_EQ(BoxToPositionX(50), 4.2);
    EXPECT_DOUBLE_EQ(BoxToPositionY(-20), -1);
    // The camera zoom: 16 units away is -100 %, 4 closer is 100 %.
    EXPECT_DOUBLE_EQ(CameraZoomToBox(16), -100);
    EXPECT_DOUBLE_EQ(CameraZoomToBox(-4), 100);
    for (double box : {-100.0, -50.0, 0.0, 25.0, 100.0})
        EXPECT_NEAR(CameraZoomToBox(BoxToCameraZoom(box)), box, 1e-9) << box;
    // The outline of text kinds goes through the same scale both ways, so an unchanged box
    // keeps the value.
    for (bool text : {false, true}) {
        const double border = text ? 1.8 : 1.1;
        // The box holds whole numbers, so the value is rounded on the way. It comes back unchanged
        // only if the same text flag, and with it the same scale, is used in both directions.
        EXPECT_NEAR(BoxToBorder(int(std::lround(BorderToBox(border, text))), text), border, 1e-9);
    }
    EXPECT_DOUBLE_EQ(BoxToBorder(500, false), 2.0); // limited to 100
}

TEST(KeyFrameRules, EasingItemsFollowTheTable) {
    EXPECT_EQ(EasingChoices().size(), 6u);
    EXPECT_EQ(EasingItemOfMode(em_Linear), 0);
    EXPECT_EQ(EasingItemOfMode(em_SineInOut), 1);
    EXPECT_EQ(EasingItemOfMode(em_CubicInOut), 5);
    // A mode that the list does not offer gives -1, which is also how a combo box says that no
    // item is selected.
    EXPECT_EQ(EasingItemOfMode(em_BackIn), -1);
}

namespace {

TKeyFrame clipboardFrame() {
    TKeyFrame k;
    // Every slot gets its own number, 0.5, 1.5, 2.5 and so on, so a value found in the target
    // shows which slot it was copied from.
    for (size_t i = 0; i < k.KeyFrameValue.size(); ++i)
        k.KeyFrameValue[i] = double(i) + 0.5;
    return k;
}

} // namespace

TEST(KeyFrameRules, PasteFromCameraIntoPhotoTakesAnglesAndPosition) {
    TLayerCamera camera;
    TZelLayerImage photo;
    TKeyFrame target;
    const TKeyFrame before = target;
    const TKeyFrame clip = clipboardFrame();
    EXPECT_FALSE(PasteKeyFrameValues(photo, target, clip, camera));
    for (size_t i = 0; i < target.KeyFrameValue.size(); ++i) {
        // This relies on the order of the value ids: everything up to and including
        // KeyFrameValueTranslateY is copied and the rest keeps what the target had before. An id
        // inserted ahead of it changes what is expected here.
        const bool copied = int(i) <= KeyFrameValueTranslateY;
        EXPECT_DOUBLE_EQ(target.KeyFrameValue[i],
                         copied ? clip.KeyFrameValue[i] : before.KeyFrameValue[i])
            << i;
    }
}

TEST(KeyFrameRules, PasteBetweenTextKindsScalesAndResetsByTarget) {
    TZelLayerText flat;
    TZelLayer3DText solid;
    const TKeyFrame clip = clipboardFrame();
    const double sx = clip.KeyFrameValue[KeyFrameValueScaleX];

    TKeyFrame into3D;
    EXPECT_TRUE(PasteKeyFrameValues(solid, into3D, clip, flat));
    // The scale is halved on the way into 3D text and doubled on the way back, so pasting there
    // and back keeps the size.
    EXPECT_DOUBLE_EQ(into3D.KeyFrameValue[KeyFrameValueScaleX], sx / 2);
    EXPECT_DOUBLE_EQ(into3D.KeyFrameValue[KeyFrameValueShadowColorW], 0);
    EXPECT_DOUBLE_EQ(into3D.KeyFrameValue[KeyFrameValueShadowContur], 1.2);

    TKeyFrame intoFlat;
    EXPECT_FALSE(PasteKeyFrameValues(flat, intoFlat, clip, solid));
    EXPECT_DOUBLE_EQ(intoFlat.KeyFrameValue[KeyFrameValueScaleX], sx * 2);
    EXPECT_DOUBLE_EQ(intoFlat.KeyFrameValue[KeyFrameValueLightDirPhi], 30);
    EXPECT_NEAR(intoFlat.KeyFrameValue[KeyFrameValueFormValue1], 2 * M_PI, 1e-12);
}

TEST(KeyFrameRules, PasteIntoShapesResetsTheMaskAndTakesTheCentre) {
    TZelLayerImage photo;
    // The centre belongs to the layer and not to the key frame, so the paste has to change the
    // shape itself, as the last two checks show. The mask and border values come out as fixed
    // defaults and not as the clipboard's numbers.
    photo.mCenterPosX = 0.2f;
    photo.mCenterPosY = 0.7f;
    TZelLayerShape shape;
    TKeyFrame p;
    PasteKeyFrameValues(shape, p, clipboardFrame(), photo);
    EXPECT_DOUBLE_EQ(p.KeyFrameValue[KeyFrameValueMaskPosX], 0.5);
    EXPECT_DOUBLE_EQ(p.KeyFrameValue[KeyFrameValueMaskScaleY], 1.0);
    EXPECT_DOUBLE_EQ(p.KeyFrameValue[KeyFrameValueBorder], 1.0);
    EXPECT_FLOAT_EQ(shape.mCenterPosX, 0.2f);
    EXPECT_FLOAT_EQ(shape.mCenterPosY, 0.7f);
}
