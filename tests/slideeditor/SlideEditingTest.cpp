/*
 * Checks the functions that edit a slide's layers without any window: adding, deleting and nudging
 * key frames, duplicating, pasting and aligning layers, and entering or leaving camera mode. Each
 * test starts from the current slide of a show with one rectangle added to it. Most functions act
 * on the layer's selected key frame, so the tests set the selection first, and -1 stands for none.
 * Functions that add a layer also select it, which the tests read back as an index in the slide.
 */
#include "slideeditor/SlideEditing.h"

#include "layers/ZelOpenGLLayers.h"
#include "tests/project/ShowFixture.h"

#include <gtest/gtest.h>

namespace {

class SlideEditingTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        // A skip or a fatal failure in the base only returns from its own SetUp, so this one has
        // to stop by itself before it uses a show that may not be there.
        if (IsSkipped() || HasFailure())
            return;
        slide = show->getCurrentSlide();
        auto shape = std::make_unique<TZelLayerRectangle>();
        // The slide owns the shape after the next line; this pointer only borrows it.
        rectangle = shape.get();
        slide->Add(std::move(shape));
    }
    std::vector<double> times(const TLayer &layer) const {
        std::vector<double> result;
        for (int i = 0; i < layer.mKeyFrames.Count(); ++i)
            result.push_back(layer.mKeyFrames.GetItems(i)->time);
        return result;
    }

    TSlide *slide = nullptr;
    TZelLayerRectangle *rectangle = nullptr;
};

TEST_F(SlideEditingTest, AddingKeyFramesFollowsTheTimingRules) {
    TKeyFrames &frames = rectangle->mKeyFrames;
    frames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha] = 0.3;
    frames.SetCurrent(0);
    // With a key frame selected the new one follows it, here at 0.8, and the bar's 0.1 is not
    // used.
    EXPECT_DOUBLE_EQ(AddKeyFrameToLayer(*rectangle, 80, 0.1), 0.8);
    EXPECT_EQ(frames.getSelection(), 1);
    EXPECT_DOUBLE_EQ(frames.GetItems(1)->KeyFrameValue[KeyFrameValueAlpha], 0.3)
        << "a copy of the selected key frame";
    frames.GetItems(1)->time = 0.5;
    AddKeyFrameToLayer(*rectangle, 80, 0);
    // There is too little room after 0.95, so the last call moves the earlier frames back by 0.08
    // (0.5 to 0.42, 0.95 to 0.87) and puts the new one at 1.0. The first frame stays at 0.
    frames.GetItems(2)->time = 0.95;
    frames.SetCurrent(2);
    AddKeyFrameToLayer(*rectangle, 80, 0);
    const std::vector<double> expected = {0, 0.42, 0.87, 1.0};
    ASSERT_EQ(times(*rectangle).size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(times(*rectangle)[i], expected[i], 1e-9) << i;

    frames.SetCurrent(-1);
    EXPECT_DOUBLE_EQ(AddKeyFrameToLayer(*rectangle, 80, 0.3), 0.3) << "at the bar without one";
}

TEST_F(SlideEditingTest, TheFirstAndTheOnlyKeyFrameStay) {
    EXPECT_FALSE(DeleteKeyFrameOfLayer(*rectangle, 0));
    rectangle->mKeyFrames.SetCurrent(0);
    AddKeyFrameToLayer(*rectangle, 80, 0);
    EXPECT_FALSE(DeleteKeyFrameOfLayer(*rectangle, 0));
    // Two key frames exist now, so index 2 is just past the end and is refused.
    EXPECT_FALSE(DeleteKeyFrameOfLayer(*rectangle, 2));
    EXPECT_TRUE(DeleteKeyFrameOfLayer(*rectangle, 1));
    EXPECT_EQ(rectangle->mKeyFrames.Count(), 1);
}

TEST_F(SlideEditingTest, ArrowKeysNudgeTheSelectedKeyFrameOnly) {
    TKeyFrame &frame = *rectangle->mKeyFrames.GetItems(0);
    rectangle->mKeyFrames.SetCurrent(0);
    // The two numbers are directions, and one step is 0.05; y grows downwards, so Up gives -0.05.
    EXPECT_TRUE(NudgeSelectedKeyFrame(*rectangle, 0, -1)); // Up
    EXPECT_TRUE(NudgeSelectedKeyFrame(*rectangle, 1, 0));  // Right
    EXPECT_DOUBLE_EQ(frame.KeyFrameValue[KeyFrameValueTranslateY], -0.05);
    EXPECT_DOUBLE_EQ(frame.KeyFrameValue[KeyFrameValueTranslateX], 0.05);
    rectangle->mKeyFrames.SetCurrent(-1);
    EXPECT_FALSE(NudgeSelectedKeyFrame(*rectangle, 1, 0));
    TZelLayerBackground background;
    // The background is refused for its kind, as it does have a selected key frame.
    background.mKeyFrames.SetCurrent(0);
    EXPECT_FALSE(NudgeSelectedKeyFrame(background, 1, 0));
}

TEST_F(SlideEditingTest, DuplicateShiftsOnlyTheFirstKeyFrameAndGoesOnTop) {
    rectangle->mKeyFrames.SetCurrent(0);
    AddKeyFrameToLayer(*rectangle, 80, 0);
    // Gives the second key frame a value of its own, so that a shift applied to all of them would
    // show as 1.15.
    rectangle->mKeyFrames.GetItems(1)->KeyFrameValue[KeyFrameValueTranslateX] = 1;
    TLayer *copy = DuplicateLayer(*slide, *rectangle);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->ID, rectangle->ID);
    EXPECT_DOUBLE_EQ(copy->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX], 0.15);
    EXPECT_DOUBLE_EQ(copy->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateY], 0.15);
    EXPECT_DOUBLE_EQ(copy->mKeyFrames.GetItems(1)->KeyFrameValue[KeyFrameValueTranslateX], 1);
    EXPECT_GT(copy->renderLevel, rectangle->renderLevel);
    EXPECT_EQ(slide->getSelected(), slide->IndexOf(copy));
}

TEST_F(SlideEditingTest, PastingTwiceGivesTwoLayersWithTheirOwnIds) {
    std::unique_ptr<TLayer> clipboard = rectangle->Allocate();
    // The clipboard layer is separate and belongs to no slide. Pasting copies from it, so it can
    // be pasted again.
    clipboard->Copy(*rectangle, true);
    TLayer *first = PasteLayer(*slide, *clipboard);
    TLayer *second = PasteLayer(*slide, *clipboard);
    EXPECT_NE(first->ID, second->ID);
    EXPECT_NE(first->ID, rectangle->ID);
    EXPECT_GT(second->renderLevel, first->renderLevel);
    EXPECT_GT(first->renderLevel, rectangle->renderLevel);
    EXPECT_EQ(slide->getSelected(), slide->IndexOf(second));
}

TEST_F(SlideEditingTest, AlignmentWritesThePendingPosition) {
    TAABB2 screen;
    screen.min = {0, 0};
    screen.max = {8.4f, 5.0f};
    TKeyFrame &frame = *rectangle->mKeyFrames.GetItems(0);
    rectangle->mKeyFrames.SetCurrent(0);
    // Set beforehand to show that aligning drops a pending change of scale when it writes the
    // pending position.
    frame.IsFoundNewScale = true;
    const TFloatRect before = rectangle->GetCurrentPosition(screen);
    ASSERT_TRUE(AlignLayer(*rectangle, 1, screen));
    EXPECT_TRUE(frame.IsFoundNewPosition);
    EXPECT_FALSE(frame.IsFoundNewScale);
    // Tag 1 aligns to the right with a margin of 0.02, so the right edge lands on 0.98 and the
    // width stays.
    EXPECT_NEAR(frame.NewPosition.Right, 0.98, 1e-6);
    EXPECT_NEAR(frame.NewPosition.Right - frame.NewPosition.Left, before.Right - before.Left, 1e-6);
    rectangle->mKeyFrames.SetCurrent(-1);
    EXPECT_FALSE(AlignLayer(*rectangle, 0, screen));
}

TEST_F(SlideEditingTest, CameraModeMakesTheCameraOnceWithTheDefaultEasing) {
    EnterCameraMode(*slide, em_BounceOut, {0, 0, 64, 36, 64, 36});
    ASSERT_TRUE(slide->UseCamera);
    const int camera = slide->FoundCameraLayer();
    ASSERT_GE(camera, 0);
    TLayer *layer = slide->GetItems(camera);
    EXPECT_EQ(layer->mKeyFrames.animation.mMode, em_BounceOut);
    EXPECT_EQ(slide->getSelected(), camera);
    // Leaving only switches the camera off and clears the selection; its layer stays on the slide
    // for the next time.
    LeaveCameraMode(*slide);
    EXPECT_FALSE(slide->UseCamera);
    EXPECT_EQ(slide->getSelected(), -1);
    EnterCameraMode(*slide, em_Linear, {});
    EXPECT_EQ(slide->GetItems(slide->FoundCameraLayer()), layer) << "reused";
    // The rectangle and one camera: entering twice did not add a second.
    const int count = slide->Count();
    EXPECT_EQ(count, 2);
}

} // namespace
