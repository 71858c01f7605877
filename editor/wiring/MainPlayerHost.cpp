/*
 * Passes the player's requests on to the story board, project, music and transition actions, which
 * must exist by then. Only the full-screen change works on the window's own bars.
 */
#include "editor/wiring/MainPlayerHost.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "editor/MainForm.h"

bool TMainPlayerHost::FirstSlideEmpty() { return FForm.ActionsStoryBoard->FirstSlideEmpty; }

void TMainPlayerHost::UpdateHistoryItems() { FForm.ActionsProject->UpdateHistoryItems(); }

void TMainPlayerHost::UpdateStatusBar(bool IgnoreLastValues) {
    FForm.ActionsStoryBoard->UpdateStatusBar(IgnoreLastValues);
}

void TMainPlayerHost::MusicPlay(int64_t Ms) { FForm.ActionsMusic->Play(Ms); }

void TMainPlayerHost::MusicPause() { FForm.ActionsMusic->Pause(); }

void TMainPlayerHost::HideImagePreview() { FForm.HideImagePreview(); }

bool TMainPlayerHost::TransitionPreviewRunning() {
    return FForm.ActionsTransitions->PlayTransitionsTimerRunning();
}

void TMainPlayerHost::StopTransition() { FForm.ActionsTransitions->StopTransition(); }

void TMainPlayerHost::FullscreenChanged(bool On) {
    FForm.menuBar()->setVisible(!On);
    FForm.statusBar()->setVisible(!On);
    // Stopped on leaving as well as on entering, so no tick started in the old state arrives in
    // the new one.
    FForm.TimerFullscreen->stop();
}
