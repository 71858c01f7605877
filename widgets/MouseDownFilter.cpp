/*
 * Looks at mouse presses before their target gets them and calls the commit callback when an open,
 * visible box does not contain the point; the press itself is let through.
 */
#include "widgets/MouseDownFilter.h"

#include <QMouseEvent>

TMouseDownFilter::TMouseDownFilter(std::function<QWidget *()> OpenBox, std::function<void()> Commit,
                                   QObject *Parent)
    : QObject(Parent), mOpenBox(std::move(OpenBox)), mCommit(std::move(Commit)) {}

bool TMouseDownFilter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    auto *press = static_cast<QMouseEvent *>(event);
    // One press reaches the filter again for each parent it propagates to.
    if (mSeenPress && press->timestamp() == mLastPress)
        return false;
    // The flag lets the first press count even if its timestamp is 0, the value mLastPress starts
    // with.
    mSeenPress = true;
    mLastPress = press->timestamp();
    QWidget *box = mOpenBox();
    if (!box || !box->isVisible())
        return false;
    const QPoint inside = box->mapFromGlobal(press->globalPosition().toPoint());
    if (!box->rect().contains(inside))
        mCommit();
    return false;
}
