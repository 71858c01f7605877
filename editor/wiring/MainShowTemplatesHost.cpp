#include "editor/wiring/MainShowTemplatesHost.h"

#include "editor/FrameStart.h"
#include "editor/MainForm.h"
#include "engine/show/SlideContainer.h"
#include "core/AppDataManager.h"
#include "timeline/TimeLine.h"

QWidget *TMainShowTemplatesHost::Owner() { return &FForm; }

TSlideContainer *TMainShowTemplatesHost::Show() { return SlideContainer.get(); }

TTrackList *TMainShowTemplatesHost::MusicTracks() { return &FForm.TimeLine->TrackList(); }

TTrackList *TMainShowTemplatesHost::VoiceTracks() { return &FForm.TimeLine->RecordsTrackList(); }

TSlideShowSettings *TMainShowTemplatesHost::Settings() {
    // The project's settings belong to the story board, which is made after the commands.
    if (!FForm.ActionsStoryBoard)
        return nullptr;
    TActionsStoryBoard &board = *FForm.ActionsStoryBoard;
    return board.Settings ? board.Settings : &board.OwnSettings;
}

std::string TMainShowTemplatesHost::AppDirectory() { return EnsureAppDataManager().AppDirectory; }

void TMainShowTemplatesHost::NewProject() { FForm.ActionsProject->NewProject(); }

// The generation runs under the show lock and fills each slide itself; the story board takes the
// slides afterwards (AfterGenerate).
TSlide *TMainShowTemplatesHost::NewSlide() {
    SlideContainer->AddSlide(std::make_unique<TSlide>());
    return SlideContainer->GetItems(SlideContainer->Count() - 1);
}

void TMainShowTemplatesHost::AfterGenerate() {
    TActionsStoryBoard &board = *FForm.ActionsStoryBoard;
    board.FirstSlideEmpty =
        SlideContainer && SlideContainer->Count() == 1 && SlideContainer->GetItems(0)->Count() == 0;
    board.UpdateAttachSlides(false);
    board.UpdateRatio();
    FForm.ActionsOpenGL->mUpdateSlides.store(1);
    FForm.ActionsProject->IsModified = true;
    FForm.ActionsMusic->UpdateListBoxs();
    FForm.ActionsMusic->UpdateComponents(false);
    FForm.TimeLine->update();
}

TBitmap32 TMainShowTemplatesHost::PreviewOfSlide(int Index) {
    if (!SlideContainer || Index < 0 || Index >= SlideContainer->Count())
        return TBitmap32();
    return SlideContainer->GetItems(Index)->PreviewBitmap32;
}

void TMainShowTemplatesHost::HideStartPage() { FForm.FrameStart->HideFrame(); }

void TMainShowTemplatesHost::PausePlayback() { FForm.ActionsMusic->Pause(); }

std::string TMainShowTemplatesHost::ProjectName() { return FForm.ActionsProject->GetProjectName(); }
