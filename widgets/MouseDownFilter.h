#pragma once
// The application's watch on mouse presses: a press anywhere outside an open in-place box
// commits it, as leaving the box would. A press on a control that takes no focus would otherwise
// leave the box open with its text unsaved (the slide editor's layer-name box).
//
// User-interface thread only.

#include <QObject>
#include <QWidget>

#include <functional>

class TMouseDownFilter : public QObject {
public:
    // OpenBox gives the box while it is open (nullptr otherwise); Commit saves its text.
    TMouseDownFilter(std::function<QWidget *()> OpenBox, std::function<void()> Commit,
                     QObject *Parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QWidget *()> mOpenBox;
    std::function<void()> mCommit;
    quint64 mLastPress = 0;
    bool mSeenPress = false;
};
