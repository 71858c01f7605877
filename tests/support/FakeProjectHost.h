#pragma once
// A project host without a window: scripted answers, a record of the calls, and the cells
// following the show through OnUpdateAttachSlides when a test needs them to.

#include <functional>
#include <vector>

#include "editor/ActionsProject.h"
#include "tests/support/FakeHostCalls.h"

class TFakeProjectHost : public TProjectHost, public TFakeHostCalls {
public:
    bool Busy = false;
    bool FirstSave = true; // the first-save hint lets the save go on
    std::vector<TFitPhotosMode> FitModes;
    std::function<void(bool HistoryMode)> OnUpdateAttachSlides;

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
};
