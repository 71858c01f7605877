#pragma once
// One render context: the player's window or the slide editor's preview, each drawn by its own
// render thread (engine/RenderThread.h). A context holds what that thread draws from: its texture
// cache, its geometry pool, its play clock and the size of its window. Documents and callers name
// a context by id (kPlayerContext, kSlideEditorContext, from engine/base/RenderContextIds.h).
//
// The rooms below the engine root reach a context's parts through the views declared beside each
// part's type and defined in RenderContext.cpp: TextureContainerGroups[id], GeometryContainers[id],
// MyTimers[id], WindowWidths[id] and WindowHeights[id]. So no lower room includes this header.
//
// Threads: the contexts are made at first use and live until the program ends; RenderContext and
// the accessors may run on any thread. Each part carries its own thread list.

#include <atomic>
#include <cstdint>

#include "engine/base/MyTimer.h"
#include "engine/base/RenderContextIds.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"

class TRenderContext {
public:
    explicit TRenderContext(int aGpuNum);
    TRenderContext(const TRenderContext &) = delete;
    TRenderContext &operator=(const TRenderContext &) = delete;

    int id() const { return mId; }
    TTextureContainerGroup &textureCache() { return mTextureCache; }
    TGeometryContainer &geometryPool() { return mGeometryPool; }
    TMyTimer &playClock() { return mPlayClock; }
    // The window the context draws into: written by the show's resize, read by the image layer.
    std::atomic<int32_t> &windowWidth() { return mWindowWidth; }
    std::atomic<int32_t> &windowHeight() { return mWindowHeight; }

private:
    const int mId;
    TTextureContainerGroup mTextureCache;
    TGeometryContainer mGeometryPool;
    TMyTimer mPlayClock;
    std::atomic<int32_t> mWindowWidth{640};
    std::atomic<int32_t> mWindowHeight{480};
};

// The context of an id; throws std::out_of_range for an id that names none.
TRenderContext &RenderContext(int aGpuNum);
