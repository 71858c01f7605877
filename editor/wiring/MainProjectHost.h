#pragma once
// The main window's side of the project commands: the player, the start page, the story board's
// cells and photo placing, the music lists and the first-save hint, reached through the form.
//
// User-interface thread only.

#include "editor/ActionsProject.h"

class TMainForm;

class TMainProjectHost : public TProjectHost {
public:
    explicit TMainProjectHost(TMainForm &Form) : FForm(Form) {}

    bool IsBusy() override;
    void PausePlayer() override;
    void OnShowChanged() override;
    void UpdateAttachSlides(bool HistoryMode) override;
    void HideStartPage() override;
    void FitPlayer() override;
    void ApplyFitToAll(TFitPhotosMode Mode) override;
    bool AskFirstSave() override;
    bool FirstSlideEmpty() override;
    void SetFirstSlideEmpty(bool Value) override;
    void UpdateRatio() override;
    void ShowSelectedCell() override;
    TRenderThread *RenderThread() override;
    void DeleteUnusedTempFiles() override;

private:
    TMainForm &FForm;
};
