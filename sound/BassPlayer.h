#pragma once
// The audio player: one file at a time with a cut window inside it, linear fades at both ends
// of the window, a volume ceiling, a mute, an end-of-play event and an optional volume envelope
// over show time. Sound goes through a channel of platform/audio's mixer.
//
// Threads: every member runs on the user-interface thread, which owns the player. The mixer's
// thread only posts the end of a sound to it; an end that belongs to a sound closed or
// reopened since is dropped. The volume step runs every 55 ms on the same thread.

#include "sound/VolumeMapControl.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::audio {
class Channel;
class Mixer;
struct ChannelEnd;
} // namespace platform::audio

enum TBassPlayerMode { bsmOpen, bsmPlay, bsmPause, bsmClose };

class TBassPlayer;
// Fills Time with the current show time in ms.
using TOnGetTotalTimeEvent = std::function<void(TBassPlayer *Sender, int64_t &Time)>;
using TBassNotifyEvent = std::function<void(TBassPlayer *Sender)>;

// The sound that follows the current one without a gap (see TBassPlayer::PrepareNext).
struct TBassNextSound {
    std::string FileName;
    int64_t MinPosition = 0;
    int64_t MaxPosition = 0; // 0: to the file's end
    int64_t FaderIn = 0;
    int64_t FaderOut = 0;
    int32_t MaxVolume = 100;
    int64_t Silence = 0; // ms before it sounds
};

class TBassPlayer : public QObject {
public:
    // `mixer`: where the sound goes; the sound device's mixer when none is given.
    explicit TBassPlayer(QObject *AOwner = nullptr, platform::audio::Mixer *mixer = nullptr);
    ~TBassPlayer() override;

    // Makes the player usable and opens the sound device (not for a mixer of the caller's);
    // False when the device cannot be opened, which is logged.
    bool Init();
    // False when nothing was initialised.
    bool FreeBass();
    bool IsBassLoaded() const { return FBassLoaded; }

    // Opens FileName; non-zero on success. A file that cannot be decoded is logged and gives 0.
    uint64_t Open();
    bool Play();
    bool Pause();
    // Rewinds to 0, mode bsmPause.
    void Stop();
    bool Close();
    // -17 before Init, 1 when the last Open failed, else 0.
    int32_t ErrorCode() const;
    const std::string &ErrorText() const { return FErrorText; }
    void ClearParams();
    // Suspend the volume step (no mutual exclusion).
    void Lock() { FLocked = true; }
    void UnLock() { FLocked = false; }

    // Starts after `Delay` ms of silence counted on the sound clock; the mode turns to bsmPlay
    // when the sound starts. Pause cancels the wait.
    bool PlayAfter(int64_t Delay);
    bool IsWaiting() const;
    // Opens the next sound now so that it follows the current one at once; False (logged) when
    // it cannot be opened. Its end, when reached, runs OnEndPlaying with ContinuedIntoNext set.
    bool PrepareNext(const TBassNextSound &Next);
    // Inside OnEndPlaying: the prepared sound has taken over and the player stays open.
    bool ContinuedIntoNext() const { return FContinued; }

    TBassPlayerMode Mode() const;
    int64_t Position() const;
    void SetPosition(int64_t Position);
    int64_t Length() const;
    int32_t Volume() const;
    void SetVolume(int32_t Volume);
    bool Mute() const { return FMute; }
    void SetMute(bool Mute);

    // The volume step: fades over the cut window times the envelope, scaled to MaxVolume.
    void UpdateVolume();

    std::string FileName;
    TBassNotifyEvent OnEndPlaying;
    int32_t MaxVolume = 100; // ceiling in percent
    int64_t FaderIn = 0;     // fade lengths, ms
    int64_t FaderOut = 0;
    int64_t MinPosition = 0; // cut window in ms of the file; MaxPosition 0: no end cut
    int64_t MaxPosition = 0;
    void *UserData = nullptr;
    TVolumeMapControl *VolumeMapControl = nullptr; // not owned
    TOnGetTotalTimeEvent OnGetTotalTimeEvent;

private:
    void CheckLoaded() const;
    void ApplyVolume();
    void ApplyEndFrame();
    void HalveLongFades();
    void HandleEnd(const platform::audio::ChannelEnd &End);

    std::shared_ptr<platform::audio::Channel> FChannel;
    platform::audio::Mixer *FMixer;
    bool FOwnMixer;
    uint64_t FTicket = 0; // the open sound; ends of other sounds are stale
    TBassPlayerMode FMode = bsmClose;
    int32_t FVolume = 100;
    bool FBassLoaded = false;
    bool FMute = false;
    int32_t FMuteVolume = 0;
    bool FLocked = false;
    bool FContinued = false;
    bool FOpenFailed = false;
    std::string FErrorText;
    std::unique_ptr<TBassNextSound> FNext;
    QTimer FVolumeTimer;
};
