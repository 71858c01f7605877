#pragma once
// A project host without a window: scripted answers, a record of the calls, the cells following
// the show through OnUpdateAttachSlides when a test needs them to, and the story board's side
// forwarded to StoryBoard when a test gives one.

#include <functional>
#include <vector>

#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "tests/support/FakeHostCalls.h"

class TFakeProjectHost : public TProjectHost, public TFakeHostCalls {
public:
    bool Busy = false;
    bool FirstSave = true; // the first-save hint lets the save go on
    std::vector<TFitPhotosMode> FitModes;
    std::function<void(bool HistoryMode)> OnUpdateAttachSlides;
    TActionsStoryBoard *StoryBoard = nullptr;
    TRenderThread *Thread = nullptr;

    bool IsBusy() override { return Busy; }
    void PausePlayer() override { note("PausePlayer"); }
    void OnShowChanged() override { note("OnShowChanged"); }
    void UpdateAttachSlides(bool HistoryMode) override {
        note("UpdateAttachSlides");
        if (OnUpdateAttachSlides)
            OnUpdateAttachSlides(HistoryMode);
    }
    void HideStartPage() override { note("HideStartPage"); }
    void FitPlayer() override { note("FitPlayer"); }
    void ApplyFitToAll(TFitPhotosMode Mode) override {
        note("ApplyFitToAll");
        FitModes.push_back(Mode);
    }
    bool AskFirstSave() override {
        note("AskFirstSave");
        return FirstSave;
    }
    bool FirstSlideEmpty() override { return StoryBoard && StoryBoard->FirstSlideEmpty; }
    void SetFirstSlideEmpty(bool Value) override {
        if (StoryBoard)
            StoryBoard->FirstSlideEmpty = Value;
    }
    void UpdateRatio() override {
        if (StoryBoard)
            StoryBoard->UpdateRatio();
    }
    void ShowSelectedCell() override {
        if (StoryBoard)
            StoryBoard->TimeLineOnSelect(false);
    }
    TRenderThread *RenderThread() override { return Thread; }
    void DeleteUnusedTempFiles() override { note("DeleteUnusedTempFiles"); }
};
