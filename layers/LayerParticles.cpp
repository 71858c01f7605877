/*
 * Simulates a cloud of small textured quads and draws them as one batch. Each frame updateGeometry
 * compares time, screen box and key frame values with those last used, then either moves the
 * particles on or respawns them at an earlier time and runs them forward, because their random
 * lives cannot be computed directly for a given moment. The particles write their quads into one
 * vertex array that goes to the geometry pools of both contexts; the record of the last frame is
 * kept per context. Property changes raise a flag and a new mask only stores its path, so the work
 * waits for the next update.
 */
#include "layers/LayerParticles.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/PictureRoutines.h"
#include "layers/ShowAccess.h"

namespace {

constexpr float kLayerZ = -5;
// The show's frame step: the particles of a frame that does not follow the last one are run to
// it in these steps. A later frame within kFollowingFrame of the last one just moves on.
constexpr float kRunStep = 1.0f / 25;
constexpr float kFollowingFrame = 0.25f;
// A frame that does not follow the last one runs its particles through this many of their
// longest lives before it (from the slide's begin when that is nearer), at most kLongestRun
// seconds: fewer lives leave the particles of a few ages only, short flames where playing shows
// long ones.
constexpr float kRunLives = 8;
constexpr float kLongestRun = 30;
constexpr TParticleProperties kLayerDefaults = {
    0.2f, 0.3f,  0.2f, 0.3f,  0.2f, 0.5f, 0, 0,     3,     33, 33, 34,   0.05f, 0.05f, 0.2f, -0.1f,
    0.1f, -0.1f, 0.1f, -0.2f, 0.2f, 0,    0, 0.03f, 0.06f, 1,  1,  0.3f, 0.4f,  0.05f, 0.1f};

// R(lo, hi) over the particle's own copy, in steps of 0.001.
float randomProperty(const TParticleProperties &p, int lo, int hi) {
    // From 0.2 to 0.3 there are 100 steps, so the result is 0.2 plus Random(100) thousandths.
    const double span = (double(p[size_t(hi)]) - p[size_t(lo)]) * 1000;
    return p[size_t(lo)] + float(Random(std::isfinite(span) ? Trunc(span) : 0)) / 1000;
}

// The angle is in radians, and a positive one turns clockwise with y upwards: a quarter turn takes
// (1, 0) to (0, -1). GenerateParticlePositionAndDirection turns the opposite way.
TVector2 turned(const TVector2 &v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {float(c * v.x + s * v.y), float(-s * v.x + c * v.y)};
}

} // namespace

// ---- one particle ----

void InitParticle(TParticle &p, TLayer &parent, const TParticleProperties &properties, int k,
                  float aBeginTime, TCustomVertexArray &vertices) {
    // The particle works from its own copies of the texture size and the properties, so later
    // changes in the layer reach it only through another InitParticle.
    p.mTexWidth = int(parent.mWidth);
    p.mTexHeight = int(parent.mHeight);
    p.mTexWidth2 = int(parent.mWidth2);
    p.mTexHeight2 = int(parent.mHeight2);
    for (size_t i = 0; i < properties.size(); ++i)
        p.mProperties[i] = std::isfinite(properties[i]) ? properties[i] : 0;
    // A plain pointer: the layer has to outlive its particles, as each respawn asks it for a
    // position.
    p.mParentLayer = &parent;
    // Slot k owns vertices 4k to 4k + 3, so slot 5 has 20 to 23. The 16-bit index holds for slots
    // up to 16383.
    for (int c = 0; c < 4; ++c)
        p.mVertexIndex[c] = uint16_t(4 * k + c);
    SpawnParticle(p, aBeginTime, vertices);
}

// Begins a new life: takes a position from the layer, draws new random values and writes the quad
// at once. AnimateParticle calls it again when a life ends, so slots are reused and the particle
// count stays the same.
void SpawnParticle(TParticle &p, float t, TCustomVertexArray &vertices) {
    float alpha = 1;
    if (p.mParentLayer)
        p.mParentLayer->GenerateParticlePositionAndDirection(p.mPosition, p.mDirection, alpha);
    p.mDirectionStart = p.mDirection;
    const auto &props = p.mProperties;
    p.mLifeTime = randomProperty(props, lpLifeTimeMin, lpLifeTimeMax);
    p.mVelocity = randomProperty(props, lpVelocityMin, lpVelocityMax);
    p.mAcceliration = randomProperty(props, lpAccelirationMin, lpAccelirationMax);
    const float s = randomProperty(props, lpMinSizeX, lpMaxSizeX);
    p.mSizeX = p.mSizeY = s;
    // The corners run round the quad, in the order that the triangle indices and the texture
    // coordinates below rely on. They are stored unturned; AnimateParticle turns them on the way
    // to the vertices.
    const TVector2 corners[4] = {
        {-s / 2, -s / 2}, {s / 2, -s / 2}, {s / 2, s / 2}, {-s / 2, s / 2}};
    std::copy(std::begin(corners), std::end(corners), p.mVertexSize);

    p.mHideTime = randomProperty(props, lpHideTimeMin, lpHideTimeMax);
    const float r = randomProperty(props, lpColorRMin, lpColorRMax);
    const float g = randomProperty(props, lpColorGMin, lpColorGMax);
    const float b = randomProperty(props, lpColorBMin, lpColorBMax);
    p.mColor = {r, g, b, alpha};
    p.mRotateAngle = randomProperty(props, lpRotateAngleMin, lpRotateAngleMax);
    p.mRotateVelocity = randomProperty(props, lpRotateVelocityMin, lpRotateVelocityMax);
    p.mRotateAcceliration = randomProperty(props, lpRotateAccelirationMin, lpRotateAccelirationMax);
    p.mDirectionAngle = randomProperty(props, lpDirectionAngleMin, lpDirectionAngleMax);

    // The pick is a percentage in steps of 0.1. With shares of 33 and 33, a pick of 40.0 lies
    // above 33 but not above 66 and gives picture 1; what is left over goes to picture 2.
    const double pick = Random(1000) / 10.0;
    p.mTexNum = pick <= props[lpTexProc1]                       ? 0
                : pick <= props[lpTexProc1] + props[lpTexProc2] ? 1
                                                                : 2;
    // The start is delayed by a random part of the spread, so that particles spawned together do
    // not live and die in step. A spread of 0.5 gives Random(500) thousandths of a second.
    const double spread = double(props[lpLifeTimeToShow]) * 1000;
    p.mStartTime = p.mLastTime =
        t + float(Random(std::isfinite(spread) ? Trunc(spread) : 0)) / 1000;

    // The pictures lie side by side in the used part of the texture. With 192 of 256 texels used
    // and three pictures, across is 0.75 and picture 1 runs from 0.25 to 0.5. A size of 0 gives
    // coordinates of 0 instead of a division by zero.
    const double pictures = props[lpTexNum] > 0 ? props[lpTexNum] : 1;
    const double across = p.mTexWidth2 > 0 ? double(p.mTexWidth) / p.mTexWidth2 : 0;
    const double down = p.mTexHeight2 > 0 ? double(p.mTexHeight) / p.mTexHeight2 : 0;
    const float u0 = float(across * p.mTexNum / pictures);
    const float u1 = float(across * (p.mTexNum + 1) / pictures);
    const TVector2 tc[4] = {{u0, 0}, {u1, 0}, {u1, float(down)}, {u0, float(down)}};
    for (int c = 0; c < 4; ++c) {
        const size_t at = p.mVertexIndex[c];
        if (at >= vertices.size())
            continue;
        TCustomVertex &v = vertices[at];
        v.position = {p.mPosition.x + p.mVertexSize[c].x, p.mPosition.y + p.mVertexSize[c].y,
                      kLayerZ};
        v.color = p.mColor;
        v.texCoord = tc[c];
        v.texCoord2 = tc[c];
    }
}

// Brings one particle to time t or gives it a new life. Motion is accumulated from mLastTime, so
// the result depends on the earlier calls and the times have to rise from call to call.
void AnimateParticle(TParticle &p, float t, TCustomVertexArray &vertices) {
    const float lifeToShow = p.mProperties[lpLifeTimeToShow];
    if (t < p.mStartTime) {
        // Within one spread of its start the particle is simply waiting and keeps the quad it was
        // spawned with. Further ahead it is respawned one spread early, which puts the new start
        // no later than t.
        if (t < p.mStartTime - lifeToShow) // time went back
            SpawnParticle(p, t - lifeToShow, vertices);
        return;
    }
    // Written as a negation so that a NaN time also ends in a respawn instead of spreading into
    // the position.
    if (!(t < p.mStartTime + p.mLifeTime)) {
        SpawnParticle(p, t, vertices);
        return;
    }
    const float dt = t - p.mLastTime;
    // With a start at 0, a life of 2 and a hide time of 0.5, fading begins at 1.5 and leaves half
    // the alpha at 1.75. A hide time longer than the life makes the particle start partly faded.
    const float fadeFrom = p.mStartTime + p.mLifeTime - p.mHideTime;
    float alpha = p.mColor.w;
    if (t > fadeFrom)
        alpha = p.mHideTime > 0 ? (1 - (t - fadeFrom) / p.mHideTime) * p.mColor.w : 0;
    // Four steps of dt per frame, corner k placed after step k + 1.
    for (int c = 0; c < 4; ++c) {
        // The direction is turned from its start value each time, so the angle does not add up
        // over the steps. With a steady velocity of 0.25 and dt of 0.04, corner 0 is placed after
        // 0.01 of travel and corner 3 after 0.04; a single step would cut the speed to a quarter.
        p.mDirection = turned(p.mDirectionStart, p.mDirectionAngle);
        p.mVelocity += p.mAcceliration * dt;
        p.mPosition.x += p.mDirection.x * p.mVelocity * dt;
        p.mPosition.y += p.mDirection.y * p.mVelocity * dt;
        p.mRotateVelocity += p.mRotateAcceliration * dt;
        p.mRotateAngle += p.mRotateVelocity * dt;
        const size_t at = p.mVertexIndex[c];
        // The motion above has already been applied, so a missing vertex does not change the path.
        if (at >= vertices.size())
            continue;
        const TVector2 corner = turned(p.mVertexSize[c], p.mRotateAngle);
        TCustomVertex &v = vertices[at];
        v.position = {p.mPosition.x + corner.x, p.mPosition.y + corner.y, kLayerZ};
        v.color = {p.mColor.x, p.mColor.y, p.mColor.z, alpha};
    }
    p.mLastTime = t;
}

// Reads a mask through the player context's cache into four bytes per pixel. When no bitmap comes
// back or reading throws, the result is False and aImage keeps its old content.
bool LoadMaskImage(const std::string &aPath, TImage &aImage) {
    try {
        std::string path = aPath;
        std::optional<TBitmap32> bitmap =
            TextureContainerGroups[kPlayerContext].readBitmapFromPath(path);
        if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0)
            return false;
        aImage.mWidth = uint32_t(bitmap->Width());
        aImage.mHeight = uint32_t(bitmap->Height());
        aImage.mColorNum = 4;
        const size_t row = size_t(aImage.mWidth) * 4;
        aImage.mBytes.resize(row * aImage.mHeight);
        // Copied row by row into tightly packed rows, so nothing is assumed about how the bitmap's
        // rows follow each other.
        for (uint32_t y = 0; y < aImage.mHeight; ++y)
            std::memcpy(aImage.mBytes.data() + y * row, bitmap->ScanLine(int(y)), row);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// ---- the layer ----

TLayerParticles::TLayerParticles() : mProperties(kLayerDefaults) {
    name = "particles";
    blur = false;
    mSaveProportion = false;
    aabb = {};
    aabb.expandBy(-1.0f, -1.0f);
    aabb.expandBy(1.0f, 1.0f);
}

std::unique_ptr<TLayer> TLayerParticles::Allocate() const {
    return std::make_unique<TLayerParticles>();
}

void TLayerParticles::Copy(const TLayer &el, bool ReleaseOldTexture) {
    // The cast comes first, so a layer of another kind throws before anything here has changed.
    const auto &source = dynamic_cast<const TLayerParticles &>(el); // std::bad_cast otherwise
    TLayer::Copy(el, ReleaseOldTexture);
    // The screen boxes go back to the unit square, so the first update with a different box
    // rebuilds the effect. The particles themselves are not copied, since each points to its own
    // layer.
    mScreenMin.fill({-1, -1});
    mScreenMax.fill({1, 1});
    mProperties = source.mProperties;
    mOptions = source.mOptions;
    mDirectionAngle = source.mDirectionAngle;
    mParticlesTexture = source.mParticlesTexture;
    mParticlesNum = source.mParticlesNum;
    mMaskPath = source.mMaskPath;
    mIncreaseParticles = source.mIncreaseParticles;
    mSimpleModeTransparent = source.mSimpleModeTransparent;
}

// The reference is counted under the current key, so AddRef and the matching Release have to see
// the same mParticlesTexture.
void TLayerParticles::AddRef(int aGpuNum) {
    TLayer::AddRef(aGpuNum);
    if (!mParticlesTexture.empty())
        TextureContainerGroups[aGpuNum].AddRef(mParticlesTexture);
}

void TLayerParticles::Release(int aGpuNum) {
    TLayer::Release(aGpuNum);
    if (!mParticlesTexture.empty())
        TextureContainerGroups[aGpuNum].Release(mParticlesTexture);
}

bool TLayerParticles::wasLoad(double, int aGpuNum) {
    // A layer without a texture has nothing to wait for and counts as loaded.
    return mParticlesTexture.empty() ||
           TextureContainerGroups[aGpuNum].load(mParticlesTexture, aGpuNum);
}

// Only raises the flag; the next updateGeometry does the building.
void TLayerParticles::createGeometry(bool) { EffectUpdate.exchange(1); }

bool TLayerParticles::loadImage(const std::string &aPath, uint32_t aMinFilter, uint32_t aMagFilter,
                                uint32_t aWrap, uint32_t aBytesType) {
    TTextureSize size;
    // GL_ALPHA makes the picture supply only opacity; the colour comes from the particle's
    // vertices.
    TID id = LoadTextureInBothCaches(aPath,
                                     {.minFilter = aMinFilter,
                                      .magFilter = aMagFilter,
                                      .wrap = aWrap,
                                      .bytesType = aBytesType,
                                      .format = GL_ALPHA},
                                     size);
    // On failure the previous texture and its sizes stay in use.
    if (id.empty())
        return false;
    mParticlesTexture = id;
    // A negative size would become a huge number in the unsigned field.
    mWidth = uint32_t(std::max(size.width, 0));
    mHeight = uint32_t(std::max(size.height, 0));
    mWidth2 = uint32_t(std::max(size.width2, 0));
    mHeight2 = uint32_t(std::max(size.height2, 0));
    return true;
}

// Stores the path without reading the file, so True does not mean that the mask can be read.
// createEffectGeometry loads it once it sees that the path differs.
bool TLayerParticles::loadParticleMask(const std::string &aPath) {
    mMaskPath = aPath;
    return true;
}

void TLayerParticles::SetProperty(TLayerParticlesProperties a_name, float a_value) {
    if (a_name < 0 || a_name >= lpNum)
        return;
    mProperties[a_name] = a_value;
    EffectUpdate.exchange(1);
}

// With scale-driven counts createEffectGeometry reserves four times this number, hence the
// separate limit.
int TLayerParticles::clampedParticlesNum() const {
    return std::clamp(mParticlesNum, 0, mIncreaseParticles ? MaxParticlesIncreasing : MaxSlots);
}

// Reports a moved, turned or scaled layer while the slide editor is paused. The loops rely on the
// enum values from AngleOXY to ScaleZ being consecutive.
bool TLayerParticles::editorChange(int aGpuNum) {
    if (aGpuNum != kSlideEditorContext || !MyTimers[kSlideEditorContext].isPause())
        return false;
    bool changed = false;
    for (int id = KeyFrameValueAngleOXY; id <= KeyFrameValueScaleZ; ++id)
        changed = changed || IsKeyFrameValueNew(TKeyFrameValues(id), aGpuNum);
    // The whole range is recorded as used, not just the value that differed, so that one edit is
    // reported once.
    if (changed)
        for (int id = KeyFrameValueAngleOXY; id <= KeyFrameValueScaleZ; ++id)
            UpdateOldValue(TKeyFrameValues(id), aGpuNum);
    return changed;
}

void TLayerParticles::updateGeometry(int aGpuNum, const TAABB2 &screenBox, float aTime,
                                     float aBeginTime, float aEndTime, float) {
    const int g = aGpuNum;
    // Scale forces a rebuild only when the particle count depends on it.
    bool scaleChange = mIncreaseParticles && (IsKeyFrameValueNew(KeyFrameValueScaleX, g) ||
                                              IsKeyFrameValueNew(KeyFrameValueScaleY, g));
    if (scaleChange) {
        // Recorded as used, or every frame would count as a change.
        UpdateOldValue(KeyFrameValueScaleX, g);
        UpdateOldValue(KeyFrameValueScaleY, g);
    }
    const bool editorMoved = editorChange(g);
    if (EffectUpdate.load() == 1 || scaleChange || editorMoved ||
        !SameBox(screenBox, mScreenMin[g], mScreenMax[g])) {
        // One flag serves both contexts: whichever comes first clears it, and its rebuild is
        // uploaded to both pools.
        EffectUpdate.exchange(0);
        mScreenMin[g] = screenBox.min;
        mScreenMax[g] = screenBox.max;
        mLastTime[g] = aTime;
        mBeginTime[g] = aBeginTime;
        mEndTime[g] = aEndTime;
        createEffectGeometry(g, aBeginTime);
        runEffectTo(aTime, aBeginTime);
    }
    if (IsKeyFrameValueNew(KeyFrameValueAlpha, g))
        UpdateOldValue(KeyFrameValueAlpha, g);
    const double alpha = GetKeyFrameValue(KeyFrameValueAlpha) * mGlobalAlpha;
    // Right after a rebuild the times match, so the frame ends here unless the alpha has changed
    // as well.
    if (aTime == mLastTime[g] && aBeginTime == mBeginTime[g] && aEndTime == mEndTime[g] &&
        alpha == mLastAlpha[g])
        return;
    // After a frame at 3.00, one at 3.04 moves on, while 2.90 or 4.00 runs the effect anew, as
    // does a changed begin time.
    const bool follows = aTime >= mLastTime[g] && aTime - mLastTime[g] <= kFollowingFrame &&
                         aBeginTime == mBeginTime[g];
    // In the paused editor createEffectGeometry has just put every particle back to the begin
    // time, so a single step from there would be one huge jump; the full run is needed.
    const bool editorReset = g == kSlideEditorContext && MyTimers[kSlideEditorContext].isPause();
    mLastTime[g] = aTime;
    mBeginTime[g] = aBeginTime;
    mEndTime[g] = aEndTime;
    mLastAlpha[g] = alpha;
    createEffectGeometry(g, aBeginTime);
    if (follows && !editorReset)
        updateEffectGeometry(aTime);
    else
        runEffectTo(aTime, aBeginTime);
}

// Matches the mask, the vertex array and the particle list to the current settings. It writes
// vertices but uploads nothing, so updateEffectGeometry or runEffectTo has to follow.
void TLayerParticles::createEffectGeometry(int aGpuNum, float aBeginTime) {
    if (mLoadedMaskPath != mMaskPath) {
        if (LoadMaskImage(mMaskPath, mImageWithGradient))
            mImageWithGradient.analize(100);
        // Recorded after a failed read too, so an unreadable file is not tried again every frame;
        // the previous mask then stays in use.
        mLoadedMaskPath = mMaskPath;
    }
    const int base = clampedParticlesNum();
    int n = base, capacity = base;
    if (mIncreaseParticles) {
        // A base of 100 with scales of 1.5 and 2 gives 300 particles. Capacity is fixed at 400, so
        // a change of scale leaves the vertex count alone and upload can update in place.
        double f = GetKeyFrameValue(KeyFrameValueScaleX) * GetKeyFrameValue(KeyFrameValueScaleY);
        f = std::isfinite(f) ? std::clamp(f, 0.0, 4.0) : 1;
        n = std::min(Trunc(base * f), 4 * base);
        capacity = 4 * base;
    }
    const size_t vertexCount = size_t(capacity) * 4;
    if (mGeometry.vertices.size() < vertexCount) {
        // Grows only; new slots draw nothing until a particle takes them.
        mGeometry.vertices.resize(vertexCount, TCustomVertex{});
        mGeometry.indices.clear();
        mGeometry.indices.reserve(size_t(capacity) * 6);
        // Each quad becomes two triangles that share the diagonal from corner 1 to corner 3; slot
        // 2 gets 8, 9, 11 and 11, 9, 10.
        for (int k = 0; k < capacity; ++k)
            for (int c : {0, 1, 3, 3, 1, 2})
                mGeometry.indices.push_back(4 * k + c);
    }
    const int old = int(mParticles.size());
    mParticles.resize(size_t(n));
    const bool editorReset =
        aGpuNum == kSlideEditorContext && MyTimers[kSlideEditorContext].isPause();
    // Existing particles keep their state and only added slots are set up. The paused editor sets
    // up all of them, so edited properties show at once.
    const int first = editorReset ? 0 : std::min(mOldNumParticles, old);
    for (int k = first; k < n; ++k) {
        InitParticle(mParticles[size_t(k)], *this, mProperties, k, aBeginTime, mGeometry.vertices);
    }
    // Slots past the count still hold old quads; with an alpha of 0 the alpha test in render
    // discards them.
    if (editorReset || n != mOldNumParticles)
        for (size_t v = size_t(n) * 4; v < mGeometry.vertices.size(); ++v)
            mGeometry.vertices[v].color.w = 0;
    mOldNumParticles = n;
}

void TLayerParticles::updateEffectGeometry(float aTime) {
    for (TParticle &p : mParticles)
        AnimateParticle(p, aTime, mGeometry.vertices);
    for (size_t v = mParticles.size() * 4; v < mGeometry.vertices.size(); ++v)
        mGeometry.vertices[v].color.w = 0;
    upload();
}

// Rebuilds the state at aTime by spawning every particle earlier and playing forward.
void TLayerParticles::runEffectTo(float aTime, float aBeginTime) {
    const float lived = mProperties[lpLifeTimeMax] + mProperties[lpLifeTimeToShow];
    // A longest life of 1 with a spread of 0.5 gives a run of 12 seconds: for time 20 and begin 0
    // the particles start at 8 and take about 300 steps.
    const float run = std::isfinite(lived) ? std::clamp(kRunLives * lived, 0.0f, kLongestRun) : 0;
    // The run does not reach back before the slide's begin, and a time that is not finite starts
    // at the begin.
    const float from = std::isfinite(aTime) ? std::max(aBeginTime, aTime - run) : aBeginTime;
    for (TParticle &p : mParticles)
        SpawnParticle(p, from, mGeometry.vertices);
    const int steps =
        std::isfinite(aTime - from) ? std::max(0, Trunc((aTime - from) / kRunStep)) : 0;
    for (int i = 1; i <= steps; ++i)
        for (TParticle &p : mParticles)
            AnimateParticle(p, from + float(i) * kRunStep, mGeometry.vertices);
    // Covers the remainder shorter than one step and uploads the result, which the steps above do
    // not.
    updateEffectGeometry(aTime);
}

void TLayerParticles::upload() {
    // Asking the player's pool is enough, as the batch is loaded and updated in both pools
    // together. A different size needs a new load.
    if (mGeometryBatch.isValid() && GeometryContainers[kPlayerContext].SizeOfVertices(
                                        mGeometryBatch) == mGeometry.sizeOfVertices()) {
        UpdateInBothPools(mGeometryBatch, mGeometry);
        return;
    }
    mGeometryBatch = LoadIntoBothPools(mGeometry, TGeometryContainer::TypeTriangles,
                                       TGeometryContainer::DynamicDraw, mGeometryBatch);
}

// Picks a mask pixel, maps it into the layer's box and turns both point and direction with the
// layer.
void TLayerParticles::GenerateParticlePositionAndDirection(TVector2 &outPosition,
                                                           TVector2 &outDirection,
                                                           float &outAlpha) {
    TAABB2 box;
    float zIgnored = 0;
    CalcTransformAABB(box, zIgnored, false);
    int x = 0, y = 0;
    const double theta = mDirectionAngle * std::numbers::pi / 180;
    // An angle of 0 points along negative y, and 90 degrees along positive x.
    TVector2 direction{float(std::sin(theta)), float(-std::cos(theta))};
    switch (mOptions) {
    case poDirectionIn:
    case poDirectionOut: {
        // These two modes take the direction from the mask's gradient, reversed for Out; the
        // others use the mask only to pick a position and keep the layer's angle.
        direction = mImageWithGradient.getRandomGradient(x, y);
        if (mOptions == poDirectionOut)
            direction = {-direction.x, -direction.y};
        break;
    }
    case poPosionWhite:
        mImageWithGradient.getRandomWhitePos(x, y);
        break;
    case poPositionBlack:
        mImageWithGradient.getRandomBlackPos(x, y);
        break;
    case poDirectionSingle:
    default:
        mImageWithGradient.getRandomGradient(x, y);
        break;
    }
    // No mask: every particle starts at the box corner, as a pick that finds no pixel.
    const double W = mImageWithGradient.mWidth, H = mImageWithGradient.mHeight;
    const double fx = W > 0 ? x / W : 0, fy = H > 0 ? y / H : 0;
    // With a mask 200 pixels wide and a box from -1 to 1, pixel 50 gives a fraction of 0.25 and
    // lands at -0.5.
    const double px = box.min.x + fx * (double(box.max.x) - box.min.x);
    const double py = box.min.y + fy * (double(box.max.y) - box.min.y);

    const double alpha = GetKeyFrameValue(KeyFrameValueAngleOXY) * std::numbers::pi / 180;
    const double c = std::cos(alpha), s = std::sin(alpha);
    const TVector3 centre = getCenter();
    // The turn is about the layer's moved centre, not the origin, so the cloud rotates in place.
    const double ox = GetKeyFrameValue(KeyFrameValueTranslateX) + centre.x + fTranslateX;
    const double oy = GetKeyFrameValue(KeyFrameValueTranslateY) + centre.y;
    outPosition = {float(ox + c * (px - ox) - s * (py - oy)),
                   float(oy + s * (px - ox) + c * (py - oy))};
    outDirection = {float(c * direction.x - s * direction.y),
                    float(s * direction.x + c * direction.y)};
    // The particle stores this alpha at its spawn, so a particle already alive keeps the old one
    // until it respawns.
    outAlpha = float(GetKeyFrameValue(KeyFrameValueAlpha) * mGlobalAlpha);
}

void TLayerParticles::render(int aGpuNum) {
    ActiveTextureUnit(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    ActiveTextureUnit(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Without a bound texture the quads are drawn in plain vertex colour.
    if (mParticlesTexture.empty() || !TextureContainerGroups[aGpuNum].bind(mParticlesTexture))
        glDisable(GL_TEXTURE_2D);
    else
        glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Ordinary blending covers what lies behind; the GL_ONE factor adds light instead, so
    // overlapping particles grow brighter.
    glBlendFunc(GL_SRC_ALPHA, mSimpleModeTransparent ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    glDisable(GL_CULL_FACE);
    // Rejects fully transparent fragments, which is what hides the unused slots.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glDisable(GL_DEPTH_TEST);
    if (mGeometryBatch.isValid())
        GeometryContainers[aGpuNum].Render(mGeometryBatch);
    // Depth testing and the usual blend function are put back; culling, the alpha test and the
    // texture state stay as set above.
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// ---- the concrete class ----

std::unique_ptr<TLayer> TZelLayerParticles::Allocate() const {
    return std::make_unique<TZelLayerParticles>();
}

void TZelLayerParticles::Copy(const TLayer &el, bool ReleaseOldTexture) {
    TLayerParticles::Copy(el, ReleaseOldTexture);
    // A plain TLayerParticles is accepted as a source too; the fields below then keep their
    // values.
    if (const auto *source = dynamic_cast<const TZelLayerParticles *>(&el)) {
        SpeedUseOtherParams = source->SpeedUseOtherParams;
        SpeedDispersion = source->SpeedDispersion;
        SizeDispersion = source->SizeDispersion;
        LastTextMask = source->LastTextMask;
    }
}

// A leading asterisk marks a text mask. The current mask wins if it is one; otherwise the last one
// saved is returned.
std::string TZelLayerParticles::GetLastTextMask() const {
    return mMaskPath.starts_with('*') ? mMaskPath : LastTextMask;
}

// Has to run before mMaskPath is replaced, or the text mask is lost; other masks leave the saved
// one alone.
void TZelLayerParticles::SaveCurrentTextMask() {
    if (mMaskPath.starts_with('*'))
        LastTextMask = mMaskPath;
}

// Adapts each key frame's scale to the proportions of a new mask. It compares with the mask now in
// mImageWithGradient, so it has to run before the new one is loaded there.
void TZelLayerParticles::UpdateKeyFramesScale(int GpuNum, const std::string &NewMask) {
    auto lock = LockShow(GlobalShow());
    TImage mask;
    if (!LoadMaskImage(NewMask, mask))
        return;
    if (mask.mWidth == mImageWithGradient.mWidth && mask.mHeight == mImageWithGradient.mHeight)
        return;
    const TAABB2 box = ShowScreenBox(GlobalShow(), GpuNum);
    const TPoint screen = ShowScreenSize(GlobalShow(), GpuNum);
    if (box.max.x <= box.min.x || box.max.y <= box.min.y || screen.X <= 0 || screen.Y <= 0)
        return;
    for (int k = 0; k < mKeyFrames.Count(); ++k) {
        const TFloatRect rel = GetPosition(k, box);
        const double w = (rel.Right - rel.Left) * screen.X, h = (rel.Bottom - rel.Top) * screen.Y;
        // The sizes are divisors below, so an empty key frame is skipped; the negated test also
        // catches NaN.
        if (!(w > 0 && h > 0))
            continue;
        const double cx = (rel.Left + rel.Right) / 2 * screen.X;
        const double cy = (rel.Top + rel.Bottom) / 2 * screen.Y;
        // The new shape is fitted around a square with the shorter side. For a 400 by 200 frame
        // that is 200 by 200; if the cover comes back as 300 by 200, ScaleX is multiplied by 0.75
        // and ScaleY by 1.
        const double half = std::min(w, h) / 2;
        const TFloatRect square{float(cx - half), float(cy - half), float(cx + half),
                                float(cy + half)};
        const TFloatRect cover = GetFillRectF(square, int(mask.mWidth), int(mask.mHeight));
        TKeyFrameValueArray &v = mKeyFrames.GetItems(k)->KeyFrameValue;
        v[KeyFrameValueScaleX] *= (cover.Right - cover.Left) / w;
        v[KeyFrameValueScaleY] *= (cover.Bottom - cover.Top) / h;
    }
}
