#pragma once
// The clip dialog in its two variants: the cut dialog of a video layer's clip (a kept range set
// with handles on the position bar or typed as times) and the plain preview of a clip file,
// which starts playing by itself and can add the clip to the show. Times are microseconds.
//
// Threads: the user-interface thread only.

#include "widgets/ImageButton.h"
#include "widgets/PositionControls.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelFFPlayer.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

// The modal result of "Добавить в слайд-шоу".
constexpr int mrAddToShow = 10;

// An edit's "hh:mm:ss.zzz" text in microseconds: texts under 8 characters read 0, minutes and
// seconds at most 59, milliseconds (only in texts over 11 characters) at most 999, and any part
// that is no number reads 0.
int64_t CutEditTimeToUs(const std::string &Text);

class TFormCutVideo : public QDialog {
    Q_OBJECT
public:
    explicit TFormCutVideo(QWidget *parent = nullptr);
    ~TFormCutVideo() override;

    // The cut dialog: CutBegin and CutEnd are written back when confirmed, each only when the
    // user moved it by 40 us or more. MaxDuration above 0 limits the bar, else the clip's length.
    // Runs through Dialogs, which also tell a clip that will not open.
    int ShowModalEx(TUserDialogs &Dialogs, const std::string &Title, const std::string &FileName,
                    int64_t &CutBegin, int64_t &CutEnd, int64_t MaxDuration, bool Mute);
    // The preview, made ready for its caller to run: "Добавить в слайд-шоу" closes it with
    // mrAddToShow, "Закрыть" with QDialog::Rejected. Dialogs tell a clip that will not open.
    void PrepareViewer(TUserDialogs &Dialogs, const std::string &Title,
                       const std::string &FileName);
    // Asked through the user's dialogs: whether the user confirmed, saving the cut or adding the
    // previewed clip to the show.
    using Answer = bool;
    bool TakeAnswer(int Result) const {
        return Result == (CutPanelShown() ? int(QDialog::Accepted) : mrAddToShow);
    }

    bool CutModified = false;
    std::unique_ptr<TMyFFPlayer> Player;

    QWidget *PanelPreview, *PanelPlayer, *PanelTitle, *PanelPosBar, *PanelCut, *PanelBottom;
    QLabel *DurationLabel1, *LabelDash, *DurationLabel2;
    TImageButton *PlayButton, *ButtonStop, *SoundButton;
    TPosbar *ProgressBar;
    TImageButton *CutBeginButton, *CutEndButton;
    QLineEdit *CutBeginEdit, *CutEndEdit;
    QPushButton *ButtonSave, *ButtonCancel1, *ButtonAddToShow, *ButtonCancel2;
    QTimer ProgressTimer, SeekTimer, TimerAutoPlay;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void OpenClip(TUserDialogs &Dialogs, const std::string &FileName, int64_t MaxDuration,
                  int64_t CutBegin, int64_t CutEnd);
    void RefreshLabels();
    void UpdateDurationLabels();
    void CutEditChange();
    void ProgressTimerTimer();
    void ProgressBarChangePosBegin(TMovingState State, int64_t Position);
    void ProgressBarChangePosMoving(TMovingState State, int64_t Position);
    void ProgressBarChangePosEnd(TMovingState State, int64_t Position);
    void FollowHandle(TMovingState State);
    bool CutPanelShown() const;

    bool FEditEventsDetached = false;
    bool FResumeAfterDrag = false; // the bar's tag: playing when the drag began
    bool FStopBusy = false;        // the stop button's tag
};
