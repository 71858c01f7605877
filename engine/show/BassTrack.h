#pragma once
// One track of a sound line: a file, the played part of it, fades, volume, mute and the silence
// before it.

#include <cstdint>
#include <string>

class TBassTrack {
public:
    TBassTrack() = default;

    void Clear() { *this = TBassTrack(); }
    // nullptr: Clear.
    void Assign(const TBassTrack *BassTrack) { *this = BassTrack ? *BassTrack : TBassTrack(); }
    // Milliseconds of the file that play.
    int64_t GetDuration() const;
    // No name, no such file, or 3 ms or less to play.
    bool IsEmpty() const;

    std::string FileName;
    int64_t CutBegin = 0;
    int64_t CutEnd = 0;
    int32_t FaderIn = 0;
    int32_t FaderOut = 0;
    // Turned into VolumeTrack 0 by whoever builds the playlist.
    bool Mute = false;
    // Volume ceiling in percent.
    int32_t VolumeTrack = 100;
    // Silence before the track, counted from the end of the previous track.
    int64_t BeforeSilent = 0;
};
