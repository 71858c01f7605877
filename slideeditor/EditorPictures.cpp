/*
 * Paints the editor's icons and images with QPainter calls, so no picture files are loaded. The
 * top-bar icons hand a painting function to draw, which sets up the pixmap and painter and wraps
 * the result in an icon. Layer icons take a similar path through kindBadge, which lays the
 * coloured ground before the sign, and LayerKind keeps the finished ones in a map that has no
 * lock. KeyFrameMarker and NestedSlide set up their own painters, because they return images
 * rather than icons.
 */
#include "slideeditor/EditorPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace EditorPictures {

namespace {

constexpr int kSize = 24;
const QColor kInk(52, 73, 94), kAccent(41, 128, 185);

// One picture at the bar's size (or another), drawn antialiased on a clear ground.
QIcon draw(const std::function<void(QPainter &)> &paint, int size = kSize) {
    QPixmap picture(size, size);
    // A new pixmap has undefined contents, so it is cleared before anything is painted on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // Painting ends before the icon takes its copy, so the pixmap is not shared while a painter is
    // still active on it.
    painter.end();
    return QIcon(picture);
}

// Draws a rhombus 20 wide and 10 high with its top corner at (12, y); y = 3 covers heights 3 to
// 13. The pen and brush stay set in p afterwards, so a caller that goes on drawing sets its own.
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
        // Both circles have radius 3 around y = 5, so they span 2 to 8 and rest on the body's top
        // edge at 8.
        p.drawEllipse(QPointF(6, 5), 3, 3);
        p.drawEllipse(QPointF(12.5, 5), 3, 3);
    });
}

QIcon LayersMode() {
    return draw([](QPainter &p) {
        // Painted from the lowest sheet up, each 4 units higher than the last, so the accent sheet
        // at y = 3 covers part of those below.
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

QIcon RenameLayer() {
    return draw(
        [](QPainter &p) {
            QPainterPath pencil;
            pencil.moveTo(11.5, 1.5);
            pencil.lineTo(14.5, 4.5);
            pencil.lineTo(5, 14);
            pencil.lineTo(1.5, 14.5);
            pencil.lineTo(2, 11);
            pencil.closeSubpath();
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor(241, 196, 15));
            p.drawPath(pencil);
            p.drawLine(QPointF(9.5, 3.5), QPointF(12.5, 6.5));
        },
        16);
}

QIcon SnowMode() {
    return draw([](QPainter &p) {
        p.setPen(QPen(kAccent, 1.8, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre(12, 12);
        for (int i = 0; i < 6; ++i) {
            // Six arms, 60 degrees apart. For i = 0 the tip is (22, 12) and the side twigs start
            // at (18, 12); turned 0.6 radian either way, they end near (20.9, 10) and (20.9, 14).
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
    // The half coordinates centre the 1-wide outline on whole pixels: the left edge at 0.5 fills
    // column 0 and the bottom edge at 17.5 fills row 17, the last of 18.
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

namespace {

constexpr int kKindSize = 16;

// One kind picture: a rounded badge in the kind's colour with a white sign drawn on it.
QIcon kindBadge(const QColor &colour, const std::function<void(QPainter &)> &sign) {
    QPixmap picture(kKindSize, kKindSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A sign starts with a white pen and no brush, so closed shapes such as the star come out as
    // outlines on the badge.
    painter.setBrush(Qt::NoBrush);
    sign(painter);
    painter.end();
    return QIcon(picture);
}

// Centres the text on the badge in the painter's current pen colour, white when kindBadge calls
// it. The pixel size keeps the letters in step with the 16-pixel badge whatever the screen's
// resolution.
void letter(QPainter &p, const char *text) {
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, kKindSize, kKindSize), Qt::AlignCenter, QString::fromUtf8(text));
}

void mountains(QPainter &p) {
    p.drawRect(QRectF(3, 4, 10, 8));
    p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(7, 7), QPointF(10, 10), QPointF(13, 8)}));
}

void filmStrip(QPainter &p) {
    p.drawRect(QRectF(4, 3, 8, 10));
    for (double y : {5.0, 8.0, 11.0}) {
        // The holes lie outside the frame, which spans x 4 to 12; the pen's round cap turns each
        // point into a dot.
        p.drawPoint(QPointF(2.5, y));
        p.drawPoint(QPointF(13.5, y));
    }
}

void star(QPainter &p) {
    QPolygonF points;
    // Ten corners 36 degrees apart, in turn at radius 6 and 2.5. The start at -90 degrees points
    // up, since y grows downwards: i = 0 gives (8, 2.5) and i = 1 about (9.5, 6.5).
    for (int i = 0; i < 10; ++i) {
        const double a = i * M_PI / 5 - M_PI / 2, r = i % 2 ? 2.5 : 6;
        points << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.drawPolygon(points);
}

void sparkle(QPainter &p) {
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
}

} // namespace

QIcon LayerKind(int Icon) {
    struct TKind {
        int Icon;
        QColor Colour;
        std::function<void(QPainter &)> Sign;
    };
    static const std::vector<TKind> kinds = {
        {10, QColor(142, 68, 173), [](QPainter &p) { letter(p, "T"); }},
        {11, QColor(22, 160, 133), [](QPainter &p) { p.drawEllipse(QRectF(3.5, 3.5, 9, 9)); }},
        {12, QColor(211, 84, 0), star},
        {23, QColor(52, 152, 219), sparkle},
        {24, QColor(243, 156, 18), sparkle},
        {32, QColor(192, 57, 43), filmStrip},
        {33, QColor(155, 89, 182), [](QPainter &p) { letter(p, "Aa"); }},
        {37, QColor(231, 76, 60), [](QPainter &p) { letter(p, "GIF"); }},
        {38, QColor(44, 62, 80), [](QPainter &p) { p.drawRect(QRectF(3, 4, 10, 8)); }},
        {39, QColor(44, 62, 80), [](QPainter &p) { p.drawRect(QRectF(5, 6, 6, 4)); }},
        {40, QColor(241, 196, 15), [](QPainter &p) { p.drawEllipse(QRectF(4, 4, 8, 8)); }},
    };
    // Each index is drawn once and then served from here, unlisted indexes included, so callers
    // may ask for every row on every refresh.
    static std::map<int, QIcon> drawn;
    if (auto found = drawn.find(Icon); found != drawn.end())
        return found->second;
    // The photo badge is the starting value and stays when no row of the table matches; index 9
    // has no row and gets its picture this way.
    QIcon icon = kindBadge(kAccent, mountains);
    for (const TKind &kind : kinds)
        if (kind.Icon == Icon)
            icon = kindBadge(kind.Colour, kind.Sign);
    drawn.emplace(Icon, icon);
    return icon;
}

QImage NestedSlide(int Number) {
    QImage picture(160, 90, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // A Number other than 1 takes the amber colours, not just 2.
    const bool first = Number == 1;
    QLinearGradient fill(0, 0, 0, picture.height());
    fill.setColorAt(0, first ? QColor(120, 190, 240) : QColor(250, 210, 120));
    fill.setColorAt(1, first ? QColor(40, 100, 180) : QColor(220, 130, 40));
    const QRectF screen(4, 4, 152, 82);
    p.setPen(QPen(kInk, 2));
    p.setBrush(fill);
    p.drawRoundedRect(screen, 6, 6);
    // The slide within the slide: a smaller frame behind the number.
    p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // Moves the sides in by 30 and the top and bottom by 16: the screen from (4, 4) to (156, 86)
    // gives a frame from (34, 20) to (126, 70).
    p.drawRect(screen.adjusted(30, 16, -30, -16));
    QFont font;
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(screen, Qt::AlignCenter, QString::number(Number));
    p.end();
    return picture;
}

} // namespace EditorPictures
