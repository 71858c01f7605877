/*
 * Serves the project settings window on behalf of the form, using the settings, dialogs and
 * history it was built with. A given history takes the undo records and locks; without one they go
 * to the project. Player references are released before backgrounds change and retaken afterwards,
 * both through PlayerReferences. The picking methods share one convention: an answer without a
 * value means that nothing was chosen.
 */
#include "editor/wiring/MainProjectSettingsHost.h"

#include "core/ZelFormUtils.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "editor/MainForm.h"
#include "editor/wiring/MainAfterPasteHost.h"
#include "engine/show/SlideContainer.h"
#include "project/HistorySlideShow.h"
#include "timeline/TimeLine.h"
#include "widgets/HintWindows.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/UserDialogs.h"

// Nothing passed in is owned: the form, settings, dialogs and any history must outlive this
// object.
TMainProjectSettingsHost::TMainProjectSettingsHost(TMainForm &Form, TSlideShowSettings &Settings,
                                                   THistorySlideShowManager *History,
                                                   TUserDialogs &Dialogs)
    : FForm(Form), FSettings(Settings), FHistory(History), FDialogs(Dialogs) {}

TSlideContainer *TMainProjectSettingsHost::Show() { return SlideContainer.get(); }

void TMainProjectSettingsHost::AddUndoRecord() {
    // The lock and unlock methods make this same test, and the pointer is set only in the
    // constructor, so a lock and its unlock reach the same history. A change to the test here
    // belongs in all three.
    if (FHistory)
        FHistory->AddRecord(thssrtStandard);
    else
        FForm.ActionsProject->CreateHistoryRecord();
}

void TMainProjectSettingsHost::LockHistory() {
    if (FHistory)
        FHistory->Lock();
    else
        FForm.ActionsProject->LockHistory();
}

void TMainProjectSettingsHost::UnlockHistory() {
    if (FHistory)
        FHistory->Unlock();
    else
        FForm.ActionsProject->UnlockHistory();
}

int TMainProjectSettingsHost::AskSlideTime() {
    return ShowAfterSlideTimeDialog(FDialogs.HintSettings(), FDialogs);
}

int TMainProjectSettingsHost::StripSlideCount() { return FForm.TimeLine->FrameList().Count(); }

// The width and height are ignored: the story board's UpdateRatio takes no arguments, so calling
// this with other numbers makes no difference.
void TMainProjectSettingsHost::SetStripRatio(int, int) { FForm.ActionsStoryBoard->UpdateRatio(); }

// The player stops drawing the slides whose backgrounds change and takes them again after.
void TMainProjectSettingsHost::ReleasePlayerReferences() { PlayerReferences(FForm, true); }

void TMainProjectSettingsHost::RetakePlayerReferences() { PlayerReferences(FForm, false); }

void TMainProjectSettingsHost::UpdateTime() {
    // Takes the lengths from the slides, so changed slide times must already be stored in them.
    FForm.ActionsStoryBoard->UpdateTime(TLengthSource::Slides);
    // Set before the resize, so that anything the resize sets off already finds the position
    // update asked for.
    FForm.ActionsOpenGL->mUpdatePos.store(1);
    FForm.ActionsOpenGL->FormOnResize();
}

void TMainProjectSettingsHost::UpdateProportions() { FForm.ActionsProject->UpdateProportions(); }

void TMainProjectSettingsHost::SetModified() { FForm.ActionsProject->SetModified(true); }

void TMainProjectSettingsHost::UpdatePreviewSlides(bool withProgress) {
    FForm.ActionsProject->UpdatePreviewSlides(withProgress);
}

void TMainProjectSettingsHost::RefreshStrip() { FForm.TimeLine->update(); }

void TMainProjectSettingsHost::ShowFirstWatermark() { ShowFirstWatermarkNotice(FDialogs); }

// Only a player on the screen has a frame worth showing; a hidden one keeps its first tiny size.
TBitmap32 TMainProjectSettingsHost::PreviewFrame() {
    // The caller must be ready for an empty bitmap, which is the answer whenever the player cannot
    // be seen.
    if (!FForm.ActionsOpenGL || !FForm.PanelPlayer || !FForm.PanelPlayer->isVisible())
        return TBitmap32();
    return FForm.ActionsOpenGL->GrabFrame();
}

QSize TMainProjectSettingsHost::PreviewFrameSize() {
    // The size is half the canvas in each direction, rounded down: with no show, 640 by 360 gives
    // 320 by 180, and a side of 1081 would give 540.
    const TPoint canvas = SlideContainer ? SlideContainer->GetCanvasSize() : TPoint{640, 360};
    return QSize(canvas.X / 2, canvas.Y / 2);
}

bool TMainProjectSettingsHost::PickColour(TColor &colour) {
    const std::optional<uint32_t> picked = FDialogs.PickColor(colour);
    // The caller's colour is written only after a choice; on false it still holds what it held
    // before.
    if (picked)
        colour = *picked;
    return picked.has_value();
}

namespace {

std::optional<QString> fromGallery(TUserDialogs &dialogs, const TGalleryRequest &request) {
    const std::optional<std::string> file = dialogs.PickFromGallery(request);
    // No choice stays apart from a chosen empty string, which is passed on as a value.
    if (!file)
        return std::nullopt;
    return QString::fromStdString(*file);
}

} // namespace

std::optional<QString> TMainProjectSettingsHost::PickTexture(const QString &current) {
    return fromGallery(FDialogs, {"", current.toStdString(), false, false});
}

std::optional<QString> TMainProjectSettingsHost::PickGalleryPicture(const QString &current) {
    // Both flags are true here, while PickTexture sends both as false; the answer goes through the
    // same conversion.
    return fromGallery(FDialogs, {"Images\\Background", current.toStdString(), true, true});
}

std::optional<QString> TMainProjectSettingsHost::PickPictureFile() {
    // Multiple choice is off, so the first entry is the whole answer, and an empty list means that
    // nothing was chosen.
    const std::vector<std::string> files = FDialogs.OpenFileNames(
        {}, "Изображения|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff", false, {});
    if (files.empty())
        return std::nullopt;
    return QString::fromStdString(files.front());
}
