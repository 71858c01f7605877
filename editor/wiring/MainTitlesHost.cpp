/*
 * Slides made from templates are brought into the show here, and the window is made to follow.
 * SlidePasted does most of this: it settles the transition, updates the story board, moves the
 * player and selects the new cell. RunSlideEditor and DeleteSlide are tied by the stored play
 * time, which the first saves and the second takes out again to restore the clock. Most other
 * methods pass one call to a controller of the form. The show itself is reached directly as
 * SlideContainer, and DeleteSlide needs it to exist.
 */
#include "editor/wiring/MainTitlesHost.h"

#include <utility>

#include "core/AppDataManager.h"
#include "core/ZelUtils.h"
#include "editor/MainForm.h"
#include "editor/storyboard/TransitionCatalog.h"
#include "editor/templates/TemplateDialogs.h"
#include "editor/wiring/MainAfterPasteHost.h"
#include "engine/RenderThread.h"
#include "engine/base/MyTimer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "timeline/TimeLine.h"
#include "widgets/ThumbnailView.h"

TSlideContainer *TMainTitlesHost::Show() { return SlideContainer.get(); }

std::string TMainTitlesHost::AppDirectory() { return EnsureAppDataManager().AppDirectory; }

std::string TMainTitlesHost::ProgramFolder() { return GetProgramDataFolder(); }

TSlide *TMainTitlesHost::NewSlide(int Index) { return FForm.ActionsStoryBoard->NewSlide(Index); }

int TMainTitlesHost::CellCount() { return FForm.TimeLine->FrameList().Count(); }

void TMainTitlesHost::RecordUndoStep() { FForm.ActionsProject->CreateHistoryRecord(); }

void TMainTitlesHost::LockHistory(bool Lock) {
    if (Lock)
        FForm.ActionsProject->LockHistory();
    else
        FForm.ActionsProject->UnlockHistory();
}

// The strip's cells, the player and the project follow the show; the pasted slide is selected and
// the player stands at its start.
void TMainTitlesHost::SlidePasted(TSlide *Slide) {
    TActionsStoryBoard &board = *FForm.ActionsStoryBoard;
    // A mask of another catalogue would show as an unknown transition: a gradient of ours instead.
    const TTransitionGroups &groups = FForm.ActionsTransitions->TransitionGroups;
    // A Group below 0 means the catalogue has no match for the slide. Slides with another kind of
    // animation keep what they have, and a null slide is skipped before it is read.
    if (Slide && Slide->mAnimation == saGradientMask &&
        FindSlideTransition(groups, 0, Slide).Group < 0)
        SetRandomTransition(groups, Slide, 3);
    // An empty show gives false, not true: the flag needs a first slide that holds no items. The
    // Count test also keeps GetItems(0) from running on a show without slides.
    board.FirstSlideEmpty =
        SlideContainer && SlideContainer->Count() > 0 && SlideContainer->GetItems(0)->Count() == 0;
    board.UpdateAttachSlides(false);
    board.UpdateRatio();
    // The slide's place in the show doubles as its frame number on the strip, so the slide at
    // place 2 selects frame 2. Without a slide or a show the index is -1: seeking and selecting
    // are skipped, but the refreshes below still run.
    if (const int index = Slide && SlideContainer ? SlideContainer->IndexOf(Slide) : -1;
        index >= 0) {
        board.SeekToSlide(Slide, true, false);
        FForm.TimeLine->DeselectAll(-1);
        FForm.TimeLine->SelectFrame(index, false, true);
    }
    // The template's picture over the player, shown or about to be, gives way to the new slide.
    FForm.ActionsBrowser->HideImagePreview();
    FForm.ActionsOpenGL->UpdateSlides();
    FForm.ActionsProject->SetModified(true);
    // The template's card gives way to the slide made from it.
    FForm.TimerUpdatePreview->stop();
    // The timer is stopped before this second hide, so a preview still waiting on it cannot come
    // up afterwards.
    FForm.ActionsBrowser->HideImagePreview();
}

void TMainTitlesHost::ApplyDefaultAnimation(TSlide *Slide) {
    FForm.ActionsProject->ApplyDefaultAnimation(Slide);
}

void TMainTitlesHost::RerenderPreviews() { FForm.ActionsProject->UpdatePreviewSlides(false); }

void TMainTitlesHost::RenderReferences(bool Release) { PlayerReferences(FForm, Release); }

void TMainTitlesHost::DeleteSlide(int Index) {
    // The lock covers the deletion alone. It is released before the wait for a frame at the end,
    // so the render thread is not waited for while it is held.
    SlideContainer->beginLock();
    SlideContainer->DeleteSlide(Index);
    SlideContainer->endLock();
    // The time is read and cleared in one step, so it serves one deletion. A second one without an
    // editor run in between deletes its slide and returns below.
    const std::optional<double> time = std::exchange(FPlayTimeBeforeEditor, std::nullopt);
    if (!time || CellCount() == 0)
        return;
    // The editor left the player on the deleted slide: it shows the strip's slide again at the
    // time it stood at before.
    const int cell = FForm.TimeLine->FrameIndex();
    // With three slides left, cell 2 is kept, while cell 3 or -1 falls back to slide 0.
    SlideContainer->SetSelectedSlide(cell >= 0 && cell < SlideContainer->Count() ? cell : 0);
    FForm.ActionsOpenGL->Clock.SetTime(*time);
    FForm.ActionsOpenGL->UpdateSlides();
    // The slide, the clock and the refresh come first, so the frame waited for is drawn from the
    // restored state.
    if (FForm.ActionsOpenGL->RenderThread)
        FForm.ActionsOpenGL->RenderThread->renderOneFrameAndWait();
}

bool TMainTitlesHost::GetModified() { return FForm.ActionsProject->IsModified(); }

void TMainTitlesHost::SetModified(bool Modified) { FForm.ActionsProject->SetModified(Modified); }

void TMainTitlesHost::ShowUpdateNotice() { ShowTemplateNeedsUpdate(FForm.Dialogs, &FForm); }

void TMainTitlesHost::ClearImagePreview() { FForm.ActionsBrowser->ClearImagePreview(); }

int TMainTitlesHost::RunSlideEditor(const std::string &TemplateName, bool Transition,
                                    bool OnlyPreview) {
    // Read before the editor opens, because the editor moves the player. An empty strip stores 0,
    // and a later run overwrites a time that was not used.
    FPlayTimeBeforeEditor = CellCount() > 0 ? FForm.ActionsOpenGL->Clock.Get() : 0;
    return FForm.runTemplateEditor(TemplateName, Transition, OnlyPreview, {});
}

// A reference to the form's own flag, so a caller's write changes the form.
bool &TMainTitlesHost::ShowDlgAfterCollage() { return FForm.ShowDlgAfterCollage; }

bool &TMainTitlesHost::ShowDlgAfterTitles() { return FForm.ShowDlgAfterTitles; }

TTimeLine *TMainTitlesHost::TimeLine() { return FForm.TimeLine; }

bool TMainTitlesHost::FirstSlideEmpty() { return FForm.ActionsStoryBoard->FirstSlideEmpty; }

void TMainTitlesHost::AfterDrop() {
    FForm.ActionsBrowser->UpdateButtons();
    FForm.ActionsBrowser->UpdateBrowserAddedImage();
    FForm.ActionsStoryBoard->UpdateAttachSlides(false);
    FForm.ActionsTransitions->UpdateButtons();
    FForm.ActionsEffects->UpdateButtons();
}

void TMainTitlesHost::PreviewRequested(QObject *Sender) {
    const TTemplateViews &views = FForm.ActionsTitles->Views();
    // A sender that is neither of the two named views counts as slides, so a further view would
    // need its own test here.
    const TPreviewSource source = Sender == views.BrowserCollages ? psCollages
                                  : Sender == views.BrowserTitles ? psTitles
                                                                  : psSlides;
    FForm.BrowserImagesImageSelect(source);
}
