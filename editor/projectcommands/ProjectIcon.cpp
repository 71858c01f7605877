/*
 * Paints the project file picture in layers, from the back to the front: tile, film band,
 * perforations, frame and play sign. Each layer covers part of the one before, so the order of the
 * calls matters.
 */
#include "editor/projectcommands/ProjectIcon.h"

#include <QPainter>
#include <QPainterPath>

QImage DrawProjectIcon(int Size) {
    QImage image(Size, Size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the corners outside the rounded tile stay as filled
    // here.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything is drawn on a 128-unit grid and scaled to the size asked for.
    painter.scale(Size / 128.0, Size / 128.0);
    QLinearGradient tile(0, 0, 0, 128);
    tile.setColorAt(0, QColor(52, 110, 196));
    tile.setColorAt(1, QColor(24, 58, 122));
    painter.setPen(QPen(QColor(16, 40, 88), 2));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(5, 5, 118, 118), 20, 20);

    // The film: a dark band with perforations above and below a light frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 34));
    painter.drawRect(QRectF(14, 30, 100, 68));
    painter.setBrush(QColor(236, 236, 240));
    for (int i = 0; i < 8; ++i) {
        // The last hole starts at 18 + 7 * 12.3 = 104.1 and ends at 111.1, inside the band's right
        // edge at 114. The rows, 34 to 41 and 87 to 94, leave the frame at 45 to 83 clear.
        painter.drawRoundedRect(QRectF(18 + i * 12.3, 34, 7, 7), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(18 + i * 12.3, 87, 7, 7), 1.5, 1.5);
    }
    QLinearGradient frame(0, 45, 0, 83);
    frame.setColorAt(0, QColor(142, 206, 250));
    frame.setColorAt(1, QColor(250, 232, 170));
    painter.setBrush(frame);
    painter.drawRect(QRectF(20, 45, 88, 38));

    QPainterPath play;
    play.moveTo(55, 50);
    play.lineTo(79, 64);
    play.lineTo(55, 78);
    play.closeSubpath();
    painter.setPen(QPen(QColor(150, 60, 10), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(246, 128, 32));
    painter.drawPath(play);
    return image;
}
