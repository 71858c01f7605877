/*
 * Brings the strip's cursor, scrolling timer and drag window into step with the drag mode, setting
 * the timer's "Tag" to 1 on every call before it starts or stops.
 */
#include "timeline/DragState.h"

#include "timeline/StretchDrawer.h"
#include "timeline/TimeLine.h"

TFormTimeLineMoving &ShowDragState(TTimeLine &Strip, TMovingMode Mode, Qt::CursorShape Cursor) {
    if (Mode == mmNone)
        Strip.unsetCursor();
    else
        Strip.setCursor(Cursor);
    Strip.TimerHelper().setProperty("Tag", 1);
    if (Mode != mmNone)
        Strip.TimerHelper().start();
    else
        Strip.TimerHelper().stop();
    TFormTimeLineMoving &window = *Strip.DragWindow();
    if (Mode == mmNone) {
        window.ClearPicture();
        window.hide();
    }
    return window;
}
