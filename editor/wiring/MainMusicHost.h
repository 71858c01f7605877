#pragma once
// The main window's side of the soundtrack actions: the play clocks, the player, the story
// board's track commands, the whole-show history and the dialogs, all reached through the form.
// It also watches the music page's sub-page labels, its lists and its panels.
//
// User-interface thread only.

#include "editor/music/ActionsMusic.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMainForm;
class TFormCutMusic;

class TMainMusicHost : public QObject, public TMusicHost {
public:
    explicit TMainMusicHost(TMainForm &Form);
    ~TMainMusicHost() override;

    double PlayClockSeconds(int k) override;
    bool SlideEditorOpen() override { return SlideEditorShown; }
    bool ShowIsPlaying() override;
    void PauseIfPlaying() override;
    TSoundtrackShow SoundtrackShow() override;
    int CurrentRenderSlide() override;

    void AddTracks(const std::vector<std::string> &Files, bool IsMusic) override;
    void DeleteTrack(int Index, bool IsMusic) override;
    void ShowAfterAddMusicDialog() override;
    TUserDialogs &Dialogs() override;
    void UpdateTimeFromTimeLine() override;
    void ChangeTrackBar() override;
    void UpdateBrowserButtons() override;
    void ShowMusicPage() override;

    void AddHistoryRecord(THistoryStepKind Kind) override;
    void LockHistory() override;
    void UnlockHistory() override;
    void SetModified() override;

    int MessageBox(const QString &Text, TMsgFlags Flags) override;
    std::vector<std::string> ChooseMusicFiles(bool Multiple) override;
    std::string RecordAudio(const std::string &DefaultName, TBassPlayer *Player) override;
    bool IsBlackSkin() override;
    TFormCutMusic *CutForm() override;

    // Set while the slide editor is open: the sound then follows its play clock.
    bool SlideEditorShown = false;

    // The page's sub-page labels, lists and panels report here once the page exists.
    void WatchPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainForm &FForm;
    std::unique_ptr<TFormCutMusic> FCutForm; // one for the program, made on first use
};

// Marks the slide editor open for the soundtrack for the life of the object.
class TSlideEditorSound {
public:
    explicit TSlideEditorSound(TMainMusicHost *Host);
    ~TSlideEditorSound();
    TSlideEditorSound(const TSlideEditorSound &) = delete;
    TSlideEditorSound &operator=(const TSlideEditorSound &) = delete;

private:
    TMainMusicHost *FHost;
};
