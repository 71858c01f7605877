#pragma once
// The video layer: an image layer whose picture is a video texture, a clip or an animated GIF
// decoded frame by frame in each render context. Every frame it keeps the context's decoder in
// step with the show time: it plays a chosen part of the clip, optionally repeated, and holds the
// first or last frame of that part outside it.
//
// Threads: as the image layer's. updateGeometry, wasLoad, AddRef, Release and pauseVideo run on
// the render thread of the context they name; loading, copying and destruction run in editing
// code under the show lock.

#include "layers/LayerImage.h"

class TLayerVideo : public TLayerImage {
public:
    TLayerVideo();
    ~TLayerVideo() override;

    bool wasLoad(double aTime, int aGpuNum) override;
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    std::unique_ptr<TLayer> Allocate() const override;
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    void Release(int aGpuNum) override;
    void pauseVideo(int aGpuNum) override;
    // Registers the clip with both contexts' caches. A clip that cannot be opened shows the
    // placeholder picture (logged once) and answers False.
    bool loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                   uint32_t aWrap, uint32_t aBytesType) override;

    // False while the placeholder stands in for a clip that cannot be opened.
    bool hasVideo() const;
    // The end of the used part: min(mStartPosition + mLength, mMaxLength).
    float usedEnd() const;

    float mMaxLength = 0;     // the clip's length in seconds, as its source reports it
    float mBegin = 0;         // offset within the layer's time at which the used part starts
    float mLength = 0;        // length of the used part in seconds
    float mStartPosition = 0; // clip position where the used part starts
    int mNumPovtor = 0;       // completed repetitions at the last update
    bool mPovtor = false;     // repeat the used part while the layer lasts
    bool mSound = true;       // play the clip's sound with the picture
    bool mIsSound = true;     // the clip has a sound track

private:
    void synchronizeClip(int aGpuNum, double aTime, double aBeginTime, double aEndTime);
};
