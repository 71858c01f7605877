#include "widgets/PanelEngine3D.h"

#include <QKeyEvent>

TPanelEngine3D::TPanelEngine3D(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

unsigned long TPanelEngine3D::NativeWindow() { return static_cast<unsigned long>(winId()); }

bool TPanelEngine3D::IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

bool TPanelEngine3D::event(QEvent *event) {
    // Arrows are taken before a dialog or button group could use them to move the focus, and
    // shortcuts bound to them are overridden while the panel has the focus.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsArrowKey(key->key())) {
            key->accept();
            if (event->type() == QEvent::KeyPress && OnKeyDown)
                OnKeyDown(this, key->key(), Qt::NoModifier);
            return true;
        }
    }
    return QWidget::event(event);
}

void TPanelEngine3D::keyPressEvent(QKeyEvent *event) {
    if (!OnKeyDown) {
        QWidget::keyPressEvent(event);
        return;
    }
    OnKeyDown(this, event->key(), event->modifiers());
}
