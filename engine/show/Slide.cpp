/*
 * Draws one slide: its camera layers as transforms, its other layers in list order with their
 * blend modes, and its optional transition template slide. renderSlide asks beforeRender whether
 * the slide is loaded, sends the layers through renderLayer or renderCoveringLayer, and ends with
 * afterRender. renderTransitionSlide moves the template to the tail of this slide's time and draws
 * it with the same renderSlide. AddRef, Release and wasLoad go on to the template, so that it is
 * held and loaded together with its slide. Both layer paths must leave the normal blend behind for
 * the layer that follows.
 */
#include "engine/show/Slide.h"

#include <GL/glext.h>

#include <atomic>

#include "engine/gpu/GLExtensions.h"

namespace {

// Indexed by blend mode - 1.
constexpr TBlendState blendTable[] = {
    {GL_FUNC_ADD, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE},
    {GL_FUNC_SUBTRACT, GL_FUNC_ADD, GL_ONE, GL_ONE, GL_ONE, GL_ZERO},
    {GL_FUNC_ADD, GL_FUNC_ADD, GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ZERO},
    {GL_MIN, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO},
    {GL_MAX, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO},
    {GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ONE, GL_ZERO},
    {GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE, GL_ONE, GL_ZERO},
    {GL_FUNC_ADD, GL_FUNC_ADD, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE, GL_ZERO},
    {GL_FUNC_ADD, GL_FUNC_ADD, GL_DST_COLOR, GL_DST_COLOR, GL_ONE, GL_ZERO},
    {GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE, GL_ONE, GL_ONE, GL_ZERO},
    {GL_FUNC_ADD, GL_FUNC_ADD, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ZERO},
};

// Leaves out the "camera" layers, which renderSlide has already run as transforms, and the
// background kinds, which it draws ahead of the others when mLayerCameraWithBackground is set.
bool isDrawnInOrder(const TLayer &layer) {
    return layer.Visible && layer.name != "ramka" && layer.name != "camera" &&
           !IsBackgroundKind(layer);
}

// Each entry point is tested on its own because a driver may lack it; the blend set earlier then
// stays in force and the layer is still drawn.
void setBlendState(const TBlendState &s) {
    if (GLExt.glBlendEquationSeparate)
        GLExt.glBlendEquationSeparate(s.colorEquation, s.alphaEquation);
    if (GLExt.glBlendFuncSeparate)
        GLExt.glBlendFuncSeparate(s.srcColor, s.dstColor, s.srcAlpha, s.dstAlpha);
}

// A slide's own renderer of a context: the show's renderer draws its transitions, so a slide's
// keeps only the view's size and its references. The transition renderer's effects cost some ten
// kilobytes for each slide and context, which a long show paid for nothing.
class TSlideViewRenderer : public TShowRenderer {
public:
    void AddRef() override { ++mRefs; }
    // Stops at 0: a Release without its AddRef would otherwise leave a negative count, and the
    // next AddRef would only bring it back to 0.
    void Release() override { mRefs = mRefs > 0 ? mRefs - 1 : 0; }
    void setViewport(int aWidth, int aHeight, int, int) override {
        mWidth.store(aWidth);
        mHeight.store(aHeight);
    }
    int screenWidth() const override { return mWidth.load(); }
    int screenHeight() const override { return mHeight.load(); }
    void setRamkaBox(const TAABB2 &box) override { mRamkaBox = box; }
    const TAABB2 &ramkaBox() const override { return mRamkaBox; }
    void resizeScene() override {}
    const TAABB2 &screenBox() const override { return mScreenBox; }
    bool choosedBackgroundRender(int) override { return false; }
    // There are no pictures here to wait for, so this renderer never holds a frame back.
    bool wasLoad(double, TSlide &, int) override { return true; }
    bool wasLoadTextures(TSlide *, TSlide *, int, int, double) override { return true; }
    bool animation(const TShowFrame &) override { return false; }
    void loadGradientMask(TSlide &, const std::string &) override {}

private:
    int mRefs = 0;
    std::atomic<int> mWidth{0}, mHeight{0};
    TAABB2 mRamkaBox, mScreenBox;
};

// glBlendFunc and glBlendEquation set the colour and alpha parts together, so one call of each
// undoes what setBlendState set separately.
void setNormalBlend() {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (GLExt.glBlendEquation)
        GLExt.glBlendEquation(GL_FUNC_ADD);
}

} // namespace

// Mode 1 takes entry 0 and mode 11 takes entry 10. For other modes state is left untouched, so the
// result must be tested before state is used.
bool BlendStateOfMode(int mode, TBlendState &state) {
    if (mode < 1 || mode > static_cast<int>(std::size(blendTable)))
        return false;
    state = blendTable[mode - 1];
    return true;
}

TSlide::TSlide() {
    for (auto &renderer : mSlideAnimation)
        renderer = std::make_unique<TSlideViewRenderer>();
}

TSlide::~TSlide() {
    // The selection is cleared while the layers still exist, and only then are they destroyed.
    mSelected.ClearSelection();
    mLayers.clear();
}

void TSlide::ClearTransitionSlide() {
    mTransitionSlidePath.clear();
    mTransitionSlide.reset();
}

void TSlide::Copy(const TSlideRender &el, bool CopySettings, bool CopyLayers,
                  bool ReleaseOldTexture) {
    TSlideRender::Copy(el, CopySettings, CopyLayers, ReleaseOldTexture);
    if (!CopySettings)
        return;
    // Comes before the cast, so a source that is not a TSlide leaves this slide without a template
    // instead of with its old one.
    ClearTransitionSlide();
    const auto *slide = dynamic_cast<const TSlide *>(&el);
    if (!slide)
        return;
    mTransitionSlidePath = slide->mTransitionSlidePath;
    if (slide->mTransitionSlide) {
        // Each slide owns its template alone, so the copy is a new slide filled by the same Copy,
        // whatever flags the caller gave for the layers.
        mTransitionSlide = std::make_unique<TSlide>();
        mTransitionSlide->Copy(*slide->mTransitionSlide, true, true, ReleaseOldTexture);
    }
}

void TSlide::AddRef(int aGpuNum) {
    TSlideRender::AddRef(aGpuNum);
    if (IsRenderContext(aGpuNum) && mSlideAnimation[aGpuNum])
        mSlideAnimation[aGpuNum]->AddRef();
    if (mTransitionSlide)
        mTransitionSlide->AddRef(aGpuNum);
}

void TSlide::Release(int aGpuNum) {
    TSlideRender::Release(aGpuNum);
    if (IsRenderContext(aGpuNum) && mSlideAnimation[aGpuNum])
        mSlideAnimation[aGpuNum]->Release();
    if (mTransitionSlide)
        mTransitionSlide->Release(aGpuNum);
}

void TSlide::ReleaseAll() {
    TSlideRender::ReleaseAll();
    for (auto &renderer : mSlideAnimation)
        if (renderer)
            renderer->Release();
}

void TSlide::resize(int aX, int aY, int aWidth, int aHeight, int aWindowWidth, int aWindowHeight) {
    TSlideRender::resize(aX, aY, aWidth, aHeight, aWindowWidth, aWindowHeight);
    for (auto &renderer : mSlideAnimation)
        if (renderer)
            renderer->setViewport(aWidth, aHeight, aX, aY);
}

void TSlide::updateSlideRef(TSlide * /*PrevSlide*/, TSlide *NextSlide) {
    if (!mTransitionSlide)
        return;
    // Runs over the template's layers, not this slide's. NextSlide is null when this is the last
    // slide of the show.
    for (int i = 0; i < mTransitionSlide->Count(); ++i) {
        TLayer *layer = mTransitionSlide->GetItems(i);
        if (layer->name == "slide")
            layer->layerSlideSetSlide(this, NextSlide);
    }
}

// Stops at the first part that is not loaded, the template before the layers. A slide with neither
// counts as loaded.
bool TSlide::wasLoad(double aTime, int aGpuNum) {
    if (mTransitionSlide && !mTransitionSlide->wasLoad(aTime, aGpuNum))
        return false;
    for (auto &layer : mLayers)
        if (!layer->wasLoad(aTime, aGpuNum))
            return false;
    return true;
}

void TSlide::renderLayer(TLayer &layer, int aGpuNum) {
    TBlendState state{};
    const bool special = layer.mRenderModeEnabled && layer.mRenderMode != 0 &&
                         BlendStateOfMode(layer.mRenderMode, state);
    if (special) {
        glEnable(GL_BLEND);
        // Gives the additive equation as a fallback for when the separate equation call is
        // missing.
        if (GLExt.glBlendEquation)
            GLExt.glBlendEquation(GL_FUNC_ADD);
        setBlendState(state);
    }
    // The shadow goes first so that the layer lies over it; both are drawn with the same blend.
    layer.renderShadow(aGpuNum);
    layer.render(aGpuNum);
    if (special)
        setNormalBlend();
}

// Nothing shows under the layer: its shadow is hidden and blending would only read pixels it
// replaces, unless it is faded in over the other side of a cross-fade.
void TSlide::renderCoveringLayer(TLayer &layer, int aGpuNum, double fadeWeight) {
    // With a weight of 0.25 the layer gives a quarter of each pixel and the picture already there
    // three quarters. Without glBlendColor the layer is drawn opaque.
    const bool faded = fadeWeight < 1 && GLExt.glBlendColor;
    if (faded) {
        GLExt.glBlendColor(0, 0, 0, static_cast<float>(fadeWeight));
        glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glDisable(GL_ALPHA_TEST);
    layer.render(aGpuNum);
    // Alpha test and blending are left on whatever they were on entry, because the layers that
    // follow are drawn with both.
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    setNormalBlend();
}

// A slide beside a transition template slide draws with its template.
bool TSlide::drawsWithTemplate(const TSlideDrawArgs &args) const {
    // The previous slide counts too, since its template plays over its last mAnimationLength
    // seconds, when this slide has already begun. A null prevSlide casts to null.
    const auto *prev = dynamic_cast<TSlide *>(args.prevSlide);
    return mTransitionSlide || (prev && prev->mTransitionSlide);
}

bool TSlide::coveredByOneLayer(const TSlideDrawArgs &args) {
    return !drawsWithTemplate(args) && TSlideRender::coveredByOneLayer(args);
}

bool TSlide::describeSlide(const TSlideDrawArgs &args, std::vector<TFlatPicture> &out) {
    return !drawsWithTemplate(args) && describeLayers(args, out);
}

bool TSlide::renderSlide(const TSlideDrawArgs &args) {
    TSlideDrawArgs draw = args;
    // Only a transition of 0 is replaced; a value set by the caller, as in renderTransitionSlide,
    // is kept.
    if (draw.transition == 0 && drawsWithTemplate(draw))
        draw.transition = 2;
    const int aGpuNum = draw.gpuNum;
    const bool loaded = beforeRender(draw);
    // The slide editor shows a slide even while it is loading. Other contexts leave here, before
    // clip planes or matrices are set that would have to be undone.
    if (!loaded && aGpuNum != kSlideEditorContext)
        return false;
    if (draw.useClipPlanes)
        beginClipPlanes(aGpuNum, draw.screenBox);
    const bool applyCamera = UseCamera || aGpuNum == kPlayerContext;
    int cameras = 0;
    if (applyCamera) {
        for (auto &layer : mLayers) {
            if (layer->name != "camera")
                continue;
            // One push for each camera layer, so a second camera works on top of the first. The
            // count gives the same number of pops once the layers are drawn; a mismatch would
            // shift everything drawn later.
            glPushMatrix();
            layer->render(aGpuNum);
            ++cameras;
        }
    }
    // Drawn after the cameras have changed the matrix, so these backgrounds move with them, and
    // before the ordered layers, so they lie underneath.
    if (mLayerCameraWithBackground) {
        for (auto &layer : mLayers)
            if (IsBackgroundKind(*layer))
                layer->render(aGpuNum);
    }
    for (int i = 0; i < Count(); ++i) {
        TLayer &layer = *mLayers[static_cast<size_t>(i)];
        if (!isDrawnInOrder(layer) || skippedUnderCover(i))
            continue;
        if (i == mCoveringLayer)
            renderCoveringLayer(layer, aGpuNum, draw.fadeWeight);
        else
            renderLayer(layer, aGpuNum);
    }
    for (int i = 0; i < cameras; ++i)
        glPopMatrix();
    if (draw.useClipPlanes)
        endClipPlanes(aGpuNum);
    afterRender(draw);
    return loaded;
}

void TSlide::renderTransitionSlide(const TSlideDrawArgs &args) {
    if (!mTransitionSlide)
        return;
    const double b = mBeginTime, L = mTimeLength, A = mAnimationLength;
    // The template covers the last A seconds. With a slide beginning at 10, 5 long and with 2 of
    // animation, T is 13 and the template runs from 13 to 15, which is 3 to 5 counted from the
    // slide's begin.
    const double T = b + L - A;
    mTransitionSlide->mBeginTime = T;
    mTransitionSlide->mTimeLength = A;
    mTransitionSlide->mAnimationLength = 0;
    TSlideDrawArgs draw = args;
    draw.transition = 2;
    draw.beginTime = T - b;
    draw.endTime = T + A - b;
    draw.beginAnimationTime = T;
    mTransitionSlide->renderSlide(draw);
}
