#pragma once
// The web-page output: a folder of its own holding the show's video (MP4, H.264 and AAC, index at
// the front), its poster picture and a page that plays the video with an HTML5 video element.
// User-interface thread.

#include "platform/bitmap32/Bitmap32.h"
#include "videomaker/app/QlvRules.h"

#include <string>

// The shipped page template.
std::string WebPageTemplateFile();

// Where one web-page conversion writes.
struct TWebPageTarget {
    std::string Folder;    // the show's own folder, ending with "/"
    std::string VideoFile; // inside it
    std::string PageFile;  // inside it
};
// The first free folder for the project below ChosenFolder, with the video and page names in
// it; the folder is made. Empty Folder when it cannot be made.
TWebPageTarget PrepareWebPageTarget(const std::string &ChosenFolder,
                                    const std::string &ProjectName);

// Writes the page from the template and the poster from Preview (when it has a picture). False
// with Error set when a file cannot be written.
bool WriteWebPage(const TWebPageTarget &Target, const std::string &TemplateText,
                  const TWebPageValues &Values, const TBitmap32 &Preview, int AspectType,
                  std::string &Error);
