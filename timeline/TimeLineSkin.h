#pragma once
// The strip's skin, drawn here in code: the time line's list of 41 pictures (in the order of
// the main window's indexes), the story board's pictures and the large scroll arrows.

#include "StoryBoardPictures.h"

#include <QImage>

#include <vector>

namespace TimeLineSkin {

std::vector<TBitmap32> TimeLineBitmapList();
TStoryBoardPictures StoryBoardPictures();
// look: 0 normal, 1 mouse over, 2 pressed.
QImage ArrowPicture(bool left, int look);

// The host's small buttons beside the strip: scroll arrows and zoom.
enum class TSmallButton { ArrowLeft, ArrowRight, ZoomIn, ZoomOut };
// look: 0 normal, 1 mouse over, 2 pressed, 3 disabled.
QImage SmallButtonPicture(TSmallButton kind, int look);

} // namespace TimeLineSkin
