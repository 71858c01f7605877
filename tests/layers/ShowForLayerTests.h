#pragma once
// The global show for tests of the saved layer classes, whose headers cannot meet the show
// container's (both declare a TPoint).

#include <memory>

class TSlide;
class TSlideContainer;

TSlideContainer *ResetTestShow();
void AddTestShowSlide(std::unique_ptr<TSlide> slide);
void DropTestShow();
