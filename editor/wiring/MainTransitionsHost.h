#pragma once
// The main window's side of the transition preview: the player of context 0 and the music
// preview, reached through the form.
//
// User-interface thread only.

#include "editor/storyboard/ActionsTransitions.h"

class TMainForm;

class TMainTransitionsHost : public TTransitionsHost {
public:
    explicit TMainTransitionsHost(TMainForm &Form) : FForm(Form) {}

    double ClockTime() override;
    bool ClockPaused() override;
    void StartPlayer() override;
    void PausePlayer() override;
    void StopMusicPreview() override;
    TRenderThread *RenderThread() override;

private:
    TMainForm &FForm;
};
