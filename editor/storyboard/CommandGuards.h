#pragma once
// Scoped holds the slide commands take (the show lock is LockShow's): the player's GPU references
// on the slides it shows, the stopped render thread, the whole-show undo step with its lock, the
// disabled window, the locked window updates and the hourglass cursor. Each gives back what it took
// when the command ends, also after an exception.
//
// User-interface thread only.

#include <functional>

#include "engine/show/SlideContainer.h"

class QWidget;
class TActionsProject;

// Drops the player's references (render context 0) on the selected slide and the next one, and
// takes them again at the end, on the slide then selected or on the one TakeAt names.
class TPlayerHold {
public:
    explicit TPlayerHold(TSlideContainer *Show);
    ~TPlayerHold();
    TPlayerHold(const TPlayerHold &) = delete;
    TPlayerHold &operator=(const TPlayerHold &) = delete;
    // The slide index the hold is taken on at the end (default: the selected slide).
    void TakeAt(int Index) { mTakeAt = Index; }

private:
    TSlideContainer *mShow;
    int mTakeAt = -1;
};
// The two halves of the hold for commands that pair them across steps.
void ReleasePlayerHold(TSlideContainer *Show);
void TakePlayerHold(TSlideContainer *Show, int Index);

// One whole-show undo step recorded at the start, and the history locked until the end, so that
// the commands called meanwhile record none.
class THistoryStep {
public:
    explicit THistoryStep(TActionsProject *Project, bool Record = true);
    ~THistoryStep();
    THistoryStep(const THistoryStep &) = delete;
    THistoryStep &operator=(const THistoryStep &) = delete;

private:
    TActionsProject *mProject;
};

// Runs Release at the end of the scope: a stopped render thread played again, a window enabled.
class TScopeExit {
public:
    explicit TScopeExit(std::function<void()> Release) : mRelease(std::move(Release)) {}
    ~TScopeExit() {
        if (mRelease)
            mRelease();
    }
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;

private:
    std::function<void()> mRelease;
};

// The window disabled for the scope (enabled again at the end).
class TDisabledWindow {
public:
    explicit TDisabledWindow(QWidget *Window);
    ~TDisabledWindow();
    TDisabledWindow(const TDisabledWindow &) = delete;
    TDisabledWindow &operator=(const TDisabledWindow &) = delete;

private:
    QWidget *mWindow;
};

// Window updates held back for the scope.
class TLockedUpdates {
public:
    explicit TLockedUpdates(QWidget *Window);
    ~TLockedUpdates();
    TLockedUpdates(const TLockedUpdates &) = delete;
    TLockedUpdates &operator=(const TLockedUpdates &) = delete;

private:
    QWidget *mWindow;
    bool mWasEnabled = true;
};

// The hourglass cursor for the scope; nothing when Show is false.
class TBusyCursor {
public:
    explicit TBusyCursor(bool Show = true);
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    bool mShown;
};
