#pragma once
// One slide written as a slide template document ("KalvarisProTemplate" root) by the slide
// writer: how the shipped effect and transition templates are made, and how tests make theirs.
// Media paths are written as they stand; a reader finds a moved file by its name in the
// template's folder, so templates keep their media beside them.
//
// Threads: user-interface thread.

#include <string>

class TSlide;

// Replaces FileName; throws std::exception with the file name when it cannot be written.
void WriteSlideTemplate(TSlide &Slide, const std::string &FileName);
