/*
 * Works out where a layer's body lies on its plane and on the screen. init empties the geometry
 * and derives the texture ratios; once vertices are built, CalcAABB measures border and body, and
 * the placement methods combine that box with the animated translation, scale and angles.
 * updateScreen turns placements given as screen fractions into key frame values, and frameRect
 * goes the opposite way. GetKeyFrameValue reads the interpolated state while SetKeyFrameValue
 * writes to the selected key frame, so update must run before an edit shows in the state.
 */
#include "engine/show/Layer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

constexpr double degrees = std::numbers::pi / 180;

// Texture-coordinate scale: the share of the texture the picture fills.
double share(uint32_t size, uint32_t textureSize) {
    // The cast comes before the division, which would otherwise cut every ratio below 1 to 0. A
    // picture 768 wide in a texture 1024 wide gives 0.75.
    return textureSize == 0 ? 0 : static_cast<double>(size) / textureSize;
}

double boxWidth(const TAABB2 &box) { return static_cast<double>(box.max.x) - box.min.x; }
double boxHeight(const TAABB2 &box) { return static_cast<double>(box.max.y) - box.min.y; }

// Edges in reverse order and NaN edges count as no area too, since both comparisons must hold.
bool hasArea(const TFloatRect &r) { return r.Right > r.Left && r.Bottom > r.Top; }

} // namespace

// Copies member by member, so a member added to the class keeps the target's value until it gets a
// line here. The geometry lists are not taken over, and the batches have their own step,
// CopyBatches.
void TLayer::Copy(const TLayer &el, bool /*ReleaseOldTexture*/) {
    aabb.Copy(el.aabb);
    ID = el.ID;
    z = el.z;
    renderLevel = el.renderLevel;
    name = el.name;
    // A key frame list cannot be assigned, as it owns its key frames; its Copy clones each one and
    // leaves this layer's selection index alone.
    mKeyFrames.Copy(el.mKeyFrames);
    mGlobalAlpha = el.mGlobalAlpha;
    mSaveProportion = el.mSaveProportion;
    mAlphaMirror = el.mAlphaMirror;
    mReflection = el.mReflection;
    mReflectionAlpha = el.mReflectionAlpha;
    mReflectionGradient = el.mReflectionGradient;
    mCenterPosX = el.mCenterPosX;
    mCenterPosY = el.mCenterPosY;
    mRenderMode = el.mRenderMode;
    mRenderModeEnabled = el.mRenderModeEnabled;
    mCheckMask = el.mCheckMask;
    blur = el.blur;
    alias = el.alias;
    radius1 = el.radius1;
    radius2 = el.radius2;
    radius3 = el.radius3;
    numPoints = el.numPoints;
    mBeginX = el.mBeginX;
    mBeginY = el.mBeginY;
    mEndX = el.mEndX;
    mEndY = el.mEndY;
    mFrameCoordinatesMode = el.mFrameCoordinatesMode;
    mWidth = el.mWidth;
    mHeight = el.mHeight;
    mWidth2 = el.mWidth2;
    mHeight2 = el.mHeight2;
    mBackgroundWidth = el.mBackgroundWidth;
    mBackgroundHeight = el.mBackgroundHeight;
    mBackgroundWidth2 = el.mBackgroundWidth2;
    mBackgroundHeight2 = el.mBackgroundHeight2;
    mMaskWidth = el.mMaskWidth;
    mMaskHeight = el.mMaskHeight;
    mMaskWidth2 = el.mMaskWidth2;
    mMaskHeight2 = el.mMaskHeight2;
    mOpaqueIndices = el.mOpaqueIndices;
    mOpaqueShadowIndices = el.mOpaqueShadowIndices;
    // The ratios that init derives from the sizes above come along, so they match those sizes
    // without another init.
    w = el.w;
    h = el.h;
    wm = el.wm;
    hm = el.hm;
    wb = el.wb;
    hb = el.hb;
    pw = el.pw;
    ph = el.ph;
    UserName = el.UserName;
    Visible = el.Visible;
}

void TLayer::update(double aTime, double aBeginTime, double aEndTime) {
    mKeyFrames.update(aTime, aBeginTime, aEndTime);
}

// Reads the state left by the last update, not the selected key frame, so a value just set is not
// seen here yet.
double TLayer::GetKeyFrameValue(TKeyFrameValues aId) const {
    return mKeyFrames.GetKeyFrameValue(aId);
}

void TLayer::SetKeyFrameValue(TKeyFrameValues aId, double aValue) {
    // Brings the angle back into -180..180: 190 becomes -170 and -200 becomes 160, while 180
    // itself stays. One turn at most is added or taken off, which is enough for input within
    // -540..540.
    if (aId == KeyFrameValueAngleOXY) {
        if (aValue > 180)
            aValue -= 360;
        else if (aValue < -180)
            aValue += 360;
    }
    mKeyFrames.SetKeyFrameValue(aId, aValue);
}

bool TLayer::IsKeyFrameValueNew(TKeyFrameValues aId, int aGpuNum) const {
    const TAnimationValue &v = mKeyFrames.KeyFrameValue[aId];
    // An exact comparison works because UpdateOldValue stores the very same number. Each render
    // context has its own old value, so a rebuild in one does not hide the change from the other.
    return v.value != v.OldValue[RenderContextIndex(aGpuNum)];
}

// Belongs after the rebuild for this value: called earlier, it would make IsKeyFrameValueNew
// answer false while the geometry is still the old one.
void TLayer::UpdateOldValue(TKeyFrameValues aId, int aGpuNum) {
    TAnimationValue &v = mKeyFrames.KeyFrameValue[aId];
    v.OldValue[RenderContextIndex(aGpuNum)] = v.value;
}

double TLayer::GetKeyFrameOldValue(TKeyFrameValues aId, int aGpuNum) const {
    return mKeyFrames.KeyFrameValue[aId].OldValue[RenderContextIndex(aGpuNum)];
}

// Storing a number other than the current value makes IsKeyFrameValueNew report a change for this
// context.
void TLayer::SetKeyFrameOldValue(TKeyFrameValues aId, int aGpuNum, double aValue) {
    mKeyFrames.KeyFrameValue[aId].OldValue[RenderContextIndex(aGpuNum)] = aValue;
}

void TLayer::init(bool aFirstLoad) {
    for (TGeometry *g :
         {&mGeomBorder, &geom, &geomAlias, &mGeomShadow, &mGeomBackground, &mGeomBackgroundShadow,
          &mGeomDirka, &mGeomZ, &mGeomZAlias, &mGeomBorderAlias})
        g->clear();
    // The box goes with the vertices it was measured from; CalcAABB has to run again once new ones
    // are built.
    aabb.clear();
    w = share(mWidth, mWidth2);
    h = share(mHeight, mHeight2);
    wm = share(mMaskWidth, mMaskWidth2);
    hm = share(mMaskHeight, mMaskHeight2);
    wb = share(mBackgroundWidth, mBackgroundWidth2);
    hb = share(mBackgroundHeight, mBackgroundHeight2);
    // A picture without size has no diagonal; keep the ratios at 0 rather than NaN.
    const double diagonal = std::hypot(static_cast<double>(mWidth), static_cast<double>(mHeight));
    // The sides as shares of the diagonal: 300 by 400 has the diagonal 500 and gives 0.6 and 0.8.
    pw = diagonal > 0 ? mWidth / diagonal : 0;
    ph = diagonal > 0 ? mHeight / diagonal : 0;
    // A later load stops here, so the animated state, the selection and the old values of both
    // contexts stay as they are.
    if (!aFirstLoad)
        return;
    // A span of no length puts every key frame at time 0, so this takes the values of the first
    // key frame and selects it.
    update(0, 0, 0);
    // Nothing counts as changed on the first frame of either context.
    for (TAnimationValue &v : mKeyFrames.KeyFrameValue)
        v.OldValue = {v.value, v.value};
}

// Only the border and the body count; shadow and background do not widen the box.
void TLayer::CalcAABB() {
    aabb.clear();
    for (const TGeometry *g : {&mGeomBorder, &geom})
        for (const TCustomVertex &v : g->vertices)
            aabb.expandBy(v.position);
    // Makes the box symmetric about the origin by widening the shorter side: x from -2 to 3
    // becomes -3 to 3. Its middle is then 0, which lets updateScreen and frameRect take the
    // translation alone as the layer's centre.
    aabb.max.x = std::max(aabb.max.x, -aabb.min.x);
    aabb.min.x = std::min(aabb.min.x, -aabb.max.x);
    aabb.max.y = std::max(aabb.max.y, -aabb.min.y);
    aabb.min.y = std::min(aabb.min.y, -aabb.max.y);
}

TVector3 TLayer::getCenter() const { return getCenter(aabb); }

TVector3 TLayer::getCenter(const TAABB2 &aAABB) const {
    return getCenter(aAABB.min.x, aAABB.min.y, aAABB.max.x, aAABB.max.y);
}

// The point that CalcTransformAABB and GetTransformedAABB rotate about, before translation.
// mCenterPosX and mCenterPosY are shares of the box, and the offset from its middle grows with the
// scale: for x from -2 to 2, share 0.75 and scale 2, the point moves from 1 to 2. At share 0.5 the
// scale has no effect.
TVector3 TLayer::getCenter(float aMinX, float aMinY, float aMaxX, float aMaxY) const {
    const double sx = GetKeyFrameValue(KeyFrameValueScaleX);
    const double sy = GetKeyFrameValue(KeyFrameValueScaleY);
    const double cx = aMinX + (static_cast<double>(aMaxX) - aMinX) * mCenterPosX;
    const double cy = aMinY + (static_cast<double>(aMaxY) - aMinY) * mCenterPosY;
    const double mx = (static_cast<double>(aMinX) + aMaxX) / 2;
    const double my = (static_cast<double>(aMinY) + aMaxY) / 2;
    return {static_cast<float>((cx - mx) * sx + mx), static_cast<float>((cy - my) * sy + my),
            static_cast<float>(z)};
}

// The box around the layer's four corners after scaling, translation and, if Rotate is set, the
// turn by the OXY angle alone. The tilts about the other axes are left to GetTransformedAABB. The
// result replaces what aabbTransform held.
void TLayer::CalcTransformAABB(TAABB2 &aabbTransform, float &zTransform, bool Rotate) {
    const double tx = GetKeyFrameValue(KeyFrameValueTranslateX) + fTranslateX;
    const double ty = GetKeyFrameValue(KeyFrameValueTranslateY);
    const double sx = GetKeyFrameValue(KeyFrameValueScaleX);
    const double sy = GetKeyFrameValue(KeyFrameValueScaleY);
    const double angle = GetKeyFrameValue(KeyFrameValueAngleOXY) * degrees;
    aabbTransform.clear();
    const TVector3 c = getCenter();
    // getCenter has already applied the scale, so the pivot needs only the translation to fall on
    // the same point of the scaled body.
    const double pivotX = tx + c.x;
    const double pivotY = ty + c.y;
    zTransform = static_cast<float>(GetKeyFrameValue(KeyFrameValueTranslateZ) + z);
    for (int i = 0; i < 4; ++i) {
        const TVector2 corner = aabb.Corner2(i);
        double x = corner.x * sx + tx;
        double y = corner.y * sy + ty;
        if (Rotate) {
            // Both offsets are taken before x is overwritten, because the new y needs the old x. A
            // box 4 wide and 2 high turned by 90 degrees about its middle comes out 2 wide and 4
            // high.
            const double dx = x - pivotX;
            const double dy = y - pivotY;
            x = std::cos(angle) * dx - std::sin(angle) * dy + pivotX;
            y = std::sin(angle) * dx + std::cos(angle) * dy + pivotY;
        }
        aabbTransform.expandBy(static_cast<float>(x), static_cast<float>(y));
    }
}

// Widens aMin and aMax and never resets them, so the caller must set them beforehand and can
// gather several layers into one box.
void TLayer::GetTransformedAABB(TVector3 &aMin, TVector3 &aMax) {
    const double tx = GetKeyFrameValue(KeyFrameValueTranslateX) + fTranslateX;
    const double ty = GetKeyFrameValue(KeyFrameValueTranslateY);
    const double tz = GetKeyFrameValue(KeyFrameValueTranslateZ);
    const double scale[3] = {GetKeyFrameValue(KeyFrameValueScaleX),
                             GetKeyFrameValue(KeyFrameValueScaleY),
                             GetKeyFrameValue(KeyFrameValueScaleZ)};
    const double phi = GetKeyFrameValue(KeyFrameValueAngleOXY) * degrees;
    const double theta = GetKeyFrameValue(KeyFrameValueAngleOYZ) * degrees;
    const double psi = GetKeyFrameValue(KeyFrameValueAngleOXZ) * degrees;
    const double cf = std::cos(phi), sf = std::sin(phi);
    const double ct = std::cos(theta), st = std::sin(theta);
    const double cp = std::cos(psi), sp = std::sin(psi);
    // Euler rotation of the three angles.
    const double r[3][3] = {{cp * cf - ct * sf * sp, cp * sf + ct * cf * sp, sp * st},
                            {-sp * cf - ct * sf * cp, -sp * sf + ct * cf * cp, cp * st},
                            {st * sf, -st * cf, ct}};
    const TVector3 centre = getCenter();
    const double c[3] = {centre.x + tx, centre.y + ty, centre.z + tz};
    const double move[3] = {tx, ty, tz};
    // Pointers to the components let the loops below handle the three axes by index and write
    // straight into the caller's vectors.
    float *low[3] = {&aMin.x, &aMin.y, &aMin.z};
    float *high[3] = {&aMax.x, &aMax.y, &aMax.z};
    for (int i = 0; i < 4; ++i) {
        const TVector2 corner = aabb.Corner2(i);
        const double p[3] = {corner.x, corner.y, c[2]};
        // All three offsets from the pivot must be ready before the rotation, since each rotated
        // coordinate mixes them.
        double d[3];
        for (int a = 0; a < 3; ++a)
            d[a] = p[a] * scale[a] + move[a] - c[a];
        for (int a = 0; a < 3; ++a) {
            const auto rotated =
                static_cast<float>(c[a] + r[a][0] * d[0] + r[a][1] * d[1] + r[a][2] * d[2]);
            *low[a] = std::min(*low[a], rotated);
            *high[a] = std::max(*high[a], rotated);
        }
    }
}

// Settles the placements waiting in the key frames. It needs the box from CalcAABB, and as it
// changes only the stored key frames, the current state follows at the next update.
void TLayer::updateScreen(const TAABB2 &screenBox) {
    const double sw = boxWidth(screenBox);
    const double sh = boxHeight(screenBox);
    const double bw = boxWidth(aabb);
    const double bh = boxHeight(aabb);
    for (int k = 0; k < mKeyFrames.Count(); ++k) {
        TKeyFrame &frame = *mKeyFrames.GetItems(k);
        TKeyFrameValueArray &v = frame.KeyFrameValue;
        // After the empty rectangle is dropped, a pending scale of the same key frame is still
        // applied by the last branch.
        if (frame.IsFoundNewPosition && !hasArea(frame.NewPosition)) {
            // An empty rectangle places nothing (a file written before the screen had a size):
            // scaling to it would make the layer vanish, so its own placement stays.
            frame.IsFoundNewPosition = false;
            if (!frame.IsFoundNewScale)
                continue;
        }
        if (frame.IsFoundNewPosition) {
            // A layer whose picture is still loading has no body to scale yet: the placement
            // waits for it, or the layer would keep the default scale.
            if (bw == 0 || bh == 0)
                continue;
            frame.IsFoundNewPosition = false;
            // The rectangle determines the scale as well, so a pending scale is dropped; otherwise
            // the next call would overwrite the one computed here.
            frame.IsFoundNewScale = false;
            const TFloatRect &r = frame.NewPosition;
            // Screen fractions count from 0 to 1 while world units have their origin at the
            // screen's middle, hence the 0.5. On a screen 16 wide, a rectangle from 0.25 to 0.75
            // and a box 4 wide give translation 0 and scale 16 * 0.5 / 4 = 2.
            v[KeyFrameValueTranslateX] = sw * ((r.Left + r.Right) / 2.0 - 0.5);
            v[KeyFrameValueTranslateY] = sh * ((r.Top + r.Bottom) / 2.0 - 0.5);
            v[KeyFrameValueScaleX] = sw * (static_cast<double>(r.Right) - r.Left) / bw;
            v[KeyFrameValueScaleY] = sh * (static_cast<double>(r.Bottom) - r.Top) / bh;
        } else if (frame.IsFoundNewScale) {
            frame.IsFoundNewPosition = false;
            frame.IsFoundNewScale = false;
            // A pending scale is a finished value that needs neither screen nor box, so it is
            // applied even while the picture is loading.
            v[KeyFrameValueScaleX] = frame.NewScale.X;
            v[KeyFrameValueScaleY] = frame.NewScale.Y;
        }
    }
}

// The inverse of the rectangle step in updateScreen: translation 0 and scale 2 with a box 4 wide
// on a screen 16 wide give 0.25 to 0.75 again. screenBox must have a width and a height, as both
// are divisors. Rotation is not taken into account.
TFloatRect TLayer::frameRect(double tx, double ty, double sx, double sy,
                             const TAABB2 &screenBox) const {
    const double sw = boxWidth(screenBox);
    const double sh = boxHeight(screenBox);
    const double cx = tx / sw + 0.5;
    const double cy = ty / sh + 0.5;
    const double halfWidth = boxWidth(aabb) * sx / sw / 2;
    const double halfHeight = boxHeight(aabb) * sy / sh / 2;
    return {static_cast<float>(cx - halfWidth), static_cast<float>(cy - halfHeight),
            static_cast<float>(cx + halfWidth), static_cast<float>(cy + halfHeight)};
}

TFloatRect TLayer::GetCurrentPosition(const TAABB2 &screenBox) {
    // The selected key frame's stored values come first, so an edit made through SetKeyFrameValue
    // shows here before the next update. With none selected, the interpolated state is used.
    // GetCurrent may lower the selection, which is why this method is not const.
    if (const TKeyFrame *current = mKeyFrames.GetCurrent()) {
        const TKeyFrameValueArray &v = current->KeyFrameValue;
        return frameRect(v[KeyFrameValueTranslateX], v[KeyFrameValueTranslateY],
                         v[KeyFrameValueScaleX], v[KeyFrameValueScaleY], screenBox);
    }
    return frameRect(
        GetKeyFrameValue(KeyFrameValueTranslateX), GetKeyFrameValue(KeyFrameValueTranslateY),
        GetKeyFrameValue(KeyFrameValueScaleX), GetKeyFrameValue(KeyFrameValueScaleY), screenBox);
}

TFloatRect TLayer::GetPosition(int KeyFrameIndex, const TAABB2 &screenBox) const {
    // Answers an index out of range with a default rectangle, where GetItems would throw.
    if (KeyFrameIndex < 0 || KeyFrameIndex >= mKeyFrames.Count())
        return {};
    const TKeyFrameValueArray &v = mKeyFrames.GetItems(KeyFrameIndex)->KeyFrameValue;
    return frameRect(v[KeyFrameValueTranslateX], v[KeyFrameValueTranslateY], v[KeyFrameValueScaleX],
                     v[KeyFrameValueScaleY], screenBox);
}

// Kept apart from Copy, which leaves the batches of the target alone. A batch added to the class
// needs its line here.
void TLayer::CopyBatches(const TLayer &el) {
    mShadowBatch = el.mShadowBatch;
    mShadowBatchAlias = el.mShadowBatchAlias;
    mBorderBatch = el.mBorderBatch;
    mBackgroundBatch = el.mBackgroundBatch;
    mGeometryBatch = el.mGeometryBatch;
    mGeometryBatchAlias = el.mGeometryBatchAlias;
    mDirkaBatch = el.mDirkaBatch;
    mDirkaShadowBatch = el.mDirkaShadowBatch;
    mBackgroundShadowBatch = el.mBackgroundShadowBatch;
    mGeometryZBatch = el.mGeometryZBatch;
    mGeometryZAliasBatch = el.mGeometryZAliasBatch;
    mBorderAliasBatch = el.mBorderAliasBatch;
    mBackgroundAliasBatch = el.mBackgroundAliasBatch;
}
