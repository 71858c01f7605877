#pragma once
// The cut popup: a borderless window beside a track that chooses the played part of its file
// with two handles on a position bar, two time edits and cut-here buttons, while the caller's
// player previews the file. One instance serves the whole program and is shown for every use.
//
// Threads: the user-interface thread.

#include "timeline/TimeLineModel.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TBassPlayer;
class TBassTrack;
class TPosbar;

// The track being cut: a music or voice track, or a slide's sound.
struct TCutTarget {
    TMusicTrack *Music = nullptr;
    TBassTrack *Sound = nullptr;
};

class TFormCutMusic : public QDialog {
    Q_OBJECT
public:
    explicit TFormCutMusic(QWidget *parent = nullptr);
    ~TFormCutMusic() override;

    // Control: the list whose selected row is the track, another control to hang from, or
    // nullptr. TrackList: the voice list for a voice track. Nothing is shown without a track.
    void StartCutMusic(QWidget *Control, TCutTarget Track, TTrackList *TrackList,
                       TBassPlayer *Player, std::function<void()> OnBeforeSaveTrack,
                       bool IsBlackSkin);

    TMusicTrack &EditTrack() { return *FEditTrack; }
    TBassPlayer *Player() const { return FBassPlayer; } // the one it plays through
    std::function<void()> OnHide;

    TPosbar *ProgressBar;
    QLabel *LabelFileName, *LabelSeparator, *LabelTime1, *LabelDuration, *LabelTime2, *LabelCutTime;
    QLineEdit *EditBeginTime, *EditEndTime;
    QPushButton *ButtonPlay, *ButtonCutLeft, *ButtonCutRight, *ButtonSave, *ButtonCancel,
        *ButtonClear;
    QTimer TimerProgress;

    void RefreshComponents();
    void Save();
    void TimerProgressTimer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void EditTimeChange(const QLineEdit *Typed);
    void ShowTime(QLineEdit &Edit, int64_t Ms);
    const QLineEdit *FTyped = nullptr; // the time field whose typing runs the refresh
    // The whole file's length as the music track knows it (its probe); 0 for a slide's sound.
    // The decoder may find a few ms more or less: a kept end at the bar's end is this length.
    int64_t FTrackLength = 0;
    void PlayClick();
    void DragEnd(int State, int64_t Position);

    std::unique_ptr<TMusicTrack> FEditTrack;
    TCutTarget FOriginalTrack;
    TTrackList *FTrackList = nullptr;
    TBassPlayer *FBassPlayer = nullptr;
    std::function<void()> FOnBeforeSaveTrack;
    bool FUpdatingComponents = false;
};
