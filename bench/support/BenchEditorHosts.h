/*
 * Lets the project, storyboard and transition actions run without a main window by answering their
 * callbacks at once. Requests to render, pause or repaint do nothing, the clock stands at 0, and
 * there is no render thread to hand out. Two answers carry real data: the length of an audio file
 * and the transition catalogue. The catalogue comes from a transitions object that the benchmark
 * creates after the storyboard actions and then connects to the storyboard host.
 */
#pragma once
// The editor's action objects without a window for the benchmarks: hosts that do nothing, and the
// benchmarks' dialogs (BenchDialogs.h).

#include <string>
#include <vector>

#include "bench/support/BenchDialogs.h"
#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsTransitions.h"

class TBenchStoryBoardHost : public TStoryBoardHost {
public:
    void StopRender() override {}
    void StopAllFrames() override {}
    void RenderOneFrameAndWait() override {}
    void RenderOneFrameAndStop() override {}
    void RequestRefresh() override {}
    void SeekClock(double) override {}
    double ClockTime() override { return 0; }
    void PausePlayback() override {}
    void RepaintPlayer() override {}
    void HideImagePreview() override {}
    void ClearImagePreview() override {}
    void UpdateBrowser() override {}
    void ShowEmptyShow() override {}
    void UpdateMusic() override {}
    void StopSound() override {}
    // Asks for the file's length instead of returning a fixed number, so an audio file that is
    // missing or changed can alter a run.
    int64_t AudioLength(const std::string &FileName) override { return AudioFileLength(FileName); }
    void TracksAdded(bool) override {}
    void UpdateAudioLists() override {}
    void UpdatePreviewSlides(bool) override {}
    // The catalogue of new slides' transitions: Transitions' when given.
    const TTransitionGroups &TransitionCatalog() override {
        // The function returns a reference, so the empty fallback is static and outlives the call.
        static const TTransitionGroups none;
        return Transitions ? Transitions->TransitionGroups : none;
    }
    void UpdatePageButtons() override {}
    void RestoreTransitionPreview() override {}
    void PlaySlideTransition(TSlide *, int) override {}

    // Borrowed, not owned. It must stay alive as long as the catalogue is asked for or a returned
    // reference is in use.
    TActionsTransitions *Transitions = nullptr;
};

// Never busy and never asks about saving, so project actions are not held up by an answer from
// here.
class TBenchProjectHost : public TProjectHost {
public:
    bool IsBusy() override { return false; }
    void PausePlayer() override {}
    void OnShowChanged() override {}
    void UpdateAttachSlides(bool) override {}
    void HideStartPage() override {}
    void FitPlayer() override {}
    void ApplyFitToAll(TFitPhotosMode) override {}
    bool AskFirstSave() override { return true; }
    bool FirstSlideEmpty() override { return false; }
    void SetFirstSlideEmpty(bool) override {}
    void UpdateRatio() override {}
    void ShowSelectedCell() override {}
    TRenderThread *RenderThread() override { return nullptr; }
    void DeleteUnusedTempFiles() override {}
};

class TBenchTransitionsHost : public TTransitionsHost {
public:
    double ClockTime() override { return 0; }
    bool ClockPaused() override { return true; }
    void StartPlayer() override {}
    void PausePlayer() override {}
    void StopMusicPreview() override {}
    TRenderThread *RenderThread() override { return nullptr; }
};
