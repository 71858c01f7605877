#pragma once
// The main window's side of the after-paste dialogs: the global show and the player, which lets
// go of the slides on screen while one of them changes.
//
// User-interface thread only.

#include "editor/templates/AfterPasteDialogs.h"

class TMainForm;

// The player stops drawing the slides that change (Release) and takes them again after.
void PlayerReferences(TMainForm &Form, bool Release);

class TMainAfterPasteHost : public TAfterPasteHost {
public:
    explicit TMainAfterPasteHost(TMainForm &Form) : FForm(Form) {}

    TSlideContainer *Show() override;
    void RenderReferences(bool Release) override;

private:
    TMainForm &FForm;
};
