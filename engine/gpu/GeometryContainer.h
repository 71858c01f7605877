#pragma once
// The geometry pool of one render context: the meshes of all layers packed into fixed-size blocks,
// each with a CPU copy (16-bit indices) and, once the render thread has drawn from it, a pair of
// OpenGL buffer objects. Placing a mesh gives a TGeometryBatch that says where it lies.
// Placement depends only on the sequence of Load and ReleaseBatch calls, so layers that make the
// same calls on both contexts' pools get the same batch from each.
// Space of released or re-placed meshes is reused, so a long session stays bounded.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/RenderContextIds.h"
#include "engine/gpu/BlockSpaceTree.h"
#include "engine/gpu/Geometry.h"
#include "engine/gpu/GeometryBatch.h"

class TIndexBuffer {
public:
    uint32_t mId = 0;
    uint32_t mSize = 0;
    uint32_t mTypeUpdate = 0;
    uint32_t mDataSize = 0;

    bool isValid() const { return mId != 0; }
    uint32_t getSize() const { return mDataSize; }
    uint32_t getAllocatedSize() const { return mSize; }
    void bind() const;
    bool load(const uint16_t *aIndices, uint32_t aIndicesSize, uint32_t aTypeGeometry,
              uint32_t aTypeUpdate);
    bool update(const uint16_t *data, uint32_t count, uint32_t aBegin);
    // The data of the buffer currently bound to the index target.
    void read(std::vector<uint16_t> &data) const;
    void release();
    void freeData() { mDataSize = 0; }
};

class TVertexBuffer {
public:
    uint32_t mId = 0;
    uint32_t mSize = 0;
    uint32_t mTypeUpdate = 0;
    uint32_t mDataSize = 0;
    uint32_t mTypeGeometry = 0;
    uint32_t mFloatPerVertex = 0;

    bool isValid() const { return mId != 0; }
    uint32_t getSize() const { return mDataSize; }
    uint32_t getAllocatedSize() const { return mSize; }
    uint32_t getTypeOfUpdate() const { return mTypeUpdate; }
    void bind() const;
    bool load(const float *aVertices, uint32_t aVerticesSize, uint32_t aTypeGeometry,
              uint32_t aTypeUpdate, uint32_t aFloatPerVertex);
    bool update(const float *data, uint32_t count, uint32_t aBegin);
    void read(std::vector<float> &data) const;
    void release();
    void freeData() { mDataSize = 0; }
};

class TGeometryBuffer {
public:
    TIndexBuffer mIndexBuffer;
    TVertexBuffer mVertexBuffer;
    uint32_t mType = 0;

    bool isValid() const { return mIndexBuffer.isValid() && mVertexBuffer.isValid(); }
    void bind() const;
    static void setPointers();
    void render() const;
    void render(uint32_t aBeginInd, uint32_t aEndInd, uint32_t aBeginVert, uint32_t aEndVert) const;
    void renderIndex(uint32_t aBeginInd, uint32_t aEndInd) const;
    void release();
    void freeData();
    bool update(const TSmallGeometry &aGeometry, uint32_t aBeginIndex, uint32_t aBeginVertex);
    bool load(const TSmallGeometry &aGeometry, uint32_t aTypeGeometry, uint32_t aTypeUpdate);
    bool allocate(uint32_t aVerticesSize, uint32_t aIndicesSize, uint32_t aTypeGeometry,
                  uint32_t aTypeUpdate);
    uint32_t getSizeOfVertices() const { return mVertexBuffer.getSize(); }
    uint32_t getSizeOfIndices() const { return mIndexBuffer.getSize(); }
    uint32_t getAllocatedSizeOfVertices() const { return mVertexBuffer.getAllocatedSize(); }
    uint32_t getAllocatedSizeOfIndices() const { return mIndexBuffer.getAllocatedSize(); }
    uint32_t getTypeOfGeomtery() const { return mType; }
    uint32_t getTypeOfUpdate() const { return mVertexBuffer.getTypeOfUpdate(); }
    static int getMode() { return 1; }
    static int getRealPerVertex() { return 14; }
};

// One range of a block, ends exclusive.
struct TMemory {
    uint32_t BeginIndex = 0;
    uint32_t EndIndex = 0;
    uint32_t BeginVertex = 0;
    uint32_t EndVertex = 0;
};

// One block of a pool. Its contents are consecutive ranges, each taking the next indices and the
// next vertices: every range is either in use or free, and free neighbours merge.
class TGeometryMemory {
public:
    TSmallGeometry Geometry; // its allocated sizes are the block's capacity
    std::vector<TMemory> freeMemory;
    std::vector<TMemory> usedMemory;
    uint32_t typeGeometry = 0;
    uint32_t typeUpdate = 0;
    std::unique_ptr<TGeometryBuffer> buffer;
    int32_t cpuVertexBegin = 0;
    // Holds one piece of a cut mesh and nothing else.
    bool exclusive = false;
    std::atomic<int32_t> shouldUpdate{0};
    std::atomic<int32_t> shouldRelease{0};

    int SizeOfVertices() const { return Geometry.sizeOfVertices(); }
    int SizeOfIndices() const { return Geometry.sizeOfIndices(); }
    uint32_t SizeOfAllocatedVertices() const { return Geometry.sizeOfAllocatedVertices(); }
    uint32_t SizeOfAllocatedIndices() const { return Geometry.sizeOfAllocatedIndices(); }
    uint32_t GetTypeOfGeometry() const { return typeGeometry; }
    uint32_t GetTypeOfUpdate() const { return typeUpdate; }
    bool isEmpty() const { return SizeOfIndices() == 0 && SizeOfVertices() == 0 && !exclusive; }
    // Copies source vertices from aSourceBegin into positions aBegin .. aEnd (inclusive).
    void UpdateVertices(const TCustomVertexArray &aSource, uint32_t aSourceBegin, uint32_t aBegin,
                        uint32_t aEnd);
    // A free range with room for the sizes: its begins, and the range shrinks from the front.
    bool FindMemory(uint32_t &aStartVertex, uint32_t &aStartIndex, uint32_t aVertexSize,
                    uint32_t aIndexSize);
    // Whether FindMemory or the unused tail can place a mesh of these sizes.
    bool HasRoomFor(uint32_t aVertexSize, uint32_t aIndexSize) const;
    // The largest free index span and vertex span, each over the free ranges and the tail.
    TBlockSpaceTree::Spans LargestFreeSpans() const;
    // Marks a range free, merges it with free neighbours and gives a free tail back.
    void ReleaseMemory(uint32_t aStartVertex, uint32_t aStartIndex, uint32_t aVertexSize,
                       uint32_t aIndexSize);
    // Makes the block empty (all ranges free, nothing in the CPU copy).
    void Empty();
};

class TGeometryContainer {
public:
    static constexpr uint32_t TypeTriangles = 4, TypeTriangleStrip = 5, TypeLines = 1;
    static constexpr uint32_t DynamicDraw = 0x88E8;

    TGeometryContainer() = default;
    TGeometryContainer(const TGeometryContainer &) = delete;
    TGeometryContainer &operator=(const TGeometryContainer &) = delete;

    void Init();
    // Places the mesh; the space of aOldBatch (a mesh being re-placed) is given back first.
    // An invalid batch for an empty mesh, for indices outside the mesh, for more than 65535
    // vertices in one piece, and for a primitive wider than one block.
    TGeometryBatch Load(const TGeometry &aGeometry, uint32_t aTypeGeometry, uint32_t aTypeUpdate,
                        const TGeometryBatch &aOldBatch = TGeometryBatch{});
    // Gives the space of a placed mesh back (a layer that goes away).
    void ReleaseBatch(const TGeometryBatch &aBatch);
    // Rewrites the vertices of a placed mesh, never beyond the batch.
    void Update(const TGeometryBatch &aBatch, const TGeometry &aGeometry);
    void Render(const TGeometryBatch &aBatch);
    int SizeOfIndices(const TGeometryBatch &aBatch);
    int SizeOfVertices(const TGeometryBatch &aBatch);

    void Render(uint32_t num, uint32_t aIndexBegin, uint32_t aIndexEnd, uint32_t aVertexBegin,
                uint32_t aVertexEnd);
    void RenderIndex(uint32_t num, uint32_t aIndexBegin, uint32_t aIndexEnd);
    void Render(uint32_t num, uint32_t aIndexBegin, uint32_t aVertexBegin);
    void RenderIndex(uint32_t num, uint32_t aIndexBegin);
    void Render(uint32_t num);

    // Render thread, every frame: carries out a release of the GPU side.
    void Frame();
    // Drops the GPU side and waits for the render thread's Frame. False (and a log entry) when
    // it does not answer in time: the render thread is not running.
    [[nodiscard]] bool Release(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void CanBind();
    // Wakes this context's render thread when a release waits for it: a paused thread answers at
    // once instead of at its next pass. Any thread.
    void setRenderThreadWaker(std::function<void()> waker);

    size_t Count();
    // Capacity of all blocks in vertices (for checks of the pool's growth).
    size_t AllocatedVertices();
    // Read access to a block under the pool lock.
    template <typename Fn> auto WithBlock(uint32_t Index, Fn fn) {
        std::lock_guard lock(mCs);
        return fn(std::as_const(*mItems.at(Index)));
    }

    uint32_t mMaxNumIndices = 0;
    int32_t mMaxNumVertices = 0;
    uint32_t mAllocatedNumIndices = 0;

private:
    struct Piece {
        uint32_t indexBegin, indexEnd; // source index range, end exclusive
        uint32_t lo, span;             // source vertices lo .. lo + span - 1
    };

    TGeometryBatch loadWhole(const TGeometry &aGeometry, uint32_t aTypeGeometry,
                             uint32_t aTypeUpdate);
    TGeometryBatch loadCut(const TGeometry &aGeometry, uint32_t aTypeGeometry,
                           uint32_t aTypeUpdate);
    bool cutIntoPieces(const TGeometry &aGeometry, uint32_t k, std::vector<Piece> &pieces) const;
    uint32_t FindBlock(uint32_t vertexCount, uint32_t indexCount, uint32_t aTypeUpdate,
                       uint32_t aTypeGeometry, uint32_t &startVertex, uint32_t &startIndex);
    uint32_t appendBlock(uint32_t vertexCapacity, uint32_t indexCapacity, uint32_t aTypeUpdate,
                         uint32_t aTypeGeometry);
    void releaseLocked(const TGeometryBatch &aBatch);
    // Lists block b again in the tree of its kind after a change.
    void refreshBlock(uint32_t b);
    size_t firstCutRun(size_t needed);
    bool validBlocks(const TGeometryBatch &aBatch) const;
    TGeometryBuffer *GetBuffer(uint32_t num);
    void renderIndexLocked(uint32_t num, uint32_t aIndexBegin, uint32_t aIndexEnd);

    std::mutex mCs;
    std::vector<std::unique_ptr<TGeometryMemory>> mItems;
    // The free spans of the empty blocks, and of the others by primitive mode and update type
    // (exclusive blocks are in none): a mesh goes to the first block in either with room.
    TBlockSpaceTree mEmptyBlocks;
    std::map<std::pair<uint32_t, uint32_t>, TBlockSpaceTree> mBlocksByKind;
    std::vector<TBlockSpaceTree *> mBlockListedIn; // per block, the tree it is listed in
    std::atomic<int32_t> mShouldRelease{0};
    std::atomic<int32_t> mWasRelease{0};
    std::mutex mReleaseCs;
    std::condition_variable mReleaseDone;
    std::mutex mWakerCs;
    std::function<void()> mRenderWaker; // guarded by mWakerCs
};

// The geometry pool of each render context: GeometryContainers[kPlayerContext]. The pools are
// members of the contexts; the view is defined with them (engine/RenderContext.cpp).
extern const TContextView<TGeometryContainer> GeometryContainers;

// Layers load every mesh into both pools in the same order and keep the player's batch; these do
// that and check that the pools agree.
TGeometryBatch LoadIntoBothPools(const TGeometry &aGeometry, uint32_t aTypeGeometry,
                                 uint32_t aTypeUpdate, const TGeometryBatch &aOldBatch);
void UpdateInBothPools(const TGeometryBatch &aBatch, const TGeometry &aGeometry);
// Rewrites a mesh in place in both pools while it keeps its sizes, otherwise places it anew
// (dynamic draw) and keeps the new batch in aBatch.
void PlaceInBothPools(TGeometryBatch &aBatch, const TGeometry &aGeometry, uint32_t aTypeGeometry);
bool SameBatch(const TGeometryBatch &a, const TGeometryBatch &b);
