#pragma once
// The main window's side of the player: the story board's state, the undo items, the music and
// the transition preview, and the window's own layout for full screen, reached through the form.
//
// User-interface thread only.

#include "editor/ActionsOpenGL.h"

class TMainForm;

class TMainPlayerHost : public TPlayerHost {
public:
    explicit TMainPlayerHost(TMainForm &Form) : FForm(Form) {}

    bool FirstSlideEmpty() override;
    void UpdateHistoryItems() override;
    void UpdateStatusBar(bool IgnoreLastValues) override;
    void MusicPlay(int64_t Ms) override;
    void MusicPause() override;
    void HideImagePreview() override;
    bool TransitionPreviewRunning() override;
    void StopTransition() override;
    void FullscreenChanged(bool On) override;

private:
    TMainForm &FForm;
};
