/*
 * Called for each cursor move of a drag, it shows the drag picture once the cursor has left the
 * press and then keeps the strip's drop mark up to date.
 */
#include "editor/templates/ThumbnailDrag.h"

#include <cstdlib>

#include "widgets/CommonDialogs.h"
#include "widgets/ThumbnailView.h"
#include "timeline/TimeLine.h"

void FollowThumbnailDrag(const TThumbnailDrag &Drag, QPoint GlobalPos) {
    constexpr int threshold = 4;
    if (!Drag.Form || !Drag.View || !Drag.Strip || Drag.Thumbnail < 0)
        return;
    // The distance counts only until the picture is visible, so moving back to the press does not
    // stop the drag.
    if (!Drag.Form->isVisible()) {
        const QPoint local = Drag.View->viewport()->mapFromGlobal(GlobalPos);
        if (std::abs(local.x() - Drag.PressPos.x()) < threshold &&
            std::abs(local.y() - Drag.PressPos.y()) < threshold)
            return;
        const QImage thumbnail = Drag.View->Thumbnail(Drag.Thumbnail);
        Drag.Form->resize(Drag.View->ThumbnailWidth(), Drag.View->ThumbnailHeight());
        Drag.Form->SetPictures(thumbnail, thumbnail);
        Drag.Form->show();
    }
    // Subtracting the offset keeps the grabbed point under the cursor.
    Drag.Form->move(GlobalPos - Drag.PressOffset);
    const QPoint onStrip = Drag.Strip->mapFromGlobal(GlobalPos);
    if (Drag.Strip->rect().contains(onStrip))
        Drag.Strip->StartMoving(Drag.Mode, onStrip);
    else
        Drag.Strip->StopMoving();
}
