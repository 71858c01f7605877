/*
 * Builds and moves the triangle meshes of the transition effects: soft line and circle wipes,
 * mosaic cells, blinds and single quads. createGeometry lays out mGeometry for a box,
 * updateGeometry sets positions, alphas or texture coordinates for a time from 0 to 1, and Update
 * passes the mesh on to the batch that render draws. A box without area leaves an empty mesh,
 * which renderMesh passes over. The update code finds vertices by their index, so a change to the
 * layout in createGeometry needs the same change there. Composite lines build no mesh of their own
 * and drive two parts.
 */
#include "engine/transitions/GeometryAnimation.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/base/Numbers.h"

namespace {


// White, so that the vertex colour carries nothing but the alpha, which the effects use to show,
// hide or fade.
TCustomVertex plainVertex(double x, double y, float alpha = 1) {
    TCustomVertex v{};
    v.position = {static_cast<float>(x), static_cast<float>(y), kEffectMeshZ};
    v.color = {1, 1, 1, alpha};
    return v;
}

// Works from the present positions, so it has to run after the vertices are moved. With second
// set, both textures are sampled at the same place.
void mapAll(TGeometry &geom, const TBoxMapping &map, bool second) {
    for (auto &v : geom.vertices) {
        v.texCoord = map(v.position.x, v.position.y);
        if (second)
            v.texCoord2 = v.texCoord;
    }
}

// Expects the four corners in ring order from index first on; first = 4 adds 4 6 5 and 4 7 6.
void addQuadTriangles(TGeometry &geom, int first) {
    // 0 2 1 and 0 3 2 of the quad.
    for (int i : {0, 2, 1, 0, 3, 2})
        geom.indices.push_back(first + i);
}

// The corners of the box the line wipe works in: mode 1 swaps x, 2 swaps both, 3 swaps y.
TAABB2 mirroredBox(const TAABB2 &box, int mode) {
    // After a swap min may be greater than max. That is intended: width and height turn negative
    // in updateGeometry, and the same formulas then start from another corner.
    TAABB2 m;
    m.Copy(box);
    if (mode == 1 || mode == 2)
        std::swap(m.min.x, m.max.x);
    if (mode == 2 || mode == 3)
        std::swap(m.min.y, m.max.y);
    return m;
}

// Bounds a count before it is truncated to int and used to size a mesh; NaN and infinity fail as
// well.
bool finiteCount(double value) { return std::isfinite(value) && value >= 1 && value < kMaxEffectCells; }

} // namespace

TBoxMapping::TBoxMapping(const TAABB2 &box, double tw, double th)
    : minX(box.min.x), minY(box.min.y), width(box.max.x - box.min.x), height(box.max.y - box.min.y),
      tw(tw), th(th) {}

// u runs from 0 at min.x to tw at max.x, while v runs from th at min.y down to 0 at max.y, which
// turns the picture over. With th 0.8, a point a quarter of the way down gets 0.8 - 0.2 = 0.6. A
// side of zero length gives 0 instead of a division by zero.
TVector2 TBoxMapping::operator()(double x, double y) const {
    double u = width != 0 ? tw * (x - minX) / width : 0;
    double v = height != 0 ? th - th * (y - minY) / height : 0;
    return {static_cast<float>(u), static_cast<float>(v)};
}

// Subtracts in double, so that two large floats do not overflow. NaN, infinite, empty and reversed
// boxes all fail, which lets the callers divide by the sides.
bool isUsableBox(const TAABB2 &box) {
    double w = double(box.max.x) - box.min.x, h = double(box.max.y) - box.min.y;
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

// ---- base ----

bool TGeometryAnimation::isValid() const { return mBatch.isValid(); }

void TGeometryAnimation::render(int aGpuNum) { renderMesh(aGpuNum); }

// The alpha test drops fragments of alpha 0, so hidden cells and the clear side of a wipe write
// nothing. Both GL states stay switched on afterwards.
void TGeometryAnimation::renderMesh(int aGpuNum) {
    if (mGeometry.indices.empty())
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    GeometryContainers[aGpuNum].Render(mBatch);
}

// Drawing uses mBatch, not mGeometry, so each change of the mesh has to end with this call, also
// when the mesh was emptied.
void TGeometryAnimation::Update() {
    PlaceInBothPools(mBatch, mGeometry, TGeometryContainer::TypeTriangles);
}

// ---- line ----

TGeometryAnimationLine::TGeometryAnimationLine() : TGeometryAnimationLine(0) {}

TGeometryAnimationLine::TGeometryAnimationLine(int tcMode) : mTcMode(tcMode) {
    // The first parameter is the width of the soft band, as a part of the way along the diagonal.
    mParam = {0.1, 0, 0, 0};
}

// Sets up the topology and the fixed alphas; the vertices all lie at 0, 0 until updateGeometry
// places them. On a bad box or width the empty mesh is still passed on, so that an earlier one is
// not drawn.
void TGeometryAnimationLine::createGeometry(const TAABB2 &aabb, double, double, double, double) {
    mWidth = mParam[0];
    mGeometry.vertices.clear();
    mGeometry.indices.clear();
    mWasCreated = true;
    if (!isUsableBox(aabb) || !std::isfinite(mWidth) || mWidth < 0) {
        Update();
        return;
    }
    // Vertices 0 to 3 are the box corners, 4 and 5 the back edge of the band and 6 and 7 its front
    // edge. Corner 2 and the front edge are clear; corners 1 and 3 get their alpha on each update.
    for (int i = 0; i < 8; ++i)
        mGeometry.vertices.push_back(plainVertex(0, 0, i == 2 || i == 6 || i == 7 ? 0 : 1));
    // One list serves both halves of the wipe. Triangles that a phase does not need collapse:
    // while vertex 5 lies on the edge from 0 to 1, triangle 0 5 1 has no area.
    mGeometry.indices = {0, 5, 1, 0, 4, 5, 0, 4, 3, 6, 2, 1, 7, 2, 6,
                         3, 2, 7, 4, 7, 6, 4, 6, 5, 5, 6, 1, 3, 7, 4};
    Update();
}

void TGeometryAnimationLine::updateGeometry(int, double time, const TAABB2 &aabb, double tw,
                                            double th) {
    if (mGeometry.vertices.size() != 8)
        return;
    const TAABB2 box = mirroredBox(aabb, mTcMode);
    const double W = double(box.max.x) - box.min.x, H = double(box.max.y) - box.min.y;
    const double w = mWidth;
    // a is the front of the band and b its back, measured along the diagonal: 0 at corner 0, 0.5
    // on the line through corners 1 and 3, 1 at corner 2. The factor w + 1 brings the back to
    // corner 2 at time 1. With w 0.1 and time 0.5, a is 0.55 and b is 0.45.
    const double a = (w + 1) * time;
    // Held at 0 until the front is a full band width away, so the band grows out of the corner.
    const double b = std::max(a - w, 0.0);
    auto &v = mGeometry.vertices;
    auto put = [&](int i, double x, double y) {
        v[i].position.x = static_cast<float>(x);
        v[i].position.y = static_cast<float>(y);
    };
    put(0, box.min.x, box.min.y);
    put(1, box.max.x, box.min.y);
    put(2, box.max.x, box.max.y);
    put(3, box.min.x, box.max.y);
    // Corners 1 and 3 lie at 0.5 of the way, so they fade while the band crosses them: a 0.55 and
    // w 0.1 give 0.5. With w = 0, a and b are equal and one of the first two cases applies, so
    // there is no division by zero.
    float cornerAlpha = a < 0.5 ? 0.0f : b >= 0.5 ? 1.0f : static_cast<float>((a - 0.5) / w);
    v[1].color.w = cornerAlpha;
    v[3].color.w = cornerAlpha;
    // Past the middle the front edge leaves the two sides at corner 0 and runs along the two that
    // meet at corner 2. At a = 0.55 vertex 7 is a tenth of the width along the far side, and
    // vertex 6 a tenth of the height along the other.
    if (a >= 0.5) {
        put(7, box.min.x + (a - 0.5) * 2 * W, box.max.y);
        put(6, box.max.x, box.min.y + (a - 0.5) * 2 * H);
    } else {
        put(7, box.min.x, box.min.y + a * 2 * H);
        put(6, box.min.x + a * 2 * W, box.min.y);
    }
    if (b >= 0.5) {
        put(5, box.max.x, box.min.y + (b - 0.5) * 2 * H);
        put(4, box.min.x + (b - 0.5) * 2 * W, box.max.y);
    } else {
        put(5, box.min.x + b * 2 * W, box.min.y);
        put(4, box.min.x, box.min.y + b * 2 * H);
    }
    // The picture stays upright: mapping over the caller's own box.
    mapAll(mGeometry, TBoxMapping(aabb, tw, th), true);
    Update();
}

// Gives the wipe as its mode and time, without touching the mesh; a composite collects those of
// its parts in the same list.
void TGeometryAnimationLine::wipes(double Time, double, std::vector<TWipe> &Out) const {
    Out.push_back({mTcMode, Time});
}

// ---- composite lines ----

TGeometryAnimationCompositeLine::TGeometryAnimationCompositeLine(
    std::unique_ptr<TGeometryAnimationLine> line1, std::unique_ptr<TGeometryAnimationLine> line2,
    bool halfTime)
    : mLine1(std::move(line1)), mLine2(std::move(line2)), mHalfTime(halfTime) {}

// The band width has to reach the parts before they are created, because each reads it from its
// own mParam. A part that is itself a composite hands it further down.
void TGeometryAnimationCompositeLine::createGeometry(const TAABB2 &aabb, double tw, double th,
                                                     double tw2, double th2) {
    mWidth = mParam[0];
    for (auto *part : {mLine1.get(), mLine2.get()}) {
        part->mParam[0] = mParam[0];
        part->createGeometry(aabb, tw, th, tw2, th2);
    }
    mWasCreated = true;
}

// Each part covers a little more than half the diagonal when the two meet in the middle.
static double partTime(bool halfTime, double width, double time) {
    // With width 0.1 and time 1 a part gets 0.6, which puts its front at 1.1 x 0.6 = 0.66 and its
    // back at 0.56. The back has then passed the middle, so the solid areas of two wipes that
    // start from opposite corners meet.
    return halfTime ? (width + 0.5) * time : time;
}

void TGeometryAnimationCompositeLine::updateGeometry(int aGpuNum, double time, const TAABB2 &aabb,
                                                     double tw, double th) {
    const double t = partTime(mHalfTime, mLine1->mWidth, time);
    mLine1->updateGeometry(aGpuNum, t, aabb, tw, th);
    mLine2->updateGeometry(aGpuNum, t, aabb, tw, th);
}

// Takes the width from the caller rather than from mWidth, so it also works before createGeometry
// has run.
void TGeometryAnimationCompositeLine::wipes(double Time, double Width,
                                            std::vector<TWipe> &Out) const {
    const double t = partTime(mHalfTime, Width, Time);
    mLine1->wipes(t, Width, Out);
    mLine2->wipes(t, Width, Out);
}

void TGeometryAnimationCompositeLine::render(int aGpuNum) {
    mLine1->render(aGpuNum);
    mLine2->render(aGpuNum);
}

TGeometryAnimationDoubleLine::TGeometryAnimationDoubleLine()
    : TGeometryAnimationCompositeLine(std::make_unique<TGeometryAnimationLine>(),
                                      std::make_unique<TGeometryAnimationLine3>(), true) {}

TGeometryAnimationDoubleLine2::TGeometryAnimationDoubleLine2()
    : TGeometryAnimationCompositeLine(std::make_unique<TGeometryAnimationLine2>(),
                                      std::make_unique<TGeometryAnimationLine4>(), true) {}

// No halving at this level: each part is a double line that already shortens the time for its own
// two lines, and doing it twice would stop them too early.
TGeometryAnimationFourLine::TGeometryAnimationFourLine()
    : TGeometryAnimationCompositeLine(std::make_unique<TGeometryAnimationDoubleLine>(),
                                      std::make_unique<TGeometryAnimationDoubleLine2>(), false) {}

// ---- circle ----

TGeometryAnimationCircle::TGeometryAnimationCircle() { mParam = {0.4, 0, 0, 0}; }

// The radius reaches the corner furthest from the centre, so that a full circle covers the box: a
// box from -4, -3 to 4, 3 with its centre at 0, 0 gives 5. The centre comes from the other three
// parameters and may lie off the middle.
void TGeometryAnimationCircle::createGeometry(const TAABB2 &aabb, double tw, double th, double,
                                              double) {
    mWidth = mParam[0];
    mCenter = {static_cast<float>(mParam[1]), static_cast<float>(mParam[2]),
               static_cast<float>(mParam[3])};
    mWasCreated = true;
    mGeometry.vertices.clear();
    mGeometry.indices.clear();
    mRadius = 0;
    for (int i = 0; i < 4; ++i) {
        TVector2 c = aabb.Corner2(i);
        mRadius = std::max(mRadius, std::hypot(double(c.x) - mCenter.x, double(c.y) - mCenter.y));
    }
    const int N = mNumPoints;
    if (!isUsableBox(aabb) || N < 3 || !std::isfinite(mRadius) || !(mRadius > 0) ||
        !std::isfinite(mWidth) || mWidth < 0) {
        Update();
        return;
    }
    const TBoxMapping map(aabb, tw, th);
    std::vector<TCustomVertex> outline;
    outline.reserve(N);
    for (int k = 0; k < N; ++k) {
        // Divided by N - 1, so the last point falls on the first and closes the ring without
        // indices that wrap round. At least three points are required above, which keeps the
        // divisor above zero.
        double theta = k * 2 * std::numbers::pi / (N - 1);
        TCustomVertex v = plainVertex(mCenter.x + mRadius * std::sin(theta),
                                      mCenter.y - mRadius * std::cos(theta));
        v.texCoord = map(v.position.x, v.position.y);
        v.texCoord2 = v.texCoord;
        outline.push_back(v);
    }
    // Only the topology matters here: every ring is placed again on each update.
    mGeometry.createWithContur(outline, mWidth > 0 ? mWidth : 1);
    Update();
}

// Vertices 1 to N form the opaque inner ring and N + 1 to 2N the clear outer one; vertex 0 is not
// moved. The size check also keeps a zero radius away from the division by R, since createGeometry
// leaves the mesh empty then.
void TGeometryAnimationCircle::updateGeometry(int, double time, const TAABB2 &aabb, double tw,
                                              double th) {
    const int N = mNumPoints;
    if (mGeometry.vertices.size() != static_cast<size_t>(2 * N + 1))
        return;
    const double R = mRadius, w = mWidth;
    double r, band;
    if (mDirection) {
        // c is the time the band needs to open fully. The outer edge lies at R x time in both
        // cases: with R 2 and w 0.4, c is 0.2; time 0.1 gives an inner radius of 0 and a band of
        // 0.2, time 0.7 an inner radius of 1 and an outer edge at 1.4.
        double c = w / R;
        if (time > c) {
            r = R * (time - c);
            band = w;
        } else {
            r = 0;
            band = R * time; // w * time / c, without dividing by a zero band
        }
    } else {
        // The other direction shrinks the opaque disc from R towards 0, with the full band outside
        // it: R 2 and time 0.25 give 1.5.
        r = (1 - time) * R;
        band = w;
    }
    auto &v = mGeometry.vertices;
    for (int k = 1; k <= N; ++k) {
        double theta = (k - 1) * 2 * std::numbers::pi / (N - 1);
        double s = std::sin(theta), c = std::cos(theta);
        v[k].position = {static_cast<float>(mCenter.x + r * s),
                         static_cast<float>(mCenter.y - r * c), kEffectMeshZ};
        v[k].color.w = 1;
        v[N + k].position = {static_cast<float>(mCenter.x + (r + band) * s),
                             static_cast<float>(mCenter.y - (r + band) * c), kEffectMeshZ};
        v[N + k].color.w = 0;
    }
    mapAll(mGeometry, TBoxMapping(aabb, tw, th), true);
    Update();
}

// ---- cell layouts ----

int appendBoxCells(TGeometry &geom, const TAABB2 &box, int across, int down, double cellW,
                   double cellH) {
    // Cells are laid row by row and share no vertices, so that each can have an alpha of its own.
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            double x0 = box.min.x + i * cellW, y0 = box.min.y + j * cellH;
            double x1 = x0 + cellW, y1 = y0 + cellH;
            int first = static_cast<int>(geom.vertices.size());
            for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
                geom.vertices.push_back(plainVertex(x, y));
            addQuadTriangles(geom, first);
        }
    return across * down;
}

// Lays diamonds in rows half a cell apart, with every second row moved right by half a cell, so
// that they interlock without gaps. For cells of size 2, row 3 and column 1 give a centre 3 to the
// right and 3 down from the box's min corner.
int appendRombCells(TGeometry &geom, const TAABB2 &box, int columns, int rows, double cellW,
                    double cellH) {
    for (int k = 0; k < rows; ++k)
        for (int t = 0; t < columns; ++t) {
            double s = k % 2;
            double cx = box.min.x + t * cellW + s * cellW / 2;
            double cy = box.min.y + (k / 2.0) * cellH;
            int first = static_cast<int>(geom.vertices.size());
            // Top, right, bottom, left.
            geom.vertices.push_back(plainVertex(cx, cy - cellH / 2));
            geom.vertices.push_back(plainVertex(cx + cellW / 2, cy));
            geom.vertices.push_back(plainVertex(cx, cy + cellH / 2));
            geom.vertices.push_back(plainVertex(cx - cellW / 2, cy));
            addQuadTriangles(geom, first);
        }
    return columns * rows;
}

// Each cell is a fan of eight vertices: the centre and seven rim points, the last on top of the
// first, so the six triangles need no wrapped index. The radius comes from cellW alone, so the
// cells fit together when cellW and cellH are equal, as the mosaic passes them.
int appendHexCells(TGeometry &geom, const TAABB2 &box, int columns, int rows, double cellW,
                   double cellH) {
    const double sqrt3 = std::numbers::sqrt3;
    const double r = cellW / 2;
    for (int k = 0; k < rows; ++k)
        for (int t = 0; t < columns; ++t) {
            // A hexagon of height cellW is 0.866 of that wide. Columns are set that far apart, odd
            // rows move by half of it and rows step by three quarters, while the start half a cell
            // outside covers the box's edges.
            double cx =
                box.min.x + (sqrt3 / 2) * t * cellW - cellW / 2 + (sqrt3 / 4) * cellW * (k % 2);
            double cy = box.min.y + 0.75 * k * cellH - cellH / 2;
            int first = static_cast<int>(geom.vertices.size());
            geom.vertices.push_back(plainVertex(cx, cy));
            for (int a = 0; a <= 6; ++a) {
                double theta = a * std::numbers::pi / 3;
                geom.vertices.push_back(
                    plainVertex(cx + r * std::sin(theta), cy - r * std::cos(theta)));
            }
            for (int a = 1; a <= 6; ++a)
                for (int i : {a, a + 1, 0})
                    geom.indices.push_back(first + i);
        }
    return columns * rows;
}

// ---- mosaic ----

TGeometryAnimationMozaik::TGeometryAnimationMozaik(Shape shape) : mShape(shape) {
    mParam = {10, 0, 0, 0};
}

// The first parameter is the cell size in percent of the box width. For a box of 4 x 3 and 10
// percent the cell is 0.4, which gives 10 columns and 7.5 rows, cut to 7; the cells are then
// stretched to 3 / 7 high to fill the box.
void TGeometryAnimationMozaik::createGeometry(const TAABB2 &aabb, double tw, double th, double,
                                              double) {
    mGeometry.vertices.clear();
    mGeometry.indices.clear();
    mOrder.clear();
    mCellOfRank.clear();
    mNumShow = 0;
    mFirstShow = true;
    mWasCreated = true;
    const double W = double(aabb.max.x) - aabb.min.x, H = double(aabb.max.y) - aabb.min.y;
    mWidth = W * mParam[0] / 100;
    double across = mWidth > 0 ? W / mWidth : 0, down = mWidth > 0 ? H / mWidth : 0;
    if (!isUsableBox(aabb) || !finiteCount(across) || !finiteCount(down) ||
        across * down >= kMaxEffectCells) {
        // With both counts at 0 updateGeometry has no cells to work on and returns early.
        mNumPointsFigureX = mNumPointsFigureY = 0;
        Update();
        return;
    }
    mNumPointsFigureX = Trunc(across);
    mNumPointsFigureY = Trunc(down);
    mWidthX = W / mNumPointsFigureX;
    mWidthY = H / mNumPointsFigureY;
    int cells = 0;
    switch (mShape) {
    case Shape::Box:
        mNumVert = 4;
        cells =
            appendBoxCells(mGeometry, aabb, mNumPointsFigureX, mNumPointsFigureY, mWidthX, mWidthY);
        break;
    case Shape::Romb:
        // Equal sides keep the diamonds regular. The counts exceed what spans the box, so spare
        // cells reach past its edges; they take a rank in the order like the others.
        mWidthX = mWidthY = std::max(mWidthX, mWidthY);
        mNumVert = 4;
        mNumPointsFigureX = 2 * (Trunc(W / mWidthX) + 4) + 1;
        mNumPointsFigureY = 4 * (Trunc(H / mWidthY) + 2) + 1;
        cells = appendRombCells(mGeometry, aabb, mNumPointsFigureX, mNumPointsFigureY, mWidthX,
                                mWidthY);
        break;
    case Shape::Angle:
        mWidthX = mWidthY = std::max(mWidthX, mWidthY);
        mNumVert = 8;
        cells = appendHexCells(mGeometry, aabb, 2 * mNumPointsFigureX + 1,
                               2 * mNumPointsFigureY + 1, mWidthX, mWidthY);
        // Raised to the numbers laid out above, because cellCount has to agree with the mesh and
        // with the two order lists.
        mNumPointsFigureX = 2 * mNumPointsFigureX + 1;
        mNumPointsFigureY = 2 * mNumPointsFigureY + 1;
        break;
    }
    const TBoxMapping map(aabb, tw, th);
    for (auto &v : mGeometry.vertices) {
        v.color.w = 0;
        v.texCoord = map(v.position.x, v.position.y);
    }
    mOrder.assign(cells, 0);
    mCellOfRank.assign(cells, 0);
    Update();
}

// Relies on the vertices of a cell being stored together, mNumVert at a time; mNumVert must match
// what the append function of the shape adds.
void TGeometryAnimationMozaik::setCellAlpha(int cell, float alpha) {
    auto first = mGeometry.vertices.begin() + static_cast<ptrdiff_t>(cell) * mNumVert;
    std::for_each(first, first + mNumVert, [alpha](TCustomVertex &v) { v.color.w = alpha; });
}

// Hides all cells and deals a new random order. Swapping keeps mOrder a permutation, which needs
// Random(n) to stay below n. mCellOfRank is its inverse: the order 2 0 1 gives the cells 1 2 0 by
// rank.
void TGeometryAnimationMozaik::dealOrder() {
    const int n = cellCount();
    mFirstShow = false;
    mNumShow = 0;
    for (auto &v : mGeometry.vertices)
        v.color.w = 0;
    for (int i = 0; i < n; ++i)
        mOrder[i] = i;
    for (int i = 0; i < n; ++i)
        std::swap(mOrder[i], mOrder[Random(n)]);
    for (int i = 0; i < n; ++i)
        mCellOfRank[mOrder[i]] = i;
}

void TGeometryAnimationMozaik::updateGeometry(int, double time, const TAABB2 &aabb, double tw,
                                              double th) {
    const int n = cellCount();
    if (n == 0)
        return;
    const TBoxMapping map(aabb, tw, th);
    for (auto &v : mGeometry.vertices)
        v.texCoord = map(v.position.x, v.position.y);
    // A return to time 0 after cells were shown counts as a new run and gets a new order.
    if (mFirstShow || (mNumShow > 0 && time == 0))
        dealOrder();
    // Real divisions: a cell of rank r shows while r / n <= time.
    while (mNumShow > 0 && double(mNumShow - 1) / n > time) {
        // Lowered first, because the last cell shown has the rank mNumShow - 1. This loop lets
        // time run backwards without a new deal.
        --mNumShow;
        setCellAlpha(mCellOfRank[mNumShow], 0);
    }
    // Ranks below mNumShow are visible, so just the difference to the last update is changed. With
    // 100 cells and time 0.5, ranks 0 to 49 show. The margin of 0.001 keeps a cell on the border
    // from flickering between the two loops.
    if (time < 1)
        while (mNumShow < n && time - 0.001 >= double(mNumShow) / n) {
            setCellAlpha(mCellOfRank[mNumShow], 1);
            ++mNumShow;
        }
    Update();
}

// ---- blinds ----

TGeometryAnimationJaluze::TGeometryAnimationJaluze(bool vertical) : mVertical(vertical) {
    mParam = {20, 0, 0, 0};
}

// Puts the slats flat again, which each update needs before it turns them, or the turns would add
// up. The two layouts run round their corners in opposite senses, and render picks the culled face
// to match.
void TGeometryAnimationJaluze::laySlats(const TAABB2 &aabb) {
    auto &v = mGeometry.vertices;
    for (int c = 0; c < mNumJaluze; ++c) {
        TCustomVertex *slat = &v[static_cast<size_t>(c) * 4];
        if (mVertical) {
            double y0 = aabb.min.y + c * mWidth, y1 = y0 + mWidth;
            slat[0] = plainVertex(aabb.min.x, y0);
            slat[1] = plainVertex(aabb.max.x, y0);
            slat[2] = plainVertex(aabb.max.x, y1);
            slat[3] = plainVertex(aabb.min.x, y1);
        } else {
            double x0 = aabb.min.x + c * mWidth, x1 = x0 + mWidth;
            slat[0] = plainVertex(x0, aabb.min.y);
            slat[1] = plainVertex(x0, aabb.max.y);
            slat[2] = plainVertex(x1, aabb.max.y);
            slat[3] = plainVertex(x1, aabb.min.y);
        }
    }
}

void TGeometryAnimationJaluze::createGeometry(const TAABB2 &aabb, double tw, double th, double,
                                              double) {
    mGeometry.vertices.clear();
    mGeometry.indices.clear();
    mWasCreated = true;
    // Fractions are cut, so 20.7 gives 20 slats; an unusable count becomes 0, which updateGeometry
    // takes as nothing to do.
    mNumJaluze = finiteCount(mParam[0]) ? Trunc(mParam[0]) : 0;
    if (!isUsableBox(aabb) || mNumJaluze < 1) {
        mNumJaluze = 0;
        Update();
        return;
    }
    double span = mVertical ? double(aabb.max.y) - aabb.min.y : double(aabb.max.x) - aabb.min.x;
    mWidth = span / mNumJaluze;
    mGeometry.vertices.resize(static_cast<size_t>(mNumJaluze) * 4);
    laySlats(aabb);
    for (int c = 0; c < mNumJaluze; ++c)
        addQuadTriangles(mGeometry, c * 4);
    mapAll(mGeometry, TBoxMapping(aabb, tw, th), true);
    Update();
}

void TGeometryAnimationJaluze::updateGeometry(int, double time, const TAABB2 &aabb, double tw,
                                              double th) {
    if (mNumJaluze == 0 || mGeometry.vertices.size() != static_cast<size_t>(mNumJaluze) * 4)
        return;
    laySlats(aabb);
    // A run is half a turn, from flat through edge-on at time 0.5 to flat again with the other
    // face in front, while the shade falls as a square from 1 to 0, being 0.25 halfway.
    const double phi = time * std::numbers::pi;
    const double c = std::cos(phi), s = std::sin(phi);
    const float shade = static_cast<float>((1 - time) * (1 - time));
    for (int slat = 0; slat < mNumJaluze; ++slat) {
        double middle = (mVertical ? aabb.min.y : aabb.min.x) + (slat + 0.5) * mWidth;
        for (int i = 0; i < 4; ++i) {
            auto &v = mGeometry.vertices[static_cast<size_t>(slat) * 4 + i];
            float &along = mVertical ? v.position.y : v.position.x;
            // The offset is read before along is overwritten, and depth uses the same offset. An
            // edge 0.5 from the middle lies on the middle line at time 0.5, with z at 0.5 - 5 =
            // -4.5.
            double d = along - middle;
            along = static_cast<float>(middle + c * d);
            v.position.z = static_cast<float>(s * d - 5);
            v.color = {shade, shade, shade, 1};
        }
    }
    // Mapped from the turned positions, so the picture keeps its place in the box and does not
    // turn with the slats.
    mapAll(mGeometry, TBoxMapping(aabb, tw, th), true);
    Update();
}

// The winding of a slat flips as it passes edge-on, so culling one face draws it in one half of
// the turn. Culling is switched off again because the other effects here draw without setting it.
void TGeometryAnimationJaluze::render(int aGpuNum) {
    glEnable(GL_CULL_FACE);
    glCullFace(mVertical ? GL_BACK : GL_FRONT);
    renderMesh(aGpuNum);
    glDisable(GL_CULL_FACE);
}

// ---- gradient mask quad ----

namespace {

// Vertex 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right; triangles 0 2 1 and 0 3 2.
void buildQuad(TGeometry &geom, double x0, double y0, double x1, double y1, float z) {
    // Starts from empty, because createGeometry may run many times on one object and the quad
    // would otherwise pile up.
    geom.vertices.clear();
    geom.indices.clear();
    for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}) {
        TCustomVertex v = plainVertex(x, y);
        v.position.z = z;
        geom.vertices.push_back(v);
    }
    addQuadTriangles(geom, 0);
}

} // namespace

// Sets two mappings: the picture by tw and th, the mask by tw2 and th2. The mask's is set here
// alone, since updateGeometry does not receive its extents and leaves texCoord2 as it is.
void TGeometryAnimationGradient::createGeometry(const TAABB2 &aabb, double tw, double th,
                                                double tw2, double th2) {
    mWasCreated = true;
    if (!isUsableBox(aabb)) {
        mGeometry.vertices.clear();
        mGeometry.indices.clear();
        Update();
        return;
    }
    buildQuad(mGeometry, aabb.min.x, aabb.min.y, aabb.max.x, aabb.max.y, kEffectMeshZ);
    const TBoxMapping map(aabb, tw, th);
    const double W = double(aabb.max.x) - aabb.min.x, H = double(aabb.max.y) - aabb.min.y;
    for (auto &v : mGeometry.vertices) {
        v.texCoord = map(v.position.x, v.position.y);
        // The mask is not flipped: its top row lies at the top of the box.
        v.texCoord2 = {static_cast<float>(tw2 * (v.position.x - aabb.min.x) / W),
                       static_cast<float>(th2 * (v.position.y - aabb.min.y) / H)};
    }
    Update();
}

void TGeometryAnimationGradient::updateGeometry(int, double time, const TAABB2 &aabb, double tw,
                                                double th) {
    if (mGeometry.vertices.size() != 4)
        return;
    // Falls from 1 to 0 at half time and rises to 1 again: 0.25 and 0.75 both give 0.5.
    float alpha = static_cast<float>(time < 0.5 ? 1 - 2 * time : (time - 0.5) * 2);
    const TBoxMapping map(aabb, tw, th);
    for (auto &v : mGeometry.vertices) {
        v.color.w = alpha;
        v.texCoord = map(v.position.x, v.position.y);
    }
    Update();
}

// ---- blur quad ----

void TGeometryAnimationBlur::createGeometry(const TAABB2 &aabb, double tw, double th, double,
                                            double) {
    mWasCreated = true;
    if (!isUsableBox(aabb)) {
        mGeometry.vertices.clear();
        mGeometry.indices.clear();
        Update();
        return;
    }
    buildQuad(mGeometry, aabb.min.x, aabb.min.y, aabb.max.x, aabb.max.y, kEffectMeshZ);
    mapAll(mGeometry, TBoxMapping(aabb, tw, th), true);
    Update();
}

// Shifts the picture by mBeginTw and mBeginTh. The coordinates are worked out afresh from the
// positions, so shifts of earlier calls do not add up.
void TGeometryAnimationBlur::updateGeometry(int, double, const TAABB2 &aabb, double tw, double th) {
    if (mGeometry.vertices.size() != 4)
        return;
    const TBoxMapping map(aabb, tw, th);
    for (auto &v : mGeometry.vertices) {
        TVector2 t = map(v.position.x, v.position.y);
        v.texCoord = {t.x + mBeginTw, t.y + mBeginTh};
        v.texCoord2 = v.texCoord;
    }
    Update();
}

// ---- full-view quad ----

void TGeometryAnimationAlpha::createGeometry(const TAABB2 &aabb, double tw, double th, double tw2,
                                             double th2) {
    mWasCreated = true;
    // Tested here because the aspect scales the quad's width below; zero, negative or NaN leaves
    // an empty mesh.
    if (!isUsableBox(aabb) || !std::isfinite(mAspect) || mAspect <= 0) {
        mGeometry.vertices.clear();
        mGeometry.indices.clear();
        Update();
        return;
    }
    // Half the visible height at the layer plane: the eye is 5 units in front of it, 50 degrees.
    const double e = 5 * std::tan(25 * std::numbers::pi / 180);
    // e is about 2.33, so with an aspect of 1.5 the quad reaches about 3.5 past the box at each
    // side. That fills the view for any view centre inside the box.
    const double x0 = aabb.min.x - e * mAspect, x1 = aabb.max.x + e * mAspect;
    const double y0 = aabb.min.y - e, y1 = aabb.max.y + e;
    buildQuad(mGeometry, x0, y0, x1, y1, 0);
    TAABB2 enlarged;
    enlarged.expandBy(static_cast<float>(x0), static_cast<float>(y0));
    enlarged.expandBy(static_cast<float>(x1), static_cast<float>(y1));
    // Both mappings span the enlarged quad, so a texture covers the whole of it and not just the
    // original box.
    const TBoxMapping first(enlarged, tw, th), second(enlarged, tw2, th2);
    for (auto &v : mGeometry.vertices) {
        v.color.w = _Alpha;
        v.texCoord = first(v.position.x, v.position.y);
        v.texCoord2 = second(v.position.x, v.position.y);
    }
    Update();
}

// Rebuilds the quad each time, which takes up changes of _Alpha and mAspect. The second texture is
// given the extents of the first.
void TGeometryAnimationAlpha::updateGeometry(int, double, const TAABB2 &aabb, double tw,
                                             double th) {
    createGeometry(aabb, tw, th, tw, th);
}
