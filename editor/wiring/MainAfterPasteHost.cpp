/*
 * Both ways in end in one function that does nothing without a player, pauses it on release, and
 * otherwise calls UpdateSlides on it.
 */
#include "editor/wiring/MainAfterPasteHost.h"

#include "editor/MainForm.h"
#include "engine/show/SlideContainer.h"

void PlayerReferences(TMainForm &Form, bool Release) {
    if (!Form.ActionsOpenGL)
        return;
    if (Release)
        Form.ActionsOpenGL->PauseIfPlaying();
    else
        Form.ActionsOpenGL->UpdateSlides();
}

TSlideContainer *TMainAfterPasteHost::Show() { return SlideContainer.get(); }

void TMainAfterPasteHost::RenderReferences(bool Release) { PlayerReferences(FForm, Release); }
