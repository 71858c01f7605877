#pragma once
// The application's watch on mouse presses: a press anywhere outside the slide editor's open
// layer-name box commits the rename, as leaving the box would. The slide editor lends the box and
// its commit while it exists.
//
// User-interface thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class TMouseDownFilter : public QObject {
public:
    using QObject::QObject;

    // The layer-name box and what commits its text (the editor's EditLayerNameExit); the box is
    // watched while it exists.
    void LendLayerNameEdit(QWidget *Edit, std::function<void()> Commit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> mLayerNameEdit;
    std::function<void()> mCommitLayerName;
    quint64 mLastPress = 0;
    bool mSeenPress = false;
};
