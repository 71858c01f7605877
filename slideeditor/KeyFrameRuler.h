#pragma once
// The arithmetic of the key-frame strip: where its track lies, the ruler's step, marks and
// labels, where each key frame's marker goes, which marker a press hits and how far a dragged
// marker may go. Plain values only, so that the strip's widget just draws what these give.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TKeyFrameTrack {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    int Width() const { return Right - Left; }
};

// The slider track of a strip of the given size: 8 pixels in from both ends.
TKeyFrameTrack KeyFrameTrack(int Width, int Height);

// Milliseconds between two ruler marks for a span of SpanMs; span div 8 from 55 s on and for a
// negative span (which then draws no marks).
int RulerStepMs(int SpanMs);

// A time on the ruler: "m:ss.fff", from one hour on "h:mm:ss.fff".
std::string RulerLabel(int64_t Ms);

struct TRulerMark {
    int X = 0;
    bool Minor = false; // the short mark halfway to the next one, without a label
    int64_t Ms = 0;     // the labelled time of a major mark
};

// The major and minor marks of the ruler over Track for a span of SpanMs; none for a span of 0
// or less or a step that is not positive. A mark within 2 pixels of the right end goes to
// right - 1.
std::vector<TRulerMark> RulerMarks(const TKeyFrameTrack &Track, int SpanMs);

// Left edge of key frame Index's marker: key frame 0 sits on the track's start, the others at
// their time as a fraction of the track.
int MarkerLeft(int Index, double Time, const TKeyFrameTrack &Track, int MarkerWidth);

// The last rectangle that holds Point (markers drawn later lie on top), or -1.
int HitKeyFrame(const std::vector<QRect> &Rects, QPoint Point);

// The centre of a dragged marker for the mouse at X: kept on the track and at least one pixel
// away from the neighbours' centres.
struct TMarkerNeighbours {
    std::optional<int> PreviousLeft, NextLeft;
};
int DragMarkerCentre(int X, int MouseDx, int MarkerWidth, const TKeyFrameTrack &Track,
                     const TMarkerNeighbours &Neighbours);
