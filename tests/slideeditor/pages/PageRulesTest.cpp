/*
 * Checks the plain functions behind the property pages without opening an editor: conversions
 * between box texts and stored numbers, steps of a key frame with their limits, captions, and the
 * rules for video start, cut and crop. Most tests run a table of cases just inside, on and beyond
 * a limit. Each test builds its own key frames or layer, so they share no state and may run in any
 * order.
 */
#include "slideeditor/pages/PageRules.h"

#include "engine/base/FloatRect.h"
#include "engine/show/KeyFrames.h"
#include "layers/LayerImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Returns a reference, so the same helper sets a value before the call and reads it after.
double &at(TKeyFrame &k, TKeyFrameValues id) { return k.KeyFrameValue[size_t(id)]; }

// The size runs from -2 at 0% to 1 at 100%, which is 0.03 for each percent. A stored -0.95 lies
// 1.05 above the start, and 1.05 / 0.03 gives 35%.
TEST(PageRulesTest, ReflectionBoxesMapBothWays) {
    EXPECT_DOUBLE_EQ(BoxToReflectionSize(0), -2);
    EXPECT_DOUBLE_EQ(BoxToReflectionSize(100), 1);
    // Values such as 33 have no exact binary fraction, so the way back has to round: cutting off
    // the decimals could turn 33 into 32.
    for (int percent : {0, 1, 33, 50, 99, 100}) {
        EXPECT_EQ(ReflectionSizeToBox(BoxToReflectionSize(percent)), percent) << percent;
        EXPECT_EQ(ReflectionAlphaToBox(BoxToReflectionAlpha(percent)), percent) << percent;
    }
    EXPECT_EQ(ReflectionSizeToBox(-0.95), 35) << "a new layer's reflection";
    EXPECT_EQ(PercentBoxValue("40%", 0), 40);
    // Text without a number gives the fallback passed in, while a number out of range is clamped.
    EXPECT_EQ(PercentBoxValue("abc", 7), 7);
    EXPECT_EQ(PercentBoxValue("140%", 0), 100);
}

// Entry 0 means no group, so an index equals the number in its caption and the last of the 22
// entries is #21.
TEST(PageRulesTest, PhotoGroupsAreNoGroupAndTwentyOneNumbered) {
    EXPECT_EQ(PhotoGroupCaption(0), "Без группы");
    EXPECT_EQ(PhotoGroupCaption(1), "Группа фото #1");
    EXPECT_EQ(PhotoGroupCaption(kPhotoGroupCount - 1), "Группа фото #21");
}

TEST(PageRulesTest, ZoomStopsAtItsLimits) {
    // The limit is tested on the value before the step, and one axis at its limit blocks both. So
    // 79.9 may still grow to about 86.3 and 0.21 may shrink to about 0.194, while 80 and 0.2 are
    // refused.
    struct Case {
        double X, Y;
        bool In;
        bool Changes;
    } cases[] = {
        {1, 1, true, true},  {79.9, 1, true, true},  {80, 1, true, false},   {1, 80.5, true, false},
        {1, 1, false, true}, {0.21, 1, false, true}, {0.2, 1, false, false}, {1, 0.1, false, false},
    };
    for (const Case &c : cases) {
        TKeyFrame frame;
        at(frame, KeyFrameValueScaleX) = c.X;
        at(frame, KeyFrameValueScaleY) = c.Y;
        EXPECT_EQ(ZoomKeyFrame(frame, c.In), c.Changes) << c.X << " " << c.Y << " " << c.In;
        // Zooming out divides by the factor used for zooming in, so one step each way returns to
        // the start. A refused step must leave both axes as they were, hence the factor 1.
        const double factor = !c.Changes ? 1 : c.In ? 1.08 : 1 / 1.08;
        EXPECT_DOUBLE_EQ(at(frame, KeyFrameValueScaleX), c.X * factor);
        EXPECT_DOUBLE_EQ(at(frame, KeyFrameValueScaleY), c.Y * factor);
    }
}

TEST(PageRulesTest, MaskZoomStopsAtItsLimits) {
    // The lower limit is 0.05 here, not the 0.2 of the layer's own zoom. 0.06 may still shrink to
    // about 0.056, while 0.05 is refused, as is a height of 0.04 with a full width.
    struct Case {
        double X, Y;
        bool Larger;
        bool Changes;
    } cases[] = {
        {1, 1, true, true},     {80, 1, true, false},    {1, 1, false, true},
        {0.06, 1, false, true}, {0.05, 1, false, false}, {1, 0.04, false, false},
    };
    for (const Case &c : cases) {
        TKeyFrame frame;
        at(frame, KeyFrameValueMaskScaleX) = c.X;
        at(frame, KeyFrameValueMaskScaleY) = c.Y;
        EXPECT_EQ(ZoomMaskOfKeyFrame(frame, c.Larger), c.Changes) << c.X << " " << c.Y;
        if (!c.Changes) {
            EXPECT_DOUBLE_EQ(at(frame, KeyFrameValueMaskScaleX), c.X);
        }
    }
}

TEST(PageRulesTest, QuarterTurnsGoFromTheTruncatedQuarter) {
    // The angle is first rounded to whole degrees, then cut to a quarter towards zero, and the
    // turn goes on from there. 179.6 becomes 180, quarter 2, and one more gives 270. 89.4 becomes
    // 89, quarter 0, and one back gives -90. -45 also counts as quarter 0, so a turn back gives
    // -90 and not -180.
    struct Case {
        double Angle;
        int Direction;
        double Expected;
    } cases[] = {
        {45, -1, -90}, {-45, -1, -90},  {90, 1, 180},    {0, 1, 90},
        {0, -1, -90},  {179.6, 1, 270}, {-270, 1, -180}, {89.4, -1, -90},
    };
    for (const Case &c : cases) {
        TKeyFrame frame;
        at(frame, KeyFrameValueAngleOXY) = c.Angle;
        QuarterTurnKeyFrame(frame, c.Direction);
        EXPECT_DOUBLE_EQ(at(frame, KeyFrameValueAngleOXY), c.Expected)
            << c.Angle << " " << c.Direction;
    }
}

TEST(PageRulesTest, ResetPutsScalePositionAndAnglesBack) {
    TKeyFrame frame;
    // 3 is neither 0 nor 1, so a value the reset forgets shows up. The opacity is set as well, to
    // prove that it is left alone.
    for (TKeyFrameValues id : {KeyFrameValueScaleX, KeyFrameValueScaleY, KeyFrameValueTranslateX,
                               KeyFrameValueTranslateY, KeyFrameValueAngleOXY,
                               KeyFrameValueAngleOYZ, KeyFrameValueAngleOXZ, KeyFrameValueAlpha})
        at(frame, id) = 3;
    ResetKeyFramePlacement(frame);
    EXPECT_EQ(at(frame, KeyFrameValueScaleX), 1);
    EXPECT_EQ(at(frame, KeyFrameValueScaleY), 1);
    for (TKeyFrameValues id : {KeyFrameValueTranslateX, KeyFrameValueTranslateY,
                               KeyFrameValueAngleOXY, KeyFrameValueAngleOYZ, KeyFrameValueAngleOXZ})
        EXPECT_EQ(at(frame, id), 0);
    EXPECT_EQ(at(frame, KeyFrameValueAlpha), 3) << "opacity is no placement";
}

TEST(PageRulesTest, AClearedMaskIsCentredInEveryKeyFrame) {
    TLayerImage layer;
    for (int i = 0; i < 3; ++i) {
        // The values are filled in before the move, as the layer's list owns the key frame
        // afterwards.
        auto frame = std::make_unique<TKeyFrame>();
        frame->time = i * 0.4;
        at(*frame, KeyFrameValueMaskPosX) = 0.1 * i;
        at(*frame, KeyFrameValueMaskPosY) = 0.9;
        layer.mKeyFrames.AddWithSort(std::move(frame));
    }
    // The middle key frame is made current, so a change that touched only the current one would
    // leave the first and last off centre.
    layer.mKeyFrames.SetCurrent(1);
    CentreMaskInEveryKeyFrame(layer);
    for (int i = 0; i < layer.mKeyFrames.Count(); ++i) {
        EXPECT_EQ(at(*layer.mKeyFrames.GetItems(i), KeyFrameValueMaskPosX), 0.5) << i;
        EXPECT_EQ(at(*layer.mKeyFrames.GetItems(i), KeyFrameValueMaskPosY), 0.5) << i;
    }
}

// The mode is replaced only when the box is checked and no mode is set. Otherwise the old one is
// kept, also when unchecking, so that it is there the next time.
TEST(PageRulesTest, ACheckedGlowWithoutModeIsAdditive) {
    EXPECT_EQ(GlowTagAfterClick(0, true), kRenderModeAdditive);
    EXPECT_EQ(GlowTagAfterClick(kRenderModeScreen, true), kRenderModeScreen);
    EXPECT_EQ(GlowTagAfterClick(0, false), 0);
    EXPECT_EQ(GlowTagAfterClick(kRenderModeScreen, false), kRenderModeScreen);
}

TEST(PageRulesTest, FillTypesKeepTheirOrderAndPanelHeights) {
    EXPECT_STREQ(FillTypeCaption(0), "Заливка цветом");
    EXPECT_STREQ(FillTypeCaption(1), "Градиент");
    EXPECT_STREQ(FillTypeCaption(2), "Текстура");
    EXPECT_STREQ(FillTypeCaption(3), "Изображение");
    // Colour fill opens no panel, so all three stay at 28. Types 1 to 3 each raise only their own
    // panel.
    EXPECT_EQ(FillPanelHeights(0), (TFillPanelHeights{28, 28, 28}));
    EXPECT_EQ(FillPanelHeights(1), (TFillPanelHeights{58, 28, 28}));
    EXPECT_EQ(FillPanelHeights(2), (TFillPanelHeights{28, 61, 28}));
    EXPECT_EQ(FillPanelHeights(3), (TFillPanelHeights{28, 28, 66}));
    EXPECT_STREQ(GradientStyleCaption(0), "Диагональный двусторонний");
    EXPECT_STREQ(GradientStyleCaption(kGradientStyleCount - 1), "В форме бабочки");
    // One past the last style gives an empty text, so an index out of range does not read beyond
    // the captions.
    EXPECT_STREQ(GradientStyleCaption(kGradientStyleCount), "");
}

TEST(PageRulesTest, ShapeOptionsMapAndClamp) {
    // A full box means a rounding of 0.3 and not 1, while thickness maps straight, with 50% as
    // 0.5.
    EXPECT_DOUBLE_EQ(BoxToRounding(100), 0.3);
    EXPECT_EQ(RoundingToBox(0.3), 100);
    EXPECT_DOUBLE_EQ(BoxToThickness(50), 0.5);
    EXPECT_EQ(ThicknessToBox(0.5), 50);
    // Each option brings its own range and default. Star thickness runs from 10 to 98, so 5%
    // becomes 10 and 99% becomes 98. Points run from 4 to 24. Text without a number takes the
    // default, 50 for both thickness and rounding.
    struct Case {
        const char *Text;
        const TShapeOption &Option;
        int Expected;
    } cases[] = {
        {"40%", kStarThickness, 40},  {"5%", kStarThickness, 10},
        {"99%", kStarThickness, 98},  {"x", kStarThickness, 50},
        {"", kRectangleRounding, 50}, {"100%", kRectangleRounding, 100},
        {"3", kStarPoints, 4},        {"30", kStarPoints, 24},
        {"7", kStarPoints, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShapeOptionValue(c.Text, c.Option), c.Expected) << c.Text;
}

TEST(PageRulesTest, TypedPercentIsNormalised) {
    EXPECT_EQ(NormalisedPercentText("40 %"), "40%");
    EXPECT_EQ(NormalisedPercentText(" 4 0"), "40%");
    EXPECT_EQ(NormalisedPercentText("45°"), "45%");
    // Text without digits becomes -1%, but text with nothing besides spaces and the percent sign
    // becomes empty. The two cases have to stay distinct.
    EXPECT_EQ(NormalisedPercentText("abc"), "-1%");
    EXPECT_EQ(NormalisedPercentText(" % "), "");
}

// Mode 0 starts at once, mode 1 after the transition of 1.5 seconds, mode 2 at the time given
// last. On the first slide mode 1 falls back to 0.
TEST(PageRulesTest, VideoStartFollowsItsMode) {
    EXPECT_EQ(VideoBeginOfMode(0, 1.5, false, 3), 0);
    EXPECT_EQ(VideoBeginOfMode(1, 1.5, true, 3), 0) << "the first slide has no transition in";
    EXPECT_EQ(VideoBeginOfMode(1, 1.5, false, 3), 1.5);
    EXPECT_EQ(VideoBeginOfMode(2, 1.5, false, 3), 3);
}

TEST(PageRulesTest, CutTimesAreMicrosecondsAndOfferTheSlideLength) {
    EXPECT_EQ(SecondsToMicroseconds(12.5), 12500000);
    // 3700 seconds are 3.7 billion microseconds, more than 32 bits hold with a sign, so the
    // expected value is widened before it is multiplied.
    EXPECT_EQ(SecondsToMicroseconds(3700), int64_t(3700) * 1000000);
    EXPECT_DOUBLE_EQ(MicrosecondsToSeconds(2500000), 2.5);
    // The slide length is offered for a cut of at least five seconds that is clearly shorter than
    // the slide. 19.95 against 20 is too close to count as shorter.
    EXPECT_TRUE(OffersSlideLengthAfterCut(12, 20));
    EXPECT_FALSE(OffersSlideLengthAfterCut(4, 20)) << "under five seconds";
    EXPECT_TRUE(OffersSlideLengthAfterCut(5, 20));
    EXPECT_FALSE(OffersSlideLengthAfterCut(19.95, 20)) << "not shorter than the slide";
}

TEST(PageRulesTest, ClipLengthShowsHoursOnlyPastAnHour) {
    // 3700 seconds are one hour, one minute and 40 seconds. The hour has no leading zero and is
    // left out below 3600.
    EXPECT_EQ(ClipDurationText(3700), "1:01:40.000");
    EXPECT_EQ(ClipDurationText(65.25), "01:05.250");
    EXPECT_EQ(ClipDurationText(3600), "1:00:00.000") << "an hour does not wrap to 00:00";
    EXPECT_EQ(ClipDurationText(3599.5), "59:59.500");
}

TEST(PageRulesTest, NestedSlideCaptionNamesWhichSlide) {
    EXPECT_EQ(LayerSlideCaption(true), "Слайд №1");
    EXPECT_EQ(LayerSlideCaption(false), "Слайд №2");
}

TEST(PageRulesTest, CropProportionsNeverDivideByZero) {
    const TFloatRect half{0, 0, 0.5f, 1};
    EXPECT_EQ(CropProportions(false, 400, 300, half, 800, 300), -1);
    // The first size is already that of the cropped picture and is used as it is: 400 / 300. When
    // it is 0 x 0, the crop is applied to the second size instead: half of 800 by 300, again 4 /
    // 3.
    EXPECT_DOUBLE_EQ(CropProportions(true, 400, 300, half, 800, 300), 4.0 / 3);
    EXPECT_DOUBLE_EQ(CropProportions(true, 0, 0, half, 800, 300), 4.0 / 3)
        << "the texture size is not known yet";
    EXPECT_EQ(CropProportions(true, 0, 0, half, 0, 0), -1);
    // A crop whose left and right edges meet has no width, so the answer is -1 and not a ratio of
    // 0.
    EXPECT_EQ(CropProportions(true, 0, 0, TFloatRect{0.5f, 0, 0.5f, 1}, 800, 300), -1);
}

} // namespace
