/*
 * Each guard keeps a pointer to what it holds and does nothing when that pointer is null, so a
 * command can build one unconditionally. The player's hold covers two neighbouring slides and is
 * changed under the show lock; the pair taken at the end may differ from the pair released. Guards
 * in one scope unwind in the reverse order of their declaration.
 */
#include "editor/storyboard/CommandGuards.h"

#include <QApplication>
#include <QWidget>

#include "editor/ActionsProject.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"

void ReleasePlayerHold(TSlideContainer *Show) {
    if (!Show)
        return;
    auto lock = LockShow(Show);
    const int selected = Show->GetSelectedSlide();
    for (int i : {selected, selected + 1})
        if (TSlide *slide = Show->GetItems(i))
            slide->Release(0);
}

void TakePlayerHold(TSlideContainer *Show, int Index) {
    if (!Show)
        return;
    auto lock = LockShow(Show);
    // The default -1 of mTakeAt lands here and becomes the selected slide, as does an index past
    // the end, such as 10 in a show of 10.
    if (Index < 0 || Index >= Show->Count())
        Index = Show->GetSelectedSlide();
    for (int i : {Index, Index + 1})
        if (TSlide *slide = Show->GetItems(i))
            slide->AddRef(0);
}

TPlayerHold::TPlayerHold(TSlideContainer *Show) : mShow(Show) { ReleasePlayerHold(mShow); }

TPlayerHold::~TPlayerHold() { TakePlayerHold(mShow, mTakeAt); }

THistoryStep::THistoryStep(TActionsProject *Project, bool Record) : mProject(Project) {
    if (!mProject)
        return;
    // The record comes before the lock, because a locked history takes no records.
    if (Record)
        mProject->CreateHistoryRecord();
    mProject->LockHistory();
}

THistoryStep::~THistoryStep() {
    if (mProject)
        mProject->UnlockHistory();
}

TDisabledWindow::TDisabledWindow(QWidget *Window) : mWindow(Window) {
    if (mWindow)
        mWindow->setEnabled(false);
}

TDisabledWindow::~TDisabledWindow() {
    if (mWindow)
        mWindow->setEnabled(true);
}

TLockedUpdates::TLockedUpdates(QWidget *Window) : mWindow(Window) {
    if (!mWindow)
        return;
    // The earlier state is kept so that an inner scope does not switch updates on while an outer
    // one still holds them off.
    mWasEnabled = mWindow->updatesEnabled();
    mWindow->setUpdatesEnabled(false);
}

TLockedUpdates::~TLockedUpdates() {
    if (mWindow)
        mWindow->setUpdatesEnabled(mWasEnabled);
}

TBusyCursor::TBusyCursor(bool Show) : mShown(Show && qApp) {
    if (mShown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor() {
    if (mShown)
        QApplication::restoreOverrideCursor();
}
