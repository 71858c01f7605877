/*
 * Paints two small pictures in code, each into a fresh image of fixed size that is returned by
 * value. The shapes are laid over one another, so the order of the drawing calls decides what
 * stays visible.
 */
#include "editor/browser/BrowserPictures.h"

#include <QPainter>
#include <QPainterPath>


QImage DrawFolderPicture() {
    QImage image(188, 156, QImage::Format_ARGB32);
    // A new image holds undefined pixels, so the area around the folder must be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor rim(168, 120, 36), back(232, 180, 76), front(248, 204, 104);
    painter.setPen(QPen(rim, 2));
    painter.setBrush(back);
    QPainterPath tab;
    tab.moveTo(4, 16);
    tab.lineTo(8, 4);
    tab.lineTo(70, 4);
    tab.lineTo(78, 14);
    tab.closeSubpath();
    painter.drawPath(tab);
    painter.drawRoundedRect(QRectF(3, 12, 182, 141), 6, 6);
    painter.setBrush(front);
    // Starts 4 pixels below the back sheet and hides the rest of it, leaving a darker strip on
    // top.
    painter.drawRoundedRect(QRectF(3, 16, 182, 137), 6, 6);
    painter.setPen(QPen(QColor(214, 170, 84), 1));
    painter.setBrush(QColor(253, 236, 190));
    // QRect counts both corner points as inside, hence the - 1: the first box spans x 12 to 90.
    for (const auto &box : FolderPreviewBoxes)
        painter.drawRect(QRect(QPoint(box[0], box[1]), QPoint(box[2] - 1, box[3] - 1)));
    return image;
}

QImage DrawNoImageMini() {
    QImage image(96, 72, QImage::Format_ARGB32);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 150, 150), 2));
    painter.setBrush(Qt::NoBrush);
    // Inset by 1 so that the 2 pixel wide outline stays within the image.
    painter.drawRect(QRectF(1, 1, 94, 70));
    // A picture frame with a mountain, crossed out.
    painter.drawRect(QRectF(28, 18, 40, 30));
    QPainterPath hill;
    hill.moveTo(30, 46);
    hill.lineTo(42, 32);
    hill.lineTo(50, 40);
    hill.lineTo(56, 35);
    hill.lineTo(66, 46);
    painter.drawPath(hill);
    painter.setPen(QPen(QColor(200, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(24, 56, 72, 10);
    return image;
}
