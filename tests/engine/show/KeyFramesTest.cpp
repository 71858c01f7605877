/*
 * Exercises a list of key frames that is played over a span of seconds. The times of the key
 * frames are fractions of that span; update finds the key frames around the play head, eases each
 * value between them, sets the current and next picture, and selects a key frame if the play head
 * is on one. Edits then go to the selected key frame, so the tests call update or SetCurrent
 * before they read or write through the selection. The list owns its key frames and keeps the
 * first one at time 0.
 */
#include "engine/show/KeyFrames.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

std::unique_ptr<TKeyFrame> frameAt(double time) {
    auto frame = std::make_unique<TKeyFrame>();
    frame->time = time;
    return frame;
}

// The path is derived from the number, so a copied picture can be recognised by either.
TID picture(uint32_t id) {
    TID t;
    t.ID = id;
    t.group = 0;
    t.Path = "picture" + std::to_string(id) + ".jpg";
    return t;
}

// Key frames at 0 and 0.5 over a span of 10 s; every value changes between them and eases
// linearly unless a test says otherwise.
class TwoKeyFrames : public ::testing::Test {
protected:
    // A new list already holds one key frame at time 0, so only the second is added. Slot i
    // changes by 10 + i, a different amount for each slot, so values swapped between slots would
    // show. The curves are set to linear because new ones start as em_SineInOut.
    void SetUp() override {
        TKeyFrame &first = *keys.GetItems(0);
        first.KeyFrameImage = picture(1);
        auto second = frameAt(0.5);
        for (int i = 0; i < KeyFrameValueSlots; ++i)
            second->KeyFrameValue[i] = first.KeyFrameValue[i] + 10 + i;
        second->KeyFrameImage = picture(2);
        keys.Add(std::move(second));
        for (TAnimationValue &v : keys.KeyFrameValue)
            v.mMode = em_Linear;
    }

    // These read the values stored in the key frames; the eased result of update is in
    // keys.KeyFrameValue.
    double firstValue(int i) const { return keys.GetItems(0)->KeyFrameValue[i]; }
    double secondValue(int i) const { return keys.GetItems(1)->KeyFrameValue[i]; }

    TKeyFrames keys;
};

TEST(KeyFrames, NewListHoldsOneDefaultKeyFrame) {
    TKeyFrames keys;
    ASSERT_EQ(keys.Count(), 1);
    EXPECT_EQ(keys.GetItems(0)->time, 0);
    EXPECT_EQ(keys.getSelection(), 0);
    // The times lie on both sides of the selection tolerance and, with 7, beyond the end of the
    // span. With one key frame there is nothing to ease towards, so its defaults hold at each of
    // them.
    for (double t : {0.0, 0.004, 0.006, 3.0, 7.0}) {
        keys.update(t, 0, 5);
        EXPECT_EQ(keys.getSelection(), t < 0.005 ? 0 : -1) << t;
        EXPECT_EQ(keys.GetKeyFrameValue(KeyFrameValueScaleX), 1);
        EXPECT_EQ(keys.GetKeyFrameValue(KeyFrameValueLightDirTheta), -50);
        EXPECT_EQ(keys.GetKeyFrameValue(KeyFrameValueShadowContur), 1.2);
        EXPECT_EQ(keys.GetKeyFrameValue(KeyFrameValueColorZY), 0.7);
        EXPECT_EQ(keys.GetKeyFrameValue(KeyFrameValueFormValue1), 2 * std::numbers::pi);
    }
    for (const TAnimationValue &v : keys.KeyFrameValue) {
        EXPECT_EQ(v.mMode, em_SineInOut);
        EXPECT_EQ(v.mDirection, em_DirectionForward);
        EXPECT_EQ(v.mDirectionMultiNumber, 3);
    }
}

TEST_F(TwoKeyFrames, HalfwayBetweenKeyFramesGivesTheMean) {
    // 2.5 s of 10 is the fraction 0.25, halfway from key frame 0 to key frame 0.5.
    keys.update(2.5, 0, 10);
    for (int i = 0; i < KeyFrameValueSlots; ++i)
        EXPECT_NEAR(keys.KeyFrameValue[i].value, (firstValue(i) + secondValue(i)) / 2, 1e-9) << i;
    // CurrentTime is the progress between the two key frames, (0.25 - 0) / (0.5 - 0), not the time
    // in seconds.
    EXPECT_DOUBLE_EQ(keys.CurrentTime, 0.5);
    EXPECT_EQ(keys.getSelection(), -1);
    EXPECT_EQ(keys.LayerCurrentImage.ID, 1u);
    EXPECT_EQ(keys.LayerNextImage.ID, 2u);
}

TEST_F(TwoKeyFrames, EachValueEasesWithItsOwnCurve) {
    keys.KeyFrameValue[KeyFrameValueAlpha].mMode = em_QuadIn;
    keys.KeyFrameValue[KeyFrameValueScaleY].mDirection = em_DirectionMulti;
    keys.KeyFrameValue[KeyFrameValueScaleY].mDirectionMultiNumber = 2;
    // At progress 0.5 em_QuadIn gives 0.5 * 0.5 = 0.25. Two runs put the same progress at 0.5 * 2
    // = 1, the seam between them, where the second key frame's full value is expected. The image
    // alpha keeps its linear curve and shows that one slot's curve does not affect another.
    keys.update(2.5, 0, 10);
    const double alphaChange = secondValue(KeyFrameValueAlpha) - firstValue(KeyFrameValueAlpha);
    EXPECT_NEAR(keys.GetKeyFrameValue(KeyFrameValueAlpha),
                firstValue(KeyFrameValueAlpha) + 0.25 * alphaChange, 1e-9);
    // The second of two runs starts back at the key frame's value.
    EXPECT_NEAR(keys.GetKeyFrameValue(KeyFrameValueScaleY), secondValue(KeyFrameValueScaleY), 1e-9);
    EXPECT_NEAR(keys.GetKeyFrameValue(KeyFrameValueAlphaImage),
                (firstValue(KeyFrameValueAlphaImage) + secondValue(KeyFrameValueAlphaImage)) / 2,
                1e-9);
}

TEST_F(TwoKeyFrames, PositionMovesWithTheEasingOfTranslateX) {
    keys.KeyFrameValue[KeyFrameValueTranslateX].mMode = em_QuadIn;
    keys.KeyFrameValue[KeyFrameValueTranslateY].mMode = em_CubicOut; // not consulted
    // Both axes follow the curve of x, so a move stays on a straight line. Had y used em_CubicOut,
    // it would be at 1 - 0.5 * 0.5 * 0.5 = 0.875 of its way instead of 0.25.
    keys.update(2.5, 0, 10);
    for (TKeyFrameValues id : {KeyFrameValueTranslateX, KeyFrameValueTranslateY})
        EXPECT_NEAR(keys.GetKeyFrameValue(id),
                    firstValue(id) + 0.25 * (secondValue(id) - firstValue(id)), 1e-9);
}

TEST_F(TwoKeyFrames, SelectsTheKeyFrameUnderThePlayHead) {
    // The second key frame sits at 0.5 * 10 = 5 s. A play head 4 ms to either side still selects
    // it, while 10 ms away selects nothing.
    const struct {
        double time;
        int selected;
    } cases[] = {{0, 0}, {0.004, 0}, {0.02, -1}, {4.99, -1}, {4.996, 1},
                 {5, 1}, {5.004, 1}, {5.1, -1},  {12, -1}};
    for (const auto &c : cases) {
        keys.update(c.time, 0, 10);
        EXPECT_EQ(keys.getSelection(), c.selected) << c.time;
    }
}

TEST_F(TwoKeyFrames, AfterTheLastKeyFrameItsValuesHold) {
    // Progress now runs from the last key frame to the end of the span: (0.75 - 0.5) / (1 - 0.5) =
    // 0.5. The values have no later key frame to move to, so they stay put.
    keys.update(7.5, 0, 10);
    for (int i = 0; i < KeyFrameValueSlots; ++i)
        EXPECT_EQ(keys.KeyFrameValue[i].value, secondValue(i));
    EXPECT_DOUBLE_EQ(keys.CurrentTime, 0.5);
    EXPECT_EQ(keys.LayerCurrentImage.ID, 2u);
    EXPECT_EQ(keys.LayerNextImage.ID, 2u);
    // At the key frame itself both pictures are its own.
    keys.update(5, 0, 10);
    EXPECT_EQ(keys.LayerCurrentImage.ID, 2u);
    EXPECT_EQ(keys.LayerNextImage.ID, 2u);
}

TEST_F(TwoKeyFrames, LastKeyFrameAtTheEndGivesABoundedProgress) {
    // A last key frame at 1 leaves no room after it, so the progress would be divided by 1 - 1 =
    // 0. The result is held at 1, and so it is when the span itself has no length.
    keys.GetItems(1)->time = 1;
    keys.update(12, 0, 10);
    EXPECT_EQ(keys.CurrentTime, 1);
    keys.update(12, 10, 10); // an empty span
    EXPECT_EQ(keys.CurrentTime, 1);
}

TEST_F(TwoKeyFrames, EditsGoIntoTheSelectedKeyFrameOnly) {
    keys.update(5, 0, 10);
    keys.SetKeyFrameValue(KeyFrameValueAlpha, 0.25);
    EXPECT_EQ(secondValue(KeyFrameValueAlpha), 0.25);
    // Halfway between the key frames nothing is selected, so the edit that follows reaches neither
    // of them.
    keys.update(2.5, 0, 10);
    keys.SetKeyFrameValue(KeyFrameValueAlpha, 0.75);
    EXPECT_EQ(firstValue(KeyFrameValueAlpha), 1);
    EXPECT_EQ(secondValue(KeyFrameValueAlpha), 0.25);
}

TEST(KeyFrames, SelectionBelowMinusOneMeansNone) {
    TKeyFrames keys;
    // Any lower number is stored as -1, and an edit without a selection is dropped: alpha keeps
    // its default of 1.
    keys.SetCurrent(-5);
    EXPECT_EQ(keys.getSelection(), -1);
    EXPECT_EQ(keys.GetCurrent(), nullptr);
    keys.SetKeyFrameValue(KeyFrameValueAlpha, 0);
    EXPECT_EQ(keys.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha], 1);
}

TEST(KeyFrames, SelectionPastTheEndIsLoweredToTheLast) {
    TKeyFrames keys;
    keys.Add(frameAt(0.4));
    keys.Add(frameAt(0.8));
    // The list has three key frames, the default one and two added, so 9 comes down to 2.
    keys.SetCurrent(9);
    EXPECT_EQ(keys.GetCurrent(), keys.GetItems(2));
    EXPECT_EQ(keys.getSelection(), 2);
}

TEST(KeyFrames, FirstKeyFrameAlwaysStartsAtZero) {
    TKeyFrames keys;
    // The last remaining key frame may be deleted too. Whatever then becomes first has its time
    // set to 0: here 0.3 after Add, and further down 0.4 after Delete, while 0.8 behind it is left
    // alone.
    keys.Delete(0);
    EXPECT_EQ(keys.Count(), 0);
    keys.Add(frameAt(0.3));
    EXPECT_EQ(keys.GetItems(0)->time, 0);

    keys.Add(frameAt(0.4));
    keys.Add(frameAt(0.8));
    keys.Delete(0);
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.GetItems(0)->time, 0);
    EXPECT_EQ(keys.GetItems(1)->time, 0.8);
    keys.Delete(7); // nothing there
    EXPECT_EQ(keys.Count(), 2);
}

TEST(KeyFrames, AddWithSortSelectsTheAddedKeyFrame) {
    TKeyFrames keys;
    keys.Add(frameAt(0.5));
    auto added = frameAt(0.25);
    // The address is taken before the move, since added is empty afterwards. Time 0.25 belongs
    // between 0 and 0.5, hence index 1.
    const TKeyFrame *address = added.get();
    EXPECT_EQ(keys.AddWithSort(std::move(added)), 1);
    EXPECT_EQ(keys.getSelection(), 1);
    EXPECT_EQ(keys.GetItems(1), address);
    EXPECT_EQ(keys.GetItems(2)->time, 0.5);
}

TEST(KeyFrames, EmptyListUpdatesToNoSelection) {
    TKeyFrames keys;
    keys.Delete(0);
    // With no key frames there is nothing to ease or select, and update must cope without touching
    // an item.
    keys.update(1, 0, 5);
    EXPECT_EQ(keys.getSelection(), -1);
    EXPECT_EQ(keys.GetCurrent(), nullptr);
}

TEST(KeyFrame, AssignFromTheClipboardKeepsTimeAndPicture) {
    TKeyFrame source;
    source.KeyFrameValue[KeyFrameValueAlpha] = 0.3;
    source.time = 0.6;
    source.KeyFrameImage = picture(4);
    source.IsFoundNewScale = true;
    source.NewScale = {2, 3};

    TKeyFrame pasted;
    pasted.time = 0.2;
    pasted.KeyFrameImage = picture(9);
    // Pasting takes over the values and the found scale, but the target stays at its own place in
    // time with its own picture. With false, time and picture are copied as well.
    pasted.Assign(&source, true);
    EXPECT_EQ(pasted.KeyFrameValue, source.KeyFrameValue);
    EXPECT_EQ(pasted.time, 0.2);
    EXPECT_EQ(pasted.KeyFrameImage.ID, 9u);
    EXPECT_TRUE(pasted.IsFoundNewScale);
    EXPECT_EQ(pasted.NewScale.Y, 3);

    TKeyFrame copied;
    copied.Assign(&source, false);
    EXPECT_EQ(copied.time, 0.6);
    EXPECT_EQ(copied.KeyFrameImage.ID, 4u);
    EXPECT_EQ(copied.KeyFrameImage.group, 0u);

    // A null source resets the values to the defaults and clears the found flag.
    copied.Assign(nullptr, false);
    EXPECT_EQ(copied.KeyFrameValue, DefaultKeyFrameValues());
    EXPECT_FALSE(copied.IsFoundNewScale);
}

TEST_F(TwoKeyFrames, KeyFrameMadeFromTheCurrentState) {
    keys.update(2.5, 0, 10);
    TKeyFrame frame;
    frame.time = 0.7;
    frame.IsFoundNewPosition = true;
    // The key frame takes the eased values and the current picture, 1, of the moment. Its time
    // stays as the caller set it, and the old found position is dropped because it belonged to
    // other values.
    frame.Assign(keys);
    EXPECT_EQ(frame.KeyFrameValue[KeyFrameValueAlpha], keys.GetKeyFrameValue(KeyFrameValueAlpha));
    EXPECT_EQ(frame.KeyFrameImage.ID, 1u);
    EXPECT_EQ(frame.time, 0.7);
    EXPECT_FALSE(frame.IsFoundNewPosition);
}

TEST_F(TwoKeyFrames, CopyIsDeepAndLeavesTheSelection) {
    keys.KeyFrameValue[KeyFrameValueAlpha].mMode = em_BounceOut;
    keys.KeyFrameValue[KeyFrameValueAlpha].OldValue = {0.1, 0.2};
    keys.animation.mMode = em_QuadIn;
    keys.update(2.5, 0, 10);

    TKeyFrames copy;
    // A new list starts with key frame 0 selected, so the selection is cleared first to tell
    // afterwards that Copy left it alone.
    copy.SetCurrent(-1);
    copy.Copy(keys);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.GetItems(1), keys.GetItems(1));
    EXPECT_EQ(copy.GetItems(1)->time, 0.5);
    EXPECT_EQ(copy.GetItems(1)->KeyFrameValue, keys.GetItems(1)->KeyFrameValue);
    EXPECT_EQ(copy.KeyFrameValue[KeyFrameValueAlpha].mMode, em_BounceOut);
    EXPECT_EQ(copy.KeyFrameValue[KeyFrameValueAlpha].OldValue[1], 0.2);
    EXPECT_EQ(copy.KeyFrameValue[KeyFrameValueAlpha].value,
              keys.KeyFrameValue[KeyFrameValueAlpha].value);
    EXPECT_EQ(copy.animation.mMode, keys.animation.mMode);
    EXPECT_EQ(copy.LayerNextImage.Path, "picture2.jpg");
    EXPECT_EQ(copy.getSelection(), -1);

    // Changing the source after the copy proves that the two lists share no key frame.
    keys.GetItems(1)->KeyFrameValue[KeyFrameValueAlpha] = 42;
    EXPECT_NE(copy.GetItems(1)->KeyFrameValue[KeyFrameValueAlpha], 42);
}

TEST_F(TwoKeyFrames, CopyIntoItselfKeepsTheKeyFrames) {
    const TKeyFrame *second = keys.GetItems(1);
    // The same address afterwards shows that the key frames were neither cleared nor rebuilt,
    // which would have lost the source while copying from it.
    keys.Copy(keys);
    ASSERT_EQ(keys.Count(), 2);
    EXPECT_EQ(keys.GetItems(1), second);
    EXPECT_EQ(keys.GetItems(1)->time, 0.5);
}

TEST(KeyFrames, ListAccessChecksTheIndex) {
    TKeyFrames keys;
    // A new list has one key frame, so 1 is the first index past the end.
    EXPECT_THROW(keys.GetItems(1), std::out_of_range);
    EXPECT_THROW(keys.SetItems(-1, frameAt(0)), std::out_of_range);
    EXPECT_THROW(keys.Add(nullptr), std::invalid_argument);
}

} // namespace
