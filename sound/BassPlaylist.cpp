/*
 * Plays a list of tracks as one timeline in which each track is a silence followed by its sound.
 * SeekToTime finds the track at a given time, loads it into the single player and notes the
 * silence still to wait; Play starts it and queues the following track. EndPlaying then moves the
 * list on, through the queued sound, a new seek by the show clock, or a plain load. FIndexTrack,
 * FTracksTimes and FSilentForPlay carry the place in the list between these calls, so SeekToTime
 * must come before the first Play.
 */
#include "sound/BassPlaylist.h"

#include <algorithm>

namespace {
// A shorter silence is not worth waiting for.
constexpr int64_t kLongestImmediateStart = 4;
} // namespace

TBassPlaylist::TBassPlaylist(platform::audio::Mixer *mixer)
    : FBassPlayer(std::make_unique<TBassPlayer>(nullptr, mixer)) {
    FBassPlayer->OnEndPlaying = [this](TBassPlayer *Sender) { EndPlaying(Sender); };
    FBassPlayer->Init();
}

TBassPlaylist::~TBassPlaylist() {
    Clear();
    Close();
    FBassPlayer->VolumeMapControl = nullptr;
    FBassPlayer->OnGetTotalTimeEvent = nullptr;
    FBassPlayer->OnEndPlaying = nullptr;
}

void TBassPlaylist::SetOnGetTotalTimeEvent(TOnGetTotalTimeEvent Event) {
    FOnGetTotalTimeEvent = Event;
    FBassPlayer->OnGetTotalTimeEvent = std::move(Event);
}

void TBassPlaylist::Assign(const TBassPlaylist *BassPlaylist) {
    Clear();
    if (!BassPlaylist)
        return;
    // Copies the tracks themselves, so later edits in one list do not show in the other.
    for (const auto &track : BassPlaylist->FList)
        FList.push_back(std::make_unique<TBassTrack>(*track));
}

// Takes ownership and returns the new index, or -1 for null. Start times are not updated here;
// SeekToTime rebuilds them.
int TBassPlaylist::Add(std::unique_ptr<TBassTrack> Track) {
    if (!Track)
        return -1;
    FList.push_back(std::move(Track));
    return Count() - 1;
}

void TBassPlaylist::Delete(const TBassTrack *Track) {
    const auto found =
        std::find_if(FList.begin(), FList.end(), [&](const auto &t) { return t.get() == Track; });
    // The list owns its tracks, so the pointer passed in is dangling after a match. An unknown
    // pointer changes nothing.
    if (found != FList.end())
        FList.erase(found);
}

void TBassPlaylist::Delete(int Index) {
    if (Index >= 0 && Index < Count())
        FList.erase(FList.begin() + Index);
}

TBassTrack *TBassPlaylist::GetTrack(int Index) const {
    return Index >= 0 && Index < Count() ? FList[Index].get() : nullptr;
}

int64_t TBassPlaylist::GetDuration() const {
    int64_t total = 0;
    for (const auto &track : FList)
        total += track->BeforeSilent + track->GetDuration();
    return total;
}

void TBassPlaylist::Close() {
    FBassPlayer->Close();
    FBassPlayer->FileName.clear();
}

// Stores where each sound starts, after its silence. Silences of 1000 and 500 with durations of
// 3000 and 2000 give 1000 and 4500, and the list ends at 6500.
void TBassPlaylist::RebuildTrackTimes() {
    FTracksTimes.assign(FList.size(), 0);
    int64_t end = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        FTracksTimes[i] = end + FList[i]->BeforeSilent;
        end = FTracksTimes[i] + FList[i]->GetDuration();
    }
}

TBassNextSound TBassPlaylist::SoundOfTrack(int i) const {
    const TBassTrack &track = *FList[i];
    TBassNextSound sound;
    sound.FileName = track.FileName;
    sound.FaderIn = track.FaderIn;
    sound.FaderOut = track.FaderOut;
    sound.MinPosition = track.CutBegin;
    sound.MaxPosition = track.CutEnd;
    sound.MaxVolume = track.VolumeTrack;
    sound.Silence = track.BeforeSilent;
    const int64_t start = i < static_cast<int>(FTracksTimes.size()) ? FTracksTimes[i] : 0;
    // Shortens a track that would run past the limit; a limit of 0 means none. With a start of
    // 4500, a cut from 0 to 2000 and a limit of 6000, the sound would end at 6500, so its end
    // moves to 1500.
    if (MaxDurationPlayList != 0 &&
        start + (sound.MaxPosition - sound.MinPosition) > MaxDurationPlayList)
        sound.MaxPosition = sound.MinPosition + (MaxDurationPlayList - start);
    return sound;
}

// The player must be closed beforehand: Open on an open player zeroes the cut window just set
// here. The silence is not passed on, so callers keep it in FSilentForPlay.
bool TBassPlaylist::LoadTrack(int i) {
    const TBassNextSound sound = SoundOfTrack(i);
    TBassPlayer &player = *FBassPlayer;
    player.FileName = sound.FileName;
    player.FaderIn = sound.FaderIn;
    player.FaderOut = sound.FaderOut;
    player.MinPosition = sound.MinPosition;
    player.MaxPosition = sound.MaxPosition;
    player.MaxVolume = sound.MaxVolume;
    return player.Open() != 0;
}

void TBassPlaylist::SeekToTime(int64_t Time) {
    Close();
    FIndexTrack = -1;
    RebuildTrackTimes();
    int64_t silenceStart = 0;
    int found = -1;
    for (int i = 0; i < Count(); ++i) {
        const int64_t end = silenceStart + FList[i]->BeforeSilent + FList[i]->GetDuration();
        // Each track covers its silence and sound, with the end left to the next one. If the
        // second track covers 4000 to 6500 and sounds from 4500, time 4200 waits 300 ms and starts
        // at CutBegin, while 5000 starts at once, 500 ms further in.
        if (silenceStart <= Time && Time < end) {
            found = i;
            break;
        }
        silenceStart = end;
    }
    // With no match or a failed load the player stays closed and FIndexTrack stays -1, so a
    // following Play does nothing.
    if (found < 0 || !LoadTrack(found))
        return;
    FIndexTrack = found;
    const int64_t soundStart = FTracksTimes[found];
    FSilentForPlay = Time < soundStart ? soundStart - Time : 0;
    FBassPlayer->SetPosition(FList[found]->CutBegin + std::max<int64_t>(Time - soundStart, 0));
}

void TBassPlaylist::Play() {
    TBassPlayer &player = *FBassPlayer;
    if (player.FileName.empty() || player.Mode() == bsmClose)
        return;
    // Set before the start because the player works out its first volume while starting. An empty
    // map is passed as null.
    player.VolumeMapControl = FVolumeMapControl.GetCount() > 0 ? &FVolumeMapControl : nullptr;
    if (FSilentForPlay > kLongestImmediateStart)
        player.PlayAfter(FSilentForPlay);
    else
        player.Play();
    PrepareFollowingTrack();
}

void TBassPlaylist::Pause() {
    TBassPlayer &player = *FBassPlayer;
    // A player in its leading silence does not report bsmPlay yet, so the wait is tested
    // separately.
    if (player.Mode() == bsmPlay || player.IsWaiting())
        player.Pause();
}

// True before tracks 3, 6, 9 and so on, when a clock callback is set. These tracks are not queued
// but placed by show time, which keeps small timing differences from adding up.
bool TBassPlaylist::ReseeksBefore(int i) const { return i % 3 == 0 && OnFixTime != nullptr; }

// Queues the next track on the player so that it follows without a gap, unless the show clock
// is to place it.
void TBassPlaylist::PrepareFollowingTrack() {
    const int next = FIndexTrack + 1;
    if (FIndexTrack < 0 || next >= Count() || ReseeksBefore(next))
        return;
    // The result can be ignored: if nothing was queued, the current sound ends without a
    // continuation and EndPlaying loads the track itself.
    FBassPlayer->PrepareNext(SoundOfTrack(next));
}

void TBassPlaylist::EndPlaying(TBassPlayer *Sender) {
    if (FIndexTrack < 0 || FIndexTrack + 1 >= Count())
        return; // the last track has ended
    const int next = FIndexTrack + 1;
    // The player has already switched sounds, so only the index moves on and the track after it is
    // queued.
    if (Sender->ContinuedIntoNext()) {
        FIndexTrack = next;
        FSilentForPlay = FList[next]->BeforeSilent;
        PrepareFollowingTrack();
        return;
    }
    if (ReseeksBefore(next)) {
        SeekToTime(OnFixTime(this));
        Play();
        return;
    }
    // Clears the ended sound's state so that the window set by LoadTrack survives Open. If the
    // load fails, the list stops here with the index on the ended track.
    Close();
    if (!LoadTrack(next))
        return;
    FIndexTrack = next;
    FSilentForPlay = FList[next]->BeforeSilent;
    // Opening does not apply the start of the cut, so the player is moved there before it plays.
    FBassPlayer->SetPosition(FBassPlayer->MinPosition);
    Play();
}
