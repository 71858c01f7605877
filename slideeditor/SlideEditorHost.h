#pragma once
// What the slide editor asks of the program around it: the main window's renderer, its
// template store and page switch, its dialogs and its soundtrack. The editor calls up only
// through this; the main window gives its own, tests give one of plain values.
//
// Threads: user-interface thread only.

#include "platform/bitmap32/Bitmap32.h"
#include "widgets/MessageFlags.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TRenderThread;
class TSlide;
class TSlideShowSettings;

struct TTemplateName {
    std::string Name, AppVer, AppDate;
};

struct TTemplateSave {
    int Gpu = 1;
    TSlide *Slide = nullptr;
    std::string Name;
    bool Transition = false;
    const TBitmap32 *Picture = nullptr; // fitted into 800 x 800
    std::string AppVer, AppDate;
};

class TSlideEditorHost {
public:
    virtual ~TSlideEditorHost() = default;

    // The main renderer starts again after the editor hid; Restore puts back the copy of the
    // slide taken before the editor opened.
    virtual void StartRender(bool Restore) = 0;
    virtual void StartSaveFrame(TRenderThread *Thread, const std::string &TimeText) = 0;
    // False when the template could not be written.
    virtual bool SaveAsTemplate(const TTemplateSave &Save) = 0;
    virtual bool IsFoundTemplate(const std::string &Name, bool Transition) = 0;
    // The main window shows the user's own slide templates.
    virtual void ShowUserTemplates() = 0;

    // A message box: the pressed button's result (6 Yes, 7 No, 2 Cancel).
    virtual int Ask(const std::string &Text, TMsgFlags Flags) = 0;
    // The pictures chosen in an open dialog (several files); empty when cancelled.
    virtual std::vector<std::string> ChoosePictures() = 0;
    // The save-template dialog; Check refuses a name by returning false (the dialog stays).
    virtual std::optional<TTemplateName>
    AskTemplateName(const std::function<bool(const std::string &)> &Check) = 0;

    virtual const TSlideShowSettings *ShowSettings() = 0;
    virtual void PlayMusic(int64_t Ms) = 0;
    virtual void PauseMusic() = 0;
};
