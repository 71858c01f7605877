/*
 * Reads the show's per-context renderers and takes its lock, with null and range checks before
 * each access.
 */
#include "layers/ShowAccess.h"

#include "engine/show/ShowRenderer.h"
#include "engine/show/SlideContainer.h"

TSlideContainer *GlobalShow() { return SlideContainer.get(); }

TAABB2 ShowScreenBox(TSlideContainer *show, int GpuNum) {
    // The context number is checked before it is used as an index.
    if (show && IsRenderContext(GpuNum) && show->mSlideAnimation[size_t(GpuNum)])
        return show->mSlideAnimation[size_t(GpuNum)]->screenBox();
    return {};
}

TPoint ShowScreenSize(const TSlideContainer *show, int GpuNum) {
    if (!show || !IsRenderContext(GpuNum) || !show->mSlideAnimation[size_t(GpuNum)])
        return {};
    const TShowRenderer &renderer = *show->mSlideAnimation[size_t(GpuNum)];
    return {renderer.screenWidth(), renderer.screenHeight()};
}

// The lock ends with the returned object, so the caller has to keep it.
std::unique_lock<TSlideContainer> LockShowOrGlobal(TSlideContainer *show) {
    return LockShow(show ? show : GlobalShow());
}
