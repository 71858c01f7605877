#pragma once
// Holds a show's lock for a scope, for the routines that restore or snapshot slides while a
// render thread may draw them. Nothing is locked without a show.
//
// Threads: any thread; the lock is re-entrant on the thread that holds it.

class TSlideContainer;

class TShowLockGuard {
public:
    explicit TShowLockGuard(TSlideContainer *Show);
    ~TShowLockGuard();
    TShowLockGuard(const TShowLockGuard &) = delete;
    TShowLockGuard &operator=(const TShowLockGuard &) = delete;

private:
    TSlideContainer *FShow;
};
