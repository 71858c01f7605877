#pragma once
// What the layer classes need of the show container: its lock, the global show and the screen of
// a render context, without the whole container header.

#include "engine/base/Point.h"
#include "engine/base/Vectors.h"

class TSlideContainer;

// Holds the show lock of the given show (of the global one for nullptr) for a scope.
class TShowLockScope {
public:
    explicit TShowLockScope(TSlideContainer *show);
    ~TShowLockScope();
    TShowLockScope(const TShowLockScope &) = delete;
    TShowLockScope &operator=(const TShowLockScope &) = delete;

private:
    TSlideContainer *mShow;
};

// The global show, or nullptr before it is made.
TSlideContainer *GlobalShow();
// The screen box of render context GpuNum's transition renderer; an empty box without one.
TAABB2 ShowScreenBox(TSlideContainer *show, int GpuNum);
// The screen size in pixels of render context GpuNum's transition renderer; 0 x 0 without one.
TPoint ShowScreenSize(const TSlideContainer *show, int GpuNum);
