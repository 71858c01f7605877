/*
 * Draws the time-line view and routes mouse input to its bands. The block builds a fixed set of
 * layers, each with its own top, and they read scale, scroll position and time back from it.
 * Resize refreshes what the layers cache, namely the ruler range and the visible slides and
 * tracks, so it has to run after a change of size, scale or scroll and before the next Paint. A
 * press selects one layer, which then receives the moves and the release until the gesture ends.
 * Screen x is time in seconds times PixelsPerSecond, less the scroll position, plus the panel
 * width.
 */
#include "TimeLineBlock.h"

#include "DragState.h"
#include "TimeLine.h"
#include "TimeLineRules.h"

#include "engine/base/Numbers.h"
#include "widgets/ImageButton.h"
#include "widgets/PositionControls.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

// --- base layer

void TTimeLineLayer::PaintPanel(TBitmap32 &buffer) {
    const int h = GetHeight();
    buffer.FillRectS({0, FTop, TimeLinePanelWidth, FTop + h}, ColorLeftPanel);
    buffer.FillRectS({TimeLinePanelWidth - 1, FTop, TimeLinePanelWidth, FTop + h}, ColorBorder);
    if (Icon != nullptr && !Icon->Empty())
        Icon->DrawTo(buffer, (TimeLinePanelWidth - Icon->Width()) / 2,
                     FTop + (h - Icon->Height()) / 2);
}

void TTimeLineLayer::Paint(TBitmap32 &buffer) {
    const int h = GetHeight();
    buffer.FillRectS({0, FTop, buffer.Width() + 1, FTop + h}, ColorBg);
    buffer.FillRectS({0, FTop, buffer.Width(), FTop + 1}, ColorBorder);
    buffer.FillRectS({0, FTop + h - 1, buffer.Width(), FTop + h}, ColorBorder);
    PaintPanel(buffer);
}

// The bottom row is excluded, so a layer that keeps the default height of 0 is hit nowhere by this
// test.
bool TTimeLineLayer::HitTest(int x, int y) {
    return x > TimeLinePanelWidth && y >= FTop && y < FTop + GetHeight();
}

// --- ruler

void TTimeLineLayerTime::UpdateRange() {
    const TRulerRange r = RulerRangeFor(FParent->Scale());
    RangeInMs = r.RangeInMs;
    RangeCountMaxDiv = r.RangeCountMaxDiv;
    RangeCountMinDiv = r.RangeCountMinDiv;
}

void TTimeLineLayerTime::Paint(TBitmap32 &buffer) {
    TTimeLineLayer::Paint(buffer);
    const int s = FParent->ScrollPos();
    const int r = FTop + 37;
    // Pixel widths of a labelled interval, of its larger parts and of its smaller parts. With 1000
    // ms, scale 1, one larger and four smaller divisions, c = 32, e = 16 and f = 3.2.
    const float c = RangeInMs / 1000.0f * 32.0f * FParent->Scale();
    const float e = c / (RangeCountMaxDiv + 1), f = e / (RangeCountMinDiv + 1);
    const int width = FParent->Control()->width();
    // Ticks end 8 pixels above the band's bottom, so a from of 18, 17 or 13 gives a height of 10,
    // 9 or 5.
    auto tick = [&](double x, int from, TColor32 color) {
        const int xi = Round(x);
        buffer.FillRectS({xi, r - from, xi + 1, r - 8}, color);
    };
    QImage view = buffer.View();
    QPainter painter(&view);
    painter.setFont(FParent->Control()->font());
    painter.setPen(QColor::fromRgba(ColorLines));
    const QFontMetrics fm(painter.font());
    // Starts at the last labelled mark at or before the left edge, because its smaller ticks can
    // still be in view. With s = 100 and c = 32, m starts at 3 and x is 42, just under the panel.
    for (int64_t m = static_cast<int64_t>(s / c);; ++m) {
        const double x = c * m - s + TimeLinePanelWidth;
        if (x >= width)
            break;
        tick(x, 18, ColorLines);
        const int64_t index = Round64((x - TimeLinePanelWidth + s) / c);
        if (index != 0) {
            const QString label = RulerLabel(RangeInMs * index, RangeInMs);
            const int w = fm.horizontalAdvance(label);
            painter.drawText(Round(x - w / 2.0), r - 18 - fm.descent(), label);
        }
        for (int i = 1; i <= RangeCountMinDiv; ++i)
            tick(x + f * i, 13, ColorMiniLines);
        for (int j = 1; j <= RangeCountMaxDiv; ++j) {
            tick(x + e * j, 17, ColorMiniLines);
            for (int i = 1; i <= RangeCountMinDiv; ++i)
                tick(x + e * j + f * i, 13, ColorMiniLines);
        }
    }
    // The painter has to finish before the buffer is written directly again. The panel is painted
    // a second time because ticks and labels of the first mark can reach into it.
    painter.end();
    PaintPanel(buffer);
}

// --- scroll strip

void TTimeLineLayerScroll::Paint(TBitmap32 &buffer) {
    const int left = FParent->Control()->ScrollMinMarginsLeft - 88;
    buffer.FillRectS({left, FTop, buffer.Width() + 1, FTop + 33}, ColorBg);
    buffer.FillRectS({std::max(0, left), FTop, buffer.Width(), FTop + 1}, ColorBorder);
}

// --- play-head

QRect TTimeLineLayerThumb::GetThumbRect() {
    const TBitmap32 *left = ThumbDrawer.NormalDrawer.BitmapLeft;
    // Without a bitmap the result is an empty rectangle at -1: it contains no point, and Paint
    // finds its middle left of the panel and draws nothing.
    if (left == nullptr || left->Empty())
        return QRect(QPoint(-1, -1), QPoint(-2, -2));
    // Middle of the play-head on screen: 5000 ms at scale 1 and scroll 100 gives 160 - 100 + 46 =
    // 106.
    const int b = Round(FParent->TimePosition() / 1000.0 * FParent->PixelsPerSecond()) -
                  FParent->ScrollPos() + TimeLinePanelWidth;
    const int w = left->Width(), h = left->Height();
    return QRect(b - w / 2, 19, w, h);
}

bool TTimeLineLayerThumb::HitTest(int x, int y) {
    return x >= TimeLinePanelWidth && x < FParent->Control()->width() && y >= 0 && y < 37;
}

void TTimeLineLayerThumb::Paint(TBitmap32 &buffer) {
    if (FParent->Control()->FrameList().Count() == 0)
        return;
    const QRect r = GetThumbRect();
    if (r.left() + r.width() / 2 < TimeLinePanelWidth)
        return; // the panel clips it
    const int state = FIsMoving ? 2 : r.contains(FParent->Control()->CursorPos()) ? 1 : 0;
    ThumbDrawer.Draw(R32(r), buffer, state);
}

void TTimeLineLayerThumb::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) {
    TTimeLine &c = *FParent->Control();
    if ((shift & ssDouble) || c.FrameList().Count() == 0)
        return;
    // Set before the calls below: MouseMove changes the time only while it is true, and
    // SetTimePosition does not scroll the view during a drag.
    FIsMoving = true;
    const QRect r = GetThumbRect();
    // Keeps the grab point: a press 3 pixels right of the middle stores 3, which MouseMove
    // subtracts so that the play-head does not jump. A press beside it stores 0 and centres the
    // play-head there.
    FMovingDx = r.contains(x, y) ? x - r.left() - r.width() / 2 : 0;
    c.Owner().OnBeginChangeTime(c);
    MouseMove(shift, x, y);
    (void)button;
}

void TTimeLineLayerThumb::MouseMove(TShiftState, int x, int) {
    TTimeLine &c = *FParent->Control();
    c.setCursor(Qt::PointingHandCursor);
    if (!FIsMoving)
        return;
    x = std::max(std::min(x, c.width()), TimeLinePanelWidth);
    // Inverse of GetThumbRect: x = 206 with no scroll or grab offset is 160 pixels, so 5000 ms at
    // scale 1.
    FParent->SetTimePosition(Round64((x + FParent->ScrollPos() - FMovingDx - TimeLinePanelWidth) /
                                     FParent->PixelsPerSecond() * 1000.0));
    c.Owner().OnMoveChangeTime(c);
}

void TTimeLineLayerThumb::MouseUp(Qt::MouseButton, TShiftState shift, int x, int y) {
    TTimeLine &c = *FParent->Control();
    // The last move is applied while FIsMoving still holds, so the owner gets the final time
    // before the end event.
    if (FIsMoving) {
        MouseMove(shift, x, y);
        c.Owner().OnEndChangeTime(c);
    }
    FIsMoving = false;
    FMovingDx = 0;
}

// --- hint bubble

void TTimeLineLayerMessages::ShowHint(int x, int y) {
    FStartPos = QPoint(x, y);
    FShowing = !Text.isEmpty();
}

void TTimeLineLayerMessages::HideHint() {
    Text.clear();
    Align = Qt::AlignRight;
    FShowing = false;
    FStartPos = QPoint(-1, -1);
}

void TTimeLineLayerMessages::Paint(TBitmap32 &buffer) {
    if (!FShowing)
        return;
    const QFontMetrics fm(FParent->Control()->font());
    const int w = fm.horizontalAdvance(Text), h = fm.height();
    const int x = FStartPos.x(), y = FStartPos.y();
    // The anchor lies on the bubble's bottom edge, and Align picks how the bubble sits around x.
    // For a text 60 wide and 14 high at (200, 100), right alignment spans x 132 to 200 and y 82 to
    // 100.
    QRect r;
    if (Align & Qt::AlignLeft)
        r = QRect(QPoint(x, y - h - 4), QPoint(x + w + 8, y));
    else if (Align & Qt::AlignHCenter)
        r = QRect(QPoint(x - w / 2 - 4, y - h - 4), QPoint(x + w / 2 + 4, y));
    else
        r = QRect(QPoint(x - w - 8, y - h - 4), QPoint(x, y));
    buffer.FillRectS(R32(r), 0xFF000000);
    buffer.FillRectS(R32(r.adjusted(1, 1, -1, -1)), 0xFFFFFFF0);
    DrawText32(buffer, r.adjusted(4, 2, 0, 0), Text, FParent->Control()->font(), Qt::black,
               Qt::AlignLeft | Qt::AlignTop, true);
}

// --- block

TTimeLineBlock::TTimeLineBlock(TTimeLine *parent) : FControl(parent) {
    // The layers' constructors store this pointer without using it, as the block is not complete
    // yet. The two track layers also keep pointers to the parent's lists, which must stay alive as
    // long as the layers use them.
    LayerTime = std::make_unique<TTimeLineLayerTime>(this, 0);
    LayerSlides = std::make_unique<TTimeLineLayerSlides>(this, 40);
    LayerMusic = std::make_unique<TTimeLineLayerTracks>(this, 141, &parent->TrackList(), false);
    LayerRecords =
        std::make_unique<TTimeLineLayerTracks>(this, 167, &parent->RecordsTrackList(), true);
    LayerScroll = std::make_unique<TTimeLineLayerScroll>(this, 197);
    LayerThumb = std::make_unique<TTimeLineLayerThumb>(this, 0);
    LayerMessages = std::make_unique<TTimeLineLayerMessages>(this, 0);
}

int TTimeLineBlock::ScrollPos() const { return FControl->ScrollBar()->Position(); }
void TTimeLineBlock::SetScrollPos(int value) { FControl->ScrollBar()->SetPosition(value); }

int TTimeLineBlock::GetHeigth() { return 37 + 98 + 27 + 27 + 9; }

int TTimeLineBlock::GetWidth() {
    return std::max({LayerSlides->GetWidth(), LayerMusic->GetWidth(), LayerRecords->GetWidth()});
}

void TTimeLineBlock::Resize() {
    LayerTime->UpdateRange();
    LayerSlides->UpdateVisibleSlides();
    LayerMusic->UpdateVisibleTracks();
    LayerRecords->UpdateVisibleTracks();
}

void TTimeLineBlock::Paint(TBitmap32 &buffer) {
    // The order decides what covers what: the drop markers follow all the bands, the play-head
    // goes over them, and the hint bubble is on top.
    buffer.Clear(BgColor);
    LayerTime->Paint(buffer);
    LayerMusic->Paint(buffer);
    LayerRecords->Paint(buffer);
    LayerScroll->Paint(buffer);
    LayerSlides->Paint(buffer);
    LayerMusic->DrawDropMarker(buffer);
    LayerRecords->DrawDropMarker(buffer);
    LayerThumb->Paint(buffer);
    LayerMessages->Paint(buffer);
}

void TTimeLineBlock::SetScale(float value) {
    if (value == FScale)
        return;
    FScale = ClampScale(value);
    FControl->InvalidateComponent(true);
    // FScale is the clamped value by now, so the buttons and the label follow the scale in effect,
    // not the one asked for; 0.5 reads 50%.
    if (FControl->ButtonScaleDown() != nullptr)
        FControl->ButtonScaleDown()->setEnabled(FScale > 0.051f);
    if (FControl->ButtonScaleUp() != nullptr)
        FControl->ButtonScaleUp()->setEnabled(FScale < 19.999f);
    if (FControl->LabelScaleValue != nullptr)
        FControl->LabelScaleValue->setText(QString::number(Round(FScale * 100.0)) + '%');
}

void TTimeLineBlock::ScaleUp() {
    const float old = FScale;
    SetScale(NextScaleUp(old));
    // The scroll position is in pixels, so it grows with the scale to keep the same time at the
    // left edge: 300 at scale 1 becomes 450 at 1.5.
    if (FScale != old)
        SetScrollPos(Round(static_cast<double>(FScale) / old * ScrollPos()));
}

void TTimeLineBlock::ScaleDown() {
    const float old = FScale;
    SetScale(NextScaleDown(old));
    if (FScale != old)
        SetScrollPos(Round(ScrollPos() / (static_cast<double>(old) / FScale)));
}

void TTimeLineBlock::SetTimePosition(int64_t value) {
    if (value == FTimePosition)
        return;
    FTimePosition = value;
    if (FControl->Mode() == tlmTimeLine) {
        const QRect r = LayerThumb->GetThumbRect();
        const int right = r.left() + r.width();
        const int w = FControl->width();
        // Follows a time that runs off the right edge by bringing the play-head's right side to
        // mid-control: width 800, right 810 and scroll 0 give a scroll of 410. Resize then
        // refreshes the visible lists for the new position.
        if (right > w && !LayerThumb->IsMoving()) {
            SetScrollPos(ScrollPos() + right - (w - w / 2));
            FControl->Resize();
        }
        FControl->InvalidateComponent(true);
    }
}

void TTimeLineBlock::MoveToFrame(int index) {
    const int n = FControl->FrameList().Count();
    if (n == 0)
        return;
    index = std::min(index, n - 1);
    const QRect r = LayerSlides->GetSlideRect(index);
    const int s = ScrollPos(), v = FControl->width() - TimeLinePanelWidth;
    if (index == n - 1) {
        SetScrollPos(LayerSlides->GetWidth() - FControl->width());
    } else if (s + v < r.left()) {
        // Lines up the slide's right edge with the view's, or its left edge if the slide is wider
        // than the view: left 1000, width 100 and v 754 give 346, while width 900 gives 1000.
        SetScrollPos(r.left() + std::min(r.width(), v) - v);
    } else if (r.left() < s) {
        SetScrollPos(r.left());
    }
}

void TTimeLineBlock::MoveToTrack(int index, bool isRecord) {
    TTimeLineLayerTracks &lane = isRecord ? *LayerRecords : *LayerMusic;
    if (lane.Tracks == nullptr || lane.Tracks->Count() == 0)
        return;
    const QRect r = lane.GetTrackRect(index);
    const int s = ScrollPos(), v = FControl->width() - TimeLinePanelWidth;
    if (s + v < r.left())
        SetScrollPos(r.left() + std::min(r.width(), v) - v - 40);
    else if (r.left() < s)
        SetScrollPos(r.left() - 40);
}

void TTimeLineBlock::FrameSelected(int index, bool moveToFrame) {
    LayerSlides->LastShiftIndex = index;
    if (moveToFrame)
        MoveToFrame(index);
}

void TTimeLineBlock::MusicSelected(int index) { MoveToTrack(index, false); }

void TTimeLineBlock::SelectRecord(int index) {
    TTrackList &tracks = FControl->RecordsTrackList();
    if (tracks.Count() == 0)
        return;
    // The empty test above has to come first, since std::clamp needs an upper bound that is not
    // below the lower one.
    index = std::clamp(index, 0, tracks.Count() - 1);
    FControl->DeselectAll(-1);
    tracks.GetItem(index)->SetSelect(true);
    MoveToTrack(index, true);
}

void TTimeLineBlock::SetIsMoving(TTimeLineLayer *sender, TMovingMode mode) {
    if (mode == MovingMode)
        return;
    TTimeLine &c = *FControl;
    MovingMode = mode;
    TFormTimeLineMoving &window =
        ShowDragState(c, mode, mode == mmTrack ? Qt::PointingHandCursor : Qt::DragMoveCursor);
    if (mode != mmFrameFromComponent && mode != mmTrack)
        return;
    // The picture has to be drawn before TakePictureSize measures it. For a track drag, a sender
    // that is not a track layer leaves the picture as it was.
    if (mode == mmFrameFromComponent)
        LayerSlides->PrepareMovingPicture(window.Image32);
    else if (auto *lane = dynamic_cast<TTimeLineLayerTracks *>(sender))
        lane->PrepareMovingPicture(window.Image32);
    window.TakePictureSize();
    window.ParentForm = c.window();
    window.show();
}

int TTimeLineBlock::GetMovingFrameIndex() {
    const int d = LayerSlides->GetMovingVisibleIndex();
    const auto &visible = LayerSlides->VisibleSlides();
    // Turns a place in the visible list into a slide index. With slides 4 to 7 in view, d = 2
    // gives 6, and d = 4, past the last one, gives 8.
    if (d < 0)
        return -1;
    if (d < static_cast<int>(visible.size()))
        return visible[d].Index;
    return visible.empty() ? 0 : visible.back().Index + 1;
}

void TTimeLineBlock::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) {
    // A press during a gesture, such as one with a second button, first ends the gesture under
    // way.
    if (FActiveLayer != nullptr)
        MouseUp(button, shift, x, y);
    // The first hit wins. The two track bands overlap by one row: y = 167 lies in both and goes to
    // the music.
    for (TTimeLineLayer *layer : {static_cast<TTimeLineLayer *>(LayerSlides.get()),
                                  static_cast<TTimeLineLayer *>(LayerMusic.get()),
                                  static_cast<TTimeLineLayer *>(LayerRecords.get()),
                                  static_cast<TTimeLineLayer *>(LayerThumb.get())}) {
        if (layer->HitTest(x, y)) {
            FActiveLayer = layer;
            break;
        }
    }
    if (FActiveLayer == nullptr)
        return;
    FMouseDown = true;
    FActiveLayer->MouseDown(button, shift, x, y);
    // A double-click ends at once, without waiting for the release. The layer is tested again
    // because its handler may have ended the gesture already.
    if ((shift & ssDouble) && FActiveLayer != nullptr)
        MouseUp(button, shift, x, y);
}

void TTimeLineBlock::MouseMove(TShiftState shift, int x, int y) {
    if (FActiveLayer != nullptr) {
        FActiveLayer->MouseMove(shift, x, y);
    } else {
        TTimeLineLayer *hit = nullptr;
        for (TTimeLineLayer *layer : {static_cast<TTimeLineLayer *>(LayerSlides.get()),
                                      static_cast<TTimeLineLayer *>(LayerMusic.get()),
                                      static_cast<TTimeLineLayer *>(LayerRecords.get()),
                                      static_cast<TTimeLineLayer *>(LayerThumb.get())})
            if (layer->HitTest(x, y)) {
                hit = layer;
                break;
            }
        // Over the ruler or outside the layers the hint tag is reset. The cursor is reset only
        // when no layer is hit, since the play-head layer sets its own.
        if (hit != LayerSlides.get() && hit != LayerMusic.get() && hit != LayerRecords.get()) {
            FControl->CursorDragTag = 0;
            if (hit == nullptr)
                FControl->unsetCursor();
        }
        if (hit != nullptr)
            hit->MouseMove(shift, x, y);
    }
    FControl->UpdateHint();
}

void TTimeLineBlock::MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) {
    TTimeLineLayer *layer = FActiveLayer;
    // The state is cleared before the layer is called, so a nested MouseUp from its handler finds
    // no active layer.
    FActiveLayer = nullptr;
    FMouseDown = false;
    if (layer != nullptr)
        layer->MouseUp(button, shift, x, y);
}
