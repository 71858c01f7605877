#pragma once
// The C interface of libKinetra.so: 25 functions over integer animation ids.
// The programs load the library at run time and resolve these names with dlsym; this header
// gives them the exact function types, so the library and its callers cannot drift apart.
// Texts and paths are zero-terminated UTF-16; the key-frame XML is 8-bit text.
// Calls must not overlap, except for the glyph cache, which is safe from several threads.

#include <cstdint>

// One output vertex: 14 floats, the layout of the engine's mesh vertex. The library writes
// position, both texture coordinates and colour; it never writes the normal.
struct KinetraVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
    float texCoord2[2];
    float color[4];
};
static_assert(sizeof(KinetraVertex) == 56, "the vertex layout is binding");

// The values of the form, align and symbolUpdate arguments (and of get's results). Defined
// here once, for the library and the programs alike; the numbers are part of the interface and
// of saved documents.
enum TAnimTextForm : int32_t {
    atfSimple = 0,
    atfSin = 1,
    atfVipukl = 2, // bulging
    atfIzgib = 3,  // bent
    atfVertikal = 4,
};
enum TAllign : int32_t { AllignLeft = 0, AllignCenter = 1, AllignRight = 2 };
enum SymbolUpdate : int32_t {
    SymbolUpdateSimple = 0,
    SymbolUpdateForward = 1,
    SymbolUpdateBackward = 2,
    SymbolUpdateRandom = 3,
};

namespace kinetra_abi {
using AddFn = int32_t (*)(const char16_t *text, const char16_t *fontName, bool bold, bool italic,
                          int32_t fontSize, int32_t form, int32_t align, void *hdc);
using ReadFromStringFn = bool (*)(int32_t id, const char *xml);
using WriteToStringFn = bool (*)(int32_t id, char *buffer, uint32_t bufferSize, uint32_t *length);
using ReadFromFileFn = bool (*)(int32_t id, const char16_t *path);
using WriteToFileFn = bool (*)(int32_t id, const char16_t *path);
using EraseFn = void (*)(int32_t id);
using SetSymbolUpdateFn = void (*)(int32_t id, int32_t symbolUpdate, int32_t numSymbols,
                                   float percentIntersections);
using SetSymbolBoundFn = void (*)(int32_t id, uint32_t keyFrame, uint32_t param, float value);
using GetSymbolBoundFn = float (*)(int32_t id, uint32_t keyFrame, uint32_t param);
using GenerateSymbolValuesAllFn = void (*)(int32_t id);
using GenerateSymbolValuesFn = void (*)(int32_t id, uint32_t keyFrame);
using GenerateSymbolValuesNameFn = void (*)(int32_t id, uint32_t keyFrame, uint32_t param);
using SetSymbolValuesFn = void (*)(int32_t id, uint32_t keyFrame, uint32_t param,
                                   uint32_t symbolIndex, float value, float time);
using GetSymbolValuesFn = void (*)(int32_t id, uint32_t keyFrame, uint32_t param,
                                   uint32_t symbolIndex, float *value, float *time);
using UpdateFn = bool (*)(int32_t id, float screenScale, void *hdc, bool animate, float time,
                          float beginTime, float endTime, KinetraVertex *vertices,
                          uint32_t *indices, KinetraVertex *aliasVertices, uint32_t *aliasIndices,
                          float layerScale, float formPhase, float formAmplitude,
                          float letterSpacing, float lineSpacing, float screenWidth,
                          float screenHeight, float layerX, float layerY);
using GetAllocatedSizeFn = void (*)(int32_t id, uint32_t *indexCount, uint32_t *vertexCount,
                                    uint32_t *aliasIndexCount, uint32_t *aliasVertexCount);
using AddSymbolKeyFrameFn = void (*)(int32_t id);
using DeleteSymbolKeyFrameFn = void (*)(int32_t id, uint32_t index);
using GetSymbolKeyFrameSizeFn = int32_t (*)(int32_t id);
using SetSymbolInterpolationFn = void (*)(int32_t id, uint32_t param, int32_t mode, int32_t kind,
                                          int32_t count);
using GetSymbolInterpolationFn = void (*)(int32_t id, uint32_t param, int32_t *mode, int32_t *kind,
                                          int32_t *count);
using SetFn = void (*)(int32_t id, void *hdc, const char16_t *text, const char16_t *fontName,
                       bool bold, bool italic, int32_t fontSize, int32_t form, int32_t align,
                       int32_t symbolUpdate);
using GetFn = void (*)(int32_t id, char16_t **text, char16_t **fontName, bool *bold, bool *italic,
                       int32_t *fontSize, int32_t *form, int32_t *align, int32_t *symbolUpdate,
                       int32_t *numSymbols, float *percentIntersections);
} // namespace kinetra_abi
