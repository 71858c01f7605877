/*
 * Draws pictures for the strip in code, without reading image files. Small helpers each paint one
 * shape through Picture, which gives them a painter on a new bitmap. TimeLineBitmapList puts such
 * shapes into a list where position alone identifies a picture, while StoryBoardPictures fills
 * named fields; both cut bars into left, body and right pieces, so that bars of different widths
 * can be put together. Nothing is cached: each call paints its pictures again.
 */
#include "TimeLineSkin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace TimeLineSkin {
namespace {

// Draws with QPainter into a new transparent bitmap.
template <typename Fn> TBitmap32 Picture(int w, int h, Fn draw) {
    TBitmap32 bitmap(w, h, 0);
    // The view has to share the bitmap's pixels: draw paints into the view, but the bitmap is what
    // gets returned.
    QImage view = bitmap.View();
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, w, h);
    // Finishes painting before the bitmap leaves the function, while the view the painter works on
    // still exists.
    painter.end();
    bitmap.DrawMode = dmBlend;
    return bitmap;
}

QLinearGradient Vertical(int h, QColor top, QColor bottom) {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// One piece of a rounded bar: the left cap (part 0), the body (1) or the right cap (2).
TBitmap32 BarPiece(int part, int w, int h, QColor top, QColor bottom, QColor border) {
    return Picture(w, h, [&](QPainter &p, int pw, int ph) {
        QPainterPath path;
        const double r = 5;
        // Each piece is a rounded bar that runs past the picture on its cut sides, where its
        // corners are clipped off. With pw = 8 the left cap spans 0.5 to 18.5, the right cap -10
        // to 7.5 and the body -10 to 18. The overrun must stay larger than r, or a curve would
        // show at the joint. The half-pixel inset puts the 1-pixel border on whole pixels.
        const QRectF body = part == 0   ? QRectF(0.5, 0.5, pw + 10, ph - 1)
                            : part == 2 ? QRectF(-10, 0.5, pw + 9.5, ph - 1)
                                        : QRectF(-10, 0.5, pw + 20, ph - 1);
        path.addRoundedRect(body, r, r);
        p.setPen(QPen(border, 1));
        p.setBrush(Vertical(ph, top, bottom));
        p.drawPath(path);
    });
}

// Takes three consecutive places in the list: left cap, body, right cap. They share colours and
// height, so they join without a step.
void AddBar(std::vector<TBitmap32> &list, int h, QColor top, QColor bottom, QColor border) {
    list.push_back(BarPiece(0, 8, h, top, bottom, border));
    list.push_back(BarPiece(1, 8, h, top, bottom, border));
    list.push_back(BarPiece(2, 8, h, top, bottom, border));
}

TBitmap32 Icon(int kind) {
    return Picture(24, 24, [kind](QPainter &p, int, int) {
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 2));
        p.setBrush(Qt::NoBrush);
        switch (kind) {
        case 0: // clock
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawLine(QPointF(12, 12), QPointF(12, 6));
            p.drawLine(QPointF(12, 12), QPointF(16, 14));
            break;
        case 1: // film frame
            p.drawRect(QRectF(3, 6, 18, 12));
            p.drawLine(QPointF(9, 6), QPointF(9, 18));
            p.drawLine(QPointF(15, 6), QPointF(15, 18));
            break;
        case 2: // note
            p.setBrush(QColor(0xE0, 0xE0, 0xE0));
            p.drawEllipse(QRectF(5, 15, 6, 5));
            p.drawLine(QPointF(11, 17), QPointF(11, 4));
            p.drawLine(QPointF(11, 4), QPointF(18, 7));
            break;
        default: // microphone
            p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock, so this is the lower half of the ellipse.
            p.drawArc(QRectF(6, 6, 12, 11), 180 * 16, 180 * 16);
            p.drawLine(QPointF(12, 17), QPointF(12, 21));
            break;
        }
    });
}

TBitmap32 Arrow(bool left, QColor color, int h) {
    return Picture(10, h, [&](QPainter &p, int w, int ph) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The triangle is centred on the height and stays 10 high: with h = 94 it spans 42 to 52,
        // with h = 14 it spans 2 to 12. A picture lower than 10 would cut it off.
        const double m = ph / 2.0;
        QPolygonF tri;
        if (left)
            tri << QPointF(w - 2, m - 5) << QPointF(2, m) << QPointF(w - 2, m + 5);
        else
            tri << QPointF(2, m - 5) << QPointF(w - 2, m) << QPointF(2, m + 5);
        p.drawPolygon(tri);
    });
}

TBitmap32 TransitionCanvas(QColor fill) {
    return Picture(58, 58, [&](QPainter &p, int w, int h) {
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
    });
}

TBitmap32 Thumb(QColor color) {
    return Picture(13, 180, [&](QPainter &p, int w, int h) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPolygonF head;
        // The tip of the head is at x = 6.5, y = 17; the stem is centred on the same x and starts
        // at 16, so the two overlap and no gap shows.
        head << QPointF(0, 0) << QPointF(w, 0) << QPointF(w, 10) << QPointF(w / 2.0, 17)
             << QPointF(0, 10);
        p.drawPolygon(head);
        p.fillRect(QRectF(w / 2.0 - 1, 16, 2, h - 16), color);
    });
}

TBitmap32 Separator(QColor color, int h) {
    return Picture(6, h, [&](QPainter &p, int w, int ph) {
        p.fillRect(QRectF(w / 2.0 - 1, 0, 2, ph), color);
    });
}

} // namespace

// The order is the contract: the bitmaps carry no names here, so a picture is known only by its
// index, noted beside each group. An insertion or removal anywhere but at the end shifts all later
// numbers. The finished list holds 41 pictures, 0 to 40.
std::vector<TBitmap32> TimeLineBitmapList() {
    std::vector<TBitmap32> list;
    const QColor border(0x20, 0x20, 0x20);
    AddBar(list, 94, QColor(0x7A, 0x7A, 0x7A), QColor(0x5A, 0x5A, 0x5A), border); // 0-2
    AddBar(list, 94, QColor(0xF0, 0xC0, 0x50), QColor(0xD0, 0x90, 0x20), border); // 3-5 down
    AddBar(list, 94, QColor(0x94, 0x94, 0x94), QColor(0x70, 0x70, 0x70), border); // 6-8 move
    for (int kind = 0; kind < 4; ++kind)                                          // 9-12
        list.push_back(Icon(kind));
    const QColor arrows[3] = {QColor(0xB0, 0xB0, 0xB0, 160), QColor(0xFF, 0xFF, 0xFF, 200),
                              QColor(0x30, 0x30, 0x30, 200)};
    for (const QColor &c : arrows) { // 13-18
        list.push_back(Arrow(true, c, 94));
        list.push_back(Arrow(false, c, 94));
    }
    list.push_back(TransitionCanvas(QColor(0x50, 0x50, 0x50))); // 19-21
    list.push_back(TransitionCanvas(QColor(0x70, 0x70, 0x70)));
    list.push_back(TransitionCanvas(QColor(0xF0, 0xC0, 0x50)));
    list.push_back(Separator(QColor(0xFF, 0xFF, 0xFF, 180), 92)); // 22-23
    list.push_back(Separator(QColor(0xFF, 0xE0, 0x40), 98));
    list.push_back(Picture(60, 94, [](QPainter &p, int w, int h) { // 24 fade mask
        // Opaque throughout: the fade lies in the brightness, from black at the left edge to white
        // at the right, not in the alpha.
        QLinearGradient g(0, 0, w, 0);
        g.setColorAt(0, Qt::black);
        g.setColorAt(1, Qt::white);
        p.fillRect(QRect(0, 0, w, h), g);
    }));
    list.push_back(Picture(120, 94, [](QPainter &p, int w, int h) { // 25 several slides
        // Counts down so that the back card is painted first and the front one covers it. The back
        // card (i = 2) is the darkest and spans x 20 to 110 and y 16 to 86, still inside 120 x 94.
        for (int i = 2; i >= 0; --i) {
            p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
            p.setBrush(QColor(0xF0 - i * 30, 0xC0 - i * 30, 0x50));
            p.drawRoundedRect(QRectF(4 + i * 8, 4 + i * 6, w - 30, h - 24), 5, 5);
        }
    }));
    AddBar(list, 25, QColor(0x4C, 0x8C, 0xC8), QColor(0x2C, 0x5C, 0x98), border); // 26-28
    AddBar(list, 25, QColor(0x6C, 0xAC, 0xE8), QColor(0x4C, 0x7C, 0xB8), border); // 29-31
    AddBar(list, 25, QColor(0xF0, 0xC0, 0x50), QColor(0xD0, 0x90, 0x20), border); // 32-34
    list.push_back(Separator(QColor(0xFF, 0xE0, 0x40), 27));                      // 35
    list.push_back(Arrow(true, QColor(0xFF, 0xFF, 0xFF), 14));                    // 36-37
    list.push_back(Arrow(false, QColor(0xFF, 0xFF, 0xFF), 14));
    list.push_back(Thumb(QColor(0xE8, 0x40, 0x30))); // 38-40
    list.push_back(Thumb(QColor(0xFF, 0x70, 0x60)));
    list.push_back(Thumb(QColor(0xFF, 0xA0, 0x90)));
    return list;
}

namespace {

TBitmap32 Solid(int w, int h, QColor fill, QColor border = Qt::transparent, double radius = 0) {
    return Picture(w, h, [&](QPainter &p, int pw, int ph) {
        p.setBrush(fill);
        if (border.alpha() > 0) {
            p.setPen(QPen(border, 1));
            p.drawRoundedRect(QRectF(0.5, 0.5, pw - 1, ph - 1), radius, radius);
            return;
        }
        // Without a border the fill reaches every edge pixel: pieces put side by side meet
        // without half-covered seams.
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, pw, ph), radius, radius);
    });
}

void FrameSet(TBitmap32 &l, TBitmap32 &c, TBitmap32 &r, QColor top, QColor bottom, int h) {
    l = BarPiece(0, 6, h, top, bottom, QColor(0x10, 0x10, 0x10, 200));
    c = BarPiece(1, 6, h, top, bottom, QColor(0x10, 0x10, 0x10, 200));
    r = BarPiece(2, 6, h, top, bottom, QColor(0x10, 0x10, 0x10, 200));
}

TBitmap32 Button(bool star, bool on, int look) {
    const QColor base = on ? QColor(0xF0, 0xC0, 0x40) : QColor(0xC8, 0xC8, 0xC8);
    // look is 0 for the plain colour, 1 for lighter and 2 for darker, applied on top of the on or
    // off colour.
    const QColor color = look == 1 ? base.lighter(125) : look == 2 ? base.darker(140) : base;
    return Picture(16, 16, [&](QPainter &p, int, int) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        if (star) {
            QPolygonF shape;
            for (int i = 0; i < 10; ++i) {
                // Ten corners 36 degrees apart, alternating between radius 7.5 and 3.2, make a
                // five-pointed star. With y growing downwards, -M_PI / 2 puts the first one at the
                // top, at (8, 1).
                const double a = -M_PI / 2 + i * M_PI / 5, rad = i % 2 ? 3.2 : 7.5;
                shape << QPointF(8 + rad * std::cos(a), 8.5 + rad * std::sin(a));
            }
            p.drawPolygon(shape);
        } else {
            QPolygonF speaker;
            speaker << QPointF(2, 6) << QPointF(6, 6) << QPointF(10, 2) << QPointF(10, 14)
                    << QPointF(6, 10) << QPointF(2, 10);
            p.drawPolygon(speaker);
            // The pen comes on only after the body is filled; the sound wave is an unfilled 120
            // degree arc bulging to the right, from -60 to +60 degrees.
            p.setPen(QPen(color, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(8, 4, 6, 8), -60 * 16, 120 * 16);
        }
    });
}

} // namespace

TStoryBoardPictures StoryBoardPictures() {
    TStoryBoardPictures s;
    s.Background = Picture(64, 216, [](QPainter &p, int w, int h) {
        p.fillRect(QRect(0, 0, w, h),
                   Vertical(h, QColor(0x5A, 0x5A, 0x5E), QColor(0x3A, 0x3A, 0x3E)));
    });
    s.Hint = Picture(48, 48, [](QPainter &p, int w, int h) {
        p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 170), 3));
        p.drawLine(QPointF(w / 2.0, 10), QPointF(w / 2.0, h - 10));
        p.drawLine(QPointF(10, h / 2.0), QPointF(w - 10, h / 2.0));
    });
    const int cellH = 160;
    FrameSet(s.FrameL, s.FrameC, s.FrameR, QColor(0x30, 0x30, 0x30), QColor(0x24, 0x24, 0x24),
             cellH);
    FrameSet(s.FrameSelL, s.FrameSelC, s.FrameSelR, QColor(0xF0, 0xC0, 0x50),
             QColor(0xD0, 0x90, 0x20), cellH);
    // Low alpha, 70 at the top down to 40, makes the move set a light veil: whatever was painted
    // below it stays visible.
    FrameSet(s.FrameMoveL, s.FrameMoveC, s.FrameMoveR, QColor(0xFF, 0xFF, 0xFF, 70),
             QColor(0xFF, 0xFF, 0xFF, 40), cellH);
    FrameSet(s.EffectL, s.EffectC, s.EffectR, QColor(0x30, 0x30, 0x30), QColor(0x24, 0x24, 0x24),
             60);
    FrameSet(s.EffectSelL, s.EffectSelC, s.EffectSelR, QColor(0xF0, 0xC0, 0x50),
             QColor(0xD0, 0x90, 0x20), 60);
    FrameSet(s.EffectMoveL, s.EffectMoveC, s.EffectMoveR, QColor(0xFF, 0xFF, 0xFF, 70),
             QColor(0xFF, 0xFF, 0xFF, 40), 60);
    const QColor panel(0x1E, 0x1E, 0x22);
    s.FramePanL = Solid(40, 22, panel);
    s.FramePanC = Solid(4, 22, panel);
    s.FramePanR = Solid(70, 22, panel);
    s.EffectPanL = Solid(6, 16, panel);
    s.EffectPanC = Solid(4, 16, panel);
    s.EffectPanR = Solid(6, 16, panel);
    TBitmap32 *stars[6] = {&s.StarNormal, &s.StarNormalMove, &s.StarNormalDown,
                           &s.StarOn,     &s.StarOnMove,     &s.StarOnDown};
    TBitmap32 *texts[6] = {&s.TextNormal, &s.TextNormalMove, &s.TextNormalDown,
                           &s.TextOn,     &s.TextOnMove,     &s.TextOnDown};
    // Both tables run normal, move, down, first off and then on, which is what i >= 3 and i % 3
    // rely on: i = 4 is on with look 1, hence StarOnMove and TextOnMove. A changed order would put
    // the wrong picture into a field.
    for (int i = 0; i < 6; ++i) {
        *stars[i] = Button(true, i >= 3, i % 3);
        *texts[i] = Button(false, i >= 3, i % 3);
    }
    s.IconOnEffects = Button(false, true, 0);
    const int trackH = 24;
    const QColor tops[3] = {QColor(0x4C, 0x8C, 0xC8), QColor(0x6C, 0xAC, 0xE8),
                            QColor(0xF0, 0xC0, 0x50)};
    TBitmap32 *sets[3][4] = {
        {&s.TrackLeft, &s.TrackCenter, &s.TrackRight, &s.TrackSplit},
        {&s.TrackLeftMove, &s.TrackCenterMove, &s.TrackRightMove, &s.TrackSplitMove},
        {&s.TrackLeftDown, &s.TrackCenterDown, &s.TrackRightDown, &s.TrackSplitDown}};
    // Row look of sets and tops[look] belong together: 0 normal, 1 move, 2 down. The bottom colour
    // is derived from the top one, so changing an entry of tops restyles the whole row.
    for (int look = 0; look < 3; ++look) {
        const QColor top = tops[look], bottom = tops[look].darker(150);
        const QColor border(0x10, 0x10, 0x10);
        *sets[look][0] = BarPiece(0, 8, trackH, top, bottom, border);
        *sets[look][1] = BarPiece(1, 8, trackH, top, bottom, border);
        *sets[look][2] = BarPiece(2, 8, trackH, top, bottom, border);
        *sets[look][3] = Picture(4, trackH, [&](QPainter &p, int w, int h) {
            // The split piece has no outline at top and bottom: the fill leaves out the first and
            // last row, and the rightmost column in the border colour is the dividing line over
            // the full height.
            p.fillRect(QRect(0, 1, w, h - 2), Vertical(h, top, bottom));
            p.fillRect(QRect(w - 1, 0, 1, h), border);
        });
    }
    s.TrackEnd1 = BarPiece(0, 8, trackH, QColor(0x60, 0x60, 0x60), QColor(0x48, 0x48, 0x48),
                           QColor(0x10, 0x10, 0x10));
    s.TrackEnd2 = BarPiece(2, 8, trackH, QColor(0x60, 0x60, 0x60), QColor(0x48, 0x48, 0x48),
                           QColor(0x10, 0x10, 0x10));
    for (int look = 0; look < 3; ++look) {
        TBitmap32 &button = look == 0 ? s.TrackAdd : look == 1 ? s.TrackAddMove : s.TrackAddDown;
        button = Picture(24, 24, [look](QPainter &p, int w, int h) {
            p.setPen(Qt::NoPen);
            p.setBrush(look == 2   ? QColor(0x30, 0x70, 0x30)
                       : look == 1 ? QColor(0x60, 0xC0, 0x60)
                                   : QColor(0x48, 0xA0, 0x48));
            p.drawEllipse(QRectF(1, 1, w - 2, h - 2));
            p.setPen(QPen(Qt::white, 2.5));
            p.drawLine(QPointF(w / 2.0, 6), QPointF(w / 2.0, h - 6));
            p.drawLine(QPointF(6, h / 2.0), QPointF(w - 6, h / 2.0));
        });
    }
    s.TracksIcon = Icon(2);
    return s;
}

QImage ArrowPicture(bool left, int look) {
    const QColor colors[3] = {QColor(0xFF, 0xFF, 0xFF, 90), QColor(0xFF, 0xFF, 0xFF, 170),
                              QColor(0xFF, 0xE0, 0x60, 200)};
    // Arrow paints 10 x 60 and the scaling doubles just the width, as scaled ignores the aspect
    // ratio by default; the triangle becomes 12 wide and 10 high. An out-of-range look takes the
    // nearest colour.
    return Arrow(left, colors[std::clamp(look, 0, 2)], 60).ToQImage().scaled(20, 60);
}

QImage SmallButtonPicture(TSmallButton kind, int look) {
    const QColor faces[4] = {QColor(0x5A, 0x64, 0x73), QColor(0x6E, 0x7A, 0x8C),
                             QColor(0x3C, 0x44, 0x50), QColor(0x5A, 0x64, 0x73, 110)};
    // Look 3 is the faded one: both its face and its ink are translucent.
    const QColor ink = look == 3 ? QColor(0xFF, 0xFF, 0xFF, 90) : QColor(0xF0, 0xF0, 0xF0);
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x24, 0x2A), 1));
    p.setBrush(faces[std::clamp(look, 0, 3)]);
    p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 4, 4);
    p.setPen(QPen(ink, 2));
    p.setBrush(ink);
    switch (kind) {
    case TSmallButton::ArrowLeft:
        p.drawPolygon(QPolygonF({QPointF(13, 5), QPointF(6, 10), QPointF(13, 15)}));
        break;
    case TSmallButton::ArrowRight:
        p.drawPolygon(QPolygonF({QPointF(7, 5), QPointF(14, 10), QPointF(7, 15)}));
        break;
    // The plus is the minus with an upright stroke added: ZoomIn draws that stroke and falls
    // through for the level one.
    case TSmallButton::ZoomIn:
        p.drawLine(QPointF(10, 5), QPointF(10, 15));
        [[fallthrough]];
    case TSmallButton::ZoomOut:
        p.drawLine(QPointF(5, 10), QPointF(15, 10));
        break;
    }
    return image;
}

} // namespace TimeLineSkin
