/*
 * Carries out the project commands' requests on the form's player, story board, start page and
 * music actions. OnShowChanged does the most: it brings the player, track bar, music lists and
 * pages in step with a replaced show. Of the methods that use the player object, RenderThread
 * alone allows for its absence.
 */
#include "editor/wiring/MainProjectHost.h"

#include <QApplication>

#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "editor/MainFormCommands.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "widgets/CommonDialogs.h"
#include "widgets/PositionControls.h"

bool TMainProjectHost::IsBusy() {
    // An active progress window counts as busy too. With no active window the cast gets null and
    // gives null, which reads as not busy.
    return FForm.ActionsOpenGL->IsPlaying() ||
           qobject_cast<TFormProgress *>(QApplication::activeWindow()) != nullptr;
}

void TMainProjectHost::PausePlayer() { FForm.ActionsOpenGL->PauseIfPlaying(); }

void TMainProjectHost::OnShowChanged() {
    // The player takes the new slides before the position returns to 0 and a frame is painted, so
    // that the paint works from the new show.
    FForm.ActionsOpenGL->UpdateSlides();
    FForm.TrackBar->SetPosition(0);
    FForm.ActionsOpenGL->FormOnPaint();
    // A new or loaded project brings its own track lists.
    FForm.ActionsMusic->UpdateListBoxs();
    FForm.ActionsMusic->UpdateComponents(false);
    RefreshPagesForShow(FForm);
}

void TMainProjectHost::UpdateAttachSlides(bool HistoryMode) {
    FForm.ActionsStoryBoard->UpdateAttachSlides(HistoryMode);
}

void TMainProjectHost::HideStartPage() { FForm.FrameStart->HideFrame(); }

void TMainProjectHost::FitPlayer() { FForm.ActionsOpenGL->FormOnResize(); }

void TMainProjectHost::ApplyFitToAll(TFitPhotosMode Mode) {
    // Any mode other than fpmFit stretches, and the second argument is true only for
    // fmpStretchOnlyHorz.
    if (Mode == fpmFit)
        FForm.ActionsStoryBoard->FitSlides(true);
    else
        FForm.ActionsStoryBoard->StretchSlides(true, Mode == fmpStretchOnlyHorz);
}

bool TMainProjectHost::AskFirstSave() { return ShowFirstSaveHint(FForm.Dialogs, &FForm); }

bool TMainProjectHost::FirstSlideEmpty() { return FForm.ActionsStoryBoard->FirstSlideEmpty; }

void TMainProjectHost::SetFirstSlideEmpty(bool Value) {
    FForm.ActionsStoryBoard->FirstSlideEmpty = Value;
}

void TMainProjectHost::UpdateRatio() { FForm.ActionsStoryBoard->UpdateRatio(); }

void TMainProjectHost::ShowSelectedCell() { FForm.ActionsStoryBoard->TimeLineOnSelect(false); }

void TMainProjectHost::DeleteUnusedTempFiles() { TActionsOpenGL::CheckEmptyTempFiles(); }

// None while the player is being taken down.
TRenderThread *TMainProjectHost::RenderThread() {
    // The player keeps ownership of the thread; the pointer must not be kept past the player's
    // life.
    return FForm.ActionsOpenGL ? FForm.ActionsOpenGL->RenderThread.get() : nullptr;
}
