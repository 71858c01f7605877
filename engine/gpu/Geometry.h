#pragma once
// CPU-side meshes: the vertex record shared with the GPU buffers, the mesh with 32-bit indices that
// layers and effects build, and the compact 16-bit copy that one block of a geometry pool keeps.

#include "engine/base/Vectors.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The layout is also that of the GPU vertex buffers: the offsets are binding.
struct TCustomVertex {
    TVector3 position;
    TVector3 normal;
    TVector2 texCoord;
    TVector2 texCoord2;
    TVector4 color;
};
static_assert(sizeof(TCustomVertex) == 56, "a vertex is 14 consecutive floats");
static_assert(offsetof(TCustomVertex, position) == 0);
static_assert(offsetof(TCustomVertex, normal) == 12);
static_assert(offsetof(TCustomVertex, texCoord) == 24);
static_assert(offsetof(TCustomVertex, texCoord2) == 32);
static_assert(offsetof(TCustomVertex, color) == 40);

using TCustomVertexArray = std::vector<TCustomVertex>;

class TGeometry {
public:
    void Copy(const TGeometry &el) { *this = el; }
    // Empties vertices and indices; the outline, boxes and sizes stay.
    void clear();

    int sizeOfVertices() const { return static_cast<int>(vertices.size()); }
    int sizeOfIndices() const { return static_cast<int>(indices.size()); }
    void setAllocatedVerticesSize(uint32_t size) { verticesSize = size; }
    void setAllocatedIndicesSize(uint32_t size) { indicesSize = size; }
    uint32_t sizeOfAllocatedVertices() const { return verticesSize; }
    uint32_t sizeOfAllocatedIndices() const { return indicesSize; }
    const float *getRealPtr() const;
    static constexpr int getVertexSize() { return sizeof(TCustomVertex); }
    static constexpr int getFloatNum() { return sizeof(TCustomVertex) / sizeof(float); }

    // Rings of the outline scaled about the outline's origin, joined by triangle strips
    // (ring r is vertices r*n .. r*n+n-1). No scales or no points give an empty mesh.
    void createRings(std::span<const TCustomVertex> outline, std::span<const double> scales);
    // A filled fan whose outer ring fades to transparent; the inner ring is the outline / contur.
    void createWithContur(std::span<const TCustomVertex> outline, double contur);

    // Ring edits address an existing ring; a ring outside the mesh is left alone.
    void ChangeRingScale(int ring, double ringScale);
    void ChangeRingScale(int ring, double ringScaleX, double ringScaleY);
    // Moves the ring by fractions of the outline box, clamped into the outline box / contur; the
    // first texture travels with the ring, the second stays fixed to the outline.
    void ChangeRingPos(int ring, double ringPosX, double ringPosY, double ringScaleX,
                       double ringScaleY, double contur);
    void SetRingColor(int ring, const TVector4 &color);
    // Vertical gradient from colorBottom at box.min.y to colorTop at box.max.y, positions taken
    // through the column-major matrix first.
    void SetGradientRingColor(int ring, const TVector4 &colorBottom, const TVector4 &colorTop,
                              const TAABB2 &box, const double (&matrix)[16]);
    // Points indices of vertices that lie on an earlier vertex at that earlier vertex.
    void optimize();

    uint32_t add(const TCustomVertex &vert0);
    void add(const TCustomVertex &vert0, const TCustomVertex &vert1);
    void add(const TCustomVertex &vert0, const TCustomVertex &vert1, const TCustomVertex &vert2);
    void add(const TCustomVertex &a, const TCustomVertex &b, const TCustomVertex &c,
             const TCustomVertex &d);
    // A triangle fan over the points.
    void add(std::span<const TCustomVertex> points);
    void add(std::span<const TCustomVertex> aVertices, std::span<const int32_t> aIndices);
    void add(const TGeometry &geom);
    void add(std::span<const TCustomVertex> aVertices, std::span<const int32_t> aIndices,
             int aVertexBegin, int aVertexEnd, int aIndexBegin, int aIndexEnd);
    // The index range with just the vertices it uses.
    void add(std::span<const TCustomVertex> aVertices, std::span<const int32_t> aIndices,
             int aIndexBegin, int aIndexEnd);

    // The first texture's coordinates at a point of the outline's plane, as the rings map them.
    TVector2 texCoordAt(double x, double y) const;

    TCustomVertexArray vertices;
    std::vector<int32_t> indices;
    uint32_t indicesSize = 0;
    uint32_t verticesSize = 0;
    // The outline of the last builder: the reference shape of every ring.
    TCustomVertexArray beginVertices;
    TAABB2 tc;
    TAABB2 tc2;
    TAABB2 pos;
    double width = 0;
    double height = 0;
    int32_t numRings = 0;

private:
    void setOutline(std::span<const TCustomVertex> outline);
    void mapTexCoord(TCustomVertex &v, double x, double y) const;
    void mapTexCoord2(TCustomVertex &v, double x, double y) const;
    // Vertices of ring `ring`, or an empty span when it lies outside the mesh.
    std::span<TCustomVertex> ringVertices(int ring);
};

class TSmallGeometry {
public:
    void Copy(const TSmallGeometry &el) { *this = el; }
    void clear();

    int sizeOfVertices() const { return static_cast<int>(vertices.size()); }
    int sizeOfIndices() const { return static_cast<int>(indices.size()); }
    void setAllocatedVerticesSize(uint32_t size) { verticesSize = size; }
    void setAllocatedIndicesSize(uint32_t size) { indicesSize = size; }
    uint32_t sizeOfAllocatedVertices() const { return verticesSize; }
    uint32_t sizeOfAllocatedIndices() const { return indicesSize; }
    const float *getRealPtr() const;
    static constexpr int getVertexSize() { return sizeof(TCustomVertex); }
    static constexpr int getFloatNum() { return sizeof(TCustomVertex) / sizeof(float); }

    // Every appended index is rebased and stored as 16 bits; the pool keeps blocks small enough.
    void add(std::span<const TCustomVertex> aVertices, std::span<const uint16_t> aIndices);
    void add(std::span<const TCustomVertex> aVertices, std::span<const int32_t> aIndices);
    void add(const TSmallGeometry &geom);
    void add(const TGeometry &geom);
    void add(std::span<const TCustomVertex> aVertices, std::span<const uint16_t> aIndices,
             int aVertexBegin, int aVertexEnd, int aIndexBegin, int aIndexEnd);
    void add(std::span<const TCustomVertex> aVertices, std::span<const int32_t> aIndices,
             int aVertexBegin, int aVertexEnd, int aIndexBegin, int aIndexEnd);
    void add(std::span<const TCustomVertex> aVertices, std::span<const uint16_t> aIndices,
             int aIndexBegin, int aIndexEnd);

    TCustomVertexArray vertices;
    std::vector<uint16_t> indices;
    uint32_t indicesSize = 0;
    uint32_t verticesSize = 0;
};
