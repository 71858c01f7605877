/*
 * Keeps the max tree current for the search in the header: storing a leaf recomputes its ancestors
 * up to the root, and a block number past the last leaf first doubles the leaf row.
 */
#include "engine/gpu/BlockSpaceTree.h"

#include <algorithm>

void TBlockSpaceTree::pull(size_t node) {
    const Spans &l = mNodes[2 * node], &r = mNodes[2 * node + 1];
    mNodes[node] = {std::max(l.indices, r.indices), std::max(l.vertices, r.vertices)};
}

void TBlockSpaceTree::grow(size_t blocks) {
    size_t leaves = std::max<size_t>(mLeaves, 16);
    while (leaves < blocks)
        leaves *= 2;
    if (leaves == mLeaves)
        return;
    std::vector<Spans> nodes(2 * leaves);
    for (size_t b = 0; b < mLeaves; ++b)
        nodes[leaves + b] = mNodes[mLeaves + b];
    mNodes = std::move(nodes);
    mLeaves = leaves;
    // Counts down so that both children are final before their parent reads them.
    for (size_t node = mLeaves - 1; node >= 1; --node)
        pull(node);
}

void TBlockSpaceTree::set(size_t block, Spans spans) {
    if (block >= mLeaves) {
        if (spans.indices == 0 && spans.vertices == 0)
            return;
        grow(block + 1);
    }
    size_t node = mLeaves + block;
    mNodes[node] = spans;
    for (node /= 2; node >= 1; node /= 2)
        pull(node);
}
