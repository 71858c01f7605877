/*
 * Answers the soundtrack actions by reading or calling the form's player, story board, project and
 * dialogs. It keeps two things of its own: the flag for an open slide editor, which a
 * TSlideEditorSound object raises and clears, and the cut pop-up, built once and reused. After
 * WatchPage has installed the host as an event filter on the music page, eventFilter turns label
 * releases, lost list focus and panel resizes into calls on the music actions.
 */
#include "editor/wiring/MainMusicHost.h"

#include <QEvent>
#include <QLabel>
#include <QTabWidget>

#include "core/AppLog.h"
#include "core/ZelLocalization.h"
#include "editor/MainForm.h"
#include "editor/music/MusicPage.h"
#include "editor/storyboard/CommandGuards.h"
#include "engine/RenderContext.h"
#include "engine/base/MyTimer.h"
#include "engine/show/SlideContainer.h"
#include "sounddialogs/DlgCutMusic.h"
#include "widgets/HintWindows.h"

TMainMusicHost::TMainMusicHost(TMainForm &Form) : FForm(Form) {}

// Defined here and not in the header because the unique_ptr member needs the full TFormCutMusic
// type to delete it, and the header only declares that class.
TMainMusicHost::~TMainMusicHost() = default;

// Clock 1 is the slide editor's timer; any other number reads the player's clock, or gives 0 when
// there is no player.
double TMainMusicHost::PlayClockSeconds(int k) {
    if (k == 1)
        return MyTimers[kSlideEditorContext].Get();
    return FForm.ActionsOpenGL ? FForm.ActionsOpenGL->Clock.Get() : 0;
}

bool TMainMusicHost::ShowIsPlaying() {
    return FForm.ActionsOpenGL && FForm.ActionsOpenGL->IsPlaying();
}

void TMainMusicHost::PauseIfPlaying() {
    if (FForm.ActionsOpenGL)
        FForm.ActionsOpenGL->PauseIfPlaying();
}

TSoundtrackShow TMainMusicHost::SoundtrackShow() {
    if (!SlideContainer)
        return {};
    // The lock is held until the result has been built, since locals are destroyed after the
    // return value is made. With no show the caller gets a default-made result.
    auto lock = LockShow(SlideContainer.get());
    return SoundtrackShowOf(*SlideContainer);
}

int TMainMusicHost::CurrentRenderSlide() {
    return SlideContainer ? SlideContainer->getCurrentRenderSlide() : 0;
}

void TMainMusicHost::AddTracks(const std::vector<std::string> &Files, bool IsMusic) {
    FForm.ActionsStoryBoard->AddTracks(Files, IsMusic);
}

void TMainMusicHost::DeleteTrack(int Index, bool IsMusic) {
    FForm.ActionsStoryBoard->DeleteTrack(Index, IsMusic);
}

// The leading :: reaches the free function; without it the name would find this method. The lambda
// captures the host, which must therefore outlive any use of it.
void TMainMusicHost::ShowAfterAddMusicDialog() {
    ::ShowAfterAddMusicDialog(
        FForm.Dialogs.HintSettings(), [this] { ShowMusicPage(); }, FForm.Dialogs);
}

void TMainMusicHost::UpdateTimeFromTimeLine() {
    // Takes the lengths from the strip, while the project settings' UpdateTime passes Slides: the
    // two go in opposite directions and must not be swapped.
    FForm.ActionsStoryBoard->UpdateTime(TLengthSource::Strip);
}

void TMainMusicHost::ChangeTrackBar() { FForm.ActionsOpenGL->ChangeTrackBar(true); }

void TMainMusicHost::UpdateBrowserButtons() {
    if (FForm.ActionsBrowser)
        FForm.ActionsBrowser->UpdateButtons();
}

void TMainMusicHost::ShowMusicPage() { FForm.PageControl->setCurrentIndex(TMainForm::MusicTab); }

void TMainMusicHost::AddHistoryRecord(THistoryStepKind Kind) {
    // The record goes in before the undo items are refreshed, so that they can show it.
    FForm.ActionsProject->HistoryManager->AddRecord(Kind);
    FForm.ActionsProject->UpdateHistoryItems();
}

void TMainMusicHost::LockHistory() { FForm.ActionsProject->LockHistory(); }

void TMainMusicHost::UnlockHistory() { FForm.ActionsProject->UnlockHistory(); }

void TMainMusicHost::SetModified() { FForm.ActionsProject->SetModified(true); }

TUserDialogs &TMainMusicHost::Dialogs() { return FForm.Dialogs; }

int TMainMusicHost::MessageBox(const QString &Text, TMsgFlags Flags) {
    return FForm.ActionsStoryBoard->MessageBox(Text.toStdString(), Flags);
}

std::vector<std::string> TMainMusicHost::ChooseMusicFiles(bool Multiple) {
    return FForm.Dialogs.OpenFileNames({}, ZelLocalization::MusicOpenFilter(), Multiple, {});
}

std::string TMainMusicHost::RecordAudio(const std::string &DefaultName, TBassPlayer *Player) {
    return RunAudioRecorder(FForm.Dialogs, &FForm, DefaultName, Player);
}

bool TMainMusicHost::IsBlackSkin() {
    return FForm.ActionsSkins && FForm.ActionsSkins->IsBlackSkin();
}

TFormCutMusic *TMainMusicHost::CutForm() {
    // Only this call builds the pop-up. The event filter tests the pointer instead of calling
    // here, so a change of focus never creates one.
    if (!FCutForm)
        FCutForm = std::make_unique<TFormCutMusic>(&FForm);
    return FCutForm.get();
}

void TMainMusicHost::WatchPage() {
    TMusicPage &page = *FForm.MusicPage;
    // The list's type is spelled out because the widgets have different pointer types, from which
    // none could be deduced. The music page must already exist.
    for (QObject *watched : std::initializer_list<QObject *>{
             page.LabelMusicPage, page.LabelRecordsPage, page.ListBoxMusic, page.ListBoxRecords,
             page.PanelMusic, page.PanelRecords})
        watched->installEventFilter(this);
}

bool TMainMusicHost::eventFilter(QObject *watched, QEvent *event) {
    TMusicPage *page = FForm.MusicPage;
    TActionsMusic *actions = FForm.ActionsMusic.get();
    // Events can arrive while the page or the music actions do not exist; they then go on to the
    // widget untouched.
    if (!page || !actions)
        return false;
    const bool label = watched == page->LabelMusicPage || watched == page->LabelRecordsPage;
    if (label && event->type() == QEvent::MouseButtonRelease) {
        actions->PlayPauseMusic(true, true);
        // The cast holds because this branch is entered only when the watched object is one of the
        // two labels.
        page->LabelMusicPageClick(static_cast<QLabel *>(watched));
        // True ends the event here, so the label never sees the release that has just been
        // handled.
        return true;
    }
    // Leaving a list ends its track's preview; the cut pop-up taking the focus does not, as it
    // plays through the same player.
    const bool list = watched == page->ListBoxMusic || watched == page->ListBoxRecords;
    const bool toCutForm = FCutForm && FCutForm->isVisible();
    if (list && event->type() == QEvent::FocusOut && !toCutForm) {
        // Qt does not support exceptions leaving an event handler, so a player error is logged and
        // the focus change goes on.
        try {
            actions->BassPlayerSimple.ClearParams();
        } catch (const std::exception &error) {
            AppLog().LogW(std::string("Track preview: ") + error.what());
        }
    }
    const bool panel = watched == page->PanelMusic || watched == page->PanelRecords;
    if (panel && event->type() == QEvent::Resize)
        actions->OnResizeAudioPage();
    // Focus and resize events are only observed: false lets the widgets handle them as usual.
    return false;
}

// A null host is allowed and makes the object do nothing. The flag is a plain bool and not a
// count, so these objects must not overlap: the first one destroyed clears it for the other. The
// host must outlive the object.
TSlideEditorSound::TSlideEditorSound(TMainMusicHost *Host) : FHost(Host) {
    if (FHost)
        FHost->SlideEditorShown = true;
}

TSlideEditorSound::~TSlideEditorSound() {
    if (FHost)
        FHost->SlideEditorShown = false;
}
