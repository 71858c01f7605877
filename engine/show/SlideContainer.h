#pragma once
// The show: the ordered slides with their ids, the selected slide, the picture's aspect, the show
// lock, the slide timing and the per-frame entry point a render thread calls to draw the show at a
// time. Each program has one, SlideContainer.
//
// Threads: every reader or writer of slides and layers takes the show lock (beginLock/endLock,
// re-entrant; std::lock_guard and LockShow take it for a scope); each render thread takes it once
// per frame inside render. The scalars the render threads read without it (aspect, selection,
// window sizes) are atomics.
//
// Times: the show keeps each slide's begin time and its own length (mAllTime) whenever slides are
// added, removed or reordered, or their lengths are set through SetSlideLengths, under the lock;
// readers (a render thread per frame) take them as they stand.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/PlaybackMath.h"
#include "engine/base/Point.h"
#include "engine/base/RenderContextIds.h"
#include "engine/show/FrameDescription.h"
#include "engine/show/ShowRenderer.h"
#include "engine/show/Slide.h"
#include "engine/texturecache/TextureContainerGroup.h"

struct TRenderResult {
    bool WasLoad = false;
    bool WasAnimation = false;
};

class TSlideContainer {
public:
    // One new slide with id 1.
    TSlideContainer();
    ~TSlideContainer();
    TSlideContainer(const TSlideContainer &) = delete;
    TSlideContainer &operator=(const TSlideContainer &) = delete;

    void beginLock() { mCS.lock(); }
    void endLock() { mCS.unlock(); }
    // The same lock under the standard names, for std::lock_guard and std::unique_lock.
    void lock() { beginLock(); }
    void unlock() { endLock(); }
    bool try_lock() { return mCS.try_lock(); }

    int Count() const { return static_cast<int>(mSlides.size()); }
    TSlide *GetItems(int Index) const;
    void SetItems(int Index, std::unique_ptr<TSlide> Value);
    int IndexOf(const TSlide *slide) const;
    int Add(std::unique_ptr<TSlide> aValue, bool GenerateID);
    int AddSlide(std::unique_ptr<TSlide> aValue) { return Add(std::move(aValue), true); }
    void InsertSlide(int Index, std::unique_ptr<TSlide> aValue);
    void DeleteSlide(int aValue);
    void Clear();
    // Hands the slides over to the caller without destroying them (whole-show undo).
    std::vector<std::unique_ptr<TSlide>> ClearWithoutFree();

    int GetSelectedSlide() const;
    void SetSelectedSlide(int aValue);
    int getCurrentNum() const { return mCurrentNum.load(); }
    TSlide *getCurrentSlide() const { return GetItems(mCurrentNum.load()); }
    TSlide *getPreviousSlide() const;
    int getCurrentRenderSlide() const { return mCurrentRenderNum; }

    int getSelectedLayer() const;
    void setSelectedLayer(int aNum);
    bool wasAddOrDeleteLayer();
    int AddLayer(std::unique_ptr<TLayer> aValue);
    void DeleteSelectedLayer();
    int handleMove(int x, int y, double &Angle);
    int handleButtonLeft(int x, int y, bool state);
    TLayer *GetSnowLayer() const;
    // A slide's length and the length of its transition into the next one; for a slide of the
    // show the begin times follow.
    void SetSlideLengths(TSlide &Slide, double TimeLength, double AnimationLength);
    void loadGradientMask(int current, const std::string &aStr);
    void loadGradientMaskEx(TSlide *Slide, const std::string &aStr);
    void Release(int aGpuNum);

    double GetAspect() const { return playback::AspectInfo(mAspect.load()).ratio; }
    int GetAspectType() const { return mAspect.load(); }
    void SetAspect(int aspect) { mAspect.store(aspect); }
    TPoint GetCanvasSize() const;
    int GetTimeInMs() const;

    int GetSlideAtTime(double Time) const;
    bool useClipPlanes(int aNum) const;
    void resize(int aGpuNum, int aX, int aY, int aWidth, int aHeight, int aWindowWidth,
                int aWindowHeight);
    void updateRefs(TSlide *PrevSlide, TSlide *NextSlide, int aGpuNum, int aSlideNum,
                    int wasRenderNum);
    TRenderResult render(int aGpuNum, double aTime, int aEdit = 0);
    // Render thread of the player's context, while exporting: what the frame at aTime holds,
    // when it is only flat pictures (TFrameDescription), with every picture in place; false for
    // a frame to draw with render. Moves the slide references and updates the layers as render
    // would, drawing nothing.
    bool describeFrame(int aGpuNum, double aTime, TFrameDescription &out);
    // The picture and video files of the show, lower-case, each once; they become the path list
    // of the player's texture cache.
    std::vector<std::string> UpdatePathList() const;
    // The source of the first picture at aTime that is not resident in the context, for the
    // message of an export that gives up waiting.
    std::string MissingSource(int aGpuNum, double aTime);

    std::atomic<int> mAspect{2};
    unsigned error = 0;
    std::atomic<int> mCurrentNum{0};
    int mCurrentRenderNum = -1;
    std::array<std::unique_ptr<TShowRenderer>, kRenderContextCount> mSlideAnimation;
    float mVideoFramesPerSecond = 25;
    double mAllTime = 0;
    std::atomic<int> mWindowWidth{0}, mWindowHeight{0};
    double mLayerBorderClientBeginX = 0, mLayerBorderClientEndX = 1;
    double mLayerBorderClientBeginY = 0, mLayerBorderClientEndY = 1;
    unsigned mLayerBorderAlias = 0;
    TID mLayerBorderImage, mLayerBorderMask;
    unsigned mLayerBorderWidth = 0, mLayerBorderHeight = 0, mLayerBorderWidth2 = 0,
             mLayerBorderHeight2 = 0;
    unsigned mLayerBorderMaskWidth = 0, mLayerBorderMaskHeight = 0, mLayerBorderMaskWidth2 = 0,
             mLayerBorderMaskHeight2 = 0;
    std::atomic<int> mTimeExactly{1};
    int SlideIdCounter = 0;
    // Playback restarts at the end of the show; playback pauses at the end of each slide.
    bool mRepeat = false;
    bool mKeys = false;

    // Between these, adding slides and setting their lengths leaves the slides' times to the end
    // of the batch, which works them out once: a load adds thousands of slides, and each one
    // would go over all those before it. Batches nest; under mCS.
    void beginSlideTimesBatch();
    void endSlideTimesBatch();

private:
    // Each slide's begin time from the lengths before it, and the show's length; under mCS.
    void updateSlideTime();
    int slideDrawnAt(int aGpuNum, double aTime) const;
    TRenderResult renderLocked(int aGpuNum, double aTime);
    // The frame at aTime, its slides' references moved to it; under mCS.
    TShowFrame beginFrame(int aGpuNum, double aTime);

    std::recursive_mutex mCS;
    std::vector<std::unique_ptr<TSlide>> mSlides;
    int mSlideTimesBatch = 0;
    bool mSlideTimesStale = false;
    // The slide each context drew last: references move per context, and the player and the
    // slide editor draw different slides.
    std::array<int, kRenderContextCount> mRenderNumOfContext{-1, -1};
};

// The program's show.
extern std::unique_ptr<TSlideContainer> SlideContainer;

// Holds Show's lock for a scope; holds nothing without a show.
inline std::unique_lock<TSlideContainer> LockShow(TSlideContainer *Show) {
    if (!Show)
        return {};
    return std::unique_lock<TSlideContainer>(*Show);
}
// The window size of each render context: written by resize, read by the image layer, any thread.
// The sizes are members of the contexts; the views are defined with them
// (engine/RenderContext.cpp).
extern const TContextView<std::atomic<int32_t>> WindowWidths;
extern const TContextView<std::atomic<int32_t>> WindowHeights;
