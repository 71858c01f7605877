/*
 * Lays out, paints and handles the mouse for a scrolled row of cells, each a slide followed by its
 * transition, with an optional music bar below. Measurements come from Geo(), taken anew by the
 * methods that need them, while Resize() prepares the frame pictures that painting reuses.
 * Painting also records where the "+" cell and the track button are, and the mouse code trusts
 * those rectangles until the next paint. A press stores the part and index that were hit, a move
 * may turn this into a drag, and the release carries it out and clears the state.
 */
#include "StoryBoardBlock.h"

#include "DragState.h"
#include "StretchDrawer.h"
#include "TimeLine.h"
#include "TimeLineRules.h"

#include "engine/base/Numbers.h"
#include "widgets/PositionControls.h"
#include "widgets/WzSpinEdit.h"

#include <QCursor>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QString DurationText(int ms) {
    return QString::fromStdString(TsDurationSpinEdit::DurationToStr(ms));
}

// Part of the board's piecewise time axis: pixels that stand for a length of time.
struct AxisPart {
    double Pixels;
    double Time;
};

// Walks the board's time axis, consuming time part by part.
class AxisWalk {
public:
    explicit AxisWalk(std::vector<AxisPart> parts) : mParts(std::move(parts)) {}
    // Returns the pixels for the given time and continues where the last call stopped. With parts
    // of 100 px for 4000 ms and 50 px for 1000 ms, consuming 1000 gives 25, and consuming 3500
    // next gives the remaining 75 plus 25 from the second part. If the axis runs out, complete is
    // false and the pixels found so far are returned. A time of zero gives 0 and complete.
    double Consume(double time, bool &complete) {
        double px = 0;
        while (time > 0) {
            if (mAt >= mParts.size()) {
                complete = false;
                return px;
            }
            AxisPart &part = mParts[mAt];
            if (part.Time > time) {
                const double share = part.Pixels * time / part.Time;
                px += share;
                // The part is shortened in both measures, so its scale stays the same for the next
                // call.
                part.Pixels -= share;
                part.Time -= time;
                time = 0;
            } else {
                // A part that fits exactly is used up whole. A part with no time still adds its
                // pixels, provided some time is left when it is reached.
                px += part.Pixels;
                time -= part.Time;
                ++mAt;
            }
        }
        complete = true;
        return px;
    }

private:
    std::vector<AxisPart> mParts;
    size_t mAt = 0;
};

} // namespace

// Gathers the measurements of one moment. The order of the assignments matters: BB is needed for
// RH, RH and PanelH for PW, and E and PW for the cell pitch P.
TStoryBoardBlock::Geometry TStoryBoardBlock::Geo() {
    TTimeLine &c = *FParent;
    Geometry g{};
    g.LR = c.StoryBoardLeftRight;
    g.T = c.StoryBoardTop;
    g.B = c.StoryBoardBottom;
    g.O = c.StoryBoardOutBorder;
    g.MS = c.StoryboardMusicSize;
    g.MB = c.StoryboardMusicBorder;
    g.H = c.height();
    g.W = c.width();
    g.S = c.ScrollBar()->Position();
    g.AL = c.ArrowLeftWidth();
    g.AR = c.ArrowRightWidth();
    g.N = c.FrameList().Count();
    // The space kept free at the bottom grows by the music bar and its border only while the bar
    // is visible, which makes the cells lower.
    g.BB = MusicBarVisible ? g.B + g.MS + g.MB : g.B;
    g.RH = g.H - g.T - g.BB;
    g.E = Round(g.H * static_cast<double>(EffectSize));
    g.PanelH = Pictures.FramePanL.Height();
    // The slide keeps the board's picture ratio over the height left above its panel. At 4:3 with
    // RH 140 and PanelH 20 it is 160 wide. The lower limit of 8 keeps cells from vanishing when
    // the window is very low.
    g.PW = std::max(8, Round(static_cast<double>(c.StoryBoardRatioX()) / c.StoryBoardRatioY() *
                             (g.RH - g.PanelH)));
    g.P = g.E + g.PW + 2 * g.LR;
    return g;
}

int TStoryBoardBlock::GetCellWidth() { return Geo().P; }
int TStoryBoardBlock::GetHeigth() { return FParent->height(); }

int TStoryBoardBlock::GetHintCellCount() {
    const Geometry g = Geo();
    // Empty cells fill what the real ones leave free, and at least one remains. With W 1000 and P
    // 200, two cells give 3, and nine cells give 1.
    return std::max(1, g.W / std::max(1, g.P) - g.N);
}

int TStoryBoardBlock::GetWidth() {
    const Geometry g = Geo();
    const int hc = GetHintCellCount();
    // One hint cell fewer is counted when there are several, so hint cells alone do not make the
    // board wider than the window. With W 1000 and P 200, two cells need 800 and the width stays
    // 1000, while nine cells give 2000.
    return std::max(g.W, g.P * (g.N + (hc >= 2 ? hc - 1 : 1)));
}

// Fits a picture of ratio 1.3 to 1 into the transition column and centres it, then lifts it by
// half the panel's height so that picture and panel are centred together. A column 65 wide and 200
// high gives a picture 50 high, 75 below the column's top before the lift.
QRect TStoryBoardBlock::EffectPictureRect(const Geometry &g, int x) const {
    const QRect column(x + g.PW + 2 * g.LR, g.T, g.E, g.RH);
    QRect pic;
    if (column.width() < 1.3 * column.height()) {
        const int h = Round(column.width() / 1.3);
        pic = QRect(column.left(), column.top() + (column.height() - h) / 2, column.width(), h);
    } else {
        const int w = Round(column.height() * 1.3);
        pic = QRect(column.left() + (column.width() - w) / 2, column.top(), w, column.height());
    }
    return pic.translated(0, -Pictures.EffectPanL.Height() / 2);
}

// Builds one picture from a left end, a stretched centre and a right end. With scaleEnds the ends
// are scaled to height h in proportion; without it they keep their own size, and the centre keeps
// its own height.
TBitmap32 TStoryBoardBlock::Compose(const TBitmap32 &l, const TBitmap32 &c, const TBitmap32 &r,
                                    int w, int h, bool scaleEnds) {
    // In a very low window the computed sizes can fall below zero, so they are cut to zero and the
    // empty picture is returned early.
    TBitmap32 out(std::max(0, w), std::max(0, h), 0);
    out.DrawMode = dmBlend;
    if (out.Empty())
        return out;
    int lw = l.Width(), rw = r.Width();
    if (scaleEnds) {
        // An end of 10 by 40 drawn at height 120 becomes 30 wide. The test for an empty end comes
        // first because the division needs a real height.
        lw = l.Empty() ? 0 : Round(h * static_cast<double>(l.Width()) / l.Height());
        rw = r.Empty() ? 0 : Round(h * static_cast<double>(r.Width()) / r.Height());
        if (!l.Empty())
            l.DrawTo(out, {0, 0, lw, h});
        if (!r.Empty())
            r.DrawTo(out, {w - rw, 0, w, h});
    } else {
        if (!l.Empty())
            l.DrawTo(out, 0, 0);
        if (!r.Empty())
            r.DrawTo(out, w - rw, 0);
    }
    // When the two ends already meet or overlap, no room is left for the centre and it is left
    // out.
    if (!c.Empty() && w > lw + rw)
        c.DrawTo(out, {lw, 0, w - rw, scaleEnds ? h : c.Height()});
    return out;
}

// Must run again after the height, the cell sizes or the source pictures change, because painting
// uses these composed pictures without checking their size. The normal and selected frames extend
// O beyond the slide on each side and the hover frame 2 * O, which are the offsets PaintCell
// subtracts.
void TStoryBoardBlock::Resize() {
    const Geometry g = Geo();
    const TStoryBoardPictures &p = Pictures;
    FrameNormal = Compose(p.FrameL, p.FrameC, p.FrameR, g.PW + 2 * g.O, g.RH + 2 * g.O, true);
    FrameSelect =
        Compose(p.FrameSelL, p.FrameSelC, p.FrameSelR, g.PW + 2 * g.O, g.RH + 2 * g.O, true);
    FrameMove =
        Compose(p.FrameMoveL, p.FrameMoveC, p.FrameMoveR, g.PW + 4 * g.O, g.RH + 4 * g.O, true);
    FramePanel = Compose(p.FramePanL, p.FramePanC, p.FramePanR, g.PW, g.PanelH, false);
    // Only the width of the transition frames follows the cell; their height is taken from the
    // centre picture of the source.
    EffectNormal =
        Compose(p.EffectL, p.EffectC, p.EffectR, g.E + g.O + 1, p.EffectC.Height(), true);
    EffectSelect =
        Compose(p.EffectSelL, p.EffectSelC, p.EffectSelR, g.E + g.O + 1, p.EffectC.Height(), true);
    EffectMove = Compose(p.EffectMoveL, p.EffectMoveC, p.EffectMoveR, g.E + 3 * g.O + 1,
                         p.EffectMoveC.Height(), true);
    EffectPanel =
        Compose(p.EffectPanL, p.EffectPanC, p.EffectPanR, g.E, p.EffectPanL.Height(), false);
}

// --- painting

void TStoryBoardBlock::Paint(TBitmap32 &buffer) {
    const Geometry g = Geo();
    QPoint hover(-1, -1);
    // During a drag the hover point stays at -1, -1, so nothing lights up under the pointer. The
    // same holds within AL pixels of either edge.
    if (FMovingMode == mmNone) {
        hover = FParent->CursorPos();
        if (hover.x() < g.AL || hover.x() > g.W - g.AL)
            hover = QPoint(-1, -1);
    }
    buffer.Clear(0xFF3C3C40);
    if (!Pictures.Background.Empty()) {
        const int tw = std::max(1, Round(g.H * static_cast<double>(Pictures.Background.Width()) /
                                         Pictures.Background.Height()));
        // The background scrolls with the cells. With S 250 and tiles 100 wide, the first one
        // starts at -50, so the left edge is covered.
        for (int x = (g.S / tw) * tw - g.S; x < g.W; x += tw)
            Pictures.Background.DrawTo(buffer, {x, 0, x + tw, g.H});
    }
    // Rebuilt by each paint, so it lists only the cells drawn this time and not the whole board.
    FParent->CurrentFrames.clear();
    // Only cells that can be in view are painted. With S 450, W 1000 and P 200 the range is 2 to
    // 7, cut to the last cell. On an empty board last is -1, so the loop is skipped and the empty
    // cells are still drawn.
    const int first = g.S / std::max(1, g.P);
    const int last = std::min((g.S + g.W) / std::max(1, g.P), g.N - 1);
    const int selected = FParent->IsSelect();
    for (int i = first; i <= last; ++i)
        PaintCell(buffer, g, i, hover, selected);
    // An empty rectangle contains no point, so the "+" cell cannot be clicked unless
    // PaintEmptyCells sets it again below.
    FParent->AddFrameRect = QRect(-1, -1, 0, 0);
    if (last == g.N - 1)
        PaintEmptyCells(buffer, g);
    PaintMusicBar(buffer, g, hover);
    const QRect strip(FParent->ScrollMinMarginsLeft - 88, g.H - 31,
                      g.W + 89 - FParent->ScrollMinMarginsLeft, 32);
    buffer.FillRectS(R32(strip), 0xFF686868);
    buffer.FillRectS({strip.left(), strip.top(), strip.left() + strip.width(), strip.top() + 1},
                     0xFF282828);
}

// Draws in layers, and the order is part of the result: frames first, then the pictures over them,
// then outlines, panels, buttons and texts, and the drop marker last. The rectangles used are
// stored at the end for the strip.
void TStoryBoardBlock::PaintCell(TBitmap32 &buffer, const Geometry &g, int i, QPoint hover,
                                 int selected) {
    TFrame *frame = FParent->FrameList().GetItem(i);
    const int x = g.X(i);
    const QRect pic = EffectPictureRect(g, x);
    const int o2 = g.O / 2 + 1;
    // Transition halo, picture and panel.
    if (frame->SelectEffect() || (selected > 1 && frame->Select())) {
        // With several cells selected the transition lights up along with its slide. When a single
        // slide is selected, its transition stays normal.
        EffectSelect.DrawTo(buffer, pic.left() - o2, pic.top() - o2);
    } else {
        if (hover.x() > x + g.LR + g.PW && hover.x() <= x + 2 * g.LR + g.PW + g.E &&
            hover.y() >= g.T && hover.y() <= g.T + g.RH) {
            // The hover halo goes under the normal frame, not in place of it, and reaches further
            // out. It reacts to the whole height of the column, not just to the picture.
            const int o15 = Round(1.5 * g.O);
            EffectMove.DrawTo(buffer, pic.left() - o15, pic.top() - o15);
        }
        EffectNormal.DrawTo(buffer, pic.left() - o2, pic.top() - o2);
    }
    const TBitmap32 *transition =
        FParent->GetEffectBitmap(frame->EffectGroup(), frame->EffectIndex());
    // A missing or empty transition picture is replaced by a grey area, so the cell keeps its
    // shape.
    if (transition != nullptr && !transition->Empty())
        transition->DrawTo(buffer, R32(pic));
    else
        buffer.FillRectS(R32(pic), 0xFF7F7F7F);
    if (frame->EffectIconShow && !Pictures.IconOnEffects.Empty())
        Pictures.IconOnEffects.DrawTo(buffer, pic.center().x() - Pictures.IconOnEffects.Width() / 2,
                                      pic.center().y() - Pictures.IconOnEffects.Height() / 2);
    // Draws the outline as four fills one pixel thick around the rectangle grown by one pixel, so
    // the picture inside is not covered.
    auto frameRect = [&buffer](QRect r, TColor32 c) {
        const TRect32 b = R32(r.adjusted(-1, -1, 1, 1));
        buffer.FillRectS({b.Left, b.Top, b.Right, b.Top + 1}, c);
        buffer.FillRectS({b.Left, b.Bottom - 1, b.Right, b.Bottom}, c);
        buffer.FillRectS({b.Left, b.Top, b.Left + 1, b.Bottom}, c);
        buffer.FillRectS({b.Right - 1, b.Top, b.Right, b.Bottom}, c);
    };
    frameRect(pic.adjusted(0, 0, 0, 1), 0xFF1B1B1B);
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row under the
    // picture.
    const QRect effectPanel(pic.left(), pic.bottom() + 1, g.E, EffectPanel.Height());
    EffectPanel.DrawTo(buffer, effectPanel.left(), effectPanel.top());
    DrawText32(buffer, effectPanel, DurationText(frame->EffectDuration()), FParent->font(),
               Qt::white, Qt::AlignCenter);
    // Slide frame, preview and panel.
    const QRect slide(x + g.LR, g.T, g.PW, g.RH - g.PanelH);
    if (frame->Select() && !frame->SelectEffect()) {
        FrameSelect.DrawTo(buffer, slide.left() - g.O, g.T - g.O);
    } else {
        if (hover.x() >= slide.left() && hover.x() <= slide.left() + g.PW && hover.y() >= g.T &&
            hover.y() <= g.T + g.RH)
            FrameMove.DrawTo(buffer, slide.left() - 2 * g.O, g.T - 2 * g.O);
        FrameNormal.DrawTo(buffer, slide.left() - g.O, g.T - g.O);
    }
    // Without a preview the inside of the frame drawn above stays visible.
    if (const TBitmap32 *preview = FParent->CellPicture(*frame);
        preview != nullptr && !preview->Empty())
        preview->DrawTo(buffer, R32(slide));
    frameRect(slide, 0xFF1B1B1B);
    const int panelTop = slide.top() + slide.height();
    FramePanel.DrawTo(buffer, slide.left(), panelTop);
    const TStoryBoardPictures &p = Pictures;
    // The star sits near the panel's left end, but its right edge never passes the panel's middle.
    // With a left piece of 40, a star of 20 and a panel of 160 it is 28 from the left; with a
    // panel of 70 it is 15.
    const int starX = std::min(slide.left() + p.FramePanL.Width() - 12,
                               slide.left() + FramePanel.Width() / 2 - p.StarOn.Width());
    const QRect star(starX, panelTop + (g.PanelH - p.StarOn.Height()) / 2, p.StarOn.Width(),
                     p.StarOn.Height());
    const QRect text(star.left() + star.width() + 1, panelTop + (g.PanelH - p.TextOn.Height()) / 2,
                     p.TextOn.Width(), p.TextOn.Height());
    // Chooses one of six button pictures. The pressed flags belong to the strip and not to a cell,
    // so they count only where the pointer is over this cell's button.
    auto pick = [&](bool on, QRect r, bool down, const TBitmap32 &n, const TBitmap32 &nm,
                    const TBitmap32 &nd, const TBitmap32 &o, const TBitmap32 &om,
                    const TBitmap32 &od) -> const TBitmap32 & {
        const bool over = r.contains(hover);
        if (over && down)
            return on ? od : nd;
        if (over)
            return on ? om : nm;
        return on ? o : n;
    };
    pick(frame->StarEnabled, star, FParent->ClickStar(), p.StarNormal, p.StarNormalMove,
         p.StarNormalDown, p.StarOn, p.StarOnMove, p.StarOnDown)
        .DrawTo(buffer, star.left(), star.top());
    pick(frame->TextEnabled, text, FParent->ClickText(), p.TextNormal, p.TextNormalMove,
         p.TextNormalDown, p.TextOn, p.TextOnMove, p.TextOnDown)
        .DrawTo(buffer, text.left(), text.top());
    // The duration starts after the text button or at the right piece of the panel, whichever is
    // further right, so that it does not run over the buttons.
    const int timeLeft =
        std::max(text.left() + text.width(), slide.left() + g.PW - p.FramePanR.Width() + 12);
    const QRect time(timeLeft, panelTop, slide.left() + g.PW - 4 - timeLeft, g.PanelH);
    DrawText32(buffer, time, DurationText(frame->Duration()), FParent->font(), Qt::white,
               Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = FParent->font();
    bold.setBold(true);
    const QRect number(slide.left(), panelTop, star.left() - slide.left(), g.PanelH);
    DrawText32(buffer, number, QString::number(i + 1), bold, Qt::white, Qt::AlignCenter);
    // Drop markers.
    const QPoint m = FMovingPos;
    if (FMovingMode != mmNone && m.y() >= 0 && m.y() <= g.H) {
        if (FMovingMode == mmFrameFromComponent || FMovingMode == mmFrame) {
            // The marker shows where the dragged cells would go in: the left half of a cell marks
            // the gap before it, the right half the gap after it. GetMovingFrameIndex divides
            // cells the same way, so keep the two in agreement.
            int end = -1;
            if (m.x() >= x && m.x() <= x + g.P / 2)
                end = x + g.LR / 2;
            else if (m.x() > x + g.P / 2 && m.x() < x + g.P)
                end = x + g.P + g.LR / 2;
            if (end >= 0)
                buffer.FillRectS({end - 2, g.T - g.T / 2, end, g.T + g.RH + g.T / 2}, 0xFFFFFFFF);
        } else if (m.x() >= x && m.x() < x + g.P) {
            // In the other modes the drop goes onto a cell, not between two, so the target itself
            // is outlined: the transition with its panel, or the slide.
            const QRect box = FMovingMode == mmEffect
                                  ? pic.adjusted(-g.O, -g.O, g.O, g.O + p.EffectPanL.Height())
                                  : QRect(QPoint(x + g.LR / 2, g.T - g.T / 3),
                                          QPoint(x + g.LR + g.LR / 2 + g.PW, g.T + g.RH + g.T / 3));
            frameRect(box, 0xFFFFFFFF);
            // A second outline one pixel further in makes the line two pixels thick.
            frameRect(box.adjusted(1, 1, -1, -1), 0xFFFFFFFF);
        }
    }
    TFrameImageInfo info;
    info.Index = i;
    info.FrameRect = slide;
    info.FrameIndexRect = number;
    info.FrameTimeRect = time;
    info.FrameStarButtonRect = star;
    info.FrameTextButtonRect = text;
    info.EffectRect = pic;
    info.EffectTimeRect = effectPanel;
    FParent->CurrentFrames.push_back(info);
}

void TStoryBoardBlock::PaintEmptyCells(TBitmap32 &buffer, const Geometry &g) {
    const int hc = GetHintCellCount();
    // Paints one cell more than the hint count to cover the part cell at the right edge. With W
    // 1000, P 300 and two real cells the count is 1, and the extra cell fills the last 100 pixels.
    // HitTestCell accepts the same span.
    for (int k = 0; k <= hc; ++k) {
        const int x = g.X(g.N + k);
        const QRect pic = EffectPictureRect(g, x);
        EffectNormal.MasterAlpha = 40;
        EffectNormal.DrawTo(buffer, pic.left() - g.O / 2 - 1, pic.top() - g.O / 2 - 1);
        // The first empty cell is drawn stronger than the rest because it is the one that can be
        // clicked.
        FrameNormal.MasterAlpha = k == 0 ? 140 : 40;
        FrameNormal.DrawTo(buffer, x + g.LR - g.O, g.T - g.O);
        if (k == 0 && !Pictures.Hint.Empty()) {
            FParent->AddFrameRect = QRect(x + g.LR, g.T, g.PW, g.RH);
            const QRect r = FParent->AddFrameRect;
            Pictures.Hint.DrawTo(buffer, r.center().x() - Pictures.Hint.Width() / 2 + 1,
                                 r.center().y() - Pictures.Hint.Height() / 2 + 1);
        }
    }
    // The same pictures serve the real cells, which would be drawn faint in the next paint if the
    // alpha were not put back.
    EffectNormal.MasterAlpha = 255;
    FrameNormal.MasterAlpha = 255;
}

// Places each track on the board so that it lies under the cells that play with it. PaintX is
// counted along the board, without the scroll position or the left arrow, so both painting and hit
// testing must add these themselves. On a board without cells the old positions stay as they were.
void TStoryBoardBlock::UpdateTrackPositions() {
    TTimeLine &c = *FParent;
    const Geometry g = Geo();
    if (g.N == 0)
        return;
    std::vector<AxisPart> parts;
    for (int i = 0; i < g.N; ++i) {
        const TFrame *frame = c.FrameList().GetItem(i);
        if (c.KalvarisProMode) {
            // In this mode a whole cell stands for its duration less the transition before it:
            // 5000 ms after a transition of 1000 ms makes P pixels worth 4000 ms.
            const int previous = i > 0 ? c.FrameList().GetItem(i - 1)->EffectDuration() : 0;
            parts.push_back(
                {static_cast<double>(g.P), static_cast<double>(frame->Duration() - previous)});
        } else {
            // Otherwise slide and transition are separate stretches with their own scales. Their
            // pixels add up to exactly P, which keeps the time axis aligned with the cells.
            parts.push_back(
                {static_cast<double>(g.PW + 2 * g.O), static_cast<double>(frame->Duration())});
            parts.push_back({static_cast<double>(g.E + 2 * g.LR - 2 * g.O),
                             static_cast<double>(frame->EffectDuration())});
        }
    }
    AxisWalk walk(std::move(parts));
    double end = -g.O;
    for (int j = 0; j < c.TrackList().Count(); ++j) {
        TMusicTrack *track = c.TrackList().GetItem(j);
        bool complete = true;
        // The silence before a track moves its start along the same axis, so one walk serves all
        // tracks and they must be visited in order.
        const double s = walk.Consume(static_cast<double>(track->SilenceDuration), complete);
        track->PaintX = end + s;
        const int64_t sound = std::min(track->KeptLength(), track->Duration);
        track->PaintW = walk.Consume(static_cast<double>(sound), complete);
        // The second walk sets complete anew, so the flag speaks of the sound alone: false means
        // the cells end before the track does.
        track->IsFullShow = complete;
        end = track->PaintX + track->PaintW;
    }
}

void TStoryBoardBlock::PaintMusicBar(TBitmap32 &buffer, const Geometry &g, QPoint hover) {
    // Cleared before any early return, so that a button not painted this time cannot be clicked.
    FTrackAddButtonRect = QRect(-1, -1, 0, 0);
    if (!MusicBarVisible)
        return;
    UpdateTrackPositions();
    TTimeLine &c = *FParent;
    TTrackList &tracks = c.TrackList();
    const TStoryBoardPictures &p = Pictures;
    const int y0 = g.T + g.RH + g.MB;
    const int cy = y0 + (g.MS - p.TrackCenter.Height()) / 2;
    // Draws a three-part bar with the given alpha. The pictures are shared, so the alpha is
    // changed for the drawing only and set back to 255 afterwards.
    auto bar = [&](const TBitmap32 &l, const TBitmap32 &m, const TBitmap32 &r, int from, int to,
                   int alpha) {
        for (const TBitmap32 *piece : {&l, &m, &r})
            const_cast<TBitmap32 *>(piece)->MasterAlpha = alpha;
        TStretchDrawer d;
        d.BitmapLeft = &l;
        d.BitmapCenter = &m;
        d.BitmapRight = &r;
        d.Draw({from, cy, to, cy}, buffer);
        for (const TBitmap32 *piece : {&l, &m, &r})
            const_cast<TBitmap32 *>(piece)->MasterAlpha = 255;
    };
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(true);
    if (tracks.Count() == 0 || g.N == 0) {
        // With no tracks or no cells, one faint bar fills the row. It lights up and shows the hint
        // only if there are cells to put music under.
        const int from = g.AL - 4, to = g.W - 24;
        const bool over = hover.y() >= y0 && hover.y() < y0 + g.MS && hover.x() >= from &&
                          hover.x() < to && g.N > 0;
        if (over)
            bar(p.TrackLeftMove, p.TrackCenterMove, p.TrackRightMove, from, to, 255);
        else
            bar(p.TrackLeft, p.TrackCenter, p.TrackRight, from, to, 80);
        if (!c.HintMusic.isEmpty() && g.N > 0) {
            const QRect r(from, y0, to - from, g.MS);
            DrawText32(buffer, r, c.HintMusic, font, Qt::white, Qt::AlignCenter);
            const int tw = QFontMetrics(font).horizontalAdvance(c.HintMusic);
            if (!p.TracksIcon.Empty())
                p.TracksIcon.DrawTo(buffer, r.center().x() - tw / 2 - 8 - p.TracksIcon.Width(),
                                    y0 + (g.MS - p.TracksIcon.Height()) / 2);
        }
        return;
    }
    int firstVisible = -1;
    // Finds the first track whose right edge lies beyond the scroll position. If there is none,
    // only an empty bar is drawn.
    for (int j = 0; j < tracks.Count() && firstVisible < 0; ++j)
        if (g.AL + tracks.GetItem(j)->PaintX + tracks.GetItem(j)->PaintW > g.S)
            firstVisible = j;
    if (firstVisible < 0) {
        bar(p.TrackCenter, p.TrackCenter, p.TrackEnd2, 0, g.W, 80);
        return;
    }
    double q = g.AL + tracks.GetItem(firstVisible)->PaintX - g.S;
    const TMusicTrack *lastDrawn = nullptr;
    for (int j = firstVisible; j < tracks.Count(); ++j) {
        const TMusicTrack *t = tracks.GetItem(j);
        // The width is the difference of two rounded edges, so neighbours meet without a gap. A
        // track at 10.4 that is 20.3 wide runs from 10 to 31, and the next one starts at 31.
        const QRect r(Round(q), y0, Round(q + t->PaintW) - Round(q), g.MS);
        const bool sel = t->Select(), over = !sel && r.contains(hover);
        const TMusicTrack *next = tracks.GetItem(j + 1);
        const TBitmap32 *set[4] = {&p.TrackLeft, &p.TrackCenter, &p.TrackRight, &p.TrackSplit};
        const TBitmap32 *setMove[4] = {&p.TrackLeftMove, &p.TrackCenterMove, &p.TrackRightMove,
                                       &p.TrackSplitMove};
        const TBitmap32 *setDown[4] = {&p.TrackLeftDown, &p.TrackCenterDown, &p.TrackRightDown,
                                       &p.TrackSplitDown};
        const TBitmap32 **use = sel ? setDown : over ? setMove : set;
        // Tracks that follow each other without silence are joined: the left end is used only for
        // the first track or after silence, the right end only before silence, and otherwise the
        // split piece closes the track.
        const TBitmap32 &start = (j == 0 || t->SilenceDuration > 0) ? *use[0] : *use[1];
        const TBitmap32 &finish =
            (next != nullptr && next->SilenceDuration > 0) ? *use[2] : *use[3];
        bar(start, *use[1], finish, r.left(), r.left() + r.width(), 255);
        const QString name = QFileInfo(QString::fromStdString(t->FileName)).fileName();
        const QFontMetrics fm(font);
        const int right = r.left() + r.width() - 2;
        // With less than 80 pixels to spare, the name is centred over the whole track, and it is
        // shortened only if it does not fit at all. In a track 202 wide, names up to 120 go to the
        // other branch, those up to 196 stay whole here, and longer ones are cut to 194.
        if (fm.horizontalAdvance(name) > right - r.left() - 80) {
            const QString shown = fm.horizontalAdvance(name) > right - r.left() - 4
                                      ? ShortenText(name, fm, r.width() - 8)
                                      : name;
            DrawText32(buffer, QRect(r.left(), y0, right - r.left(), g.MS), shown, font,
                       sel ? Qt::black : Qt::white, Qt::AlignCenter);
        } else {
            // A name with room is centred in the part of the track that is in view, so it stays
            // readable while a long track is scrolled.
            const int from = std::max(0, r.left() + 40), to = std::min(right - 40, buffer.Width());
            DrawText32(buffer,
                       QRect(from, y0, std::max(to - from, fm.horizontalAdvance(name)), g.MS), name,
                       font, sel ? Qt::black : Qt::white, Qt::AlignCenter);
        }
        lastDrawn = t;
        // The step is the distance between the two starts, which includes the silence before the
        // next track.
        q = next != nullptr ? q + next->PaintX - t->PaintX : q + t->PaintW;
        // Nothing more can be seen past the right edge, and no track can follow one that outruns
        // the cells.
        if (q > buffer.Width() || !t->IsFullShow)
            break;
    }
    if (q < buffer.Width()) {
        int from = Round(q);
        // New music can be added only if the last track ends before the cells do. The button's
        // rectangle is kept for the mouse code, and the rest of the row is filled after it.
        if (lastDrawn != nullptr && lastDrawn->IsFullShow) {
            const bool over = QRect(from, y0, p.TrackAdd.Width(), g.MS).contains(hover);
            const TBitmap32 &button = over && c.IsMouseDown() ? p.TrackAddDown
                                      : over                  ? p.TrackAddMove
                                                              : p.TrackAdd;
            button.DrawTo(buffer, from, y0 + (g.MS - button.Height()) / 2);
            FTrackAddButtonRect = QRect(from, y0, button.Width(), g.MS);
            from += button.Width();
            bar(p.TrackCenter, p.TrackCenter, p.TrackEnd2, from, g.W, 80);
        } else {
            bar(p.TrackEnd1, p.TrackCenter, p.TrackEnd2, from, g.W, 80);
        }
    }
}

// --- mouse

bool TStoryBoardBlock::IsOverMusicBar(QPoint p) {
    const Geometry g = Geo();
    // This is the same row as y0 in PaintMusicBar, since RH is H less T and BB.
    const int top = g.H + g.MB - g.BB;
    return MusicBarVisible && p.y() >= top && p.y() <= top + g.MS;
}

// Finds what lies under the point and leaves the answer in FMouseMode and FMouseIndex. The index
// stays -1 for anything that is neither a cell nor a track.
void TStoryBoardBlock::HitTestCell(QPoint p) {
    const Geometry g = Geo();
    FMouseIndex = -1;
    FMouseMode = sbmNone;
    if (p.y() < g.T || p.y() > g.H - g.BB) {
        if (!IsOverMusicBar(p))
            return;
        // The button is tested before the tracks, using the place where it was last painted.
        if (FTrackAddButtonRect.contains(p)) {
            FMouseMode = sbmMusicAdd;
            return;
        }
        FMouseMode = sbmMusic;
        // Turns the pointer position into a board position by undoing the shift that painting
        // applied, so it can be compared with PaintX. Between tracks the mode is still music, but
        // the index is -1.
        const double x = p.x() + g.S - g.AL;
        for (int j = 0; j < FParent->TrackList().Count(); ++j) {
            const TMusicTrack *t = FParent->TrackList().GetItem(j);
            if (x >= t->PaintX && x <= t->PaintX + t->PaintW) {
                FMouseIndex = j;
                break;
            }
        }
        return;
    }
    const int first = g.S / std::max(1, g.P);
    const int last = std::min((g.S + g.W) / std::max(1, g.P), g.N - 1);
    for (int i = first; i <= last; ++i) {
        const int x = g.X(i);
        // Both edges count, so on a border shared by two cells the left one wins.
        if (p.x() >= x && p.x() <= x + g.P) {
            FMouseIndex = i;
            FMouseMode = p.x() <= x + g.LR + g.PW ? sbmImage : sbmEffect;
            // The grip point inside the slide, used later to hold the drag window in the same
            // place under the pointer.
            FMovingPoint = QPoint(p.x() - x - g.LR, p.y() - g.T);
            return;
        }
    }
    if (last == g.N - 1) {
        const int hc = GetHintCellCount();
        const int x = g.X(g.N);
        if (p.x() >= x && p.x() < x + (hc + 1) * g.P)
            FMouseMode = sbmHintFrame;
    }
}

// Decides by what was hit, then by double click, Shift, Ctrl and plain press, in that order, and
// each branch returns. Changing the order would let a double click with a key held act as a
// selection.
void TStoryBoardBlock::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) {
    TTimeLine &c = *FParent;
    // Ends any drag still open, before the fields it depends on are overwritten by the new hit.
    SetIsMoving(mmNone);
    FMouseDown = QPoint(x, y);
    FMouseScrollPos = c.ScrollBar()->Position();
    HitTestCell(FMouseDown);
    if (FMouseMode == sbmMusic || FMouseMode == sbmMusicAdd) {
        c.DeselectAll(-1);
        TracksMouseDown(button, shift, FMouseDown);
        return;
    }
    c.DeselectTracks();
    TFrameList &list = c.FrameList();
    TFrame *frame = list.GetItem(FMouseIndex);
    // Guards each later use of frame, which is null when the press hit no cell.
    const bool onCell = frame != nullptr && (FMouseMode == sbmImage || FMouseMode == sbmEffect);
    // Takes and clears the mark that MouseUp leaves after a single click on the "+" cell. Without
    // it the second press of a double click would ask for photos again.
    const bool hintAsked = std::exchange(FHintAsked, false);
    if ((shift & ssDouble) && button == Qt::LeftButton) {
        const TStoryBoardMouseMode mode = FMouseMode;
        // Cleared before the owner is called, so a mouse move or release that follows finds
        // nothing to drag or deselect.
        FMouseMode = sbmNone;
        if (onCell)
            c.Owner().OnDblClickFrame(c, FMouseIndex);
        else if (mode == sbmHintFrame && !hintAsked)
            c.Owner().OnDblClickHintFrame(c);
        return;
    }
    if (!onCell) {
        // A plain press on empty ground drops the selection and the anchor. A press on a hint cell
        // or with a key held leaves both alone.
        if (shift == 0 && FMouseMode == sbmNone) {
            c.DeselectAll(-1);
            MouseFrameLast = -1;
        }
        return;
    }
    if (shift & ssShift) {
        // The range runs from the last pressed cell to this one in either direction: anchor 5 and
        // a press on 2 select 2 to 5. Without an anchor only the pressed cell is selected.
        const int anchor = MouseFrameLast < 0 ? FMouseIndex : MouseFrameLast;
        for (int i = 0; i < list.Count(); ++i)
            list.GetItem(i)->SetSelectRaw(false);
        const int lo = std::min(anchor, FMouseIndex), hi = std::max(anchor, FMouseIndex);
        for (int i = lo; i <= hi; ++i) {
            TFrame *cell = list.GetItem(i);
            auto handler = std::move(cell->OnSelect);
            // The handler is taken off while the range is selected, so that the listener is not
            // told about every cell. It is called once below, for the pressed cell.
            cell->OnSelect = nullptr;
            cell->SetSelect(true);
            cell->OnSelect = c.SelectHandler();
        }
        if (frame->OnSelect)
            frame->OnSelect(frame);
        list.SetLastSelectIndex(FMouseIndex);
        return;
    }
    if (shift & ssCtrl) {
        frame->SetSelect(!frame->Select());
        MouseFrameLast = FMouseIndex;
        return;
    }
    if (frame->Select()) {
        // A press on a selected cell does not clear the others, because it may be the start of
        // dragging them all. If no drag follows, MouseUp reduces the selection.
        if (FMouseMode == sbmEffect) {
            frame->SetSelectEffect(true);
        } else if (frame->SelectEffect()) {
            frame->SetSelectRaw(false);
            frame->SetSelect(true);
        }
    } else {
        // A cell that was not selected replaces the old selection at once.
        c.DeselectAll(FMouseIndex);
        if (FMouseMode == sbmEffect)
            frame->SetSelectEffect(true);
        else
            frame->SetSelect(true);
    }
    MouseFrameLast = FMouseIndex;
}

void TStoryBoardBlock::TracksMouseDown(Qt::MouseButton button, TShiftState shift, QPoint) {
    TTimeLine &c = *FParent;
    if (TMusicTrack *track = c.TrackList().GetItem(FMouseIndex))
        track->SetSelect(true);
    if ((shift & ssDouble) && button == Qt::LeftButton) {
        // No index means the add button or a free place in the bar, where a double click adds
        // music. On a track it goes to the owner instead.
        if (FMouseIndex < 0 && c.OnAddTrackClick)
            c.OnAddTrackClick(&c, &c.TrackList());
        else if (FMouseIndex >= 0)
            c.Owner().OnTracksDblClick(c);
    }
}

void TStoryBoardBlock::MouseMove(TShiftState, int x, int y) {
    if (FMouseMode != sbmImage && FMouseMode != sbmEffect)
        return;
    // A drag begins after 4 pixels in either direction, so a slightly shaky click stays a click.
    // Once begun, it goes on even if the pointer comes back.
    const bool far = std::abs(x - FMouseDown.x()) >= 4 || std::abs(y - FMouseDown.y()) >= 4;
    if ((far || FMovingMode != mmNone) && FParent->MouseButton == Qt::LeftButton) {
        // The x position is kept within the strip so that a place is still found when the pointer
        // leaves at the side. The y position is not, because MouseUp uses it to see whether the
        // drop was outside.
        FMovingPos = QPoint(std::clamp(x, 0, FParent->width()), y);
        SetIsMoving(mmFrameFromComponent);
        if (FParent->DragWindow()->isVisible())
            FParent->DragWindow()->move(QCursor::pos() - FMovingPoint - QPoint(4, 4));
    }
}

void TStoryBoardBlock::TracksMouseUp(QPoint p) {
    TTimeLine &c = *FParent;
    // The press and the release must both be on the button, so moving off it before letting go
    // cancels the click.
    if (FMouseMode == sbmMusicAdd && FMouseIndex < 0 && FTrackAddButtonRect.contains(p) &&
        c.OnAddTrackClick)
        c.OnAddTrackClick(&c, &c.TrackList());
}

void TStoryBoardBlock::MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) {
    TTimeLine &c = *FParent;
    if (FMouseMode == sbmMusic || FMouseMode == sbmMusicAdd) {
        TracksMouseUp(QPoint(x, y));
    } else if (FMovingMode == mmFrameFromComponent) {
        const int grabbed = FMouseIndex;
        if (FMovingPos.y() >= 0 && FMovingPos.y() <= c.height()) {
            // The result is a gap between cells, counted with the dragged cell still in place, so
            // moving right needs one less. Cell 2 dropped on the right half of cell 5 gives 6 and
            // then 5, while cell 5 dropped on the left half of cell 2 stays 2.
            int d = GetMovingFrameIndex();
            if (grabbed < d)
                --d;
            // The limits turn "no place found", which is -1, into the first cell, and keep a drop
            // after the end on the last one.
            d = std::clamp(d, 0, c.FrameList().Count() - 1);
            c.SetFrameIndex(d);
            MouseFrameLast = d;
            c.MoveSelection(grabbed, d);
            c.Owner().OnMoveFrames(c, grabbed, true);
        } else {
            // Dropped above or below the strip: the order stays as it is, and the owner learns of
            // it through the false.
            c.Owner().OnMoveFrames(c, grabbed, false);
        }
    } else if (button == Qt::LeftButton && (shift & (ssShift | ssCtrl)) == 0 &&
               (FMouseMode == sbmImage || FMouseMode == sbmEffect)) {
        // A plain click without a drag leaves just the clicked cell selected, which MouseDown had
        // put off.
        c.DeselectAll(FMouseIndex);
    } else if (button == Qt::LeftButton && FMouseMode == sbmHintFrame &&
               c.AddFrameRect.contains(FMouseDown) && c.AddFrameRect.contains(QPoint(x, y))) {
        // One click on the "+" cell asks for photos, as a double click anywhere after the cells.
        FMouseMode = sbmNone;
        FHintAsked = true;
        c.Owner().OnDblClickHintFrame(c);
    }
    // The drag is ended only now because the branches above still need its mode and the grabbed
    // index.
    SetIsMoving(mmNone);
    FMouseIndex = -1;
    FMouseMode = sbmNone;
}

// --- moving

void TStoryBoardBlock::SetIsMoving(TMovingMode mode) {
    // MouseMove calls this for every move, so an unchanged mode must not start the timer or build
    // the picture again.
    if (mode == FMovingMode)
        return;
    TTimeLine &c = *FParent;
    FMovingMode = mode;
    TFormTimeLineMoving &window = ShowDragState(c, mode, Qt::DragMoveCursor);
    // Only a drag that starts on the board itself needs the window. When a drag ends,
    // ShowDragState has already hidden it.
    if (mode != mmFrameFromComponent)
        return;
    // A single cell is shown by its own picture, several by one common picture.
    if (c.IsSelect() < 2)
        window.Image32 = DrawMovingPicture(FMouseIndex);
    else if (const TBitmap32 *multi = c.TimeLineBitmaps().Picture(BitmapMultiForMovingPreview))
        window.Image32 = *multi;
    // The size is taken from the picture just assigned, and the window is placed before it is
    // shown so that it does not appear elsewhere first.
    window.TakePictureSize();
    window.ParentForm = c.window();
    window.move(QCursor::pos() - FMovingPoint - QPoint(4, 4));
    window.show();
}

// Gives a gap from 0 to the number of cells while frames are moved, and the index of the cell
// under the pointer in the other modes. With P 200 and cell 3 at 400, x 450 gives 3 and x 550
// gives 4. No match gives -1.
int TStoryBoardBlock::GetMovingFrameIndex() {
    const Geometry g = Geo();
    const int x = FMovingPos.x();
    const int first = g.S / std::max(1, g.P);
    const int last = std::min((g.S + g.W) / std::max(1, g.P), g.N - 1);
    for (int i = first; i <= last; ++i) {
        const int cx = g.X(i);
        switch (FMovingMode) {
        case mmFrameFromComponent:
        case mmFrame:
            if (x >= cx && x <= cx + g.P / 2)
                return i;
            if (x > cx + g.P / 2 && x <= cx + g.P)
                return i + 1;
            // Everything to the right of the very last cell counts as the gap after it, so cells
            // can be dropped on the empty cells.
            if (i == last && i == g.N - 1 && x > cx + g.P)
                return i + 1;
            break;
        case mmFrameWithBorder:
            if (x >= cx && x <= cx + g.P)
                return i;
            break;
        case mmEffect:
            if (x >= cx && x <= cx + g.P - 1)
                return i;
            break;
        default:
            return -1;
        }
    }
    return -1;
}

// Draws one cell as it looks on the board, at the size that Resize() gave the selected frame. For
// an index without a cell only the plain ground is returned.
TBitmap32 TStoryBoardBlock::DrawMovingPicture(int index) {
    const Geometry g = Geo();
    TBitmap32 picture(FrameSelect.Width(), FrameSelect.Height(), 0xFFA6CAF0);
    const TFrame *frame = FParent->FrameList().GetItem(index);
    if (frame == nullptr)
        return picture;
    (frame->Select() && !frame->SelectEffect() ? FrameSelect : FrameNormal).DrawTo(picture, 0, 0);
    // The slide starts O from the edges because the frame picture extends that far around it.
    const QRect slide(g.O, g.O, g.PW, g.RH - g.PanelH);
    if (const TBitmap32 *preview = FParent->CellPicture(*frame);
        preview != nullptr && !preview->Empty())
        preview->DrawTo(picture, R32(slide));
    FramePanel.DrawTo(picture, g.O, slide.top() + slide.height());
    DrawText32(picture, QRect(g.O, slide.top() + slide.height(), g.PW - 4, g.PanelH),
               DurationText(frame->Duration()), FParent->font(), Qt::white,
               Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = FParent->font();
    bold.setBold(true);
    DrawText32(picture, QRect(g.O, slide.top() + slide.height(), 30, g.PanelH),
               QString::number(index + 1), bold, Qt::white, Qt::AlignCenter);
    return picture;
}

// --- selection and scrolling

void TStoryBoardBlock::MoveToFrame(int index) {
    const Geometry g = Geo();
    if (index < 0 || index >= g.N)
        return;
    TImageScrollBar *bar = FParent->ScrollBar();
    // For the last cell the board goes to its very end, which also brings the hint cell after it
    // into view.
    if (index == g.N - 1) {
        bar->SetPosition(bar->Max());
        return;
    }
    const int x = index * g.P;
    // Scrolls no further than needed, and not at all if the cell is in view. With P 200, W 1000,
    // both arrows 20 and S 0, cell 6 needs 1440, so the position becomes 440. Going back to cell 1
    // from there sets 200.
    if (g.S + g.W < x + g.P + g.AL + g.AR)
        bar->SetPosition(x + g.P + g.AL + g.AR - g.W);
    else if (x < g.S)
        bar->SetPosition(x);
}

void TStoryBoardBlock::MoveToTrack(int index) {
    const TMusicTrack *track = FParent->TrackList().GetItem(index);
    if (track == nullptr)
        return;
    // The positions are otherwise refreshed only when the visible music bar is painted, so they
    // could be out of date here.
    UpdateTrackPositions();
    const Geometry g = Geo();
    const int x = Round(track->PaintX);
    // Limiting the width to the window makes a track longer than the view scroll to its start, not
    // to its end.
    const int w = std::min(Round(track->PaintW), g.W);
    TImageScrollBar *bar = FParent->ScrollBar();
    if (g.W + g.S < x + w + g.AL + g.AR)
        bar->SetPosition(x + w - g.W);
    else if (x < g.S)
        bar->SetPosition(x);
}

void TStoryBoardBlock::FrameSelected(int index, bool moveToFrame) {
    // The selected cell also becomes the anchor for the next Shift press, even when the board is
    // not scrolled to it.
    MouseFrameLast = index;
    if (moveToFrame)
        MoveToFrame(index);
}

void TStoryBoardBlock::MusicSelected(int index) { MoveToTrack(index); }
