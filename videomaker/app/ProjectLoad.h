#pragma once
// Project loading of the video maker: the saved show into the global SlideContainer, and what the
// conversion chain needs of it beside the frames (sound layout, music and voice, media files, the
// logo). User-interface thread; the reader holds the show lock while it reads.

#include "videomaker/app/ZelAviConverter.h"

#include <atomic>
#include <functional>
#include <string>

struct TLoadedProject {
    TConvertJob ShowPart;
    int AspectType = 2;
    std::string ProjectName;   // the file's name without folder and extension
    std::string ProjectFolder; // the file's folder, with a trailing "/"
};

// False when File is no readable project (Error says why) or when Cancel was set (Error empty).
// OnProgress hears the done fraction once a slide.
bool LoadQlvProject(const std::string &File, TLoadedProject &Loaded, std::string &Error,
                    std::atomic<bool> *Cancel = nullptr,
                    const std::function<void(double)> &OnProgress = {});
