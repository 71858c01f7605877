#include "engine/RenderContext.h"

#include <iterator>
#include <mutex>
#include <string>

#include "engine/show/SlideContainer.h"

// The pictures a context keys (background fills) take the proportions of the show it draws.
TRenderContext::TRenderContext(int aGpuNum)
    : mId(aGpuNum), mTextureCache(aGpuNum, [] {
          return SlideContainer ? SlideContainer->GetAspect() : 16.0 / 9.0;
      }) {}

TRenderContext &RenderContext(int aGpuNum) {
    // Made at first use, so that a view used during another unit's static start-up finds them.
    static TRenderContext contexts[] = {TRenderContext(kPlayerContext),
                                        TRenderContext(kSlideEditorContext)};
    static_assert(std::size(contexts) == kRenderContextCount);
    return contexts[RenderContextIndex(aGpuNum)];
}

// The views the rooms below name their parts by.
constinit const TContextView<TTextureContainerGroup> TextureContainerGroups{
    [](int aGpuNum) -> TTextureContainerGroup & { return RenderContext(aGpuNum).textureCache(); }};
constinit const TContextView<TGeometryContainer> GeometryContainers{
    [](int aGpuNum) -> TGeometryContainer & { return RenderContext(aGpuNum).geometryPool(); }};
constinit const TContextView<TMyTimer> MyTimers{
    [](int aGpuNum) -> TMyTimer & { return RenderContext(aGpuNum).playClock(); }};
constinit const TContextView<std::atomic<int32_t>> WindowWidths{
    [](int aGpuNum) -> std::atomic<int32_t> & { return RenderContext(aGpuNum).windowWidth(); }};
constinit const TContextView<std::atomic<int32_t>> WindowHeights{
    [](int aGpuNum) -> std::atomic<int32_t> & { return RenderContext(aGpuNum).windowHeight(); }};

// The folder of the current project: one for the program, shared by every context's cache.
namespace {
std::mutex lastPathCS;
std::string lastPath;
} // namespace

void SetLastPath(const std::string &aPath) {
    std::lock_guard lock(lastPathCS);
    lastPath = aPath;
}

std::string GetLastPath() {
    std::lock_guard lock(lastPathCS);
    return lastPath;
}
