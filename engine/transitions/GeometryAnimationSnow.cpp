/*
 * Builds and moves a field of falling flakes as one mesh of quads. createGeometry cleans the
 * settings, draws random values for each flake and lays out vertices, indices and texture squares,
 * with the quads still collapsed to a point; updateGeometry then writes positions and alpha
 * through AnimateSnowParticle, and render draws the result. So createGeometry has to come first,
 * and an update has to follow it before flakes show. Wrapping and rocking change the flake itself
 * (mTranslateY, mStartX, mDirAngle, mLastRotTime), which is why an update starts from where the
 * previous one left it.
 */
#include "engine/transitions/GeometryAnimationSnow.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Numbers.h"

namespace {

constexpr float kMinFlakeSize = 0.075f;
// A flake that is more spans than this away (a long jump in time) is moved by whole spans at once.
constexpr int kMaxWrapSteps = 64;
constexpr double kPi = std::numbers::pi;

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Non-finite settings (a broken project file) become those of a new layer.
TSnowSettings sanitized(const TSnowSettings &s) {
    const TSnowSettings d;
    TSnowSettings out = s;
    // Every float setting is listed here; one that is left out would pass through unchecked, and a
    // NaN in it could reach the vertices.
    float TSnowSettings::*fields[] = {
        &TSnowSettings::_MinZ,           &TSnowSettings::_MaxZ,
        &TSnowSettings::_MinAmplitude,   &TSnowSettings::_MaxAmplitude,
        &TSnowSettings::_MinVelocity,    &TSnowSettings::_MaxVelocity,
        &TSnowSettings::_MinPeriod,      &TSnowSettings::_MaxPeriod,
        &TSnowSettings::_Size,           &TSnowSettings::_WindAngle,
        &TSnowSettings::_MinRotVelocity, &TSnowSettings::_MaxRotVelocity,
        &TSnowSettings::_MinMinRotAngle, &TSnowSettings::_MinMaxRotAngle,
        &TSnowSettings::_MaxMinRotAngle, &TSnowSettings::_MaxMaxRotAngle,
        &TSnowSettings::_MinAlphaY,      &TSnowSettings::_MaxAlphaY,
        &TSnowSettings::_Tex1Proc,       &TSnowSettings::_Tex2Proc};
    for (auto field : fields)
        out.*field = finiteOr(s.*field, d.*field);
    out._NumParticles = std::clamp(s._NumParticles, 0, TGeometryAnimationSnow::MaxParticles);
    return out;
}

float random01() { return float(Random(1000)) / 1000; }

float rockingAngle(TSnowParticle &p, float t) {
    const double m = p.mMinRotAngle * kPi / 180, M = p.mMaxRotAngle * kPi / 180;
    const double k = std::abs(2 * kPi * p.mRotVelocity * (t - p.mLastRotTime) / 5);
    double a;
    if (p.mDirAngle) {
        a = m + k;
        if (a > M) {
            a = M;
            p.mDirAngle = false;
            p.mLastRotTime = t;
        }
    } else {
        a = M - k;
        if (a < m) {
            a = m;
            p.mDirAngle = true;
            p.mLastRotTime = t;
        }
    }
    if (!(M - m != 0))
        return float(m); // no span to rock through
    const double x = (a - m) / (M - m);
    return float(m + (M - m) * (1 - std::cos(kPi * x)) / 2);
}

float vertexAlpha(const TSnowParticle &p, float y) {
    if (y < p.mMinAlphaY)
        return p._GlobalAlpha;
    if (y > p.mMaxAlphaY)
        return 0;
    const float band = p.mMaxAlphaY - p.mMinAlphaY;
    if (!(band > 0))
        return p._GlobalAlpha;
    // The fall over the band is one whatever the global alpha: with a band of 0..10, y = 2.5 gives
    // 0.75 at global alpha 1 and 0.25 at global alpha 0.5.
    return std::max(0.0f, p._GlobalAlpha - (y - p.mMinAlphaY) / band);
}

// Brings the flake back across its span; every step recomputes the position and the number of
// steps is bounded, so the loops end whatever the time.
double wrappedY(TSnowParticle &p, float t) {
    auto y = [&] { return double(p.mVelocity) * t + p.mTranslateY; };
    // The span is one flake size shorter than the way from top to bottom, so a flake moved off one
    // edge lands inside the other and is not sent straight back. With a fall from -10 to 10 and
    // size 0.175, y = 15 is past the bottom at 10.35 and moves by 20.525 to -5.525.
    const double span = double(p.mEndY) - p.mStartY + 3.0 * p.mSize;
    const double top = double(p.mStartY) - 2 * p.mSize, bottom = double(p.mEndY) + 2 * p.mSize;
    if (!std::isfinite(y()) || !(span > 0))
        return y();
    if (top - y() > kMaxWrapSteps * span)
        p.mTranslateY += float(span * std::floor((top - y()) / span));
    for (int step = 0; step <= kMaxWrapSteps && top > y(); ++step)
        p.mTranslateY += float(span);
    if (y() - bottom > kMaxWrapSteps * span)
        p.mTranslateY -= float(span * std::floor((y() - bottom) / span));
    // A flake that leaves at the bottom gets a new column, so it does not repeat the same path.
    for (int step = 0; step <= kMaxWrapSteps && y() > bottom; ++step) {
        p.mTranslateY -= float(span);
        p.mStartX = float(R(p.mMinX, p.mMaxX));
    }
    return y();
}

} // namespace

int SnowPictureIndex(double r, double tex1, double tex2, double tw, double th2) {
    int q = r <= tex1 ? 0 : r <= tex1 + tex2 ? 1 : 2;
    // Only whole squares count: tw = 300 and th2 = 128 give Trunc(2.34) - 1 = 1, so picture 2
    // falls back to picture 1.
    const int lastWhole = th2 > 0 ? std::max(0, Trunc(tw / th2) - 1) : 0;
    return std::min(q, lastWhole);
}

void InitSnowParticle(TSnowParticle &p, const TSnowSettings &s, int i, int n, float U) {
    p.mWindAngle = s._WindAngle;
    p.mRotVelocity = float(R(s._MinRotVelocity, s._MaxRotVelocity));
    p.mUseMinMaxRot = s._UseMinMaxRot;
    p.mMinRotAngle = float(R(s._MinMinRotAngle, s._MinMaxRotAngle));
    p.mMaxRotAngle = float(R(s._MaxMinRotAngle, s._MaxMaxRotAngle));
    p.mDirAngle = true;
    p.mLastRotTime = 0;

    // The first flakes are the farthest, so the smallest.
    const double fraction = n > 0 ? double(i) * i / (double(n) * n) : 0;
    // The square favours small flakes. With the default settings and n = 100, flake 0 has z = 20
    // and size 0, raised to the minimum below, while flake 50 has z = 13.75 and size 0.175.
    const double z = (double(s._MaxZ) - s._MinZ) * (1 - fraction) + s._MinZ;
    const double depthSpan = 20.0 - s._MinZ;
    double size = depthSpan != 0 ? s._Size - (z - s._MinZ) * s._Size / depthSpan : s._Size;
    // A NaN size fails this comparison and becomes the minimum too.
    p.mSize = size >= kMinFlakeSize ? float(size) : kMinFlakeSize;
    p.mZ = kEffectMeshZ;

    p.mMaxX = U;
    p.mMinX = -U;
    p.mStartY = -U;
    p.mEndY = U;
    p.mMinAlphaY = -U + 2 * U * s._MinAlphaY;
    p.mMaxAlphaY = -U + 2 * U * s._MaxAlphaY;

    // At time 0 the flakes lie between the middle and a full height below it; the first wrap
    // brings the lowest ones back in at the top.
    p.mTranslateY = random01() * 2 * U;
    p.mStartX = float(R(p.mMinX, p.mMaxX));
    p.mPeriod = float(R(s._MinPeriod, s._MaxPeriod));
    p.mStartAngle = float(random01() * 2 * kPi);
    p.mVelocity = float(R(s._MinVelocity, s._MaxVelocity));
    p.mBeginTime = 0;
    // The time to fall through 2 * U, in which the sway makes mPeriod cycles. A flake that stands
    // still gets infinity, and AnimateSnowParticle then keeps its phase fixed.
    p.mEndTime = p.mVelocity != 0 ? 2 * U / p.mVelocity : INFINITY;
    const float sizeRatio = s._Size != 0 ? p.mSize / s._Size : 1;
    p.mAmplitude = float(R(s._MinAmplitude, s._MaxAmplitude)) * sizeRatio;
}

void AnimateSnowParticle(TSnowParticle &p, float t, TCustomVertexArray &vertices) {
    const double y = wrappedY(p, t);
    const double fall = double(p.mEndTime) - p.mBeginTime;
    double phase = p.mStartAngle;
    if (std::isfinite(fall) && fall > 0)
        phase += (t - p.mBeginTime) * 2 * kPi * p.mPeriod / fall;
    const double x = p.mStartX + p.mAmplitude * std::sin(phase);

    const double w = p.mWindAngle * kPi / 180;
    // The wind turns the whole path about the origin, not just the quad, so the fade below goes by
    // the turned y.
    const double X = std::cos(w) * x - std::sin(w) * y, Y = std::sin(w) * x + std::cos(w) * y;

    const double beta = p.mUseMinMaxRot
                            ? rockingAngle(p, t)
                            : std::abs(t * 2 * kPi * p.mRotVelocity / 5) + p.mStartAngle;
    const double cb = std::cos(beta), sb = std::sin(beta);
    const double h = p.mSize / 2.0;
    const double corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int k = 0; k < 4; ++k) {
        const size_t at = p.mVertexIndex[k];
        if (at >= vertices.size())
            continue;
        TCustomVertex &v = vertices[at];
        const double dx = corners[k][0], dy = corners[k][1];
        v.position = {float(X + cb * dx - sb * dy), float(Y + sb * dx + cb * dy), p.mZ};
        v.color.w = vertexAlpha(p, v.position.y);
    }
}

void TGeometryAnimationSnow::createGeometry(const TAABB2 &aabb, double tw, double th, double tw2,
                                            double th2) {
    (void)th;
    mSettings = sanitized(mSettings);
    const int n = mSettings._NumParticles;
    const double w = double(aabb.max.x) - aabb.min.x, h = double(aabb.max.y) - aabb.min.y;
    // Half the diagonal, so that a field centred on the origin covers a box centred there at
    // whatever wind angle.
    double half = std::sqrt(w * w + h * h) / 2;
    const float U = std::isfinite(half) ? float(half) : 0;

    mParticles.assign(size_t(n), TSnowParticle{});
    mGeometry.vertices.assign(size_t(n) * 4, TCustomVertex{});
    mGeometry.indices.clear();
    mGeometry.indices.reserve(size_t(n) * 6);
    for (int i = 0; i < n; ++i) {
        TSnowParticle &p = mParticles[size_t(i)];
        InitSnowParticle(p, mSettings, i, n, U);
        // With MaxParticles flakes the highest vertex number is 65535, the last one that 16 bits
        // hold.
        for (int k = 0; k < 4; ++k)
            p.mVertexIndex[k] = uint16_t(4 * i + k);
        for (int k : {0, 1, 3, 3, 1, 2})
            mGeometry.indices.push_back(4 * i + k);

        const int q = SnowPictureIndex(Random(1000) / 10.0, mSettings._Tex1Proc,
                                       mSettings._Tex2Proc, tw, th2);
        const float u0 = tw2 > 0 ? float(q * th2 / tw2) : 0;
        const float u1 = tw2 > 0 ? float((q + 1) * th2 / tw2) : 0;
        const TVector2 tc[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
        for (int k = 0; k < 4; ++k) {
            TCustomVertex &v = mGeometry.vertices[size_t(4 * i + k)];
            v.position = {0, 0, kEffectMeshZ};
            v.color = {1, 1, 1, 1};
            v.texCoord = tc[k];
            v.texCoord2 = tc[k];
        }
    }
    mWasCreated = true;
    Update();
}

void TGeometryAnimationSnow::updateGeometry(int, double time, const TAABB2 &, double, double) {
    const float t = finiteOr(float(time), 0);
    for (TSnowParticle &p : mParticles) {
        p._GlobalAlpha = _GlobalAlpha;
        AnimateSnowParticle(p, t, mGeometry.vertices);
    }
    Update();
}

void TGeometryAnimationSnow::render(int aGpuNum) {
    if (mGeometry.indices.empty())
        return;
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    renderMesh(aGpuNum);
    glEnable(GL_DEPTH_TEST);
}
