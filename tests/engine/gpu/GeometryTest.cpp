/*
 * Exercises mesh building: rings and contour fans made from an outline, edits to a single ring,
 * pointing of duplicate vertices at the first one, and appending of vertices with 32-bit or 16-bit
 * indices. The shared outline is a four-point square, so point p of ring r is vertex 4 * r + p,
 * and the fixed vertex numbers in the ring tests follow from that. Ring edits need the outline
 * that createRings stores, so a mesh must be built by it, or copied from one that was, before an
 * edit has any effect. Appended indices are moved up by the number of vertices already in the
 * mesh.
 */
#include "engine/gpu/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TCustomVertex vertex(float x, float y, float z = 0) {
    TCustomVertex v;
    v.position = {x, y, z};
    return v;
}

// A square from (-1, -1) to (1, 1); the picture fills texture 0..1, the mask texture 0..0.5.
std::vector<TCustomVertex> square() {
    // The corner order matters to the tests: point 0 is (-1, -1) and point 2 is (1, 1). Depth -5
    // and the uneven colour make it visible whether a builder keeps, scales or replaces them.
    std::vector<TCustomVertex> outline;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto &c : corners) {
        TCustomVertex v = vertex(c[0], c[1], -5);
        v.texCoord = {(c[0] + 1) / 2, (c[1] + 1) / 2};
        v.texCoord2 = {(c[0] + 1) / 4, (c[1] + 1) / 4};
        v.color = {0.2f, 0.4f, 0.6f, 0.8f};
        outline.push_back(v);
    }
    return outline;
}

// The tolerance absorbs float rounding in scaled coordinates.
void expectPoint(const TVector2 &actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-6);
    EXPECT_NEAR(actual.y, y, 1e-6);
}

// Depth is not compared here; a test that cares about z has to check it itself.
void expectPoint(const TVector3 &actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-6);
    EXPECT_NEAR(actual.y, y, 1e-6);
}

TEST(Geometry, RingCountsFollowScalesAndPoints) {
    // With R rings of P points there are R * P vertices, and each neighbouring pair of rings takes
    // 2 * (P + 1) indices. Three rings of the square give 3 * 4 = 12 vertices and 2 * 10 = 20
    // indices; a single ring has nothing to join. The outline is stored even when there are no
    // scales, and numRings stays 0 because createRings does not set it.
    const struct {
        std::vector<double> scales;
        size_t vertices, indices;
    } cases[] = {{{1, 0.5, 0.25}, 12, 20}, {{1, 0.5}, 8, 10}, {{1}, 4, 0}, {{}, 0, 0}};
    for (const auto &c : cases) {
        TGeometry g;
        g.createRings(square(), c.scales);
        EXPECT_EQ(g.vertices.size(), c.vertices);
        EXPECT_EQ(g.indices.size(), c.indices);
        EXPECT_EQ(g.beginVertices.size(), 4u);
        EXPECT_EQ(g.numRings, 0);
    }
    TGeometry noPoints;
    noPoints.createRings({}, std::vector<double>{1, 2});
    EXPECT_TRUE(noPoints.vertices.empty());
    EXPECT_TRUE(noPoints.indices.empty());
}

TEST(Geometry, RingsAreJoinedByClosedStrips) {
    TGeometry g;
    g.createRings(square(), std::vector<double>{1, 0.5});
    // Indices alternate between ring 0 and ring 1, and the first pair 0, 4 is repeated at the end
    // to close the loop.
    EXPECT_EQ(g.indices, (std::vector<int32_t>{0, 4, 1, 5, 2, 6, 3, 7, 0, 4}));
}

TEST(Geometry, RingsScaleAboutTheOriginAndMapTextures) {
    TGeometry g;
    g.createRings(square(), std::vector<double>{1, 0.5});
    EXPECT_EQ(g.width, 2);
    EXPECT_EQ(g.height, 2);
    // Vertex 4 is point 0 of the second ring, the corner (-1, -1) scaled by 0.5. Its textures
    // follow the new position: (-0.5 + 1) / 2 = 0.25 for the picture and (-0.5 + 1) / 4 = 0.125
    // for the mask.
    const TCustomVertex &inner = g.vertices[4];
    expectPoint(inner.position, -0.5f, -0.5f);
    EXPECT_EQ(inner.position.z, -5); // depth is not scaled
    expectPoint(inner.texCoord, 0.25f, 0.25f);
    expectPoint(inner.texCoord2, 0.125f, 0.125f);
    // Rings come out white and opaque; the outline's own colour is not taken over.
    EXPECT_EQ(inner.color.x, 1);
    EXPECT_EQ(inner.color.w, 1);
}

TEST(Geometry, ContourFanFadesToATransparentOuterRing) {
    TGeometry g;
    // One centre, four inner and four outer points make 9 vertices. The fan needs 4 * 3 indices
    // and the band 4 * 6, together 36. The inner ring lies at half the outline and keeps its
    // alpha, while the outer ring lies on the outline with alpha 0 and unchanged red, so only
    // opacity fades.
    g.createWithContur(square(), 2);
    ASSERT_EQ(g.vertices.size(), 9u);
    ASSERT_EQ(g.indices.size(), 36u);
    expectPoint(g.vertices[0].position, 0, 0);
    expectPoint(g.vertices[0].texCoord, 0.5f, 0.5f);
    for (int i = 0; i < 4; ++i) {
        const TCustomVertex &inner = g.vertices[1 + i];
        const TCustomVertex &outer = g.vertices[5 + i];
        EXPECT_NEAR(inner.position.x, square()[i].position.x / 2, 1e-6);
        EXPECT_EQ(inner.color.w, 0.8f);
        EXPECT_EQ(outer.position.x, square()[i].position.x);
        EXPECT_EQ(outer.color.w, 0);
        EXPECT_EQ(outer.color.x, 0.2f);
    }
    // The fan first, then two triangles per side joining the rings.
    EXPECT_EQ(std::vector<int32_t>(g.indices.begin(), g.indices.begin() + 12),
              (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
    // For the first side, 1 and 2 are inner points and 5 and 6 the outer points beside them.
    EXPECT_EQ(std::vector<int32_t>(g.indices.begin() + 12, g.indices.begin() + 18),
              (std::vector<int32_t>{1, 6, 5, 2, 6, 1}));

    TGeometry empty;
    empty.createWithContur({}, 2);
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_TRUE(empty.indices.empty());
}

TEST(Geometry, RingScaleMovesTheFirstTextureOnly) {
    TGeometry g;
    g.createRings(square(), std::vector<double>{1, 1});
    // Point 2 starts at (1, 1) and lands on (0.5, 0.25), so the picture coordinate becomes (0.5 +
    // 1) / 2 = 0.75 and (0.25 + 1) / 2 = 0.625. The mask keeps the 0.5 it had at the corner.
    g.ChangeRingScale(1, 0.5, 0.25);
    const TCustomVertex &v = g.vertices[6];
    expectPoint(v.position, 0.5f, 0.25f);
    expectPoint(v.texCoord, 0.75f, 0.625f);
    expectPoint(v.texCoord2, 0.5f, 0.5f);
    expectPoint(g.vertices[2].position, 1, 1); // ring 0 untouched
}

TEST(Geometry, RingPositionIsClampedIntoTheContourBox) {
    TGeometry g;
    g.createRings(square(), std::vector<double>{1, 1});
    // Half size, moved a quarter of the box right: x runs 0..1; y moved far down is clamped.
    g.ChangeRingPos(1, 0.75, 2, 0.5, 0.5, 1);
    // In y the centre goes to -1 + 2 * 2 = 3, so the ring would span 2.5 to 3.5; both ends are
    // clamped to the box edge at 1. The mask value -0.75 below matches taking the clamped y back
    // through the move and scale: (1 - 3) / 0.5 = -4, then (-4 + 1) / 4.
    expectPoint(g.vertices[4].position, 0, 1);
    expectPoint(g.vertices[6].position, 1, 1);
    expectPoint(g.vertices[4].texCoord, 0.5f, 1);
    // The mask texture stays fixed to the outline.
    expectPoint(g.vertices[4].texCoord2, 0, -0.75f);
}

TEST(Geometry, RingPositionWithZeroScaleCollapsesWithoutDividing) {
    TGeometry g;
    g.createRings(square(), std::vector<double>{1, 1});
    // With an x scale of 0 the four points share x = 0, and there is no scale to divide by when
    // the mask coordinate is worked out. It settles at the middle of the mask, (0 + 1) / 4 = 0.25.
    g.ChangeRingPos(1, 0.5, 0.5, 0, 1, 1);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(g.vertices[i].position.x, 0);
        EXPECT_TRUE(std::isfinite(g.vertices[i].texCoord2.x));
        EXPECT_NEAR(g.vertices[i].texCoord2.x, 0.25f, 1e-6);
    }
}

TEST(Geometry, RingEditsOutsideTheMeshChangeNothing) {
    TGeometry g;
    g.vertices = square(); // vertices without an outline
    g.ChangeRingScale(0, 3);
    g.SetRingColor(0, {0, 0, 0, 0});
    EXPECT_EQ(g.vertices[1].position.x, 1);
    EXPECT_EQ(g.vertices[1].color.w, 0.8f);

    g.createRings(square(), std::vector<double>{1, 0.5});
    const std::vector<TCustomVertex> before = g.vertices;
    // Only rings 0 and 1 exist. Ring 2 would begin at vertex 8, just past the end, and ring -1
    // before the start.
    for (int ring : {-1, 2, 1000000})
        g.SetRingColor(ring, {0, 0, 0, 0});
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(g.vertices[i].color.w, before[i].color.w);
}

TEST(Geometry, RingColours) {
    TGeometry g;
    g.createRings(square(), std::vector<double>{1, 0.5});
    g.SetRingColor(1, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(g.vertices[5].color.z, 0.3f);
    EXPECT_EQ(g.vertices[1].color.z, 1);

    // Gradient from the bottom colour at y = 0 to the top colour at y = 2, not clamped.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    TAABB2 box;
    box.expandBy(0.0f, 0.0f);
    box.expandBy(0.0f, 2.0f);
    // The identity matrix leaves the square's y values as they are, so t is y / 2. Colour runs on
    // below the box to -0.5, but alpha stops at 0.
    g.SetGradientRingColor(0, {0, 0, 0, 0}, {1, 1, 1, 1}, box, identity);
    const TVector4 below = g.vertices[0].color; // y = -1: t = -0.5
    EXPECT_FLOAT_EQ(below.x, -0.5f);
    EXPECT_EQ(below.w, 0);
    const TVector4 inside = g.vertices[2].color; // y = 1: t = 0.5
    EXPECT_FLOAT_EQ(inside.y, 0.5f);
    EXPECT_FLOAT_EQ(inside.w, 0.5f);
}

TEST(Geometry, OptimizePointsDuplicatesAtTheFirstVertex) {
    TGeometry g;
    g.add(vertex(0, 0), vertex(1, 0), vertex(0, 1));
    // Vertex 3 repeats vertex 1, and vertex 5 is close enough to vertex 2 to count as equal.
    g.add(vertex(1, 0), vertex(1.000001f, 1, 0), vertex(1e-7f, 1, 0));
    g.add(vertex(0, 1, 0.5f)); // differs in depth only
    // Adding a single vertex appends no index, so vertex 6 needs one by hand to take part in
    // optimize. Only indices are redirected; all seven vertices stay.
    g.indices.push_back(6);
    g.optimize();
    EXPECT_EQ(g.indices, (std::vector<int32_t>{0, 1, 2, 1, 4, 2, 6}));
    EXPECT_EQ(g.vertices.size(), 7u);
}

TEST(Geometry, AddOverloads) {
    TGeometry g;
    EXPECT_EQ(g.add(vertex(9, 9)), 0u);
    g.clear();
    g.add(vertex(0, 0), vertex(1, 0), vertex(1, 1), vertex(0, 1));
    EXPECT_EQ(g.indices, (std::vector<int32_t>{0, 1, 2, 3, 2, 0}));

    const std::vector<TCustomVertex> two = {vertex(0, 0), vertex(1, 0)};
    // Two points form no triangle, so the vertices are appended and the indices stay as they were.
    g.add(two);
    EXPECT_EQ(g.vertices.size(), 6u);
    EXPECT_EQ(g.indices.size(), 6u);

    TGeometry fan;
    fan.add(vertex(5, 5));
    // A longer list is taken as a polygon and becomes a fan around its first point, here vertex 1
    // because one vertex was already there.
    fan.add(square());
    EXPECT_EQ(fan.indices, (std::vector<int32_t>{1, 2, 3, 1, 3, 4}));

    TGeometry joined;
    joined.add(vertex(0, 0), vertex(1, 0));
    joined.add(fan);
    EXPECT_EQ(joined.vertices.size(), 7u);
    EXPECT_EQ(joined.indices, (std::vector<int32_t>{0, 1, 3, 4, 5, 3, 5, 6}));
}

TEST(Geometry, AddRangesRebaseTheirIndices) {
    const std::vector<TCustomVertex> source = {vertex(0, 0), vertex(1, 0), vertex(2, 0),
                                               vertex(3, 0), vertex(4, 0)};
    const std::vector<int32_t> indices = {0, 1, 2, 2, 3, 4};

    TGeometry ranged;
    ranged.add(vertex(9, 9));
    // Both ranges exclude their end: vertices 2 to 4 and indices 2, 3, 4. Each index loses the
    // range start 2 and gains the one vertex already present, giving 1, 2, 3.
    ranged.add(source, indices, 2, 5, 3, 6);
    EXPECT_EQ(ranged.vertices.size(), 4u);
    EXPECT_EQ(ranged.vertices[1].position.x, 2);
    EXPECT_EQ(ranged.indices, (std::vector<int32_t>{1, 2, 3}));

    TGeometry used;
    used.add(vertex(9, 9));
    // Without a vertex range, the smallest and largest index used, 2 and 4, decide which vertices
    // are copied.
    used.add(source, indices, 3, 6);
    EXPECT_EQ(used.vertices.size(), 4u);
    EXPECT_EQ(used.indices, (std::vector<int32_t>{1, 2, 3}));

    TGeometry single;
    single.add(source, std::vector<int32_t>{2, 2, 2}, 0, 3); // smallest not below largest
    EXPECT_TRUE(single.vertices.empty());
    EXPECT_TRUE(single.indices.empty());

    TGeometry clipped;
    clipped.add(source, indices, 3, 50, 3, 60); // ends beyond the source are cut
    EXPECT_EQ(clipped.vertices.size(), 2u);
    EXPECT_EQ(clipped.indices.size(), 3u);
}

TEST(SmallGeometry, IndicesAreRebasedIntoSixteenBits) {
    TSmallGeometry block;
    block.vertices.resize(100);
    TGeometry mesh;
    mesh.vertices.resize(6);
    mesh.indices = {5, 0};
    block.add(mesh);
    EXPECT_EQ(block.vertices.size(), 106u);
    EXPECT_EQ(block.indices, (std::vector<uint16_t>{105, 0 + 100}));

    TSmallGeometry wrapped;
    // The block is one vertex short of 65536, so index 1 is the first that no longer fits.
    wrapped.vertices.resize(65535);
    wrapped.add(std::vector<TCustomVertex>(2), std::vector<uint16_t>{1});
    EXPECT_EQ(wrapped.indices.back(), 0); // 65536 truncated to 16 bits

    TSmallGeometry ranged;
    const std::vector<uint16_t> small = {0, 1, 2, 2, 3, 4};
    ranged.add(std::vector<TCustomVertex>(5), small, 3, 6);
    EXPECT_EQ(ranged.vertices.size(), 3u);
    EXPECT_EQ(ranged.indices, (std::vector<uint16_t>{0, 1, 2}));

    TSmallGeometry copy;
    copy.setAllocatedIndicesSize(1200);
    // The allocated size comes from the source too, so the 1200 set before is replaced by 0.
    copy.Copy(ranged);
    EXPECT_EQ(copy.indices, ranged.indices);
    EXPECT_EQ(copy.sizeOfAllocatedIndices(), 0u);
    EXPECT_EQ(TSmallGeometry::getVertexSize(), 56);
    EXPECT_EQ(TGeometry::getFloatNum(), 14);
}

TEST(Geometry, CopyTakesOutlineAndBoxes) {
    TGeometry g;
    g.createRings(square(), std::vector<double>{1, 0.5});
    g.numRings = 2;
    g.setAllocatedVerticesSize(64);
    TGeometry copy;
    copy.Copy(g);
    EXPECT_EQ(copy.vertices.size(), 8u);
    EXPECT_EQ(copy.numRings, 2);
    EXPECT_EQ(copy.sizeOfAllocatedVertices(), 64u);
    EXPECT_EQ(copy.pos.max.x, 1);
    // This works only because Copy also took the outline: point 2 at x = 1 becomes 2.
    copy.ChangeRingScale(1, 2);
    EXPECT_EQ(copy.vertices[6].position.x, 2);
    copy.clear();
    EXPECT_EQ(copy.sizeOfVertices(), 0);
    EXPECT_EQ(copy.width, 2);
}

} // namespace
