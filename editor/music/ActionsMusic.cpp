/*
 * Carries out the music page's commands and plays the soundtrack along with the show's preview.
 * Two lanes, music and voice records, share the code and are told apart by the IsMusic flag. Five
 * playlists are refilled from the timeline and the show by Play and follow the host's clock, while
 * BassPlayerSimple previews single files. A track command usually stops playback through
 * PlayPauseMusic, changes the tracks inside WithUndoStep and ends with UpdateComponents. That last
 * call reads the list boxes' row counts, so rows must match the tracks before it runs.
 */
#include "editor/music/ActionsMusic.h"

#include "core/AppLog.h"
#include "core/ZelLocalization.h"
#include "core/ZelUtils.h"
#include "editor/music/MusicPage.h"
#include "editor/music/MusicPageRules.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "sounddialogs/DlgAudioRecord.h"
#include "sounddialogs/DlgCutMusic.h"
#include "sounddialogs/DlgFaders.h"
#include "timeline/TimeLine.h"
#include "widgets/UserDialogs.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kYes = 6;

} // namespace

// The form lives only for this call. The player and the default name are set before Ask runs the
// dialog, and Ask's result is passed on as it is.
std::string RunAudioRecorder(TUserDialogs &Dialogs, QWidget *Owner, const std::string &DefaultName,
                             TBassPlayer *Player) {
    TFormAudioRecord form(Dialogs, Owner);
    form.ButtonSave->setText(QStringLiteral("Добавить к проекту"));
    form.SetBassPlayer(Player);
    form.SetDefaultFileName(DefaultName);
    return Dialogs.Ask(form);
}

TActionsMusic::TActionsMusic(TMusicHost &Host, TTimeLine &TimeLine, TMusicPage &Page,
                             platform::audio::Mixer *mixer)
    : PlayerForMusic(mixer), PlayerForRecords(mixer), PlayerForSlides1(mixer),
      PlayerForSlides2(mixer), PlayerForTransitions(mixer), BassPlayerSimple(nullptr, mixer),
      FHost(Host), FTimeLine(TimeLine),
      FPage(Page), FPlaylists{&PlayerForMusic, &PlayerForRecords, &PlayerForSlides1,
                              &PlayerForSlides2, &PlayerForTransitions} {
    // All five playlists take their time from the same clock, which keeps music, voice, slide and
    // transition sounds together.
    for (TBassPlaylist *playlist : FPlaylists)
        playlist->OnFixTime = [this](TBassPlaylist *Sender) { return OnFixTimeForPlayers(Sender); };
    BassPlayerSimple.Init();
    for (TBassPlaylist *playlist : {&PlayerForMusic, &PlayerForRecords})
        playlist->SetOnGetTotalTimeEvent(
            [this](TBassPlayer *, int64_t &Time) { GetTotalTime(Time); });

    // Both list boxes use the same handlers; the control passed in tells them which lane is meant.
    for (bool music : {true, false}) {
        TAudioListBox *list = ListBoxOf(music);
        list->OnDrawItem = [this](TAudioListBox *Control, QPainter &Painter, int Index,
                                  const QRect &Rect, bool Selected) {
            DrawItemAudioListBox(Control, Painter, Index, Rect, Selected);
        };
        list->OnClickItem = [this](TAudioListBox *Sender, QPoint At) {
            OnClickAudioListBox(Sender, true, At);
        };
    }
    // Repaints the icon back to "play" when a preview ends by itself.
    BassPlayerSimple.OnEndPlaying = [this](TBassPlayer *) {
        FPage.ListBoxMusic->viewport()->update();
        FPage.ListBoxRecords->viewport()->update();
    };
}

TActionsMusic::~TActionsMusic() {
    // The volume maps, the total-time handlers and the end-of-play handler are detached before
    // CloseAll, so closing the players does not go back through them while the object is being
    // destroyed.
    for (TBassPlaylist *playlist : {&PlayerForMusic, &PlayerForRecords}) {
        playlist->BassPlayer()->VolumeMapControl = nullptr;
        playlist->SetOnGetTotalTimeEvent(nullptr);
    }
    BassPlayerSimple.OnEndPlaying = nullptr;
    CloseAll();
}

// Logs a standard exception and lets the caller continue after the call, so callers must cope with
// work that stopped half way; ReplaceMusic, for example, then sees a length of 0.
template <typename Call> void TActionsMusic::Safely(const char *What, Call call) {
    try {
        call();
    } catch (const std::exception &error) {
        AppLog().LogW(std::string(What) + ": " + error.what());
    }
}

// --- playback with the preview

void TActionsMusic::Play(int64_t Time) {
    // The playlists are closed before UpdatePlayers refills them, so nothing from the previous run
    // still sounds while the lanes are rebuilt.
    CloseAll();
    UpdatePlayers();
    Safely("Soundtrack", [&] {
        // Seeking and starting are separate loops: all playlists are in position before the first
        // one starts, so a slow seek does not delay one lane against another.
        for (TBassPlaylist *playlist : FPlaylists)
            playlist->SeekToTime(Time);
        UpdateVolumeMaps();
        for (TBassPlaylist *playlist : FPlaylists)
            playlist->Play();
    });
    FPage.ListBoxMusic->SetItemIndex(-1);
    FPage.ListBoxRecords->SetItemIndex(-1);
    UpdateComponents(false);
}

void TActionsMusic::CloseAll() {
    Safely("Soundtrack", [&] {
        BassPlayerSimple.ClearParams();
        for (TBassPlaylist *playlist : FPlaylists)
            playlist->Close();
    });
}

void TActionsMusic::UpdatePlayers() {
    // Taken once, so the five playlists are filled from the same state of the show.
    const TSoundtrackShow show = FHost.SoundtrackShow();
    FillLanePlaylist(PlayerForMusic, SoundtrackLaneOf(FTimeLine.TrackList()), show.TotalTime);
    FillLanePlaylist(PlayerForRecords, SoundtrackLaneOf(FTimeLine.RecordsTrackList()),
                     show.TotalTime);
    FillSlideSounds(PlayerForSlides1, PlayerForSlides2, show);
    FillTransitionSounds(PlayerForTransitions, show);
}

void TActionsMusic::UpdateVolumeMaps() {
    // Envelopes start one slide before the current one, but not below the first: slide 5 gives 4,
    // slide 0 gives 0.
    const int first = std::max(FHost.CurrentRenderSlide() - 1, 0);
    FillVolumeEnvelopes(*PlayerForMusic.VolumeMapControl(), *PlayerForRecords.VolumeMapControl(),
                        FHost.SoundtrackShow(), first);
    for (TBassPlaylist *playlist : {&PlayerForMusic, &PlayerForRecords}) {
        // The state kept from the last buffer belongs to the earlier position, so it is reset
        // before the player gets the map.
        playlist->VolumeMapControl()->ResetLastBufferParams();
        playlist->BassPlayer()->VolumeMapControl = playlist->VolumeMapControl();
    }
}

int64_t TActionsMusic::OnFixTimeForPlayers(TBassPlaylist *) {
    // The clock gives seconds and the players want milliseconds: 2.5 becomes 2500. An open slide
    // editor selects clock 1 instead of 0; the sender plays no part.
    return Round64(FHost.PlayClockSeconds(FHost.SlideEditorOpen() ? 1 : 0) * 1000);
}

void TActionsMusic::GetTotalTime(int64_t &Time) { Time = OnFixTimeForPlayers(nullptr); }

// --- helpers

TTrackList &TActionsMusic::ListOf(bool IsMusic) {
    return IsMusic ? FTimeLine.TrackList() : FTimeLine.RecordsTrackList();
}

TAudioListBox *TActionsMusic::ListBoxOf(bool IsMusic) {
    return IsMusic ? FPage.ListBoxMusic : FPage.ListBoxRecords;
}

// The timeline holds the selection. Only when it has none, has no cells and the lane has tracks
// does the list box's own row count; with cells present, -1 stays -1. UpdateComponents follows the
// same division.
int TActionsMusic::SelectedIndex(bool IsMusic) {
    const int index = IsMusic ? FTimeLine.TrackIndex() : FTimeLine.RecordIndex();
    if (index == -1 && FTimeLine.FrameList().Count() == 0 && ListOf(IsMusic).Count() > 0)
        return ListBoxOf(IsMusic)->ItemIndex();
    return index;
}

// The index may be -1 here, so callers test the result for null before using it.
TMusicTrack *TActionsMusic::SelectedTrack(bool IsMusic) {
    return ListOf(IsMusic).GetItem(SelectedIndex(IsMusic));
}

bool TActionsMusic::PreviewPlays(const TAudioListBox *ListBox, const std::string &FileName) {
    // UserData is the list box the preview was started from. A file that stands in both lanes
    // therefore shows the stop icon in one list only.
    return BassPlayerSimple.UserData == ListBox && BassPlayerSimple.Mode() == bsmPlay &&
           !FHost.ShowIsPlaying() && BassPlayerSimple.FileName == FileName;
}

// The record is taken before the change, so it holds the state to go back to. History then stays
// locked for as long as the change runs.
template <typename Change> void TActionsMusic::WithUndoStep(THistoryStepKind Kind, Change change) {
    FHost.AddHistoryRecord(Kind);
    FHost.LockHistory();
    // Unlocks in its destructor, so the history is released when the change throws as well as when
    // it returns.
    struct TUnlock {
        TMusicHost &host;
        ~TUnlock() { host.UnlockHistory(); }
    } unlock{FHost};
    change();
}

// --- adding and removing

void TActionsMusic::AddMusic(bool IsMusic) {
    // With Pause true the function returns before it looks at the lane, so the first argument has
    // no effect in this and the similar calls below.
    PlayPauseMusic(true, true);
    const std::vector<std::string> files = FHost.ChooseMusicFiles(true);
    // A cancelled choice leaves before WithUndoStep, so no empty undo step is recorded.
    if (files.empty())
        return;
    WithUndoStep(hssrtOnlyTracks, [&] { FHost.AddTracks(files, IsMusic); });
    if (IsMusic && FPage.ListBoxMusic->count() > 0)
        FHost.ShowAfterAddMusicDialog();
    UpdateComponents(false);
}

// A single file given by name goes to the music lane; the overloads with a flag can fill either
// lane.
void TActionsMusic::AddMusic(const std::string &FileName) {
    PlayPauseMusic(true, true);
    WithUndoStep(hssrtOnlyTracks, [&] { FHost.AddTracks({FileName}, true); });
    if (FPage.ListBoxMusic->count() > 0)
        FHost.ShowAfterAddMusicDialog();
    UpdateComponents(false);
}

// Returns whether the follow-up dialog was shown. Unlike the overload that asks for files, it
// shows the dialog for the voice lane too.
bool TActionsMusic::AddMusic(const std::vector<std::string> &Files, bool IsMusic) {
    PlayPauseMusic(true, true);
    if (Files.empty())
        return false;
    WithUndoStep(hssrtOnlyTracks, [&] { FHost.AddTracks(Files, IsMusic); });
    bool shown = false;
    if (ListBoxOf(IsMusic)->count() > 0) {
        FHost.ShowAfterAddMusicDialog();
        shown = true;
    }
    UpdateComponents(false);
    return shown;
}

void TActionsMusic::AddRecordAudio() {
    PlayPauseMusic(true, true);
    std::vector<std::string> voiceFiles;
    const TTrackList &voice = FTimeLine.RecordsTrackList();
    for (int i = 0; i < voice.Count(); ++i)
        voiceFiles.push_back(voice.GetItem(i)->FileName);
    // The names already on the voice lane go into the proposal for the new file. The recorder
    // borrows the preview player, which was closed above.
    const std::string file = FHost.RecordAudio(DefaultTakeName(voiceFiles), &BassPlayerSimple);
    if (!file.empty()) {
        // The music playlist's player is borrowed to try the recording: only a file it can open is
        // added to the voice lane. It is closed again so that Play finds it free.
        TBassPlayer &player = *PlayerForMusic.BassPlayer();
        Safely("Recorded voice", [&] {
            player.Close();
            player.FileName = file;
            // A new voice take is its own undo step, as every change of the tracks is.
            if (player.Open() != 0)
                WithUndoStep(hssrtOnlyTracks, [&] { FHost.AddTracks({file}, false); });
            player.Close();
        });
    }
    UpdateComponents(false);
}

void TActionsMusic::ReplaceMusic(bool IsMusic) {
    PlayPauseMusic(true, true);
    TMusicTrack *track = SelectedTrack(IsMusic);
    if (!track)
        return;
    const std::vector<std::string> files = FHost.ChooseMusicFiles(false);
    if (files.empty())
        return;
    TBassPlayer &player = *PlayerForMusic.BassPlayer();
    // Stays 0 when the file cannot be opened or the player throws, and the track is then left as
    // it was.
    int64_t length = 0;
    Safely("Replacing a track", [&] {
        PlayerForMusic.Close();
        player.FileName = files.front();
        if (player.Open() != 0)
            length = player.Length();
        player.Close();
    });
    if (length <= 0)
        return;
    // As the page always did, replacing records no undo step.
    track->FileName = files.front();
    track->Duration = length;
    // The old cut belonged to the old file, so the new one is kept whole. A cut ending at 200000
    // would lie outside a file of length 90000.
    track->CutBegin = 0;
    track->CutEnd = length;
    UpdateListBoxs();
    UpdateComponents(false);
    FTimeLine.update();
    FHost.SetModified();
}

void TActionsMusic::RemoveMusic(bool IsMusic) {
    // The index is checked first, so a command without a selected track does not even interrupt
    // playback.
    const int index = SelectedIndex(IsMusic);
    if (index < 0 || index >= ListOf(IsMusic).Count())
        return;
    PlayPauseMusic(true, true);
    WithUndoStep(hssrtOnlyTracks, [&] { FHost.DeleteTrack(index, IsMusic); });
    UpdateComponents(false);
    FTimeLine.update();
}

void TActionsMusic::ClearMusic(bool IsMusic) {
    PlayPauseMusic(true, true);
    TTrackList &list = ListOf(IsMusic);
    if (list.Count() == 0)
        return;
    const QString question = IsMusic ? QStringLiteral("Очистить список музыки?")
                                     : QStringLiteral("Очистить список голосовых комментариев?");
    // Asked before the undo step, so any answer but Yes leaves the tracks and the history
    // untouched.
    if (FHost.MessageBox(question, TMsgFlags::YesNoQuestion) != kYes)
        return;
    WithUndoStep(hssrtOnlyTracks, [&] {
        // The selection goes before the tracks do, so the timeline does not keep an index to a
        // deleted one. The rows are cleared as well, because UpdateComponents sets the buttons by
        // the row count.
        FTimeLine.DeselectTracks();
        list.Clear(false, !IsMusic);
        ListBoxOf(IsMusic)->clear();
    });
    FHost.SetModified();
    UpdateComponents(false);
}

void TActionsMusic::CopyMusic(bool IsMusic) {
    PlayPauseMusic(true, true);
    TTrackList &list = ListOf(IsMusic);
    const int index = SelectedIndex(IsMusic);
    TMusicTrack *track = list.GetItem(index);
    if (!track)
        return;
    WithUndoStep(hssrtOnlyTracks, [&] {
        auto copy = std::make_unique<TMusicTrack>(&list);
        copy->Assign(track);
        // Reset after Assign, so that a value taken over from the original does not remain in the
        // copy.
        copy->SilenceDuration = 0;
        // The copy goes directly behind its original and is selected: copying track 2 puts the
        // copy at 3.
        list.InsertTrack(index + 1, std::move(copy));
        if (IsMusic)
            FTimeLine.SelectMusic(index + 1);
        else
            FTimeLine.SelectRecord(index + 1);
    });
    // Adds the row for the copy first; UpdateComponents then selects that row and counts it.
    UpdateListBoxs();
    UpdateComponents(false);
    FHost.SetModified();
}

// --- moving

void TActionsMusic::MoveTrack(bool IsMusic, int From, int To) {
    // Repaints from its destructor, hence after UpdateComponents below, and also when the move
    // throws.
    struct TRepaint {
        TActionsMusic &self;
        // The moves repaint the music list only, as the page always did.
        ~TRepaint() {
            self.FTimeLine.update();
            self.FPage.ListBoxMusic->viewport()->update();
        }
    } repaint{*this};
    WithUndoStep(hssrtOnlyTracks, [&] { ListOf(IsMusic).MoveTrack(From, To); });
    UpdateComponents(false);
}

void TActionsMusic::MoveMusicToBegin(bool IsMusic) {
    PlayPauseMusic(true, true);
    const int index = SelectedIndex(IsMusic);
    // Leaves out -1 for no selection and 0 for a track that is already first, so no undo step is
    // made for a move that changes nothing.
    if (index > 0 && index < ListOf(IsMusic).Count())
        MoveTrack(IsMusic, index, 0);
}

void TActionsMusic::MoveMusicToEnd(bool IsMusic) {
    PlayPauseMusic(true, true);
    const int index = SelectedIndex(IsMusic);
    const int count = ListOf(IsMusic).Count();
    // With three tracks, 0 and 1 can move and 2 is already last. An empty lane has no index that
    // passes.
    if (index >= 0 && index < count - 1)
        MoveTrack(IsMusic, index, count - 1);
}

void TActionsMusic::MoveMusicToTop(bool IsMusic) {
    PlayPauseMusic(true, true);
    const int index = SelectedIndex(IsMusic);
    // Moves by one row only; MoveMusicToBegin goes all the way.
    if (index > 0 && index < ListOf(IsMusic).Count())
        MoveTrack(IsMusic, index, index - 1);
}

void TActionsMusic::MoveMusicToBottom(bool IsMusic) {
    PlayPauseMusic(true, true);
    const int index = SelectedIndex(IsMusic);
    if (index >= 0 && index < ListOf(IsMusic).Count() - 1)
        MoveTrack(IsMusic, index, index + 1);
}

// --- selection, preview, cut

void TActionsMusic::SelectMusic(int Index, bool IsMusic) {
    // Selecting stops a running preview. OnClickAudioListBox has to allow for this and notes the
    // preview's state beforehand.
    PlayPauseMusic(true, true);
    if (IsMusic)
        FTimeLine.SelectMusic(Index);
    else
        FTimeLine.SelectRecord(Index);
    FHost.UpdateBrowserButtons();
    UpdateComponents(false);
}

// Pause true only stops. Pause false switches: a selected track that is already being previewed
// stops, another one starts. The show is paused first in both cases, so it does not sound over the
// preview.
void TActionsMusic::PlayPauseMusic(bool IsMusic, bool Pause) {
    FHost.PauseIfPlaying();
    Safely("Track preview", [&] {
        if (Pause) {
            BassPlayerSimple.Close();
            return;
        }
        const TMusicTrack *track = SelectedTrack(IsMusic);
        if (!track)
            return;
        // Compared by file name alone, so the same file previewed from the other lane also counts
        // as playing and is stopped.
        if (BassPlayerSimple.Mode() == bsmPlay && BassPlayerSimple.FileName == track->FileName) {
            BassPlayerSimple.Close();
            return;
        }
        // The whole file at full volume: the preview is of the file, not of the cut.
        BassPlayerSimple.ClearParams();
        BassPlayerSimple.FileName = track->FileName;
        if (BassPlayerSimple.Open() != 0)
            BassPlayerSimple.Play();
        BassPlayerSimple.UserData = ListBoxOf(IsMusic);
    });
    // The returns above leave only the lambda, so the play and stop icons are redrawn on those
    // paths too.
    FPage.ListBoxMusic->viewport()->update();
    FPage.ListBoxRecords->viewport()->update();
}

void TActionsMusic::ShowCutForm(bool IsMusic) {
    PlayPauseMusic(true, true);
    TTrackList &list = ListOf(IsMusic);
    TMusicTrack *track = list.GetItem(SelectedIndex(IsMusic));
    TFormCutMusic *form = FHost.CutForm();
    if (!track || !form)
        return;
    FHost.ShowMusicPage();
    // Set before the form starts, so that hiding it refreshes the page's buttons and lane times.
    form->OnHide = [this] {
        UpdateComponents(false);
        FHost.SetModified();
    };
    // The track list is handed over for the voice lane only; for music the form gets null. The
    // undo step is left to the callback, as nothing is recorded here.
    form->StartCutMusic(
        ListBoxOf(IsMusic), TCutTarget{track, nullptr}, IsMusic ? nullptr : &list,
        &BassPlayerSimple, [this] { OnBeforeSaveCutTrack(); }, FHost.IsBlackSkin());
}

void TActionsMusic::OnBeforeSaveCutTrack() { FHost.AddHistoryRecord(hssrtOnlyTracks); }

// --- whole-show commands

void TActionsMusic::SyncMusic() {
    FHost.PauseIfPlaying();
    TFrameList &cells = FTimeLine.FrameList();
    const TTrackList &music = FTimeLine.TrackList();
    if (music.Count() == 0 || cells.Count() == 0)
        return;
    // One paragraph, wrapped by the box: a hard break inside it left a short line mid-sentence.
    const QString question =
        QString::fromUtf8(ZelLocalization::sMsg_DannayaFunktsiyaPozvolyaetSinkhronizirovat) +
        QStringLiteral("\r\n\r\n") + QString::fromUtf8(ZelLocalization::sMsg_Prodolzhit);
    if (FHost.MessageBox(question, TMsgFlags::YesNoQuestion) != kYes)
        return;
    WithUndoStep(thssrtStandard, [&] {
        // The first cell gets Length, the later ones Length plus Transition. With 4000 and 1000,
        // three cells last 4000, 5000 and 5000; less the two transitions between them that is
        // 12000, three times Length.
        const TSyncLengths lengths = SyncMusicLengths(music.GetAllTimeLength(true), cells.Count());
        for (int i = 0; i < cells.Count(); ++i) {
            TFrame *cell = cells.GetItem(i);
            cell->SetDuration(i == 0 ? lengths.Length : lengths.Length + lengths.Transition);
            cell->SetEffectDuration(lengths.Transition);
        }
    });
    // The host's times and track bar are brought up to date after the loop, when all cells have
    // their new durations.
    FHost.UpdateTimeFromTimeLine();
    FHost.ChangeTrackBar();
    FHost.SetModified();
    UpdateComponents(false);
}

void TActionsMusic::ShowFormFaders() {
    FHost.PauseIfPlaying();
    TFormFaders form(FPage.window());
    TTrackList &music = FTimeLine.TrackList();
    TTrackList &voice = FTimeLine.RecordsTrackList();
    // The form is loaded from both lanes and written back by Store only after a confirmed dialog;
    // a cancelled one records no undo step.
    form.Load(music, voice);
    if (!FHost.Dialogs().Ask(form))
        return;
    WithUndoStep(hssrtOnlyTracks, [&] { form.Store(music, voice); });
    FHost.SetModified();
}

int TActionsMusic::GetVolumeSlideID() {
    std::vector<TSlideVolumes> selected;
    for (const TSlide *slide : FTimeLine.SelectedSlides()) {
        const TSlideAudio &a = slide->AudioParams;
        selected.push_back({a.MusicVolume, a.RecordsVolume, a.MusicMute, a.RecordsMute});
    }
    // Whether each lane has tracks is passed along with the selected slides' values, since the
    // answer depends on both.
    return VolumeSlideId(selected, FTimeLine.TrackList().Count() > 0,
                         FTimeLine.RecordsTrackList().Count() > 0);
}

void TActionsMusic::SetVolumeSlide(int VolumeID) {
    const int volume = VolumeOfId(VolumeID);
    WithUndoStep(thssrtStandard, [&] {
        for (TSlide *slide : FTimeLine.SelectedSlides()) {
            TSlideAudio &a = slide->AudioParams;
            // Choosing a volume also lifts the mutes, and both lanes get the same value on each
            // selected slide. Values that differed between lanes are lost, except through undo.
            a.MusicMute = a.RecordsMute = false;
            a.MusicVolume = a.RecordsVolume = volume;
        }
    });
}

// --- the page

void TActionsMusic::UpdateListBoxs() {
    PlayPauseMusic(true, true);
    for (bool music : {true, false}) {
        TAudioListBox *list = ListBoxOf(music);
        const int count = ListOf(music).Count();
        // Only the number of rows has to match: they are added without text, and
        // DrawItemAudioListBox paints them from the track with the same index.
        while (list->count() < count)
            list->addItem(QString());
        while (list->count() > count)
            delete list->takeItem(list->count() - 1);
    }
    FTimeLine.InvalidateComponent(true);
}

void TActionsMusic::UpdateComponents(bool SelectActivePage) {
    const bool cells = FTimeLine.FrameList().Count() > 0;
    for (bool music : {true, false}) {
        TAudioListBox *list = ListBoxOf(music);
        // Without cells the list box keeps its own row, which SelectedIndex then uses as the
        // selection.
        if (cells)
            list->SetItemIndex(music ? FTimeLine.TrackIndex() : FTimeLine.RecordIndex());
        // When both lanes have a selected row, both pages are clicked and the voice page comes
        // last.
        if (SelectActivePage && list->ItemIndex() >= 0)
            FPage.LabelMusicPageClick(music ? FPage.LabelMusicPage : FPage.LabelRecordsPage);
        const TLaneButtons state = LaneButtonsOf(list->count(), list->ItemIndex());
        (music ? FPage.ButtonAddMusicBig : FPage.ButtonAddRecordBig)
            ->setVisible(state.AddBigVisible);
        (music ? FPage.ButtonDelMusic : FPage.ButtonDelRecord)->setEnabled(state.Delete);
        (music ? FPage.ButtonMoveMusic1 : FPage.ButtonMoveRecord1)->setEnabled(state.MoveUp);
        (music ? FPage.ButtonMoveMusic2 : FPage.ButtonMoveRecord2)->setEnabled(state.MoveDown);
        (music ? FPage.ButtonClearMusic : FPage.ButtonClearRecords)->setEnabled(state.Clear);
        (music ? FPage.LabelMusicTime : FPage.LabelRecordsTime)
            ->setText(LaneTimeLabel(music, ListOf(music).GetAllTimeLength(true)));
    }
    const int musicCount = FPage.ListBoxMusic->count();
    FPage.ButtonMusicSync->setEnabled(SyncEnabled(musicCount, FTimeLine.FrameList().Count()));
    FPage.ButtonMusicFaders->setEnabled(FadersEnabled(musicCount, FPage.ListBoxRecords->count()));
    FTimeLine.InvalidateComponent(true);
}

void TActionsMusic::TimeLineChangeTracks() {
    // Rows first: UpdateComponents sets the current row and the button states from them.
    UpdateListBoxs();
    UpdateComponents(true);
}

void TActionsMusic::OnClickAudioListBox(TAudioListBox *Sender, bool IsUser, QPoint At) {
    const bool isMusic = Sender == FPage.ListBoxMusic;
    // Read before SelectMusic, which stops the preview; afterwards it could no longer be told
    // whether this track was playing.
    const TMusicTrack *before = ListOf(isMusic).GetItem(Sender->ItemIndex());
    const bool previewed = before && !FHost.ShowIsPlaying() && BassPlayerSimple.Mode() == bsmPlay &&
                           BassPlayerSimple.FileName == before->FileName;
    SelectMusic(Sender->ItemIndex(), isMusic);
    // A call not made by the user, or a click below the last row, only selects.
    if (!IsUser || Sender->ItemAt(At) < 0)
        return;
    switch (AudioListZoneAt(At.x(), Sender->viewport()->width())) {
    case TAudioListZone::Cut:
        ShowCutForm(isMusic);
        break;
    case TAudioListZone::Play:
        // A click on the previewed track's icon has already stopped it in SelectMusic.
        if (!previewed)
            PlayPauseMusic(isMusic, false);
        break;
    case TAudioListZone::None:
        break;
    }
}

void TActionsMusic::DrawItemAudioListBox(TAudioListBox *Control, QPainter &Painter, int Index,
                                         const QRect &Rect, bool Selected) {
    const TTrackList &list = ListOf(Control == FPage.ListBoxMusic);
    const TMusicTrack *track = list.GetItem(Index);
    // The list box may briefly have more rows than the lane has tracks, until UpdateListBoxs
    // removes them; such a row stays unpainted.
    if (!track)
        return;
    PaintAudioRow(Painter, Rect, Selected, *Control, Control->Color());
    QFont font = Painter.font();
    font.setPointSize(10);
    Painter.setFont(font);
    Painter.setBackgroundMode(Qt::TransparentMode);
    const QImage &icon = PreviewPlays(Control, track->FileName) ? FPage.ImgStop : FPage.ImgPlay;
    Painter.drawImage(QPoint(Rect.left() + 6, Rect.top() + 3), icon);
    // The name ends before the time column. In a row from 0 to 299 the name takes 35 to 213, the
    // time 215 to 267, and the cut icon starts at 275.
    const QRect nameRect(QPoint(Rect.left() + 35, Rect.top()),
                         QPoint(Rect.right() - 86, Rect.bottom()));
    const QString name = Painter.fontMetrics().elidedText(QString::fromStdString(track->FileName),
                                                          Qt::ElideRight, nameRect.width());
    Painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (Selected)
        Painter.drawImage(QPoint(Rect.right() - 24, Rect.top() + 8), FPage.ImgCut);
    const QRect timeRect(QPoint(Rect.right() - 84, Rect.top()),
                         QPoint(Rect.right() - 32, Rect.bottom()));
    // Shows KeptLength, not the file's Duration, so the number follows the cut.
    Painter.drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(MsToTimeStr(track->KeptLength(), false, true, true)));
}

void TActionsMusic::OnResizeAudioPage() {
    const std::pair<QWidget *, QWidget *> lanes[] = {{FPage.PanelMusic, FPage.PanelMoveMusic},
                                                     {FPage.PanelRecords, FPage.PanelMoveRecords}};
    for (const auto &[panel, move] : lanes) {
        // The move buttons need room: a panel 198 high hides them, 199 shows them.
        const bool shown = panel->height() > 198;
        // isVisibleTo answers as if the panel itself were shown, so the test also works while the
        // page is hidden. An unchanged state skips the new layout.
        if (move->isVisibleTo(panel) == shown)
            continue;
        move->setVisible(shown);
        // Placed at once: a panel shown later by the layout would first stand over the list.
        if (panel->layout())
            panel->layout()->activate();
    }
}
