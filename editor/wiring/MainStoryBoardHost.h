#pragma once
// The main window's side of the story-board actions: the player of context 0, the browser's
// preview and buttons, the music page and the strip previews, all reached through the form.
//
// User-interface thread only.

#include "editor/ActionsStoryBoard.h"

class TMainForm;
class TRenderThread;

class TMainStoryBoardHost : public TStoryBoardHost {
public:
    explicit TMainStoryBoardHost(TMainForm &Form) : FForm(Form) {}

    void StopRender() override;
    void StopAllFrames() override;
    void RenderOneFrameAndWait() override;
    void RenderOneFrameAndStop() override;
    void RequestRefresh() override;
    void SeekClock(double Seconds) override;
    double ClockTime() override;
    void PausePlayback() override;
    void RepaintPlayer() override;
    void HideImagePreview() override;
    void ClearImagePreview() override;
    void UpdateBrowser() override;
    void ShowEmptyShow() override;
    void UpdateMusic() override;
    void StopSound() override;
    int64_t AudioLength(const std::string &FileName) override;
    void TracksAdded(bool IsMusic) override;
    void UpdateAudioLists() override;
    void UpdatePreviewSlides(bool ShowDialog) override;
    const TTransitionGroups &TransitionCatalog() override;
    void UpdatePageButtons() override;
    void RestoreTransitionPreview() override;
    void PlaySlideTransition(TSlide *Slide, int Cell) override;

private:
    TRenderThread *renderThread() const;

    TMainForm &FForm;
};
