#pragma once
// A playlist: cut tracks, each after a stretch of silence, played one after the other on one
// player as one sound line that can start at any show time. Every third track is placed by the
// show clock again so that the sound does not drift from the picture.
//
// Threads: the user-interface thread only. The leading silence is counted by the mixer and the
// end of a track reaches the playlist through its player on this thread, so nothing else
// touches the playlist.

#include "engine/show/BassTrack.h"
#include "sound/BassPlayer.h"
#include "sound/VolumeMapControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The current show time in ms.
using TOnFixTimeEvent = std::function<int64_t(class TBassPlaylist *Sender)>;

class TBassPlaylist {
public:
    // `mixer`: where the sound goes; the sound device's mixer when none is given.
    explicit TBassPlaylist(platform::audio::Mixer *mixer = nullptr);
    ~TBassPlaylist();
    TBassPlaylist(const TBassPlaylist &) = delete;
    TBassPlaylist &operator=(const TBassPlaylist &) = delete;

    // Copies of every track of BassPlaylist; only clears for nullptr.
    void Assign(const TBassPlaylist *BassPlaylist);
    // Takes the track; its index, or -1 for nullptr.
    int Add(std::unique_ptr<TBassTrack> Track);
    void Delete(const TBassTrack *Track);
    void Delete(int Index);
    int Count() const { return static_cast<int>(FList.size()); }
    void Clear() { FList.clear(); }
    // nullptr out of range.
    TBassTrack *GetTrack(int Index) const;

    void Close();
    // Prepares the player for a show time (ms) without starting it.
    void SeekToTime(int64_t Time);
    void Play();
    // Pauses, and cancels a start still waiting out a leading silence.
    void Pause();
    bool IsPlaying() const { return FBassPlayer->Mode() == bsmPlay; }
    // Silences and played parts of all tracks, ms.
    int64_t GetDuration() const;

    TBassPlayer *BassPlayer() const { return FBassPlayer.get(); }
    TVolumeMapControl *VolumeMapControl() { return &FVolumeMapControl; }
    // The silence (ms) still to wait before the current track sounds, and its index (-1: none).
    int64_t SilentForPlay() const { return FSilentForPlay; }
    int IndexTrack() const { return FIndexTrack; }

    int64_t MaxDurationPlayList = 0; // 0: no limit; else no track sounds past this show time
    TOnFixTimeEvent OnFixTime;
    void SetOnGetTotalTimeEvent(TOnGetTotalTimeEvent Event);

private:
    void RebuildTrackTimes();
    // The player's cut window for track i, ended at MaxDurationPlayList.
    TBassNextSound SoundOfTrack(int i) const;
    bool LoadTrack(int i);
    void PrepareFollowingTrack();
    bool ReseeksBefore(int i) const;
    void EndPlaying(TBassPlayer *Sender);

    std::vector<std::unique_ptr<TBassTrack>> FList;
    int64_t FSilentForPlay = 0;
    int FIndexTrack = 0;
    std::vector<int64_t> FTracksTimes; // show time at which each track's sound begins
    TVolumeMapControl FVolumeMapControl;
    TOnGetTotalTimeEvent FOnGetTotalTimeEvent;
    std::unique_ptr<TBassPlayer> FBassPlayer;
};
