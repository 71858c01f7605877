/*
 * Draws the pictures of the player's controls with QPainter at run time, so no image files are
 * needed. Each public function starts from a transparent picture made by Blank, paints on it and
 * returns it by value; nothing is cached. PlayerButton lays a disc and then a glyph on it, and
 * PlayButton only picks one of two glyphs for it. Coordinates are fixed pixels, so a change of a
 * picture's size means moving its shapes too.
 */
#include "widgets/ControlPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ControlPictures {

namespace {

// The fill is needed: a new QImage holds uninitialised pixels.
QImage Blank(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    return picture;
}

const QColor accent(0x1C, 0x8C, 0xFF);
// Read with look % 3, so look 4 takes the second colour. The remainder of a negative number is
// negative, so look must be zero or more.
const QColor looks[3] = {QColor(0x3A, 0x3F, 0x47), QColor(0x4A, 0x52, 0x5E),
                         QColor(0x22, 0x26, 0x2B)};

} // namespace

namespace {

// Filled with the painter's current brush. It ends at x = 16, which leaves the right half of the
// button for the sound waves or the cross.
void DrawSpeaker(QPainter &p) {
    p.drawPolygon(QPolygonF({QPointF(7, 13), QPointF(11, 13), QPointF(16, 8), QPointF(16, 24),
                             QPointF(11, 19), QPointF(7, 19)}));
}

// Expects a 32 by 32 picture with a white brush and no pen. The sound glyphs change the pen and do
// not restore it, so the glyph has to be the last thing drawn.
void DrawGlyph(QPainter &p, TPlayerGlyph glyph) {
    switch (glyph) {
    case TPlayerGlyph::Play: {
        QPainterPath path;
        // Centred by its weight, not its box: the corners average (12 + 24 + 12) / 3 = 16, the
        // middle of the button.
        path.addPolygon(QPolygonF({QPointF(12, 8), QPointF(24, 16), QPointF(12, 24)}));
        p.drawPath(path);
        break;
    }
    case TPlayerGlyph::Pause:
        p.drawRect(QRectF(11, 9, 4, 14));
        p.drawRect(QRectF(18, 9, 4, 14));
        break;
    case TPlayerGlyph::Stop:
        p.drawRect(QRectF(10, 10, 12, 12));
        break;
    case TPlayerGlyph::Sound:
        DrawSpeaker(p);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 2));
        // Qt counts angles in sixteenths of a degree from three o'clock, so this arc runs from -60
        // to +60 degrees and opens to the right.
        p.drawArc(QRectF(14, 11, 8, 10), -60 * 16, 120 * 16);
        p.drawArc(QRectF(14, 7, 12, 18), -60 * 16, 120 * 16);
        break;
    case TPlayerGlyph::SoundOff:
        DrawSpeaker(p);
        p.setPen(QPen(QColor(0xFF, 0x60, 0x60), 2));
        p.drawLine(QPointF(19, 12), QPointF(26, 20));
        p.drawLine(QPointF(26, 12), QPointF(19, 20));
        break;
    case TPlayerGlyph::CutBegin:
        p.drawRect(QRectF(9, 8, 3, 16));
        p.drawRect(QRectF(9, 8, 6, 3));
        p.drawRect(QRectF(9, 21, 6, 3));
        p.drawPolygon(QPolygonF({QPointF(16, 12), QPointF(23, 16), QPointF(16, 20)}));
        break;
    // CutBegin mirrored about x = 16 (x becomes 32 - x, so its post at 9 to 12 lands on 20 to 23);
    // change the two together.
    case TPlayerGlyph::CutEnd:
        p.drawRect(QRectF(20, 8, 3, 16));
        p.drawRect(QRectF(17, 8, 6, 3));
        p.drawRect(QRectF(17, 21, 6, 3));
        p.drawPolygon(QPolygonF({QPointF(16, 12), QPointF(9, 16), QPointF(16, 20)}));
        break;
    }
}

} // namespace

QImage PlayerButton(int look, TPlayerGlyph glyph) {
    QImage picture = Blank(32, 32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(looks[look % 3]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setBrush(Qt::white);
    DrawGlyph(p, glyph);
    return picture;
}

QImage PlayButton(int look, bool paused) {
    return PlayerButton(look, paused ? TPlayerGlyph::Pause : TPlayerGlyph::Play);
}

QImage PositionThumb() {
    QImage picture = Blank(15, 15);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(accent, 2));
    // The 2-pixel pen reaches one pixel beyond the outline, so the ring covers 0.5 to 14.5 and is
    // not clipped.
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    return picture;
}

QImage CutHandle(bool left) {
    QImage picture = Blank(16, 16);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(accent);
    p.setPen(Qt::NoPen);
    // The two shapes mirror each other (x becomes 16 - x): the full-height side is on the right
    // for the left handle and on the left for the other.
    const QPolygonF shape =
        left ? QPolygonF({QPointF(16, 0), QPointF(16, 16), QPointF(2, 16), QPointF(2, 6)})
             : QPolygonF({QPointF(0, 0), QPointF(14, 6), QPointF(14, 16), QPointF(0, 16)});
    p.drawPolygon(shape);
    return picture;
}

QImage ScrollTrackPiece(int width) {
    QImage picture = Blank(width, 14);
    QPainter p(&picture);
    p.fillRect(QRect(0, 5, width, 4), QColor(0xC8, 0xCC, 0xD2));
    return picture;
}

QImage ScrollThumbPiece(int width, int look) {
    QImage picture = Blank(width, 14);
    QPainter p(&picture);
    // Rows 2 to 11 of 14, centred like the track's rows 5 to 8, so the pieces line up when drawn
    // at the same height.
    p.fillRect(QRect(0, 2, width, 10), look == 0 ? QColor(0x8A, 0x92, 0x9C) : looks[look % 3]);
    return picture;
}

QImage PanelPiece(int width, int height, bool edge) {
    QImage picture = Blank(width, height);
    QPainter p(&picture);
    // The shade changes only downwards, so pieces of equal height join side by side without a
    // seam.
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, edge ? QColor(0x55, 0x5B, 0x63) : QColor(0x6A, 0x72, 0x7C));
    fill.setColorAt(1, edge ? QColor(0x2E, 0x32, 0x37) : QColor(0x3C, 0x41, 0x48));
    p.fillRect(picture.rect(), fill);
    return picture;
}

QImage KnobBackground() {
    QImage picture = Blank(62, 62);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x86, 0x8E), 2));
    p.setBrush(QColor(0xF4, 0xF5, 0xF7));
    p.drawEllipse(QRectF(3, 3, 56, 56));
    return picture;
}

// Same size as KnobBackground and drawn from the dial's centre (31, 31) straight up, so turning it
// about the picture's middle keeps it on the dial. The round tip reaches y = 7, inside the ring.
QImage KnobPointer() {
    QImage picture = Blank(62, 62);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(31, 31), QPointF(31, 9));
    return picture;
}

QImage ChannelGradient(QColor channel) {
    QImage picture = Blank(80, 3);
    QPainter p(&picture);
    // The gradient's length must match the picture's width: at 80 the right end reaches the full
    // channel colour, and the middle has about half of it.
    QLinearGradient fill(0, 0, 80, 0);
    fill.setColorAt(0, Qt::black);
    fill.setColorAt(1, channel);
    p.fillRect(picture.rect(), fill);
    return picture;
}

} // namespace ControlPictures
