#pragma once
// The largest free spans of a geometry pool's blocks in a max tree over block numbers, so that
// the first block with room for a mesh is found without visiting every block of a large show.
// Not thread-safe: the pool keeps it under its own lock.

#include <cstddef>
#include <cstdint>
#include <vector>

class TBlockSpaceTree {
public:
    // The largest free index span and the largest free vertex span of one block; they may lie in
    // different ranges, so a block that passes them is then asked for itself.
    struct Spans {
        uint32_t indices = 0;
        uint32_t vertices = 0;
    };
    static constexpr size_t None = SIZE_MAX;

    // Lists a block with its spans; zero spans take it out.
    void set(size_t block, Spans spans);

    // The first block from `from` on whose spans hold the sizes and that `accepts`, else None.
    template <typename Accepts>
    size_t first(size_t from, uint32_t indices, uint32_t vertices, Accepts accepts) const {
        if (mNodes.empty() || from >= mLeaves)
            return None;
        return find(1, 0, mLeaves, from, indices, vertices, accepts);
    }

private:
    template <typename Accepts>
    size_t find(size_t node, size_t lo, size_t hi, size_t from, uint32_t indices, uint32_t vertices,
                Accepts &accepts) const {
        const Spans &s = mNodes[node];
        if (hi <= from || s.indices < indices || s.vertices < vertices)
            return None;
        if (node >= mLeaves)
            return accepts(lo) ? lo : None;
        const size_t mid = lo + (hi - lo) / 2;
        const size_t left = find(2 * node, lo, mid, from, indices, vertices, accepts);
        return left != None ? left : find(2 * node + 1, mid, hi, from, indices, vertices, accepts);
    }
    void grow(size_t blocks);
    void pull(size_t node);

    size_t mLeaves = 0;        // a power of two; leaf of block b is node mLeaves + b
    std::vector<Spans> mNodes; // node 1 is the root, each node the maximum of its children
};
