#pragma once
// The microphone recorder: records the default sound input into a WAV, MP3 or FLAC file, with
// pause and resume, stop, listening to the take on the caller's player and recording again; the
// dialog is accepted with the recorded file. The format choice is kept in the program settings
// ("FormAudioParams").
//
// Threads: the user-interface thread only; the recording runs on the recorder's threads.

#include "platform/audio/AudioCapture.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <string>

class TBassPlayer;
class TUserDialogs;

// What the format choice asks of the encoder.
struct TAudioRecordOptions {
    std::string AudioCodec; // "pcm_s16le", "libmp3lame", "flac"
    std::string Extension;  // ".wav", ".mp3", ".flac"
    int Channels = 1;
    int SampleRate = 44100;
    int64_t BitRate = -1; // bit/s; -1 when the codec chooses
};

// The file a take is recorded into, from the save dialog over the format's Extension (".mp3");
// a name typed without an extension gets it. Empty when cancelled.
std::string RecordFileChoice(TUserDialogs &Dialogs, const std::string &Extension,
                             const std::string &Proposed);

class TFormAudioRecord : public QDialog {
    Q_OBJECT
public:
    // Dialogs asks for the file the take is recorded into.
    explicit TFormAudioRecord(TUserDialogs &Dialogs, QWidget *parent = nullptr);
    ~TFormAudioRecord() override;

    const std::string &RecordFileName() const { return FRecordFileName; }
    // Asked through the user's dialogs: the recorded file, empty when cancelled.
    using Answer = std::string;
    std::string TakeAnswer(int Result) const { return Result == Accepted ? FRecordFileName : ""; }
    const std::string &DefaultFileName() const { return FDefaultFileName; }
    void SetDefaultFileName(const std::string &Name) { FDefaultFileName = Name; }
    TBassPlayer *BassPlayer() const { return FBassPlayer; }
    void SetBassPlayer(TBassPlayer *Player) { FBassPlayer = Player; }

    TAudioRecordOptions BuildOutputOptions() const;
    bool Recording() const;
    bool Paused() const { return FWavePauseFlag.load(); }
    // What the take holds so far, in milliseconds (pauses left out).
    int64_t RecordedMs() const;

    QWidget *PanelInfo, *PanelRecord, *PanelCodecInfo, *PanelBottom;
    QLabel *LabelInfo, *LabelTime, *LabelCodecInfo;
    QPushButton *ButtonStartRecord, *ButtonPauseRecord, *ButtonStopRecord, *ButtonPlayRecord,
        *ButtonRestartRecord, *ButtonCloseCodec, *ButtonSave, *ButtonCancel;
    QComboBox *ComboBoxCodec, *ComboBoxMode, *ComboBoxSample, *ComboBoxBitrate;
    QLabel *LabelCodec, *LabelMode, *LabelSample, *LabelBitrate;
    QTimer ProgressTimer, TimerForBassPlayer;

    void StartRecord();
    void PauseRecord();
    void StopRecord();
    void PlayRecord();
    void ToggleCodecPanel();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void LoadParams();
    void SaveParams() const;
    void LayoutButtons();
    void UpdateControls(bool FromTimer);
    void UpdateCodecPanel();
    void RecorderProgress();
    void LoadTake();
    void SetTimeColour(const QColor &Colour);

    TUserDialogs &FDialogs;
    std::atomic<bool> FWavePauseFlag{false};
    std::string FRecordFileName;
    std::string FDefaultFileName = "Запись";
    int64_t FLastDuration = 0;
    TBassPlayer *FBassPlayer = nullptr;
    platform::audio::AudioRecorder FRecorder;
    bool FRecordingStarted = false; // a recording was started and not yet stopped by the user
};
