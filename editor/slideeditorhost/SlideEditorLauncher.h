#pragma once
// Opening the slide editor from the main window: the player stops and keeps a copy of the
// slide, the editor edits it in place, and the player takes the show back when the editor hides.
// The main window's side of the editor's host interface lives here too.
//
// User-interface thread only.

#include "project/SlideShowSettings.h"
#include "slideeditor/SlideEditorHost.h"

class TMainForm;

class TMainSlideEditorHost : public TSlideEditorHost {
public:
    explicit TMainSlideEditorHost(TMainForm &Form) : FForm(Form) {}

    void StartRender(bool Restore) override;
    void StartSaveFrame(TRenderThread *Thread, const std::string &TimeText) override;
    // Templates go to the user's folders of the main window's template pages.
    bool SaveAsTemplate(const TTemplateSave &Save) override;
    bool IsFoundTemplate(const std::string &Name, bool Transition) override;
    void ShowUserTemplates() override;
    int Ask(const std::string &Text, TMsgFlags Flags) override;
    std::vector<std::string> ChoosePictures() override;
    std::optional<TTemplateName>
    AskTemplateName(const std::function<bool(const std::string &)> &Check) override;
    const TSlideShowSettings *ShowSettings() override { return &FSettings; }
    // The soundtrack follows the editor's play clock while the editor is open.
    void PlayMusic(int64_t Ms) override;
    void PauseMusic() override;

private:
    TMainForm &FForm;
    TSlideShowSettings FSettings;
};

// Edits the selected slide (on its sounds page when AudioPage); nothing without a slide. True
// when the editor saved.
bool ShowSlideEditor(TMainForm &Form, bool AudioPage);
