/*
 * Converts the strip's size, span and key-frame times to pixel positions, and mouse positions to
 * marker centres. Nothing is stored between calls: the track from KeyFrameTrack is passed into the
 * other calculations, and RulerMarks spaces its marks by RulerStepMs.
 */
#include "slideeditor/KeyFrameRuler.h"

#include "core/ZelUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Whole seconds of the span up to which each step holds.
constexpr std::array<std::pair<int, int>, 9> stepTable{{
    {0, 100},
    {3, 500},
    {7, 1000},
    {16, 2000},
    {24, 3000},
    {31, 4000},
    {40, 5000},
    {48, 6000},
    {54, 7000},
}};

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

int keepOffRightEnd(int x, const TKeyFrameTrack &track) {
    return track.Right - x <= 2 ? track.Right - 1 : x;
}

} // namespace

TKeyFrameTrack KeyFrameTrack(int Width, int Height) {
    // The track is 16 pixels high: a height of 60 gives h = 22, top 18 and bottom 34.
    const int h = (Height - 16) / 2;
    return {8, Width - 8, h - 4, h + 12};
}

int RulerStepMs(int SpanMs) {
    const int seconds = SpanMs / 1000;
    // The first row that reaches the whole seconds wins: 5500 ms counts as 5 s and takes the row
    // for 7, a step of 1000. A span of 60 s passes every row and gets 7500.
    if (seconds >= 0)
        for (const auto &[upTo, step] : stepTable)
            if (seconds <= upTo)
                return step;
    return SpanMs / 8;
}

std::string RulerLabel(int64_t Ms) {
    const bool hours = Ms >= 3600000;
    return MsToTimeStr(Ms, true, hours, hours);
}

std::vector<TRulerMark> RulerMarks(const TKeyFrameTrack &Track, int SpanMs) {
    std::vector<TRulerMark> marks;
    const int step = RulerStepMs(SpanMs);
    if (SpanMs <= 0 || step <= 0 || Track.Width() <= 0)
        return marks;
    const double pixelStep = static_cast<double>(step) / SpanMs * Track.Width();
    // The extra one is the mark at time 0. For 10 s on 600 pixels the step is 2000 ms or 120
    // pixels, giving 6 major marks.
    const int count = roundEven(Track.Width() / pixelStep) + 1;
    for (int i = 0; i < count; ++i) {
        const int x = keepOffRightEnd(Track.Left + roundEven(i * pixelStep), Track);
        marks.push_back({x, false, static_cast<int64_t>(i) * step});
        const int minor = Track.Left + roundEven((i + 0.5) * pixelStep);
        if (minor <= Track.Right)
            marks.push_back({keepOffRightEnd(minor, Track), true, 0});
    }
    return marks;
}

int MarkerLeft(int Index, double Time, const TKeyFrameTrack &Track, int MarkerWidth) {
    const int offset = Index == 0 ? 0 : roundEven(Time * Track.Width());
    return offset + Track.Left - MarkerWidth / 2;
}

int HitKeyFrame(const std::vector<QRect> &Rects, QPoint Point) {
    // Runs backwards so that the topmost of overlapping markers is found first.
    for (int i = static_cast<int>(Rects.size()) - 1; i >= 0; --i) {
        const QRect &r = Rects[i];
        // Right and bottom edges are outside, as the markers' own bounds.
        if (Point.x() >= r.left() && Point.x() < r.left() + r.width() && Point.y() >= r.top() &&
            Point.y() < r.top() + r.height())
            return i;
    }
    return -1;
}

int DragMarkerCentre(int X, int MouseDx, int MarkerWidth, const TKeyFrameTrack &Track,
                     const TMarkerNeighbours &Neighbours) {
    const int half = MarkerWidth / 2;
    int centre = std::clamp(X - MouseDx + half, Track.Left, std::max(Track.Left, Track.Right));
    if (Neighbours.PreviousLeft)
        centre = std::max(centre, *Neighbours.PreviousLeft + half + 1);
    // Applied last, so the next marker's limit wins where the two neighbours leave no room between
    // them.
    if (Neighbours.NextLeft)
        centre = std::min(centre, *Neighbours.NextLeft + half - 1);
    return centre;
}
