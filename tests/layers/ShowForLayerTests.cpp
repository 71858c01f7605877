/*
 * Makes, fills and frees the global show; a slide can be added only between the reset and the
 * drop.
 */
#include "tests/layers/ShowForLayerTests.h"

#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"

TSlideContainer *ResetTestShow() {
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    return SlideContainer.get();
}

void AddTestShowSlide(std::unique_ptr<TSlide> slide) { SlideContainer->AddSlide(std::move(slide)); }

void DropTestShow() { SlideContainer.reset(); }
