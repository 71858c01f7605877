/*
 * Paints the program's logo and the start page's band into new images. Both start with the same
 * background field and then lay the tilted frames and the name over it, so the field has to come
 * first. Sizes are derived from the picture's own size, which lets one set of proportions serve
 * small and large pictures.
 */
#include "editor/ProgramLogo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace {

const QString ProgramName = QStringLiteral("Калварис PRO");

// The opaque vertical gradient covers the whole picture, which matters because a new QImage holds
// undefined pixels. The glow over it fades to alpha 0, so it leaves no visible edge.
void paintField(QPainter &painter, QSize size) {
    QLinearGradient field(0, 0, 0, size.height());
    field.setColorAt(0, QColor(0x2A, 0x4D, 0x7A));
    field.setColorAt(1, QColor(0x14, 0x24, 0x3C));
    painter.fillRect(QRect(QPoint(0, 0), size), field);
    QRadialGradient glow(size.width() * 0.5, size.height() * 0.35,
                         std::max(size.width(), size.height()) * 0.6);
    glow.setColorAt(0, QColor(0x6F, 0xD0, 0xFF, 90));
    glow.setColorAt(1, QColor(0x6F, 0xD0, 0xFF, 0));
    painter.fillRect(QRect(QPoint(0, 0), size), glow);
}

// Three photo frames fanned out around the centre of Area.
void paintFrames(QPainter &painter, const QRectF &area) {
    const qreal w = area.height() * 1.2, h = area.height() * 0.9;
    const QColor fills[] = {QColor(0xFF, 0xB5, 0x1C), QColor(0x1C, 0xB5, 0xFF),
                            QColor(0xF4, 0xF4, 0xF4)};
    // The upright frame is drawn last and so lies on top of the two tilted ones.
    const qreal angles[] = {-12, 8, 0};
    for (int i = 0; i < 3; ++i) {
        // Translation and rotation add up in the painter, so each frame starts from the saved
        // state; otherwise the second would be turned from the first one's position.
        painter.save();
        painter.translate(area.center());
        painter.rotate(angles[i]);
        const QRectF frame(-w / 2, -h / 2, w, h);
        painter.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), std::max<qreal>(1, h / 30)));
        painter.setBrush(fills[i]);
        painter.drawRoundedRect(frame, h / 14, h / 14);
        if (i == 2) {
            // The top frame holds a little landscape: a sun over two hills.
            const QRectF inner = frame.adjusted(h / 10, h / 10, -h / 10, -h / 10);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x9A, 0xD6, 0xF5));
            painter.drawRect(inner);
            painter.setBrush(QColor(0xFF, 0xC9, 0x4A));
            painter.drawEllipse(
                QPointF(inner.right() - inner.width() * 0.25, inner.top() + inner.height() * 0.3),
                inner.height() * 0.14, inner.height() * 0.14);
            // The path starts and ends at the lower corners of the inner rectangle; its two peaks
            // are at 35% and 80% of the width, with the valley at 60%.
            QPainterPath hills;
            hills.moveTo(inner.bottomLeft());
            hills.lineTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.45);
            hills.lineTo(inner.left() + inner.width() * 0.6, inner.top() + inner.height() * 0.75);
            hills.lineTo(inner.left() + inner.width() * 0.8, inner.top() + inner.height() * 0.55);
            hills.lineTo(inner.bottomRight());
            hills.closeSubpath();
            painter.setBrush(QColor(0x3C, 0x8A, 0x4A));
            painter.drawPath(hills);
        }
        painter.restore();
    }
}

void paintName(QPainter &painter, const QRectF &area) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // At least 8 pixels, so a very small picture still gets a valid font size.
    font.setPixelSize(std::max(8, int(area.height() * 0.7)));
    painter.setFont(font);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.drawText(area, Qt::AlignCenter, ProgramName);
}

} // namespace

QImage DrawProgramLogo(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintField(painter, size);
    // One unit is a sixteenth of the width or a ninth of the height, whichever is smaller, so
    // nothing outgrows a picture of another shape. For 1600 x 900 it is 100: the frames' area runs
    // from y 150 to 490 and the name's from 550 to 690.
    const qreal unit = std::min(size.width() / 16.0, size.height() / 9.0);
    const QRectF centre(0, size.height() / 2.0 - unit * 3, size.width(), unit * 3.4);
    paintFrames(painter, centre);
    paintName(painter, QRectF(0, centre.bottom() + unit * 0.6, size.width(), unit * 1.4));
    return picture;
}

QImage DrawStartBand(QSize size, bool named) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintField(painter, size);
    if (named) {
        const qreal h = size.height();
        // Everything is measured from the height. In a band 100 high the frames are centred at x
        // 75, and the name starts at x 150 in 40-pixel type.
        paintFrames(painter, QRectF(h * 0.3, h * 0.2, h * 0.9, h * 0.6));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(8, int(h * 0.4)));
        painter.setFont(font);
        painter.setPen(QColor(0xFF, 0xFF, 0xFF));
        painter.drawText(QRectF(h * 1.5, 0, size.width() - h * 1.5, h),
                         Qt::AlignVCenter | Qt::AlignLeft, ProgramName);
    }
    return picture;
}
