#pragma once
// What the strip shows while a cell or a track is dragged, shared by its two views.
//
// Threads: the user-interface thread.

#include "timeline/TimeLineModel.h"

#include <Qt>

class TFormTimeLineMoving;
class TTimeLine;

// A drag starts (Mode, with Cursor over the strip) or ends (mmNone): the cursor, the strip's
// scrolling timer and, at the end, the drag window emptied and hidden. The drag window, for the
// view to fill and show when a drag starts.
TFormTimeLineMoving &ShowDragState(TTimeLine &Strip, TMovingMode Mode, Qt::CursorShape Cursor);
