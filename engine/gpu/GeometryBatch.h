#pragma once
// Where one mesh lies in a render context's geometry pool: first and last block, and the first and
// last vertex and index positions inside them (ends inclusive).

#include <cstdint>

struct TGeometryBatch {
    uint32_t beginbuffer = 0;
    uint32_t vertexBegin = 0;
    uint32_t indexBegin = 0;
    uint32_t endBuffer = 0;
    uint32_t vertexEnd = 0;
    uint32_t indexEnd = 0;

    // An all-zero batch is invalid too.
    bool isValid() const { return indexBegin < indexEnd; }
};

// Makes the batch invalid; endBuffer is left as it was.
inline void initBatch(TGeometryBatch &batch) {
    batch.beginbuffer = 0;
    batch.vertexBegin = 0;
    batch.indexBegin = 10000;
    batch.vertexEnd = 0;
    batch.indexEnd = 0;
}
