#pragma once
// Sound settings of one slide: its own sound, the sound of its outgoing transition, when the
// slide sound starts, and how loud music and voice are while the slide plays. Stored in project
// files as one text of 20 values, each followed by "***".

#include "engine/show/BassTrack.h"

#include <cstdint>
#include <string>

class TSlideAudio {
public:
    TSlideAudio() { Clear(); }

    void Clear();
    std::string SaveToString() const;
    // Clear, then read the text; older texts carry 14 values, fewer than 14 read nothing.
    void LoadFromString(const std::string &Str);
    // nullptr: Clear. A copy carries exactly what the text form carries.
    void Assign(const TSlideAudio *SlideAudio);

    // The text form separates values with "***" and lines: a name holding either, or ending
    // with "*", cannot be stored, so it is refused here (std::invalid_argument with a message
    // for the user).
    void SetSlideTrackFileName(const std::string &FileName);
    void SetTransitionTrackFileName(const std::string &FileName);
    static void CheckSoundFileName(const std::string &FileName);

    TBassTrack SlideTrack;
    TBassTrack TransitionTrack;
    // 0 with the slide, 1 after the previous slide's transition, 2 at SlideTrackStartTime ms.
    int32_t SlideTrackStartType = 0;
    int32_t SlideTrackStartTime = 0;
    bool MusicMute = false;
    bool RecordsMute = false;
    int32_t MusicVolume = 100;
    int32_t RecordsVolume = 100;
};
