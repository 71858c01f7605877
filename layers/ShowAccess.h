#pragma once
// What the layer classes need of the show container: its lock, the global show and the screen of
// a render context.

#include <mutex>

#include "engine/base/Point.h"
#include "engine/base/Vectors.h"
#include "engine/show/SlideContainer.h"

// The global show, or nullptr before it is made.
TSlideContainer *GlobalShow();
// Holds the show lock of the given show (of the global one for nullptr) for a scope.
std::unique_lock<TSlideContainer> LockShowOrGlobal(TSlideContainer *show);
// The screen box of render context GpuNum's transition renderer; an empty box without one.
TAABB2 ShowScreenBox(TSlideContainer *show, int GpuNum);
// The screen size in pixels of render context GpuNum's transition renderer; 0 x 0 without one.
TPoint ShowScreenSize(const TSlideContainer *show, int GpuNum);
