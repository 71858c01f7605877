/*
 * Saves the slide under a single root element and flushes the XML while the file is still open; a
 * standard exception from any of these steps is rethrown as one runtime_error that names the file.
 */
#include "editor/storyboard/SlideTemplateFile.h"

#include <stdexcept>

#include "core/ProjectFile.h"
#include "project/SlideXML.h"

void WriteSlideTemplate(TSlide &Slide, const std::string &FileName,
                        const TSlideWriteOptions &Options) {
    try {
        TProjectFile file;
        file.SetFileName(FileName);
        file.OpenFile(false);
        TElementDocXML *root = file.AddElementXML("KalvarisProTemplate", nullptr);
        SaveSlideToXML(&Slide, &file, root, Options);
        file.FlushXML();
        file.CloseFile();
    } catch (const std::exception &e) {
        throw std::runtime_error("The template \"" + FileName +
                                 "\" could not be written: " + e.what());
    }
}
