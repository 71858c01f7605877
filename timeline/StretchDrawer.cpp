#include "StretchDrawer.h"

#include <QPainter>

void TStretchDrawer::Draw(const TRect32 &rect, TBitmap32 &bitmap) const {
    int x1 = rect.Left, x2 = rect.Right;
    const int y = rect.Top;
    if (BitmapLeft != nullptr && !BitmapLeft->Empty()) {
        BitmapLeft->DrawTo(bitmap, x1, y);
        x1 += BitmapLeft->Width();
    }
    if (BitmapRight != nullptr && !BitmapRight->Empty()) {
        x2 -= BitmapRight->Width();
        BitmapRight->DrawTo(bitmap, x2, y);
    }
    if (BitmapCenter != nullptr && !BitmapCenter->Empty() && x2 > x1)
        BitmapCenter->DrawTo(bitmap, {x1, y, x2, y + BitmapCenter->Height()});
}

const TStretchDrawer &TStretchDrawerEx::ForMode(int mode) const {
    if (mode == 1)
        return MoveDrawer;
    if (mode == 2)
        return DownDrawer;
    return NormalDrawer;
}

void TStretchDrawerEx::Draw(const TRect32 &rect, TBitmap32 &bitmap, int mode) const {
    ForMode(mode).Draw(rect, bitmap);
}

TFormTimeLineMoving::TFormTimeLineMoving()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    setObjectName(QStringLiteral("FormTimeLineMoving"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Honoured only by a compositing window manager; without one the window stays opaque.
    setWindowOpacity(0.5);
    resize(121, 121);
}

void TFormTimeLineMoving::TakePictureSize() {
    resize(std::max(1, Image32.Width()), std::max(1, Image32.Height()));
    update();
}

void TFormTimeLineMoving::ClearPicture() { Image32.SetSize(0, 0); }

void TFormTimeLineMoving::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!Image32.Empty())
        painter.drawImage(0, 0, Image32.ConstView());
}

void TFormTimeLineMoving::mousePressEvent(QMouseEvent *) { hide(); }

void DrawText32(TBitmap32 &bitmap, const QRect &rect, const QString &text, const QFont &font,
                QColor color, int flags, bool noClip) {
    if (bitmap.Empty() || text.isEmpty())
        return;
    QImage view = bitmap.View();
    QPainter painter(&view);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, flags | (noClip ? Qt::TextDontClip : 0), text);
}

QString ShortenText(const QString &text, const QFontMetrics &metrics, int width) {
    QString name = text + QStringLiteral("...");
    while (metrics.horizontalAdvance(name) > width && name.size() >= 5 + 3)
        name.remove(name.size() - 4, 1);
    return name.left(name.size() - 3).trimmed() + QStringLiteral("...");
}
