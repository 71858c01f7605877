/*
 * Ends a layer rename when the mouse is pressed outside the lent box: the press position is
 * compared with the box and the lent commit is called.
 */
#include "editor/MouseDownFilter.h"

#include <QMouseEvent>

void TMouseDownFilter::LendLayerNameEdit(QWidget *Edit, std::function<void()> Commit) {
    mLayerNameEdit = Edit;
    mCommitLayerName = std::move(Commit);
}

bool TMouseDownFilter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    auto *press = static_cast<QMouseEvent *>(event);
    // One press reaches the filter again for each parent it propagates to.
    if (mSeenPress && press->timestamp() == mLastPress)
        return false;
    // The flag is needed beside the timestamp: a first press stamped 0 would equal mLastPress's
    // starting value and be skipped.
    mSeenPress = true;
    mLastPress = press->timestamp();
    QWidget *edit = mLayerNameEdit;
    if (!edit || !edit->isVisible() || !mCommitLayerName)
        return false;
    const QPoint inside = edit->mapFromGlobal(press->globalPosition().toPoint());
    if (!edit->rect().contains(inside))
        mCommitLayerName();
    // False lets the press go on to its own widget, even after a commit.
    return false;
}
