#pragma once
// One slide written as a slide template document ("KalvarisProTemplate" root) by the slide
// writer: how the shipped effect and transition templates are made, and how tests make theirs.
// Unless collected, media paths are written as they stand; a reader finds a moved file by its
// name in the template's folder, so templates keep their media beside them.
//
// Threads: user-interface thread.

#include "project/SlideXML.h"

#include <string>

class TSlide;

// Replaces FileName; throws std::exception with the file name when it cannot be written.
// Options that collect media write the program's own files in the program-relative form and give
// the others collected names, which the caller copies beside the template.
void WriteSlideTemplate(TSlide &Slide, const std::string &FileName,
                        const TSlideWriteOptions &Options = {});
