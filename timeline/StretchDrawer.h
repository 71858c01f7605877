#pragma once
// Two small pieces the drawing blocks share: the three-piece bar drawers (a left cap, a
// stretched middle and a right cap, in normal, mouse-over and pressed states) and the floating
// window that shows a picture of what is being dragged. User-interface thread only.

#include "platform/bitmap32/Bitmap32.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

// References only: the pictures belong to the skin.
class TStretchDrawer {
public:
    const TBitmap32 *BitmapLeft = nullptr;
    const TBitmap32 *BitmapCenter = nullptr;
    const TBitmap32 *BitmapRight = nullptr;

    // Each piece keeps its own height; rect's bottom is not used.
    void Draw(const TRect32 &rect, TBitmap32 &bitmap) const;
};

class TStretchDrawerEx {
public:
    TStretchDrawer NormalDrawer, MoveDrawer, DownDrawer;

    // mode: 0 normal, 1 mouse over, 2 pressed; anything else counts as normal.
    const TStretchDrawer &ForMode(int mode) const;
    void Draw(const TRect32 &rect, TBitmap32 &bitmap, int mode) const;
};

// The borderless stay-on-top window that follows the mouse during a drag. Half-transparent
// where a compositor runs (window opacity), opaque otherwise; it never takes the focus.
class TFormTimeLineMoving : public QWidget {
    Q_OBJECT
public:
    TFormTimeLineMoving();

    TBitmap32 Image32; // the drag picture; the window takes its size from it
    // The window that keeps the focus while this one shows.
    QWidget *ParentForm = nullptr;

    void TakePictureSize();
    void ClearPicture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// Text written into a bitmap through QPainter, clipped to the rectangle unless noClip.
void DrawText32(TBitmap32 &bitmap, const QRect &rect, const QString &text, const QFont &font,
                QColor color, int flags, bool noClip = false);
// Shortens a name to fit `width` pixels: "..." replaces the characters before it.
QString ShortenText(const QString &text, const QFontMetrics &metrics, int width);
inline TRect32 R32(const QRect &r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
