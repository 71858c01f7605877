/*
 * Builds a picture as nested rings of one outline, keeps their scale and colour in step with the
 * key frames, and draws them with a soft, fading rim. createGeometry must come first: it lays out
 * the rings and puts the meshes in the pools of both GPUs. updateGeometry then decides per GPU
 * whether something changed, rescales and recolours the shared meshes and uploads them. The
 * drawing and measuring methods read the lastUsed values recorded by that update, so they agree
 * with what the pool holds. The reflection reruns the same update with temporary alpha values.
 */
#include "layers/LayerImage.h"
#include "layers/LayerKeyProviders.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/gpu/SceneCamera.h"
#include "engine/show/LayerKinds.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/texturecache/TextureKeys.h"
#include "engine/texturecache/VideoSources.h"
#include "layers/EffectsAndCropData.h"

namespace {

constexpr uint32_t stripType = TGeometryContainer::TypeTriangleStrip;

// Zero, infinity and NaN give 1, so a ring scaled by the result falls on the outline itself
// instead of at infinity. A rim factor of 1.25 gives 0.8.
double safeInverse(double value) { return value != 0 && std::isfinite(value) ? 1 / value : 1; }

// Window positions of layer-local points under the current matrices; False when one lies
// outside the depth range (behind the eye).
bool projectCorners(const double (&local)[4][3], double (&window)[4][2]) {
    // The matrices are read back from GL, so the caller must have the layer's transform applied,
    // as between beforeRender and afterRender.
    double model[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int i = 0; i < 4; ++i) {
        double depth = 0;
        // gluProject gives depth 0 at the near plane and 1 at the far one. The early return leaves
        // the remaining window entries unset, so they may be read only after true.
        if (gluProject(local[i][0], local[i][1], local[i][2], model, projection, viewport,
                       &window[i][0], &window[i][1], &depth) != GL_TRUE ||
            depth < 0 || depth > 1)
            return false;
    }
    return true;
}

// Every corner of the viewport lies inside the convex quad (corners in order round it).
bool quadCoversViewport(const double (&quad)[4][2]) {
    // The viewport is in the same window pixels that gluProject returns, with y growing upward, so
    // the two can be compared directly.
    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double corners[4][2] = {
        {double(viewport[0]), double(viewport[1])},
        {double(viewport[0] + viewport[2]), double(viewport[1])},
        {double(viewport[0] + viewport[2]), double(viewport[1] + viewport[3])},
        {double(viewport[0]), double(viewport[1] + viewport[3])}};
    // A point is inside a convex quad when it lies on the same side of all four edges. The sign
    // starts afresh for each viewport corner, so either winding is accepted, and a mirrored layer
    // needs no special case.
    for (const auto &p : corners) {
        int sign = 0;
        for (int i = 0; i < 4; ++i) {
            const auto &a = quad[i], &b = quad[(i + 1) % 4];
            // Positive on one side of the edge, negative on the other. For the edge from (0,0) to
            // (10,0), the point (5,3) gives 10 * 3 - 0 * 5 = 30 and the point (5,-3) gives -30.
            const double cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
            const int side = cross > 1e-6 ? 1 : cross < -1e-6 ? -1 : 0;
            if (side == 0)
                continue; // on the edge counts as inside
            if (sign != 0 && side != sign)
                return false;
            sign = side;
        }
    }
    return true;
}

// These four minification filters read the smaller mip levels. GL_LINEAR and GL_NEAREST sample
// level 0 alone, so for them there is no choice of level to make.
bool isMipmapFilter(uint32_t filter) {
    return filter == GL_LINEAR_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_NEAREST ||
           filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_NEAREST_MIPMAP_NEAREST;
}

TCustomVertex outlinePoint(double x, double y, double z, const TLayer &layer,
                           const TVector3 &color) {
    TCustomVertex v{};
    v.position = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    v.normal = {0, 0, -1};
    // Turns a position between -pw and pw into 0 to 1, then into the part of the texture the
    // picture occupies. With pw 2, w 0.75 and x 1 the fraction is 3 / 4 and the coordinate 0.5625.
    // A side of no length gives 0 instead of a division by zero.
    const double fx = layer.pw > 0 ? (x + layer.pw) / (2 * layer.pw) : 0;
    const double fy = layer.ph > 0 ? (y + layer.ph) / (2 * layer.ph) : 0;
    v.texCoord = {static_cast<float>(fx * layer.w), static_cast<float>(fy * layer.h)};
    v.texCoord2 = {static_cast<float>(fx * layer.wm), static_cast<float>(fy * layer.hm)};
    v.color = {color.x, color.y, color.z, 1};
    return v;
}

// The first texture coordinates moved into the background texture.
std::vector<TCustomVertex> withBackgroundCoords(std::vector<TCustomVertex> outline,
                                                const TLayer &layer) {
    // Dividing by w undoes the picture's own fraction and multiplying by wb applies the
    // background's. With w 0.5 and wb 1 the factor is 2, so 0.25 becomes 0.5. The outline came in
    // by value, so the caller's copy keeps the picture's coordinates.
    const double sx = layer.w > 0 ? layer.wb / layer.w : 0;
    const double sy = layer.h > 0 ? layer.hb / layer.h : 0;
    for (auto &v : outline) {
        v.texCoord.x = static_cast<float>(v.texCoord.x * sx);
        v.texCoord.y = static_cast<float>(v.texCoord.y * sy);
    }
    return outline;
}

void drawBatch(int aGpuNum, const TGeometryBatch &batch) {
    if (batch.isValid())
        GeometryContainers[aGpuNum].Render(batch);
}

} // namespace

TLayerImage::TLayerImage() {
    numPoints = 100;
    radius3 = 0.05;
    mOpaqueIndices = 0;
    mOpaqueShadowIndices = 0;
    mSaveProportion = true;
    name = "image";
    // Key frame 0 must already exist when this constructor body runs; its alpha of 1 makes a new
    // picture opaque.
    mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueAlpha] = 1.0;
    for (TGeometryBatch *b :
         {&mDirkaBatch, &mBackgroundBatch, &mBorderBatch, &mShadowBatch, &mBackgroundShadowBatch})
        initBatch(*b);
}

// Derived kinds override this, so that a layer known only as a TLayer yields an object of its own
// kind.
std::unique_ptr<TLayer> TLayerImage::Allocate() const { return std::make_unique<TLayerImage>(); }

void TLayerImage::Copy(const TLayer &el, bool ReleaseOldTexture) {
    // The cast stands before any assignment, so a source of the wrong kind throws while this layer
    // is still unchanged.
    const auto &source = dynamic_cast<const TLayerImage &>(el); // std::bad_cast otherwise
    TLayer::Copy(el, ReleaseOldTexture);
    mTextureId = source.mTextureId;
    mUnreadTexture = source.mUnreadTexture;
    mMaskId = source.mMaskId;
    mBackgroundId = source.mBackgroundId;
    mColor = source.mColor;
    GroupID = source.GroupID;
    mWasSmoothing = source.mWasSmoothing;
}

// The result tells whether the caches gave back a texture id. Sizes and region are overwritten
// either way, so a failed load does not keep those of the previous picture.
bool TLayerImage::loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                            uint32_t aWrap, uint32_t aBytesType) {
    TTextureSize size;
    mTextureId = LoadTextureInBothCaches(aPath,
                                         {.minFilter = aMinFilter,
                                          .magFilter = aMagFilter,
                                          .wrap = aWrap,
                                          .bytesType = aBytesType,
                                          .format = GL_RGBA},
                                         size);
    // Negative sizes become 0 before the conversion; as unsigned values they would turn into huge
    // widths.
    mWidth = static_cast<uint32_t>(std::max(size.width, 0));
    mHeight = static_cast<uint32_t>(std::max(size.height, 0));
    mWidth2 = static_cast<uint32_t>(std::max(size.width2, 0));
    mHeight2 = static_cast<uint32_t>(std::max(size.height2, 0));
    // The region goes back to the whole picture, so values set before the load are lost.
    mBeginX = 0;
    mBeginY = 0;
    mEndX = static_cast<float>(mWidth);
    mEndY = static_cast<float>(mHeight);
    // The path is kept only when the load failed; a later success clears it again.
    mUnreadTexture = mTextureId.empty() ? aPath : std::string();
    return !mTextureId.empty();
}

// Works on whichever texture unit is active. On false, texturing is off on that unit and the
// geometry is drawn in its vertex colours. With an empty id wasLoad is not written, so the caller
// must initialise it.
bool TLayerImage::BindTexture(int aGpuNum, bool &wasLoad) {
    if (mTextureId.empty()) {
        glDisable(GL_TEXTURE_2D);
        return false;
    }
    TTextureContainerGroup &cache = TextureContainerGroups[aGpuNum];
    // Asked before bind, so the answer describes the cache as it stood before this call.
    wasLoad = cache.wasLoad(mTextureId);
    if (!cache.bind(mTextureId)) {
        glDisable(GL_TEXTURE_2D);
        return false;
    }
    glEnable(GL_TEXTURE_2D);
    return true;
}

// Requests the load as well as reporting it. The loop stops at the first texture that is not
// ready, so the ones after it are requested only in a later call; a layer without textures is
// ready at once.
bool TLayerImage::wasLoad(double, int aGpuNum) {
    for (const TID *id : {&mTextureId, &mMaskId, &mBackgroundId}) {
        if (!id->empty() && !TextureContainerGroups[aGpuNum].load(*id, aGpuNum))
            return false;
    }
    return true;
}

// Unlike wasLoad this only asks and starts no load. It names the first absent texture in the order
// picture, mask, background, and an empty string means that none is absent.
std::string TLayerImage::missingSource(int aGpuNum) {
    for (const TID *id : {&mTextureId, &mMaskId, &mBackgroundId}) {
        if (!id->empty() && !TextureContainerGroups[aGpuNum].wasLoad(*id))
            return TextureKeySourceFile(TextureContainerGroups[aGpuNum].getPath(*id));
    }
    return {};
}

void TLayerImage::AddRef(int aGpuNum) {
    // The render target of a nested slide first: it holds a whole framebuffer.
    TextureContainerGroups[aGpuNum].GetFrameRenderer().AddRef(mFrameRenderer[aGpuNum]);
    for (const TID *id : {&mTextureId, &mMaskId, &mBackgroundId})
        if (!id->empty())
            TextureContainerGroups[aGpuNum].AddRef(*id);
}

// Must mirror AddRef for the same GPU. The ids are read anew here, so replacing one between the
// two calls would release a texture that was not counted and leave the old one counted.
void TLayerImage::Release(int aGpuNum) {
    TextureContainerGroups[aGpuNum].GetFrameRenderer().Release(mFrameRenderer[aGpuNum]);
    for (const TID *id : {&mTextureId, &mMaskId, &mBackgroundId})
        if (!id->empty())
            TextureContainerGroups[aGpuNum].Release(*id);
}

bool TLayerImage::isTransparent() {
    // The comparison is exact: an alpha of 0.999 already counts as transparent.
    if (GetKeyFrameValue(KeyFrameValueAlpha) * mGlobalAlpha != 1)
        return true;
    // With full alpha the texture decides; a layer without one is a plain colour and counts as
    // opaque.
    if (!mTextureId.empty())
        return TTextureContainerGroup::getTransparent(mTextureId.group);
    return false;
}

void TLayerImage::createGeometry(bool /*aFirstLoad*/) {
    init(true);
    const double z0 = z;
    // Two points a side are just the corners, 4 in all. With a reflection eight a side give 8 + 7
    // + 7 + 6 = 28, so the reflection's alpha gradient has vertices along the sides to fall on.
    const int k = mReflection ? 8 : 2;
    std::vector<TCustomVertex> rectangle;
    // Points run from index from up to, but not including, to. A side starting at 1 skips the
    // corner that the side before it has already pushed, since a duplicate would add an empty
    // segment to each ring.
    auto along = [&](double x0, double y0, double x1, double y1, int from, int to) {
        for (int i = from; i < to; ++i) {
            const double f = static_cast<double>(i) / (k - 1);
            rectangle.push_back(
                outlinePoint(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, z0, *this, mColor));
        }
    };
    along(-pw, -ph, pw, -ph, 0, k);     // top, left to right
    along(pw, -ph, pw, ph, 1, k);       // right, downward
    along(pw, ph, -pw, ph, 1, k);       // bottom, right to left
    along(-pw, ph, -pw, -ph, 1, k - 1); // left, upward, without its ends

    std::vector<TCustomVertex> rounded;
    const double r = radius3;
    for (int j = 0; j < numPoints; ++j) {
        // One full turn in numPoints steps: with 100 points the step is 2 * pi / 99, so the last
        // angle closes the circle. The max avoids dividing by zero for a single point.
        const double a = j * 2 * std::numbers::pi / std::max(numPoints - 1, 1);
        double sx = -(pw - r), sy = -(ph - r);
        // Each quarter of the points turns round its own corner centre: top right, bottom right,
        // bottom left, then top left. The straight sides need no points, as they arise between the
        // last point of one arc and the first of the next.
        if (j < numPoints / 4) {
            sx = pw - r;
        } else if (j < numPoints / 2) {
            sx = pw - r;
            sy = ph - r;
        } else if (j < 3 * numPoints / 4) {
            sy = ph - r;
        }
        rounded.push_back(
            outlinePoint(r * std::sin(a) + sx, -r * std::cos(a) + sy, z0, *this, mColor));
    }
    // These are the distances between the arc centres, not radii: with pw 1 and r 0.05, radius1 is
    // 1.9.
    radius1 = 2 * (pw - r);
    radius2 = 2 * (ph - r);
    // The rings must exist before placeInPools, which takes the meshes as they are at that moment.
    buildRings(rectangle, rounded);
    placeInPools();
    mWasCreate = true;
    // Both GPUs are marked, so each one's next update uploads the new meshes even if no key frame
    // value changed.
    mUpdateAfterCreate = {true, true};
}

// Each list below holds the factors by which the outline is scaled, one per ring. They are
// starting values, most of which updateRings sets again for the current rim; a factor of 0 shrinks
// a ring to the centre, which turns the first band into a filled area.
void TLayerImage::buildRings(const std::vector<TCustomVertex> &rectangle,
                             const std::vector<TCustomVertex> &rounded) {
    const double contur = GetKeyFrameValue(KeyFrameValueContur);
    const double shadowContur = GetKeyFrameValue(KeyFrameValueShadowContur);
    const double border = GetKeyFrameValue(KeyFrameValueBorder);
    const double ic = safeInverse(contur), isc = safeInverse(shadowContur);
    const auto rectangleBg = withBackgroundCoords(rectangle, *this);
    const auto roundedBg = withBackgroundCoords(rounded, *this);
    const double dirka[] = {0, 1, ic};
    const double background[] = {0, ic};
    const double borderRings[] = {ic, 1, border * ic, border};
    const double shadow[] = {0, isc, 1};
    const double outline[] = {ic, 1};
    mGeomDirka.createRings(rectangle, dirka);
    mGeomBackground.createRings(rectangleBg, background);
    mGeomBorder.createRings(rectangle, borderRings);
    // Without a shadow only the outlines are kept: the rings of a hundred-point outline cost a
    // layer and both pools about a hundred kilobytes, and most pictures never cast one.
    const std::span<const double> shadowRings =
        castsShadow() ? std::span<const double>(shadow) : std::span<const double>();
    mGeomShadow.createRings(rounded, shadowRings);
    mGeomBackgroundShadow.createRings(roundedBg, shadowRings);
    geom.createRings(rectangle, outline);
    CalcAABB();
}

// Looks at the key frames too, because a shadow may appear only later in the animation: strength 0
// now and 0.5 in the second key frame still needs the rings.
bool TLayerImage::castsShadow() const {
    if (GetKeyFrameValue(KeyFrameValueShadowColorW) > 0)
        return true;
    for (int i = 0; i < mKeyFrames.Count(); ++i)
        if (mKeyFrames.GetItems(i)->KeyFrameValue[KeyFrameValueShadowColorW] > 0)
            return true;
    return false;
}

// A shadow that appears after the geometry was built (its key frames were edited) gets its rings
// from the kept outlines, placed in both pools as createGeometry places them.
void TLayerImage::buildShadowRingsWhenShown() {
    // Nothing to do when the rings exist, when createGeometry has left no outline to build them
    // from, or while the shadow's strength is still 0.
    if (!mGeomShadow.vertices.empty() || mGeomShadow.beginVertices.empty() ||
        GetKeyFrameValue(KeyFrameValueShadowColorW) <= 0)
        return;
    const double shadow[] = {0, safeInverse(GetKeyFrameValue(KeyFrameValueShadowContur)), 1};
    for (TGeometry *mesh : {&mGeomShadow, &mGeomBackgroundShadow}) {
        // A copy, because createRings is called on the very mesh that owns beginVertices and would
        // otherwise get its own storage as input.
        const std::vector<TCustomVertex> outline = mesh->beginVertices;
        mesh->createRings(outline, shadow);
    }
    PlaceInBothPools(mShadowBatch, mGeomShadow, stripType);
    PlaceInBothPools(mBackgroundShadowBatch, mGeomBackgroundShadow, stripType);
    // The new rings have neither the current scale nor colours, so both GPUs must run updateRings.
    mUpdateAfterCreate = {true, true};
}

// The meshes are shared but each GPU draws from its own pool, so each mesh needs a place in both.
void TLayerImage::placeInPools() {
    PlaceInBothPools(mDirkaBatch, mGeomDirka, stripType);
    PlaceInBothPools(mBackgroundBatch, mGeomBackground, stripType);
    PlaceInBothPools(mBorderBatch, mGeomBorder, stripType);
    PlaceInBothPools(mShadowBatch, mGeomShadow, stripType);
    PlaceInBothPools(mBackgroundShadowBatch, mGeomBackgroundShadow, stripType);
}

// Asking changes the answer: the flag is cleared and the compared values are stored, so a second
// call with the same input returns false. A caller that gets true must do the rebuild, or the
// change is lost for that GPU.
bool TLayerImage::needsRebuild(int g, double c, double s) {
    bool rebuild = mUpdateAfterCreate[g];
    mUpdateAfterCreate[g] = false;
    for (int id = 0; id < SizeOfKeyFrameState; ++id) {
        const auto value = static_cast<TKeyFrameValues>(id);
        // The rim is left out because updateGeometry stores a computed factor in its slot, not the
        // key frame's value. Comparing the two here could report a change each time; the line
        // after the loop compares factor with factor.
        if (value != KeyFrameValueContur && IsKeyFrameValueNew(value, g))
            rebuild = true;
    }
    if (lastUsed(KeyFrameValueContur, g) != c)
        rebuild = true;
    const double alpha = GetKeyFrameValue(KeyFrameValueAlpha) * mGlobalAlpha;
    // These are not key frame values, so the loop above cannot notice them. The mirror value
    // matters because renderReflection changes it between two updates of the same frame.
    if (mLastAlpha[g] != alpha || mLastMirror[g] != mAlphaMirror ||
        mLastCenterPosX[g] != mCenterPosX || mLastCenterPosY[g] != mCenterPosY ||
        mWasSmoothing != s)
        rebuild = true;
    mLastAlpha[g] = alpha;
    mLastMirror[g] = mAlphaMirror;
    mLastCenterPosX[g] = mCenterPosX;
    mLastCenterPosY[g] = mCenterPosY;
    mWasSmoothing = s;
    return rebuild;
}

void TLayerImage::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime,
                                 float aBeginTime, float aEndTime, float /*aBeginAnimationTime*/) {
    if (!mWasCreate || !IsRenderContext(aGpuNum))
        return;
    // Must come before needsRebuild, since new shadow rings set the flag that is read there.
    buildShadowRingsWhenShown();
    mScreenAabb = screenBox;
    double s = 3;
    correctSmoothing(s, aTime, aBeginTime, aEndTime);
    const double SW = screenBox.max.x - screenBox.min.x, SH = screenBox.max.y - screenBox.min.y;
    const double WW = WindowWidths[aGpuNum].load(), WH = WindowHeights[aGpuNum].load();
    const double LW = GetKeyFrameValue(KeyFrameValueScaleX) * (aabb.max.x - aabb.min.x);
    const double LH = GetKeyFrameValue(KeyFrameValueScaleY) * (aabb.max.y - aabb.min.y);
    // The rim factor is 1 plus s over the layer's size in pixels, taken for the axis that needs
    // more. With a screen box 2 wide, a window of 1000 pixels and a layer 1 wide, the layer covers
    // 500 pixels, and s = 3 gives 1 + 6 / 1000 = 1.006, about 1.5 pixels on each side.
    double e = std::max(1 + SW * s / (WW * LW), 1 + SH * s / (WH * LH));
    // A layer or window of no size gives infinity or NaN, and a negative scale can give less than
    // 1. Each falls back to 1, which means no rim.
    if (!std::isfinite(e) || e < 1)
        e = 1;
    const double c1 = blur ? e : 1;
    // With a mask the picture's own rim is switched off, while c1 keeps the rim for the border and
    // for the rings placed by the mask.
    const double c = blur && mMaskId.empty() ? e : 1;
    if (!needsRebuild(aGpuNum, c, s))
        return;
    for (int id = 0; id < KeyFrameValueSlots; ++id)
        UpdateOldValue(static_cast<TKeyFrameValues>(id), aGpuNum);
    // Must follow the loop, which writes this slot too. In the other order the factor would be
    // overwritten and needsRebuild would compare the next one with the wrong value.
    SetKeyFrameOldValue(KeyFrameValueContur, aGpuNum, c);
    updateRings(aGpuNum, e, c, c1);
}

// Looks at all key frames instead of the current values, so the body keeps one ring layout through
// the whole animation, even at a moment when the mask passes through the centre.
bool TLayerImage::maskOffCentre() const {
    for (int i = 0; i < mKeyFrames.Count(); ++i) {
        const auto &v = mKeyFrames.GetItems(i)->KeyFrameValue;
        if (v[KeyFrameValueMaskPosX] != 0.5 || v[KeyFrameValueMaskPosY] != 0.5 ||
            v[KeyFrameValueMaskScaleX] != 1 || v[KeyFrameValueMaskScaleY] != 1)
            return true;
    }
    return false;
}

// Takes the values that updateGeometry has just recorded for this GPU. e is the full rim factor, c
// the one for the body and c1 the one for the border. The meshes are shared between the GPUs and
// hold the state of whichever was updated last; only the pool copies differ.
void TLayerImage::updateRings(int g, double e, double c, double c1) {
    const double A = lastUsed(KeyFrameValueAlpha, g) * mGlobalAlpha;
    const double Ai = A * lastUsed(KeyFrameValueAlphaImage, g);
    const double B = lastUsed(KeyFrameValueBorder, g);
    const double SC = lastUsed(KeyFrameValueShadowContur, g);
    const double mx = lastUsed(KeyFrameValueMaskPosX, g), my = lastUsed(KeyFrameValueMaskPosY, g);
    const double sx = lastUsed(KeyFrameValueMaskScaleX, g);
    const double sy = lastUsed(KeyFrameValueMaskScaleY, g);
    const double SX = lastUsed(KeyFrameValueScaleX, g), SY = lastUsed(KeyFrameValueScaleY, g);
    const double ic = safeInverse(c), ic1 = safeInverse(c1), isc = safeInverse(SC);

    geom.ChangeRingScale(0, ic);
    mGeomShadow.ChangeRingScale(0, 0);
    mGeomShadow.ChangeRingScale(1, isc);
    mGeomDirka.ChangeRingScale(1, ic);
    mGeomDirka.ChangeRingScale(2, 1);
    mGeomBackground.ChangeRingScale(1, ic);
    mGeomBackgroundShadow.ChangeRingScale(1, isc);
    mGeomBorder.ChangeRingScale(0, ic1);

    mGeomBorder.ChangeRingScale(1, 1);
    if (B > 1) {
        if (isPictureKind() && mHeight > 0 && SY != 0) {
            // B widens the picture across, and this finds the vertical factor that adds the same
            // thickness. For 1600 by 800 at equal scales and B = 1.1 it is 0.1 * 1600 / 800 + 1 =
            // 1.2: 160 more across and 160 more down.
            const double evenY = (B - 1) * mWidth * SX / (mHeight * SY) + 1;
            // Ring 2 is where the border starts to fade. The max keeps it from sinking inside the
            // picture's outline when the border is thinner than the rim: B = 1.002 with ic1 =
            // 0.994 would give 0.996.
            mGeomBorder.ChangeRingScale(2, std::max(1.0, B * ic1), std::max(1.0, evenY * ic1));
            mGeomBorder.ChangeRingScale(3, B, evenY);
        } else {
            mGeomBorder.ChangeRingScale(2, B * ic1);
            mGeomBorder.ChangeRingScale(3, B);
        }
    } else {
        // Without a border both outer rings fall back onto ring 0. renderBody tests the same value
        // and does not draw the batch then.
        mGeomBorder.ChangeRingScale(2, ic1);
        mGeomBorder.ChangeRingScale(3, ic1);
    }

    geom.ChangeRingPos(0, mx, my, sx * ic, sy * ic, c);
    mGeomDirka.ChangeRingPos(0, mx, my, 0, 0, c1);
    if (isPictureKind() && !mMaskId.empty() && maskOffCentre()) {
        // The whole picture, soft edge included, shrinks to the mask's place.
        const double e2 = 2 * e - 1;
        mGeomDirka.ChangeRingPos(1, mx, my, sx * e2 * ic1, sy * e2 * ic1, c1);
        mGeomDirka.ChangeRingPos(2, mx, my, sx, sy, c1);
    } else if (isPictureKind()) {
        mGeomDirka.ChangeRingPos(1, mx, my, sx * ic, sy * ic, c);
    }

    const TVector4 color{mColor.x, mColor.y, mColor.z, 1};
    // At a mirror value of 1 or more the ring has one alpha. Below that the alpha runs from full
    // at one end to alpha * mAlphaMirror at the other, so 0.8 with 0.25 fades to 0.2. The
    // direction comes from mViewMatrix, which renderReflection must have filled beforehand.
    auto ringColor = [&](TGeometry &geometry, int ring, double alpha) {
        TVector4 top = color;
        top.w = static_cast<float>(alpha);
        if (mAlphaMirror >= 1) {
            geometry.SetRingColor(ring, top);
            return;
        }
        TVector4 bottom = top;
        bottom.w = static_cast<float>(alpha * mAlphaMirror);
        geometry.SetGradientRingColor(ring, bottom, top, aabb, mViewMatrix);
    };
    ringColor(mGeomDirka, 0, Ai);
    ringColor(mGeomDirka, 1, Ai);
    // An outline of alpha 0 is what makes the soft rim. Under a border the picture stays at full
    // alpha up to its outline, so the two fading edges leave no translucent seam; a gradient fades
    // it out in either case.
    ringColor(mGeomDirka, 2, B > 1 && mAlphaMirror >= 1 ? Ai : 0);
    ringColor(geom, 0, Ai);
    ringColor(geom, 1, 0);
    ringColor(mGeomBackground, 0, A);
    ringColor(mGeomBackground, 1, A);
    const TVector4 borderColor{static_cast<float>(lastUsed(KeyFrameValueConturColorX, g)),
                               static_cast<float>(lastUsed(KeyFrameValueConturColorY, g)),
                               static_cast<float>(lastUsed(KeyFrameValueConturColorZ, g)), 0};
    // Clear, solid, solid, clear: the border fades in over the picture's rim and out again at its
    // outer edge.
    const double borderAlphas[] = {0, A, A, 0};
    for (int ring = 0; ring < 4; ++ring) {
        TVector4 bc = borderColor;
        bc.w = static_cast<float>(borderAlphas[ring]);
        mGeomBorder.SetRingColor(ring, bc);
    }
    const TVector4 shadowColor{static_cast<float>(lastUsed(KeyFrameValueShadowColorX, g)),
                               static_cast<float>(lastUsed(KeyFrameValueShadowColorY, g)),
                               static_cast<float>(lastUsed(KeyFrameValueShadowColorZ, g)), 0};
    // The shadow fades together with its layer: strength 0.5 at layer alpha 0.8 gives 0.4. Its
    // last ring gets 0, which softens the edge.
    const double shadowAlpha = lastUsed(KeyFrameValueShadowColorW, g) * A;
    for (TGeometry *shadow : {&mGeomShadow, &mGeomBackgroundShadow}) {
        for (int ring = 0; ring < 3; ++ring) {
            TVector4 sc = shadowColor;
            sc.w = static_cast<float>(ring < 2 ? shadowAlpha : 0);
            shadow->SetRingColor(ring, sc);
        }
    }

    // Cleared only now, because the gradient colours above still use the previous box. The next
    // updateGeometry takes the layer's size from the new one.
    aabb.clear();
    for (const TGeometry *mesh : {&mGeomBorder, &geom})
        for (const TCustomVertex &v : mesh->vertices)
            aabb.expandBy(v.position.x, v.position.y);
    // Makes the box symmetric about the origin: -1 to 1.5 becomes -1.5 to 1.5. Each second line
    // relies on the maximum already widened by the first.
    aabb.max.x = std::max(aabb.max.x, -aabb.min.x);
    aabb.min.x = std::min(aabb.min.x, -aabb.max.x);
    aabb.max.y = std::max(aabb.max.y, -aabb.min.y);
    aabb.min.y = std::min(aabb.min.y, -aabb.max.y);

    TGeometryContainer &pool = GeometryContainers[g];
    const std::pair<TGeometryBatch *, TGeometry *> loaded[] = {
        {&mDirkaBatch, &mGeomDirka},
        {&mBackgroundBatch, &mGeomBackground},
        {&mBorderBatch, &mGeomBorder},
        {&mShadowBatch, &mGeomShadow},
        {&mBackgroundShadowBatch, &mGeomBackgroundShadow}};
    // Only this GPU's pool is written; the other one gets its copy from its own update. geom has
    // no batch in this list and serves here for the box above.
    for (auto [batch, mesh] : loaded)
        if (batch->isValid())
            pool.Update(*batch, *mesh);
}

// GL applies the last call to a vertex first: scale about the local origin, turn about the centre
// through OXZ, OYZ and OXY, then move. Reordering the calls changes the picture's path. The matrix
// stays pushed until afterRender, so the two must be called in pairs.
void TLayerImage::beforeRender() {
    const TVector3 c = getCenter();
    glPushMatrix();
    glTranslated(c.x, c.y, c.z);
    glTranslated(GetKeyFrameValue(KeyFrameValueTranslateX) + fTranslateX,
                 GetKeyFrameValue(KeyFrameValueTranslateY),
                 GetKeyFrameValue(KeyFrameValueTranslateZ));
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOXY), 0, 0, 1);
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOYZ), 1, 0, 0);
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOXZ), 0, 1, 0);
    glTranslated(-c.x, -c.y, -c.z);
    glScaled(GetKeyFrameValue(KeyFrameValueScaleX), GetKeyFrameValue(KeyFrameValueScaleY),
             GetKeyFrameValue(KeyFrameValueScaleZ));
}

void TLayerImage::afterRender() { glPopMatrix(); }

// Inside the soft edge the picture is opaque: the inner ring of the body mesh, in window
// positions. False when some of the layer's own drawing there is not the picture's opaque
// pixels.
bool TLayerImage::opaqueQuad(int g, double (&window)[4][2]) {
    // Each of these conditions could let something other than opaque picture pixels show inside
    // the quad, so one of them is enough to refuse.
    if (name != "image" || !mWasCreate || mReflection || mTextureId.empty() || !mMaskId.empty() ||
        !mBackgroundId.empty() || mAlphaMirror < 1)
        return false;
    TTextureContainerGroup &cache = TextureContainerGroups[g];
    // A texture that is not in the cache yet cannot be relied on to cover anything, however opaque
    // its file is.
    if (!cache.wasLoad(mTextureId) || TTextureContainerGroup::getTransparent(mTextureId.group))
        return false;
    const double alpha =
        lastUsed(KeyFrameValueAlpha, g) * mGlobalAlpha * lastUsed(KeyFrameValueAlphaImage, g);
    if (alpha < 1 || lastUsed(KeyFrameValueBorder, g) > 1)
        return false;
    // Shrinks the half sizes to the solid part: with a rim factor of 1.25 and pw 2, x is 1.6.
    const double inner = safeInverse(lastUsed(KeyFrameValueContur, g));
    const double x = pw * inner, y = ph * inner;
    const double local[4][3] = {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}};
    // The transform is needed only for the projection and is popped before returning, whether that
    // succeeded or not.
    beforeRender();
    const bool projected = projectCorners(local, window);
    afterRender();
    return projected;
}

bool TLayerImage::coversViewport(int g) {
    double window[4][2];
    // The order matters: window is filled only when opaqueQuad returns true.
    return opaqueQuad(g, window) && quadCoversViewport(window);
}

// The layer's own drawing is its body alone, of one colour or of an opaque picture modulated by
// white, in one alpha with the soft rim: no mask, border, reflection, shadow or fade of its own.
bool TLayerImage::drawsBodyAlone(int g) const {
    if ((name != "image" && name != "background") || !mWasCreate || mReflection ||
        !mMaskId.empty() || !mBackgroundId.empty() || mAlphaMirror < 1)
        return false;
    const double alpha = lastUsed(KeyFrameValueAlpha, g) * mGlobalAlpha;
    // These are the values of the last update, so they match the batches in the pool. A border
    // counts only above 1, the same limit that renderBody uses.
    if (lastUsed(KeyFrameValueBorder, g) > 1 || lastUsed(KeyFrameValueShadowColorW, g) * alpha > 0)
        return false;
    // The inner ring moves with the mask's place and scale.
    return lastUsed(KeyFrameValueMaskPosX, g) == 0.5 && lastUsed(KeyFrameValueMaskPosY, g) == 0.5 &&
           lastUsed(KeyFrameValueMaskScaleX, g) == 1 && lastUsed(KeyFrameValueMaskScaleY, g) == 1;
}

// The levels of the picture's texture the rasteriser samples, their sizes and its edge.
bool TLayerImage::flatTexture(int g, TFlatPicture &out) {
    // The vertex colour multiplies the texture, so any colour but white would change its pixels.
    if (mColor.x != 1 || mColor.y != 1 || mColor.z != 1 ||
        TTextureContainerGroup::getTransparent(mTextureId.group))
        return false;
    const TTexture *picture = TextureContainerGroups[g].getTexture(mTextureId);
    if (!picture || !picture->isValid() || picture->mMagFilter != GL_LINEAR ||
        picture->mBytesType != GL_UNSIGNED_BYTE)
        return false;
    // texelsPerPixel measures under the current matrices, so the layer's own transform must be in
    // place for the call.
    beforeRender();
    const double ratio = texelsPerPixel(g);
    afterRender();
    // Drawn from level 0 alone (as render does up to a fifth more texels than pixels), or,
    // minified further, between the two levels the rasteriser picks and mixes: it takes log2 of
    // the squared texels a pixel spans as the exponent plus the mantissa's rest (linear between
    // powers of two), halved; the whole part is the finer level, the rest the coarser one's
    // weight, in 256ths rounded down.
    int level = 0, coarserWeight = 0;
    if (isMipmapFilter(picture->mMinFilter)) {
        // A ratio of 0 means unknown. From 1.2 on only the trilinear filter fits the two-level mix
        // worked out below, so the other mip filters are refused.
        if (ratio <= 0 || (ratio >= 1.2 && picture->mMinFilter != GL_LINEAR_MIPMAP_LINEAR))
            return false;
        if (ratio >= 1.2) {
            int exponent = 0;
            // For a ratio of 3 the square is 9 = 1.125 * 2^3; frexp reports exponent 4, so lod is
            // 0.5 * (3 + 0.125) = 1.5625. That gives level 1 and a weight of 144 for level 2.
            const double mantissa = std::frexp(ratio * ratio, &exponent) * 2; // in [1, 2)
            const double lod = 0.5 * (exponent - 1 + mantissa - 1);
            level = static_cast<int>(std::floor(lod));
            coarserWeight = static_cast<int>((lod - level) * 256);
        }
    } else if (picture->mMinFilter != GL_LINEAR) {
        return false;
    }
    // The levels as the driver holds them.
    GLint bound = 0, width = 0, height = 0, wrapS = 0, wrapT = 0, coarserWidth = 0,
          coarserHeight = 0;
    // The binding is remembered and put back below, because the caller may have its own texture
    // bound on this unit.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, picture->getId());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    if (coarserWeight > 0) {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level + 1, GL_TEXTURE_WIDTH, &coarserWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level + 1, GL_TEXTURE_HEIGHT, &coarserHeight);
    }
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    out.texture = picture->getId();
    out.id = picture->getDataId();
    // GL reports size 0 for a level that does not exist, so this refuses missing levels as well as
    // tiny ones. Some fields of out are already written by then, so it counts only after true.
    if (width < 2 || height < 2 || (coarserWeight > 0 && (coarserWidth < 2 || coarserHeight < 2)))
        return false;
    out.level = level;
    out.width = width;
    out.height = height;
    out.coarserWidth = coarserWidth;
    out.coarserHeight = coarserHeight;
    out.coarserWeight = coarserWeight;
    out.clampedToEdge = wrapS == GL_CLAMP_TO_EDGE && wrapT == GL_CLAMP_TO_EDGE;
    return true;
}

// A picture seen face-on maps window pixels to its texels along each axis alone; its soft rim
// is the band between the body's inner ring (opaque) and its outline (transparent), whose
// colours the rasteriser interpolates linearly across each side.
bool TLayerImage::flatPicture(int g, TFlatPicture &out) {
    // Only while exporting: nothing edits a picture then, so a copy of it stays true.
    if (!TextureContainerGroups[g].isVideoMode() || !drawsBodyAlone(g))
        return false;
    // Cleared first, so nothing from an earlier picture survives in fields that the branch taken
    // below does not set.
    out = TFlatPicture();
    if (mTextureId.empty()) {
        out.colour = OpaqueColour(mColor);
    } else if (!TextureContainerGroups[g].wasLoad(mTextureId) || !flatTexture(g, out)) {
        return false;
    }
    // The body's outline: the picture's rectangle, or the screen box of a background.
    const TAABB2 &body = mGeomDirka.pos;
    const double x0l = body.min.x, y0l = body.min.y, x1l = body.max.x, y1l = body.max.y;
    const double local[4][3] = {{x0l, y0l, z}, {x1l, y0l, z}, {x1l, y1l, z}, {x0l, y1l, z}};
    double window[4][2];
    beforeRender();
    const bool projected = projectCorners(local, window);
    afterRender();
    // Corners 0-1 and 2-3 share a row, 1-2 and 3-0 a column: no turn, tilt or perspective.
    constexpr double eps = 1e-3;
    auto near = [](double a, double b) { return std::abs(a - b) < eps; };
    // A picture turned by 90 degrees has corners 0 and 1 in one column instead of one row, so it
    // is refused too, although its sides are still straight.
    if (!projected || !near(window[0][1], window[1][1]) || !near(window[2][1], window[3][1]) ||
        !near(window[1][0], window[2][0]) || !near(window[3][0], window[0][0]))
        return false;
    const double x0 = window[0][0], x1 = window[1][0], y0 = window[0][1], y1 = window[3][1];
    // Refuses bodies under a pixel, which also keeps the division in axis away from zero. The
    // absolute value lets mirrored pictures through.
    if (std::abs(x1 - x0) < 1 || std::abs(y1 - y0) < 1)
        return false;
    const TVector2 t0 = mGeomDirka.texCoordAt(x0l, y0l), t1 = mGeomDirka.texCoordAt(x1l, y1l);
    auto axis = [](double from, double to, double tFrom, double tTo) {
        // Gives the coordinate at pixel 0 and the step per pixel, taken at pixel centres. For
        // pixels 100 to 300 and coordinates 0 to 1 the step is 0.005 and the start -0.4975, so
        // pixel 100 gets 0.0025, half a step inside.
        const double step = (tTo - tFrom) / (to - from);
        return TTextureAxis{tFrom + (0.5 - from) * step, step};
    };
    out.x = axis(x0, x1, t0.x, t1.x);
    out.y = axis(y0, y1, t0.y, t1.y);
    // Put in order here, since a mirrored picture has x1 below x0; the axes above keep the
    // direction in the sign of their step.
    out.place = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    // The share of the half size that the rim takes. A factor of 1.25 gives 0.2, so a picture 500
    // pixels wide has a rim of 50 on each side; a factor of 1 gives none.
    const double outer = 1 - safeInverse(lastUsed(KeyFrameValueContur, g));
    out.rimX = std::max(0.0, (out.place.right - out.place.left) / 2 * outer);
    out.rimY = std::max(0.0, (out.place.top - out.place.bottom) / 2 * outer);
    out.opacity =
        lastUsed(KeyFrameValueAlpha, g) * mGlobalAlpha * lastUsed(KeyFrameValueAlphaImage, g);
    return out.opacity > 0 && out.opacity <= 1;
}

// Texels of the picture a pixel spans along its sides, under the current matrices; 0 when
// unknown. Near 1 one mip level serves as well as blending two. Measured on the drawn body and
// its texture coordinates: a background's body is the screen box, not the layer's own quad.
double TLayerImage::texelsPerPixel(int g) {
    const TTexture *texture = TextureContainerGroups[g].getTexture(mTextureId);
    if (!texture || !isMipmapFilter(texture->mMinFilter))
        return 0;
    const TAABB2 &body = mGeomDirka.pos;
    const double x0 = body.min.x, y0 = body.min.y, x1 = body.max.x, y1 = body.max.y;
    const double local[4][3] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    double window[4][2];
    if (!projectCorners(local, window))
        return 0;
    // Lengths of two neighbouring sides instead of differences in x and y, so turning the picture
    // does not change the ratio.
    const double across = std::hypot(window[1][0] - window[0][0], window[1][1] - window[0][1]);
    const double down = std::hypot(window[3][0] - window[0][0], window[3][1] - window[0][1]);
    if (across < 1 || down < 1)
        return 0;
    const TVector2 t0 = mGeomDirka.texCoordAt(x0, y0), t1 = mGeomDirka.texCoordAt(x1, y1);
    // The more strongly minified axis decides. A 2000 by 1000 texture shown whole in 500 by 500
    // pixels gives 4 and 2, so the answer is 4.
    return std::max(texture->levelWidth(0) * std::abs(t1.x - t0.x) / across,
                    texture->levelHeight(0) * std::abs(t1.y - t0.y) / down);
}

// Draws the background, the picture and then the border, each over the one before; the shadow pass
// draws a single silhouette. The caller sets the matrices and the texture environment.
void TLayerImage::renderBody(int g, bool shadowPass) {
    if (!mWasCreate)
        return;
    // Unit 1 is used for the mask, so it is switched off before the background is drawn; otherwise
    // a texture left enabled there would be mixed in.
    ActiveTextureUnit(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    ActiveTextureUnit(GL_TEXTURE0);
    if (!mBackgroundId.empty() && TextureContainerGroups[g].bind(mBackgroundId)) {
        glEnable(GL_TEXTURE_2D);
        drawBatch(g, shadowPass ? mBackgroundShadowBatch : mBackgroundBatch);
        // The background's shadow stands for the whole layer; drawing the picture's as well would
        // darken the overlap.
        if (shadowPass)
            return;
    }
    bool resident = false;
    const bool bound = BindTexture(g, resident);
    // Only a clip is reported, and only in the body pass, so one missing frame is not noted again
    // by the shadow.
    if (!bound && !shadowPass && !mTextureId.empty() &&
        !TTextureContainerGroup::isImage(mTextureId.group))
        NoteClipWithoutFrame(g);
    const TTexture *picture =
        bound && !shadowPass ? TextureContainerGroups[g].getTexture(mTextureId) : nullptr;
    const bool oneLevel = picture && mOneMipLevel;
    // Changes the texture object bound on unit 0, so it must happen before unit 1 becomes active.
    // The filter belongs to the texture and not to this draw, which is why it is put back further
    // down.
    if (oneLevel)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ActiveTextureUnit(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    // A masked picture draws no shadow here, and a layer whose only texture is a background that
    // could not be bound draws none either.
    if (shadowPass && mMaskId.empty() && (!mTextureId.empty() || mBackgroundId.empty()))
        drawBatch(g, mShadowBatch);
    // Unit 1 is still active, so the mask is combined with the picture on unit 0. Without a
    // picture the mask is not applied.
    if (bound && !mMaskId.empty() && TextureContainerGroups[g].bind(mMaskId))
        glEnable(GL_TEXTURE_2D);
    if (!shadowPass)
        drawBatch(g, mDirkaBatch);
    // Unit 1 must be switched off while it is still active; the filter reset and the border below
    // need unit 0.
    glDisable(GL_TEXTURE_2D);
    ActiveTextureUnit(GL_TEXTURE0);
    if (oneLevel)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(picture->mMinFilter));
    // Drawn last and without a texture, so its vertex colours alone show and it covers the
    // picture's edge.
    if (!shadowPass && mBorderBatch.isValid() && lastUsed(KeyFrameValueBorder, g) > 1) {
        glDisable(GL_TEXTURE_2D);
        drawBatch(g, mBorderBatch);
    }
}

void TLayerImage::render(int aGpuNum) {
    // With the depth test and depth writes off, layers cover one another purely in the order they
    // are drawn.
    const bool depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    beforeRender();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Up to a fifth more texels than pixels the finer level alone differs little from the
    // blend of two, and costs half the texture reads.
    const double ratio = texelsPerPixel(aGpuNum);
    // Only a known ratio switches to the single level; 0 means unknown and keeps the texture's own
    // filter.
    mOneMipLevel = ratio > 0 && ratio < 1.2;
    renderBody(aGpuNum, false);
    // Reset before the reflection, since the ratio was measured under the picture's matrices and
    // not the mirrored ones.
    mOneMipLevel = false;
    afterRender();
    if (isPictureKind() && mReflection)
        renderReflection(aGpuNum);
    if (depthWasOn)
        glEnable(GL_DEPTH_TEST);
    glDepthMask(depthWasOn ? GL_TRUE : GL_FALSE);
}

// A shadow of no opacity leaves no pixel under the slide's alpha test, yet it would take a
// textured pass over the whole picture.
bool TLayerImage::shadowInvisible(int aGpuNum) const {
    if (lastUsed(KeyFrameValueShadowColorW, aGpuNum) * lastUsed(KeyFrameValueAlpha, aGpuNum) *
            mGlobalAlpha !=
        0)
        return false;
    GLint test = 0;
    GLfloat reference = -1;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &test);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    // With GL_GREATER and a reference of 0 or more, a fragment of alpha 0 is discarded, so the
    // pass would leave nothing behind. Without that test the pass is not skipped.
    return glIsEnabled(GL_ALPHA_TEST) && test == GL_GREATER && reference >= 0;
}

void TLayerImage::renderShadow(int aGpuNum) {
    if (shadowInvisible(aGpuNum))
        return;
    const bool depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // The colour comes from the vertices alone and the alpha is vertex alpha times texture alpha,
    // so the shadow takes the picture's shape but not its colours. A shadow alpha of 0.4 over a
    // texel of 0.5 gives 0.2.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
    const double vx = lastUsed(KeyFrameValueShadowVecX, aGpuNum);
    const double vy = lastUsed(KeyFrameValueShadowVecY, aGpuNum);
    const double vz = lastUsed(KeyFrameValueShadowVecZ, aGpuNum);
    // Applied outside the layer's own transform, so the shadow falls in the same direction however
    // the picture is turned or scaled.
    glTranslated(vx, vy, vz);
    beforeRender();
    renderBody(aGpuNum, true);
    afterRender();
    glTranslated(-vx, -vy, -vz);
    // The mode stays GL_REPLACE after the shadow; render sets GL_MODULATE itself and does not
    // depend on it.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    if (depthWasOn)
        glEnable(GL_DEPTH_TEST);
    glDepthMask(depthWasOn ? GL_TRUE : GL_FALSE);
}

void TLayerImage::renderReflection(int g) {
    // Shifts the mirror line by half of the rim, so that the picture and its reflection meet
    // inside their soft edges: a rim factor of 1.25 gives 1 / 1.125, about 0.889.
    const double k = 1 / ((lastUsed(KeyFrameValueContur, g) - 1) * 0.5 + 1);
    const TVector3 c = getCenter();
    const double ax = GetKeyFrameValue(KeyFrameValueAngleOXY) * std::numbers::pi / 180;
    const double ay = GetKeyFrameValue(KeyFrameValueAngleOYZ) * std::numbers::pi / 180;
    const double az = GetKeyFrameValue(KeyFrameValueAngleOXZ) * std::numbers::pi / 180;
    glPushMatrix();
    // Built from a clean matrix, because only the scene's view and the layer's turn should steer
    // the gradient. The result is read into mViewMatrix before the pop, ready for updateRings.
    glLoadIdentity();
    LoadSceneView();
    glTranslated(c.x, c.y, z);
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOXY), 0, 0, 1);
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOYZ), 1, 0, 0);
    glRotated(GetKeyFrameValue(KeyFrameValueAngleOXZ), 0, 1, 0);
    glTranslated(-c.x, -c.y, -z);
    glGetDoublev(GL_MODELVIEW_MATRIX, mViewMatrix);
    glPopMatrix();

    const double sx = GetKeyFrameValue(KeyFrameValueScaleX);
    const double sy = GetKeyFrameValue(KeyFrameValueScaleY);
    const double bx = (aabb.min.x + aabb.max.x) / 2, by = (aabb.min.y + aabb.max.y) / 2;
    // Y grows downward here, so the lowest corner is the one with the largest y.
    double lowest = c.y;
    for (int i = 0; i < 4; ++i) {
        const TVector2 corner = aabb.Corner2(i);
        const double dx = (corner.x - bx) * sx + bx - c.x;
        const double dy = (corner.y - by) * sy + by - c.y;
        // The same turns as in beforeRender, in the order GL applies them, written out for points
        // of depth 0. z1 is the depth with its sign reversed, which is why it is added in the next
        // line.
        const double x1 = std::cos(az) * dx, z1 = std::sin(az) * dx;
        const double y1 = std::cos(ay) * dy + std::sin(ay) * z1;
        const double y2 = std::sin(ax) * x1 + std::cos(ax) * y1;
        lowest = std::max(lowest, y2 + c.y);
    }
    const double ty = GetKeyFrameValue(KeyFrameValueTranslateY);
    // Together these send y to 2 * ty + 2 * k * lowest - y. With ty 0, k 1 and lowest 1, the
    // bottom edge at 1 stays in place and the top edge at -1 goes to 3. The layer's own movement
    // ty is taken out, so the reflection moves along with the picture.
    glPushMatrix();
    glTranslated(0, ty, 0);
    glScaled(1, -1, 1);
    glTranslated(0, -ty, 0);
    glTranslated(0, -2 * k * lowest, 0);
    const double savedAlpha = mGlobalAlpha;
    mAlphaMirror = mReflectionGradient;
    mGlobalAlpha = mReflectionAlpha * savedAlpha;
    // Recolours the same meshes and batches that the picture used, so the picture must have been
    // drawn by now. The pool keeps the reflection's state afterwards, until the next update sees
    // the different alpha or mirror value and rebuilds.
    updateGeometry(g, mScreenAabb, 0, 0, 0, 0);
    beforeRender();
    renderBody(g, false);
    afterRender();
    // Both fields are shared with the ordinary drawing, so they must go back before the next
    // update of this layer.
    mAlphaMirror = 1.0;
    mGlobalAlpha = savedAlpha;
    glPopMatrix();
}

void TLayerImage::renderTrajectory() {
    if (mKeyFrames.Count() < 2)
        return;
    const double bx = (aabb.min.x + aabb.max.x) / 2, by = (aabb.min.y + aabb.max.y) / 2;
    glColor4f(0, 1, 0, 1);
    glBegin(GL_POINTS);
    // One straight segment for each pair of neighbouring key frames. The points are spaced evenly
    // along it and say nothing about timing.
    for (int i = 0; i + 1 < mKeyFrames.Count(); ++i) {
        const auto &a = mKeyFrames.GetItems(i)->KeyFrameValue;
        const auto &b = mKeyFrames.GetItems(i + 1)->KeyFrameValue;
        for (int j = 0; j < 100; ++j) {
            // Dividing by 99 makes the hundredth point land exactly on the next key frame, where
            // the following segment starts.
            const double f = j / 99.0;
            const double x = a[KeyFrameValueTranslateX] +
                             (b[KeyFrameValueTranslateX] - a[KeyFrameValueTranslateX]) * f;
            const double y = a[KeyFrameValueTranslateY] +
                             (b[KeyFrameValueTranslateY] - a[KeyFrameValueTranslateY]) * f;
            glVertex3d(bx + x, by + y, z);
        }
    }
    glEnd();
}

// Fills hooks through which code that knows only TLayer can ask about its files. Both find the
// picture by a pointer cast, so a layer of another kind gives an empty string instead of an
// exception.
void RegisterEngineLayerKinds() {
    TLayerKindHooks &hooks = LayerKindHooks();
    // A picture layer shown through a photo description names its source file; other keys
    // (fills, texts, plain paths of generated pictures) are left out of the list.
    hooks.sourceFile = [](const TLayer &layer) -> std::string {
        const auto *image = dynamic_cast<const TLayerImage *>(&layer);
        if (image && layer.name == "video")
            return image->mTextureId.Path; // a clip is its own source
        // The cast alone is not enough, because the background, camera and frame kinds derive from
        // TLayerImage too; the name and the key's prefix narrow it down.
        if (!image || layer.name != "image" || !image->mTextureId.Path.starts_with(KeyImageData))
            return {};
        return TextureKeySourceFile(image->mTextureId.Path);
    };
    hooks.missingSource = [](TLayer &layer, int aGpuNum) -> std::string {
        auto *image = dynamic_cast<TLayerImage *>(&layer);
        return image ? image->missingSource(aGpuNum) : std::string();
    };
    RegisterLayerTextureKeys();
}
