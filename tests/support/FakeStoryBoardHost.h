#pragma once
// A story-board host without a player: it records every call, keeps a play clock of its own,
// measures audio files with the real decoder unless a test gives the lengths, and forwards the
// pages' side to Transitions and Effects when a test gives them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "tests/support/FakeHostCalls.h"

class TFakeStoryBoardHost : public TStoryBoardHost, public TFakeHostCalls {
public:
    // The play clock: SeekClock sets it, ClockTime reads it.
    double Clock = 0;
    // The lists TracksAdded was told of (true: music), in order.
    std::vector<bool> TracksAddedTo;
    // The ShowDialog flags of UpdatePreviewSlides, in order.
    std::vector<bool> PreviewDialogs;
    // Audio lengths in place of the decoder's.
    std::function<int64_t(const std::string &FileName)> OnAudioLength;
    TActionsTransitions *Transitions = nullptr;
    TActionsEffects *Effects = nullptr;

    void StopRender() override { note("StopRender"); }
    void StopAllFrames() override { note("StopAllFrames"); }
    void RenderOneFrameAndWait() override { note("RenderOneFrameAndWait"); }
    void RenderOneFrameAndStop() override { note("RenderOneFrameAndStop"); }
    void RequestRefresh() override { note("RequestRefresh"); }
    void SeekClock(double Seconds) override {
        note("SeekClock");
        Clock = Seconds;
    }
    double ClockTime() override { return Clock; }
    void PausePlayback() override { note("PausePlayback"); }
    void RepaintPlayer() override { note("RepaintPlayer"); }
    void HideImagePreview() override { note("HideImagePreview"); }
    void ClearImagePreview() override { note("ClearImagePreview"); }
    void UpdateBrowser() override { note("UpdateBrowser"); }
    void ShowEmptyShow() override { note("ShowEmptyShow"); }
    void UpdateMusic() override { note("UpdateMusic"); }
    void StopSound() override { note("StopSound"); }
    int64_t AudioLength(const std::string &FileName) override {
        return OnAudioLength ? OnAudioLength(FileName) : AudioFileLength(FileName);
    }
    void TracksAdded(bool IsMusic) override {
        note("TracksAdded");
        TracksAddedTo.push_back(IsMusic);
    }
    void UpdateAudioLists() override { note("UpdateAudioLists"); }
    void UpdatePreviewSlides(bool ShowDialog) override {
        note("UpdatePreviewSlides");
        PreviewDialogs.push_back(ShowDialog);
    }
    const TTransitionGroups &TransitionCatalog() override {
        static const TTransitionGroups none;
        return Transitions ? Transitions->TransitionGroups : none;
    }
    void UpdatePageButtons() override {
        if (Effects)
            Effects->UpdateButtons();
        if (Transitions)
            Transitions->UpdateButtons();
    }
    void RestoreTransitionPreview() override {
        if (Transitions)
            Transitions->RestoreTransition();
    }
    void PlaySlideTransition(TSlide *Slide, int Cell) override {
        if (Transitions)
            Transitions->PlaySlideTransition(Slide, Cell);
    }
};
