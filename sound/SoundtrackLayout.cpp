/*
 * Turns the show's slides, transitions and music or voice lanes into playlists and volume
 * envelopes. SoundtrackLaneOf and SoundtrackShowOf copy the project's objects into plain values,
 * and the Fill functions work from those copies. A playlist entry holds no start time, just the
 * silence before it, so the slide and transition fillers track where the last added sound ends and
 * derive the next silence from that. Slide times are seconds in double and playlist times whole
 * milliseconds; Ms converts between them.
 */
#include "sound/SoundtrackLayout.h"

#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "project/TrackList.h"

#include <algorithm>

namespace {

// A muted sound becomes a track of volume 0 instead of being left out, so it still takes up its
// time and the silences after it stay right.
std::unique_ptr<TBassTrack> TrackOf(const TBassTrack &Sound) {
    auto track = std::make_unique<TBassTrack>();
    track->FileName = Sound.FileName;
    track->CutBegin = Sound.CutBegin;
    track->CutEnd = Sound.CutEnd;
    track->VolumeTrack = Sound.Mute ? 0 : Sound.VolumeTrack;
    return track;
}

int64_t Ms(double seconds) { return Round64(seconds * 1000); }

} // namespace

void FillLanePlaylist(TBassPlaylist &Playlist, const TSoundtrackLane &Lane, double TotalTime) {
    Playlist.Clear();
    for (const TSoundtrackLane::TTrack &t : Lane.Tracks) {
        auto track = std::make_unique<TBassTrack>();
        track->FileName = t.FileName;
        track->CutBegin = t.CutBegin;
        track->CutEnd = t.CutEnd;
        track->FaderIn = Lane.FadersEnabled ? Lane.FadersStart : 0;
        track->FaderOut = Lane.FadersEnabled ? Lane.FadersEnd : 0;
        track->VolumeTrack = Lane.Volume;
        // A negative silence counts as none.
        track->BeforeSilent = std::max<int64_t>(t.SilenceDuration, 0);
        Playlist.Add(std::move(track));
    }
    // The playlist reads a limit of 0 as no limit, so a total time that rounds to 0 leaves the
    // lane unbounded.
    Playlist.MaxDurationPlayList = Ms(TotalTime);
}

// A playlist plays one track at a time, so neighbouring slides go to different playlists by the
// parity of their index. That lets one slide's sound fade out while the next one fades in during
// the transition.
void FillSlideSounds(TBassPlaylist &EvenSlides, TBassPlaylist &OddSlides,
                     const TSoundtrackShow &Show) {
    EvenSlides.Clear();
    OddSlides.Clear();
    double ends[2] = {0, 0}; // seconds, per playlist
    for (size_t i = 0; i < Show.Slides.size(); ++i) {
        const TSoundtrackSlide &slide = Show.Slides[i];
        const TBassTrack &sound = slide.Audio.SlideTrack;
        if (sound.IsEmpty())
            continue;
        auto track = TrackOf(sound);
        const double previousTransition = i > 0 ? Show.Slides[i - 1].TransitionLength : 0;
        // The fade-in lasts as long as the transition into the slide. The first slide has none, so
        // it takes a third of its length: 6 s gives 2000 ms.
        track->FaderIn = i > 0 ? Round(previousTransition * 1000) : Round(slide.Length * 1000 / 3);
        track->FaderOut = Round(slide.TransitionLength * 1000);
        // Seconds from the slide's begin at which the sound starts.
        double offset = 0;
        // Type 1 starts the sound once the incoming transition is over, type 2 at its own time in
        // ms, and other values at the slide's begin.
        if (slide.Audio.SlideTrackStartType == 1)
            offset = previousTransition;
        else if (slide.Audio.SlideTrackStartType == 2)
            offset = slide.Audio.SlideTrackStartTime / 1000.0;
        // The sound may not outlast its slide: with a length of 5 s and an offset of 1.5 s at most
        // 3500 ms are kept. An offset beyond the slide makes the duration negative, which is
        // skipped below.
        track->CutEnd = std::min(track->CutEnd, track->CutBegin + Ms(slide.Length - offset));
        const int64_t start = Ms(offset + slide.Begin);
        const int64_t duration = track->CutEnd - track->CutBegin;
        if (duration <= 0)
            continue;
        const int k = static_cast<int>(i % 2);
        // A sound two slides back may still run here: it is not cut, this one waits for it.
        track->BeforeSilent = std::max<int64_t>(start - Ms(ends[k]), 0);
        // With a start of 10000 ms and a previous end of 4 s the silence is 6000 ms; a sound of
        // 3000 ms then moves the end to 13 s.
        ends[k] += static_cast<double>(track->BeforeSilent + duration) / 1000;
        (k == 0 ? EvenSlides : OddSlides).Add(std::move(track));
    }
}

// A transition takes up the last T seconds of its slide. A sound longer than that starts a little
// early and is usually trimmed into the next slide, while a shorter one is centred in the
// transition.
void FillTransitionSounds(TBassPlaylist &Playlist, const TSoundtrackShow &Show) {
    Playlist.Clear();
    double end = 0; // seconds
    for (size_t i = 0; i < Show.Slides.size(); ++i) {
        const TSoundtrackSlide &slide = Show.Slides[i];
        if (slide.Audio.TransitionTrack.IsEmpty())
            continue;
        const double T = slide.TransitionLength;
        auto track = TrackOf(slide.Audio.TransitionTrack);
        // Measured from the end of the previous sound to the start of the transition. It is
        // negative when that sound runs over, and is raised to 0 before use.
        int64_t silence = Ms(slide.Length + slide.Begin - T - end);
        const int64_t duration = track->CutEnd - track->CutBegin;
        if (T < static_cast<double>(duration) / 1000) {
            silence = std::max<int64_t>(silence - 300, 0);
            double g = 0; // the next slide's time outside its transitions
            if (i + 1 < Show.Slides.size()) {
                const TSoundtrackSlide &next = Show.Slides[i + 1];
                g = next.Length - T - next.TransitionLength;
            }
            if (g > 1) {
                // There is room after the transition for a real fade: T = 2 s and a sound of 6000
                // ms give a fade of 1000 ms and a cut 3000 ms after CutBegin.
                const int64_t fadeOut = std::min<int64_t>(duration / 3, 1000);
                track->FaderOut = static_cast<int32_t>(fadeOut);
                track->CutEnd = std::min(track->CutEnd, track->CutBegin + Ms(T) + fadeOut);
            } else if (g >= 0) {
                // With little room the sound ends 0.1 s before the next slide's own transition: g
                // = 0.5 gives 400 ms after this one. Under 200 ms the fade is taken from the kept
                // sound instead, a tenth of it up to 200 ms. After the last slide g is 0, so the
                // sound ends with the transition.
                int64_t fadeOut = std::max<int64_t>(Ms(g - 0.1), 0);
                // Never past the sound's own cut: that part was cut away, or is past the file.
                track->CutEnd = std::min(track->CutEnd, track->CutBegin + Ms(T) + fadeOut);
                if (fadeOut < 200)
                    fadeOut = std::min<int64_t>((track->CutEnd - track->CutBegin) / 10, 200);
                track->FaderOut = static_cast<int32_t>(fadeOut);
            }
        } else {
            // Half of the spare time goes before the sound: T = 3 s and 1000 ms of sound add 1000
            // ms.
            silence += Round64((T * 1000 - static_cast<double>(duration)) / 2);
        }
        track->BeforeSilent = std::max<int64_t>(silence, 0);
        end += static_cast<double>(track->BeforeSilent + track->CutEnd - track->CutBegin) / 1000;
        Playlist.Add(std::move(track));
    }
}

void FillVolumeEnvelopes(TVolumeMapControl &Music, TVolumeMapControl &Voice,
                         const TSoundtrackShow &Show, int FirstSlide) {
    Music.Clear();
    Voice.Clear();
    int64_t last = 0;
    int32_t m = 100, v = 100;
    // Points never go back in time, even for slides shorter than the one-second ramp.
    auto addPoint = [&](int64_t time) {
        // A slide of 0.5 s beginning at 5 s asks for a point at 4500 ms; it is raised to the 5000
        // ms already reached, because the envelope needs ascending times.
        last = std::max(time, last);
        Music.AddPoint({0, last, m});
        Voice.AddPoint({0, last, v});
    };
    const size_t first = static_cast<size_t>(std::max(FirstSlide, 0));
    if (first >= Show.Slides.size())
        return;
    // Each slide gives a point where its volume is reached and one where it stops holding, a
    // second before the slide's end. Slides of 5 s give 0, 4000, 5000 and 9000 ms, so the change
    // ends on the slide boundary.
    for (size_t i = first; i < Show.Slides.size(); ++i) {
        const TSoundtrackSlide &slide = Show.Slides[i];
        m = slide.Audio.MusicMute ? 0 : slide.Audio.MusicVolume;
        v = slide.Audio.RecordsMute ? 0 : slide.Audio.RecordsVolume;
        addPoint(i == first ? Ms(slide.Begin) : last + 1000);
        addPoint(Ms(slide.Begin + slide.Length - 1));
    }
    // Holds the last slide's volumes to the end of the show instead of letting them stop a second
    // early.
    addPoint(Ms(Show.Slides.back().Begin + Show.Slides.back().Length));
}

TSoundtrackLane SoundtrackLaneOf(const TTrackList &List) {
    TSoundtrackLane lane;
    lane.Volume = List.Volume;
    lane.FadersEnabled = List.FadersEnabled;
    lane.FadersStart = List.FadersStart;
    lane.FadersEnd = List.FadersEnd;
    for (int i = 0; i < List.Count(); ++i) {
        const TMusicTrack &t = *List.GetItem(i);
        lane.Tracks.push_back({t.FileName, t.CutBegin, t.CutEnd, t.SilenceDuration});
    }
    return lane;
}

TSoundtrackShow SoundtrackShowOf(const TSlideContainer &Show) {
    TSoundtrackShow show;
    // The show reports ms, but the layout counts in seconds.
    show.TotalTime = Show.GetTimeInMs() / 1000.0;
    for (int i = 0; i < Show.Count(); ++i) {
        const TSlide &slide = *Show.GetItems(i);
        TSoundtrackSlide s;
        s.Begin = slide.mBeginTime;
        s.Length = slide.mTimeLength;
        s.TransitionLength = slide.mAnimationLength;
        s.Audio = slide.AudioParams;
        show.Slides.push_back(std::move(s));
    }
    return show;
}
