#pragma once
// A transition-preview host without a player: a clock the test sets, and a record of the calls.

#include "editor/storyboard/ActionsTransitions.h"
#include "tests/support/FakeHostCalls.h"

class TFakeTransitionsHost : public TTransitionsHost, public TFakeHostCalls {
public:
    double Clock = 0;
    bool Paused = true;
    TRenderThread *Thread = nullptr;

    double ClockTime() override { return Clock; }
    bool ClockPaused() override { return Paused; }
    void StartPlayer() override { note("StartPlayer"); }
    void PausePlayer() override { note("PausePlayer"); }
    void StopMusicPreview() override { note("StopMusicPreview"); }
    TRenderThread *RenderThread() override { return Thread; }
};
