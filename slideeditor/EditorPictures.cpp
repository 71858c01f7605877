#include "slideeditor/EditorPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace EditorPictures {

namespace {

constexpr int kSize = 24;
const QColor kInk(52, 73, 94), kAccent(41, 128, 185);

// One picture at the bar's size, drawn antialiased on a clear ground.
QIcon draw(const std::function<void(QPainter &)> &paint) {
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return QIcon(picture);
}

void sheet(QPainter &p, double y, const QColor &fill) {
    QPainterPath path;
    path.moveTo(12, y);
    path.lineTo(22, y + 5);
    path.lineTo(12, y + 10);
    path.lineTo(2, y + 5);
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(fill);
    p.drawPath(path);
}

} // namespace

QIcon CameraMode() {
    return draw([](QPainter &p) {
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(2, 8, 14, 11), 2, 2);
        QPainterPath lens;
        lens.moveTo(16, 12);
        lens.lineTo(22, 8);
        lens.lineTo(22, 19);
        lens.lineTo(16, 15);
        lens.closeSubpath();
        p.drawPath(lens);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(6, 5), 3, 3);
        p.drawEllipse(QPointF(12.5, 5), 3, 3);
    });
}

QIcon LayersMode() {
    return draw([](QPainter &p) {
        sheet(p, 11, QColor(189, 195, 199));
        sheet(p, 7, QColor(236, 240, 241));
        sheet(p, 3, kAccent);
    });
}

QIcon AddLayer() {
    return draw([](QPainter &p) {
        sheet(p, 10, QColor(236, 240, 241));
        p.setPen(QPen(QColor(39, 174, 96), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 2), QPointF(18, 10));
        p.drawLine(QPointF(14, 6), QPointF(22, 6));
    });
}

QIcon SnowMode() {
    return draw([](QPainter &p) {
        p.setPen(QPen(kAccent, 1.8, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre(12, 12);
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            const QPointF tip = centre + QPointF(10 * std::cos(a), 10 * std::sin(a));
            p.drawLine(centre, tip);
            const QPointF mid = centre + QPointF(6 * std::cos(a), 6 * std::sin(a));
            for (double side : {-0.6, 0.6})
                p.drawLine(mid, mid + QPointF(3.5 * std::cos(a + side), 3.5 * std::sin(a + side)));
        }
    });
}

QImage KeyFrameMarker() {
    QImage marker(15, 18, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    QPainter painter(&marker);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(7.5, 0);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 17.5);
    path.lineTo(0.5, 17.5);
    path.lineTo(0.5, 5);
    path.closeSubpath();
    painter.setPen(QPen(kInk, 1));
    painter.setBrush(kAccent);
    painter.drawPath(path);
    painter.end();
    return marker;
}

} // namespace EditorPictures
