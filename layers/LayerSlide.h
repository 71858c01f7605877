#pragma once
// The nested slide layer (kind "slide"): an image layer whose picture is another slide. In the
// player's context it draws that slide into a texture of its own on-screen size every frame; in
// the slide editor's preview it shows the placeholder "A.png" or "B.png". The editing hooks of
// TLayer are forwarded to the nested slide, which the layer never owns.
//
// Threads: geometry, drawing and the render to texture run on the render thread of the context
// they name, under the show lock; the editing hooks run on the user-interface thread under the
// same lock.

#include "layers/LayerImage.h"

class TSlideRender;

class TLayerSlide : public TLayerImage {
public:
    TLayerSlide();
    ~TLayerSlide() override = default; // the nested slide is not ours

    // TAnimatableSlide, seen through the nested slide
    bool wasLoad(double aTime, int aGpuNum) override;
    bool useClipPlanes() override;
    bool renderSlide(const TSlideDrawArgs &args) override;
    double GetTimeLength() override;
    double GetBeginTime() override;
    void SetBeginTime(double value) override;
    double GetAnimationLength() override;
    TSlideAnimation GetAnimation() override;
    std::string GetAnimationString() override;
    double GetAnimationParam(int num) override;
    int GetGradientNum() override;
    void SetGradientNum(int num) override;
    TOrvEasingMode GetMode() override;
    TOrvDirectionMode GetDirection() override;
    int GetDirectionMultiNumber() override;
    void SetGlobalAlpha(double aAlpha) override;

    // TLayer
    void Copy(const TLayer &el, bool ReleaseOldTexture) override;
    std::unique_ptr<TLayer> Allocate() const override;
    void render(int aGpuNum) override;
    void updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime, float aBeginTime,
                        float aEndTime, float aBeginAnimationTime) override;
    void createGeometry(bool aFirstLoad) override;
    void resize(int aX, int aY, int aWidth, int aHeight, int aWindowWidth,
                int aWindowHeight) override;

    void layerSlideSetAnimation(const std::string &aName) override;
    void layerSlideSetTimeLength(double aTime) override;
    void layerSlideSetAnimationLength(double aTime) override;
    void layerSlideSetAnimationParam(int num, double value) override;
    void layerSlideHandleWheel(int x, int y, int wheel) override;
    int layerSlideHandleMove(int x, int y, double &Angle) override;
    int layerSlideHandleButtonLeft(int x, int y, bool state) override;
    int layerSlideGetSelected() override;
    bool layerSlideWasAddOrDelete() override;
    int layerSlideGetLayersCount() override;
    void layerSlideSetSelected(int aNum) override;
    void layerSlideDeleteSelectedKeyFrame(int aNum) override;
    void layerSlideDeleteSelected() override;
    int layerSlideAdd(std::unique_ptr<TLayer> aValue) override;
    TLayer *layerSlideGetSnowLayer() override;
    TLayer *layerSlideGetLayer(int num) override;
    TLayer *layerSlideGetSelectedLayer() override;
    TLayer *layerSlideGetBackgroundLayer() override;
    TLayer *layerSlideGetVideoBackgroundLayer() override;
    void layerSlideRender(int aGpuNum, double aTime, const TAABB2 &mBox,
                          const TAABB2 &mRamkaBox) override;
    void layerSlideSelectLayer(int aGpuNum) override;
    TAnimatableSlide *layerSlideGetSlide() override;
    void layerSlideSetSlide(TAnimatableSlide *Current, TAnimatableSlide *Next) override;

    // TLayerImage
    bool BindTexture(int aGpuNum, bool &wasLoad) override;
    void correctSmoothing(double &smoothing, double aTime, double aBeginTime,
                          double aEndTime) override;

    TSlideRender *mSlide = nullptr;
    float mTime = 0, mBeginTime = 0, mEndTime = 0;
    bool mCurrentSlide = true; // True: slide A, the outgoing one; False: slide B, the next one
    std::array<float, kRenderContextCount> mSavedScreenBoxWidth{}, mSavedScreenBoxHeight{};
    uint32_t mLastGpuNum = 0;
    uint32_t mTextureWidth = 0, mTextureHeight = 0; // the placeholder picture
    float mIncreaseBeginSmoothingTime = 0.1f; // share of the span over which the soft edge grows
    float mDecreaseEndSmoothingTime = 0.1f;   // and over which it shrinks at the end

private:
    void calcSize(const TAABB2 &screenBox);
    void loadPlaceholder();
    void prepareRenderTarget();
    void buildQuad(const TAABB2 &screenBox);
    void renderNestedSlide(const TAABB2 &screenBox, float aTime, float aBeginTime,
                           float aBeginAnimationTime);

    bool mDrawingNested = false; // guards against a slide nested in itself
};

// The placeholder picture of the slide editor's preview: "A.png" or "B.png".
std::string LayerSlidePlaceholderPath(bool aCurrentSlide);
