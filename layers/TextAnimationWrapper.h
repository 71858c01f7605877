#pragma once
// The programs' binding of the text-animation library libKinetra.so, loaded at run time from
// the program's own folder. Without the library every wrapper returns a neutral result and
// animated text draws nothing. The handle and entries are written once at start-up, before
// any other thread runs; the callers make every call under the show lock.

#include "engine/gpu/Geometry.h"
#include "kinetra/Kinetra.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// The text forms, alignments and character orders are the library's own, from Kinetra.h.

// A missing export, or a call through an entry that was never resolved.
class EVEvuvevFatalException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads libKinetra.so beside the running program and resolves all 25 exports. A missing
// library or export is reported on stderr and kept in TextAnimationLoadError(); the library
// then stays unloaded and the program goes on without animated text. False in that case.
bool LoadTextAnimationLibrary();
// The same for a library file given by its absolute path.
bool LoadTextAnimationLibraryFrom(const std::string &path);
void FreeTextAnimationLibrary();
bool TextAnimationLibraryLoaded();
// What the last load reported; empty after a successful load.
const std::string &TextAnimationLoadError();
// The address of an export of the loaded library; throws when the library is not loaded or
// lacks the export.
void *GetTextAnimationProc(const char *name);

bool TextAnimationReadFromString(int32_t id, const std::string &text, void *dc);
int32_t TextAnimationAdd(const char16_t *text, const char16_t *font, bool bold, bool italic,
                         int32_t fontSize, int32_t form, int32_t align, void *dc);
void TextAnimationErase(int32_t id);
void TextAnimationSetSymbolUpdate(int32_t id, int32_t symbolUpdate, int32_t numSymbols,
                                  float percentIntersections);
void TextAnimationSetSymbolMinValue(int32_t id, uint32_t keyFrame, uint32_t param, float value);
void TextAnimationSetSymbolMaxValue(int32_t id, uint32_t keyFrame, uint32_t param, float value);
void TextAnimationGenerateSymbolValuesName(int32_t id, uint32_t keyFrame, uint32_t param);
void TextAnimationSet(int32_t id, void *dc, const char16_t *text, const char16_t *font, bool bold,
                      bool italic, int32_t fontSize, int32_t form, int32_t align,
                      int32_t symbolUpdate);
// Leaves the counts as they were when the library is absent.
void TextAnimationGetAllocatedSize(int32_t id, uint32_t &indexCount, uint32_t &vertexCount,
                                   uint32_t &aliasIndexCount, uint32_t &aliasVertexCount);
// The buffers hold at least the counts that TextAnimationGetAllocatedSize reports.
bool TextAnimationUpdate(int32_t id, void *dc, bool animate, float screenScale, float time,
                         float beginTime, float endTime, TCustomVertex *vertices, uint32_t *indices,
                         TCustomVertex *aliasVertices, uint32_t *aliasIndices, float layerScale,
                         float formPhase, float formAmplitude, float letterSpacing,
                         float lineSpacing, float screenWidth, float screenHeight, float layerX,
                         float layerY);
