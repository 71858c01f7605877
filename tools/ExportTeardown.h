#pragma once
// The end of a generator's offscreen export: wait for the render thread to finish (within a
// bound), empty the player context's caches, and stop the thread. A cache that does not empty in
// time is reported: the generator's output may then be incomplete.

#include "engine/RenderThread.h"
#include "engine/base/RenderContextIds.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"

#include <chrono>
#include <cstdio>
#include <thread>

inline void FinishExport(TRenderThread &Thread, int Waits, std::chrono::milliseconds Step) {
    for (int i = 0; i < Waits && Thread.exportRunning(); ++i)
        std::this_thread::sleep_for(Step);
    bool released = TextureContainerGroups[kPlayerContext].releaseAllVideo();
    released = TextureContainerGroups[kPlayerContext].ReleaseAll() && released;
    released = GeometryContainers[kPlayerContext].Release() && released;
    if (!released)
        std::fprintf(stderr, "the render caches did not empty in time\n");
    TextureContainerGroups[kPlayerContext].canBind();
    GeometryContainers[kPlayerContext].CanBind();
    Thread.Close();
}
