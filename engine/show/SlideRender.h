#pragma once
// One slide as the engine draws it: the layers in drawing order, the slide's timing and outgoing
// transition, its sound settings, its preview picture and the editor's selection handles. Every
// frame the render thread lets it advance its layers, check their resources, rebuild changed
// geometry, resolve a pick of the slide editor and draw its backgrounds (beforeRender); TSlide
// draws the rest.
//
// Threads: the user-interface thread edits the layer list and the render threads draw it, both
// under the show lock. The flags and sizes the render threads read without it are atomics.

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/OrvEasing.h"
#include "engine/show/FrameDescription.h"
#include "engine/show/Layer.h"
#include "engine/show/LayerSelected.h"
#include "engine/show/SlideAudio.h"
#include "platform/bitmap32/Bitmap32.h"

enum TSlideEffect { seEmpty, seSnow };

class TSlideRender : public TAnimatableSlide {
public:
    TSlideRender();
    ~TSlideRender() override;
    TSlideRender(const TSlideRender &) = delete;
    TSlideRender &operator=(const TSlideRender &) = delete;

    int Count() const { return static_cast<int>(mLayers.size()); }
    TLayer *GetItems(int Index) const;
    void SetItems(int Index, std::unique_ptr<TLayer> Value);
    int IndexOf(const TLayer *layer) const;

    // Appends the layer with the next layer id, sorts; the layer's index after sorting.
    int Add(std::unique_ptr<TLayer> aValue);
    void Sort();
    void DeleteSelected();
    void DeleteLayer(TLayer *Layer);
    void DeleteLayer(int Index);
    void DeleteSelectedKeyFrame(int) {}
    int getSelected() const { return mSelectedItem.load(); }
    void setSelected(int aNum);
    TLayer *GetCurrentLayer() const;
    bool wasAddOrDelete() { return mWasChange.exchange(0) == 1; }
    int FoundCameraLayer() const;
    int FoundSnowLayer() const;

    void handleWheel(int x, int y, int wheel);
    int handleMove(int x, int y, double &Angle);
    int handleButtonLeft(int x, int y, bool state);
    TLayer *GetLayerAtPos(const TAABB2 &screenBox, int x, int y) const;

    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime);
    void ReleaseResources(int aGpuNum);
    void CanAlocateResources(int aGpuNum);
    void Frame();
    void pauseVideo(int aGpuNum);
    // Render thread: asks the load thread for this slide's pictures ahead of their use, without
    // waiting for them; clips are left alone.
    void prefetchPictures(double aTime, int aGpuNum);

    // The slide editor's picking (context 1).
    void SelectLayer(int aGpuNum);
    void beginClipPlanes(int aGpuNum, const TAABB2 &screenBox);
    void endClipPlanes(int aGpuNum);

    // TAnimatableSlide
    bool useClipPlanes() override;
    void SetGlobalAlpha(double aAlpha) override;
    bool beforeRender(const TSlideDrawArgs &args) override;
    bool coveredByOneLayer(const TSlideDrawArgs &args) override;
    void afterRender(const TSlideDrawArgs &args) override;
    double GetTimeLength() override { return mTimeLength; }
    double GetBeginTime() override { return mBeginTime; }
    void SetBeginTime(double value) override { mBeginTime = value; }
    double GetAnimationLength() override { return mAnimationLength; }
    TSlideAnimation GetAnimation() override { return mAnimation; }
    double GetAnimationParam(int num) override;
    int GetGradientNum() override { return mGradientNum; }
    void SetGradientNum(int num) override { mGradientNum = num; }
    TOrvEasingMode GetMode() override { return mMode; }
    TOrvDirectionMode GetDirection() override { return mDirection; }
    int GetDirectionMultiNumber() override { return mDirectionMultiNumber; }

    virtual void ReleaseAll();
    virtual void Copy(const TSlideRender &el, bool CopySettings, bool CopyLayers,
                      bool ReleaseOldTexture);
    virtual void resize(int aX, int aY, int aWidth, int aHeight, int aWindowWidth,
                        int aWindowHeight);
    virtual void AddRef(int aGpuNum);
    virtual void Release(int aGpuNum);

    double mTimeLength = 5;
    double mBeginTime = 0;
    double mAnimationLength = 2;
    TSlideAnimation mAnimation = static_cast<TSlideAnimation>(0); // saEmpty
    std::array<double, 4> mAnimationParam{};
    int mGradientNum = -1;
    bool mLayerCameraWithBackground = false;
    TOrvEasingMode mMode = em_Linear;
    TOrvDirectionMode mDirection = em_DirectionForward;
    int mDirectionMultiNumber = 0;
    std::atomic<int> mWasResize{0};
    std::atomic<int> mUpdateSelected{0};
    double mViewMatrix[16]{}, mProjMatrix[16]{};
    int mViewport[4]{};
    std::atomic<int> mBeginX{0}, mBeginY{0};
    std::atomic<int> mWindowWidth{0}, mWindowHeight{0};
    std::atomic<int> mScreenWidth{0}, mScreenHeight{0}, mScreenX{0}, mScreenY{0};
    std::atomic<int> mWasChange{1};
    std::atomic<int> mSelectedItem{-1};
    double mAlpha = 1;
    bool mCanAskToAddKeyFrame = false;
    std::array<double, 4> mClipPlanes0{}, mClipPlanes1{}, mClipPlanes2{}, mClipPlanes3{};
    TLayerSelected mSelected;
    int EngineVersion = 3;
    TSlideAudio AudioParams;
    bool mIsEffectApply = false;
    TSlideEffect EffectName = seEmpty;
    bool EffectUpdate = false;
    int LayerIdCounter = 0;
    bool Modified = false;
    double mLastAnimationLength = 2;
    TBitmap32 PreviewBitmap32;
    bool UseCamera = false;
    bool UseSnow = false;
    std::string LastBackgroundData, LastBackgroundVideoData;

protected:
    // The layers advanced to the frame of args: screen, key frames, geometry; False when a
    // picture is not resident.
    bool updateLayers(const TSlideDrawArgs &args);
    // The index of the last layer drawn in order that covers the view opaquely, -1 for none:
    // what lies under it is not drawn.
    int findCoveringLayer(const TSlideDrawArgs &args) const;
    // The layer drawing skips whatever lies under it; kept from beforeRender to the layers.
    bool skippedUnderCover(int index) const;
    bool drawnInOrderAfter(int index) const;
    // Render thread, while exporting: what renderSlide would draw as flat pictures, appended to
    // out; false when it draws anything else.
    bool describeLayers(const TSlideDrawArgs &args, std::vector<TFlatPicture> &out);

    std::vector<std::unique_ptr<TLayer>> mLayers;
    int mCoveringLayer = -1; // render thread, of the draw under way

private:
    void removeLayerAt(int Index);
    void renderBackgrounds(int aGpuNum);
    static void placeInFrame(const TAABB2 &screenBox, const TAABB2 &ramkaBox);
};

// Layer kind names the slide treats apart.
bool IsBackgroundKind(const TLayer &layer);  // "background", "videobackground"
bool IsNeverPickedKind(const TLayer &layer); // backgrounds, "snow", "ramka", "camera"
