/*
 * Paints the strip and turns mouse input on it into new key-frame times. Each paint that shows
 * markers stores their rectangles in FKeyFrameRects; the mouse handlers use these for hit tests
 * and as drag limits, so they work with the state last painted. Press, move and release all go
 * through handleDrag, which hands a dragged marker to moveActiveKeyFrame and then reports the
 * mouse position with ChangeKeyFrame. Painting and dragging both take the show lock before they
 * touch the key frames.
 */
#include "slideeditor/KeyFrameBrowser.h"

#include "engine/show/KeyFrames.h"
#include "engine/show/SlideContainer.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Scales a length in ms to pixels: 250 ms of a 1000 ms span on a 600 pixel track gives 150. An
// empty or negative span gives 0, which also avoids a division by zero.
int zoneWidth(int offsetMs, int spanMs, int trackWidth) {
    if (spanMs <= 0)
        return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(offsetMs) / spanMs * trackWidth));
}

} // namespace

// Without mouse tracking Qt sends moves only while a button is down, and the hand cursor over a
// marker would not appear.
TKeyFrameBrowser::TKeyFrameBrowser(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }

void TKeyFrameBrowser::SetStartTime(int Ms) {
    FStartTime = Ms;
    update();
}

void TKeyFrameBrowser::SetEndTime(int Ms) {
    FEndTime = Ms;
    update();
}

void TKeyFrameBrowser::SetOffsetLeftTime(int Ms) {
    FOffsetLeftTime = Ms;
    update();
}

void TKeyFrameBrowser::SetOffsetRightTime(int Ms) {
    FOffsetRightTime = Ms;
    update();
}

// Only the pointer is kept, so the key frames must stay alive until another set or null is put
// here.
void TKeyFrameBrowser::SetKeyFrames(TKeyFrames *Value) {
    FKeyFrames = Value;
    update();
}

void TKeyFrameBrowser::SetShowKeyFrames(bool Value) {
    FShowKeyFrames = Value;
    update();
}

// The picture's size is also the size of each marker's hit rectangle and fixes where a marker's
// centre lies.
void TKeyFrameBrowser::SetImageKeyFrame(const QImage &Picture) {
    FImageKeyFrame = Picture.copy();
    update();
}

void TKeyFrameBrowser::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const TKeyFrameTrack track = SliderRect();
    painter.fillRect(QRect(track.Left, track.Top, track.Width(), track.Bottom - track.Top),
                     BgColor);
    painter.setPen(BgBorderColor);
    // One less in each direction, because drawRect with a one-pixel pen covers one pixel more than
    // the given width and height.
    painter.drawRect(QRect(track.Left, track.Top, track.Width() - 1, track.Bottom - track.Top - 1));
    paintZones(painter, track);
    paintRuler(painter, track);
    paintMarkers(painter, track);
}

void TKeyFrameBrowser::paintZones(QPainter &painter, const TKeyFrameTrack &track) {
    const int span = FEndTime - FStartTime;
    const int top = track.Top + 1, height = track.Bottom - track.Top - 2;
    // Each zone fades from BgColorGradient at the track's end to BgColor inwards, between the
    // upper and lower border lines.
    if (const int left = zoneWidth(FOffsetLeftTime, span, track.Width()); left > 0) {
        QLinearGradient gradient(track.Left, 0, track.Left + left, 0);
        gradient.setColorAt(0, BgColorGradient);
        gradient.setColorAt(1, BgColor);
        painter.fillRect(QRect(track.Left, top, left, height), gradient);
    }
    if (const int right = zoneWidth(FOffsetRightTime, span, track.Width()); right > 0) {
        QLinearGradient gradient(track.Right - right, 0, track.Right, 0);
        gradient.setColorAt(0, BgColor);
        gradient.setColorAt(1, BgColorGradient);
        painter.fillRect(QRect(track.Right - right, top, right, height), gradient);
    }
}

void TKeyFrameBrowser::paintRuler(QPainter &painter, const TKeyFrameTrack &track) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(7);
    painter.setFont(font);
    painter.setPen(ColorLines);
    const QFontMetrics metrics(font);
    for (const TRulerMark &mark : RulerMarks(track, FEndTime - FStartTime)) {
        const int length = mark.Minor ? 4 : 8;
        painter.drawLine(mark.X, track.Top - 1, mark.X, track.Top - length);
        painter.drawLine(mark.X, track.Bottom + 1, mark.X, track.Bottom + length);
        if (mark.Minor)
            continue;
        const QString label = QString::fromStdString(RulerLabel(mark.Ms));
        const int labelWidth = metrics.horizontalAdvance(label);
        // Centred on the tick but pushed back inside the widget. The inner max keeps the upper
        // limit from falling below 0 when the label is wider than the strip, which std::clamp does
        // not allow.
        const int x = std::clamp(mark.X - labelWidth / 2, 0, std::max(0, width() - labelWidth));
        // The label stands above its tick, never across it.
        const int baseline = std::max(metrics.ascent(), track.Top - length - 2 - metrics.descent());
        painter.drawText(x, baseline, label);
    }
}

void TKeyFrameBrowser::paintMarkers(QPainter &painter, const TKeyFrameTrack &track) {
    if (!FShowKeyFrames || FKeyFrames == nullptr)
        return;
    auto lock = LockShow(FSlideShow);
    const int markerWidth = FImageKeyFrame.width(), markerHeight = FImageKeyFrame.height();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // One rectangle for each key frame, so that an index found by HitKeyFrame is also the key
    // frame's index.
    FKeyFrameRects.assign(FKeyFrames->Count(), QRect());
    for (int i = 0; i < FKeyFrames->Count(); ++i) {
        const int x = MarkerLeft(i, FKeyFrames->GetItems(i)->time, track, markerWidth);
        const int y = track.Bottom - 1;
        painter.drawImage(x, y, FImageKeyFrame);
        painter.drawText(QRect(x, track.Bottom + 4, markerWidth, markerHeight - 6), Qt::AlignCenter,
                         QString::number(i + 1));
        FKeyFrameRects[i] = QRect(x, y, markerWidth, markerHeight);
    }
}

void TKeyFrameBrowser::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    FActiveKeyFrame = HitKeyFrame(FKeyFrameRects, point);
    // Keeps the grabbed point under the mouse, so the marker does not jump to centre itself there.
    if (FActiveKeyFrame >= 0)
        FMouseDx = point.x() - FKeyFrameRects[FActiveKeyFrame].left();
    FMouseDown = true;
    // Lets BeginChangeKeyFrame be sent once more for this new drag.
    FBeginChangeCalling = false;
    handleDrag(point.x());
}

void TKeyFrameBrowser::mouseMoveEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    if (FMouseDown) {
        handleDrag(point.x());
        return;
    }
    setCursor(HitKeyFrame(FKeyFrameRects, point) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TKeyFrameBrowser::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !FMouseDown)
        return;
    // The final position is applied before the drag ends. FActiveKeyFrame keeps its value
    // afterwards.
    handleDrag(event->position().toPoint().x());
    FMouseDown = false;
}

void TKeyFrameBrowser::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click starts no drag; the marker under it stays active.
    FActiveKeyFrame = HitKeyFrame(FKeyFrameRects, event->position().toPoint());
    emit DblClick(this);
}

void TKeyFrameBrowser::handleDrag(int x) {
    const TKeyFrameTrack track = SliderRect();
    // Key frame 0 always starts the layer.
    if (FActiveKeyFrame > 0)
        moveActiveKeyFrame(x, track);
    // A positive width is needed for the division and for valid clamp limits; otherwise the old
    // position stays. On a track from 8 to 608, x = 158 gives 0.25.
    if (track.Width() > 0)
        FMousePosition =
            static_cast<float>(std::clamp(x, track.Left, track.Right) - track.Left) / track.Width();
    emit ChangeKeyFrame(this);
}

// Needs FActiveKeyFrame above 0, as handleDrag ensures, because the marker before it is read
// without a check.
void TKeyFrameBrowser::moveActiveKeyFrame(int x, const TKeyFrameTrack &track) {
    const int count = static_cast<int>(FKeyFrameRects.size());
    if (FActiveKeyFrame >= count || track.Width() <= 0)
        return;
    TMarkerNeighbours neighbours;
    neighbours.PreviousLeft = FKeyFrameRects[FActiveKeyFrame - 1].left();
    // The last marker has no next neighbour and is held back only by the track's end.
    if (FActiveKeyFrame + 1 < count)
        neighbours.NextLeft = FKeyFrameRects[FActiveKeyFrame + 1].left();
    const int centre = DragMarkerCentre(x, FMouseDx, FImageKeyFrame.width(), track, neighbours);
    if (FKeyFrames == nullptr || FSlideShow == nullptr)
        return;
    auto lock = LockShow(FSlideShow);
    // Checked again under the lock, since the rectangles date from the last paint and the list may
    // have become shorter.
    if (FActiveKeyFrame >= FKeyFrames->Count())
        return;
    TKeyFrame *frame = FKeyFrames->GetItems(FActiveKeyFrame);
    // The pixel position becomes a fraction of the track: centre 308 on a track from 8 to 608
    // gives 0.5.
    const double time = static_cast<double>(centre - track.Left) / track.Width();
    if (time == frame->time)
        return;
    // Sent while the old time is still in place. The frame is written right afterwards, so a
    // directly connected slot must not remove it.
    if (!FBeginChangeCalling) {
        FBeginChangeCalling = true;
        emit BeginChangeKeyFrame(this);
    }
    frame->time = time;
    update();
}
