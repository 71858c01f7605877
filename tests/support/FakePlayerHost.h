#pragma once
// A player host without the other action objects: scripted answers and a record of the calls.

#include <cstdint>
#include <vector>

#include "editor/ActionsOpenGL.h"
#include "tests/support/FakeHostCalls.h"

class TFakePlayerHost : public TPlayerHost, public TFakeHostCalls {
public:
    bool Empty = false;
    bool TransitionRunning = false;
    // The positions MusicPlay was given, and the full-screen states announced.
    std::vector<int64_t> MusicPlayedAt;
    std::vector<bool> FullscreenStates;

    bool FirstSlideEmpty() override { return Empty; }
    void UpdateHistoryItems() override { note("UpdateHistoryItems"); }
    void UpdateStatusBar(bool) override { note("UpdateStatusBar"); }
    void MusicPlay(int64_t Ms) override {
        note("MusicPlay");
        MusicPlayedAt.push_back(Ms);
    }
    void MusicPause() override { note("MusicPause"); }
    void HideImagePreview() override { note("HideImagePreview"); }
    bool TransitionPreviewRunning() override { return TransitionRunning; }
    void StopTransition() override { note("StopTransition"); }
    void FullscreenChanged(bool On) override {
        note("FullscreenChanged");
        FullscreenStates.push_back(On);
    }
};
