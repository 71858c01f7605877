/*
 * Builds and moves two slide effects as meshes: a page that rolls up along an axis, and a slide
 * that breaks into cells flying away from its centre. For both, createGeometry lays a flat mesh,
 * keeps a copy in mVertices and prepares one particle per vertex or cell. updateGeometry then
 * computes positions for a progress value from that flat copy, not from the previous frame, and
 * uploads them. So createGeometry has to run first; when it rejects its input it leaves no
 * particles and no indices, and later updates and renders return at once.
 */
#include "engine/transitions/GeometryAnimationRulon.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/base/Numbers.h"

namespace {

constexpr double pi = std::numbers::pi;
// Steps beyond this come only from nonsense parameters; such meshes are not built.
constexpr int kMaxRollSteps = 100000;

// Roll axes as fractions of the box: start and end point of each roll kind.
struct RollAxis {
    float startX, startY, endX, endY;
};
// Kinds 4 to 7 are kinds 0 to 3 with start and end swapped: kind 1 runs from the min corner to the
// max corner, kind 5 runs back.
constexpr RollAxis kRollAxes[8] = {
    {0, 0.5f, 1, 0.5f}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}, {1, 0, 0, 1},
    {1, 0.5f, 0, 0.5f}, {1, 1, 0, 0}, {0.5f, 1, 0.5f, 0}, {0, 1, 1, 0},
};

TVector2 boxPoint(const TAABB2 &box, float fx, float fy) {
    return {box.min.x + (box.max.x - box.min.x) * fx, box.min.y + (box.max.y - box.min.y) * fy};
}

// Turns an offset about the axis of angle theta in the screen plane by phi (out of the plane).
TVector3 turnOffset(double dx, double dy, double dz, double theta, double phi) {
    // Only q1, the part along theta, mixes with dz; q2 survives unchanged, so the line that stays
    // still is at right angles to theta. With theta 0 and phi a quarter turn, (1, 0, 0) becomes
    // (0, 0, 1).
    double ct = std::cos(theta), st = std::sin(theta);
    double cp = std::cos(phi), sp = std::sin(phi);
    double q1 = ct * dx + st * dy;
    double q2 = -st * dx + ct * dy;
    double q1t = cp * q1 - sp * dz;
    double zt = sp * q1 + cp * dz;
    return {static_cast<float>(ct * q1t - st * q2), static_cast<float>(st * q1t + ct * q2),
            static_cast<float>(zt)};
}

void emptyMesh(TGeometry &geom) {
    geom.vertices.clear();
    geom.indices.clear();
}

// Culling is off because turned pages and cells show their backs. Depth test and depth writes let
// the nearer part of a folded mesh hide the rest, and the alpha test drops fragments of zero alpha
// before they can write depth.
void setDrawState() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
}

} // namespace

// ---- page roll ----

TGeometryAnimationRulon::TGeometryAnimationRulon() { mParam = {0, 0.04, 1000, 0}; }

// CreateParticlesGeometry has to run before CreateRulon, which reads the particles and flat
// vertices it stores. mWasCreated is set even when the mesh ends up empty, so it does not tell
// whether there is anything to draw.
void TGeometryAnimationRulon::createGeometry(const TAABB2 &aabb, double tw, double th, double tw2,
                                             double th2) {
    mWasCreated = true;
    for (int kind = 0; kind < 8; ++kind)
        if (mParam[0] == kind) {
            const RollAxis &axis = kRollAxes[kind];
            mStartRulon = boxPoint(aabb, axis.startX, axis.startY);
            mEndRulon = boxPoint(aabb, axis.endX, axis.endY);
        }
    const double dx = double(mEndRulon.x) - mStartRulon.x, dy = double(mEndRulon.y) - mStartRulon.y;
    const double len = std::hypot(dx, dy);
    // The radius is a share of the box width for vertical and diagonal axes too: 0.04 of a box 16
    // wide is 0.64.
    const double radius = (double(aabb.max.x) - aabb.min.x) * mParam[1];
    const double steps = mParam[2];
    // The negated comparisons make NaN fail as well. The step limit has to hold before Trunc turns
    // the value into a count.
    if (!isUsableBox(aabb) || !(len > 0) || !std::isfinite(len) || !(radius > 0) ||
        !std::isfinite(radius) || !(steps >= 2) || steps > kMaxRollSteps) {
        emptyMesh(mGeometry);
        mParticles.clear();
        mVertices.clear();
        Update();
        return;
    }
    mDirAngle = static_cast<float>(AngleFromSinCos(dy / len, dx / len));
    CreateParticlesGeometry(Trunc(steps), aabb, tw, th, tw2, th2);
    CreateRulon(mStartRulon, mEndRulon, static_cast<float>(radius));
}

// Lays ribs across the box: from each of aNum evenly spaced axis points two rays go out at right
// angles to the axis, and the edges they hit give a pair of vertices. Both ends of a rib thus have
// the same projection on the axis and bend at the same time.
void TGeometryAnimationRulon::CreateParticlesGeometry(int aNum, const TAABB2 &aabb, double tw,
                                                      double th, double, double) {
    if (aNum < 2)
        return;
    const size_t count = static_cast<size_t>(aNum) * 2;
    // Vertices left over keep their previous places.
    mGeometry.vertices.resize(count);
    mGeometry.indices.clear();
    mGeometry.indices.reserve(static_cast<size_t>(aNum) * 6 - 6);
    TVector2 S = mStartRulon, E = mEndRulon, d;
    TVector2 along{E.x - S.x, E.y - S.y};
    Vec2Normalize(along, d);
    const TVector2 tl{aabb.min.x, aabb.min.y}, tr{aabb.max.x, aabb.min.y};
    const TVector2 bl{aabb.min.x, aabb.max.y}, br{aabb.max.x, aabb.max.y};
    // Edges top, left, bottom, right.
    const std::pair<TVector2, TVector2> edges[4] = {{tl, tr}, {tl, bl}, {bl, br}, {tr, br}};
    // The first edge hit in the listed order wins, which settles the result when a ray meets a
    // corner shared by two edges.
    const int firstRayOrder[4] = {0, 1, 2, 3};
    const int secondRayOrder[4] = {2, 3, 0, 1};
    auto cross = [&](TLine2D ray, const int(&order)[4], TVector2 &hit) {
        for (int e : order)
            if (IntersectRaySegment2D(ray, edges[e].first, edges[e].second, hit))
                return true;
        return false;
    };
    size_t next = 0;
    for (int k = 0; k < aNum; ++k) {
        double f = double(k) / (aNum - 1);
        float px = static_cast<float>(S.x + (E.x - S.x) * f);
        float py = static_cast<float>(S.y + (E.y - S.y) * f);
        TVector2 a, b;
        if (cross({px, py, -d.y, d.x}, firstRayOrder, a) &&
            cross({px, py, d.y, -d.x}, secondRayOrder, b)) {
            mGeometry.vertices[next++].position = {a.x, a.y, -5};
            mGeometry.vertices[next++].position = {b.x, b.y, -5};
        }
    }
    // Joins neighbouring ribs by two triangles, from the end of the axis back to its start. With
    // aNum = 3 the indices are 2, 3, 5, 5, 4, 2 and then 0, 1, 3, 3, 2, 0.
    for (int a = 2 * aNum - 4; a >= 0; a -= 2)
        for (int i : {a, a + 1, a + 3, a + 3, a + 2, a})
            mGeometry.indices.push_back(i);
    const TBoxMapping map(aabb, tw, th);
    mParticles.assign(count, {});
    for (size_t i = 0; i < count; ++i) {
        auto &v = mGeometry.vertices[i];
        v.position.z = -5;
        v.color = {1, 1, 1, 1};
        v.texCoord = map(v.position.x, v.position.y);
        mParticles[i].mVertexIndex = static_cast<uint32_t>(i);
    }
    mVertices = mGeometry.vertices;
    Update();
}

// Turns each vertex's distance along the axis into times: it starts when the front reaches it and
// has made half a turn once the front is pi * radius further on. On an axis 16 long with radius
// 0.64, a vertex at distance 8 gets 0.5 and about 0.626.
void TGeometryAnimationRulon::CreateRulon(TVector2 aStartRulon, TVector2 aEndRulon, float aRadius) {
    TVector2 along{aEndRulon.x - aStartRulon.x, aEndRulon.y - aStartRulon.y};
    mLen = Vec2Length(along);
    if (!(mLen > 0))
        return;
    mDir = {along.x / mLen, along.y / mLen};
    mRadius = aRadius;
    const double dirDot = Vec2Dot(mDir, mDir);
    for (auto &particle : mParticles) {
        const TCustomVertex &p = mVertices[particle.mVertexIndex];
        double a =
            ((p.position.x - aStartRulon.x) * mDir.x + (p.position.y - aStartRulon.y) * mDir.y) /
            dirDot;
        particle.mBeginTime = static_cast<float>(a / mLen);
        particle.mEndTime = static_cast<float>((aRadius * pi + a) / mLen);
    }
}

void AnimateRulonParticle(const TRulonParticle &particle, const TCustomVertex &flat,
                          TCustomVertex &out, float aTime, float aRadius, float aDirectionAngle,
                          TVector2 dir) {
    const double t = aTime, b = particle.mBeginTime, e = particle.mEndTime, R = aRadius;
    out = flat;
    if (t < b || !(e > b)) {
        out.color = {1, 1, 1, 1};
        return;
    }
    // Since e - b stands for a path of pi * R, s is how far the front has passed the vertex, and
    // phi is s / R, as for a roll that does not slip. Neither is capped at e.
    const double s = R * pi * (t - b) / (e - b);
    const double phi = pi * (t - b) / (e - b);
    // The vertex circles at full radius until e; then the radius shrinks by a cube to zero at 2e.
    // At 1.5e an eighth of it is left.
    double rho = 0;
    if (t < e)
        rho = R;
    else if (t < 2 * e)
        rho = R * std::pow((2 * e - t) / e, 3);
    // The R - rho term makes up for the shrinking radius, so the turning centre stays R + s ahead
    // of the flat place. At a quarter turn s is about 1.57 R, which puts the vertex 2.57 R along
    // the axis and lowers its z by R.
    const double ox = flat.position.x + rho * dir.x, oy = flat.position.y + rho * dir.y;
    const TVector3 turned = turnOffset(-rho * dir.x, -rho * dir.y, 0, aDirectionAngle, phi);
    out.position = {static_cast<float>(ox + turned.x + dir.x * (R - rho + s)),
                    static_cast<float>(oy + turned.y + dir.y * (R - rho + s)),
                    flat.position.z + turned.z};
    const float shade = static_cast<float>(std::sin(phi));
    out.color = {shade, shade, shade, 1};
}

void TGeometryAnimationRulon::AnimateRulon(float aTime, float aRadius, float aDirectionAngle) {
    for (const auto &particle : mParticles)
        AnimateRulonParticle(particle, mVertices[particle.mVertexIndex],
                             mGeometry.vertices[particle.mVertexIndex], aTime, aRadius,
                             aDirectionAngle, mDir);
}

// The box needs the width given to createGeometry: the angle comes from the stored times, while
// the path is scaled by the radius computed here.
void TGeometryAnimationRulon::updateGeometry(int, double time, const TAABB2 &aabb, double, double) {
    if (mParticles.empty() || mVertices.size() != mGeometry.vertices.size())
        return;
    AnimateRulon(static_cast<float>(time),
                 static_cast<float>((double(aabb.max.x) - aabb.min.x) * mParam[1]), mDirAngle);
    Update();
}

void TGeometryAnimationRulon::render(int aGpuNum) {
    if (mGeometry.indices.empty())
        return;
    setDrawState();
    GeometryContainers[aGpuNum].Render(mBatch);
}

// ---- explosion ----

TGeometryAnimationExplosion::TGeometryAnimationExplosion() { mParam = {10, 4, 1, 0}; }

// Prepares a cell's flight from its place in the picture. mVec, the cell centre relative to the
// picture centre in texture units, decides the direction, the tumble axis and, in
// AnimateExplosionParticle, the start time.
void InitExplosionParticle(TExplosionParticle &particle, const std::vector<TCustomVertex> &vertices,
                           double minSpeed, double maxSpeed, double minTurn, double maxTurn,
                           double tw, double th) {
    TAABB2 xy, uv;
    for (uint32_t i : particle.mVertexIndex) {
        xy.expandBy(vertices[i].position);
        uv.expandBy(vertices[i].texCoord);
    }
    particle.mCenterVert = {(xy.min.x + xy.max.x) / 2, (xy.min.y + xy.max.y) / 2, -5};
    particle.mVelocity = static_cast<float>(R(minSpeed, maxSpeed));
    particle.mAngleVelocity = static_cast<float>(R(minTurn, maxTurn));
    particle.mVec = {static_cast<float>((uv.min.x + uv.max.x) / 2 - tw / 2),
                     static_cast<float>((uv.min.y + uv.max.y) / 2 - th / 2)};
    particle.mAngle = 0;
    particle.mPosition = {0, 0, 0};
    // With tw and th of 1, h is the distance from centre to corner. A cell centred on a corner
    // would move purely in the plane, one at the centre goes straight along -z, and those between
    // mix both. The y part changes sign because v runs against y.
    const double L = Vec2Length(particle.mVec), h = std::sqrt(2.0) / 2;
    TVector3 move{static_cast<float>(L * particle.mVec.x / h),
                  static_cast<float>(-L * particle.mVec.y / h), static_cast<float>((L - h) / h)};
    Vec3Normalize(move);
    particle.mMoveDirection = move;
    // A cell centred on the picture centre has no direction in the plane: no tumble axis angle.
    if (!(L > 0)) {
        particle.mDirAngle = 0;
        return;
    }
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. Cells
    // left of the centre get the angle of the opposite direction; AnimateExplosionParticle negates
    // their turn to match, so both halves tumble as mirror images.
    const double c = std::acos(std::clamp(particle.mVec.y / L, -1.0, 1.0));
    particle.mDirAngle = static_cast<float>(particle.mVec.x > 0 ? c - pi / 2 : pi - c - pi / 2);
}

// Cells leave in order of distance from the centre. With tw and th of 1, a cell centred at (0.75,
// 0.75) starts at about 0.45; at time 1 with velocity 4, delta is 0.55, the speed is 5.1 and the
// cell has moved about 2.8.
void AnimateExplosionParticle(TExplosionParticle &particle, const std::vector<TCustomVertex> &flat,
                              std::vector<TCustomVertex> &out, float time) {
    const double h = std::sqrt(2.0) / 2;
    particle.mBeginTime = static_cast<float>(0.9 * Vec2Length(particle.mVec) / h);
    if (time <= particle.mBeginTime) {
        // Writing the flat places back matters when progress runs backwards, as with mReverse,
        // because out still holds the positions of the previous call.
        for (uint32_t i : particle.mVertexIndex)
            out[i].position = flat[i].position;
        return;
    }
    const double delta = time - particle.mBeginTime;
    double angle = delta * particle.mAngleVelocity * 2 * pi;
    if (particle.mVec.x < 0)
        angle = -angle;
    particle.mAngle = static_cast<float>(angle);
    const double speed = particle.mVelocity * (1 + 0.5 * delta);
    particle.mPosition = {static_cast<float>(particle.mMoveDirection.x * speed * delta),
                          static_cast<float>(particle.mMoveDirection.y * speed * delta),
                          static_cast<float>(particle.mMoveDirection.z * speed * delta)};
    const TVector3 &c = particle.mCenterVert;
    for (uint32_t i : particle.mVertexIndex) {
        const TVector3 &p = flat[i].position;
        TVector3 turned = turnOffset(p.x - c.x, p.y - c.y, p.z - c.z, particle.mDirAngle, angle);
        out[i].position = {c.x + turned.x + particle.mPosition.x,
                           c.y + turned.y + particle.mPosition.y,
                           c.z + turned.z + particle.mPosition.z};
    }
}

void TGeometryAnimationExplosion::createGeometry(const TAABB2 &aabb, double tw, double th, double,
                                                 double) {
    mWasCreated = true;
    emptyMesh(mGeometry);
    mParticles.clear();
    mVertices.clear();
    const double W = double(aabb.max.x) - aabb.min.x, H = double(aabb.max.y) - aabb.min.y;
    mWidth = W * mParam[0] / 100;
    const double across = mWidth > 0 ? W / mWidth : 0, down = mWidth > 0 ? H / mWidth : 0;
    // Requiring one whole cell each way keeps nx and ny from being zero when they divide below.
    if (!isUsableBox(aabb) || !(across >= 1) || !(down >= 1) || across * down >= kMaxEffectCells) {
        Update();
        return;
    }
    const int nx = Trunc(across), ny = Trunc(down);
    // The larger quotient keeps cells square and lets the grid span the box both ways. For a 16 by
    // 9 box and parameter 10, nx is 10, ny is 5 and the side is max(1.6, 1.8) = 1.8.
    mWidthX = mWidthY = std::max(W / nx, H / ny);
    // A negative shape number counts back from the end of the three shapes.
    const int shape = ((Trunc(mParam[3]) % 3) + 3) % 3;
    int cells = 0;
    if (shape == 0) {
        mNumVert = 4;
        cells = appendBoxCells(mGeometry, aabb, nx, ny, mWidthX, mWidthY);
    } else if (shape == 1) {
        mNumVert = 4;
        cells = appendRombCells(mGeometry, aabb, 2 * Trunc(W / mWidthX) + 9,
                                4 * Trunc(H / mWidthY) + 9, mWidthX, mWidthY);
    } else {
        mNumVert = 8;
        cells = appendHexCells(mGeometry, aabb, 2 * nx + 1, 2 * ny + 1, mWidthX, mWidthY);
    }
    const TBoxMapping map(aabb, tw, th);
    for (auto &v : mGeometry.vertices) {
        v.texCoord = map(v.position.x, v.position.y);
        v.texCoord2 = v.texCoord;
    }
    mVertices = mGeometry.vertices;
    mParticles.resize(cells);
    for (int cell = 0; cell < cells; ++cell) {
        auto &particle = mParticles[cell];
        particle.mVertexIndex.resize(mNumVert);
        // Cells share no vertices, so each can fly off without dragging a neighbour along. With
        // four vertices per cell, cell 3 owns 12 to 15.
        for (int i = 0; i < mNumVert; ++i)
            particle.mVertexIndex[i] = static_cast<uint32_t>(cell * mNumVert + i);
        InitExplosionParticle(particle, mVertices, 0.9 * mParam[1], 1.1 * mParam[1],
                              0.9 * mParam[2], 1.1 * mParam[2], tw, th);
    }
    Update();
}

void TGeometryAnimationExplosion::updateGeometry(int, double time, const TAABB2 &, double, double) {
    if (mParticles.empty() || mVertices.size() != mGeometry.vertices.size())
        return;
    // In reverse the scattered cells gather into the slide: time 0.2 shows the state of 0.8.
    const float t = static_cast<float>(mReverse ? 1 - time : time);
    for (auto &particle : mParticles)
        AnimateExplosionParticle(particle, mVertices, mGeometry.vertices, t);
    Update();
}

void TGeometryAnimationExplosion::render(int aGpuNum) {
    if (mGeometry.indices.empty())
        return;
    setDrawState();
    GeometryContainers[aGpuNum].Render(mBatch);
}
