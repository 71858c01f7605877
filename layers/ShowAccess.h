#pragma once
// What the layer classes need of the show container, kept apart from the text units (both
// declare a TPoint of their own).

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
