/*
 * Lets a template generator replace the show and then brings the window in step with it.
 * NewProject freezes the strip and starts an empty project, NewSlide appends to the global show,
 * and AfterGenerate refreshes the story board, player, pages and cell pictures. The strip's paint
 * lock is taken in NewProject and given back only in AfterGenerate, so the second must follow the
 * first even when the generation fails.
 */
#include "editor/wiring/MainShowTemplatesHost.h"

#include "core/AppDataManager.h"
#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "engine/show/SlideContainer.h"
#include "timeline/TimeLine.h"

QWidget *TMainShowTemplatesHost::Owner() { return &FForm; }

TSlideContainer *TMainShowTemplatesHost::Show() { return SlideContainer.get(); }

TTrackList *TMainShowTemplatesHost::MusicTracks() { return &FForm.TimeLine->TrackList(); }

TTrackList *TMainShowTemplatesHost::VoiceTracks() { return &FForm.TimeLine->RecordsTrackList(); }

TSlideShowSettings *TMainShowTemplatesHost::Settings() {
    // The project is made after the commands.
    return FForm.ActionsProject ? &FForm.ActionsProject->Settings : nullptr;
}

std::string TMainShowTemplatesHost::AppDirectory() { return EnsureAppDataManager().AppDirectory; }

void TMainShowTemplatesHost::NewProject() {
    // The strip shows its last picture until the generated show is complete.
    FForm.TimeLine->LockPaint();
    FForm.ActionsProject->NewProject();
}

// The generation runs under the show lock and fills each slide itself; the story board takes the
// slides afterwards (AfterGenerate).
TSlide *TMainShowTemplatesHost::NewSlide() {
    // The show owns the slide; the caller gets a plain pointer to fill. A new slide is the last
    // one: after adding to three, Count() is 4 and the index is 3.
    SlideContainer->AddSlide(std::make_unique<TSlide>());
    return SlideContainer->GetItems(SlideContainer->Count() - 1);
}

void TMainShowTemplatesHost::AfterGenerate(bool Generated) {
    TActionsStoryBoard &board = *FForm.ActionsStoryBoard;
    // True only for a single slide without layers; two empty slides, or one slide with a layer,
    // give false. Set before the story board and button updates, which may read it.
    board.FirstSlideEmpty =
        SlideContainer && SlideContainer->Count() == 1 && SlideContainer->GetItems(0)->Count() == 0;
    board.UpdateAttachSlides(false);
    board.UpdateRatio();
    FForm.ActionsOpenGL->FormOnResize();
    FForm.ActionsProject->UpdateProportions();
    // A generation that did not succeed leaves the project unmodified.
    FForm.ActionsProject->SetModified(Generated);
    FForm.TimeLine->SelectFrame(0, false, true);
    FForm.ActionsProject->UpdateProjectName();
    FForm.ActionsOpenGL->UpdateSlides();
    FForm.ActionsBrowser->UpdateButtons();
    FForm.ActionsBrowser->UpdateBrowserAddedImage();
    FForm.ActionsEffects->UpdateButtons();
    board.TimeLineOnSelect(false);
    FForm.ActionsTransitions->UpdateButtons();
    FForm.ActionsMusic->UpdateListBoxs();
    FForm.ActionsMusic->UpdateComponents(false);
    FForm.ActionsOpenGL->UpdateSlides();
    // The generated slides are all modified: their cells get pictures now.
    if (FForm.TimeLine->FrameList().Count() > 0)
        FForm.ActionsProject->UpdatePreviewSlides(true);
    // Painting is allowed again only after the cells have their pictures, so the steps between are
    // never shown; the call after it then asks for the repaint.
    FForm.TimeLine->UnlockPaint();
    FForm.TimeLine->InvalidateComponent(false);
}

TBitmap32 TMainShowTemplatesHost::PreviewOfSlide(int Index) {
    TBitmap32 cover;
    FForm.ActionsProject->GetPreviewSlide(Index, cover);
    return cover;
}

void TMainShowTemplatesHost::HideStartPage() { FForm.FrameStart->HideFrame(); }

// Goes through the music actions, not the player's PauseIfPlaying that the other hosts use.
void TMainShowTemplatesHost::PausePlayback() { FForm.ActionsMusic->Pause(); }

std::string TMainShowTemplatesHost::ProjectName() { return FForm.ActionsProject->GetProjectName(); }

int TMainShowTemplatesHost::SlideCellCount() { return FForm.TimeLine->FrameList().Count(); }
