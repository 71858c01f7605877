/*
 * Paints and drives four pointer-operated controls: a scroll bar, a position bar with an optional
 * cut range, a bar for a cut range alone, and a rotary knob. Painting maps values to pixels, and
 * the mouse handlers map pixels back and go through the same setters that callers use. For the
 * three bars a press records what was grabbed and how far from its reference point, moves apply
 * that, and a release ends it. Both cut-range bars skip the repaint in their cut setters during a
 * drag, because the mouse handlers ask for it themselves.
 */
#include "widgets/PositionControls.h"

#include "engine/base/Numbers.h"
#include "widgets/ControlPictures.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The picture is scaled to fill the target. A target without area is skipped, which happens when
// the end pieces leave no room for a middle.
void DrawIf(QPainter &painter, const QRect &target, const QImage &picture) {
    if (!picture.isNull() && target.width() > 0 && target.height() > 0)
        painter.drawImage(target, picture);
}

} // namespace

// --- scroll bar

TImageScrollBar::TImageScrollBar(QWidget *parent) : QWidget(parent) {
    // Without tracking, moves with no button held would not arrive, and the thumb's hover look
    // would not follow the pointer.
    setMouseTracking(true);
    // A child, so that a test can count the paging turns.
    FTimerHelper.setParent(this);
    FTimerHelper.setObjectName("TimerPaging");
    FTimerHelper.setInterval(55);
    // RepeatPaging starts the timer again after each turn, so a slow handler of changed() delays
    // the next step instead of letting steps pile up.
    FTimerHelper.setSingleShot(true);
    connect(&FTimerHelper, &QTimer::timeout, this, [this] { RepeatPaging(); });
}

void TImageScrollBar::SetMax(int value) {
    if (value != FMax) {
        FMax = value;
        update();
    }
}
void TImageScrollBar::SetPageSize(int value) {
    if (value != FPageSize) {
        FPageSize = value;
        update();
    }
}
void TImageScrollBar::SetLargeChange(int value) {
    if (value != FLargeChange) {
        FLargeChange = value;
        update();
    }
}
void TImageScrollBar::SetSmallChange(int value) {
    if (value != FSmallChange) {
        FSmallChange = value;
        update();
    }
}

// Both callers and the mouse end up here, so changed() goes out for either, but only when the
// limited value differs. A handler that writes the same position back therefore ends the chain.
void TImageScrollBar::SetPosition(int value) {
    value = std::min(std::max(value, 0), FMax);
    if (value == FPosition)
        return;
    FPosition = value;
    emit changed();
    update();
}

// The thumb takes the share of the bar that a page takes of the maximum: page 25 of 100 on 200
// pixels gives 50. A maximum of 0 makes the quotient infinite or NaN, and then the minimum width
// is used.
int TImageScrollBar::ThumbWidth(int pageSize, int max, int width, int minimumWidth) {
    const double w = static_cast<double>(pageSize) / max * width;
    return std::max(std::isfinite(w) ? Round(w) : 0, minimumWidth);
}

// The thumb travels over width minus thumbWidth while the position travels over max minus
// pageSize. Position 30 with max 100, page 25, width 200 and thumb 50 gives 30 / 75 * 150 = 60.
int TImageScrollBar::ThumbLeft(int position, int max, int pageSize, int width, int thumbWidth) {
    const double x = static_cast<double>(position) / (max - pageSize) * (width - thumbWidth);
    return std::isfinite(x) ? Round(x) : 0; // a zero divisor draws the thumb at 0
}

// The inverse of ThumbLeft: pointer 70 grabbed 10 into the thumb gives 60 / 150 * 75 = 30. The
// result can lie outside the range when the pointer leaves the bar; SetPosition limits it.
int TImageScrollBar::DragPosition(int x, int grab, int width, int thumbWidth, int max,
                                  int pageSize) {
    const double p = static_cast<double>(x - grab) / (width - thumbWidth) * (max - pageSize);
    return std::isfinite(p) ? Round(p) : 0;
}

// Refreshes the cached thumb geometry, which painting, pressing and paging need before they
// compare anything with it. The minimum width has to hold both ends plus the wider of middle and
// grip: ends of 6 and 6, middle 4 and grip 10 give 22. The pictures of look 0 set the measure for
// all looks.
void TImageScrollBar::Layout() {
    const int ends = ThumbL[0].width() + ThumbR[0].width();
    mThumbW = ThumbWidth(FPageSize, FMax, width(),
                         std::max(ends + ThumbC[0].width(), ends + ThumbCenter[0].width()));
    mThumbX = ThumbLeft(FPosition, FMax, FPageSize, width(), mThumbW);
}

void TImageScrollBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const int h = height();
    auto centredY = [h](const QImage &picture) { return (h - picture.height()) / 2; };
    DrawIf(painter, QRect(QPoint(0, centredY(BackgroundL)), BackgroundL.size()), BackgroundL);
    DrawIf(painter,
           QRect(QPoint(width() - BackgroundR.width(), centredY(BackgroundR)), BackgroundR.size()),
           BackgroundR);
    DrawIf(painter,
           QRect(BackgroundL.width(), centredY(BackgroundC),
                 width() - BackgroundR.width() - BackgroundL.width(), BackgroundC.height()),
           BackgroundC);
    Layout();
    // Hover is worked out from the real cursor at paint time, so there is no flag to keep; mouse
    // moves only have to ask for a repaint.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // Index into the thumb pictures: 0 idle, 1 under the pointer, 2 dragged. A drag keeps look 2
    // even when the pointer is off the thumb.
    int look = 0;
    if (FDragMode == sbdmThumb)
        look = 2;
    else if (cursor.x() >= mThumbX && cursor.x() <= mThumbX + mThumbW && cursor.y() >= 0 &&
             cursor.y() <= h)
        look = 1;
    const QImage &l = ThumbL[look], &c = ThumbC[look], &r = ThumbR[look], &grip = ThumbCenter[look];
    DrawIf(painter, QRect(QPoint(mThumbX, centredY(l)), l.size()), l);
    DrawIf(painter, QRect(QPoint(mThumbX + mThumbW - r.width(), centredY(r)), r.size()), r);
    DrawIf(painter,
           QRect(mThumbX + l.width(), centredY(c), mThumbW - r.width() - l.width(), c.height()), c);
    DrawIf(painter,
           QRect(QPoint(mThumbX + (mThumbW - grip.width()) / 2, centredY(grip)), grip.size()),
           grip);
}

// Decides between dragging the thumb and paging towards the pointer. No step is made here: paging
// begins with the first timer turn, 55 ms later, and a release stops it.
void TImageScrollBar::mousePressEvent(QMouseEvent *event) {
    Layout();
    const int x = event->position().toPoint().x();
    if (x >= mThumbX && x <= mThumbX + mThumbW)
        FDragMode = sbdmThumb;
    else
        FDragMode = x < mThumbX ? sbdmLeft : sbdmRight;
    // Kept for the whole drag so that the grabbed spot stays under the pointer; with the thumb at
    // 60 and a press at 70 it is 10.
    FDx = x - mThumbX;
    FTimerHelper.stop();
    if (FDragMode == sbdmLeft || FDragMode == sbdmRight)
        FTimerHelper.start();
    QWidget::mousePressEvent(event);
    update();
}

// Steps a quarter of the large change, in whole numbers (10 gives 2), until the thumb reaches the
// pointer. The geometry is computed afresh because the previous step moved the thumb.
void TImageScrollBar::RepeatPaging() {
    Layout();
    const int x = mapFromGlobal(QCursor::pos()).x();
    if (FDragMode == sbdmLeft && x <= mThumbX)
        SetPosition(FPosition - FLargeChange / 4);
    else if (FDragMode == sbdmRight && x > mThumbX + mThumbW)
        SetPosition(FPosition + FLargeChange / 4);
    // The timer goes on even when no step was due, so paging resumes if the held pointer moves
    // further out on the same side.
    if (FDragMode != sbdmNone)
        FTimerHelper.start();
}

void TImageScrollBar::mouseMoveEvent(QMouseEvent *event) {
    // Uses the thumb width cached by the last Layout together with the grab distance from the
    // press.
    if (FDragMode == sbdmThumb)
        SetPosition(
            DragPosition(event->position().toPoint().x(), FDx, width(), mThumbW, FMax, FPageSize));
    QWidget::mouseMoveEvent(event);
    update();
}

void TImageScrollBar::mouseReleaseEvent(QMouseEvent *event) {
    FTimerHelper.stop();
    FDragMode = sbdmNone;
    QWidget::mouseReleaseEvent(event);
    update();
}

// --- position bar

TPosbar::TPosbar(QWidget *parent) : QWidget(parent) { resize(150, 24); }

// Raising the minimum carries the position along, without any of the OnChangePos callbacks; those
// come from the mouse handlers only.
void TPosbar::SetMin(int64_t value) {
    if (value == FMin)
        return;
    FMin = value;
    FPosition = std::max(FPosition, FMin);
    update();
}

void TPosbar::SetMax(int64_t value) {
    if (value == FMax)
        return;
    FMax = value;
    FPosition = std::min(FPosition, FMax);
    update();
}

void TPosbar::SetPosition(int64_t value) {
    value = std::max(std::min(value, FMax), FMin); // upper bound first: Max below Min gives Min
    if (value == FPosition)
        return;
    FPosition = value;
    update();
}

// Limits the mark to the range, then to the end mark, then moves it back to leave the minimum
// size. With the end at 100 and a minimum size of 10, asking for 95 stores 90.
void TPosbar::SetCutBegin(int64_t v) {
    if (v <= FMin)
        v = FMin;
    if (v >= FMax)
        v = FMax;
    if (v >= FCutEnd)
        v = FCutEnd;
    FCutBegin = v;
    if (FCutEnd - FMinCutSize < FCutBegin)
        FCutBegin = FCutEnd - FMinCutSize;
    // During a drag the mouse handlers repaint once the value is written, so a second request is
    // left out here.
    if (FMoving == msNone)
        update();
}

// The mirror of SetCutBegin: the begin mark stays and the end gives way. With the begin at 50 and
// a minimum size of 10, asking for 55 stores 60.
void TPosbar::SetCutEnd(int64_t v) {
    if (v >= FMax)
        v = FMax;
    if (v <= FMin)
        v = FMin;
    if (v <= FCutBegin)
        v = FCutBegin;
    FCutEnd = v;
    if (FCutEnd < FCutBegin + FMinCutSize)
        FCutEnd = FCutBegin + FMinCutSize;
    if (FMoving == msNone)
        update();
}

// The minimum cannot exceed the whole range. When the present cut is too short, its end moves: 20
// to 25 with a new minimum of 10 becomes 20 to 30.
void TPosbar::SetMinCutSize(int64_t value) {
    FMinCutSize = std::min(value, FMax - FMin);
    SetCutEnd(FCutEnd < FCutBegin + FMinCutSize ? FCutBegin + FMinCutSize : FCutEnd);
}

void TPosbar::SetCutMode(bool value) {
    FCutMode = value;
    update();
}

void TPosbar::SetColors(QColor back, QColor fore, QColor border) {
    FBackColor = back;
    FForeColor = fore;
    FBorderColor = border;
    update();
}

// Sets the thickness of the bar, at least 3. The widget grows if it is lower than that but does
// not shrink, so a height taken from a taller thumb picture is kept.
void TPosbar::SetSize(int value) {
    FSize = std::max(3, value);
    if (height() < FSize)
        resize(width(), FSize);
    update();
}

// The widget takes exactly the picture's height, larger or smaller than before; a null picture
// leaves the height alone.
void TPosbar::SetThumbImage(const QImage &picture) {
    FThumbImage = picture;
    if (!picture.isNull())
        resize(width(), picture.height());
    update();
}

void TPosbar::SetCutImages(const QImage &left, const QImage &right) {
    FCutLeftImage = left;
    FCutRightImage = right;
    update();
}

void TPosbar::SetBgImage(const QImage &picture) {
    FBgImage = picture;
    if (picture.height() > height())
        resize(width(), picture.height());
    SetSize(picture.height());
}

int TPosbar::PictureExtent(const QImage &picture) const {
    return VerticalOrientation ? picture.height() : picture.width();
}

// Half a thumb is left free so that a thumb centred on the first value still fits in the widget,
// and in cut mode the left cut picture needs its room too. A thumb of 12 and a cut picture of 8
// give 14. With the bar hidden the track is the whole widget.
int TPosbar::TrackOffset() const {
    if (!BarVisible)
        return 0;
    return PictureExtent(FThumbImage) / 2 + (FCutMode ? PictureExtent(FCutLeftImage) : 0);
}

// What remains after the room at both ends: 150 wide, thumb 12 and two cut pictures of 8 leave
// 122. It must match TrackOffset, or painting and dragging would disagree about the far end.
int TPosbar::TrackLength() const {
    const int extent = VerticalOrientation ? height() : width();
    if (!BarVisible)
        return extent;
    return extent - PictureExtent(FThumbImage) -
           (FCutMode ? PictureExtent(FCutLeftImage) + PictureExtent(FCutRightImage) : 0);
}

// Gives the distance from the start of the track, not a widget coordinate; callers add
// TrackOffset. With Min 100, Max 300 and a track of 122, value 200 gives 61.
int64_t TPosbar::ValueToPixel(int64_t value) const {
    // Max equal to Min: no finite value; everything sits at the track's start.
    const double p =
        static_cast<double>(value - FMin) / static_cast<double>(FMax - FMin) * TrackLength();
    return std::isfinite(p) ? Round64(p) : 0;
}

// The inverse of ValueToPixel, taking a distance along the track: 61 of 122 in a range of 100 to
// 300 gives 200. Pointers beyond either end give Min or Max, and a track of length 0 gives Min.
int64_t TPosbar::PixelToValue(int64_t pixel) const {
    const double v = static_cast<double>(pixel) / TrackLength() * static_cast<double>(FMax - FMin) +
                     static_cast<double>(FMin);
    if (!std::isfinite(v))
        return FMin;
    return std::min(std::max(Round64(v), FMin), FMax);
}

void TPosbar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (VerticalOrientation) {
        PaintVertical(painter);
        return;
    }
    const int offset = TrackOffset();
    const int length = TrackLength();
    const int top = BarVisible ? (height() - FSize) / 2 : 0;
    const int size = BarVisible ? FSize : 0;
    int64_t current = ValueToPixel(FPosition);
    if (!FThumbImage.isNull())
        current = std::clamp<int64_t>(current, 0, length);
    painter.setBrush(FBackColor);
    painter.setPen(FBorderColor);
    if (BarVisible && Style == pbsGauge) {
        // An outlined rectangle covers one pixel more than its given width and height, hence the
        // subtractions of 1 here and below.
        painter.drawRect(offset, top, length - 1, size - 1);
        painter.setBrush(FForeColor);
        painter.setPen(FForeColor);
        // In cut mode the part up to the position is not filled; the fore colour marks the cut
        // range instead.
        if (!FCutMode && current > 0)
            painter.drawRect(offset, top, static_cast<int>(current) - 1, size - 1);
    } else if (BarVisible) {
        painter.drawImage(offset, top, FBgImage);
    }
    // The corners stored here are what Hit tests at the next press, so they have to be the very
    // places the pictures are drawn at. With the bar shown, the pictures hang below it outside the
    // range: a begin at 40 and a picture of 8 put the corner at 32. With it hidden, they sit
    // inside the range, and the corner is at 40.
    if (FCutMode) {
        const int bx = offset + static_cast<int>(ValueToPixel(FCutBegin));
        const int ex = offset + static_cast<int>(ValueToPixel(FCutEnd));
        FLastCutLeft = BarVisible ? QPoint(bx - FCutLeftImage.width(), top + size) : QPoint(bx, 0);
        FLastCutRight =
            BarVisible ? QPoint(ex, top + size) : QPoint(ex - FCutRightImage.width(), 0);
        if (BarVisible && Style == pbsGauge && ex > bx)
            painter.drawRect(bx, top, ex - bx - 1, size - 1);
        if (!FCutLeftImage.isNull())
            painter.drawImage(FLastCutLeft, FCutLeftImage);
        if (!FCutRightImage.isNull())
            painter.drawImage(FLastCutRight, FCutRightImage);
    }
    // Drawn last so that the thumb lies over the bar and the cut pictures.
    if (!FThumbImage.isNull() && BarVisible)
        painter.drawImage(offset + static_cast<int>(current) - FThumbImage.width() / 2,
                          (height() - FThumbImage.height()) / 2, FThumbImage);
}

void StylePlayerPositionBar(TPosbar &bar) {
    // Style is a plain field that asks for no repaint; the setters after it do.
    bar.Style = pbsGauge;
    bar.SetThumbImage(ControlPictures::PositionThumb());
    bar.SetColors(QColor(192, 192, 192), QColor(28, 181, 255), QColor(192, 192, 192));
    bar.SetSize(3);
}

// The horizontal drawing turned by a quarter: track offsets grow upward from the bottom edge.
void TPosbar::PaintVertical(QPainter &painter) {
    // Same quantities as in paintEvent, measured upward. For height 150, offset 14 and length 122,
    // offset 0 lies at y 136 and the far end at y 14.
    const int offset = TrackOffset();
    const int length = TrackLength();
    const int left = BarVisible ? (width() - FSize) / 2 : 0;
    const int size = BarVisible ? FSize : 0;
    const int bottom = height() - offset; // y of track offset 0
    int64_t current = ValueToPixel(FPosition);
    if (!FThumbImage.isNull())
        current = std::clamp<int64_t>(current, 0, length);
    painter.setBrush(FBackColor);
    painter.setPen(FBorderColor);
    if (BarVisible && Style == pbsGauge) {
        painter.drawRect(left, bottom - length, width() - 2 * left - 1, length - 1);
        painter.setBrush(FForeColor);
        painter.setPen(FForeColor);
        // The filled part ends at the bottom and grows up: a current offset of 61 in that example
        // starts at y 75.
        if (!FCutMode && current > 0)
            painter.drawRect(left, bottom - static_cast<int>(current), width() - 2 * left - 1,
                             static_cast<int>(current) - 1);
    } else if (BarVisible) {
        painter.drawImage(left, bottom - length, FBgImage);
    }
    if (FCutMode) {
        // Larger values have smaller y, so a cut that is not empty has by above ey in number, the
        // reverse of the horizontal test.
        const int by = bottom - static_cast<int>(ValueToPixel(FCutBegin));
        const int ey = bottom - static_cast<int>(ValueToPixel(FCutEnd));
        // The pictures stand to the right of the bar. With the bar shown, the begin picture hangs
        // below its mark and the end picture stands above its own, both outside the range; with it
        // hidden they turn inward.
        FLastCutLeft =
            BarVisible ? QPoint(left + size, by) : QPoint(left + size, by - FCutLeftImage.height());
        FLastCutRight = BarVisible ? QPoint(left + size, ey - FCutRightImage.height())
                                   : QPoint(left + size, ey);
        if (BarVisible && Style == pbsGauge && by > ey)
            painter.drawRect(left, ey, width() - 2 * left - 1, by - ey - 1);
        if (!FCutLeftImage.isNull())
            painter.drawImage(FLastCutLeft, FCutLeftImage);
        if (!FCutRightImage.isNull())
            painter.drawImage(FLastCutRight, FCutRightImage);
    }
    if (!FThumbImage.isNull() && BarVisible)
        painter.drawImage((width() - FThumbImage.width()) / 2,
                          bottom - static_cast<int>(current) - FThumbImage.height() / 2,
                          FThumbImage);
}

// Turns a widget point into the distance PixelToValue takes. In a vertical bar of height 150 with
// offset 14, y 75 gives 61.
int64_t TPosbar::PointerOffset(QPoint point) const {
    return VerticalOrientation ? height() - point.y() - TrackOffset() : point.x() - TrackOffset();
}

// Besides testing the picture, this records in FCutDx where it was grabbed, and sets 0 on a miss.
// The edges count as hits. The difference is zero or negative on a hit, and a hidden bar uses its
// absolute value.
bool TPosbar::Hit(const QPoint &corner, const QImage &picture, QPoint point, bool) {
    const bool hit = point.x() >= corner.x() && point.x() <= corner.x() + picture.width() &&
                     point.y() >= corner.y() && point.y() <= corner.y() + picture.height();
    const int grab = VerticalOrientation ? corner.y() - point.y() : corner.x() - point.x();
    FCutDx = hit ? grab : 0;
    if (!BarVisible)
        FCutDx = std::abs(FCutDx);
    return hit;
}

void TPosbar::Fire(const TPositionEvent &event, TMovingState state) {
    if (event)
        event(this, state, FPosition);
}

// Writes the pointer into whatever the press chose and does nothing for msNone. Horizontally with
// a hidden bar, a begin picture at 40 pressed at 43 has FCutDx 3, and 43 - 3 gives 40 again, so
// the mark does not jump.
void TPosbar::WriteDrag(QPoint point) {
    const int64_t q = PointerOffset(point);
    if (FMoving == msProgress)
        SetPosition(PixelToValue(q));
    else if (FMoving == msLeftCut)
        SetCutBegin(PixelToValue(q - FCutDx));
    else if (FMoving == msRightCut)
        SetCutEnd(PixelToValue(q + FCutDx));
}

void TPosbar::mousePressEvent(QMouseEvent *event) {
    QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    OldMousePos = point;
    const bool left = event->button() == Qt::LeftButton;
    // The cut pictures are tried before the track, so pressing one does not move the position. The
    // left picture wins where both overlap.
    if (FCutMode && left && Hit(FLastCutLeft, FCutLeftImage, point, true))
        FMoving = msLeftCut;
    else if (FCutMode && left && Hit(FLastCutRight, FCutRightImage, point, false))
        FMoving = msRightCut;
    else if (!left)
        FMoving = msNone;
    else {
        FMoving = msProgress;
        SetPosition(PixelToValue(PointerOffset(point)));
    }
    // Called for any button; for one other than the left the state is msNone.
    Fire(OnChangePosBegin, FMoving);
}

void TPosbar::mouseMoveEvent(QMouseEvent *event) {
    QWidget::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    // A move event without a change of place gives no callback.
    if (FMoving == msNone || point == OldMousePos)
        return;
    WriteDrag(point);
    OldMousePos = point;
    Fire(OnChangePosMoving, FMoving);
    update();
}

void TPosbar::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // The last point is written while FMoving still tells what is dragged. It is cleared before
    // the callback, so cut marks set from there repaint normally, and the old state is passed on
    // separately.
    WriteDrag(event->position().toPoint());
    const TMovingState was = FMoving;
    FMoving = msNone;
    Fire(OnChangePosEnd, was);
    update();
}

void TPosbar::mouseDoubleClickEvent(QMouseEvent *event) {
    // The press of a double click changes nothing; only the double-click event fires. The base
    // class would run the press handler again.
    event->accept();
    // The release that follows finds msNone: it writes no value but still calls OnChangePosEnd
    // with that state.
    emit doubleClicked();
}

// --- cut bar

// A bar made without pictures still shows its range and can be dragged.
TCutBar::TCutBar(QWidget *parent)
    : QWidget(parent), FCutLeftImage(ControlPictures::CutHandle(true)),
      FCutRightImage(ControlPictures::CutHandle(false)) {
    resize(150, 24);
}

// Run after a bound, a mark or the minimum size changes. Reversed pairs are swapped first because
// std::clamp needs its lower bound not above the upper. Setting Min to 200 on a range of 0 to 100
// gives 100 to 200, and a cut of 20 to 50 then collapses to 100 at both marks.
void TCutBar::Normalise() {
    if (FMin > FMax)
        std::swap(FMin, FMax);
    if (FCutBegin > FCutEnd)
        std::swap(FCutBegin, FCutEnd);
    FCutBegin = std::clamp(FCutBegin, FMin, FMax);
    FCutEnd = std::clamp(FCutEnd, FMin, FMax);
    FMinCutSize = std::min(FMinCutSize, FMax - FMin);
}

void TCutBar::SetMin(int value) {
    if (value == FMin)
        return;
    FMin = value;
    Normalise();
    update();
}

void TCutBar::SetMax(int value) {
    if (value == FMax)
        return;
    FMax = value;
    Normalise();
    update();
}

void TCutBar::SetCutBegin(int value) {
    if (value == FCutBegin)
        return;
    // The end mark stays and the begin gives way: with the end at 50 and a minimum size of 10,
    // asking for 45 stores 40. OnCutChange is not called from here, only from the mouse handlers.
    FCutBegin = std::min(value, FCutEnd - FMinCutSize);
    Normalise();
    if (!Dragging())
        update();
}

void TCutBar::SetCutEnd(int value) {
    if (value == FCutEnd)
        return;
    FCutEnd = std::max(value, FCutBegin + FMinCutSize);
    Normalise();
    if (!Dragging())
        update();
}

// The new minimum acts on the next write of a mark; the marks in place are not spread apart here.
void TCutBar::SetMinCutSize(int value) {
    if (value == FMinCutSize)
        return;
    FMinCutSize = value;
    Normalise();
    if (!Dragging())
        update();
}

void TCutBar::SetColors(QColor back, QColor border) {
    back.setAlpha(255);
    border.setAlpha(255);
    FBackColor = back;
    FBorderColor = border;
    update();
}

void TCutBar::SetCutImages(const QImage &left, const QImage &right) {
    FCutLeftImage = left;
    FCutRightImage = right;
    update();
}

void TCutBar::SetBgImage(const QImage &picture) {
    FBgImage = picture;
    // A null picture takes the old one away but leaves thickness and height as they were.
    if (!picture.isNull()) {
        if (height() < picture.height())
            resize(width(), picture.height());
        FSize = std::max(3, picture.height());
    }
    update();
}

// Half of each handle is kept free, since the handles are centred on their marks: width 150 with
// handles of 12 leaves 138.
int TCutBar::TrackLength() const {
    return width() - FCutRightImage.width() / 2 - FCutLeftImage.width() / 2;
}

int TCutBar::PixelOf(int value) const {
    return Round(static_cast<double>(value - FMin) / (FMax - FMin) * TrackLength());
}

// Painting and pressing both use this, so the left handle is hit where it is drawn.
QPoint TCutBar::LeftHandleCorner() const {
    return {TrackOffset() + PixelOf(FCutBegin) - FCutLeftImage.width() / 2,
            (height() - FCutLeftImage.height()) / 2};
}

void TCutBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const int o = TrackOffset(), l = TrackLength(), t = (height() - FSize) / 2;
    painter.fillRect(rect(), FBackColor);
    const QRect bar(o, t, l, FSize);
    // The border colour fills one pixel beyond the bar on every side. The picture then covers the
    // inside and leaves a frame; without a picture the whole bar shows in the border colour.
    painter.fillRect(bar.adjusted(-1, -1, 1, 1), FBorderColor);
    DrawIf(painter, bar, FBgImage);
    const QPoint right(o + PixelOf(FCutEnd) - FCutRightImage.width() / 2,
                       (height() - FCutRightImage.height()) / 2);
    if (!FCutLeftImage.isNull())
        painter.drawImage(LeftHandleCorner(), FCutLeftImage);
    if (!FCutRightImage.isNull())
        painter.drawImage(right, FCutRightImage);
}

void TCutBar::mousePressEvent(QMouseEvent *event) {
    QWidget::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    OldMousePos = p;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint leftCorner = LeftHandleCorner();
    const QPoint rightCorner(TrackOffset() + PixelOf(FCutEnd) - FCutRightImage.width() / 2,
                             (height() - FCutRightImage.height()) / 2);
    auto hit = [&p](QPoint corner, const QImage &picture) {
        return p.x() >= corner.x() && p.x() <= corner.x() + picture.width() &&
               p.y() >= corner.y() && p.y() <= corner.y() + picture.height();
    };
    if (hit(leftCorner, FCutLeftImage)) {
        FMoving = msLeftCut;
        // Distance from the pointer to the handle's centre, which is the marked place: a handle 12
        // wide at 40 pressed at 43 gives 40 + 6 - 43 = 3. WriteDrag adds it back.
        FCutDx = leftCorner.x() + FCutLeftImage.width() / 2 - p.x();
    } else if (hit(rightCorner, FCutRightImage)) {
        FMoving = msRightCut;
        FCutDx = rightCorner.x() + FCutRightImage.width() / 2 - p.x();
    }
}

// Maps the handle's centre, not the pointer, to a value, so grabbing a handle off its centre does
// not shift the mark. The value is kept in the range before a setter applies the minimum size.
void TCutBar::WriteDrag(int x) {
    const double q = x + FCutDx - TrackOffset();
    const double p = q / TrackLength() * (FMax - FMin) + FMin;
    const int v = std::clamp(std::isnan(p) ? FMin : Round(p), FMin, FMax);
    if (FMoving == msLeftCut)
        SetCutBegin(v);
    else if (FMoving == msRightCut)
        SetCutEnd(v);
}

void TCutBar::mouseMoveEvent(QMouseEvent *event) {
    QWidget::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    if (!Dragging() || p == OldMousePos)
        return;
    WriteDrag(p.x());
    OldMousePos = p;
    if (OnCutChange)
        OnCutChange(this);
    update();
}

void TCutBar::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // Has to come before FMoving is cleared, or the final point would be lost.
    WriteDrag(event->position().toPoint().x());
    FMoving = msNone;
    if (OnCutChange)
        OnCutChange(this);
    update();
}

// --- knob

TZelKnob::TZelKnob(QWidget *parent) : QWidget(parent) { resize(62, 62); }

// Painting happens at once rather than later, so the new angle is on screen before OnChangeAngle
// runs. An unchanged angle stops here, which also ends a callback that writes the same angle back.
void TZelKnob::SetAngle(int value) {
    if (value == FAngle)
        return;
    FAngle = value;
    repaint();
    if (OnChangeAngle)
        OnChangeAngle(this);
}

// Degrees clockwise from the top. On a 62 by 62 knob the pointer at (31, 0) gives 0, at (62, 31)
// 90, at (31, 62) 180 and at (0, 31) 270; the last two come out negative and are raised by 360.
int TZelKnob::AngleFromPointer(int x, int y, int width, int height) {
    double a = std::atan2(height / 2 - y, width / 2 - x) * 180.0 / std::numbers::pi - 90.0;
    if (a < 0)
        a += 360.0;
    return Round(a);
}

void TZelKnob::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Color);
    auto centred = [this](const QImage &picture) {
        return QPoint((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    };
    if (!BitmapBackground.isNull())
        painter.drawImage(centred(BitmapBackground), BitmapBackground);
    if (!BitmapKnob.isNull()) {
        // The rotation must not reach BitmapTop, which is drawn upright after the restore.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate((width() - BitmapKnob.width()) / 2.0,
                          (height() - BitmapKnob.height()) / 2.0);
        // The middle between the first and last pixel index: 19.5 for a picture 40 wide. Moving
        // there, turning and moving back makes the picture turn about its own middle instead of
        // its corner.
        const QPointF centre(BitmapKnob.width() / 2.0 - 0.5, BitmapKnob.height() / 2.0 - 0.5);
        painter.translate(centre);
        painter.rotate(FAngle - 0.8);
        painter.translate(-centre);
        painter.drawImage(0, 0, BitmapKnob);
        painter.restore();
    }
    if (!BitmapTop.isNull())
        painter.drawImage(centred(BitmapTop), BitmapTop);
}

void TZelKnob::mousePressEvent(QMouseEvent *event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // The knob jumps to the pointer on the press itself, without a grab distance.
    SetAngle(AngleFromPointer(p.x(), p.y(), width(), height()));
    FIsMouseDown = true;
}

void TZelKnob::mouseMoveEvent(QMouseEvent *event) {
    QWidget::mouseMoveEvent(event);
    if (!FIsMouseDown)
        return;
    const QPoint p = event->position().toPoint();
    SetAngle(AngleFromPointer(p.x(), p.y(), width(), height()));
}

void TZelKnob::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // Releasing any button ends the drag, but only the left one writes a last angle.
    FIsMouseDown = false;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    SetAngle(AngleFromPointer(p.x(), p.y(), width(), height()));
}
