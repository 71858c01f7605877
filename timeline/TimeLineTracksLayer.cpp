// A track band of the time line (music or voice): bars placed after their silences, trimmed by
// their cut handles and dragged to another place or time.
#include "TimeLine.h"
#include "TimeLineBlock.h"
#include "TimeLineRules.h"

#include "engine/base/Numbers.h"

#include <QCursor>
#include <QFileInfo>

#include <algorithm>

// Lays out, draws and edits one band of sound tracks, each placed after its own silence, which
// follows the end of the track before. UpdateVisibleTracks fills FVisibleTracks, which hit tests
// and drawing use. MouseDown selects a track and either prepares trimming through SetTrimLimits or
// leaves it ready to be dragged; MouseMove trims or moves, and MouseUp drops the track, reports
// the change and resets the state. FCutIndex of 0 or more marks a trim in progress, and
// FLastHitTestInfo holds the pressed track until the release.
int TTimeLineLayerTracks::GetWidth() {
    if (Tracks == nullptr || Tracks->Count() == 0)
        return 0;
    return Round(Tracks->GetAllTimeLength(true) / 1000.0 * FParent->PixelsPerSecond()) + 86;
}

void TTimeLineLayerTracks::UpdateVisibleTracks() {
    FVisibleTracks.clear();
    if (Tracks == nullptr)
        return;
    const int s = FParent->ScrollPos(), cw = FParent->Control()->width();
    const double pps = FParent->PixelsPerSecond();
    double b = 0;
    int beyond = 0;
    for (int i = 0; i < Tracks->Count(); ++i) {
        // b is the end of the previous track here. One track past the right edge is still stored
        // and the second ends the walk.
        if (b - s > cw && ++beyond >= 2)
            break;
        const TMusicTrack *t = Tracks->GetItem(i);
        // With 2000 ms of silence and 10000 ms kept, at 50 pixels per second, a track starts 100
        // pixels after the previous end and is 500 wide.
        const float o = static_cast<float>(b + t->SilenceDuration / 1000.0 * pps);
        const float l = static_cast<float>(t->KeptLength() / 1000.0 * pps);
        b = o + l;
        if (o + 2 * l < s)
            continue;
        const int left = Round(o - s + TimeLinePanelWidth);
        FVisibleTracks.push_back({i, QRect(left, FTop, Round(left + l) - left, 27)});
    }
}

// Gives the place along the whole strip, without scroll offset or panel width, so it must not be
// mixed with the screen rectangles in FVisibleTracks. The track's own silence is added after the
// loop because it lies before its bar.
QRect TTimeLineLayerTracks::GetTrackRect(int index) {
    if (Tracks == nullptr || Tracks->Count() == 0)
        return QRect();
    index = std::min(index, Tracks->Count() - 1);
    const double pps = FParent->PixelsPerSecond();
    double left = 0;
    for (int i = 0; i < index; ++i)
        left +=
            (Tracks->GetItem(i)->SilenceDuration + Tracks->GetItem(i)->KeptLength()) / 1000.0 * pps;
    left += Tracks->GetItem(index)->SilenceDuration / 1000.0 * pps;
    const int l = Round(left);
    return QRect(l, FTop, Round(l + Tracks->GetItem(index)->KeptLength() / 1000.0 * pps) - l, 27);
}

THitTestInfoTrack TTimeLineLayerTracks::HitTestTrack(int x, int y, int visible) {
    THitTestInfoTrack info;
    const QRect &r = FVisibleTracks[visible].Rect;
    if (y < r.top() || y > r.bottom())
        return info;
    const int left = r.left(), right = r.left() + r.width();
    // Each cut handle takes up to 28 pixels but no more than a third of the bar, so a short track
    // keeps a middle part to drag: a bar 60 wide has handles of 20.
    const int z = std::min(r.width() / 3, 28);
    if (x >= left && x < left + z) {
        info.IsLeftCut = true;
    } else if (x >= right - z && x < right) {
        info.IsRigthCut = true;
    } else if (x >= left && x < right) {
        info.IsTrack = true;
        info.DxDy = QPoint(x - left, y - r.top());
        info.Cursor = Qt::PointingHandCursor;
        info.HasCursor = true;
    } else {
        return info;
    }
    if (!info.IsTrack) {
        info.Cursor = Qt::SizeHorCursor;
        info.HasCursor = true;
        info.DxDy = QPoint(x - left, y - r.top());
    }
    info.TrackIndex = FVisibleTracks[visible].Index;
    info.VisibleIndex = visible;
    return info;
}

// With a visibleIndex, a hit on that track's body alone counts and its handles give an empty
// result; a negative one searches all tracks, handles included.
THitTestInfoTrack TTimeLineLayerTracks::HitTestTracks(int x, int y, int visibleIndex) {
    if (visibleIndex >= 0) {
        if (visibleIndex >= static_cast<int>(FVisibleTracks.size()))
            return {};
        THitTestInfoTrack info = HitTestTrack(x, y, visibleIndex);
        return info.IsTrack ? info : THitTestInfoTrack{};
    }
    for (int v = 0; v < static_cast<int>(FVisibleTracks.size()); ++v) {
        THitTestInfoTrack info = HitTestTrack(x, y, v);
        if (info.IsTrack || info.IsLeftCut || info.IsRigthCut)
            return info;
    }
    return {};
}

void TTimeLineLayerTracks::DrawTrack(TBitmap32 &buffer, const TTrackDrawInfo &info, int visible,
                                     int shift) {
    TTimeLine &c = *FParent->Control();
    const TMusicTrack *t = Tracks->GetItem(info.Index);
    const QPoint cursor = c.CursorPos();
    int state = t->Select() ? 2 : 0;
    if (state == 0 && !FParent->IsMouseDownOnLayer()) {
        // The row is passed as FTop, so this search looks at x alone; the cursor's real height is
        // checked on the next line.
        const THitTestInfoTrack hit = HitTestTracks(cursor.x(), FTop, -1);
        if (hit.VisibleIndex == visible && cursor.y() >= FTop && cursor.y() < FTop + 27)
            state = 1;
    }
    QRect r = info.Rect.translated(shift, 0);
    TrackDrawer.Draw(R32(r), buffer, state);
    if (r.width() <= 23)
        return;
    QFont font = c.font();
    font.setPointSize(9);
    const QFontMetrics fm(font);
    QString name = QFileInfo(QString::fromStdString(t->FileName)).fileName();
    // While a track is trimmed its name stays centred on the bar as it was at the press, so the
    // text does not slide with the edge. A nonzero shift, used for the drag picture, turns this
    // off.
    const QRect area = FCutIndex == info.Index && FCutRect.width() > 0 && shift == 0
                           ? QRect(FCutRect.left(), r.top(), FCutRect.width(), r.height())
                           : r;
    const int tw = fm.horizontalAdvance(name);
    QRect textRect = area;
    if (area.width() >= tw + 80) {
        // The name is centred in the part of the bar between panel and right edge, so a long track
        // that is partly scrolled away still shows it.
        const int l = std::max(TimeLinePanelWidth, area.left() + 40);
        const int rr = std::min(area.left() + area.width() - 40, buffer.Width());
        textRect = QRect(l, r.top(), std::max(rr - l, tw), r.height());
    } else if (area.width() < tw + 32) {
        name = ShortenText(name, fm, area.width() - 32);
    }
    // Once trimming has cut the bar so short that the held name would stick out of it, the text
    // goes back to the bar's present rectangle.
    if (area != r && !r.contains(textRect.intersected(area)))
        textRect = r;
    DrawText32(buffer, textRect, name, font,
               state == 2 ? QColor(0x14, 0x14, 0x14) : QColor(0xD2, 0xD2, 0xD2), Qt::AlignCenter);
}

void TTimeLineLayerTracks::DrawCutArrows(TBitmap32 &buffer) {
    TTimeLine &c = *FParent->Control();
    const QPoint cursor = c.CursorPos();
    const THitTestInfoTrack hit =
        FPressing ? FLastHitTestInfo : HitTestTracks(cursor.x(), FTop, -1);
    if ((!hit.IsLeftCut && !hit.IsRigthCut) || hit.VisibleIndex < 0 ||
        hit.VisibleIndex >= static_cast<int>(FVisibleTracks.size()))
        return;
    if (!FPressing && (cursor.y() < FTop || cursor.y() >= FTop + 27))
        return;
    const QRect &r = FVisibleTracks[hit.VisibleIndex].Rect;
    const TMusicTrack *t = Tracks->GetItem(hit.TrackIndex);
    auto y = [&](const TBitmap32 *a) { return r.top() + 1 + (r.height() - a->Height()) / 2; };
    if (ArrowLeft == nullptr || ArrowRight == nullptr)
        return;
    if (hit.IsLeftCut) {
        ArrowLeft->DrawTo(buffer, r.left() + 4, y(ArrowLeft));
        // The outer arrow shows that the track can also grow this way: there must be cut sound to
        // bring back and silence to grow into, the same two limits SetTrimLimits sets.
        if (t->CutBegin > 0 && t->SilenceDuration > 0)
            ArrowRight->DrawTo(buffer, r.left() - 2 - ArrowRight->Width(), y(ArrowRight));
    } else {
        const int right = r.left() + r.width();
        ArrowRight->DrawTo(buffer, right - 4 - ArrowRight->Width(), y(ArrowRight));
        const TMusicTrack *next = Tracks->GetItem(hit.TrackIndex + 1);
        // At the right end the room is the silence before the next track; the last track needs
        // none.
        if (t->CutEnd < t->Duration && (next == nullptr || next->SilenceDuration > 0))
            ArrowLeft->DrawTo(buffer, right + 2, y(ArrowLeft));
    }
}

void TTimeLineLayerTracks::Paint(TBitmap32 &buffer) {
    TTimeLineLayer::Paint(buffer);
    if (Tracks == nullptr)
        return;
    // Tracks come and go without a new layout of the line (added, cleared, deleted).
    UpdateVisibleTracks();
    for (size_t v = 0; v < FVisibleTracks.size(); ++v)
        DrawTrack(buffer, FVisibleTracks[v], static_cast<int>(v));
    DrawCutArrows(buffer);
    TTimeLine &c = *FParent->Control();
    const QString &hint = FRecords ? c.HintForRecords : c.HintMusic;
    // The hint stands in for tracks while the band is empty, but not before there are slides.
    if (!hint.isEmpty() && Tracks->Count() == 0 && c.FrameList().Count() > 0) {
        QFont font = c.font();
        font.setPointSize(9);
        const QRect r(TimeLinePanelWidth, FTop, buffer.Width() - TimeLinePanelWidth, 27);
        DrawText32(buffer, r,
                   ShortenText(hint, QFontMetrics(font), r.width() - 8).size() > 0 &&
                           QFontMetrics(font).horizontalAdvance(hint) > r.width() - 8
                       ? ShortenText(hint, QFontMetrics(font), r.width() - 8)
                       : hint,
                   font, QColor(0xB2, 0xB2, 0xB2), Qt::AlignCenter);
    }
    PaintPanel(buffer);
}

// Returns a visible index, not a track index, and skips the dragged track so that it cannot be
// dropped on itself. It depends on mmTrack and on the stored hit, so it must run before MouseUp
// clears them.
int TTimeLineLayerTracks::GetDropTarget(bool &rightHalf) {
    rightHalf = false;
    const QPoint m = FParent->MovingPos;
    if (FParent->MovingMode != mmTrack || m.y() < 0 || m.y() > FParent->Control()->height())
        return -1;
    for (int v = 0; v < static_cast<int>(FVisibleTracks.size()); ++v) {
        const QRect &r = FVisibleTracks[v].Rect;
        if (FVisibleTracks[v].Index == FLastHitTestInfo.TrackIndex)
            continue;
        if (m.x() >= r.left() && m.x() <= r.left() + r.width()) {
            rightHalf = m.x() > r.left() + r.width() / 2;
            return v;
        }
    }
    return -1;
}

void TTimeLineLayerTracks::DrawDropMarker(TBitmap32 &buffer) {
    if (FParent->MovingMode != mmTrack || !FPressing || SeparatorMoveBitmap == nullptr)
        return;
    bool right = false;
    const int v = GetDropTarget(right);
    int x;
    if (v >= 0) {
        const QRect &r = FVisibleTracks[v].Rect;
        x = right ? r.left() + r.width() : r.left();
    } else {
        x = FParent->MovingPos.x();
        // At the start of the strip the marker stops at the panel's edge. When scrolled, time goes
        // on to the left beneath the panel, so a marker there is left out by the check below.
        if (FParent->ScrollPos() <= 0)
            x = std::max(x, TimeLinePanelWidth);
    }
    if (x < TimeLinePanelWidth)
        return;
    SeparatorMoveBitmap->DrawTo(buffer, x - SeparatorMoveBitmap->Width() / 2,
                                FTop + (27 - SeparatorMoveBitmap->Height()) / 2);
}

void TTimeLineLayerTracks::PrepareMovingPicture(TBitmap32 &picture) {
    const int v = FLastHitTestInfo.VisibleIndex;
    if (v < 0 || v >= static_cast<int>(FVisibleTracks.size()))
        return;
    const QRect &r = FVisibleTracks[v].Rect;
    const int pw = std::min(FParent->Control()->width(), r.width());
    // Slides a track wider than the picture to the left until the grabbed spot is in view, without
    // passing the track's end. The offset goes to DrawTrack as shift while the rectangle itself
    // starts at 0.
    int shift = std::min(0, pw / 2 - FLastHitTestInfo.DxDy.x());
    if (r.width() < pw - shift)
        shift = pw - r.width();
    FParent->MovingPoint = QPoint(FLastHitTestInfo.DxDy.x() + shift, FLastHitTestInfo.DxDy.y());
    picture.SetSize(std::max(1, pw), r.height());
    picture.Clear(0);
    TTrackDrawInfo local = FVisibleTracks[v];
    local.Rect.moveTo(0, 0);
    DrawTrack(picture, local, v, shift);
}

// Takes the values at the press and the ranges in which Trim may move them. Cut and silence change
// together, so that the sound that stays, and the tracks after it, keep their place in time.
void TTimeLineLayerTracks::SetTrimLimits(int index, bool left) {
    const TMusicTrack *t = Tracks->GetItem(index);
    const TMusicTrack *next = Tracks->GetItem(index + 1);
    if (left) {
        FCutBegin = t->CutBegin;
        // The start can go back until the cut sound or the silence runs out, and forward until 300
        // ms are left. With CutBegin 1000, CutEnd 9000 and silence 400, the cut may run from 600
        // to 8700 and the silence from 0 to 8100.
        FMinCut = std::max<int64_t>(0, t->CutBegin - t->SilenceDuration);
        FMaxCut = std::max(FCutBegin, t->CutEnd - 300);
        FSilenceBegin = t->SilenceDuration;
        FMinSilence = std::max<int64_t>(0, FSilenceBegin - FCutBegin);
        FMaxSilence = FMaxCut + FSilenceBegin - FCutBegin;
        return;
    }
    // For the right handle FCutBegin holds CutEnd, the value being dragged.
    FCutBegin = t->CutEnd;
    FMinCut = std::min(t->CutBegin + 300, t->CutEnd);
    FMaxCut =
        next != nullptr ? std::min(t->CutEnd + next->SilenceDuration, t->Duration) : t->Duration;
    // The next track's silence gives way as this track grows. With CutEnd 5000, Duration 8000 and
    // 1000 of silence, the end stops at 6000, where that silence is 0. Without a next track these
    // fields are not set, and Trim does not read them then.
    if (next != nullptr) {
        FSilenceBegin = next->SilenceDuration;
        FMinSilence = std::max<int64_t>(0, FSilenceBegin + FCutBegin - FMaxCut);
        FMaxSilence = FCutBegin + FSilenceBegin - FMinCut;
    }
}

void TTimeLineLayerTracks::Trim(int x) {
    TTimeLine &c = *FParent->Control();
    // OnBeforeChangeTracks is called once per drag, before the first value changes, and not for a
    // press without sideways movement.
    if (FFirstMouseMove && x != FLastMouseDown.x()) {
        FFirstMouseMove = false;
        if (c.OnBeforeChangeTracks)
            c.OnBeforeChangeTracks(&c);
    }
    TMusicTrack *t = Tracks->GetItem(FCutIndex);
    // Measured from the press, so each move recomputes cut and silence from their starting values
    // and no rounding adds up.
    const int64_t delta = Round64((x - FLastMouseDown.x()) / FParent->PixelsPerSecond() * 1000.0);
    if (FLastHitTestInfo.IsLeftCut) {
        t->CutBegin = std::min(FMaxCut, std::max(FMinCut, FCutBegin + delta));
        t->SilenceDuration = std::min(FMaxSilence, std::max(FMinSilence, FSilenceBegin + delta));
    } else {
        t->CutEnd = std::min(FMaxCut, std::max(FMinCut, FCutBegin + delta));
        if (TMusicTrack *next = Tracks->GetItem(FCutIndex + 1))
            next->SilenceDuration =
                std::min(FMaxSilence, std::max(FMinSilence, FSilenceBegin - delta));
    }
    FTrimmed = true;
    FParent->Resize();
}

void TTimeLineLayerTracks::DropTrack() {
    TTimeLine &c = *FParent->Control();
    if (c.OnBeforeChangeTracks)
        c.OnBeforeChangeTracks(&c);
    const int p = FLastHitTestInfo.TrackIndex;
    if (p < 0 || p >= Tracks->Count())
        return;
    bool right = false;
    const int v = GetDropTarget(right);
    if (v >= 0) {
        // GetDropTarget gave a visible index, so it is turned into a track index here.
        DropTrackOnTrack(*Tracks, p, FVisibleTracks[v].Index, right);
        return;
    }
    const double pps = FParent->PixelsPerSecond();
    // pointer is the time under the mouse and start the time at the left edge of the drag picture.
    // At 50 pixels per second, 300 pixels right of the panel with a scroll of 200 is 10000 ms;
    // held 50 pixels in, the track starts at 9000 ms.
    const int64_t pointer = Round64(
        (FParent->MovingPos.x() + FParent->ScrollPos() - TimeLinePanelWidth) / pps * 1000.0);
    const int64_t start = pointer - Round64(FParent->MovingPoint.x() / pps * 1000.0);
    DropTrackAtTime(*Tracks, p, start, pointer);
}

void TTimeLineLayerTracks::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int) {
    TTimeLine &c = *FParent->Control();
    FLastMouseDown = QPoint(x, FTop);
    FFirstMouseMove = true;
    FTrimmed = false;
    FCutIndex = -1;
    FCutRect = QRect();
    // The tracks may have changed since the last paint, so the rectangles are renewed before the
    // hit test reads them.
    UpdateVisibleTracks();
    FLastHitTestInfo = HitTestTracks(x, FTop);
    FPressing = true;
    const THitTestInfoTrack &hit = FLastHitTestInfo;
    if (!(shift & ssDouble)) {
        if (hit.TrackIndex < 0)
            return;
        c.DeselectAll(-1);
        c.DeselectTracks();
        Tracks->GetItem(hit.TrackIndex)->SetSelect(true);
        if (hit.IsLeftCut || hit.IsRigthCut) {
            SetTrimLimits(hit.TrackIndex, hit.IsLeftCut);
            FCutIndex = hit.TrackIndex;
            FCutRect = FVisibleTracks[hit.VisibleIndex].Rect;
        }
        return;
    }
    if (button != Qt::LeftButton)
        return;
    if (hit.IsTrack) {
        FPressing = false;
        if (c.OnDblClick)
            c.OnDblClick(&c);
    } else if (hit.TrackIndex < 0) {
        FPressing = false;
        if (c.OnAddTrackClick)
            c.OnAddTrackClick(&c, Tracks);
    }
}

void TTimeLineLayerTracks::MouseMove(TShiftState, int x, int y) {
    TTimeLine &c = *FParent->Control();
    if (FPressing && FCutIndex >= 0) {
        Trim(x);
    } else if (FPressing && FLastHitTestInfo.IsTrack) {
        // The start is measured from the top of the band, so a move downwards counts only when it
        // goes more than 3 pixels beyond the band's 27.
        const bool far = std::abs(x - FLastMouseDown.x()) > 3 || std::abs(y - FTop) > 3 + 27;
        if ((far || FParent->MovingMode != mmNone) && c.MouseButton == Qt::LeftButton) {
            FParent->MovingPos = QPoint(std::clamp(x, 0, c.width()), y);
            FParent->SetIsMoving(this, mmTrack);
            // The drag picture follows the pointer sideways only and stays level with the band.
            c.DragWindow()->move(QCursor::pos().x() - FParent->MovingPoint.x(),
                                 c.mapToGlobal(QPoint(0, FTop)).y());
        }
    } else if (!FPressing && QPoint(x, y) != FLastMouseMove) {
        UpdateVisibleTracks();
        const THitTestInfoTrack hit = HitTestTracks(x, FTop);
        if (hit.HasCursor)
            c.setCursor(hit.Cursor);
        else
            c.unsetCursor();
        c.CursorDragTag = hit.IsLeftCut || hit.IsRigthCut ? 6 : 0;
    }
    FLastMouseMove = QPoint(x, y);
}

void TTimeLineLayerTracks::MouseUp(Qt::MouseButton, TShiftState, int, int) {
    TTimeLine &c = *FParent->Control();
    // Has to be read before FCutIndex is cleared on the next line, which also lets the name return
    // to the middle of the trimmed bar.
    const bool trimmed = FCutIndex >= 0 && FTrimmed;
    FCutIndex = -1;
    FCutRect = QRect();
    if (trimmed) {
        c.Resize();
        if (c.OnChangeTracks)
            c.OnChangeTracks(&c);
    } else if (FParent->MovingMode == mmTrack) {
        // A release above or below the control leaves the track where it was, though
        // OnChangeTracks is still called.
        if (FParent->MovingPos.y() >= 0 && FParent->MovingPos.y() <= c.height())
            DropTrack();
        if (c.OnChangeTracks)
            c.OnChangeTracks(&c);
        c.DragWindow()->hide();
        c.Resize();
    }
    FPressing = false;
    FParent->SetIsMoving(this, mmNone);
    FLastHitTestInfo = THitTestInfoTrack{};
    c.InvalidateComponent(false);
}
