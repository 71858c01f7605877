#pragma once
// Building the slides of a show from a show template and a list of photos: each planned slide
// is a copy of its template slide whose placeholder groups show the photos the walk handed it.
//
// Threads: user-interface thread, inside the show lock of the target show.

#include <functional>
#include <string>
#include <vector>

#include "project/ShowTemplates.h"

class TSlide;
class TSlideContainer;
class TSlideShowSettings;

struct TGenerationInput {
    TSlideContainer *Template = nullptr;
    const TSlideShowSettings *Settings = nullptr; // the template's roles
    std::vector<std::string> Photos;
    std::vector<std::string> CropData; // per photo, its crop-info text or empty
};

// Makes Slide a copy of TemplateSlide whose placeholder groups show the planned photos (a group
// past the photos takes a random one, drawn for each layer); photos with filters are processed
// again. Show is the show the slide belongs to.
void FillSlideFromTemplate(TSlideContainer *Show, TSlide *Slide, const TSlide *TemplateSlide,
                           const TPlannedSlide &Planned, const TGenerationInput &Input);

// Appends the generated slides to Show through NewSlide (which adds an empty slide to the show
// and returns it). Step is called after each slide with the done fraction and returns false to
// stop. The number of slides made.
int GenerateSlides(TSlideContainer *Show, const TGenerationInput &Input,
                   const std::function<TSlide *()> &NewSlide,
                   const std::function<bool(double Done)> &Step = {});
