#pragma once
// The strip's arithmetic that does not need a window: moving a selection of cells as one run,
// the drop rules of a dragged track, the auto-scroll bands, the zoom steps and ruler ranges,
// the place of the inline length editor and the lengths it may store.

#include "TimeLineModel.h"

#include <QRect>

#include <array>
#include <cstdint>

// Moves the selected cells as one run so that the grabbed cell `oldIndex` lands at `newIndex`.
void MoveSelectionInList(TFrameList &list, int oldIndex, int newIndex);

// Drops track p onto track t, before it or (rightOfMiddle) after it. The silences are read from
// the track that ends up right after the dropped one, so that with enough silence every other
// track keeps its start time.
void DropTrackOnTrack(TTrackList &list, int p, int t, bool rightOfMiddle);
// Drops track p on free space: its sound is to start at startTime; pointerTime is the time
// under the pointer, which picks the track it goes before.
void DropTrackAtTime(TTrackList &list, int p, int64_t startTime, int64_t pointerTime);

// Pixels per timer tick while a drag point lies at x of a control `width` wide.
int AutoScrollDelta(int x, int width, int smallChange);

// The 60 zoom steps of the time line, ascending.
extern const std::array<float, 60> TimeLineScales;
float NextScaleUp(float scale);   // the scale itself at the top
float NextScaleDown(float scale); // the scale itself at the bottom
float ClampScale(float scale);

struct TRulerRange {
    int RangeInMs;        // between two labelled ticks
    int RangeCountMaxDiv; // middle ticks between them
    int RangeCountMinDiv; // small ticks between middle ones
};
TRulerRange RulerRangeFor(float scale);
// "00:05", "1:00:00", "00:00.500" (milliseconds only below whole-second ranges).
QString RulerLabel(int64_t ms, int rangeInMs);

// A typed length as a cell stores it: at least the editor's minimum, at most what an int holds.
int StoredLength(int64_t typed, int64_t minimum);

// Where the slide-length editor goes over its label: widened to the left, first to the middle
// between the sound button and the label, then to the sound button, then to the edit button,
// while narrower than 52 pixels; then right-aligned to the label + 4, bottom on its bottom.
QRect SlideEditorRect(QRect label, int textButtonRight, int starButtonLeft, int optimalWidth,
                      int editorHeight);
// The transition-length editor: right-aligned to its panel, bottom on its bottom.
QRect EffectEditorRect(QRect label, int optimalWidth, int editorHeight);

// Seconds with one decimal, or two when the length is not a multiple of 100 ms, "." as mark: the
// transition's label.
QString SecondsText(int ms);
// Seconds with always two decimals, "." as mark: a slide's length while its joint is dragged.
QString SlideSecondsText(int ms);
