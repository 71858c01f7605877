/*
 * Builds and edits indexed vertex meshes: rings joined by triangle strips, outlines with a fading
 * border, and batches gathered from other meshes. createRings and createWithContur first call
 * setOutline, which stores the boxes and size that later texture mapping measures against. The
 * ring editing methods start from beginVertices, the outline createRings kept, so repeated changes
 * do not add up. The add overloads append vertices and shift the indices to match, and those that
 * take ranges share two helpers between both mesh classes.
 */
#include "engine/gpu/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Appends source vertices [vertexBegin, vertexEnd) and source indices [indexBegin, indexEnd),
// each index shifted so that it still names the vertex it named in the source. The ranges are
// kept inside the source arrays.
template <class Index, class SourceIndex>
void appendRange(TCustomVertexArray &toVertices, std::vector<Index> &toIndices,
                 std::span<const TCustomVertex> vertices, std::span<const SourceIndex> indices,
                 int64_t vertexBegin, int64_t vertexEnd, int64_t indexBegin, int64_t indexEnd) {
    // Taken before the insert, while size() still counts the old vertices. With 10 present and
    // vertexBegin 4 the shift is 6: source vertex 5 lands at 11, and so does source index 5.
    const int64_t shift = static_cast<int64_t>(toVertices.size()) - vertexBegin;
    const int64_t vFirst = std::max<int64_t>(vertexBegin, 0);
    const int64_t vLast = std::min<int64_t>(vertexEnd, static_cast<int64_t>(vertices.size()));
    if (vFirst < vLast)
        toVertices.insert(toVertices.end(), vertices.begin() + vFirst, vertices.begin() + vLast);
    const int64_t iFirst = std::max<int64_t>(indexBegin, 0);
    const int64_t iLast = std::min<int64_t>(indexEnd, static_cast<int64_t>(indices.size()));
    // Index values are not checked against the vertex range. The caller picks ranges in which each
    // index names a copied vertex, and keeps the shifted value within what Index can hold.
    for (int64_t i = iFirst; i < iLast; ++i)
        toIndices.push_back(static_cast<Index>(shift + static_cast<int64_t>(indices[i])));
}

// The index range together with just the vertex range it uses.
template <class Index, class SourceIndex>
void appendUsedRange(TCustomVertexArray &toVertices, std::vector<Index> &toIndices,
                     std::span<const TCustomVertex> vertices, std::span<const SourceIndex> indices,
                     int indexBegin, int indexEnd) {
    const int64_t first = std::max(indexBegin, 0);
    const int64_t last = std::min<int64_t>(indexEnd, static_cast<int64_t>(indices.size()));
    if (first >= last)
        return;
    const auto [lowest, highest] =
        std::minmax_element(indices.begin() + first, indices.begin() + last);
    // A range whose indices all name one vertex spans no line or triangle and is dropped, vertex
    // included.
    if (!(*lowest < *highest))
        return;
    const int64_t vertexEnd = std::min<int64_t>(static_cast<int64_t>(*highest) + 1,
                                                static_cast<int64_t>(vertices.size()));
    // The lowest index serves as vertexBegin. Indices 7, 9, 8 copy vertices 7 to 9, and in an
    // empty mesh they become 0, 2, 1.
    appendRange(toVertices, toIndices, vertices, indices, *lowest, vertexEnd, first, last);
}

// Linear map of one coordinate from the outline box into a texture box; a flat outline maps
// everything onto the box's start.
float mapAxis(float texMin, float texMax, double value, float posMin, double extent) {
    if (extent == 0)
        return texMin;
    // With a texture box from 0 to 1 and an outline from -50 to 50, the value 25 gives 75 / 100 =
    // 0.75. Values outside the outline run past the texture box in proportion.
    return static_cast<float>(texMin +
                              (static_cast<double>(texMax) - texMin) * (value - posMin) / extent);
}

void clampInto(float &value, double low, double high) {
    // Lower bound first, then upper; a NaN bound clamps nothing.
    if (value < low)
        value = static_cast<float>(low);
    if (value > high)
        value = static_cast<float>(high);
}

} // namespace

// Empties the mesh alone; the outline boxes, the size and beginVertices stay for later mapping.
void TGeometry::clear() {
    vertices.clear();
    indices.clear();
}

// The pointer holds only until the vertex array is reallocated, as adding vertices may do.
const float *TGeometry::getRealPtr() const {
    return vertices.empty() ? nullptr : &vertices.front().position.x;
}

TVector2 TGeometry::texCoordAt(double x, double y) const {
    return {mapAxis(tc.min.x, tc.max.x, x, pos.min.x, width),
            mapAxis(tc.min.y, tc.max.y, y, pos.min.y, height)};
}

void TGeometry::mapTexCoord(TCustomVertex &v, double x, double y) const {
    v.texCoord.x = mapAxis(tc.min.x, tc.max.x, x, pos.min.x, width);
    v.texCoord.y = mapAxis(tc.min.y, tc.max.y, y, pos.min.y, height);
}

// Measures against the same position box as the first set; only the target box differs.
void TGeometry::mapTexCoord2(TCustomVertex &v, double x, double y) const {
    v.texCoord2.x = mapAxis(tc2.min.x, tc2.max.x, x, pos.min.x, width);
    v.texCoord2.y = mapAxis(tc2.min.y, tc2.max.y, y, pos.min.y, height);
}

// Starts the boxes afresh, so nothing of an earlier outline remains. Width and height are the
// extents mapAxis divides by, and must match pos.
void TGeometry::setOutline(std::span<const TCustomVertex> outline) {
    tc.clear();
    tc2.clear();
    pos.clear();
    for (const TCustomVertex &p : outline) {
        tc.expandBy(p.texCoord);
        tc2.expandBy(p.texCoord2);
        pos.expandBy(p.position);
    }
    width = static_cast<double>(pos.max.x) - pos.min.x;
    height = static_cast<double>(pos.max.y) - pos.min.y;
}

void TGeometry::createRings(std::span<const TCustomVertex> outline,
                            std::span<const double> scales) {
    setOutline(outline);
    beginVertices.assign(outline.begin(), outline.end());
    vertices.clear();
    indices.clear();
    const size_t n = outline.size();
    const size_t rings = scales.size();
    if (n == 0 || rings == 0)
        return;
    // Ring r takes vertices r * n to r * n + n - 1, so with 4 points ring 2 is 8 to 11.
    // ringVertices and the strip indices rely on this layout.
    vertices.resize(n * rings);
    for (size_t r = 0; r < rings; ++r) {
        for (size_t i = 0; i < n; ++i) {
            TCustomVertex &v = vertices[r * n + i];
            // Scales about the coordinate origin, not the middle of the outline, so the rings
            // share a centre only when the outline lies around the origin. Depth is not scaled.
            v.position.x = static_cast<float>(outline[i].position.x * scales[r]);
            v.position.y = static_cast<float>(outline[i].position.y * scales[r]);
            v.position.z = outline[i].position.z;
            v.color = {1, 1, 1, 1};
            mapTexCoord(v, v.position.x, v.position.y);
            mapTexCoord2(v, v.position.x, v.position.y);
        }
    }
    // One closed triangle strip between each pair of neighbouring rings.
    indices.reserve((rings - 1) * (n + 1) * 2);
    for (size_t j = 0; j + 1 < rings; ++j) {
        // The extra step k = n wraps to the first point and closes the strip: 4 points give 0, 4,
        // 1, 5, 2, 6, 3, 7, 0, 4. The next strip begins with that same 4, so drawing the whole
        // array as one strip adds only triangles of no area at the joint.
        for (size_t k = 0; k <= n; ++k) {
            indices.push_back(static_cast<int32_t>(k % n + n * j));
            indices.push_back(static_cast<int32_t>(k % n + n * (j + 1)));
        }
    }
}

void TGeometry::createWithContur(std::span<const TCustomVertex> outline, double contur) {
    setOutline(outline);
    vertices.clear();
    indices.clear();
    const size_t n = outline.size();
    if (n == 0)
        return;
    // Vertex 0 is the centre, 1 to n the inner ring and n + 1 to 2n the outer ring; for 4 points
    // that is 0, 1 to 4 and 5 to 8.
    vertices.resize(2 * n + 1);
    double sumX = 0, sumY = 0, sumU = 0, sumV = 0;
    for (const TCustomVertex &p : outline) {
        sumX += p.position.x;
        sumY += p.position.y;
        sumU += p.texCoord.x;
        sumV += p.texCoord.y;
    }
    // Colour and the other fields not averaged here come from the first outline point.
    TCustomVertex centre = outline[0];
    centre.position.x = static_cast<float>(sumX / n);
    centre.position.y = static_cast<float>(sumY / n);
    centre.texCoord = {static_cast<float>(sumU / n), static_cast<float>(sumV / n)};
    vertices[0] = centre;
    for (size_t i = 0; i < n; ++i) {
        TCustomVertex &inner = vertices[1 + i];
        TCustomVertex &outer = vertices[n + 1 + i];
        inner = outline[i];
        outer = inner;
        outer.color.w = 0;
        // The outer ring keeps the outline's position and the inner one is drawn in towards the
        // origin: with contur 1.25 an x of 50 becomes 40. contur must not be 0, and values above 1
        // put the opaque ring inside.
        inner.position.x = static_cast<float>(inner.position.x / contur);
        inner.position.y = static_cast<float>(inner.position.y / contur);
    }
    // Runs after the inner ring has moved, so each vertex shows the part of the picture at its
    // final position.
    for (TCustomVertex &v : vertices) {
        mapTexCoord(v, v.position.x, v.position.y);
        mapTexCoord2(v, v.position.x, v.position.y);
    }
    // Three indices a point for the fan and six for the band. Unlike createRings, this makes a
    // triangle list.
    indices.reserve(9 * n);
    const auto index = [](size_t i) { return static_cast<int32_t>(i); };
    for (size_t k = 0; k < n; ++k)
        indices.insert(indices.end(), {0, index(k + 1), index((k + 1) % n + 1)});
    // The band between the opaque inner ring and the transparent outer ring.
    for (size_t k = 0; k < n; ++k) {
        // The remainder closes the band. For 4 points and k = 3, l is 4 and m is 0, which gives
        // the triangles 4, 5, 8 and 1, 5, 4.
        const size_t l = k + 1;
        const size_t m = (k + 1) % n;
        indices.insert(indices.end(), {index(l), index(m + n + 1), index(n + k + 1)});
        indices.insert(indices.end(), {index(m + 1), index(m + n + 1), index(l)});
    }
}

// An unknown ring, or a mesh without a stored outline, yields an empty span, so the callers' loops
// do nothing.
std::span<TCustomVertex> TGeometry::ringVertices(int ring) {
    const size_t n = beginVertices.size();
    if (n == 0 || ring < 0 || static_cast<size_t>(ring) >= vertices.size() / n)
        return {};
    return std::span<TCustomVertex>(vertices).subspan(static_cast<size_t>(ring) * n, n);
}

void TGeometry::ChangeRingScale(int ring, double ringScale) {
    ChangeRingScale(ring, ringScale, ringScale);
}

// The scale is absolute: two calls with 0.5 leave the ring at half the outline, not a quarter.
// Only the first texture coordinates follow; the second set keeps its values.
void TGeometry::ChangeRingScale(int ring, double ringScaleX, double ringScaleY) {
    std::span<TCustomVertex> points = ringVertices(ring);
    for (size_t i = 0; i < points.size(); ++i) {
        TCustomVertex &v = points[i];
        v.position.x = static_cast<float>(beginVertices[i].position.x * ringScaleX);
        v.position.y = static_cast<float>(beginVertices[i].position.y * ringScaleY);
        mapTexCoord(v, v.position.x, v.position.y);
    }
}

void TGeometry::ChangeRingPos(int ring, double ringPosX, double ringPosY, double ringScaleX,
                              double ringScaleY, double contur) {
    std::span<TCustomVertex> points = ringVertices(ring);
    // Position 0.5 means no move, and the rest is a share of the outline's size: 0.75 with a width
    // of 200 moves the ring by 50.
    const double moveX = (ringPosX - 0.5) * width;
    const double moveY = (ringPosY - 0.5) * height;
    const bool scaled = ringScaleX != 0 && ringScaleY != 0;
    for (size_t i = 0; i < points.size(); ++i) {
        TCustomVertex &v = points[i];
        v.position.x = static_cast<float>(beginVertices[i].position.x * ringScaleX + moveX);
        v.position.y = static_cast<float>(beginVertices[i].position.y * ringScaleY + moveY);
        // Holds each vertex inside the outline box divided by contur: a box from -100 to 100 with
        // contur 1.25 allows -80 to 80. Vertices are clamped one by one, so a ring pushed past the
        // edge flattens against it instead of stopping whole.
        clampInto(v.position.x, pos.min.x / contur, pos.max.x / contur);
        clampInto(v.position.y, pos.min.y / contur, pos.max.y / contur);
        mapTexCoord(v, v.position.x, v.position.y);
        // The second texture stays fixed to the outline: take the move (and scale) back.
        double x = v.position.x - moveX;
        double y = v.position.y - moveY;
        // The move was added after the scaling, so it has come off first. A scale of zero cannot
        // be divided out, and then only the move is undone.
        if (scaled) {
            x /= ringScaleX;
            y /= ringScaleY;
        }
        mapTexCoord2(v, x, y);
    }
}

void TGeometry::SetRingColor(int ring, const TVector4 &color) {
    for (TCustomVertex &v : ringVertices(ring))
        v.color = color;
}

// Colours a ring by the height of its transformed vertices within the box, so the gradient can run
// across several meshes placed by different matrices. The stored positions do not change.
void TGeometry::SetGradientRingColor(int ring, const TVector4 &colorBottom,
                                     const TVector4 &colorTop, const TAABB2 &box,
                                     const double (&matrix)[16]) {
    const double boxHeight = static_cast<double>(box.max.y) - box.min.y;
    for (TCustomVertex &v : ringVertices(ring)) {
        TVector3 p;
        Vec3Transform(v.position, matrix, p);
        // Not clamped: vertices outside the box extrapolate the gradient.
        const double t = boxHeight != 0 ? (p.y - box.min.y) / boxHeight : 0;
        auto mix = [t](float bottom, float top) {
            return static_cast<float>(bottom + (static_cast<double>(top) - bottom) * t);
        };
        v.color = {mix(colorBottom.x, colorTop.x), mix(colorBottom.y, colorTop.y),
                   mix(colorBottom.z, colorTop.z), mix(colorBottom.w, colorTop.w)};
        // Extrapolation can push alpha below zero. Only this bound is held; the other channels and
        // values above 1 pass as they are.
        if (v.color.w < 0)
            v.color.w = 0;
    }
}

// Redirects indices without removing vertices, so vertex numbers and the ring layout stay valid.
// Only positions are compared, so a redirected corner takes the colour and texture coordinates of
// the earlier vertex. The time grows with the square of the vertex count.
void TGeometry::optimize() {
    constexpr double closeSquared = 1e-5 * 1e-5;
    const size_t count = vertices.size();
    // Each vertex is replaced by the first earlier vertex lying on it.
    std::vector<int32_t> target(count);
    for (size_t j = 0; j < count; ++j) {
        target[j] = static_cast<int32_t>(j);
        const TVector3 &b = vertices[j].position;
        for (size_t i = 0; i < j; ++i) {
            const TVector3 &a = vertices[i].position;
            const double dx = static_cast<double>(a.x) - b.x;
            const double dy = static_cast<double>(a.y) - b.y;
            const double dz = static_cast<double>(a.z) - b.z;
            if (dx * dx + dy * dy + dz * dz < closeSquared) {
                target[j] = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // Indices outside the vertex array are left alone, since target has no entry for them.
    for (int32_t &index : indices)
        if (index >= 0 && static_cast<size_t>(index) < count)
            index = target[index];
}

// Adds no index; the returned number lets the caller build its own triangles.
uint32_t TGeometry::add(const TCustomVertex &vert0) {
    vertices.push_back(vert0);
    return static_cast<uint32_t>(vertices.size() - 1);
}

void TGeometry::add(const TCustomVertex &vert0, const TCustomVertex &vert1) {
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), {vert0, vert1});
    indices.insert(indices.end(), {base, base + 1});
}

void TGeometry::add(const TCustomVertex &vert0, const TCustomVertex &vert1,
                    const TCustomVertex &vert2) {
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), {vert0, vert1, vert2});
    indices.insert(indices.end(), {base, base + 1, base + 2});
}

void TGeometry::add(const TCustomVertex &a, const TCustomVertex &b, const TCustomVertex &c,
                    const TCustomVertex &d) {
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // The corners go round the quad, and the two triangles share the edge from a to c.
    indices.insert(indices.end(), {base, base + 1, base + 2, base + 3, base + 2, base});
}

void TGeometry::add(std::span<const TCustomVertex> points) {
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), points.begin(), points.end());
    // A fan from the first point: 5 points give 0, 1, 2, then 0, 2, 3 and 0, 3, 4. This fills
    // convex outlines; fewer than three points leave vertices without indices.
    for (size_t k = 2; k < points.size(); ++k) {
        const auto kk = static_cast<int32_t>(k);
        indices.insert(indices.end(), {base, base + kk - 1, base + kk});
    }
}

void TGeometry::add(std::span<const TCustomVertex> aVertices, std::span<const int32_t> aIndices) {
    appendRange(vertices, indices, aVertices, aIndices, 0, static_cast<int64_t>(aVertices.size()),
                0, static_cast<int64_t>(aIndices.size()));
}

void TGeometry::add(const TGeometry &geom) {
    // Adding a mesh to itself would read from the arrays while they grow and may be reallocated,
    // so a copy serves as the source.
    if (&geom == this) {
        const TGeometry copy = geom;
        add(copy.vertices, copy.indices);
        return;
    }
    add(geom.vertices, geom.indices);
}

void TGeometry::add(std::span<const TCustomVertex> aVertices, std::span<const int32_t> aIndices,
                    int aVertexBegin, int aVertexEnd, int aIndexBegin, int aIndexEnd) {
    appendRange(vertices, indices, aVertices, aIndices, aVertexBegin, aVertexEnd, aIndexBegin,
                aIndexEnd);
}

// Needs no vertex range: it is found from the indices, and just that stretch of vertices is
// copied.
void TGeometry::add(std::span<const TCustomVertex> aVertices, std::span<const int32_t> aIndices,
                    int aIndexBegin, int aIndexEnd) {
    appendUsedRange(vertices, indices, aVertices, aIndices, aIndexBegin, aIndexEnd);
}

void TSmallGeometry::clear() {
    vertices.clear();
    indices.clear();
}

const float *TSmallGeometry::getRealPtr() const {
    return vertices.empty() ? nullptr : &vertices.front().position.x;
}

void TSmallGeometry::add(std::span<const TCustomVertex> aVertices,
                         std::span<const uint16_t> aIndices) {
    appendRange(vertices, indices, aVertices, aIndices, 0, static_cast<int64_t>(aVertices.size()),
                0, static_cast<int64_t>(aIndices.size()));
}

// Each shifted index is cast to this mesh's own index type, so the vertices gathered here must
// stay few enough for it.
void TSmallGeometry::add(std::span<const TCustomVertex> aVertices,
                         std::span<const int32_t> aIndices) {
    appendRange(vertices, indices, aVertices, aIndices, 0, static_cast<int64_t>(aVertices.size()),
                0, static_cast<int64_t>(aIndices.size()));
}

void TSmallGeometry::add(const TSmallGeometry &geom) {
    if (&geom == this) {
        const TSmallGeometry copy = geom;
        add(copy.vertices, copy.indices);
        return;
    }
    add(geom.vertices, geom.indices);
}

// The indices of a TGeometry are 32-bit, so this goes through the int32_t overload and its
// narrowing.
void TSmallGeometry::add(const TGeometry &geom) { add(geom.vertices, geom.indices); }

void TSmallGeometry::add(std::span<const TCustomVertex> aVertices,
                         std::span<const uint16_t> aIndices, int aVertexBegin, int aVertexEnd,
                         int aIndexBegin, int aIndexEnd) {
    appendRange(vertices, indices, aVertices, aIndices, aVertexBegin, aVertexEnd, aIndexBegin,
                aIndexEnd);
}

void TSmallGeometry::add(std::span<const TCustomVertex> aVertices,
                         std::span<const int32_t> aIndices, int aVertexBegin, int aVertexEnd,
                         int aIndexBegin, int aIndexEnd) {
    appendRange(vertices, indices, aVertices, aIndices, aVertexBegin, aVertexEnd, aIndexBegin,
                aIndexEnd);
}

// Copying only the vertices in use lets a small part of a large source mesh fit, as its indices
// are rebased to the end of this one.
void TSmallGeometry::add(std::span<const TCustomVertex> aVertices,
                         std::span<const uint16_t> aIndices, int aIndexBegin, int aIndexEnd) {
    appendUsedRange(vertices, indices, aVertices, aIndices, aIndexBegin, aIndexEnd);
}
