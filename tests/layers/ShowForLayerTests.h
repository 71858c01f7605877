#pragma once
// The global show for tests of the saved layer classes: made, filled and dropped through these
// three calls, so that those tests include the layer headers only.

#include <memory>

class TSlide;
class TSlideContainer;

TSlideContainer *ResetTestShow();
void AddTestShowSlide(std::unique_ptr<TSlide> slide);
void DropTestShow();
