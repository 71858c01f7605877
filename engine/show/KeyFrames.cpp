/*
 * Turns a layer's list of key frames into the values and pictures that hold at one moment of its
 * time span. update finds the key frames on either side of the play head, lets interpolate ease
 * between them and leaves the result in KeyFrameValue; outside the key frames setAll copies the
 * nearest one unchanged. Edits go into the stored key frames and reach the current state at the
 * next update. The list owns its key frames, and update relies on their order by time, which
 * AddWithSort establishes and plain Add leaves to the caller.
 */
#include "engine/show/KeyFrames.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr TKeyFrameValueArray makeDefaults() {
    // Value initialisation sets every slot to 0, so only the values with another default are
    // listed here.
    TKeyFrameValueArray v{};
    v[KeyFrameValueScaleX] = 1;
    v[KeyFrameValueScaleY] = 1;
    v[KeyFrameValueScaleZ] = 1;
    v[KeyFrameValueAlpha] = 1;
    v[KeyFrameValueAlphaImage] = 1;
    v[KeyFrameValueShadowVecX] = 0.16;
    v[KeyFrameValueShadowVecY] = 0.16;
    v[KeyFrameValueContur] = 1;
    v[KeyFrameValueBorder] = 1;
    v[KeyFrameValueShadowContur] = 1.2;
    v[KeyFrameValueLightDirPhi] = 30;
    v[KeyFrameValueLightDirTheta] = -50;
    v[KeyFrameValueConturColorX] = 1;
    v[KeyFrameValueConturColorY] = 1;
    v[KeyFrameValueConturColorZ] = 1;
    v[KeyFrameValueMaskPosX] = 0.5;
    v[KeyFrameValueMaskPosY] = 0.5;
    v[KeyFrameValueMaskScaleX] = 1;
    v[KeyFrameValueMaskScaleY] = 1;
    v[KeyFrameValueColorX] = 1;
    v[KeyFrameValueColorY] = 1;
    v[KeyFrameValueColorZ] = 1;
    v[KeyFrameValueColorZX] = 0.7;
    v[KeyFrameValueColorZY] = 0.7;
    v[KeyFrameValueColorZZ] = 0.7;
    v[KeyFrameValueFormValue1] = 6.283185307179586;
    return v;
}

// Computed at compile time, so a key frame built during the static initialisation of another file
// already finds the defaults in place.
constexpr TKeyFrameValueArray defaultValues = makeDefaults();

// A ratio that callers use as a 0..1 progress: never NaN, never beyond the span.
double clampProgress(double x) {
    // NaN fails every comparison, so the negated test sends it to 0 together with the negative
    // numbers; x < 0 would let it through.
    if (!(x >= 0))
        return 0;
    return x > 1 ? 1 : x;
}

void copyImageId(TID &to, const TID &from) {
    to.ID = from.ID;
    to.group = from.group;
}

} // namespace

const TKeyFrameValueArray &DefaultKeyFrameValues() { return defaultValues; }

TKeyFrame::TKeyFrame() { Assign(nullptr, false); }

void TKeyFrame::Assign(const TKeyFrame *Obj, bool FromClipboard) {
    if (Obj == nullptr) {
        // Time and picture are not touched here: a new key frame has them from its member
        // initialisers, and an existing one keeps its own.
        KeyFrameValue = defaultValues;
        IsFoundNewPosition = false;
        IsFoundNewScale = false;
        return;
    }
    KeyFrameValue = Obj->KeyFrameValue;
    // A key frame pasted from the clipboard keeps the target's time and picture.
    if (!FromClipboard) {
        copyImageId(KeyFrameImage, Obj->KeyFrameImage);
        time = Obj->time;
    }
    // A pending placement travels with a paste too; TLayer::updateScreen later resolves it against
    // the size of the layer that received it.
    IsFoundNewPosition = Obj->IsFoundNewPosition;
    NewPosition = Obj->NewPosition;
    IsFoundNewScale = Obj->IsFoundNewScale;
    NewScale = Obj->NewScale;
}

void TKeyFrame::Assign(const TKeyFrames &Obj) {
    for (int i = 0; i < KeyFrameValueSlots; ++i)
        KeyFrameValue[i] = Obj.KeyFrameValue[i].value;
    copyImageId(KeyFrameImage, Obj.LayerCurrentImage);
    // The values just taken already hold the placement. A flag left set would make
    // TLayer::updateScreen overwrite them with an older request.
    IsFoundNewPosition = false;
    IsFoundNewScale = false;
}

TKeyFrames::TKeyFrames() {
    Add(std::make_unique<TKeyFrame>());
    mSelected = 0;
}

void TKeyFrames::Copy(const TKeyFrames &el) {
    // Copying into itself would clear the very key frames it reads.
    if (&el == this)
        return;
    KeyFrameValue = el.KeyFrameValue;
    LayerCurrentImage = el.LayerCurrentImage;
    LayerNextImage = el.LayerNextImage;
    animation.Copy(el.animation);
    positionAnimation.Copy(el.positionAnimation);
    // The selection index stays as it was and may now lie past the end; GetCurrent lowers it when
    // it is next asked.
    mItems.clear();
    for (const auto &item : el.mItems) {
        auto frame = std::make_unique<TKeyFrame>();
        frame->Assign(item.get(), false);
        Add(std::move(frame));
    }
}

// The list keeps ownership. The pointer survives sorting, which moves only the owning pointers,
// but not the deletion or replacement of its key frame, nor a Copy into this list.
TKeyFrame *TKeyFrames::GetItems(int Index) const {
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("Key frame " + std::to_string(Index) + " does not exist (" +
                                std::to_string(Count()) + " key frames)");
    return mItems[Index].get();
}

void TKeyFrames::SetItems(int Index, std::unique_ptr<TKeyFrame> value) {
    // Called only for its range check, which throws before anything is changed.
    GetItems(Index);
    if (!value)
        throw std::invalid_argument("A key frame list cannot hold an empty key frame");
    mItems[Index] = std::move(value);
}

// With the first key frame at 0, update holds its values only up to aBeginTime and interpolates
// from there on.
void TKeyFrames::firstStartsAtZero() {
    if (!mItems.empty())
        mItems.front()->time = 0;
}

int TKeyFrames::Add(std::unique_ptr<TKeyFrame> aValue) {
    if (!aValue)
        throw std::invalid_argument("A key frame list cannot hold an empty key frame");
    mItems.push_back(std::move(aValue));
    firstStartsAtZero();
    return Count() - 1;
}

int TKeyFrames::AddWithSort(std::unique_ptr<TKeyFrame> aValue) {
    // Taken before the move, which leaves aValue empty; the address finds the key frame again
    // after sorting.
    const TKeyFrame *added = aValue.get();
    Add(std::move(aValue));
    // Being stable, the sort puts the new key frame behind those with the same time. With 0, 0.5
    // and 1 in the list, a new 0.25 gets index 1 and a new 0.5 gets index 2.
    std::stable_sort(mItems.begin(), mItems.end(),
                     [](const auto &a, const auto &b) { return a->time < b->time; });
    const auto found = std::find_if(mItems.begin(), mItems.end(),
                                    [added](const auto &item) { return item.get() == added; });
    mSelected = static_cast<int>(found - mItems.begin());
    return mSelected;
}

void TKeyFrames::Delete(int aValue) {
    if (aValue < 0 || aValue >= Count())
        return;
    mItems.erase(mItems.begin() + aValue);
    // When the first key frame goes, its successor moves to the start: 0, 0.4, 1 becomes 0, 1.
    firstStartsAtZero();
}

TKeyFrame *TKeyFrames::GetCurrent() {
    if (mSelected < 0)
        return nullptr;
    // On an empty list this gives -1, so the next line returns nullptr instead of indexing.
    if (mSelected >= Count())
        mSelected = Count() - 1;
    return mSelected < 0 ? nullptr : mItems[mSelected].get();
}

void TKeyFrames::SetKeyFrameValue(TKeyFrameValues aId, double aValue) {
    if (TKeyFrame *current = GetCurrent())
        current->KeyFrameValue[aId] = aValue;
}

void TKeyFrames::setAll(const TKeyFrame &frame) {
    // Only value is replaced. OldValue and the easing settings stay, so a change can still be
    // detected for each render context.
    for (int i = 0; i < KeyFrameValueSlots; ++i)
        KeyFrameValue[i].value = frame.KeyFrameValue[i];
}

void TKeyFrames::interpolate(const TKeyFrame &from, const TKeyFrame &to, double aTime, double start,
                             double end) {
    // X and Y move together along the position path, with TranslateX's easing settings.
    const TAnimationValue &path = KeyFrameValue[KeyFrameValueTranslateX];
    // Set up anew on each call, as the path's two ends depend on the segment being played.
    positionAnimation.Init(
        from.KeyFrameValue[KeyFrameValueTranslateX], from.KeyFrameValue[KeyFrameValueTranslateY],
        to.KeyFrameValue[KeyFrameValueTranslateX], to.KeyFrameValue[KeyFrameValueTranslateY]);
    double x, y;
    positionAnimation.CallValue(path.mMode, path.mDirection, path.mDirectionMultiNumber, aTime,
                                start, end, x, y);
    KeyFrameValue[KeyFrameValueTranslateX].value = x;
    KeyFrameValue[KeyFrameValueTranslateY].value = y;
    for (int i = 0; i < KeyFrameValueSlots; ++i) {
        if (i == KeyFrameValueTranslateX || i == KeyFrameValueTranslateY)
            continue;
        TAnimationValue &v = KeyFrameValue[i];
        v.value = animation.CallValue(v.mMode, v.mDirection, v.mDirectionMultiNumber, aTime, start,
                                      end, from.KeyFrameValue[i], to.KeyFrameValue[i]);
    }
}

// Example: for the span 10..20 and key frames at 0 and 0.5, at gives 10 and 15. A play head at 12
// has progress 0.4 between them, and one at 18 is 0.6 of the way from the last key frame to the
// end.
void TKeyFrames::update(double aTime, double aBeginTime, double aEndTime) {
    const int count = Count();
    if (count == 0) {
        mSelected = -1;
        return;
    }
    auto at = [&](int k) { return aBeginTime + (aEndTime - aBeginTime) * mItems[k]->time; };
    // A key frame lies under the play head while the play head is less than this after it.
    auto tolerance = [&](double keyTime) { return (keyTime + aEndTime) * 0.001; };

    // Finds the first key frame at or after the play head. A NaN time passes them all and ends in
    // the branch for the last key frame, where clampProgress turns it into 0.
    int k = 0;
    while (k < count && !(aTime <= at(k)))
        ++k;

    if (k == 0) {
        const TKeyFrame &first = *mItems[0];
        mSelected = aTime <= at(0) + tolerance(at(0)) ? 0 : -1;
        CurrentTime = aTime;
        setAll(first);
        LayerCurrentImage = first.KeyFrameImage;
        if (count >= 2)
            LayerNextImage = mItems[1]->KeyFrameImage;
        return;
    }
    if (k < count) {
        const TKeyFrame &from = *mItems[k - 1];
        const TKeyFrame &to = *mItems[k];
        const double start = at(k - 1);
        const double end = at(k);
        // The search passed start and stopped at end, so start < aTime <= end and the divisor is
        // above 0, even when other key frames share a time.
        CurrentTime = (aTime - start) / (end - start);
        interpolate(from, to, aTime, start, end);
        LayerCurrentImage = aTime < end ? from.KeyFrameImage : to.KeyFrameImage;
        LayerNextImage = to.KeyFrameImage;
        if (aTime < start + tolerance(start))
            mSelected = k - 1;
        else if (aTime > 0.999 * end)
            mSelected = k;
        else
            mSelected = -1;
        return;
    }
    const int last = count - 1;
    const TKeyFrame &lastFrame = *mItems[last];
    const double lastTime = at(last);
    setAll(lastFrame);
    LayerCurrentImage = lastFrame.KeyFrameImage;
    LayerNextImage = lastFrame.KeyFrameImage;
    mSelected = aTime < lastTime + tolerance(lastTime) ? last : -1;
    // The last key frame may stand at the very end of the span: no division result beyond 1.
    const double rest = aEndTime - lastTime;
    CurrentTime = rest != 0 ? clampProgress((aTime - lastTime) / rest) : 1;
}
