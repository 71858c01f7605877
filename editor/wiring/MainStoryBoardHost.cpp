/*
 * Each command of the story board is passed straight on to a controller or widget reached through
 * the form, and nothing but the form reference is kept here. Calls to the render thread and to the
 * effects and transitions pages test the pointer first and do nothing when it is null. Calls to
 * the player, the browser, the music page and the project are made unchecked, so those objects
 * must exist.
 */
#include "editor/wiring/MainStoryBoardHost.h"

#include <QLabel>

#include "editor/MainForm.h"
#include "editor/music/MusicPage.h"
#include "engine/base/MyTimer.h"
#include "widgets/PanelEngine3D.h"

// Looked up afresh for each command and not stored, so a thread that was replaced is not reached
// through an old pointer. With no thread, the four commands below return at once without a frame.
TRenderThread *TMainStoryBoardHost::renderThread() const {
    return FForm.ActionsOpenGL->RenderThread.get();
}

void TMainStoryBoardHost::StopRender() {
    if (TRenderThread *thread = renderThread())
        thread->Stop();
}

void TMainStoryBoardHost::StopAllFrames() {
    if (TRenderThread *thread = renderThread())
        thread->StopAll();
}

void TMainStoryBoardHost::RenderOneFrameAndWait() {
    if (TRenderThread *thread = renderThread())
        thread->renderOneFrameAndWait();
}

void TMainStoryBoardHost::RenderOneFrameAndStop() {
    if (TRenderThread *thread = renderThread())
        thread->renderOneFrameAndStop();
}

void TMainStoryBoardHost::RequestRefresh() { FForm.ActionsOpenGL->UpdateSlides(); }

void TMainStoryBoardHost::SeekClock(double Seconds) {
    // The time is set before the tick is requested, so the tick cannot run with the old one.
    FForm.ActionsOpenGL->Clock.SetTime(Seconds);
    FForm.ActionsOpenGL->RequestTick();
}

double TMainStoryBoardHost::ClockTime() { return FForm.ActionsOpenGL->Clock.Get(); }

void TMainStoryBoardHost::PausePlayback() { FForm.ActionsOpenGL->PlayPause(false, true, true); }

void TMainStoryBoardHost::RepaintPlayer() { FForm.PanelPlayer->update(); }

void TMainStoryBoardHost::HideImagePreview() { FForm.HideImagePreview(); }

void TMainStoryBoardHost::ClearImagePreview() { FForm.ActionsBrowser->ClearImagePreview(); }

void TMainStoryBoardHost::UpdateBrowser() {
    FForm.ActionsBrowser->UpdateButtons();
    FForm.ActionsBrowser->UpdateBrowserAddedImage();
}

void TMainStoryBoardHost::ShowEmptyShow() { FForm.PanelButtonEdit->hide(); }

void TMainStoryBoardHost::UpdateMusic() { FForm.ActionsMusic->UpdateComponents(false); }

void TMainStoryBoardHost::StopSound() {
    FForm.ActionsOpenGL->Stop(false);
    FForm.ActionsMusic->CloseAll();
}

int64_t TMainStoryBoardHost::AudioLength(const std::string &FileName) {
    return AudioFileLength(FileName);
}

void TMainStoryBoardHost::TracksAdded(bool IsMusic) {
    // The lists are refreshed first because the new track is found by its place, the last row:
    // with five rows, row 4 is selected.
    FForm.ActionsMusic->UpdateListBoxs();
    TAudioListBox *list = IsMusic ? FForm.MusicPage->ListBoxMusic : FForm.MusicPage->ListBoxRecords;
    list->SetItemIndex(list->count() - 1);
    FForm.ActionsMusic->OnClickAudioListBox(list, false, {});
}

void TMainStoryBoardHost::UpdateAudioLists() { FForm.ActionsMusic->UpdateListBoxs(); }

void TMainStoryBoardHost::UpdatePreviewSlides(bool ShowDialog) {
    FForm.ActionsProject->UpdatePreviewSlides(ShowDialog);
}

// The pages exist from the story board's first command to its end; the guards cover teardown.
const TTransitionGroups &TMainStoryBoardHost::TransitionCatalog() {
    // The caller gets a reference, so the empty catalogue must outlive the call.
    static const TTransitionGroups none;
    return FForm.ActionsTransitions ? FForm.ActionsTransitions->TransitionGroups : none;
}

void TMainStoryBoardHost::UpdatePageButtons() {
    // Each page is tested by itself: one being gone does not keep the other from updating.
    if (FForm.ActionsEffects)
        FForm.ActionsEffects->UpdateButtons();
    if (FForm.ActionsTransitions)
        FForm.ActionsTransitions->UpdateButtons();
}

void TMainStoryBoardHost::RestoreTransitionPreview() {
    if (FForm.ActionsTransitions)
        FForm.ActionsTransitions->RestoreTransition();
}

void TMainStoryBoardHost::PlaySlideTransition(TSlide *Slide, int Cell) {
    if (FForm.ActionsTransitions)
        FForm.ActionsTransitions->PlaySlideTransition(Slide, Cell);
}
