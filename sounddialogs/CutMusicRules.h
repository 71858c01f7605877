#pragma once
// The rules of the sound cut dialog, as plain functions of plain values: the silences of a cut
// voice track, where the cut popup goes and its time texts.
//
// Threads: any; nothing here keeps state.

#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

// The silences of a cut voice track and of the track after it, so that the kept sound and the
// next track stay where they were in the show.
struct TVoiceCutShift {
    int64_t Silence = 0;
    std::optional<int64_t> NextSilence; // only when a next track exists
};
struct TVoiceCut {
    int64_t Silence = 0; // before the cut
    int64_t OldBegin = 0, OldEnd = 0;
    int64_t NewBegin = 0, NewEnd = 0;
    std::optional<int64_t> NextSilence;
};
TVoiceCutShift ShiftVoiceCut(const TVoiceCut &Cut);

// Where the cut popup goes (top-left, screen coordinates).
struct TPopupAnchor {
    std::optional<QPoint> ItemBottomRight; // a list item's corner
    std::optional<QPoint> ControlBottomMiddle;
};
QPoint CutPopupPlace(const TPopupAnchor &Anchor, QSize Form, QSize Screen);

// The 8-character text of a cut time edit (" 0:01:05") and its reader; a text of another
// length reads as 0.
QString CutTimeText(int64_t Ms);
int64_t CutTimeOfText(const QString &Text);
