/*
 * Packs many small meshes into shared blocks of vertices and 16-bit indices, and draws them from
 * OpenGL buffer objects. Load copies a mesh into CPU-side blocks and returns a batch that records
 * its place; Update and ReleaseBatch later find the mesh by that batch. These calls do no GL work:
 * they set shouldUpdate, and the next draw of the block creates or refills its GPU copy through
 * GetBuffer. Draw calls and Frame therefore need the current GL context, and mCs guards the
 * blocks. The functions at the end give two pools the same calls, so that one batch is valid in
 * both.
 */
#include "engine/gpu/GeometryContainer.h"

#include <algorithm>
#include <cassert>
#include <string>

#include <GL/gl.h>
#include <GL/glext.h>

#include "core/AppLog.h"
#include "engine/gpu/GLExtensions.h"

namespace {

constexpr uint32_t MaxWholeVertices = 65535; // indices are 16 bits wide

void logMisuse(const std::string &text) { AppLog().LogW(text); }

// With a buffer object bound, GL reads the pointer arguments of its array calls as byte offsets
// into that buffer.
const void *byteOffset(size_t offset) { return reinterpret_cast<const void *>(offset); }

} // namespace

// ---- index and vertex buffers ----

void TIndexBuffer::bind() const { GLExt.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, mId); }

// Allocates storage for aIndicesSize indices of two bytes and fills it when aIndices is given. A
// null pointer reserves the space only, so mSize (capacity) is set while mDataSize (the filled
// part) stays as it was. The third parameter is ignored.
bool TIndexBuffer::load(const uint16_t *aIndices, uint32_t aIndicesSize, uint32_t,
                        uint32_t aTypeUpdate) {
    GLuint name = 0;
    GLExt.glGenBuffersARB(1, &name);
    mId = name;
    bind();
    GLExt.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(aIndicesSize) * 2, aIndices,
                          aTypeUpdate);
    mSize = aIndicesSize;
    mTypeUpdate = aTypeUpdate;
    if (aIndices)
        mDataSize = aIndicesSize;
    return true;
}

bool TIndexBuffer::update(const uint16_t *data, uint32_t count, uint32_t aBegin) {
    // A range that does not fit the allocated storage is skipped without a GL call. The sum is
    // taken in 64 bits because aBegin + count could wrap in 32 bits and pass the test.
    if (count > mSize || uint64_t(aBegin) + count > mSize)
        return true;
    bind();
    if (count > 0)
        GLExt.glBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLintptrARB(aBegin) * 2,
                                 GLsizeiptrARB(count) * 2, data);
    // The filled part only grows here; rewriting a range near the start does not shorten what
    // read() fetches.
    mDataSize = std::max(mDataSize, count + aBegin);
    return true;
}

void TIndexBuffer::read(std::vector<uint16_t> &data) const {
    data.resize(mDataSize);
    if (mDataSize > 0)
        GLExt.glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(mDataSize) * 2,
                                    data.data());
}

void TIndexBuffer::release() {
    if (!isValid())
        return;
    GLuint name = mId;
    GLExt.glDeleteBuffersARB(1, &name);
    mId = mDataSize = mSize = 0;
}

void TVertexBuffer::bind() const { GLExt.glBindBufferARB(GL_ARRAY_BUFFER_ARB, mId); }

// Sizes count vertices, not floats or bytes: 1200 vertices of 14 floats take 1200 * 14 * 4 = 67200
// bytes. As with indices, null data reserves space without marking any of it as filled.
bool TVertexBuffer::load(const float *aVertices, uint32_t aVerticesSize, uint32_t,
                         uint32_t aTypeUpdate, uint32_t aFloatPerVertex) {
    GLuint name = 0;
    GLExt.glGenBuffersARB(1, &name);
    mId = name;
    bind();
    GLExt.glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(aVerticesSize) * aFloatPerVertex * 4,
                          aVertices, aTypeUpdate);
    mSize = aVerticesSize;
    mTypeUpdate = aTypeUpdate;
    mFloatPerVertex = aFloatPerVertex;
    if (aVertices)
        mDataSize = aVerticesSize;
    return true;
}

bool TVertexBuffer::update(const float *data, uint32_t count, uint32_t aBegin) {
    if (count > mSize || uint64_t(aBegin) + count > mSize)
        return true;
    bind();
    // Both the offset and the length are scaled by the vertex size, so with 14 floats per vertex
    // an update at vertex 10 starts at byte 560.
    const size_t bytes = size_t(mFloatPerVertex) * 4;
    if (count > 0)
        GLExt.glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, GLintptrARB(aBegin * bytes),
                                 GLsizeiptrARB(count * bytes), data);
    mDataSize = std::max(mDataSize, count + aBegin);
    return true;
}

void TVertexBuffer::read(std::vector<float> &data) const {
    data.resize(size_t(mDataSize) * mFloatPerVertex);
    if (!data.empty())
        GLExt.glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(data.size() * 4),
                                    data.data());
}

void TVertexBuffer::release() {
    if (!isValid())
        return;
    GLuint name = mId;
    GLExt.glDeleteBuffersARB(1, &name);
    mId = mDataSize = mSize = 0;
}

// ---- the GPU copy of one block ----

void TGeometryBuffer::bind() const {
    mIndexBuffer.bind();
    mVertexBuffer.bind();
}

// Describes the TCustomVertex layout to the fixed-function pipeline; the offsets are those
// asserted beside the struct and must change with it. The vertex buffer has to be bound first,
// since each pointer call captures the current array buffer. The active client texture unit is put
// back to 0 at the end.
void TGeometryBuffer::setPointers() {
    const GLsizei stride = sizeof(TCustomVertex);
    glVertexPointer(3, GL_FLOAT, stride, byteOffset(0));
    glNormalPointer(GL_FLOAT, stride, byteOffset(12));
    GLExt.glClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(2, GL_FLOAT, stride, byteOffset(24));
    GLExt.glClientActiveTexture(GL_TEXTURE1);
    glTexCoordPointer(2, GL_FLOAT, stride, byteOffset(32));
    GLExt.glClientActiveTexture(GL_TEXTURE0);
    glColorPointer(4, GL_FLOAT, stride, byteOffset(40));
}

namespace {

// Client arrays elsewhere point into memory: leave no buffer bound after drawing.
void unbindBuffers() {
    GLExt.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    GLExt.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

} // namespace

void TGeometryBuffer::render() const {
    render(0, mIndexBuffer.getSize(), 0, mVertexBuffer.getSize());
}

void TGeometryBuffer::render(uint32_t aBeginInd, uint32_t aEndInd, uint32_t aBeginVert,
                             uint32_t aEndVert) const {
    if (aBeginInd >= aEndInd)
        return;
    bind();
    setPointers();
    GLExt.glDrawRangeElements(mType, aBeginVert, aEndVert, GLsizei(aEndInd - aBeginInd),
                              GL_UNSIGNED_SHORT, byteOffset(size_t(aBeginInd) * 2));
    unbindBuffers();
}

// Draws the half-open index range [aBeginInd, aEndInd). The byte offset is twice the first index
// because indices are 16 bits wide.
void TGeometryBuffer::renderIndex(uint32_t aBeginInd, uint32_t aEndInd) const {
    if (aBeginInd >= aEndInd)
        return;
    bind();
    setPointers();
    glDrawElements(mType, GLsizei(aEndInd - aBeginInd), GL_UNSIGNED_SHORT,
                   byteOffset(size_t(aBeginInd) * 2));
    unbindBuffers();
}

void TGeometryBuffer::release() {
    mIndexBuffer.release();
    mVertexBuffer.release();
}

void TGeometryBuffer::freeData() {
    mIndexBuffer.freeData();
    mVertexBuffer.freeData();
}

// Writes the whole of aGeometry at the given positions. The stored indices go up unchanged, so
// they must already be relative to the start of this buffer.
bool TGeometryBuffer::update(const TSmallGeometry &aGeometry, uint32_t aBeginIndex,
                             uint32_t aBeginVertex) {
    mIndexBuffer.update(aGeometry.indices.data(), uint32_t(aGeometry.indices.size()), aBeginIndex);
    mVertexBuffer.update(aGeometry.getRealPtr(), uint32_t(aGeometry.vertices.size()), aBeginVertex);
    return true;
}

bool TGeometryBuffer::load(const TSmallGeometry &aGeometry, uint32_t aTypeGeometry,
                           uint32_t aTypeUpdate) {
    mType = aTypeGeometry;
    bool indices = mIndexBuffer.load(aGeometry.indices.data(), uint32_t(aGeometry.indices.size()),
                                     aTypeGeometry, aTypeUpdate);
    bool vertices = mVertexBuffer.load(aGeometry.getRealPtr(), uint32_t(aGeometry.vertices.size()),
                                       aTypeGeometry, aTypeUpdate, uint32_t(getRealPerVertex()));
    return indices && vertices;
}

// Reserves both buffers without contents; the data arrives later through update(). Sizing by
// capacity rather than by current fill lets a block take further meshes without new GPU storage.
bool TGeometryBuffer::allocate(uint32_t aVerticesSize, uint32_t aIndicesSize,
                               uint32_t aTypeGeometry, uint32_t aTypeUpdate) {
    mType = aTypeGeometry;
    mVertexBuffer.load(nullptr, aVerticesSize, aTypeGeometry, aTypeUpdate,
                       uint32_t(getRealPerVertex()));
    mIndexBuffer.load(nullptr, aIndicesSize, aTypeGeometry, aTypeUpdate);
    return true;
}

// ---- one block ----

void TGeometryMemory::UpdateVertices(const TCustomVertexArray &aSource, uint32_t aSourceBegin,
                                     uint32_t aBegin, uint32_t aEnd) {
    // aEnd is inclusive, and copying also stops at the end of the block or of the source,
    // whichever comes first. A caller can thus pass UINT32_MAX to mean the rest of the block.
    const uint32_t count = uint32_t(Geometry.vertices.size());
    for (uint32_t position = aBegin, source = aSourceBegin;
         position <= aEnd && position < count && source < aSource.size(); ++position, ++source)
        Geometry.vertices[position] = aSource[source];
    // Only the CPU copy has changed so far; the flag makes the next GetBuffer upload it.
    shouldUpdate.exchange(1);
}

// Carves room for a mesh out of a range freed earlier. One range has to satisfy both sizes,
// because a mesh takes its vertices and its indices from the same range. False means that no freed
// range fits; the unused tail of the block is the caller's concern.
bool TGeometryMemory::FindMemory(uint32_t &aStartVertex, uint32_t &aStartIndex,
                                 uint32_t aVertexSize, uint32_t aIndexSize) {
    // The tightest range in both spans, the first of equals.
    uint32_t bestIndexSpan = 100000000, bestVertexSpan = 100000000;
    int best = -1;
    for (size_t i = 0; i < freeMemory.size(); ++i) {
        const TMemory &m = freeMemory[i];
        uint32_t indexSpan = m.EndIndex - m.BeginIndex, vertexSpan = m.EndVertex - m.BeginVertex;
        if (indexSpan < aIndexSize || vertexSpan < aVertexSize)
            continue;
        // A candidate must be smaller in both spans to replace the best so far. After a range of
        // 100 indices and 50 vertices, one of 80 and 60 is passed over.
        if (indexSpan < bestIndexSpan && vertexSpan < bestVertexSpan) {
            bestIndexSpan = indexSpan;
            bestVertexSpan = vertexSpan;
            best = int(i);
        }
    }
    if (best < 0)
        return false;
    TMemory &m = freeMemory[size_t(best)];
    aStartIndex = m.BeginIndex;
    aStartVertex = m.BeginVertex;
    // The mesh takes the front of the range and the rest stays free. With indices 30..90 and
    // vertices 20..60 free, a request for 30 indices and 20 vertices starts at 30 and 20 and
    // leaves 60..90 and 40..60.
    m.BeginIndex += aIndexSize;
    m.BeginVertex += aVertexSize;
    // A range empty in one span only stays, so that its neighbours can still merge across it.
    if (m.BeginIndex == m.EndIndex && m.BeginVertex == m.EndVertex)
        freeMemory.erase(freeMemory.begin() + best);
    return true;
}

// Answers for freed ranges first, then for the tail after the last stored data. FindBlock relies
// on this pairing: if this returns true and FindMemory then finds nothing, the tail is known to be
// large enough.
bool TGeometryMemory::HasRoomFor(uint32_t aVertexSize, uint32_t aIndexSize) const {
    for (const TMemory &m : freeMemory)
        if (m.EndIndex - m.BeginIndex >= aIndexSize && m.EndVertex - m.BeginVertex >= aVertexSize)
            return true;
    return SizeOfAllocatedIndices() - uint32_t(SizeOfIndices()) >= aIndexSize &&
           SizeOfAllocatedVertices() - uint32_t(SizeOfVertices()) >= aVertexSize;
}

// The two maxima may come from different ranges, so they are an upper bound and not a promise.
// Free ranges of 90 indices with 10 vertices and 30 with 40 report 90 and 40, though no range
// holds both. FindBlock therefore confirms each candidate with HasRoomFor.
TBlockSpaceTree::Spans TGeometryMemory::LargestFreeSpans() const {
    TBlockSpaceTree::Spans spans{SizeOfAllocatedIndices() - uint32_t(SizeOfIndices()),
                                 SizeOfAllocatedVertices() - uint32_t(SizeOfVertices())};
    for (const TMemory &m : freeMemory) {
        spans.indices = std::max(spans.indices, m.EndIndex - m.BeginIndex);
        spans.vertices = std::max(spans.vertices, m.EndVertex - m.BeginVertex);
    }
    return spans;
}

// Takes the exact range of a placed mesh back and joins it with free neighbours. The range must
// match an entry of usedMemory in all four bounds, so a batch released twice cannot free space
// that is already free.
void TGeometryMemory::ReleaseMemory(uint32_t aStartVertex, uint32_t aStartIndex,
                                    uint32_t aVertexSize, uint32_t aIndexSize) {
    const TMemory freed{aStartIndex, aStartIndex + aIndexSize, aStartVertex,
                        aStartVertex + aVertexSize};
    auto used = std::find_if(usedMemory.begin(), usedMemory.end(), [&](const TMemory &m) {
        return m.BeginIndex == freed.BeginIndex && m.EndIndex == freed.EndIndex &&
               m.BeginVertex == freed.BeginVertex && m.EndVertex == freed.EndVertex;
    });
    if (used == usedMemory.end())
        return; // not a placed mesh of this block: a stale or repeated release
    usedMemory.erase(used);
    freeMemory.push_back(freed);
    // The merge below compares a range only with the one before it, so neighbours have to be
    // adjacent in the list. The vertex position breaks ties, as a range with an empty index span
    // can share its BeginIndex with another.
    std::sort(freeMemory.begin(), freeMemory.end(), [](const TMemory &a, const TMemory &b) {
        return a.BeginIndex != b.BeginIndex ? a.BeginIndex < b.BeginIndex
                                            : a.BeginVertex < b.BeginVertex;
    });
    // Ranges join only when they touch in both indices and vertices; otherwise the combined range
    // would cover space that a live mesh still uses.
    std::vector<TMemory> merged;
    for (const TMemory &m : freeMemory) {
        if (!merged.empty() && merged.back().EndIndex == m.BeginIndex &&
            merged.back().EndVertex == m.BeginVertex) {
            merged.back().EndIndex = m.EndIndex;
            merged.back().EndVertex = m.EndVertex;
        } else {
            merged.push_back(m);
        }
    }
    freeMemory = std::move(merged);
    // A free range at the end of the block gives its space back to the tail.
    while (!freeMemory.empty() && freeMemory.back().EndIndex == Geometry.indices.size() &&
           freeMemory.back().EndVertex == Geometry.vertices.size()) {
        Geometry.indices.resize(freeMemory.back().BeginIndex);
        Geometry.vertices.resize(freeMemory.back().BeginVertex);
        freeMemory.pop_back();
    }
    // With no mesh left, the block is reset completely, which lets it serve another primitive mode
    // later.
    if (usedMemory.empty())
        Empty();
}

// Forgets the contents but keeps the allocated sizes, the modes and any GPU buffer, so the block
// can be filled again at the same capacity. It does not touch the pool's search trees: the caller
// has to run refreshBlock afterwards.
void TGeometryMemory::Empty() {
    Geometry.vertices.clear();
    Geometry.indices.clear();
    freeMemory.clear();
    usedMemory.clear();
    exclusive = false;
    cpuVertexBegin = 0;
}

// ---- the pool ----

void TGeometryContainer::Init() {
    std::lock_guard lock(mCs);
    mMaxNumIndices = 1200;
    mMaxNumVertices = std::min(1200, int32_t(MaxWholeVertices));
    mAllocatedNumIndices = std::min(65535u, mMaxNumIndices);
}

// Keeps the search trees in step with one block and must follow every change to its fill, mode or
// exclusive flag. An empty block is listed with its full capacity and is open to any mode; one in
// use is listed under its own mode and update type; an exclusive one is listed nowhere, so no
// other mesh lands in it.
void TGeometryContainer::refreshBlock(uint32_t b) {
    const TGeometryMemory &block = *mItems[b];
    if (mBlockListedIn.size() <= b)
        mBlockListedIn.resize(b + 1, nullptr);
    TBlockSpaceTree *tree = nullptr;
    TBlockSpaceTree::Spans spans;
    if (block.isEmpty()) {
        tree = &mEmptyBlocks;
        spans = {block.SizeOfAllocatedIndices(), block.SizeOfAllocatedVertices()};
    } else if (!block.exclusive) {
        tree = &mBlocksByKind[{block.typeGeometry, block.typeUpdate}];
        spans = block.LargestFreeSpans();
    }
    // A block belongs to at most one tree. Without clearing the old entry, a search there could
    // still return it under a mode it no longer has.
    if (mBlockListedIn[b] && mBlockListedIn[b] != tree)
        mBlockListedIn[b]->set(b, {});
    if (tree)
        tree->set(b, spans);
    mBlockListedIn[b] = tree;
}

// Adds an empty block at the end, so existing block numbers, which batches store, do not move.
uint32_t TGeometryContainer::appendBlock(uint32_t vertexCapacity, uint32_t indexCapacity,
                                         uint32_t aTypeUpdate, uint32_t aTypeGeometry) {
    auto block = std::make_unique<TGeometryMemory>();
    block->Geometry.setAllocatedVerticesSize(vertexCapacity);
    block->Geometry.setAllocatedIndicesSize(indexCapacity);
    block->typeGeometry = aTypeGeometry;
    block->typeUpdate = aTypeUpdate;
    mItems.push_back(std::move(block));
    const uint32_t b = uint32_t(mItems.size() - 1);
    refreshBlock(b);
    return b;
}

// The first block with room: an empty one of enough capacity takes any primitive mode, one in
// use only its own mode and update type.
uint32_t TGeometryContainer::FindBlock(uint32_t vertexCount, uint32_t indexCount,
                                       uint32_t aTypeUpdate, uint32_t aTypeGeometry,
                                       uint32_t &startVertex, uint32_t &startIndex) {
    // Every empty block large enough will do, since the spans listed for it are its exact
    // capacity.
    const size_t empty =
        mEmptyBlocks.first(0, indexCount, vertexCount, [](size_t) { return true; });
    size_t used = TBlockSpaceTree::None;
    const auto kind = mBlocksByKind.find({aTypeGeometry, aTypeUpdate});
    if (kind != mBlocksByKind.end())
        used = kind->second.first(0, indexCount, vertexCount, [&](size_t b) {
            return mItems[b]->HasRoomFor(vertexCount, indexCount);
        });
    // The lower block number wins, whether empty or in use. The choice depends only on the pool's
    // own state, so two pools given the same calls pick the same place.
    if (empty != TBlockSpaceTree::None && empty < used) {
        TGeometryMemory &block = *mItems[empty];
        block.Empty();
        block.typeGeometry = aTypeGeometry;
        block.typeUpdate = aTypeUpdate;
        startVertex = startIndex = 0;
        return uint32_t(empty);
    }
    if (used != TBlockSpaceTree::None) {
        TGeometryMemory &block = *mItems[used];
        // FindMemory has already shrunk the free range when it succeeds, so the caller must go on
        // to record the mesh and refresh the block. Otherwise the mesh goes to the tail, right
        // after the stored data.
        if (!block.FindMemory(startVertex, startIndex, vertexCount, indexCount)) {
            startVertex = uint32_t(block.SizeOfVertices());
            startIndex = uint32_t(block.SizeOfIndices());
        }
        return uint32_t(used);
    }
    // A mesh within the standard limits opens a block with room for others; a larger one gets a
    // block of exactly its own size. A strip of 500 vertices and 5000 indices gets a capacity of
    // 500 and 5000, not 1200 and 5000.
    const bool standard =
        indexCount <= mAllocatedNumIndices && vertexCount <= uint32_t(mMaxNumVertices);
    startVertex = startIndex = 0;
    return appendBlock(standard ? uint32_t(mMaxNumVertices) : vertexCount,
                       standard ? mAllocatedNumIndices : indexCount, aTypeUpdate, aTypeGeometry);
}

TGeometryBatch TGeometryContainer::Load(const TGeometry &aGeometry, uint32_t aTypeGeometry,
                                        uint32_t aTypeUpdate, const TGeometryBatch &aOldBatch) {
    std::lock_guard lock(mCs);
    // The old place is freed first, so the new mesh can reuse it. This also happens when the new
    // mesh is refused below: the old batch is gone in either case.
    releaseLocked(aOldBatch);
    TGeometryBatch result;
    initBatch(result);
    const size_t vertexCount = aGeometry.vertices.size(), indexCount = aGeometry.indices.size();
    // A single index would give indexEnd equal to indexBegin, which isValid rejects, and its space
    // could then never be released through the batch.
    if (indexCount < 2 || vertexCount == 0)
        return result;
    for (int32_t index : aGeometry.indices)
        if (index < 0 || size_t(index) >= vertexCount)
            return result; // would draw vertices of other meshes
    // Only separate triangles and lines can be split between blocks. In the other modes
    // neighbouring primitives share vertices through the index order, so those meshes go in whole
    // whatever their size.
    const bool cuttable = aTypeGeometry == TypeTriangles || aTypeGeometry == TypeLines;
    if (!cuttable ||
        (vertexCount <= size_t(mMaxNumVertices) && indexCount <= size_t(mMaxNumIndices)))
        return loadWhole(aGeometry, aTypeGeometry, aTypeUpdate);
    return loadCut(aGeometry, aTypeGeometry, aTypeUpdate);
}

// Places the mesh in one block, shared with other meshes where there is room. Returns an invalid
// batch when the vertices cannot be addressed with 16-bit indices. The caller holds mCs and has
// checked that every index lies inside the mesh.
TGeometryBatch TGeometryContainer::loadWhole(const TGeometry &aGeometry, uint32_t aTypeGeometry,
                                             uint32_t aTypeUpdate) {
    TGeometryBatch result;
    initBatch(result);
    const uint32_t vertexCount = uint32_t(aGeometry.vertices.size());
    const uint32_t indexCount = uint32_t(aGeometry.indices.size());
    if (vertexCount > MaxWholeVertices || indexCount > 0x7FFFFFFF)
        return result;
    uint32_t startVertex = 0, startIndex = 0;
    const uint32_t b =
        FindBlock(vertexCount, indexCount, aTypeUpdate, aTypeGeometry, startVertex, startIndex);
    TGeometryMemory &block = *mItems[b];
    TSmallGeometry &cpu = block.Geometry;
    // The vectors grow only when the mesh goes to the tail; a reused range already lies within
    // them.
    if (cpu.vertices.size() < startVertex + vertexCount)
        cpu.vertices.resize(startVertex + vertexCount);
    if (cpu.indices.size() < startIndex + indexCount)
        cpu.indices.resize(startIndex + indexCount);
    std::copy(aGeometry.vertices.begin(), aGeometry.vertices.end(),
              cpu.vertices.begin() + startVertex);
    // Indices are rebased to the block: with startVertex 40, the mesh's index 5 is stored as 45.
    // The result fits 16 bits because no block here has a capacity above 65535 vertices.
    for (uint32_t i = 0; i < indexCount; ++i)
        cpu.indices[startIndex + i] = uint16_t(startVertex + uint32_t(aGeometry.indices[i]));
    block.usedMemory.push_back(
        {startIndex, startIndex + indexCount, startVertex, startVertex + vertexCount});
    block.shouldUpdate.exchange(1);
    refreshBlock(b);
    result.beginbuffer = result.endBuffer = b;
    result.indexBegin = startIndex;
    result.vertexBegin = startVertex;
    // Batch ends are inclusive while usedMemory ends are exclusive. 30 indices placed at 60 are
    // recorded as 60..90 but give indexEnd 89; releaseLocked adds the one back to find the entry
    // again.
    result.indexEnd = startIndex + indexCount - 1;
    result.vertexEnd = startVertex + vertexCount - 1;
    return result;
}

// The pieces of a cut mesh take consecutive blocks: the first run of empty standard blocks long
// enough, or the empty blocks at the end, to be lengthened by new ones.
size_t TGeometryContainer::firstCutRun(size_t needed) {
    auto usable = [this](size_t b) {
        const TGeometryMemory &block = *mItems[b];
        return block.isEmpty() && block.SizeOfAllocatedIndices() >= mAllocatedNumIndices &&
               block.SizeOfAllocatedVertices() >= uint32_t(mMaxNumVertices);
    };
    const auto any = [](size_t) { return true; };
    size_t from = 0;
    while (true) {
        const size_t start =
            mEmptyBlocks.first(from, mAllocatedNumIndices, uint32_t(mMaxNumVertices), any);
        if (start == TBlockSpaceTree::None || start >= mItems.size())
            return mItems.size();
        // Counts usable blocks from start until there are enough, an unusable one comes, or the
        // pool ends. For 3 pieces in 6 blocks where 1, 2, 4 and 5 are empty, the run at 1 breaks
        // at 3, the search resumes at 4, and 4 is returned because new blocks can extend that run.
        size_t end = start;
        while (end < mItems.size() && end - start < needed && usable(end))
            ++end;
        if (end - start == needed || end == mItems.size())
            return start;
        from = end + 1;
    }
}

// Cuts the index list greedily into runs of whole primitives, each short enough and using a narrow
// enough range of vertices for one standard block. With the limit of 1200 and the strict
// comparison, a full triangle piece has 1197 indices and a full line piece 1198. Returns false
// when a single primitive spans too many vertices.
bool TGeometryContainer::cutIntoPieces(const TGeometry &aGeometry, uint32_t k,
                                       std::vector<Piece> &pieces) const {
    const std::vector<int32_t> &indices = aGeometry.indices;
    const uint32_t count = uint32_t(indices.size());
    const uint32_t maxSpan = uint32_t(mMaxNumVertices);
    uint32_t start = 0;
    while (start < count) {
        // lo and hi may already include part of a primitive that turns out not to fit, so the
        // bounds of the accepted ones are kept apart. After triangle 0, 1, 2, the triangle 1199,
        // 1200, 1201 fails at 1200, and the piece ends with bounds 0 and 2.
        uint32_t lo = 10000000, hi = 0, savedLo = 10000000, savedHi = 0;
        uint32_t pos = start;
        // An incomplete last primitive counts with the indices it has, so that it never makes
        // a piece of its own (a piece of one index would give an invalid batch).
        while (pos < count && pos + std::min(k, count - pos) - start < mMaxNumIndices) {
            bool fits = true;
            for (uint32_t j = 0; j < k && pos + j < count; ++j) {
                const uint32_t index = uint32_t(indices[pos + j]);
                lo = std::min(lo, index);
                hi = std::max(hi, index);
                if (hi - lo + 1 > maxSpan) {
                    fits = false;
                    break;
                }
            }
            if (!fits)
                break;
            savedLo = lo;
            savedHi = hi;
            pos += k;
        }
        if (pos == start)
            return false; // one primitive wider than a block: it cannot be cut
        const uint32_t end = std::min(pos, count);
        pieces.push_back({start, end, savedLo, savedHi - savedLo + 1});
        start = end;
    }
    // A lone last index (an incomplete primitive too far from the rest) draws nothing, and as a
    // piece of its own it would end the batch at its first index and make it invalid.
    if (pieces.size() > 1 && pieces.back().indexEnd - pieces.back().indexBegin < 2)
        pieces.pop_back();
    return true;
}

// Spreads a large mesh over consecutive blocks, one piece each. They must be consecutive because
// the batch stores only the first and the last block number.
TGeometryBatch TGeometryContainer::loadCut(const TGeometry &aGeometry, uint32_t aTypeGeometry,
                                           uint32_t aTypeUpdate) {
    TGeometryBatch result;
    initBatch(result);
    std::vector<Piece> pieces;
    const uint32_t k = aTypeGeometry == TypeTriangles ? 3 : 2;
    if (!cutIntoPieces(aGeometry, k, pieces))
        return result;

    const size_t needed = pieces.size();
    const size_t first = firstCutRun(needed);
    while (mItems.size() < first + needed)
        appendBlock(uint32_t(mMaxNumVertices), mAllocatedNumIndices, aTypeUpdate, aTypeGeometry);

    for (size_t p = 0; p < needed; ++p) {
        const Piece &piece = pieces[p];
        TGeometryMemory &block = *mItems[first + p];
        block.Empty();
        block.typeGeometry = aTypeGeometry;
        block.typeUpdate = aTypeUpdate;
        // Set before refreshBlock, which then takes the block out of the search trees.
        // releaseLocked also uses the flag to recognise the blocks of a cut mesh.
        block.exclusive = true;
        // Remembers which mesh vertex the block starts with, so that Update can copy from the
        // right place in the full mesh. For a piece over vertices 1199..1900, lo is 1199, span is
        // 702, and index 1250 is stored as 51. Neighbouring pieces may each hold a copy of the
        // same vertex.
        block.cpuVertexBegin = int32_t(piece.lo);
        TSmallGeometry &cpu = block.Geometry;
        cpu.vertices.assign(aGeometry.vertices.begin() + piece.lo,
                            aGeometry.vertices.begin() + piece.lo + piece.span);
        cpu.indices.resize(piece.indexEnd - piece.indexBegin);
        for (uint32_t i = piece.indexBegin; i < piece.indexEnd; ++i)
            cpu.indices[i - piece.indexBegin] = uint16_t(uint32_t(aGeometry.indices[i]) - piece.lo);
        block.usedMemory.push_back({0, uint32_t(cpu.indices.size()), 0, piece.span});
        block.shouldUpdate.exchange(1);
        refreshBlock(uint32_t(first + p));
    }
    result.beginbuffer = uint32_t(first);
    result.vertexBegin = 0;
    result.indexBegin = 0;
    result.endBuffer = uint32_t(first + needed - 1);
    result.vertexEnd = pieces.back().span - 1;
    result.indexEnd = pieces.back().indexEnd - pieces.back().indexBegin - 1;
    return result;
}

bool TGeometryContainer::validBlocks(const TGeometryBatch &aBatch) const {
    return aBatch.isValid() && aBatch.beginbuffer <= aBatch.endBuffer &&
           aBatch.endBuffer < mItems.size();
}

// Frees whatever the batch occupies; the caller holds mCs. An invalid batch, or one naming blocks
// the pool does not have, is ignored.
void TGeometryContainer::releaseLocked(const TGeometryBatch &aBatch) {
    if (!validBlocks(aBatch))
        return;
    // A cut mesh can consist of one piece, for instance when few of its many vertices are indexed.
    // Its block is exclusive, so it takes the route below instead.
    if (aBatch.beginbuffer == aBatch.endBuffer && !mItems[aBatch.beginbuffer]->exclusive) {
        mItems[aBatch.beginbuffer]->ReleaseMemory(aBatch.vertexBegin, aBatch.indexBegin,
                                                  aBatch.vertexEnd - aBatch.vertexBegin + 1,
                                                  aBatch.indexEnd - aBatch.indexBegin + 1);
        refreshBlock(aBatch.beginbuffer);
        return;
    }
    for (uint32_t b = aBatch.beginbuffer; b <= aBatch.endBuffer; ++b)
        if (!mItems[b]->exclusive)
            return; // not the blocks of one cut mesh: a stale batch
    for (uint32_t b = aBatch.beginbuffer; b <= aBatch.endBuffer; ++b) {
        mItems[b]->Empty();
        refreshBlock(b);
    }
}

void TGeometryContainer::ReleaseBatch(const TGeometryBatch &aBatch) {
    std::lock_guard lock(mCs);
    releaseLocked(aBatch);
}

// Replaces vertices in place and leaves the stored indices alone, so aGeometry must keep the
// vertex order of the mesh that was loaded.
void TGeometryContainer::Update(const TGeometryBatch &aBatch, const TGeometry &aGeometry) {
    std::lock_guard lock(mCs);
    if (!validBlocks(aBatch))
        return;
    const TCustomVertexArray &source = aGeometry.vertices;
    if (aBatch.beginbuffer == aBatch.endBuffer) {
        TGeometryMemory &block = *mItems[aBatch.beginbuffer];
        block.UpdateVertices(source, uint32_t(block.cpuVertexBegin), aBatch.vertexBegin,
                             aBatch.vertexEnd);
        return;
    }
    for (uint32_t b = aBatch.beginbuffer; b <= aBatch.endBuffer; ++b) {
        TGeometryMemory &block = *mItems[b];
        const uint32_t begin = b == aBatch.beginbuffer ? aBatch.vertexBegin : 0;
        // Blocks before the last are rewritten to their own end; UpdateVertices stops at the
        // number of vertices stored there.
        const uint32_t end = b == aBatch.endBuffer ? aBatch.vertexEnd : UINT32_MAX;
        block.UpdateVertices(source, uint32_t(block.cpuVertexBegin), begin, end);
    }
}

// Brings the GPU copy of a block up to date and returns it, or null when there is nothing to draw
// or the pool's buffers are being released. It makes GL calls, so the context must be current;
// callers hold mCs and have checked num.
TGeometryBuffer *TGeometryContainer::GetBuffer(uint32_t num) {
    if (mShouldRelease.load() == 1)
        return nullptr;
    TGeometryMemory &block = *mItems[num];
    if (block.shouldRelease.load() == 1) {
        if (block.buffer)
            block.buffer->release();
        block.buffer.reset();
        block.shouldRelease.exchange(0);
    }
    if (!block.buffer) {
        if (block.SizeOfIndices() == 0 || block.SizeOfVertices() == 0)
            return nullptr;
        block.buffer = std::make_unique<TGeometryBuffer>();
        block.buffer->allocate(block.SizeOfAllocatedVertices(), block.SizeOfAllocatedIndices(),
                               block.typeGeometry, block.typeUpdate);
        // The new storage has no contents yet, so the upload below is forced even if the block was
        // unchanged since its last one.
        block.shouldUpdate.exchange(1);
    }
    block.buffer->mType = block.typeGeometry; // an emptied block may have changed its mode
    // Clearing the flag and testing it are one step. Whatever part changed, the stored contents of
    // the whole block go up again.
    if (block.shouldUpdate.exchange(0) == 1)
        block.buffer->update(block.Geometry, 0, 0);
    return block.buffer.get();
}

// Expects mCs to be held, so that the public draw calls can lock once and draw several blocks.
// aIndexEnd is exclusive here, hence the + 1 where a batch's inclusive end is passed.
void TGeometryContainer::renderIndexLocked(uint32_t num, uint32_t aIndexBegin, uint32_t aIndexEnd) {
    if (num >= mItems.size())
        return;
    if (TGeometryBuffer *buffer = GetBuffer(num))
        buffer->renderIndex(aIndexBegin, aIndexEnd);
}

void TGeometryContainer::Render(const TGeometryBatch &aBatch) {
    std::lock_guard lock(mCs);
    if (!validBlocks(aBatch))
        return;
    if (aBatch.beginbuffer == aBatch.endBuffer) {
        renderIndexLocked(aBatch.beginbuffer, aBatch.indexBegin, aBatch.indexEnd + 1);
        return;
    }
    // The first block is drawn from the batch's start to its end, the middle ones whole, and the
    // last up to indexEnd. Each has its own buffers, so this takes one draw call per block.
    renderIndexLocked(aBatch.beginbuffer, aBatch.indexBegin,
                      uint32_t(mItems[aBatch.beginbuffer]->SizeOfIndices()));
    for (uint32_t b = aBatch.beginbuffer + 1; b < aBatch.endBuffer; ++b)
        renderIndexLocked(b, 0, uint32_t(mItems[b]->SizeOfIndices()));
    renderIndexLocked(aBatch.endBuffer, 0, aBatch.indexEnd + 1);
}

void TGeometryContainer::Render(uint32_t num, uint32_t aIndexBegin, uint32_t aIndexEnd,
                                uint32_t aVertexBegin, uint32_t aVertexEnd) {
    std::lock_guard lock(mCs);
    if (num >= mItems.size())
        return;
    if (TGeometryBuffer *buffer = GetBuffer(num))
        buffer->render(aIndexBegin, aIndexEnd, aVertexBegin, aVertexEnd);
}

void TGeometryContainer::RenderIndex(uint32_t num, uint32_t aIndexBegin, uint32_t aIndexEnd) {
    std::lock_guard lock(mCs);
    renderIndexLocked(num, aIndexBegin, aIndexEnd);
}

void TGeometryContainer::Render(uint32_t num, uint32_t aIndexBegin, uint32_t aVertexBegin) {
    std::lock_guard lock(mCs);
    if (num >= mItems.size())
        return;
    const TGeometryMemory &block = *mItems[num];
    if (TGeometryBuffer *buffer = GetBuffer(num))
        buffer->render(aIndexBegin, uint32_t(block.SizeOfIndices()), aVertexBegin,
                       uint32_t(block.SizeOfVertices()));
}

void TGeometryContainer::RenderIndex(uint32_t num, uint32_t aIndexBegin) {
    std::lock_guard lock(mCs);
    if (num < mItems.size())
        renderIndexLocked(num, aIndexBegin, uint32_t(mItems[num]->SizeOfIndices()));
}

void TGeometryContainer::Render(uint32_t num) { RenderIndex(num, 0); }

// Counts the indices of a valid batch across its blocks. Pieces of 1197, 1197 and 606 indices give
// 1197 + 1197 + 605 + 1 = 3000.
int TGeometryContainer::SizeOfIndices(const TGeometryBatch &aBatch) {
    std::lock_guard lock(mCs);
    if (aBatch.beginbuffer >= mItems.size())
        return 0;
    if (aBatch.beginbuffer == aBatch.endBuffer)
        return int(aBatch.indexEnd) - int(aBatch.indexBegin) + 1;
    if (aBatch.endBuffer >= mItems.size() || aBatch.endBuffer < aBatch.beginbuffer)
        return 0;
    int total = mItems[aBatch.beginbuffer]->SizeOfIndices() - int(aBatch.indexBegin);
    for (uint32_t b = aBatch.beginbuffer + 1; b < aBatch.endBuffer; ++b)
        total += mItems[b]->SizeOfIndices();
    return total + int(aBatch.indexEnd) + 1;
}

int TGeometryContainer::SizeOfVertices(const TGeometryBatch &aBatch) {
    std::lock_guard lock(mCs);
    if (aBatch.beginbuffer >= mItems.size())
        return 0;
    if (aBatch.beginbuffer == aBatch.endBuffer)
        return int(aBatch.vertexEnd) - int(aBatch.vertexBegin) + 1;
    if (aBatch.endBuffer >= mItems.size())
        return 0;
    // Pieces can overlap in vertices, so their sizes are not added up. The mesh position of the
    // last vertex in the last piece is used instead: a piece that starts at 2400 with vertexEnd
    // 599 gives 3000.
    return mItems[aBatch.endBuffer]->cpuVertexBegin + int(aBatch.vertexEnd) + 1;
}

// The render thread's answer to Release: deletes the GPU buffers while its context is current,
// then reports back. The CPU copies stay, so the buffers can be rebuilt. mCs is let go before
// mReleaseCs is taken, so the two are not held together.
void TGeometryContainer::Frame() {
    if (mShouldRelease.load() != 1)
        return;
    {
        std::lock_guard lock(mCs);
        for (auto &block : mItems) {
            if (block->buffer)
                block->buffer->release();
            block->buffer.reset();
        }
    }
    std::lock_guard lock(mReleaseCs);
    mWasRelease.exchange(1);
    mReleaseDone.notify_all();
}

void TGeometryContainer::setRenderThreadWaker(std::function<void()> waker) {
    std::lock_guard lock(mWakerCs);
    mRenderWaker = std::move(waker);
}

// Asks the render thread to delete the GPU buffers and waits for Frame to do so. Calling it from
// the thread that runs Frame would just wait out the timeout. After a timeout the request stands:
// a later Frame still frees the buffers, and GetBuffer returns null until CanBind.
bool TGeometryContainer::Release(std::chrono::milliseconds timeout) {
    // Held until the wait begins, so Frame cannot report completion before mWasRelease has been
    // reset and the answer be lost.
    std::unique_lock lock(mReleaseCs);
    mShouldRelease.exchange(1);
    mWasRelease.exchange(0);
    {
        // A sleeping render thread would not reach Frame by itself. The waker runs with mReleaseCs
        // and mWakerCs held, so it should only wake that thread and not call back into the pool.
        std::lock_guard wakerLock(mWakerCs);
        if (mRenderWaker)
            mRenderWaker();
    }
    if (mReleaseDone.wait_for(lock, timeout, [this] { return mWasRelease.load() == 1; }))
        return true;
    logMisuse("Geometry pool: the release of its GPU buffers was not answered; the render "
              "thread of this context is not running");
    return false;
}

// Allows drawing again after Release. The next GetBuffer of each block finds no buffer and builds
// one from the CPU copy.
void TGeometryContainer::CanBind() { mShouldRelease.exchange(0); }

size_t TGeometryContainer::Count() {
    std::lock_guard lock(mCs);
    return mItems.size();
}

// Sums the capacity of the blocks, not the vertices in use.
size_t TGeometryContainer::AllocatedVertices() {
    std::lock_guard lock(mCs);
    size_t total = 0;
    for (const auto &block : mItems)
        total += block->SizeOfAllocatedVertices();
    return total;
}

// ---- both contexts ----

bool SameBatch(const TGeometryBatch &a, const TGeometryBatch &b) {
    // Two invalid batches count as equal whatever their fields hold, since an all-zero batch and
    // one from initBatch differ in indexBegin.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.beginbuffer == b.beginbuffer && a.vertexBegin == b.vertexBegin &&
           a.indexBegin == b.indexBegin && a.endBuffer == b.endBuffer &&
           a.vertexEnd == b.vertexEnd && a.indexEnd == b.indexEnd;
}

// Loads the mesh into both pools and returns one batch for the two. This works only while both
// pools see the same loads and releases in the same order, as the same old batch is released in
// each. On a mismatch the error is logged, a debug build stops, and otherwise the player pool's
// batch is returned.
TGeometryBatch LoadIntoBothPools(const TGeometry &aGeometry, uint32_t aTypeGeometry,
                                 uint32_t aTypeUpdate, const TGeometryBatch &aOldBatch) {
    TGeometryBatch batch =
        GeometryContainers[kPlayerContext].Load(aGeometry, aTypeGeometry, aTypeUpdate, aOldBatch);
    TGeometryBatch mirror = GeometryContainers[kSlideEditorContext].Load(aGeometry, aTypeGeometry,
                                                                         aTypeUpdate, aOldBatch);
    if (!SameBatch(batch, mirror)) {
        logMisuse("Geometry pools of the two render contexts are out of step: a mesh was loaded "
                  "into one pool only");
        assert(!"geometry pools out of step");
    }
    return batch;
}

void UpdateInBothPools(const TGeometryBatch &aBatch, const TGeometry &aGeometry) {
    GeometryContainers[kPlayerContext].Update(aBatch, aGeometry);
    GeometryContainers[kSlideEditorContext].Update(aBatch, aGeometry);
}

// Refreshes a mesh that changes often: rewrites its vertices in place when the batch still has the
// right size, and otherwise loads it anew and replaces aBatch.
void PlaceInBothPools(TGeometryBatch &aBatch, const TGeometry &aGeometry, uint32_t aTypeGeometry) {
    TGeometryContainer &player = GeometryContainers[kPlayerContext];
    // Only the counts are compared, so with equal counts the indices from the last load stay in
    // use. Asking one pool is enough, since the batch describes the same place in both.
    if (aBatch.isValid() && player.SizeOfIndices(aBatch) == aGeometry.sizeOfIndices() &&
        player.SizeOfVertices(aBatch) == aGeometry.sizeOfVertices()) {
        UpdateInBothPools(aBatch, aGeometry);
        return;
    }
    aBatch = LoadIntoBothPools(aGeometry, aTypeGeometry, TGeometryContainer::DynamicDraw, aBatch);
}
