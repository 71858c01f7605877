/*
 * Keeps a video decoder in each render context in step with the show time. Loading registers the
 * clip with both contexts' texture caches under one ID, and later calls use that ID with a context
 * number to reach the right decoder. Each geometry update maps show time to a clip position, wraps
 * it when the used part repeats, then runs or pauses the decoder there. When the ID is empty or
 * names a still image, the video steps are skipped and the image layer's behaviour remains.
 */
#include "layers/LayerVideo.h"

#include <algorithm>
#include <cmath>

#include <GL/gl.h>

#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/texturecache/VideoSources.h"
#include "core/AppLog.h"

TLayerVideo::TLayerVideo() { name = "video"; }

TLayerVideo::~TLayerVideo() {
    if (!hasVideo())
        return;
    for (TTextureContainerGroup &cache : TextureContainerGroups)
        cache.destroyVideoThread(mTextureId.ID, mTextureId.group);
}

std::unique_ptr<TLayer> TLayerVideo::Allocate() const { return std::make_unique<TLayerVideo>(); }

// The group decides: a placeholder has a valid ID but belongs to an image group, so it must not
// reach the decoder calls.
bool TLayerVideo::hasVideo() const {
    return !mTextureId.empty() && !TTextureContainerGroup::isImage(mTextureId.group);
}

// The clip's length caps the end: start 8 with length 5 in a 10 second clip gives 10, not 13.
float TLayerVideo::usedEnd() const { return std::min(mStartPosition + mLength, mMaxLength); }

bool TLayerVideo::loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                            uint32_t aWrap, uint32_t aBytesType) {
    mWidth = mHeight = 0;
    const TTextureFormat format{.minFilter = aMinFilter,
                                .magFilter = aMagFilter,
                                .wrap = aWrap,
                                .bytesType = aBytesType,
                                .format = GL_BGR};
    TVideoTextureSize size;
    mTextureId = TextureContainerGroups[kPlayerContext].loadVideoTexture(aPath, format, size);
    mIsSound = size.sound;
    if (!mIsSound)
        mSound = false;
    mMaxLength = static_cast<float>(size.length);
    if (mTextureId.empty()) {
        if (!aPath.empty())
            TLayerImage::loadImage(NoImagePath(), aMinFilter, aMagFilter, aWrap, aBytesType);
        return false;
    }
    TVideoTextureSize mirror = size; // the size is known: no second probe
    const TID other =
        TextureContainerGroups[kSlideEditorContext].loadVideoTexture(aPath, format, mirror);
    // One mTextureId serves both contexts, so both caches must hand out the same ID and group for
    // the clip.
    if (other.ID != mTextureId.ID || other.group != mTextureId.group)
        AppLog().LogW("Texture caches of the two render contexts are out of step for " +
                      aPath.substr(0, 200));
    mWidth = static_cast<uint32_t>(size.width);
    mHeight = static_cast<uint32_t>(size.height);
    mWidth2 = static_cast<uint32_t>(size.width2);
    mHeight2 = static_cast<uint32_t>(size.height2);
    mBeginX = mBeginY = 0;
    mEndX = static_cast<float>(mWidth);
    mEndY = static_cast<float>(mHeight);
    // A fresh load selects the whole clip length; callers that want a shorter part set it
    // afterwards.
    mLength = mMaxLength;
    return true;
}

void TLayerVideo::Copy(const TLayer &el, bool ReleaseOldTexture) {
    const auto &source = dynamic_cast<const TLayerVideo &>(el); // std::bad_cast otherwise
    TLayerImage::Copy(el, ReleaseOldTexture);
    if (source.hasVideo()) {
        // The copy gets a decoder of its own.
        loadImage(TextureContainerGroups[kPlayerContext].getPath(source.mTextureId),
                  GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
    }
    // These follow loadImage because it overwrites mMaxLength and mLength and may clear mSound.
    mMaxLength = source.mMaxLength;
    mBegin = source.mBegin;
    mLength = source.mLength;
    mStartPosition = source.mStartPosition;
    mPovtor = source.mPovtor;
    mSound = source.mSound;
    mNumPovtor = source.mNumPovtor;
}

bool TLayerVideo::wasLoad(double aTime, int aGpuNum) {
    if (!hasVideo())
        return TLayerImage::wasLoad(aTime, aGpuNum);
    TTextureContainerGroup &cache = TextureContainerGroups[aGpuNum];
    cache.loadVideo(mTextureId, aGpuNum); // a clip never holds up the frame
    // Unlike the clip, a mask or background that is not loaded yet does make the layer report
    // itself as not ready.
    for (const TID *id : {&mMaskId, &mBackgroundId})
        if (!id->empty() && !cache.load(*id, aGpuNum))
            return false;
    return true;
}

void TLayerVideo::Release(int aGpuNum) {
    TLayerImage::Release(aGpuNum);
    // Parks the decoder at the start of the used part.
    if (hasVideo())
        PauseVideoGraph(mTextureId.ID, mTextureId.group, aGpuNum, mStartPosition);
}

void TLayerVideo::pauseVideo(int aGpuNum) {
    TLayer::pauseVideo(aGpuNum);
    if (hasVideo())
        StopVideoGraph(mTextureId.ID, mTextureId.group, aGpuNum);
}

void TLayerVideo::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime,
                                 float aBeginTime, float aEndTime, float aBeginAnimationTime) {
    TLayerImage::updateGeometry(aGpuNum, screenBox, aTime, aBeginTime, aEndTime,
                                aBeginAnimationTime);
    if (hasVideo() && IsRenderContext(aGpuNum))
        synchronizeClip(aGpuNum, aTime, aBeginTime, aEndTime);
}

void TLayerVideo::synchronizeClip(int aGpuNum, double aTime, double aBeginTime, double aEndTime) {
    if (aEndTime == 0)
        return; // the reflection pass
    // The context's decoder exists before it is positioned, so that the first frame of an
    // export already shows the clip.
    TextureContainerGroups[aGpuNum].loadVideo(mTextureId, aGpuNum);
    const uint32_t id = mTextureId.ID, group = mTextureId.group;
    const double S = mStartPosition, E = usedEnd();
    // With the layer beginning at 10, mBegin 1 and mStartPosition 3, show time 12 gives clip
    // position 4.
    double t = aTime - aBeginTime + S - mBegin;
    if (mPovtor && t > E) {
        // Whole milliseconds allow integer division and remainder. For S = 2, E = 5 and t = 12, n
        // is 10000 / 3000 = 3 and p is 2000 + 1000, so t becomes 3.
        const int64_t s = Round(1000 * S), e = Round(1000 * E);
        int64_t p = Round(1000 * t);
        int n = 1;
        // A used part that rounds to zero length would divide by zero; t then stays beyond E and
        // the last frame is held.
        if (e != s) {
            n = static_cast<int>((p - s) / (e - s));
            p = s + (p - s) % (e - s);
            t = static_cast<double>(p) * 0.001;
        }
        if (n != mNumPovtor) {
            // Held first so that the repetition restarts cleanly.
            PauseVideoGraph(id, group, aGpuNum, t);
            mNumPovtor = n;
        }
    }
    // E itself is excluded, so reaching it without repetition pauses the clip there.
    if (S <= t && t < E) {
        if (MyTimers[aGpuNum].isPause())
            PauseVideoGraph(id, group, aGpuNum, t);
        else
            RunVideoGraph(id, group, aGpuNum, t, mSound);
    } else {
        PauseVideoGraph(id, group, aGpuNum, t < S ? S : E);
    }
}
