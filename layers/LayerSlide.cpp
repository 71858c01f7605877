/*
 * Shows a whole slide as the picture of an image layer. For the player context updateGeometry
 * measures the layer on the screen, sizes a render target to match, rebuilds the quad if needed
 * and draws the nested slide into the target; BindTexture later supplies that target when the quad
 * is drawn. The slide editor context gets a placeholder picture instead. The slide comes in by
 * pointer through layerSlideSetSlide, and while it is null the forwarding methods do nothing or
 * return neutral values. updateGeometry has to run before render, with the GL matrices and
 * viewport of the coming draw already set.
 */
#include "layers/LayerSlide.h"
#include "layers/ScreenQuad.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/FrameBufferObject.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/show/ShowRenderer.h"
#include "engine/show/SlideContainer.h"
#include "engine/show/SlideRender.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/TransitionKinds.h"

namespace {

// Doubles from 1: 600 gives 1024, 512 stays 512 and 0 gives 1. The cap ends the loop at 2^30;
// without it a value above 2^31 would shift the result to 0 and the loop would not end.
uint32_t powerOfTwoNotBelow(uint32_t value) {
    uint32_t result = 1;
    while (result < value && result < (1u << 30))
        result <<= 1;
    return result;
}

// The largest power that still fits: 1000 gives 512. Zero gives 1, so the result can always serve
// as a size.
uint32_t powerOfTwoNotAbove(uint32_t value) {
    uint32_t result = 1;
    while (result * 2 <= value && result < (1u << 30))
        result <<= 1;
    return result;
}

// The largest side a render target may have: the GL texture and viewport limits and the cache's.
uint32_t renderTargetLimit() {
    GLint texture = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // Zero from the cache means no limit of its own, so the first positive GL value takes its
    // place. GL values left at 0 are skipped rather than taken as the minimum.
    uint32_t limit = TextureContainerGroups[kPlayerContext].GetMaxTextureSize();
    for (GLint value : {texture, viewport[0], viewport[1]})
        if (value > 0)
            limit = limit == 0 ? uint32_t(value) : std::min(limit, uint32_t(value));
    // Rounded down to a power of two so that a side clamped to it still fits after being rounded
    // up: a limit of 3000 becomes 2048, and a side of 1500 then needs 2048 at most.
    return limit == 0 ? 2048 : powerOfTwoNotAbove(limit);
}

TLayer *firstLayerNamed(TSlideRender *slide, const char *kind) {
    if (!slide)
        return nullptr;
    for (int i = 0; i < slide->Count(); ++i)
        if (slide->GetItems(i)->name == kind)
            return slide->GetItems(i);
    return nullptr;
}

} // namespace

std::string LayerSlidePlaceholderPath(bool aCurrentSlide) {
    return GetResourcesPath() + "Pelmara/" + (aCurrentSlide ? "A.png" : "B.png");
}

TLayerSlide::TLayerSlide() {
    name = "slide";
    mWidth = mHeight = mWidth2 = mHeight2 = 512;
    mSaveProportion = false;
}

// ---- the nested slide seen through the layer ----

bool TLayerSlide::wasLoad(double aTime, int aGpuNum) {
    // The nested slide's own loading does not count here. renderNestedSlide asks for it and leaves
    // the target as it was until the slide is ready.
    return TLayerImage::wasLoad(aTime, aGpuNum);
}
bool TLayerSlide::useClipPlanes() { return mSlide && mSlide->useClipPlanes(); }

bool TLayerSlide::renderSlide(const TSlideDrawArgs &args) {
    // Draws just the layer's quad, with the picture the last updateGeometry left in the target;
    // the times and boxes in args are not used.
    render(args.gpuNum);
    return true;
}

double TLayerSlide::GetTimeLength() { return mSlide ? mSlide->GetTimeLength() : 0; }
double TLayerSlide::GetBeginTime() { return mSlide ? mSlide->GetBeginTime() : 0; }
void TLayerSlide::SetBeginTime(double value) {
    if (mSlide)
        mSlide->SetBeginTime(value);
}
double TLayerSlide::GetAnimationLength() { return mSlide ? mSlide->GetAnimationLength() : 0; }
TSlideAnimation TLayerSlide::GetAnimation() {
    return mSlide ? mSlide->GetAnimation() : static_cast<TSlideAnimation>(0);
}
std::string TLayerSlide::GetAnimationString() {
    return mSlide ? mSlide->GetAnimationString() : std::string();
}
double TLayerSlide::GetAnimationParam(int num) {
    return mSlide ? mSlide->GetAnimationParam(num) : 0;
}
int TLayerSlide::GetGradientNum() { return mSlide ? mSlide->GetGradientNum() : 0; }
void TLayerSlide::SetGradientNum(int num) {
    if (mSlide)
        mSlide->SetGradientNum(num);
}
TOrvEasingMode TLayerSlide::GetMode() { return mSlide ? mSlide->GetMode() : em_Linear; }
TOrvDirectionMode TLayerSlide::GetDirection() {
    return mSlide ? mSlide->GetDirection() : em_DirectionForward;
}
int TLayerSlide::GetDirectionMultiNumber() {
    return mSlide ? mSlide->GetDirectionMultiNumber() : 0;
}
void TLayerSlide::SetGlobalAlpha(double aAlpha) {
    if (mSlide)
        mSlide->SetGlobalAlpha(aAlpha);
}

// ---- editing hooks ----

void TLayerSlide::layerSlideSetAnimation(const std::string &aName) {
    if (!mSlide)
        return;
    // An unknown name leaves the current animation unchanged.
    for (const TTransitionKindInfo &info : transitionKinds())
        if (aName == info.name) {
            mSlide->mAnimation = info.kind;
            return;
        }
}
void TLayerSlide::layerSlideSetTimeLength(double aTime) {
    if (mSlide)
        mSlide->mTimeLength = aTime;
}
void TLayerSlide::layerSlideSetAnimationLength(double aTime) {
    if (mSlide)
        mSlide->mAnimationLength = aTime;
}
void TLayerSlide::layerSlideSetAnimationParam(int num, double value) {
    // Indices outside the parameter array are ignored, so callers need not know its size.
    if (mSlide && num >= 0 && num < int(mSlide->mAnimationParam.size()))
        mSlide->mAnimationParam[size_t(num)] = value;
}
void TLayerSlide::layerSlideHandleWheel(int x, int y, int wheel) {
    if (mSlide)
        mSlide->handleWheel(x, y, wheel);
}
int TLayerSlide::layerSlideHandleMove(int x, int y, double &Angle) {
    return mSlide ? mSlide->handleMove(x, y, Angle) : 0;
}
int TLayerSlide::layerSlideHandleButtonLeft(int x, int y, bool state) {
    return mSlide ? mSlide->handleButtonLeft(x, y, state) : 0;
}
int TLayerSlide::layerSlideGetSelected() { return mSlide ? mSlide->getSelected() : 0; }
bool TLayerSlide::layerSlideWasAddOrDelete() { return mSlide && mSlide->wasAddOrDelete(); }
int TLayerSlide::layerSlideGetLayersCount() { return mSlide ? mSlide->Count() : 0; }
void TLayerSlide::layerSlideSetSelected(int aNum) {
    if (mSlide)
        mSlide->setSelected(aNum);
}
void TLayerSlide::layerSlideDeleteSelectedKeyFrame(int aNum) {
    if (mSlide)
        mSlide->DeleteSelectedKeyFrame(aNum);
}
void TLayerSlide::layerSlideDeleteSelected() {
    if (mSlide)
        mSlide->DeleteSelected();
}
int TLayerSlide::layerSlideAdd(std::unique_ptr<TLayer> aValue) {
    // Without a slide the layer passed in is destroyed on return, and -1 tells the caller that it
    // was not added.
    return mSlide ? mSlide->Add(std::move(aValue)) : -1;
}
TLayer *TLayerSlide::layerSlideGetSnowLayer() { return firstLayerNamed(mSlide, "snow"); }
TLayer *TLayerSlide::layerSlideGetLayer(int num) {
    // An index out of range gives null, the same answer as having no slide.
    return mSlide && num >= 0 && num < mSlide->Count() ? mSlide->GetItems(num) : nullptr;
}
// The selection handles are no layer in this engine; editors reach them through the slide.
TLayer *TLayerSlide::layerSlideGetSelectedLayer() { return nullptr; }
TLayer *TLayerSlide::layerSlideGetBackgroundLayer() {
    return firstLayerNamed(mSlide, "background");
}
TLayer *TLayerSlide::layerSlideGetVideoBackgroundLayer() {
    return firstLayerNamed(mSlide, "videobackground");
}
void TLayerSlide::layerSlideRender(int aGpuNum, double aTime, const TAABB2 &mBox,
                                   const TAABB2 &mRamkaBox) {
    if (!mSlide)
        return;
    TSlideDrawArgs args;
    args.gpuNum = aGpuNum;
    // Drawn on the slide's own clock, which starts at 0: with a begin time of 10, a call for 12.5
    // draws second 2.5 of mTimeLength.
    args.time = aTime - mSlide->mBeginTime;
    args.beginTime = 0;
    args.endTime = mSlide->mTimeLength;
    args.screenBox = mBox;
    args.ramkaBox = mRamkaBox;
    mSlide->renderSlide(args);
}
void TLayerSlide::layerSlideSelectLayer(int aGpuNum) {
    if (mSlide)
        mSlide->SelectLayer(aGpuNum);
}
TAnimatableSlide *TLayerSlide::layerSlideGetSlide() { return mSlide; }
void TLayerSlide::layerSlideSetSlide(TAnimatableSlide *Current, TAnimatableSlide *Next) {
    // mCurrentSlide decides which of the two is taken, so it must be set before this call. A slide
    // that is not a TSlideRender becomes null, and the layer then behaves as if it had none.
    mSlide = dynamic_cast<TSlideRender *>(mCurrentSlide ? Current : Next);
}

// ---- the layer ----

void TLayerSlide::Copy(const TLayer &el, bool ReleaseOldTexture) {
    // The cast comes first, so a layer of another kind throws before a field here has changed. The
    // nested slide is not among the fields set by this method.
    const auto &source = dynamic_cast<const TLayerSlide &>(el); // std::bad_cast otherwise
    mCurrentSlide = source.mCurrentSlide;
    mIncreaseBeginSmoothingTime = source.mIncreaseBeginSmoothingTime;
    mDecreaseEndSmoothingTime = source.mDecreaseEndSmoothingTime;
    mSavedScreenBoxWidth = source.mSavedScreenBoxWidth;
    mSavedScreenBoxHeight = source.mSavedScreenBoxHeight;
    TLayerImage::Copy(el, ReleaseOldTexture);
}

std::unique_ptr<TLayer> TLayerSlide::Allocate() const { return std::make_unique<TLayerSlide>(); }

void TLayerSlide::render(int aGpuNum) { TLayerImage::render(aGpuNum); }

void TLayerSlide::createGeometry(bool aFirstLoad) {
    TLayerImage::createGeometry(aFirstLoad);
    // Clearing the flag after the base build makes the next updateGeometry take the screen box as
    // the layer's box and build the quad anew.
    mWasCreate = false;
}

void TLayerSlide::resize(int aX, int aY, int aWidth, int aHeight, int aWindowWidth,
                         int aWindowHeight) {
    TLayerImage::resize(aX, aY, aWidth, aHeight, aWindowWidth, aWindowHeight);
    if (mSlide)
        mSlide->resize(aX, aY, aWidth, aHeight, aWindowWidth, aWindowHeight);
}

bool TLayerSlide::BindTexture(int aGpuNum, bool &wasLoad) {
    // Only the player draws the nested slide into a target; elsewhere the base class handles the
    // layer's ordinary texture, which loadPlaceholder sets for the editor.
    if (aGpuNum != kPlayerContext)
        return TLayerImage::BindTexture(aGpuNum, wasLoad);
    // Reported as loaded even when the bind below fails: the target is drawn by updateGeometry, so
    // there is no file to wait for.
    wasLoad = true;
    if (GLExt.glActiveTextureARB)
        GLExt.glActiveTextureARB(GL_TEXTURE0);
    TFrameRendererContainer &targets = TextureContainerGroups[kPlayerContext].GetFrameRenderer();
    if (!targets.IsValid(mFrameRenderer[kPlayerContext]) ||
        !targets.BindTexture(mFrameRenderer[kPlayerContext], 0)) {
        // Without a usable target, texturing is switched off so that a texture bound earlier does
        // not show on this quad.
        glDisable(GL_TEXTURE_2D);
        return false;
    }
    glEnable(GL_TEXTURE_2D);
    return true;
}

void TLayerSlide::correctSmoothing(double &smoothing, double aTime, double aBeginTime,
                                   double aEndTime) {
    // The two settings are fractions of the whole span. With a span of 10 and 0.2 at the start,
    // the ramp lasts 2 seconds, and half a second in smoothing is multiplied by 0.25. With 0.3 at
    // the end, the factor is 0.2 when 0.6 seconds remain. Where the ramps overlap, the opening one
    // alone applies.
    const double span = aEndTime - aBeginTime;
    const double grow = span * mIncreaseBeginSmoothingTime;
    const double shrink = span * mDecreaseEndSmoothingTime;
    if (aTime - aBeginTime < grow)
        smoothing *= std::max(0.0, aTime - aBeginTime) / grow;
    else if (aEndTime - aTime < shrink)
        smoothing *= std::max(0.0, aEndTime - aTime) / shrink;
}

// Finds how many pixels the layer covers, so the target is no larger or coarser than the screen
// needs. A box filling an 800 x 600 viewport at half scale covers 400 x 300 and gets a 512 x 512
// texture. The projection uses the current GL matrices and viewport, so a call with others set
// measures the wrong size.
void TLayerSlide::calcSize(const TAABB2 &screenBox) {
    // Before the first build aabb does not yet hold the layer's box, so the screen box stands in.
    const TAABB2 &box = mWasCreate ? aabb : screenBox;
    const double cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
    const double sx = GetKeyFrameValue(KeyFrameValueScaleX);
    const double sy = GetKeyFrameValue(KeyFrameValueScaleY);
    double model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    // All four corners are projected, because under a rotation or perspective each of them may be
    // the outermost one.
    for (double fx : {box.min.x, box.max.x})
        for (double fy : {box.min.y, box.max.y}) {
            double wx = 0, wy = 0, wz = 0;
            gluProject(cx + (fx - cx) * sx, cy + (fy - cy) * sy, z, model, projection, viewport,
                       &wx, &wy, &wz);
            // Window y grows upwards in GL; this turns it downwards. Only differences are used
            // below, so the size is the same either way.
            wy = viewport[3] - wy - 1;
            minX = std::min(minX, wx), maxX = std::max(maxX, wx);
            minY = std::min(minY, wy), maxY = std::max(maxY, wy);
        }
    const uint32_t limit = renderTargetLimit();
    const auto side = [limit](double extent) {
        // At least one pixel, so a layer scaled to nothing still has a valid target; at most the
        // limit, so the power-of-two size fits too.
        return uint32_t(Round(std::clamp(extent, 1.0, double(limit))));
    };
    mLayerWidth = int(side(maxX - minX));
    mLayerHeight = int(side(maxY - minY));
    mLayerWidth2 = int(powerOfTwoNotBelow(uint32_t(mLayerWidth)));
    mLayerHeight2 = int(powerOfTwoNotBelow(uint32_t(mLayerHeight)));
    mWidth = uint32_t(mLayerWidth), mHeight = uint32_t(mLayerHeight);
    mWidth2 = uint32_t(mLayerWidth2), mHeight2 = uint32_t(mLayerHeight2);
}

// Must run after calcSize, because it replaces the screen size measured there with the picture's
// own size.
void TLayerSlide::loadPlaceholder() {
    TTextureContainerGroup &editor = TextureContainerGroups[kSlideEditorContext];
    // Loads again only when there is no id yet or the editor's cache has released it; on other
    // frames the stored size is enough.
    if (mTextureId.empty() || editor.isReleased(mTextureId)) {
        TTextureSize size;
        const std::string path = LayerSlidePlaceholderPath(mCurrentSlide);
        const TTextureFormat format{.minFilter = GL_LINEAR_MIPMAP_LINEAR,
                                    .magFilter = GL_LINEAR,
                                    .wrap = GL_CLAMP,
                                    .bytesType = GL_UNSIGNED_BYTE,
                                    .format = GL_RGBA};
        TextureContainerGroups[kPlayerContext].loadTexture(path, format, size);
        // The picture is requested from both caches, but the id kept is the editor's, the one
        // tested above.
        mTextureId = editor.loadTexture(path, format, size);
        // A negative size would turn into a huge unsigned number; it is stored as 0 instead.
        mTextureWidth = uint32_t(std::max(size.width, 0));
        mTextureHeight = uint32_t(std::max(size.height, 0));
    }
    // Repeated on each call, since calcSize has just overwritten these fields. A picture of size 0
    // gets a power-of-two size of 1 and so a texture fraction of 0.
    mWidth = mTextureWidth, mHeight = mTextureHeight;
    mWidth2 = powerOfTwoNotBelow(mWidth), mHeight2 = powerOfTwoNotBelow(mHeight);
}

void TLayerSlide::prepareRenderTarget() {
    TFrameRendererContainer &targets = TextureContainerGroups[kPlayerContext].GetFrameRenderer();
    const uint32_t w = uint32_t(mLayerWidth), h = uint32_t(mLayerHeight);
    const uint32_t w2 = uint32_t(mLayerWidth2), h2 = uint32_t(mLayerHeight2);
    // An existing target is kept and resized only if one of its four sizes differs, which spares a
    // reallocation on each frame. An id the container no longer accepts leads to a new target
    // below.
    if (TFrameRenderer *target = targets.IsValid(mFrameRenderer[kPlayerContext])
                                     ? targets.GetItems(mFrameRenderer[kPlayerContext])
                                     : nullptr) {
        uint32_t ow = 0, oh = 0, ow2 = 0, oh2 = 0;
        target->GetSize(ow, oh, ow2, oh2);
        if (ow != w || oh != h || ow2 != w2 || oh2 != h2)
            targets.Resize(mFrameRenderer[kPlayerContext], w, h, w2, h2);
        return;
    }
    const TTextureFormat format{.minFilter = GL_LINEAR_MIPMAP_NEAREST,
                                .magFilter = GL_LINEAR,
                                .wrap = GL_REPEAT,
                                .bytesType = GL_UNSIGNED_BYTE,
                                .format = GL_RGB};
    mFrameRenderer[kPlayerContext] = uint32_t(targets.AddTexture(1, w, h, w2, h2, 3, format));
}

void TLayerSlide::buildQuad(const TAABB2 &box) {
    init(false);
    // The picture fills only part of the power-of-two texture, so the quad must stop at that
    // fraction: 400 of 512 gives 0.78125. The zero test avoids a division by zero.
    const float tw = mWidth2 ? float(mWidth) / float(mWidth2) : 0;
    const float th = mHeight2 ? float(mHeight) / float(mHeight2) : 0;
    const std::vector<TCustomVertex> quad =
        ScreenQuad(*this, box, tw, th, static_cast<float>(wm), static_cast<float>(hm));
    buildRings(quad, quad);
    placeInPools();
    mWasCreate = true;
}

void TLayerSlide::renderNestedSlide(const TAABB2 &screenBox, float aTime, float aBeginTime,
                                    float aBeginAnimationTime) {
    const double nestedBegin = mSlide ? mSlide->mBeginTime : 0;
    const double nestedEnd = mSlide ? nestedBegin + mSlide->mTimeLength : 0;
    // Carries the time passed since the outer begin over to the animation's begin: time 12 with
    // begin 10 and animation begin 30 becomes 32. It is compared with nestedBegin and nestedEnd,
    // so all three must stay on the same clock.
    const double nestedTime = aTime + aBeginAnimationTime - aBeginTime;
    // The nested geometry is updated before the target is bound. This may recurse into
    // updateGeometry of this very layer, which mDrawingNested cuts short.
    if (mSlide)
        mSlide->updateGeometry(kPlayerContext, screenBox, float(nestedTime), float(nestedBegin),
                               float(nestedEnd), aBeginAnimationTime);
    // Without a slide there is nothing to wait for: the pass still runs, but nothing is drawn in
    // it.
    const bool ready = !mSlide || mSlide->wasLoad(mTime, kPlayerContext);
    if (!ready)
        return; // the target keeps its last picture

    TFrameRendererContainer &targets = TextureContainerGroups[kPlayerContext].GetFrameRenderer();
    // A pass that began is drawn and ended, also when the driver has no framebuffer objects and
    // the pass draws into the back buffer to copy from (its binding then stays as it was).
    const int passesBefore = TFrameBufferObject::activePasses();
    targets.BeforeRenderToTexture(mFrameRenderer[kPlayerContext], 0);
    // The rise in the pass counter is the sign that a pass really began. Without this test a
    // failed begin would let the nested slide be drawn over the current screen, and an end would
    // be called for a pass that was not open.
    const bool targetBound = TFrameBufferObject::activePasses() > passesBefore;
    // Nested layers are composed by drawing order alone and must not leave depth values behind
    // that could hide later drawing.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glPushMatrix();
    // Mirrors the slide vertically inside the target, which also reverses the winding of its
    // faces. The push and pop around it keep the flip away from the outer drawing.
    glScalef(1, -1, 1);
    if (mSlide && targetBound) {
        TSlideDrawArgs args;
        args.transition = 1;
        args.gpuNum = kPlayerContext;
        args.time = nestedTime;
        args.beginTime = nestedBegin;
        args.endTime = nestedEnd;
        args.beginAnimationTime = aBeginAnimationTime;
        args.screenBox = screenBox;
        args.ramkaBox = {{0, 0}, {1, 1}};
        // While the player has a slide animation, its boxes replace the layer's screen box and the
        // unit square set above.
        if (SlideContainer && SlideContainer->mSlideAnimation[kPlayerContext]) {
            args.screenBox = SlideContainer->mSlideAnimation[kPlayerContext]->screenBox();
            args.ramkaBox = SlideContainer->mSlideAnimation[kPlayerContext]->ramkaBox();
        }
        mSlide->renderSlide(args);
    }
    glPopMatrix();
    // Depth testing and writing are switched on, not restored to what they were, and blending and
    // the alpha test are not undone here. Code that runs next must set the state it needs.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (targetBound)
        targets.AfterRenderToTexture(mFrameRenderer[kPlayerContext], 0, true);
}

void TLayerSlide::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime,
                                 float aBeginTime, float aEndTime, float aBeginAnimationTime) {
    mTime = aTime, mBeginTime = aBeginTime, mEndTime = aEndTime;
    // An empty or inverted box has no size to measure, and a NaN bound fails the comparison too.
    // In these cases just the base update at the end runs.
    const bool boxUsable = screenBox.max.x > screenBox.min.x && screenBox.max.y > screenBox.min.y;
    if (boxUsable && IsRenderContext(aGpuNum) && !mDrawingNested) {
        mDrawingNested = true; // a slide that holds this layer again draws it without nesting
        if (!mWasCreate)
            aabb = screenBox;
        // The order matters: calcSize measures, the placeholder or target step uses or replaces
        // those sizes, and the comparison below needs the final values.
        calcSize(screenBox);
        if (aGpuNum == kSlideEditorContext)
            loadPlaceholder();
        else
            prepareRenderTarget();
        const size_t g = size_t(aGpuNum);
        // The layer has one quad for all contexts, while its texture fractions depend on the
        // context's sizes. It is therefore rebuilt after a size change and also when another
        // context was the last to build it.
        if (!mWasCreate || float(mWidth) != mSavedScreenBoxWidth[g] ||
            float(mHeight) != mSavedScreenBoxHeight[g] || uint32_t(aGpuNum) != mLastGpuNum) {
            mLastGpuNum = uint32_t(aGpuNum);
            mSavedScreenBoxWidth[g] = float(mWidth);
            mSavedScreenBoxHeight[g] = float(mHeight);
            buildQuad(screenBox);
        }
        // The target was created or resized above, so it can be drawn into now.
        if (aGpuNum == kPlayerContext)
            renderNestedSlide(screenBox, aTime, aBeginTime, aBeginAnimationTime);
        mDrawingNested = false;
    }
    // Runs in every case, also for the inner call of a layer that contains itself.
    TLayerImage::updateGeometry(aGpuNum, screenBox, aTime, aBeginTime, aEndTime,
                                aBeginAnimationTime);
}
