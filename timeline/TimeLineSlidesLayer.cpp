// The slides band of the time line: one bar per cell, its width following the slide's length,
// with the transition drawn as an icon on the joint to the next bar.
#include "TimeLine.h"
#include "TimeLineBlock.h"
#include "TimeLineRules.h"

#include "engine/base/Numbers.h"

#include <QCursor>

#include <algorithm>

// Lays out, draws and handles the mouse for the row of slide bars. UpdateVisibleSlides turns slide
// times into screen rectangles in FVisibleSlides; hit tests, painting, dragging and the editor
// read that list, so it must be rebuilt when times, zoom or scroll change. MouseDown stores what
// was hit in FLastHitTestInfo, MouseMove and the drag picture work from it, and MouseUp finishes
// the action and clears it. Visible indexes point into FVisibleSlides, slide indexes into the
// frame list, and the two can differ once the strip is scrolled.
double TTimeLineLayerSlides::BarTime(int i) {
    const TFrameList &list = FParent->Control()->FrameList();
    const int n = list.Count();
    const TFrame *frame = list.GetItem(i);
    if (frame == nullptr)
        return 0;
    // A transition is shared by the two slides it joins, so each bar gives up half of it. A 5000
    // ms slide with a 2000 ms transition before it and a 1000 ms one of its own gets 5000 - 1000 -
    // 500 = 3500 ms.
    double t = frame->Duration();
    if (i > 0)
        t -= list.GetItem(i - 1)->EffectDuration() / 2.0;
    // The last slide keeps its whole tail, as there is no next bar to share its transition with.
    if (i < n - 1)
        t -= frame->EffectDuration() / 2.0;
    return t;
}

// Stays fractional so that callers can add up many bars without piling up rounding errors. 3500 ms
// at 40 pixels per second is 140 pixels.
double TTimeLineLayerSlides::BarWidth(int i) {
    return static_cast<float>(BarTime(i) / 1000.0 * FParent->PixelsPerSecond());
}

// The bars are summed first and rounded once. Half the transition canvas is added because the last
// transition is centred on the end of the last bar and sticks out past it.
int TTimeLineLayerSlides::GetWidth() {
    double sum = 0;
    for (int i = 0; i < FParent->Control()->FrameList().Count(); ++i)
        sum += BarWidth(i);
    const TBitmap32 *canvas = TransitionDrawer.NormalDrawer.BitmapLeft;
    return Round(sum) + (canvas != nullptr ? canvas->Width() / 2 : 0) + 186;
}

// Gives the bar's place along the whole strip, without the scroll offset and panel width that
// UpdateVisibleSlides works in, so it is not a screen rectangle. An index past the end means the
// last slide.
QRect TTimeLineLayerSlides::GetSlideRect(int index) {
    const int n = FParent->Control()->FrameList().Count();
    if (n == 0)
        return QRect();
    index = std::min(index, n - 1);
    double left = 0;
    for (int i = 0; i < index; ++i)
        left += BarWidth(i);
    const int l = Round(left);
    return QRect(l, FTop, Round(l + BarWidth(index)) - l, GetHeight());
}

// Shrinks r to the proportions of the transition canvas and centres it on the axis that has room
// to spare. With a square canvas, a 40 x 60 area becomes 40 x 40, moved down by 10. Without a
// canvas r comes back unchanged.
QRect TTimeLineLayerSlides::FitTransition(QRect r) {
    const TBitmap32 *canvas = TransitionDrawer.NormalDrawer.BitmapLeft;
    if (canvas == nullptr || canvas->Empty() || r.width() <= 0)
        return r;
    const double aspect = static_cast<double>(canvas->Width()) / canvas->Height();
    if (aspect > static_cast<double>(r.width()) / r.height()) {
        const int h = Round(r.width() / aspect);
        return QRect(r.left(), r.top() + (r.height() - h) / 2, r.width(), h);
    }
    const int w = Round(r.height() * aspect);
    return QRect(r.left() + (r.width() - w) / 2, r.top(), w, r.height());
}

// Walks all slides from the left, since a bar's start is the sum of the widths before it. b is
// that running position in strip pixels; screen positions subtract the scroll and add the panel
// width.
void TTimeLineLayerSlides::UpdateVisibleSlides() {
    FVisibleSlides.clear();
    const TFrameList &list = FParent->Control()->FrameList();
    const int s = FParent->ScrollPos(), cw = FParent->Control()->width();
    double b = 0;
    int beyond = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const double width = BarWidth(i);
        const double start = b;
        b += width;
        // The first bar that starts beyond the right edge is still stored, because the transition
        // of the bar before it is worked out from it; the second one ends the walk.
        if (start - s > cw && ++beyond >= 2)
            break;
        // A bar is dropped once its end lies more than its own width to the left of the scroll
        // position, so some bars that are already out of sight stay in the list.
        if (start + 2 * width < s)
            continue;
        TSlideDrawInfo info;
        info.Index = i;
        const int left = Round(start - s + TimeLinePanelWidth);
        info.Rect = QRect(left, FTop, Round(left + width) - left, GetHeight());
        info.TransitionRect = info.Rect;
        // A transition can be sized only when the next bar is known, so each bar fills in the icon
        // of the one stored before it. The icon is centred on the joint and reaches at most 29
        // pixels to either side, without passing the middle of either bar. If the earlier bar is
        // 50 wide and this one 80, the halves are 25 and 40, so the icon area is 50 wide.
        if (!FVisibleSlides.empty()) {
            TSlideDrawInfo &prev = FVisibleSlides.back();
            const int mid = Round(start + info.Rect.width() / 2) - s + TimeLinePanelWidth;
            const int prevRight = prev.Rect.left() + prev.Rect.width();
            // The first slide has no transition on its left, so its icon may use the whole bar,
            // not just the right half.
            const int prevHalf = prev.Index == 0
                                     ? prev.Rect.width()
                                     : prevRight - (prev.Rect.left() + prev.Rect.width() / 2);
            const int half = std::min({mid - left, prevHalf, 29});
            prev.TransitionRect =
                FitTransition(QRect(prevRight - half, FTop, 2 * half, GetHeight()));
        }
        FVisibleSlides.push_back(info);
    }
    // The last slide of the list has no next bar to set its icon, so it is done here, limited by
    // its own right half alone.
    if (!FVisibleSlides.empty() && FVisibleSlides.back().Index == list.Count() - 1) {
        TSlideDrawInfo &last = FVisibleSlides.back();
        const int right = last.Rect.left() + last.Rect.width();
        const int half = std::min(29, right - (last.Rect.left() + last.Rect.width() / 2));
        last.TransitionRect = FitTransition(QRect(right - half, FTop, 2 * half, GetHeight()));
    }
}

// A negative visibleIndex searches all visible bars and returns the first match; otherwise that
// one bar is tested, which is how the drawing code asks whether it is hovered. Transitions are
// tested before joints and bars because they lie on top of both.
THitTestInfoSlide TTimeLineLayerSlides::HitTestSlides(int x, int y, int visibleIndex) {
    THitTestInfoSlide info;
    const QPoint p(x, y);
    const int from = visibleIndex < 0 ? 0 : visibleIndex;
    const int to = visibleIndex < 0 ? static_cast<int>(FVisibleSlides.size()) - 1 : visibleIndex;
    for (int v = from; v <= to && v < static_cast<int>(FVisibleSlides.size()); ++v) {
        const TSlideDrawInfo &e = FVisibleSlides[v];
        const QRect &t = e.TransitionRect;
        if (t.contains(p)) {
            info.IsTransition = true;
            info.DxDy = p - t.topLeft();
            // The lowest 30.5 percent of a large icon, where DrawTransition writes the seconds,
            // gets the hand cursor, and MouseDown opens the editor there. In an icon 58 high that
            // is the bottom 18 rows.
            if (t.width() > 32 && y >= t.bottom() + 1 - Round(t.height() * 0.305)) {
                info.Cursor = Qt::PointingHandCursor;
                info.HasCursor = true;
            }
        } else if (v > 0 && FVisibleSlides[v - 1].TransitionRect.contains(p)) {
            info.DxDy = p - e.Rect.topLeft();
            continue;
        } else if (visibleIndex < 0 && x >= e.Rect.right() + 1 - 3 && x < e.Rect.right() + 1 + 3 &&
                   y >= FTop && y < FTop + GetHeight()) {
            info.IsSeparator = true;
            info.Cursor = Qt::SizeHorCursor;
            info.HasCursor = true;
        } else if (e.Rect.contains(p)) {
            info.IsSlide = true;
            info.DxDy = p - e.Rect.topLeft();
        } else {
            continue;
        }
        info.SlideIndex = e.Index;
        info.VisibleIndex = v;
        return info;
    }
    return info;
}

// For a moved slide the result is an insertion place from 0 to the number of visible bars, where v
// means before bar v. For the other modes it is the bar under the pointer. -1 means no target, as
// when the pointer is above or below the control.
int TTimeLineLayerSlides::GetMovingVisibleIndex() {
    const QPoint m = FParent->MovingPos;
    if (m.y() < 0 || m.y() > FParent->Control()->height())
        return -1;
    const int n = static_cast<int>(FVisibleSlides.size());
    switch (FParent->MovingMode) {
    case mmFrameFromComponent:
    case mmFrame:
        for (int v = 0; v < n; ++v) {
            const QRect &r = FVisibleSlides[v].Rect;
            // The pointer's half of the bar picks the side: over a bar at 100 with width 50, x 125
            // still inserts before it and 126 after it.
            if (m.x() >= r.left() && m.x() <= r.right() + 1)
                return m.x() > r.left() + r.width() / 2 ? v + 1 : v;
        }
        if (n > 0 && m.x() > FVisibleSlides.back().Rect.right())
            return n;
        // Left of the first visible bar counts as a target only if that bar is slide 0; otherwise
        // more slides are hidden there and the place would be ambiguous.
        if (n > 0 && FVisibleSlides.front().Index == 0 &&
            m.x() < FVisibleSlides.front().Rect.left())
            return 0;
        return -1;
    case mmEffect:
        for (int v = 0; v < n; ++v)
            if (FVisibleSlides[v].TransitionRect.contains(m) || FVisibleSlides[v].Rect.contains(m))
                return v;
        return -1;
    case mmFrameWithBorder:
        for (int v = 0; v < n; ++v)
            if (FVisibleSlides[v].Rect.contains(m))
                return v;
        return -1;
    default:
        return -1;
    }
}

// jointFlag goes both ways: on entry it says that the joint at this bar's left edge is active, on
// return it says the same of the right edge. Bars must therefore be drawn from left to right with
// one shared flag. The previous bar's separator is drawn here, after this bar's background, which
// would otherwise cover half of it.
void TTimeLineLayerSlides::DrawSlide(TBitmap32 &buffer, const TSlideDrawInfo &info, int visible,
                                     bool &jointFlag) {
    TTimeLine &c = *FParent->Control();
    const TFrame *frame = c.FrameList().GetItem(info.Index);
    const THitTestInfoSlide hover = HitTestSlides(c.CursorPos().x(), c.CursorPos().y(), visible);
    int state = 0;
    if (frame->Select() && !frame->SelectEffect())
        state = 2;
    else if (!jointFlag && hover.IsSlide && !FPressing)
        state = 1;
    FrameDrawer.Draw(R32(info.Rect), buffer, state);
    int a = 2;
    const TBitmap32 *arrow = ArrowFrameDrawer.NormalDrawer.BitmapLeft;
    if (arrow != nullptr && 3 * arrow->Width() < info.Rect.width()) {
        a = arrow->Width();
        ArrowFrameDrawer.Draw(R32(info.Rect), buffer, state);
    }
    if (jointFlag && SeparatorBitmap != nullptr)
        SeparatorBitmap->DrawTo(buffer, info.Rect.left() - 3, info.Rect.top() + 1);
    const THitTestInfoSlide all = HitTestSlides(c.CursorPos().x(), c.CursorPos().y());
    // Has to be set before the returns below, or a slide without a preview would pass a stale flag
    // to the next bar.
    jointFlag =
        (FPressing && FLastHitTestInfo.IsSeparator && FLastHitTestInfo.VisibleIndex == visible) ||
        (!FPressing && all.IsSeparator && all.VisibleIndex == visible);
    const TBitmap32 *preview = c.CellPicture(*frame);
    if (preview == nullptr || preview->Empty())
        return;
    const QRect box = info.Rect.adjusted(a + 2, 7, -a - 2, -7);
    if (box.width() < 2 || box.height() < 2)
        return;
    // Tiles keep the preview's proportions: a 400 x 300 picture in a box 40 high gives tiles 53
    // wide, repeated every 59 pixels until the box is full.
    const int tile = std::max(
        1, Round(box.height() * static_cast<double>(preview->Width()) / preview->Height()));
    for (int x = box.left(); x < box.left() + box.width(); x += tile + 6) {
        QRect t(x, box.top(), tile, box.height());
        const QRect shown = t.intersected(box);
        if (shown.width() < 2)
            break;
        // A tile cut off by the box shows its middle: with 32 of 53 pixels visible it moves left
        // by 10. Drawing through clip keeps the hidden rest off the buffer.
        if (shown.width() < tile)
            t.translate(-(tile - shown.width()) / 2, 0);
        TBitmap32 clip(shown.width(), shown.height());
        preview->DrawTo(clip, R32(t.translated(-shown.left(), -shown.top())));
        clip.DrawTo(buffer, shown.left(), shown.top());
        const TRect32 f = R32(shown);
        buffer.FillRectS({f.Left, f.Top, f.Right, f.Top + 1}, ColorBorderFrame);
        buffer.FillRectS({f.Left, f.Bottom - 1, f.Right, f.Bottom}, ColorBorderFrame);
        buffer.FillRectS({f.Left, f.Top, f.Left + 1, f.Bottom}, ColorBorderFrame);
        buffer.FillRectS({f.Right - 1, f.Top, f.Right, f.Bottom}, ColorBorderFrame);
        if (SingleImagePreview)
            break;
    }
}

void TTimeLineLayerSlides::DrawTransition(TBitmap32 &buffer, const TSlideDrawInfo &info,
                                          int visible, bool multi) {
    const QRect &r = info.TransitionRect;
    if (r.width() <= 8)
        return;
    TTimeLine &c = *FParent->Control();
    const TFrame *frame = c.FrameList().GetItem(info.Index);
    int state = 0;
    if (frame->SelectEffect() || (multi && frame->Select()))
        state = 2;
    else if (!FPressing &&
             HitTestSlides(c.CursorPos().x(), c.CursorPos().y(), visible).IsTransition)
        state = 1;
    const TBitmap32 *canvas = TransitionDrawer.ForMode(state).BitmapLeft;
    if (canvas == nullptr || canvas->Empty())
        return;
    // The canvas is shared by all icons, so picture and text go onto a copy. They are placed in
    // canvas pixels, and the whole is then scaled into r.
    TBitmap32 scratch = *canvas;
    if (const TBitmap32 *picture = c.GetEffectBitmap(frame->EffectGroup(), frame->EffectIndex())) {
        // Up to 32 pixels wide the seconds would be unreadable, so the picture takes their room as
        // well.
        if (r.width() <= 32) {
            picture->DrawTo(scratch, {4, 4, 54, 54});
        } else {
            picture->DrawTo(scratch, {4, 4, 54, 42});
        }
    }
    if (r.width() > 32) {
        QFont font = c.font();
        DrawText32(scratch, QRect(4, 42, 50, 14), SecondsText(frame->EffectDuration()), font,
                   state == 2 ? QColor::fromRgba(ColorBorderFrame) : QColor(Qt::white),
                   Qt::AlignCenter);
    }
    scratch.DrawMode = dmBlend;
    scratch.Resampler = rsDraft;
    scratch.DrawTo(buffer, R32(r));
}

// The order is layering: bars first, then the drop marker, then the transitions, which overlap the
// next bar, and the panel last, over whatever has scrolled beneath it.
void TTimeLineLayerSlides::Paint(TBitmap32 &buffer) {
    TTimeLineLayer::Paint(buffer);
    TTimeLine &c = *FParent->Control();
    bool joint = false;
    for (size_t v = 0; v < FVisibleSlides.size(); ++v)
        DrawSlide(buffer, FVisibleSlides[v], static_cast<int>(v), joint);
    const int n = c.FrameList().Count();
    // The invitation to add slides follows the last slide, so it appears when the list is empty or
    // its end is among the visible bars.
    if (!c.HintTimeLineAdd.isEmpty() &&
        (n == 0 || (!FVisibleSlides.empty() && FVisibleSlides.back().Index == n - 1))) {
        const int x = FVisibleSlides.empty() ? TimeLinePanelWidth
                                             : FVisibleSlides.back().TransitionRect.right() + 1;
        QString text = c.HintTimeLineAdd;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        DrawText32(buffer, QRect(x, FTop, 140, GetHeight()), text, c.font(),
                   QColor(0xCC, 0xCC, 0xCC), Qt::AlignCenter);
    }
    if ((FParent->MovingMode == mmFrameFromComponent || FParent->MovingMode == mmFrame) &&
        SeparatorMoveBitmap != nullptr && !FVisibleSlides.empty()) {
        const int d = GetMovingVisibleIndex();
        if (d >= 0) {
            const int x = d < static_cast<int>(FVisibleSlides.size())
                              ? FVisibleSlides[d].Rect.left()
                              : FVisibleSlides.back().Rect.right() + 1;
            if (x >= TimeLinePanelWidth)
                SeparatorMoveBitmap->DrawTo(buffer, x - SeparatorMoveBitmap->Width() / 2,
                                            FTop +
                                                (GetHeight() - SeparatorMoveBitmap->Height()) / 2);
        }
    }
    const bool multi = c.IsSelect() > 1;
    for (size_t v = 0; v < FVisibleSlides.size(); ++v)
        DrawTransition(buffer, FVisibleSlides[v], static_cast<int>(v), multi);
    PaintPanel(buffer);
}

void TTimeLineLayerSlides::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) {
    TTimeLine &c = *FParent->Control();
    FLastMouseDown = QPoint(x, y);
    c.DeselectTracks();
    FLastHitTestInfo = HitTestSlides(x, y);
    FPressing = true;
    TFrameList &list = c.FrameList();
    TFrame *frame = list.GetItem(FLastHitTestInfo.SlideIndex);
    const bool onCell =
        frame != nullptr && (FLastHitTestInfo.IsSlide || FLastHitTestInfo.IsTransition);
    if (shift & ssDouble) {
        if (button != Qt::LeftButton)
            return;
        FPressing = false;
        if (onCell)
            c.Owner().OnDblClickFrame(c, FLastHitTestInfo.SlideIndex);
        else
            c.Owner().OnDblClickHintFrame(c);
        return;
    }
    const int index = FLastHitTestInfo.SlideIndex;
    if (onCell) {
        if (shift & ssShift) {
            for (int i = 0; i < list.Count(); ++i)
                list.GetItem(i)->SetSelectRaw(false);
            if (LastShiftIndex < 0)
                LastShiftIndex = index;
            const int lo = std::min(LastShiftIndex, index), hi = std::max(LastShiftIndex, index);
            for (int i = lo; i <= hi; ++i) {
                TFrame *cell = list.GetItem(i);
                // The handler is unhooked while the range is filled, so that it runs once, for the
                // clicked slide, and not for each cell.
                cell->OnSelect = nullptr;
                cell->SetSelect(true);
                cell->OnSelect = c.SelectHandler();
            }
            list.SetLastSelectIndex(index);
            if (frame->OnSelect)
                frame->OnSelect(frame);
        } else if (shift & ssCtrl) {
            frame->SetSelect(!frame->Select());
            LastShiftIndex = index;
        } else {
            // A press on an already selected slide leaves the others selected, since it may begin
            // a drag of them all. If no drag follows, MouseUp calls DeselectAll.
            if (!frame->Select()) {
                c.DeselectAll(index);
                if (FLastHitTestInfo.IsTransition)
                    frame->SetSelectEffect(true);
                else
                    frame->SetSelect(true);
            } else if (FLastHitTestInfo.IsTransition) {
                frame->SetSelectEffect(true);
            } else if (frame->SelectEffect()) {
                frame->SetSelectRaw(false);
                frame->SetSelect(true);
            }
            // Opening the editor ends the press at once. MouseUp clears FLastHitTestInfo, so code
            // after it has to use the local index.
            if (FLastHitTestInfo.IsTransition && FLastHitTestInfo.HasCursor) {
                ShowEditor(index);
                MouseUp(button, shift, x, y);
            }
            LastShiftIndex = index;
        }
    } else if (FLastHitTestInfo.IsSeparator && frame != nullptr) {
        FBeginDurationSlide = frame->Duration();
        const TFrame *prev = list.GetItem(index - 1);
        // A slide must stay as long as the transitions at both its ends: with 2000 ms of its own
        // and 1000 ms before it, the joint stops at 3000 ms.
        FMinDurationSlide =
            frame->EffectDuration() + (prev != nullptr ? prev->EffectDuration() : 0);
        TTimeLineLayerMessages &hint = *FParent->LayerMessages;
        hint.Text = SlideSecondsText(frame->Duration()) + c.SecText;
        const QRect &r = FVisibleSlides[FLastHitTestInfo.VisibleIndex].Rect;
        hint.ShowHint(r.right() + 1, r.top());
    }
}

void TTimeLineLayerSlides::MouseMove(TShiftState, int x, int y) {
    TTimeLine &c = *FParent->Control();
    if (FPressing && FLastHitTestInfo.IsSeparator) {
        TFrame *frame = c.FrameList().GetItem(FLastHitTestInfo.SlideIndex);
        if (frame == nullptr)
            return;
        const int dx = x - FLastMouseDown.x();
        // The length is worked out from the press position, not from the last move, so rounding
        // does not build up and the joint meets the pointer again after a limit. 25 pixels at 50
        // pixels per second add 500 ms.
        frame->SetDuration(
            std::max(FMinDurationSlide,
                     Round(dx / FParent->PixelsPerSecond() * 1000.0) + FBeginDurationSlide));
        FParent->Resize();
        TTimeLineLayerMessages &hint = *FParent->LayerMessages;
        hint.Text = SlideSecondsText(frame->Duration()) + c.SecText;
        for (const TSlideDrawInfo &e : FVisibleSlides)
            if (e.Index == FLastHitTestInfo.SlideIndex)
                hint.ShowHint(e.Rect.right() + 1, e.Rect.top());
    } else if (FPressing && (FLastHitTestInfo.IsSlide || FLastHitTestInfo.IsTransition)) {
        const bool far =
            std::abs(x - FLastMouseDown.x()) > 3 || std::abs(y - FLastMouseDown.y()) > 3;
        // More than 3 pixels of travel start the drag; after that MovingMode keeps it going even
        // if the pointer returns. y is not clamped, because a position outside the control is how
        // MouseUp tells that the slide was dropped elsewhere.
        if ((far || FParent->MovingMode != mmNone) && c.MouseButton == Qt::LeftButton) {
            FParent->MovingPos = QPoint(std::clamp(x, 0, c.width()), y);
            FParent->SetIsMoving(this, mmFrameFromComponent);
            c.DragWindow()->move(QCursor::pos() - FParent->MovingPoint);
        }
    } else if (!FPressing && QPoint(x, y) != FLastMouseMove) {
        const THitTestInfoSlide hit = HitTestSlides(x, y);
        if (hit.HasCursor)
            c.setCursor(hit.Cursor);
        else
            c.unsetCursor();
        c.CursorDragTag = hit.IsTransition && hit.Cursor == Qt::PointingHandCursor ? 2 : 0;
    }
    FLastMouseMove = QPoint(x, y);
}

void TTimeLineLayerSlides::MouseUp(Qt::MouseButton button, TShiftState shift, int, int) {
    TTimeLine &c = *FParent->Control();
    FParent->LayerMessages->HideHint();
    const int index = FLastHitTestInfo.SlideIndex;
    if (FPressing && FLastHitTestInfo.IsSeparator) {
        FPressing = false;
        c.Resize();
        c.Owner().OnChangeFrame(c, index);
    } else if (FParent->MovingMode == mmFrameFromComponent) {
        FPressing = false;
        if (FParent->MovingPos.y() >= 0 && FParent->MovingPos.y() <= c.height()) {
            int d = FParent->GetMovingFrameIndex();
            // d is a place between slides counted with the dragged one still in the list. Taking
            // it out moves later places down by one: slide 1 dropped before slide 4 ends up at
            // index 3.
            if (index < d)
                --d;
            d = std::clamp(d, 0, c.FrameList().Count() - 1);
            c.SetFrameIndex(d);
            LastShiftIndex = d;
            c.MoveSelection(index, d);
            c.Owner().OnMoveFrames(c, index, true);
        } else {
            c.Owner().OnMoveFrames(c, index, false);
        }
        c.Resize();
    } else if (button == Qt::LeftButton && (shift & (ssShift | ssCtrl)) == 0 &&
               (FLastHitTestInfo.IsSlide || FLastHitTestInfo.IsTransition)) {
        c.DeselectAll(index);
    }
    FPressing = false;
    FParent->SetIsMoving(this, mmNone);
    FLastHitTestInfo = THitTestInfoSlide{};
}

// Does nothing for a slide that is not in FVisibleSlides, since the editor is placed by its
// transition rectangle.
void TTimeLineLayerSlides::ShowEditor(int indexSlide) {
    for (const TSlideDrawInfo &e : FVisibleSlides) {
        if (e.Index != indexSlide)
            continue;
        EditorIndexSlide = indexSlide;
        const TFrame *frame = FParent->Control()->FrameList().GetItem(indexSlide);
        if (frame->EffectGroup() == 1 && frame->EffectIndex() == 48)
            return;
        FParent->Control()->ShowEffectEditor(indexSlide, e.TransitionRect, 300);
        return;
    }
}

// Needs the hit stored by MouseDown. MovingPoint is the spot in the picture that stays under the
// pointer while it is dragged.
void TTimeLineLayerSlides::PrepareMovingPicture(TBitmap32 &picture) {
    const int v = FLastHitTestInfo.VisibleIndex;
    if (v < 0 || v >= static_cast<int>(FVisibleSlides.size()))
        return;
    TTimeLine &c = *FParent->Control();
    const TSlideDrawInfo &e = FVisibleSlides[v];
    const int w = e.Rect.width(), h = e.Rect.height();
    int pw = std::min(w, 300);
    if (c.IsSelect() > 1 && MultiForMovingPreview != nullptr) {
        picture = *MultiForMovingPreview;
        FParent->MovingPoint = QPoint(picture.Width() / 2, picture.Height() / 2);
        return;
    }
    // A bar wider than the picture is slid left so that the grabbed spot is in view, but not past
    // its own end. For a bar of 500, a picture of 300 and a grab at 400, shift is first -250, then
    // limited to -200, and the pointer holds the picture at 200.
    int shift = std::min(0, pw / 2 - FLastHitTestInfo.DxDy.x());
    if (w < pw - shift)
        shift = pw - w;
    FParent->MovingPoint = QPoint(FLastHitTestInfo.DxDy.x() + shift, FLastHitTestInfo.DxDy.y());
    picture.SetSize(std::max(1, pw), std::max(1, h));
    picture.Clear(0);
    TSlideDrawInfo local = e;
    local.Rect.moveTo(shift, 0);
    bool flag = false;
    DrawSlide(picture, local, v, flag);
}
