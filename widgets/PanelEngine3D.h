#pragma once
// The panel the players' render threads draw on: a native X11 window that Qt never paints over,
// whose arrow keys reach OnKeyDown (with no modifiers) instead of moving the focus to the next
// control. User-interface thread only; the render thread only draws into NativeWindow().

#include <QWidget>

#include <functional>

class TPanelEngine3D : public QWidget {
    Q_OBJECT
public:
    explicit TPanelEngine3D(QWidget *parent = nullptr);

    // Every key pressed while the panel has the focus; arrows always with empty modifiers.
    std::function<void(TPanelEngine3D *, int Key, Qt::KeyboardModifiers Shift)> OnKeyDown;

    // The X11 window a render thread is given; makes it when the panel has none yet.
    unsigned long NativeWindow();

    // Nothing of Qt's own drawing may cover what the render thread draws.
    QPaintEngine *paintEngine() const override { return nullptr; }

    static bool IsArrowKey(int key);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *) override {}
};
