/*
 * The transition preview gets the player's clock, its start and pause, and the music stop by
 * direct calls through the form.
 */
#include "editor/wiring/MainTransitionsHost.h"

#include "editor/MainForm.h"
#include "engine/base/MyTimer.h"

double TMainTransitionsHost::ClockTime() { return FForm.ActionsOpenGL->Clock.Get(); }

bool TMainTransitionsHost::ClockPaused() { return FForm.ActionsOpenGL->Clock.isPause(); }

void TMainTransitionsHost::StartPlayer() { FForm.ActionsOpenGL->PlayPause(false, false, false); }

void TMainTransitionsHost::PausePlayer() { FForm.ActionsOpenGL->PlayPause(false, true, false); }

void TMainTransitionsHost::StopMusicPreview() { FForm.ActionsMusic->PlayPauseMusic(true, true); }

// May be null; the pointer is lent and ownership stays with the player.
TRenderThread *TMainTransitionsHost::RenderThread() {
    return FForm.ActionsOpenGL->RenderThread.get();
}
