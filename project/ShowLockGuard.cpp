/*
 * Pairs beginLock with endLock, so leaving the scope, even by an exception, unlocks.
 */
#include "project/ShowLockGuard.h"

#include "engine/show/SlideContainer.h"

TShowLockGuard::TShowLockGuard(TSlideContainer *Show) : FShow(Show) {
    if (FShow)
        FShow->beginLock();
}

TShowLockGuard::~TShowLockGuard() {
    if (FShow)
        FShow->endLock();
}
