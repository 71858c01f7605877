// The geometry pool: placement of meshes in blocks, reuse of released space, drawing.

#include <future>
#include <map>
#include <thread>

#include <GL/gl.h>

#include "engine/base/Numbers.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "tests/support/EngineTest.h"

namespace {

constexpr uint32_t Triangles = TGeometryContainer::TypeTriangles;
constexpr uint32_t Strip = TGeometryContainer::TypeTriangleStrip;
constexpr uint32_t Lines = TGeometryContainer::TypeLines;
constexpr uint32_t Dynamic = TGeometryContainer::DynamicDraw;

// A mesh of `vertices` vertices tagged with `tag` (in position.z) and `indices` indices that walk
// through them in order, so that each primitive uses neighbouring vertices.
TGeometry mesh(uint32_t vertices, uint32_t indices, float tag = 0) {
    TGeometry g;
    g.vertices.resize(vertices);
    for (uint32_t i = 0; i < vertices; ++i) {
        g.vertices[i].position = {float(i), 0, tag};
        g.vertices[i].color = {1, 1, 1, 1};
    }
    // Index i refers to vertex i * vertices / indices, so 4 vertices and 6 indices give 0, 0, 1,
    // 2, 2, 3. The product needs 64 bits, since 70000 * 70000 does not fit in 32. Without vertices
    // the index is just i.
    for (uint32_t i = 0; i < indices; ++i)
        g.indices.push_back(int32_t(vertices ? uint64_t(i) * vertices / indices : i));
    return g;
}

// For tests that only look at the CPU side of the pool. They never draw, so no GL context is
// needed.
class GeometryPoolTest : public ::testing::Test {
protected:
    void SetUp() override { pool.Init(); }
    TGeometryContainer pool;
};

struct PlacementCase {
    const char *name;
    uint32_t type, vertices, indices;
    uint32_t blocks; // blocks spanned; 0 for an invalid batch
};

TEST_F(GeometryPoolTest, PlacesWholeOrCutsIntoConsecutiveBlocks) {
    // A mesh of 1200 indices still fits one block and 1201 are cut. A strip cannot be cut like a
    // list, as each triangle builds on the vertices before it, so it stays whole in one block and
    // is refused once its vertices pass the 16-bit index limit of 65535. A mesh without a single
    // whole primitive gives an invalid batch.
    const PlacementCase cases[] = {
        {"triangles at the block limit", Triangles, 1200, 1200, 1},
        {"one index over the limit", Triangles, 1200, 1201, 2},
        {"3000 indices", Triangles, 1000, 3000, 3},
        {"lines over the limit", Lines, 2000, 2400, 3},
        {"strip over the limit", Strip, 5000, 5000, 1},
        {"empty mesh", Triangles, 0, 0, 0},
        {"one index", Triangles, 3, 1, 0},
        {"strip beyond 16-bit indices", Strip, 70000, 70000, 0},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pool for each case, so that Count is exactly the number of blocks this mesh
        // needed.
        TGeometryContainer fresh;
        fresh.Init();
        TGeometry g = mesh(c.vertices, c.indices);
        TGeometryBatch batch = fresh.Load(g, c.type, Dynamic);
        if (c.blocks == 0) {
            EXPECT_FALSE(batch.isValid());
            EXPECT_EQ(fresh.Count(), 0u) << "nothing placed for an invalid batch";
            continue;
        }
        ASSERT_TRUE(batch.isValid());
        // Both block numbers are inclusive: a mesh in one block has beginbuffer equal to
        // endBuffer.
        EXPECT_EQ(batch.endBuffer - batch.beginbuffer + 1, c.blocks);
        EXPECT_EQ(fresh.SizeOfIndices(batch), int(c.indices));
        EXPECT_EQ(fresh.Count(), c.blocks);
        for (uint32_t b = batch.beginbuffer; b <= batch.endBuffer; ++b)
            fresh.WithBlock(b, [&](const TGeometryMemory &block) {
                EXPECT_LE(block.SizeOfIndices(), c.type == Strip ? int(c.indices) : 1200);
                if (b != batch.endBuffer) { // whole primitives in every piece but the last
                    EXPECT_EQ(block.SizeOfIndices() % (c.type == Lines ? 2 : 3), 0);
                }
                // WithBlock passes on what its callback returns, which the first-fit test uses;
                // here there is nothing to report.
                return 0;
            });
    }
}

TEST_F(GeometryPoolTest, StripLargerThanABlockGetsABlockOfItsOwnSize) {
    // Both sizes are above the usual 1200, and the block is allocated to match them exactly, with
    // no spare room.
    TGeometryBatch batch = pool.Load(mesh(1500, 1600), Strip, Dynamic);
    pool.WithBlock(batch.beginbuffer, [](const TGeometryMemory &block) {
        EXPECT_EQ(block.SizeOfAllocatedVertices(), 1500u);
        EXPECT_EQ(block.SizeOfAllocatedIndices(), 1600u);
        return 0;
    });
}

TEST_F(GeometryPoolTest, SmallMeshesShareABlockWithRebasedIndices) {
    TGeometryBatch first = pool.Load(mesh(4, 6, 1), Triangles, Dynamic);
    TGeometryBatch second = pool.Load(mesh(3, 3, 2), Triangles, Dynamic);
    EXPECT_EQ(second.beginbuffer, first.beginbuffer);
    // The first mesh takes indices 0 to 5 and vertices 0 to 3, so the second begins at 6 and 4.
    // Its own indices 0, 1, 2 are stored as 4, 5, 6, because they must count from the start of the
    // shared block.
    EXPECT_EQ(second.indexBegin, 6u);
    EXPECT_EQ(second.vertexBegin, 4u);
    pool.WithBlock(0, [](const TGeometryMemory &block) {
        EXPECT_EQ(block.Geometry.indices[6], 4);
        EXPECT_EQ(block.Geometry.indices[8], 6);
        EXPECT_EQ(block.Geometry.vertices[5].position.z, 2);
        return 0;
    });
    // Another primitive mode takes another block.
    EXPECT_EQ(pool.Load(mesh(2, 2), Lines, Dynamic).beginbuffer, 1u);
}

// An incomplete last primitive whose one index lies far from the rest cannot join the piece
// before it; the mesh is still placed, and placing it again reuses the same blocks.
TEST_F(GeometryPoolTest, LoneLastIndexOfACutMeshKeepsTheBatchValid) {
    for (uint32_t type : {Triangles, Lines}) {
        SCOPED_TRACE(type);
        TGeometryContainer fresh;
        fresh.Init();
        // The 1500 vertices exceed a block, so the mesh has to be cut although it has only 31
        // indices. The first 30 make ten triangles or fifteen lines; the last one, 1499, completes
        // no primitive and is left out of the placed 30.
        TGeometry g = mesh(1500, 0);
        for (int i = 0; i < 30; ++i)
            g.indices.push_back(i);
        g.indices.push_back(1499);
        TGeometryBatch batch = fresh.Load(g, type, Dynamic);
        ASSERT_TRUE(batch.isValid());
        EXPECT_EQ(fresh.SizeOfIndices(batch), 30);
        const size_t blocks = fresh.Count();
        // Each round passes the previous batch as the one to replace. If its space were not given
        // back, Count would grow with the rounds.
        for (int again = 0; again < 3; ++again)
            batch = fresh.Load(g, type, Dynamic, batch);
        EXPECT_TRUE(batch.isValid());
        EXPECT_EQ(fresh.Count(), blocks) << "the blocks of the earlier placements are reused";
    }
}

TEST_F(GeometryPoolTest, PrimitiveWiderThanABlockGivesAnInvalidBatch) {
    TGeometry g = mesh(3000, 0);
    // The second triangle reaches from vertex 0 to 2999. That range of 3000 vertices is more than
    // the 1200 of a block, so no cut can make it fit.
    g.indices = {0, 1, 2, 0, 1500, 2999};
    EXPECT_FALSE(pool.Load(g, Triangles, Dynamic).isValid());
    // Vertex numbers end at 2999, so 3001 is refused.
    g.indices = {0, 1, 2, 2, 3, 3001};
    EXPECT_FALSE(pool.Load(g, Triangles, Dynamic).isValid()) << "index outside the mesh";
    // The first triangle alone would fit in both meshes, yet nothing is placed: a mesh goes in as
    // a whole or not at all.
    EXPECT_EQ(pool.Count(), 0u);
}

TEST_F(GeometryPoolTest, RePlacedAndReleasedSpaceIsReused) {
    TGeometryBatch a = pool.Load(mesh(10, 12, 1), Triangles, Dynamic);
    TGeometryBatch b = pool.Load(mesh(10, 12, 2), Triangles, Dynamic);
    // The same size again in place of a: the same place.
    TGeometryBatch a2 = pool.Load(mesh(10, 12, 3), Triangles, Dynamic, a);
    // The old space is freed before the new mesh is placed, so the freed range is the first that
    // fits.
    EXPECT_TRUE(SameBatch(a2, a));
    // A smaller mesh in place of a2 fits into its space; the rest stays free for later.
    TGeometryBatch a3 = pool.Load(mesh(4, 6, 4), Triangles, Dynamic, a2);
    // The 4 vertices and 6 indices go to the start of a space for 10 and 12. This leaves 6 of
    // each, exactly what c needs, so c begins at vertex 4 and index 6.
    EXPECT_EQ(a3.vertexBegin, 0u);
    TGeometryBatch c = pool.Load(mesh(6, 6, 5), Triangles, Dynamic);
    EXPECT_EQ(c.vertexBegin, 4u);
    EXPECT_EQ(c.indexBegin, 6u);
    // Releasing everything gives the whole block back.
    pool.ReleaseBatch(b);
    // The batches are released out of order, so free ranges arise on both sides of meshes still in
    // use. Once the last mesh is gone the block must count as untouched, with no free ranges left
    // in its list.
    pool.ReleaseBatch(a3);
    pool.ReleaseBatch(c);
    pool.ReleaseBatch(c); // a repeated release changes nothing
    pool.WithBlock(0, [](const TGeometryMemory &block) {
        EXPECT_TRUE(block.isEmpty());
        EXPECT_TRUE(block.freeMemory.empty());
        return 0;
    });
    TGeometryBatch d = pool.Load(mesh(3, 3), Strip, Dynamic);
    // The block held triangles before. Its mode binds new meshes only while it has meshes in it.
    EXPECT_EQ(d.beginbuffer, 0u) << "an empty block takes any mode";
    EXPECT_EQ(pool.Count(), 1u);
}

TEST_F(GeometryPoolTest, UpdateWritesOnlyInsideTheBatch) {
    TGeometryBatch a = pool.Load(mesh(4, 6, 1), Triangles, Dynamic);
    pool.Load(mesh(4, 6, 2), Triangles, Dynamic);
    // Only the 4 vertices of the batch are overwritten. Vertex 4 of the block belongs to the next
    // mesh and must keep tag 2.
    pool.Update(a, mesh(10, 0, 9)); // more vertices than placed
    pool.WithBlock(0, [](const TGeometryMemory &block) {
        EXPECT_EQ(block.Geometry.vertices[3].position.z, 9);
        EXPECT_EQ(block.Geometry.vertices[4].position.z, 2);
        EXPECT_EQ(block.shouldUpdate.load(), 1);
        return 0;
    });
}

TEST_F(GeometryPoolTest, UpdateOfACutMeshFollowsEachPiecesVertices) {
    TGeometry g = mesh(2000, 2400, 1);
    TGeometryBatch batch = pool.Load(g, Triangles, Dynamic);
    ASSERT_GT(batch.endBuffer, batch.beginbuffer);
    // The pieces add up to exactly 2000 because no vertex is stored twice. Cuts fall between
    // triangles, and there the neighbouring indices differ: index 1199 is vertex 999 and index
    // 1200 is vertex 1000.
    EXPECT_EQ(pool.SizeOfVertices(batch), 2000);
    // Deriving y from the vertex's own x lets a block be checked without knowing which part of the
    // mesh it holds. The mesh was loaded with y 0, so a vertex the update passed over is noticed
    // wherever x is not 0.
    for (TCustomVertex &v : g.vertices)
        v.position.y = v.position.x * 2;
    pool.Update(batch, g);
    for (uint32_t b = batch.beginbuffer; b <= batch.endBuffer; ++b)
        pool.WithBlock(b, [](const TGeometryMemory &block) {
            for (const TCustomVertex &v : block.Geometry.vertices)
                EXPECT_EQ(v.position.y, v.position.x * 2);
            return 0;
        });
}

// Placement must depend only on the sequence of calls, so that a batch from one pool names the
// same place in another that was given the same calls.
TEST(GeometryPoolMirrorTest, SameCallsOnTwoPoolsGiveTheSameBatches) {
    TGeometryContainer pools[2];
    pools[0].Init();
    pools[1].Init();
    // The fixed seed repeats the same sequence in every run, so a reported step number can be
    // reproduced.
    RandSeed(7);
    std::vector<TGeometryBatch> live;
    for (int step = 0; step < 500; ++step) {
        TGeometry g = mesh(uint32_t(1 + Random(1500)), uint32_t(2 + Random(2000)));
        const uint32_t type = Random(3) == 0 ? Strip : Triangles;
        // About half of the steps replace a live mesh. Otherwise a default batch is passed, which
        // stands for no earlier placement.
        TGeometryBatch old =
            !live.empty() && Random(2) ? live[size_t(Random(int(live.size())))] : TGeometryBatch{};
        TGeometryBatch a = pools[0].Load(g, type, Dynamic, old);
        TGeometryBatch b = pools[1].Load(g, type, Dynamic, old);
        ASSERT_TRUE(SameBatch(a, b)) << "step " << step;
        // Load has taken back the space of the old batch, so it must not be offered for
        // replacement a second time.
        std::erase_if(live, [&](const TGeometryBatch &x) { return SameBatch(x, old); });
        live.push_back(a);
    }
}

// Many thousand meshes of random sizes come and go; the live ones keep their data and the pool
// stops growing.
TEST(GeometryPoolStressTest, MemoryStaysBoundedAndLiveMeshesKeepTheirData) {
    TGeometryContainer pool;
    pool.Init();
    RandSeed(12345);
    // The tag is different for each mesh loaded, so finding it in the vertices at the end proves
    // that no other mesh wrote over them.
    struct Live {
        TGeometryBatch batch;
        float tag;
        uint32_t vertices;
    };
    // The 40 slots limit how many meshes can be live at once, however many steps are run. Memory
    // that grows beyond this must come from space that was not reused.
    std::vector<Live> live(40);
    float nextTag = 1;
    size_t peakAfterWarmUp = 0;
    const int steps = 20000;
    for (int step = 0; step < steps; ++step) {
        Live &slot = live[size_t(Random(int(live.size())))];
        // About one mesh in ten has 1201 to 3700 vertices and must be cut. The others have at most
        // 402 vertices and 602 indices and fit one block.
        const int kind = Random(10);
        const uint32_t vertices =
            kind == 0 ? uint32_t(1201 + Random(2500)) : uint32_t(3 + Random(400));
        const uint32_t indices = kind == 0 ? vertices * 3 / 2 : uint32_t(3 + Random(600));
        TGeometry g = mesh(vertices, indices, nextTag);
        if (Random(4) == 0) {
            // The slot may be empty already. Releasing a default batch must then change nothing.
            pool.ReleaseBatch(slot.batch);
            slot = {};
            continue;
        }
        slot = {pool.Load(g, Triangles, Dynamic, slot.batch), nextTag, vertices};
        nextTag += 1;
        ASSERT_TRUE(slot.batch.isValid())
            << "step " << step << ": " << vertices << " vertices, " << indices << " indices";
        if (step == steps / 4)
            peakAfterWarmUp = pool.AllocatedVertices();
    }
    // Bounded: 40 live meshes, the largest cut into 3 blocks, fill a few dozen blocks at most.
    EXPECT_LE(pool.AllocatedVertices(), 200u * 1200u);
    EXPECT_LE(pool.AllocatedVertices(), peakAfterWarmUp * 2);
    for (const Live &l : live) {
        // The ranges of a cut mesh begin in one block and end in another, so the walk below works
        // only for a batch that lies in a single block.
        if (!l.batch.isValid() || l.batch.beginbuffer != l.batch.endBuffer)
            continue;
        pool.WithBlock(l.batch.beginbuffer, [&](const TGeometryMemory &block) {
            // Batch ranges include their last element, hence the <= in both loops. The stored
            // indices are rebased, so each must point between vertexBegin and vertexEnd of its own
            // mesh.
            for (uint32_t v = l.batch.vertexBegin; v <= l.batch.vertexEnd; ++v)
                EXPECT_EQ(block.Geometry.vertices[v].position.z, l.tag);
            for (uint32_t i = l.batch.indexBegin; i <= l.batch.indexEnd; ++i) {
                EXPECT_GE(block.Geometry.indices[i], l.batch.vertexBegin);
                EXPECT_LE(block.Geometry.indices[i], l.batch.vertexEnd);
            }
            return 0;
        });
    }
}

// Whether a whole mesh of these sizes fits in the block as it stands: an empty block takes any
// kind, one in use its own kind in a free range or after its last mesh.
bool blockTakes(const TGeometryMemory &block, uint32_t vertices, uint32_t indices, uint32_t type,
                uint32_t update) {
    // Size comes first: even an empty block is of no use if it was allocated too small, and an
    // exclusive block is not shared.
    if (block.exclusive || block.SizeOfAllocatedIndices() < indices ||
        block.SizeOfAllocatedVertices() < vertices)
        return false;
    if (block.isEmpty())
        return true;
    if (block.typeGeometry != type || block.typeUpdate != update)
        return false;
    // One free range must have room for indices and vertices at the same time. Here the ends are
    // exclusive, unlike in a batch, so end minus begin is the size.
    for (const TMemory &m : block.freeMemory)
        if (m.EndIndex - m.BeginIndex >= indices && m.EndVertex - m.BeginVertex >= vertices)
            return true;
    // The tail counts from the end of the last mesh to the allocated size. Holes between meshes
    // are not part of it and were tried above.
    return block.SizeOfAllocatedIndices() - uint32_t(block.SizeOfIndices()) >= indices &&
           block.SizeOfAllocatedVertices() - uint32_t(block.SizeOfVertices()) >= vertices;
}

// Meshes of three primitive modes and two update types, whole and cut, come and go in a pool of
// many blocks: each whole mesh goes to the first block that can take it, else to a new one.
TEST(GeometryPoolFirstFitTest, EachMeshGoesToTheFirstBlockWithRoom) {
    constexpr uint32_t Static = 0x88E4;
    const uint32_t types[] = {Strip, Triangles, Lines};
    TGeometryContainer pool;
    pool.Init();
    RandSeed(99);
    std::vector<TGeometryBatch> live;
    for (int step = 0; step < 6000; ++step) {
        if (!live.empty() && Random(3) == 0) {
            const size_t victim = size_t(Random(int(live.size())));
            pool.ReleaseBatch(live[victim]);
            live.erase(live.begin() + std::ptrdiff_t(victim));
            continue;
        }
        const uint32_t type = types[Random(3)], update = Random(4) == 0 ? Static : Dynamic;
        // Strips are never cut, so only triangles and lines get the large size of 2000 vertices
        // and 3000 indices. The other meshes have at most 503 vertices and 703 indices and always
        // go whole into one block.
        const bool cut = type != Strip && Random(20) == 0;
        const uint32_t vertices = cut ? 2000 : uint32_t(4 + Random(500));
        const uint32_t indices = cut ? 3000 : uint32_t(4 + Random(700));
        // Count is also the number the next new block will get, so it is the right answer when no
        // block has room. The prediction has to be made before Load, which changes the blocks it
        // looks at.
        size_t expected = pool.Count();
        // A cut mesh takes several blocks and is not predicted. It still fills blocks that later
        // meshes have to step over.
        for (uint32_t b = 0; !cut && b < pool.Count(); ++b)
            if (pool.WithBlock(b, [&](const TGeometryMemory &block) {
                    return blockTakes(block, vertices, indices, type, update);
                })) {
                expected = b;
                break;
            }
        const TGeometryBatch batch = pool.Load(mesh(vertices, indices), type, update);
        ASSERT_TRUE(batch.isValid()) << "step " << step;
        if (!cut) {
            ASSERT_EQ(batch.beginbuffer, expected) << "step " << step;
        }
        live.push_back(batch);
    }
    // With few blocks the first fit would hardly be tested, so the run has to reach a pool with
    // many candidates.
    EXPECT_GT(pool.Count(), 50u) << "the pool should have grown to many blocks";
}

// ---- drawing ----

// A grid of n x n quads over the square x0..x1, y -1..1 in one colour.
TGeometry grid(int n, float x0, float x1, TVector4 colour) {
    TGeometry g;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            TCustomVertex v{};
            v.position = {x0 + (x1 - x0) * float(x) / float(n), -1 + 2 * float(y) / float(n), 0};
            v.color = colour;
            g.vertices.push_back(v);
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Vertices are stored row by row, n + 1 to a row. a is the lower left corner of the
            // cell, b the one to its right, c the one above and d the opposite one; for n = 2, x =
            // 1, y = 0 they are 1, 2, 4 and 5. The two triangles share the diagonal from a to d.
            int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            for (int i : {a, b, d, a, d, c})
                g.indices.push_back(i);
        }
    return g;
}

// Draws from the pool into the off-screen window. The vertex and colour arrays are enabled once
// here, and the tests themselves do no further array set-up before calling Render.
class GeometryPoolDrawTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        pool.Init();
        glViewport(0, 0, 64, 64);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        clear();
    }
    void TearDown() override {
        pool.Frame(); // deletes buffers while the context lives, when released
        EngineTest::TearDown();
    }
    // Black is a colour none of the meshes use, so a pixel reading 0, 0, 0 means that nothing was
    // drawn there.
    static void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    TGeometryContainer pool;
};

TEST_F(GeometryPoolDrawTest, DrawsWholeAndCutMeshes) {
    TGeometryBatch left = pool.Load(grid(2, -1, 0, {1, 0, 0, 1}), Triangles, Dynamic);
    // The grid has 41 * 41 = 1681 vertices and 40 * 40 * 6 = 9600 indices, at 1200 to a block at
    // least 8 pieces. The left one, with 9 vertices and 24 indices, stays whole.
    TGeometryBatch right = pool.Load(grid(40, 0, 1, {0, 1, 0, 1}), Triangles, Dynamic);
    ASSERT_GT(right.endBuffer, right.beginbuffer) << "the grid is cut";
    pool.Render(left);
    pool.Render(right);
    ASSERT_TRUE(noGLError());
    EXPECT_TRUE(pixelNear(readPixel(10, 10), {255, 0, 0, 255}));
    // The rows of the grid run from bottom to top and so do the pieces, so samples at several
    // heights notice a piece that was not drawn.
    for (int y : {2, 20, 40, 61})
        EXPECT_TRUE(pixelNear(readPixel(50, y), {0, 255, 0, 255})) << "y " << y;
    // An update is uploaded before the next draw.
    TGeometry blue = grid(2, -1, 0, {0, 0, 1, 1});
    pool.Update(left, blue);
    pool.Render(left);
    EXPECT_TRUE(pixelNear(readPixel(10, 10), {0, 0, 255, 255}));
    // A default batch stands for no mesh: Render must draw nothing and raise no GL error.
    TGeometryBatch none{};
    pool.Render(none);
    EXPECT_TRUE(noGLError());
}

TEST_F(GeometryPoolDrawTest, ReleasedPoolDrawsNothingUntilCanBind) {
    TGeometryBatch batch = pool.Load(grid(2, -1, 1, {1, 1, 0, 1}), Triangles, Dynamic);
    // Drawing first makes the GL buffer, so that Release has something to delete.
    pool.Render(batch);
    clear();
    // Release waits for the render thread's Frame; this thread plays the render thread.
    auto released = std::async(std::launch::async, [this] { return pool.Release(); });
    // Release blocks on its own thread until Frame has run here, so calling Release directly on
    // this thread would leave nobody to run Frame. The loop ends once Release has returned.
    while (released.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        pool.Frame();
    EXPECT_TRUE(released.get());
    pool.WithBlock(0, [](const TGeometryMemory &block) {
        EXPECT_FALSE(block.buffer);
        EXPECT_EQ(block.SizeOfVertices(), 9) << "the CPU copy stays";
        return 0;
    });
    // The batch is still valid but the pool is released, so the window stays black. After CanBind
    // the same batch draws again without another Load, from the copy kept in memory.
    pool.Render(batch);
    EXPECT_TRUE(pixelNear(readPixel(32, 32), {0, 0, 0, 255}));
    pool.CanBind();
    pool.Render(batch);
    EXPECT_TRUE(pixelNear(readPixel(32, 32), {255, 255, 0, 255}));
    EXPECT_TRUE(noGLError());
}

// Nobody calls Frame here, so the wait can only end by its 20 ms limit, and false tells the caller
// that the release was not carried out.
TEST(GeometryPoolReleaseTest, ReleaseWithoutARenderThreadReportsInsteadOfHanging) {
    TGeometryContainer pool;
    EXPECT_FALSE(pool.Release(std::chrono::milliseconds(20)));
}

} // namespace
