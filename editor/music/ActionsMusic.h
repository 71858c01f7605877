#pragma once
// The editor's soundtrack actions: the five playlists that follow the live preview (rebuilt
// from the project on every start, closed on every pause) and the commands of the music page
// and its track popup menu. The main window's parts it needs (play clocks, the story board's
// track commands, the undo history, the modified flag, its dialogs) come through TMusicHost.
//
// Threads: the user-interface thread. The show-time function is also called by the playlists
// on this thread (their end handlers are posted here); the host's clocks carry their own lock.

#include "project/HistorySlideShow.h"
#include "sound/BassPlayer.h"
#include "sound/BassPlaylist.h"
#include "sound/SoundtrackLayout.h"
#include "widgets/MessageFlags.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QPainter;
class QWidget;
class QRect;
class QPoint;
class TTimeLine;
class TTrackList;
class TMusicTrack;
class TMusicPage;
class TAudioListBox;
class TFormCutMusic;
class TSlide;
class TUserDialogs;

// Kinds of undo step: only the track lists (hssrtOnlyTracks), or the whole show.
using THistoryStepKind = THistorySlideShowRecordType;

// What the main window does for the soundtrack actions.
class TMusicHost {
public:
    virtual ~TMusicHost() = default;

    // Play clock k (0: the show preview, 1: the slide editor) in seconds.
    virtual double PlayClockSeconds(int k) = 0;
    virtual bool SlideEditorOpen() = 0;
    virtual bool ShowIsPlaying() = 0;
    virtual void PauseIfPlaying() = 0;
    // The show's sound values, read when playback starts.
    virtual TSoundtrackShow SoundtrackShow() = 0;
    virtual int CurrentRenderSlide() = 0;

    // The story board's track commands.
    virtual void AddTracks(const std::vector<std::string> &Files, bool IsMusic) = 0;
    virtual void DeleteTrack(int Index, bool IsMusic) = 0;
    virtual void ShowAfterAddMusicDialog() = 0;
    // Slide times taken over from the cells, and the preview's slider with them.
    virtual void UpdateTimeFromTimeLine() = 0;
    virtual void ChangeTrackBar() = 0;
    virtual void UpdateBrowserButtons() {}
    virtual void ShowMusicPage() {}

    // The whole-show undo history.
    virtual void AddHistoryRecord(THistoryStepKind Kind) = 0;
    virtual void LockHistory() = 0;
    virtual void UnlockHistory() = 0;
    virtual void SetModified() = 0;

    // Dialogs; tests answer them without windows.
    virtual TUserDialogs &Dialogs() = 0;
    virtual int MessageBox(const QString &Text, TMsgFlags Flags) = 0;
    // Chosen music files, or none when cancelled.
    virtual std::vector<std::string> ChooseMusicFiles(bool Multiple) = 0;
    // The recorder: the file recorded, or empty when cancelled.
    virtual std::string RecordAudio(const std::string &DefaultName, TBassPlayer *Player) = 0;
    virtual bool IsBlackSkin() { return false; }
    virtual TFormCutMusic *CutForm() = 0;
};

// The recorder dialog as the music page opens it (owned by Owner, saving "to the project");
// the recorded file, or empty when it was cancelled. For hosts to answer RecordAudio with.
std::string RunAudioRecorder(TUserDialogs &Dialogs, QWidget *Owner, const std::string &DefaultName,
                             TBassPlayer *Player);

class TActionsMusic : public QObject {
public:
    // `mixer`: where the sound goes; the sound device's mixer when none is given.
    TActionsMusic(TMusicHost &Host, TTimeLine &TimeLine, TMusicPage &Page,
                  platform::audio::Mixer *mixer = nullptr);
    ~TActionsMusic() override;

    // --- playback with the preview
    void Play(int64_t Time);
    void Pause() { CloseAll(); }
    void CloseAll();
    void UpdatePlayers();
    int64_t OnFixTimeForPlayers(TBassPlaylist *Sender);

    // --- music page commands
    void AddMusic(bool IsMusic);
    void AddMusic(const std::string &FileName);
    bool AddMusic(const std::vector<std::string> &Files, bool IsMusic);
    void AddRecordAudio();
    void ReplaceMusic(bool IsMusic);
    void RemoveMusic(bool IsMusic);
    void ClearMusic(bool IsMusic);
    void CopyMusic(bool IsMusic);
    void ShowCutForm(bool IsMusic);
    void PlayPauseMusic(bool IsMusic, bool Pause);
    void MoveMusicToBegin(bool IsMusic);
    void MoveMusicToEnd(bool IsMusic);
    void MoveMusicToTop(bool IsMusic);
    void MoveMusicToBottom(bool IsMusic);
    void SelectMusic(int Index, bool IsMusic);
    void SyncMusic();
    void ShowFormFaders();
    int GetVolumeSlideID();
    void SetVolumeSlide(int VolumeID);
    void UpdateListBoxs();
    void UpdateComponents(bool SelectActivePage);
    void TimeLineChangeTracks();
    // At: the mouse in the list box's coordinates, for a user click.
    void OnClickAudioListBox(TAudioListBox *Sender, bool IsUser, QPoint At);
    void DrawItemAudioListBox(TAudioListBox *Control, QPainter &Painter, int Index,
                              const QRect &Rect, bool Selected);
    void OnBeforeSaveCutTrack();
    void OnResizeAudioPage();

    TBassPlaylist PlayerForMusic;
    TBassPlaylist PlayerForRecords;
    TBassPlaylist PlayerForSlides1; // slides 0, 2, 4 ...
    TBassPlaylist PlayerForSlides2; // slides 1, 3, 5 ...
    TBassPlaylist PlayerForTransitions;
    TBassPlayer BassPlayerSimple; // the preview of one track

private:
    void GetTotalTime(int64_t &Time);
    void UpdateVolumeMaps();
    TTrackList &ListOf(bool IsMusic);
    TAudioListBox *ListBoxOf(bool IsMusic);
    int SelectedIndex(bool IsMusic);
    TMusicTrack *SelectedTrack(bool IsMusic);
    bool PreviewPlays(const TAudioListBox *ListBox, const std::string &FileName);
    void MoveTrack(bool IsMusic, int From, int To);
    // Records an undo step and runs Change with the history locked.
    template <typename Change> void WithUndoStep(THistoryStepKind Kind, Change change);
    // Player calls that may fail without a sound library: logged, never thrown further.
    template <typename Call> void Safely(const char *What, Call call);

    TMusicHost &FHost;
    TTimeLine &FTimeLine;
    TMusicPage &FPage;
    std::vector<TBassPlaylist *> FPlaylists; // in the order of the fields
};
