#pragma once
// The clip player of the editor's clip dialogs: opens one clip at a time into a video panel,
// plays, pauses, stops, seeks, steps frames, and sets volume and mute. Frames are painted into
// the panel (the player watches the panel's paint events); the sound goes to the sound device.
// Positions and durations are microseconds.
//
// Threads: every member runs on the user-interface thread. Frames arrive on the clip player's
// presenting thread and are handed over under CurrentBitmapLock.

#include "platform/media/ClipPlayer.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class TMyFFPlayer : public QObject {
    Q_OBJECT
public:
    explicit TMyFFPlayer(QWidget *VideoPanel = nullptr);
    ~TMyFFPlayer() override;

    // True when the clip was opened; the clip already open (the same path) does nothing and
    // gives false. Play false opens it paused on its first frame. A failure gives false and
    // leaves its message in OpenError for the window to show.
    bool OpenFile(const std::string &FileName, bool Play);
    // Why the last OpenFile failed, as the user is told; empty after one that did not fail.
    const std::string &OpenError() const { return FOpenError; }
    // Closes and reopens the clip, paused at its start.
    void ReOpen();
    void CloseFile();
    // Toggles; a clip played to its end is reopened and starts again after BugRemoveTimer.
    void PlayPause();
    void Pause(bool CheckPlaying);
    void Stop();
    void BackFrame();
    void NextFrame();
    void Seek(int64_t Position, bool WaitForSeekEnd);
    void UpdateScreenPosition();

    bool Opening() const;
    bool Playing() const;
    bool Paused() const;
    bool Ended() const;
    int64_t Time() const;     // the frame on show, within 0..Duration
    int64_t Duration() const; // 0 when closed
    QImage CurrentFrame() const;
    const std::string &FileName() const { return FFileName; }
    QWidget *VideoPanel() const { return FVideoPanel; }
    QPoint FrameSize() const { return FFrameSize; }
    QPoint ScreenFrameSize() const { return FScreenFrameSize; }
    int Volume() const { return FVolume; }
    void SetVolume(int Value); // 0..128; lifts the mute
    bool Mute() const { return FMute; }
    void SetMute(bool Value);
    platform::media::ClipPlayer *FFMpegPlayer() const { return FFPlayer.get(); }

    // One-shot: restarts playback after a finished clip was reopened.
    QTimer BugRemoveTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TakeFrame(const platform::media::VideoFrameView &frame);
    void PaintPanel();

    bool FOpening = false;
    std::string FFileName;
    std::string FOpenError;
    QPointer<QWidget> FVideoPanel;
    QPoint FFrameSize{0, 0};
    QPoint FScreenFrameSize{0, 0};
    bool FMute = false;
    int FVolume = platform::media::kClipMaxVolume;
    mutable std::mutex CurrentBitmapLock;
    QImage CurrentBitmap;
    std::unique_ptr<platform::media::ClipPlayer> FFPlayer;
};
