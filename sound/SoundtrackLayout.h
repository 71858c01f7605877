#pragma once
// The soundtrack layout shared by the editor's preview and the video export: music, voice,
// slide sounds and transition sounds laid out as playlists on the show's time line (whole ms,
// 0 = the show's start), and the per-slide music and voice volumes as envelopes. The show is
// read as plain values, so the layout can be built and checked without the time line or a
// renderer; both callers use these functions, so what is heard and what is written agree.
//
// Threads: the thread that owns the playlists (the user-interface thread).

#include "engine/show/SlideAudio.h"
#include "sound/BassPlaylist.h"

#include <string>
#include <vector>

// A music or voice lane of the show strip, as the project holds it.
struct TSoundtrackLane {
    struct TTrack {
        std::string FileName;
        int64_t CutBegin = 0; // ms
        int64_t CutEnd = 0;
        int64_t SilenceDuration = 0; // silence before the track, ms
    };
    std::vector<TTrack> Tracks;
    int Volume = 80; // percent
    bool FadersEnabled = true;
    int FadersStart = 3000; // fade-in, ms
    int FadersEnd = 3000;   // fade-out, ms
};

// A video clip layer whose sound plays; seconds.
struct TClipSound {
    std::string FileName;
    double StartPosition = 0; // where the used part starts in the clip
    double PlayLength = 0;    // length of the used part
    double Begin = 0;         // when the layer starts in its slide
    bool Repeat = false;
};

struct TSoundtrackSlide {
    double Begin = 0; // seconds on the show's time line
    double Length = 0;
    double TransitionLength = 0; // the outgoing transition
    TSlideAudio Audio;
    std::vector<TClipSound> Clips;
};

struct TSoundtrackShow {
    std::vector<TSoundtrackSlide> Slides;
    double TotalTime = 0; // seconds
};

class TTrackList;
class TSlideContainer;
// The lane of a project's music or voice track list.
TSoundtrackLane SoundtrackLaneOf(const TTrackList &List);
// The show's slide times and sound settings, without clip sounds; the caller holds the show lock.
TSoundtrackShow SoundtrackShowOf(const TSlideContainer &Show);

// The layout steps, each clearing what it fills.
void FillLanePlaylist(TBassPlaylist &Playlist, const TSoundtrackLane &Lane, double TotalTime);
void FillSlideSounds(TBassPlaylist &EvenSlides, TBassPlaylist &OddSlides,
                     const TSoundtrackShow &Show);
void FillTransitionSounds(TBassPlaylist &Playlist, const TSoundtrackShow &Show);
// Points from FirstSlide on (the preview starts one slide before the one shown); nothing when
// FirstSlide lies past the last slide.
void FillVolumeEnvelopes(TVolumeMapControl &Music, TVolumeMapControl &Voice,
                         const TSoundtrackShow &Show, int FirstSlide = 0);
