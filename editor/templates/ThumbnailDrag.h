#pragma once
// Dragging a thumbnail of a page (a transition, an effect, a template) onto the strip: the drag
// picture follows the cursor once it left the press, and the strip shows where the drop lands.
//
// User-interface thread only.

#include <QPoint>

#include "timeline/TimeLineModel.h"

class TDragDropForm;
class TThumbnailView;
class TTimeLine;

struct TThumbnailDrag {
    TDragDropForm *Form = nullptr;
    TThumbnailView *View = nullptr;
    int Thumbnail = -1;
    QPoint PressPos;    // in the view's viewport
    QPoint PressOffset; // of the press inside the thumbnail
    TTimeLine *Strip = nullptr;
    TMovingMode Mode = mmFrame;
};

// The picture shows once the cursor is 4 pixels or more away from the press in either
// direction; then it moves with the cursor and the strip marks the drop place while the cursor
// is over it.
void FollowThumbnailDrag(const TThumbnailDrag &Drag, QPoint GlobalPos);
