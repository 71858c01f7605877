/*
 * Draws one frame of the slide show, with the transition from the current slide to the next when
 * the time falls into it. animation turns the time into eased progress, prepares the effect's mesh
 * and the two render textures, and calls the drawing function that kDrawings holds for the
 * transition kind. describe takes the same decisions but returns the frame as flat pictures with a
 * mask, or false where that cannot be done. Both rest on the box, sizes and matrices that
 * resizeScene takes from the current GL state, so it has to run first. The effect meshes are
 * shared by all slides, so their parameters are handed over again before drawing.
 */
#include "engine/transitions/SlideAnimation.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Numbers.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/show/Layer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/GeometryAnimationRulon.h"

namespace {

// The plane the effect meshes lie in.
constexpr double kEffectZ = -5;

// Without the multitexture entry point this does nothing, and the state calls that follow go to
// the unit already in use.
void activeUnit(GLenum unit) {
    if (GLExt.glActiveTextureARB)
        GLExt.glActiveTextureARB(unit);
}

// Texturing off on unit 1, unit 0 left active.
void disableSecondUnit() {
    activeUnit(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    activeUnit(GL_TEXTURE0_ARB);
}

// Used where flat meshes are painted over each other in one plane, so that the drawing order alone
// decides what is on top. The pair does not nest: depthOn switches both states on whatever they
// were before. renderBackground ends with depthOn, so backgrounds and slides have to be drawn
// before a caller's own depthOff.
void depthOff() {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

void depthOn() {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Modulation multiplies the texture by the vertex colour, so alpha that a mesh writes into its
// vertices shows in the picture.
void bindModulated(TTexture &texture) {
    activeUnit(GL_TEXTURE0_ARB);
    texture.bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The masks live in the texture caches of the two contexts.
class TextureCacheMasks : public TTransitionMaskCache {
public:
    // Loads the mask as an alpha-only texture, since the combiner in drawMaskWipe reads nothing
    // but its alpha.
    TGradientMask loadMask(int aGpuNum, const std::string &aPath) override {
        TTextureSize size;
        TGradientMask mask;
        mask.ID = cache(aGpuNum).loadTexture(
            aPath, {.minFilter = GL_LINEAR_MIPMAP_LINEAR, .wrap = GL_CLAMP, .format = GL_ALPHA},
            size);
        // A negative size has to become 0 before the cast; -1 would otherwise turn into
        // 4294967295. prepareEffect takes a zero texture size as a scale of 1.
        mask.width = static_cast<uint32_t>(std::max(size.width, 0));
        mask.height = static_cast<uint32_t>(std::max(size.height, 0));
        mask.width2 = static_cast<uint32_t>(std::max(size.width2, 0));
        mask.height2 = static_cast<uint32_t>(std::max(size.height2, 0));
        return mask;
    }
    bool wasLoad(int aGpuNum, const TID &aId) override { return cache(aGpuNum).wasLoad(aId); }
    // As for the slide editor: upload although no layer holds a reference to the mask.
    bool load(int aGpuNum, const TID &aId) override {
        return cache(aGpuNum).load(aId, kSlideEditorContext);
    }
    bool bind(int aGpuNum, const TID &aId) override { return cache(aGpuNum).bind(aId); }

private:
    static TTextureContainerGroup &cache(int aGpuNum) { return TextureContainerGroups[aGpuNum]; }
};

// Holds no data of its own, so one object serves every TSlidesAnimation. It is static, so the
// pointer the constructor takes outlives them in normal use.
TextureCacheMasks gTextureCacheMasks;

// The effect list: row i makes the geometry of effect i.
using E = TTransitionEffect;
using EffectMaker = std::unique_ptr<TGeometryAnimation> (*)();
// Gives the makers one common function type, so that they fit into a constant table.
template <typename Geometry> std::unique_ptr<TGeometryAnimation> make() {
    return std::make_unique<Geometry>();
}
// The closing circle is the same class as the opening one, only with mDirection off, so it needs
// its own maker and its own object.
std::unique_ptr<TGeometryAnimation> makeClosingCircle() {
    auto closing = std::make_unique<TGeometryAnimationCircle>();
    closing->mDirection = false;
    return closing;
}
constexpr struct {
    TTransitionEffect effect;
    EffectMaker make;
} kEffectList[] = {
    {E::Line, make<TGeometryAnimationLine>},
    {E::Line2, make<TGeometryAnimationLine2>},
    {E::Line3, make<TGeometryAnimationLine3>},
    {E::Line4, make<TGeometryAnimationLine4>},
    {E::DoubleLine, make<TGeometryAnimationDoubleLine>},
    {E::DoubleLine2, make<TGeometryAnimationDoubleLine2>},
    {E::FourLine, make<TGeometryAnimationFourLine>},
    {E::Circle, make<TGeometryAnimationCircle>},
    {E::CircleClose, makeClosingCircle},
    {E::MozaikBox, make<TGeometryAnimationMozaikBox>},
    {E::MozaikRomb, make<TGeometryAnimationMozaikRomb>},
    {E::MozaikAngle, make<TGeometryAnimationMozaikAngle>},
    {E::JaluzeVert, make<TGeometryAnimationJaluzeVert>},
    {E::JaluzeHor, make<TGeometryAnimationJaluzeHor>},
    {E::Blur, make<TGeometryAnimationBlur>},
    {E::Alpha, make<TGeometryAnimationAlpha>},
    {E::Rulon, make<TGeometryAnimationRulon>},
    {E::Explosion, make<TGeometryAnimationExplosion>},
};
// Checks at compile time that each row stands at its effect's slot. Lookups by slot are followed
// by static_cast to the concrete class, for example in describeOpeningCircle, so a row out of
// order would make such a cast read the wrong type.
constexpr bool effectListInOrder() {
    for (size_t i = 0; i < std::size(kEffectList); ++i)
        if (effectSlot(kEffectList[i].effect) != static_cast<int>(i))
            return false;
    return true;
}
static_assert(
    std::size(kEffectList) == static_cast<size_t>(kTransitionEffectCount) && effectListInOrder(),
    "kEffectList needs one maker per fixed TTransitionEffect, in the enumeration's order");

} // namespace

// Indexed by TTransitionDrawing.
const std::array<TSlidesAnimation::DrawFn, 14> TSlidesAnimation::kDrawings = {
    &TSlidesAnimation::drawUnchanged,              // None
    &TSlidesAnimation::drawFadeCombine,            // FadeCombine
    &TSlidesAnimation::drawMaskWipe,               // MaskWipe
    &TSlidesAnimation::renderNextThroughEffect,    // ThroughIncoming
    &TSlidesAnimation::renderCurrentThroughEffect, // ThroughOutgoing
    &TSlidesAnimation::renderTwoTexturesEffect,    // TwoTextures
    &TSlidesAnimation::drawBlur,                   // Blur
    &TSlidesAnimation::drawPose,                   // Squeeze
    &TSlidesAnimation::drawPose,                   // Push
    &TSlidesAnimation::drawPose,                   // Drum
    &TSlidesAnimation::drawPose,                   // Flip
    &TSlidesAnimation::drawPose,                   // CircularMove
    &TSlidesAnimation::drawFadeAlpha,              // FadeAlpha
    &TSlidesAnimation::drawTemplateSlide,          // TemplateSlide
};

// Makes one object per fixed effect, in slot order, without building a mesh. The meshes of the
// masks are appended behind them by prepareEffect.
TSlidesAnimation::TSlidesAnimation() : mMaskCache(&gTextureCacheMasks) {
    for (const auto &row : kEffectList)
        mAnimations.push_back(row.make());
}

TSlidesAnimation::~TSlidesAnimation() = default;

// Frees the GL objects when the last user lets go. With the count already at 0 a further call
// passes the test too, finds no valid textures and sets the count back to 0, so it cannot drift
// below zero.
void TSlidesAnimation::Release() {
    if (--mNumRef > 0)
        return;
    for (TTexture *texture : {&mFirstRenderTexture, &mSecondRenderTexture})
        if (texture->isValid())
            texture->deallocate();
    mFBO.clear();
    mNumRef = 0;
}

// Only stores the rectangle; the box, the texture sizes and the meshes follow at the next
// resizeScene.
void TSlidesAnimation::setScreen(int x, int y, int width, int height) {
    mScreenX.store(x);
    mScreenY.store(y);
    mScreenWidth.store(width);
    mScreenHeight.store(height);
}

// Takes ownership; the layer held before is destroyed here. Null is allowed and makes
// renderBackground use the plain colour.
void TSlidesAnimation::setBackgroundLayer(std::unique_ptr<TLayer> layer) {
    mBackgroundLayer = std::move(layer);
}

// The share of the render texture that the picture fills, which is the largest texture coordinate
// a mesh may use: 1920 pixels in a texture 2048 wide give 0.9375. Before the first resizeScene
// there is no texture size and the result is 1.
double TSlidesAnimation::textureWidthScale() const {
    return mScreenWidth2 > 0 ? double(mScreenWidth.load()) / mScreenWidth2 : 1;
}

double TSlidesAnimation::textureHeightScale() const {
    return mScreenHeight2 > 0 ? double(mScreenHeight.load()) / mScreenHeight2 : 1;
}

// ---- resources ----

void TSlidesAnimation::resizeScene() {
    glGetIntegerv(GL_VIEWPORT, mViewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, mViewMatrix);
    glGetDoublev(GL_PROJECTION_MATRIX, mProjMatrix);
    double wx, wy, depth;
    // Projecting a point of the effect plane gives the window depth of that plane. Unprojecting
    // the screen corners at this depth then gives the box in scene units in just the plane where
    // the meshes lie.
    gluProject(0, 0, -5, mViewMatrix, mProjMatrix, mViewport, &wx, &wy, &depth);
    const int sx = mScreenX, sy = mScreenY, sw = mScreenWidth, sh = mScreenHeight;
    // GL counts window rows from the bottom, so sy + sh is the upper edge. It gives the min
    // corner, and the lower edge gives the max corner.
    gluUnProject(sx, sy + sh, depth, mViewMatrix, mProjMatrix, mViewport, &mMinX, &mMinY, &minZ);
    gluUnProject(sx + sw, sy, depth, mViewMatrix, mProjMatrix, mViewport, &mMaxX, &mMaxY, &mMaxZ);
    mCenterX = (mMinX + mMaxX) / 2;
    mCenterY = (mMinY + mMaxY) / 2;
    mCenterZ = (minZ + mMaxZ) / 2;
    mNewBox.clear();
    mNewBox.min = {static_cast<float>(mMinX), static_cast<float>(mMinY)};
    mNewBox.max = {static_cast<float>(mMaxX), static_cast<float>(mMaxY)};
    // With an unchanged box the meshes, texture sizes and radii are all kept, so calling this
    // often costs no rebuild.
    if (mNewBox.min.x == mBox.min.x && mNewBox.min.y == mBox.min.y && mNewBox.max.x == mBox.max.x &&
        mNewBox.max.y == mBox.max.y)
        return;
    mBox.Copy(mNewBox);
    mScreenWidth2 = NextPowerOfTwo(sw);
    mScreenHeight2 = NextPowerOfTwo(sh);
    // Only marks the meshes as stale; prepareEffect rebuilds each one when a transition next needs
    // it.
    for (auto &effect : mAnimations)
        effect->setNotCreated();
    m3DBarabanRadiusY = verticalRadius(m3DBarabanRadius, sw, sh);
    m3DMoveRadiusY = verticalRadius(m3DMoveRadius, sw, sh);
}

// Loads the mask in both contexts and gives the slide its index in mMasks. Only the ID from
// context 0 is kept, and wasLoad uses it for either context.
void TSlidesAnimation::loadGradientMask(TAnimatableSlide *CurrentSlide, const std::string &aStr) {
    if (!mMaskCache || !CurrentSlide)
        return;
    TGradientMask mask = mMaskCache->loadMask(0, aStr);
    mMaskCache->loadMask(1, aStr);
    // The same mask used by several slides gets one entry. The index also selects the mask's mesh
    // slot, so entries must keep their place once a slide refers to them.
    for (size_t i = 0; i < mMasks.size(); ++i)
        if (mMasks[i].ID.ID == mask.ID.ID && mMasks[i].ID.group == mask.ID.group) {
            CurrentSlide->SetGradientNum(static_cast<int>(i));
            return;
        }
    mMasks.push_back(mask);
    CurrentSlide->SetGradientNum(static_cast<int>(mMasks.size()) - 1);
}

// An index outside the list gives an empty ID, which drawMaskWipe takes as having no mask.
TID TSlidesAnimation::getMaskId(int mask, int) const {
    if (mask < 0 || mask >= maskCount())
        return {};
    return mMasks[mask].ID;
}

// The slide counts as ready only together with its mask. Without a valid mask index the slide's
// own state decides, and a mask with an empty ID is not waited for.
bool TSlidesAnimation::wasLoad(double aTime, TAnimatableSlide *CurrentSlide, int gpuNum) {
    bool loaded = CurrentSlide->wasLoad(aTime, gpuNum);
    const int g = CurrentSlide->GetGradientNum();
    if (!loaded || g < 0 || g >= maskCount())
        return loaded;
    const TID &id = mMasks[g].ID;
    if (id.empty() || !mMaskCache)
        return true;
    // Asks for the upload as well as the state, so repeated calls bring the mask in.
    return mMaskCache->load(gpuNum, id);
}

bool TSlidesAnimation::wasLoadTextures(TAnimatableSlide *CurrentSlide, TAnimatableSlide *NextSlide,
                                       int, int aGpuNum, double aTime) {
    bool loaded = wasLoad(aTime, CurrentSlide, aGpuNum);
    // After the last slide there is no next one, and the current slide alone decides. While the
    // current slide is not ready the next one is not asked.
    if (loaded && NextSlide)
        loaded = wasLoad(aTime, NextSlide, aGpuNum);
    return loaded;
}

// The slot in mAnimations that the transition draws with. A mask kind takes the mesh belonging to
// the slide's mask, and falls back to the slot of None when the index is not in the list; the
// caller prepares only slots from 0 up.
int TSlidesAnimation::effectNumber(const TTransitionKindInfo &info,
                                   TAnimatableSlide *current) const {
    if (info.effect != E::GradientMask)
        return effectSlot(info.effect);
    const int g = current->GetGradientNum();
    return g >= 0 && g < maskCount() ? maskEffectSlot(g) : effectSlot(E::None);
}

void TSlidesAnimation::prepareEffect(int n) {
    // Masks can be added at any time, so the list is brought up to one mesh per mask here, before
    // a mask slot is used as an index.
    while (static_cast<int>(mAnimations.size()) < maskEffectSlot(maskCount()))
        mAnimations.push_back(std::make_unique<TGeometryAnimationGradient>());
    const double tw = textureWidthScale(), th = textureHeightScale();
    // Set before the mesh is built, and on each call, since the Alpha quad serves other effects as
    // well. A viewport without height gives 1 in place of a division by zero.
    static_cast<TGeometryAnimationAlpha &>(effectGeometry(E::Alpha)).mAspect =
        mViewport[3] > 0 ? double(mViewport[2]) / mViewport[3] : 1;
    TGeometryAnimation &effect = *mAnimations[n];
    if (!effect.wasCreated()) {
        if (n < kTransitionEffectCount) {
            effect.createGeometry(mBox, tw, th, 1, 1);
        } else {
            const TGradientMask &mask = mMasks[n - maskEffectSlot(0)];
            // The share of the mask's texture that holds the picture: a mask 600 wide in a texture
            // of 1024 gives about 0.586. These become the second texture coordinates, separate
            // from those of the slide's texture.
            double sx = mask.width2 ? double(mask.width) / mask.width2 : 1;
            double sy = mask.height2 ? double(mask.height) / mask.height2 : 1;
            effect.createGeometry(mBox, tw, th, sx, sy);
        }
    }
    // The two-texture effects draw their plate with the Alpha quad.
    TGeometryAnimation &plate = effectGeometry(E::Alpha);
    // Building the mesh of slot n does not build the plate, which renderTwoTexturesEffect updates
    // and draws without a check of its own.
    if ((n == effectSlot(E::Rulon) || n == effectSlot(E::Explosion)) && !plate.wasCreated())
        plate.createGeometry(mBox, tw, th, 1, 1);
    ensureRenderTextures();
}

void TSlidesAnimation::ensureRenderTextures() {
    const uint32_t w = mScreenWidth2, h = mScreenHeight2;
    // The two textures are always allocated together, so testing the first one covers both.
    if (mFirstRenderTexture.mWidth != w || mFirstRenderTexture.mHeight != h ||
        !mFirstRenderTexture.isValid()) {
        GLint saved = 0;
        // Allocating changes the bound texture, so the caller's binding is saved and put back.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
        for (TTexture *texture : {&mFirstRenderTexture, &mSecondRenderTexture}) {
            if (texture->isValid())
                texture->deallocate();
            texture->allocate(w, h, 3, {.wrap = GL_CLAMP, .format = GL_RGB, .transparent = true});
        }
        glBindTexture(GL_TEXTURE_2D, saved);
    }
    if (TFrameBufferObject::isSupported(false) && !mFBO.isCreate()) {
        mFBO.clear();
        mFBO.init();
    }
}

// An effect object is shared by all transitions that use it and still holds the parameters of the
// previous one. They are compared first and the mesh is rebuilt only on a difference, since this
// runs on each frame. It has to come before updateGeometry. Without an outgoing slide, in the
// second half of a background variant, the parameters stay as they are.
void TSlidesAnimation::handOverParameters(TTransitionEffect e, TAnimatableSlide *outgoing) {
    if (!outgoing || !isFixedEffect(e))
        return;
    TGeometryAnimation &effect = effectGeometry(e);
    bool same = true;
    for (int i = 0; i < 4; ++i)
        same = same && effect.mParam[i] == outgoing->GetAnimationParam(i);
    if (same)
        return;
    for (int i = 0; i < 4; ++i)
        effect.mParam[i] = outgoing->GetAnimationParam(i);
    effect.createGeometry(mBox, textureWidthScale(), textureHeightScale(), 0, 0);
}

// ---- drawing the slides ----

bool TSlidesAnimation::anyUseClipPlanes(TAnimatableSlide *a, TAnimatableSlide *b) {
    return (b && b->useClipPlanes()) || (a && a->useClipPlanes());
}

TSlideDrawArgs TSlidesAnimation::outgoingArgs(const Frame &f, TAnimatableSlide *slide) const {
    return {.prevSlide = f.prev,
            .nextSlide = f.next,
            .useClipPlanes = anyUseClipPlanes(f.prev, f.current),
            .gpuNum = f.gpuNum,
            .time = f.time,
            .endTime = slide->GetTimeLength(),
            .screenBox = mBox,
            .ramkaBox = mRamkaBox};
}

bool TSlidesAnimation::drawOutgoing(const Frame &f, TAnimatableSlide *slide) {
    return slide->renderSlide(outgoingArgs(f, slide));
}

// Converts the current slide's time to the next slide's own clock. With the current slide
// beginning at 10, f.time = 6 and the next beginning at 15, the next slide is at 1. Before its
// begin it is held at 0.
TSlideDrawArgs TSlidesAnimation::nextSlideArgs(const Frame &f, TAnimatableSlide *next) const {
    double t = std::max(0.0, f.current->GetBeginTime() + f.time - next->GetBeginTime());
    return {.prevSlide = f.prev,
            .nextSlide = next,
            .useClipPlanes = anyUseClipPlanes(f.current, next),
            .gpuNum = f.gpuNum,
            .time = t,
            .endTime = next->GetTimeLength(),
            .screenBox = mBox,
            .ramkaBox = mRamkaBox};
}

// Nothing to draw counts as success, so the end of the show is not reported as a slide that is
// still loading.
bool TSlidesAnimation::renderNextSlide(const Frame &f, TAnimatableSlide *next) {
    if (!next)
        return true;
    return next->renderSlide(nextSlideArgs(f, next));
}

// A null slide stands for the background, as in the second half of a background variant.
bool TSlidesAnimation::drawOutgoingOrBackground(const Frame &f, TAnimatableSlide *slide) {
    if (slide)
        return drawOutgoing(f, slide);
    renderBackground(f.gpuNum);
    return true;
}

// A null slide means the background here as well: either the first half of a background variant or
// the end of the show.
bool TSlidesAnimation::drawIncomingOrBackground(const Frame &f, TAnimatableSlide *slide) {
    if (slide)
        return renderNextSlide(f, slide);
    renderBackground(f.gpuNum);
    return true;
}

template <typename Draw>
bool TSlidesAnimation::renderToTexture(TTexture &texture, int w, int h, Draw draw) {
    // At least one pixel each way, since a scaled or unset screen size may come to 0.
    mFBO.beforeRenderToTexture(texture, std::max(1, w), std::max(1, h), true);
    // The result is kept until the target has been restored, so a failed draw does not leave later
    // drawing directed at the texture.
    bool result = draw();
    mFBO.afterRenderToTexture(texture);
    return result;
}

void TSlidesAnimation::renderBackground(int aGpuNum) {
    depthOff();
    // Texturing goes off on both units, or a texture left bound would tint the plain colour.
    disableSecondUnit();
    glDisable(GL_TEXTURE_2D);
    if (mBackgroundUse && mBackgroundLayer) {
        choosedBackgroundRender(aGpuNum);
    } else {
        const TVector3 &c = mSlideAnimationBackgroundColor;
        glColor4f(c.x, c.y, c.z, 1);
        glBegin(GL_QUADS);
        glVertex3f(mBox.min.x, mBox.min.y, -5);
        glVertex3f(mBox.max.x, mBox.min.y, -5);
        glVertex3f(mBox.max.x, mBox.max.y, -5);
        glVertex3f(mBox.min.x, mBox.max.y, -5);
        glEnd();
        // The current colour multiplies modulated textures, so it goes back to white for whatever
        // is drawn next.
        glColor4f(1, 1, 1, 1);
    }
    depthOn();
}

// Draws the layer even when it is not loaded yet and reports the state it had before; without a
// chosen layer there is nothing to wait for.
bool TSlidesAnimation::choosedBackgroundRender(int aGpuNum) {
    if (!mBackgroundUse || !mBackgroundLayer)
        return true;
    bool loaded = mBackgroundLayer->wasLoad(0, aGpuNum);
    mBackgroundLayer->updateGeometry(aGpuNum, mBox, 0, 0, 0, 0);
    mBackgroundLayer->render(aGpuNum);
    return loaded;
}

// Lays the effect's mesh, textured with a finished picture, over what is already on screen. The
// update has to come right before the render, because it writes the vertices for progress p. The
// mesh must have been built by prepareEffect or handOverParameters.
void TSlidesAnimation::drawEffect(TTransitionEffect e, TTexture &texture, double p, int aGpuNum) {
    disableSecondUnit();
    bindModulated(texture);
    TGeometryAnimation &effect = effectGeometry(e);
    effect.updateGeometry(aGpuNum, p, mBox, textureWidthScale(), textureHeightScale());
    depthOff();
    effect.render(aGpuNum);
    depthOn();
}

// ---- the frame ----

bool TSlidesAnimation::animation(const TShowFrame &f) {
    TAnimatableSlide *CurrentSlide = f.current;
    const int aGpuNum = f.gpuNum;
    const auto u = transitionRawProgress(f.time, CurrentSlide->GetTimeLength(),
                                         CurrentSlide->GetAnimationLength());
    // No value means the time lies outside the transition, and the slide is drawn alone.
    if (!u)
        return drawOutgoing(f, CurrentSlide);
    const TTransitionKindInfo &info = transitionKindInfo(CurrentSlide->GetAnimation());
    // The last slide has no incoming side even if f.next is set; the null then makes the drawing
    // functions use the background or leave that side out.
    Sides sides{CurrentSlide, f.slideNum + 1 < f.slideCount ? f.next : nullptr};
    double p = mTimeEasing.CallValue(CurrentSlide->GetMode(), CurrentSlide->GetDirection(),
                                     CurrentSlide->GetDirectionMultiNumber(), *u, 0, 1, 0, 1);
    // Building is done in the player's context only, and before the dispatch below, because the
    // drawing functions take the meshes and render textures as ready.
    if (aGpuNum == kPlayerContext) {
        const int n = effectNumber(info, CurrentSlide);
        if (n >= 0)
            prepareEffect(n);
    }
    if (info.isBackgroundVariant()) {
        // These variants run as two transitions, one to the background and one from it. Each half
        // has its own progress, and the side that the background replaces is set to null.
        const TBackgroundHalf half = backgroundHalf(p);
        p = half.progress;
        (half.toBackground ? sides.incoming : sides.outgoing) = nullptr;
        renderBackground(aGpuNum);
    }
    // Other contexts get the outgoing slide without an effect; the render textures and meshes are
    // used in the player's context alone.
    if (aGpuNum != kPlayerContext)
        return drawOutgoing(f, CurrentSlide);
    // The enumeration value is the index, so kDrawings has to keep the order of
    // TTransitionDrawing.
    return (this->*kDrawings[static_cast<size_t>(info.drawing)])(f, info, p, sides);
}

// ---- the frame as flat pictures ----

bool TSlidesAnimation::describe(const TShowFrame &f, TFrameDescription &out) {
    // The result starts out empty, but a later failure can leave part of it filled, so it counts
    // only when true is returned. False means that the frame has to be drawn by animation instead.
    out = TFrameDescription();
    TAnimatableSlide *current = f.current;
    if (f.gpuNum != kPlayerContext || !current ||
        (mBackgroundUse && mBackgroundLayer && !mBackgroundLayer->wasLoad(0, f.gpuNum)))
        return false;
    const auto u =
        transitionRawProgress(f.time, current->GetTimeLength(), current->GetAnimationLength());
    const TTransitionKindInfo *info = u ? &transitionKindInfo(current->GetAnimation()) : nullptr;
    // Outside a transition, or with a kind that changes nothing, the outgoing slide's pictures are
    // the whole frame.
    if (!info || info->drawing == TTransitionDrawing::None)
        return current->describeSlide(outgoingArgs(f, current), out.outgoing);
    if (info->isBackgroundVariant())
        return false;
    TAnimatableSlide *next = f.slideNum + 1 < f.slideCount ? f.next : nullptr;
    const double p = mTimeEasing.CallValue(current->GetMode(), current->GetDirection(),
                                           current->GetDirectionMultiNumber(), *u, 0, 1, 0, 1);
    // Push moves the slides rather than mixing them, so both are described under their own shifts
    // and need no mask.
    if (info->drawing == TTransitionDrawing::Push)
        return describePush(f, *info, p, next, out);
    if (!current->describeSlide(outgoingArgs(f, current), out.outgoing) ||
        !describeIncoming(f, next, out.incoming))
        return false;
    if (info->drawing == TTransitionDrawing::FadeCombine) {
        out.transition.kind = TFlatTransition::Mix;
        out.transition.progress = p;
        return true;
    }
    // From here on the frame is the outgoing side with the incoming side on top through a mask,
    // which is what ThroughIncoming draws. Other kinds cannot be put this way.
    if (info->drawing != TTransitionDrawing::ThroughIncoming)
        return false;
    // The effect takes the outgoing slide's parameters (handOverParameters).
    const std::array<double, 4> params{current->GetAnimationParam(0), current->GetAnimationParam(1),
                                       current->GetAnimationParam(2),
                                       current->GetAnimationParam(3)};
    // The range stands for the seven line effects from Line to FourLine; an effect placed between
    // them in the enumeration would be treated as a line.
    if (info->effect >= E::Line && info->effect <= E::FourLine)
        return describeDiagonalWipe(info->effect, p, params, out.transition);
    // Only the opening circle has a mask form here; CircleClose goes on to the false below.
    if (info->effect == E::Circle)
        return describeOpeningCircle(p, params, out.transition);
    return false;
}

// The incoming slide, or the transition's background colour after the last slide.
bool TSlidesAnimation::describeIncoming(const Frame &f, TAnimatableSlide *next,
                                        std::vector<TFlatPicture> &out) {
    if (next)
        return next->describeSlide(nextSlideArgs(f, next), out);
    // A background layer may hold more than a colour, and there is no flat form for it here.
    if (mBackgroundUse && mBackgroundLayer)
        return false;
    TFlatPicture background;
    background.colour = OpaqueColour(mSlideAnimationBackgroundColor);
    out.push_back(background);
    return true;
}

// Both slides side by side under the pose's shifts, over black.
bool TSlidesAnimation::describePush(const Frame &f, const TTransitionKindInfo &info, double p,
                                    TAnimatableSlide *next, TFrameDescription &out) {
    const TTransitionArea area{mMinX, mMinY, mMaxX, mMaxY, mCenterX, mCenterY, mCenterZ};
    const TTransitionPose pose = transitionPose(info.drawing, info.direction, p, area, {});
    // The shift is on the modelview stack while the slide is described, and it is popped on
    // failure too, so the caller's matrix is left as it was. Both slides are added to the same
    // list.
    auto under = [&](const TMatrix4 &m, TAnimatableSlide *slide, const TSlideDrawArgs &args) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixd(m.data());
        const bool flat = slide->describeSlide(args, out.outgoing);
        glPopMatrix();
        return flat;
    };
    // The conditions run from left to right: the pose is checked before anything is described,
    // then the outgoing slide comes first in the list and the incoming one after it. Without a
    // next slide its place stays empty.
    return !pose.incomingFirst && pose.drawOutgoing && pose.drawIncoming &&
           under(pose.outgoing, f.current, outgoingArgs(f, f.current)) &&
           (!next || under(pose.incoming, next, nextSlideArgs(f, next)));
}

// Where window pixel centres lie across the screen box, 0..1 from its min to its max corner.
bool TSlidesAnimation::screenBoxAxes(TTextureAxis &u, TTextureAxis &v) const {
    // The matrices are read as they are now, since the caller may have changed them after
    // resizeScene stored its own.
    double model[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double x0, y0, x1, y1, depth;
    if (!isUsableBox(mBox) ||
        gluProject(mBox.min.x, mBox.min.y, kEffectZ, model, projection, viewport, &x0, &y0,
                   &depth) != GL_TRUE ||
        gluProject(mBox.max.x, mBox.max.y, kEffectZ, model, projection, viewport, &x1, &y1,
                   &depth) != GL_TRUE ||
        std::abs(x1 - x0) < 1 || std::abs(y1 - y0) < 1)
        return false;
    // The value at pixel i is origin + i * step, with 0.5 for the pixel centre. A box from x = 100
    // to 1100 gives origin -0.0995 and step 0.001, so pixel 100 lies at 0.0005. A box that is
    // mirrored in the window gives a negative step, which works the same way; less than one pixel
    // was refused above.
    u = {(0.5 - x0) / (x1 - x0), 1 / (x1 - x0)};
    v = {(0.5 - y0) / (y1 - y0), 1 / (y1 - y0)};
    return true;
}

// The line effects: the incoming side whole behind each wipe's back diagonal, fading out to the
// front; the wipes of one effect share their time.
bool TSlidesAnimation::describeDiagonalWipe(TTransitionEffect effect, double p,
                                            const std::array<double, 4> &params,
                                            TFlatMask &out) const {
    const double w = params[0];
    std::vector<TGeometryAnimationLine::TWipe> wipes;
    // The wipes are worked out from p and w alone, so no mesh has to be built or updated for this.
    static_cast<const TGeometryAnimationLine &>(*mAnimations[size_t(effectSlot(effect))])
        .wipes(p, w, wipes);
    if (wipes.empty() || !std::isfinite(w) || w < 0)
        return false;
    // The front runs ahead of the back by the soft width w, and the factor w + 1 lets the back
    // reach 1 at the end. With w = 0.5, time 0.6 gives front 0.9 and back 0.4, and time 1 gives
    // 1.5 and 1.
    const double front = (w + 1) * wipes.front().time, back = std::max(front - w, 0.0);
    // Past the middle with the back still at the corner the mesh's corners are not on the ramp.
    if (back == 0 && front >= 0.5 && front != w)
        return false;
    out.kind = TFlatTransition::DiagonalWipe;
    out.inner = back;
    out.outer = front;
    out.corners.clear();
    for (const TGeometryAnimationLine::TWipe &wipe : wipes) {
        // The mask has a single inner and outer value for all its corners, so wipes that differ in
        // time cannot share it.
        if (wipe.time != wipes.front().time)
            return false;
        out.corners.push_back(wipe.corner);
    }
    return screenBoxAxes(out.u, out.v);
}

// The circle effect, opening: a disc of the incoming side with a soft band round it.
bool TSlidesAnimation::describeOpeningCircle(double p, const std::array<double, 4> &params,
                                             TFlatMask &out) const {
    const double w = params[0], cx = params[1], cy = params[2];
    double R = 0;
    // The distance to the farthest corner is the radius at which the circle covers the whole box,
    // wherever its centre lies.
    for (int i = 0; i < 4; ++i) {
        const TVector2 c = mBox.Corner2(i);
        R = std::max(R, std::hypot(double(c.x) - cx, double(c.y) - cy));
    }
    const auto &circle = static_cast<const TGeometryAnimationCircle &>(
        *mAnimations[static_cast<size_t>(effectSlot(E::Circle))]);
    const int sides = circle.mNumPoints - 1;
    if (!std::isfinite(w) || w < 0 || !std::isfinite(R) || !(R > 0) || sides < 2)
        return false;
    // The outer edge is always at R * p, and the disc starts once the band has its full width.
    // With R = 10 and w = 2, p = 0.1 gives no disc and a band of 1, p = 0.6 gives a disc of 4 and
    // a band of 2, and p = 1 a disc of 8 with the band ending at 10.
    const double r = p > w / R ? R * (p - w / R) : 0, band = p > w / R ? w : R * p;
    // The fan's centre is the outline's mean, off the centre by a side's share of the radius:
    // drawn while the disc is smaller than that.
    if (r > 0 && r < 2 * R / (sides + 1))
        return false;
    TTextureAxis u, v;
    if (!screenBoxAxes(u, v))
        return false;
    const double W = double(mBox.max.x) - mBox.min.x, H = double(mBox.max.y) - mBox.min.y;
    // The axes go from shares of the box to scene units counted from the circle's centre, so the
    // length of (u, v) at a pixel can be compared directly with the two radii.
    out = {.kind = TFlatTransition::OpeningCircle,
           .u = {mBox.min.x + u.origin * W - cx, u.step * W},
           .v = {mBox.min.y + v.origin * H - cy, v.step * H},
           .inner = r,
           .outer = r + band,
           .sides = sides};
    return true;
}

bool TSlidesAnimation::drawUnchanged(const Frame &f, const TTransitionKindInfo &, double, Sides) {
    return drawOutgoing(f, f.current);
}

// Scheme A: the outgoing slide stays, the incoming slide shows through the growing shape.
bool TSlidesAnimation::renderNextThroughEffect(const Frame &f, const TTransitionKindInfo &info,
                                               double p, Sides s) {
    const int w = mScreenWidth, h = mScreenHeight;
    // The incoming side is finished in the texture before the screen is touched. If it is not
    // ready the function leaves here, with nothing of this transition drawn over the frame.
    if (!renderToTexture(mFirstRenderTexture, w, h,
                         [&] { return drawIncomingOrBackground(f, s.incoming); }))
        return false;
    // Has to come before drawEffect, which updates and draws the mesh with whatever parameters it
    // holds. The parameters belong to the outgoing slide here as well as in the other schemes.
    handOverParameters(info.effect, s.outgoing);
    bool result = drawOutgoingOrBackground(f, s.outgoing);
    drawEffect(info.effect, mFirstRenderTexture, p, f.gpuNum);
    return result;
}

// Scheme B: the incoming slide is on screen, the outgoing slide leaves through the shape.
bool TSlidesAnimation::renderCurrentThroughEffect(const Frame &f, const TTransitionKindInfo &info,
                                                  double p, Sides s) {
    const int w = mScreenWidth, h = mScreenHeight;
    // The roles are swapped against renderNextThroughEffect: the texture holds the outgoing side,
    // and the incoming one goes straight to the screen.
    if (!renderToTexture(mFirstRenderTexture, w, h,
                         [&] { return drawOutgoingOrBackground(f, s.outgoing); }))
        return false;
    handOverParameters(info.effect, s.outgoing);
    bool result = drawIncomingOrBackground(f, s.incoming);
    drawEffect(info.effect, mFirstRenderTexture, p, f.gpuNum);
    return result;
}

// Scheme C: a full-view plate from one texture and the effect mesh from the other on top.
bool TSlidesAnimation::renderTwoTexturesEffect(const Frame &f, const TTransitionKindInfo &info,
                                               double p, Sides s) {
    TGeometryAnimation &effect = effectGeometry(info.effect);
    // Both directions of the explosion use the same object, so the flag is set on each frame and
    // before the update below.
    if (info.effect == E::Explosion)
        static_cast<TGeometryAnimationExplosion &>(effect).mReverse = info.reverse;
    const int w = mScreenWidth, h = mScreenHeight;
    // Both sides have to be ready, as the plate shows one and the mesh the other; the second is
    // not started when the first fails.
    if (!renderToTexture(mFirstRenderTexture, w, h,
                         [&] { return drawOutgoingOrBackground(f, s.outgoing); }) ||
        !renderToTexture(mSecondRenderTexture, w, h,
                         [&] { return drawIncomingOrBackground(f, s.incoming); }))
        return false;
    handOverParameters(info.effect, s.outgoing);
    const bool reverse = info.reverse;
    depthOff();
    disableSecondUnit();
    // Forward, the plate shows the incoming side and the mesh carries the outgoing one away. In
    // reverse the plate shows the outgoing side and the mesh brings the incoming one in.
    bindModulated(reverse ? mFirstRenderTexture : mSecondRenderTexture);
    TGeometryAnimation &plate = effectGeometry(E::Alpha);
    plate.updateGeometry(f.gpuNum, p, mBox, textureWidthScale(), textureHeightScale());
    plate.render(f.gpuNum);
    disableSecondUnit();
    bindModulated(reverse ? mSecondRenderTexture : mFirstRenderTexture);
    effect.updateGeometry(f.gpuNum, p, mBox, textureWidthScale(), textureHeightScale());
    effect.render(f.gpuNum);
    depthOn();
    return true;
}

bool TSlidesAnimation::drawFadeCombine(const Frame &f, const TTransitionKindInfo &, double p,
                                       Sides s) {
    // An incoming slide that is one opaque picture over the whole view is laid straight over
    // the outgoing one with weight p: the same mix without a picture of either side.
    if (s.outgoing && s.incoming && GLExt.glBlendColor) {
        TSlideDrawArgs incoming = nextSlideArgs(f, s.incoming);
        // The weight has to be a constant for the whole picture, which needs glBlendColor. The
        // outgoing slide must be drawn first because the incoming one is mixed with what is on
        // screen: p = 0.3 gives 0.3 of the incoming and 0.7 of the outgoing.
        if (s.incoming->coveredByOneLayer(incoming)) {
            const bool result = drawOutgoing(f, s.outgoing);
            incoming.fadeWeight = p;
            // renderSlide stands on the left so that it runs even when the outgoing slide reported
            // false.
            return s.incoming->renderSlide(incoming) && result;
        }
        // The same the other way round: the incoming slide whole, the outgoing photo over it.
        TSlideDrawArgs outgoing = outgoingArgs(f, s.outgoing);
        if (s.outgoing->coveredByOneLayer(outgoing)) {
            const bool result = s.incoming->renderSlide(incoming);
            // With the incoming slide underneath, the one on top gets the remaining weight, so p =
            // 0.3 again gives 0.7 of the outgoing slide.
            outgoing.fadeWeight = 1 - p;
            return s.outgoing->renderSlide(outgoing) && result;
        }
    }
    const int w = mScreenWidth, h = mScreenHeight;
    if (!renderToTexture(mFirstRenderTexture, w, h,
                         [&] { return drawOutgoingOrBackground(f, s.outgoing); }) ||
        !renderToTexture(mSecondRenderTexture, w, h,
                         [&] { return drawIncomingOrBackground(f, s.incoming); }))
        return false;
    const double tw = textureWidthScale(), th = textureHeightScale();
    TGeometryAnimation &quad = effectGeometry(E::Alpha);
    // Both units address their render texture alike.
    quad.createGeometry(mBox, tw, th, tw, th);
    depthOff();
    activeUnit(GL_TEXTURE0_ARB);
    // Unit 0 passes the outgoing picture on unchanged, and replacing keeps the quad's vertex
    // colours out of the mix.
    mFirstRenderTexture.bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    activeUnit(GL_TEXTURE1_ARB);
    mSecondRenderTexture.bind();
    // All four components hold p because the colour part of the combiner reads the constant's
    // colour and the alpha part its alpha.
    const GLfloat mix[4] = {float(p), float(p), float(p), float(p)};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, mix);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_INTERPOLATE_ARB);
    // Interpolation gives source 0 * source 2 + source 1 * (1 - source 2), so here incoming * p +
    // outgoing * (1 - p). Swapping the first two would run the fade backwards.
    const GLenum sources[3] = {GL_TEXTURE, GL_PREVIOUS_ARB, GL_CONSTANT_ARB};
    for (int i = 0; i < 3; ++i) {
        // The source and operand enumerants for the arguments 0, 1 and 2 are consecutive, so
        // adding i selects the argument.
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB + i, sources[i]);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB + i, sources[i]);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB + i, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB + i, GL_SRC_ALPHA);
    }
    quad.render(f.gpuNum);
    // Unit 1 goes back to modulation and is switched off while it is still the active one; only
    // then does unit 0 become active again, as the drawing code expects.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    activeUnit(GL_TEXTURE0_ARB);
    // The layers drawn next tint their textures with their vertex colours.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    depthOn();
    return true;
}

bool TSlidesAnimation::drawMaskWipe(const Frame &f, const TTransitionKindInfo &, double p,
                                    Sides s) {
    const int g = f.current->GetGradientNum();
    const TID id = getMaskId(g, 0);
    // Until the mask is ready the outgoing slide stays on screen alone, rather than showing a wipe
    // without its shape.
    if (id.empty() || !mMaskCache || !mMaskCache->wasLoad(0, id)) {
        if (g >= 0 && g < maskCount() && id.empty())
            glDisable(GL_TEXTURE_2D);
        return drawOutgoing(f, f.current);
    }
    const int w = mScreenWidth, h = mScreenHeight;
    if (!renderToTexture(mFirstRenderTexture, w, h,
                         [&] { return drawIncomingOrBackground(f, s.incoming); }))
        return false;
    // The outgoing side covers the screen first; the masked picture drawn over it then shows only
    // where its alpha lets it.
    bool result = drawOutgoingOrBackground(f, s.outgoing);
    activeUnit(GL_TEXTURE0_ARB);
    mFirstRenderTexture.bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    activeUnit(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    mMaskCache->bind(0, id);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    // The colour comes through from unit 0 unchanged, so the mask affects nothing but the alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    // Mask alpha minus (1 - 2p), then plus (2p - 1): the brightest parts reveal first.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, p < 0.5 ? GL_SUBTRACT_ARB : GL_ADD);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    // The second argument is the vertex alpha, which the mesh update has to set for this p. For
    // mask alpha 0.7, p = 0.25 gives 0.7 - 0.5 = 0.2, and p = 0.75 gives 0.7 + 0.5, clamped to 1.
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
    depthOff();
    // This slot exists and is built because animation called prepareEffect for the same mask in
    // this frame.
    TGeometryAnimation &effect = *mAnimations[maskEffectSlot(g)];
    effect.updateGeometry(f.gpuNum, p, mBox, textureWidthScale(), textureHeightScale());
    effect.render(f.gpuNum);
    depthOn();
    // Both units must leave the combiner setup; unit 1 is reset and switched off first, then unit
    // 0 returns to modulation for the next layers.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    activeUnit(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    return result;
}

bool TSlidesAnimation::drawBlur(const Frame &f, const TTransitionKindInfo &, double p, Sides s) {
    const bool firstHalf = p < 0.5;
    const double scale = blurRenderScale(p);
    const int w = std::max(1, Trunc(mScreenWidth * scale));
    const int h = std::max(1, Trunc(mScreenHeight * scale));
    // The slides change over at p = 0.5, and only one of them is drawn per frame, into a picture
    // of reduced size that is then stretched over the view. A false result is passed on, but the
    // picture is still drawn.
    bool result = renderToTexture(mFirstRenderTexture, w, h, [&] {
        if (firstHalf)
            return s.outgoing ? drawOutgoing(f, s.outgoing) : true;
        return renderNextSlide(f, s.incoming);
    });
    // Rises to 0.5 in the middle and falls again: p = 0.3 gives 0.3, and p = 0.8 gives 0.2.
    const double q = firstHalf ? p : 1 - p;
    disableSecondUnit();
    bindModulated(mFirstRenderTexture);
    auto &blur = static_cast<TGeometryAnimationBlur &>(effectGeometry(E::Blur));
    // The margin grows with the blur: the picture starts 2 * q texels in, and its size below is
    // cut by 4 * q. With q = 0.5 that is a start at 1 and a size of w - 2. Both are divided by the
    // full texture size to give coordinates.
    blur.mBeginTw = static_cast<float>(2 * q / mScreenWidth2);
    blur.mBeginTh = static_cast<float>(2 * q / mScreenHeight2);
    blur.updateGeometry(f.gpuNum, p, mBox, (w - 4 * q) / mScreenWidth2,
                        (h - 4 * q) / mScreenHeight2);
    blur.render(f.gpuNum);
    return result;
}

bool TSlidesAnimation::drawPose(const Frame &f, const TTransitionKindInfo &info, double p,
                                Sides s) {
    TTransitionArea area{mMinX, mMinY, mMaxX, mMaxY, mCenterX, mCenterY, mCenterZ};
    TTransition3DSizes sizes{m3DBarabanAngle,   m3DBarabanRadius, m3DBarabanRadiusY,
                             m3DBarabanRadiusZ, m3DMoveRadius,    m3DMoveRadiusY};
    // The pose holds a matrix for each side, which sides are visible and which one is drawn first;
    // everything below only carries it out.
    const TTransitionPose pose = transitionPose(info.drawing, info.direction, p, area, sizes);
    bool result = true;
    auto drawUnder = [&](const TMatrix4 &m, auto draw) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixd(m.data());
        // draw() stands on the left so that the second slide is drawn even when the first reported
        // false. The matrix is popped in either case.
        result = draw() && result;
        glPopMatrix();
    };
    auto outgoing = [&] {
        if (s.outgoing && pose.drawOutgoing)
            drawUnder(pose.outgoing, [&] { return drawOutgoing(f, s.outgoing); });
    };
    auto incoming = [&] {
        if (s.incoming && pose.drawIncoming)
            drawUnder(pose.incoming, [&] { return renderNextSlide(f, s.incoming); });
    };
    // The order matters where the slides overlap, since the later one is drawn over the earlier
    // one.
    if (pose.incomingFirst) {
        incoming();
        outgoing();
    } else {
        outgoing();
        incoming();
    }
    return result;
}

// Fades by the slides' own alpha, without render textures. With ordinary blending p = 0.5 shows
// half of the incoming slide, a quarter of the outgoing one and a quarter of what lies behind, so
// unlike drawFadeCombine the background shows through.
bool TSlidesAnimation::drawFadeAlpha(const Frame &f, const TTransitionKindInfo &, double p,
                                     Sides s) {
    bool result = true;
    if (s.outgoing) {
        s.outgoing->SetGlobalAlpha(1 - p);
        result = drawOutgoing(f, s.outgoing);
        // The slide object lives on after this frame, so its alpha goes back to 1 whether or not
        // the draw succeeded; otherwise it would stay faded when drawn elsewhere.
        s.outgoing->SetGlobalAlpha(1);
    }
    if (s.incoming) {
        s.incoming->SetGlobalAlpha(p);
        // Drawn even when the outgoing slide reported false, so both slides get their chance in
        // each frame.
        result = renderNextSlide(f, s.incoming) && result;
        s.incoming->SetGlobalAlpha(1);
    }
    return result;
}

bool TSlidesAnimation::drawTemplateSlide(const Frame &f, const TTransitionKindInfo &, double,
                                         Sides s) {
    // The outgoing slide draws this transition by itself, so the incoming side is not used, and
    // without an outgoing slide only the background is left.
    if (!s.outgoing) {
        renderBackground(f.gpuNum);
        return true;
    }
    // The slide gets its own time and length, not the eased progress.
    s.outgoing->renderTransitionSlide({.useClipPlanes = anyUseClipPlanes(f.prev, f.current),
                                       .gpuNum = f.gpuNum,
                                       .time = f.time,
                                       .endTime = s.outgoing->GetTimeLength(),
                                       .screenBox = mBox,
                                       .ramkaBox = mRamkaBox});
    return true;
}
