#pragma once
// Key frames of a layer and their interpolation into the layer's current animated state.

#include "engine/base/FloatRect.h"
#include "engine/base/OrvEasing.h"
#include "engine/base/RenderContextIds.h"
#include "engine/base/Vectors.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TKeyFrames;

using TKeyFrameValueArray = std::array<double, KeyFrameValueSlots>;

// The value of every animated value in a new key frame.
const TKeyFrameValueArray &DefaultKeyFrameValues();

class TKeyFrame {
public:
    TKeyFrame();

    // nullptr: every value at its default and nothing pending. A key frame: all values; unless
    // FromClipboard also its picture and time; then the pending position and scale.
    void Assign(const TKeyFrame *Obj, bool FromClipboard);
    // A key frame made from the current state: values and the current picture; time kept.
    void Assign(const TKeyFrames &Obj);

    TKeyFrameValueArray KeyFrameValue{};
    // Position as a fraction 0..1 of the layer's time span.
    double time = 0;
    TID KeyFrameImage;
    bool IsFoundNewPosition = false;
    TFloatRect NewPosition;
    bool IsFoundNewScale = false;
    TFloatPoint NewScale;
};

// The current state of one animated value and the easing of the segment that leads into it.
struct TAnimationValue {
    double value = 0;
    // Value last used to build geometry in each render context.
    std::array<double, kRenderContextCount> OldValue{};
    TOrvEasingMode mMode = em_SineInOut;
    TOrvDirectionMode mDirection = em_DirectionForward;
    int32_t mDirectionMultiNumber = 3;
};

using TAnimationValueArray = std::array<TAnimationValue, KeyFrameValueSlots>;

class TKeyFrames {
public:
    // One default key frame, selected.
    TKeyFrames();
    TKeyFrames(const TKeyFrames &) = delete;
    TKeyFrames &operator=(const TKeyFrames &) = delete;

    // Deep copy of the state, pictures, easing settings and key frames; not the selection.
    void Copy(const TKeyFrames &el);

    int Count() const { return static_cast<int>(mItems.size()); }
    TKeyFrame *GetItems(int Index) const;
    void SetItems(int Index, std::unique_ptr<TKeyFrame> value);
    // Appends; the first key frame always starts at time 0. Returns the new index.
    int Add(std::unique_ptr<TKeyFrame> aValue);
    // Appends, sorts by time, selects the added key frame and returns its index.
    int AddWithSort(std::unique_ptr<TKeyFrame> aValue);
    void Delete(int aValue);

    int getSelection() const { return mSelected; }
    // Indices below -1 mean no selection.
    void SetCurrent(int aValue) { mSelected = aValue < -1 ? -1 : aValue; }
    // nullptr when nothing is selected; a selection past the end is lowered to the last.
    TKeyFrame *GetCurrent();

    double GetKeyFrameValue(TKeyFrameValues aId) const { return KeyFrameValue[aId].value; }
    // Writes into the selected key frame; nothing when none is selected.
    void SetKeyFrameValue(TKeyFrameValues aId, double aValue);

    // The current state at aTime of the span aBeginTime..aEndTime; also selects the key frame
    // under the play head (or none).
    void update(double aTime, double aBeginTime, double aEndTime);

    TAnimationValueArray KeyFrameValue{};
    TID LayerCurrentImage;
    TID LayerNextImage;
    // Its mode is the layer's default easing ("KeyFrameAnim").
    TOrvEasing animation;
    TOrvPositionEasing positionAnimation;
    // Progress inside the segment being played.
    double CurrentTime = 0;

private:
    void firstStartsAtZero();
    void setAll(const TKeyFrame &frame);
    void interpolate(const TKeyFrame &from, const TKeyFrame &to, double aTime, double start,
                     double end);

    int mSelected = 0;
    std::vector<std::unique_ptr<TKeyFrame>> mItems;
};
