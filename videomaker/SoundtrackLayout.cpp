/*
 * Turns a slide show into playlists placed in time and has them encoded into one temporary audio
 * file. SoundtrackShowOf first takes the timings and sounds out of the slides as plain data, and
 * the fill functions work from that alone. A playlist plays its tracks one after another, so a
 * start time is expressed as silence before the track, counted from the end of the one before.
 * Neighbouring slides overlap during transitions, hence their sounds go to separate even and odd
 * playlists. TAudioConverter owns the playlists: call FillPlayLists before StartConvert.
 */
#include "videomaker/SoundtrackLayout.h"

#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerVideo.h"
#include "services/ZelFilesUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

// Takes ownership and returns the index, or -1 for null. Since null is refused, the loops over
// List can use its entries without a check.
int TAllBassPlaylists::Add(std::unique_ptr<TBassPlaylist> Playlist) {
    if (!Playlist)
        return -1;
    List.push_back(std::move(Playlist));
    return Count() - 1;
}

// Destroys the playlist, so the pointer passed in is dangling afterwards. A pointer that is not in
// the list changes nothing.
void TAllBassPlaylists::Delete(const TBassPlaylist *Playlist) {
    std::erase_if(List, [&](const auto &p) { return p.get() == Playlist; });
}

void TAllBassPlaylists::Delete(int Index) {
    if (Index >= 0 && Index < Count())
        List.erase(List.begin() + Index);
}

int TAllBassPlaylists::GetCountTracks() const {
    int count = 0;
    for (const auto &p : List)
        count += p->Count();
    return count;
}

TSoundtrackShow SoundtrackShowOf(const TSlideContainer &Show, const TClipFileOf &ClipFileOf) {
    TSoundtrackShow show;
    // The show counts in milliseconds here, the layout in seconds; the fill functions turn back to
    // milliseconds through Ms.
    show.TotalTime = Show.GetTimeInMs() / 1000.0;
    for (int i = 0; i < Show.Count(); ++i) {
        TSlide &slide = *Show.GetItems(i);
        TSoundtrackSlide s;
        s.Begin = slide.mBeginTime;
        s.Length = slide.mTimeLength;
        s.TransitionLength = slide.mAnimationLength;
        s.Audio = slide.AudioParams;
        for (int l = 0; l < slide.Count(); ++l) {
            const auto *video = dynamic_cast<const TLayerVideo *>(slide.GetItems(l));
            // Leaves out layers that are not video, clips without sound or with it switched off,
            // and clips that would begin only when the slide is over.
            if (!video || !video->mIsSound || !video->mSound || video->mBegin >= s.Length)
                continue;
            // The caller's function decides which file the sound is read from, so this code does
            // not depend on how a clip is stored.
            s.Clips.push_back({ClipFileOf(*video), video->mStartPosition, video->mLength,
                               video->mBegin, video->mPovtor});
        }
        show.Slides.push_back(std::move(s));
    }
    return show;
}

namespace {

// Copies the file, the cut and the volume; fades and silence depend on the place in the show and
// are left to the caller. A muted sound becomes a track of volume 0 and so still takes up its
// time.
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

// Tracks follow each other with their own silences, and a negative silence counts as none. The
// fades and the volume belong to the lane, so each track gets the same ones.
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
        track->BeforeSilent = std::max<int64_t>(t.SilenceDuration, 0);
        Playlist.Add(std::move(track));
    }
    Playlist.MaxDurationPlayList = Ms(TotalTime);
}

void FillSlideSounds(TBassPlaylist &EvenSlides, TBassPlaylist &OddSlides,
                     const TSoundtrackShow &Show) {
    EvenSlides.Clear();
    OddSlides.Clear();
    // Where each playlist ends so far. Silence is measured from here, so the value must grow by
    // exactly what is added to the playlist.
    double ends[2] = {0, 0}; // seconds, per playlist
    for (size_t i = 0; i < Show.Slides.size(); ++i) {
        const TSoundtrackSlide &slide = Show.Slides[i];
        const TBassTrack &sound = slide.Audio.SlideTrack;
        if (sound.IsEmpty())
            continue;
        auto track = TrackOf(sound);
        const double previousTransition = i > 0 ? Show.Slides[i - 1].TransitionLength : 0;
        // A sound fades in while the previous slide's transition runs. The first slide has none
        // before it and uses a third of its length: 6 seconds give 2000 ms.
        track->FaderIn = i > 0 ? Round(previousTransition * 1000) : Round(slide.Length * 1000 / 3);
        track->FaderOut = Round(slide.TransitionLength * 1000);
        // Seconds from the slide's begin at which the sound starts.
        double offset = 0;
        if (slide.Audio.SlideTrackStartType == 1)
            offset = previousTransition;
        else if (slide.Audio.SlideTrackStartType == 2)
            offset = slide.Audio.SlideTrackStartTime / 1000.0;
        // The sound may not outlast its slide: with a length of 5 s and an offset of 1 s at most
        // 4000 ms remain. An offset beyond the slide's end makes the duration negative, and the
        // sound is dropped below before it can affect ends.
        track->CutEnd = std::min(track->CutEnd, track->CutBegin + Ms(slide.Length - offset));
        const int64_t start = Ms(offset + slide.Begin);
        const int64_t duration = track->CutEnd - track->CutBegin;
        if (duration <= 0)
            continue;
        const int k = static_cast<int>(i % 2);
        // A sound two slides back may still run here: it is not cut, this one waits for it.
        track->BeforeSilent = std::max<int64_t>(start - Ms(ends[k]), 0);
        // With the playlist ending at 9 s, a sound of 4000 ms due at 12 s gets 3000 ms of silence
        // and moves the end to 16 s.
        ends[k] += static_cast<double>(track->BeforeSilent + duration) / 1000;
        (k == 0 ? EvenSlides : OddSlides).Add(std::move(track));
    }
}

void FillTransitionSounds(TBassPlaylist &Playlist, const TSoundtrackShow &Show) {
    Playlist.Clear();
    double end = 0; // seconds
    for (size_t i = 0; i < Show.Slides.size(); ++i) {
        const TSoundtrackSlide &slide = Show.Slides[i];
        if (slide.Audio.TransitionTrack.IsEmpty())
            continue;
        const double T = slide.TransitionLength;
        auto track = TrackOf(slide.Audio.TransitionTrack);
        // The transition fills the last T seconds of its slide. For a slide at 10 s, 5 s long with
        // T = 1, it starts at 14 s; if the playlist ends at 8 s, the silence is 6000 ms.
        int64_t silence = Ms(slide.Length + slide.Begin - T - end);
        const int64_t duration = track->CutEnd - track->CutBegin;
        if (T < static_cast<double>(duration) / 1000) {
            // A sound longer than its transition starts 300 ms early, and how far it may run on
            // depends on the next slide. A negative g means that slide's transitions overlap, and
            // the sound is then left uncut.
            silence = std::max<int64_t>(silence - 300, 0);
            double g = 0; // the next slide's time outside its transitions
            if (i + 1 < Show.Slides.size()) {
                const TSoundtrackSlide &next = Show.Slides[i + 1];
                g = next.Length - T - next.TransitionLength;
            }
            if (g > 1) {
                // There is room to fade out after the transition: T = 1 s and a sound of 6000 ms
                // give a fade of 1000 ms and a cut of 2000 ms.
                const int64_t fadeOut = std::min<int64_t>(duration / 3, 1000);
                track->FaderOut = static_cast<int32_t>(fadeOut);
                track->CutEnd = std::min(track->CutEnd, track->CutBegin + Ms(T) + fadeOut);
            } else if (g >= 0) {
                // The fade ends 0.1 s before the next transition: g = 0.5 leaves 400 ms. On the
                // last slide g is 0, so the sound stops with its transition; with T = 1 s the fade
                // is then a tenth of the cut, 100 ms, taken inside it.
                int64_t fadeOut = std::max<int64_t>(Ms(g - 0.1), 0);
                track->CutEnd = track->CutBegin + Ms(T) + fadeOut;
                if (fadeOut < 200)
                    fadeOut = std::min<int64_t>((track->CutEnd - track->CutBegin) / 10, 200);
                track->FaderOut = static_cast<int32_t>(fadeOut);
            }
        } else {
            // A shorter sound is centred in the transition: 1000 ms within 2 s starts 500 ms
            // later.
            silence += Round64((T * 1000 - static_cast<double>(duration)) / 2);
        }
        track->BeforeSilent = std::max<int64_t>(silence, 0);
        // Uses the final cut, so it has to follow the branches above, and it must come before the
        // track is moved away.
        end += static_cast<double>(track->BeforeSilent + track->CutEnd - track->CutBegin) / 1000;
        Playlist.Add(std::move(track));
    }
}

// Each slide gives two points with its volumes, which leaves a ramp between one slide's second
// point and the next one's first. Slides at 0 to 5 s and 4 to 10 s give points at 0, 4000, 5000
// and 9000, and the closing one at 10000; the volume changes between 4000 and 5000.
void FillVolumeEnvelopes(TVolumeMapControl &Music, TVolumeMapControl &Voice,
                         const TSoundtrackShow &Show) {
    Music.Clear();
    Voice.Clear();
    int64_t last = 0;
    int32_t m = 100, v = 100;
    // Points never go back in time, even for slides shorter than the one-second ramp.
    auto addPoint = [&](int64_t time) {
        last = std::max(time, last);
        Music.AddPoint({0, last, m});
        Voice.AddPoint({0, last, v});
    };
    for (size_t i = 0; i < Show.Slides.size(); ++i) {
        const TSoundtrackSlide &slide = Show.Slides[i];
        m = slide.Audio.MusicMute ? 0 : slide.Audio.MusicVolume;
        v = slide.Audio.RecordsMute ? 0 : slide.Audio.RecordsVolume;
        addPoint(i == 0 ? Ms(slide.Begin) : last + 1000);
        addPoint(Ms(slide.Begin + slide.Length - 1));
    }
    if (!Show.Slides.empty())
        addPoint(Ms(Show.Slides.back().Begin + Show.Slides.back().Length));
}

// The k-th clip of a slide goes to the k-th playlist of its group, so clips of one slide can sound
// together, and those of neighbouring slides do not have to wait for each other.
void AddClipSoundPlaylists(TAllBassPlaylists &Playlists, const TSoundtrackShow &Show,
                           platform::audio::Mixer *Mixer) {
    TAllBassPlaylists groups[2]; // slides with an even and with an odd index
    for (size_t i = 0; i < Show.Slides.size(); ++i) {
        const TSoundtrackSlide &slide = Show.Slides[i];
        TAllBassPlaylists &group = groups[i % 2];
        const int64_t slideEnd = Ms(slide.Begin + slide.Length);
        for (size_t k = 0; k < slide.Clips.size(); ++k) {
            const TClipSound &clip = slide.Clips[k];
            // The group grows to the largest number of clips on one slide. This comes before the
            // length check, as the index k is used either way.
            while (group.Count() <= static_cast<int>(k))
                group.Add(std::make_unique<TBassPlaylist>(Mixer));
            TBassPlaylist &playlist = *group.List[k];
            if (clip.PlayLength <= 0)
                continue;
            // Rounded up, so that the last round fills the rest: a 4 s clip beginning at 1 s in a
            // 10 s slide needs 9 / 4, that is 3 rounds. The third is cut to 1000 ms below. The
            // length check above keeps the divisor positive.
            const int repeats =
                clip.Repeat
                    ? std::max(Round(std::ceil((slide.Length - clip.Begin) / clip.PlayLength)), 1)
                    : 1;
            // Read straight from the clip: its part, never longer than the slide.
            const int64_t part = Ms(std::min(clip.PlayLength, slide.Length));
            for (int r = 0; r < repeats; ++r) {
                auto track = std::make_unique<TBassTrack>();
                track->FileName = clip.FileName;
                track->CutBegin = Ms(clip.StartPosition);
                track->CutEnd = track->CutBegin + part;
                // Only the first round waits for the clip's begin; the others follow it directly.
                if (r == 0)
                    track->BeforeSilent = std::max<int64_t>(
                        Ms(slide.Begin) + Ms(clip.Begin) - playlist.GetDuration(), 0);
                const int64_t trackEnd = playlist.GetDuration() + track->BeforeSilent + part;
                if (trackEnd > slideEnd)
                    track->CutEnd -= trackEnd - slideEnd;
                // Ends the rounds instead of trying the next one, which has no silence of its own
                // and would sound right after the playlist's previous track, before its time.
                if (track->CutEnd <= track->CutBegin)
                    break;
                playlist.Add(std::move(track));
            }
        }
    }
    // Ownership passes to Playlists, even slides first. The groups keep only empty pointers and
    // end with this function.
    for (TAllBassPlaylists &group : groups)
        for (auto &playlist : group.List)
            Playlists.Add(std::move(playlist));
}

TAudioConverter::TAudioConverter() {
    // The list owns these five and the members are plain pointers to them. They must remain the
    // first five entries, because FillPlayLists tells them from the clip playlists by index.
    for (TBassPlaylist **player : {&PlayerForMusic, &PlayerForRecords, &PlayerForSlides1,
                                   &PlayerForSlides2, &PlayerForTransitions}) {
        auto playlist = std::make_unique<TBassPlaylist>(&FSilentMixer);
        *player = playlist.get();
        AllPlayLists.Add(std::move(playlist));
    }
}

// The stop request comes before the wait, so that a running conversion need not be finished first.
// The output file is deleted after the wait, because the finish callback may still set its name
// until then.
TAudioConverter::~TAudioConverter() {
    FBassPlaylistsConverter.EncodeStop = true;
    Wait();
    AllPlayLists.Clear(); // before the mixer their players are on
    DeleteOutputAudioFile();
}

void TAudioConverter::FillPlayLists(const TSoundtrackShow &Show, const TSoundtrackLane &Music,
                                    const TSoundtrackLane &Voice) {
    // Removes the clip playlists of an earlier call, so filling again does not double them. The
    // first five stay, and with them the player pointers; their contents are replaced below.
    while (AllPlayLists.Count() > 5)
        AllPlayLists.Delete(5);
    FillLanePlaylist(*PlayerForMusic, Music, Show.TotalTime);
    FillLanePlaylist(*PlayerForRecords, Voice, Show.TotalTime);
    FillSlideSounds(*PlayerForSlides1, *PlayerForSlides2, Show);
    FillTransitionSounds(*PlayerForTransitions, Show);
    FillVolumeEnvelopes(*PlayerForMusic->VolumeMapControl(), *PlayerForRecords->VolumeMapControl(),
                        Show);
    AddClipSoundPlaylists(AllPlayLists, Show, &FSilentMixer);
}

void TAudioConverter::StartConvert(const std::string &OutputVideoFile, const TOutputOptions &OO,
                                   int64_t ShowLength) {
    // An earlier conversion must be over before its result is deleted and its callback replaced.
    Wait();
    DeleteOutputAudioFile();
    TOutputOptions options = OO;
    const std::string ext = TBassPlaylistsConverter::AudioFileExtension(options);
    std::string folder = std::filesystem::path(OutputVideoFile).parent_path().string();
    if (!folder.empty())
        folder += '/';
    // The sound goes into the video's folder under a name not yet in use; for a video path without
    // a folder the prefix stays empty.
    const std::string file = MakeUniqueFileName(folder, "TempAudio", ext);
    // Set before the start so that a quick finish is not missed. The file name is stored before
    // OnFinishConvert is called, so its handler can already read it. The callback holds this,
    // which is one reason why the destructor waits.
    FBassPlaylistsConverter.OnFinishConverter = [this](TBassPlaylistsConverter *Sender) {
        OutputAudioFile = Sender->OutputFile();
        if (OnFinishConvert)
            OnFinishConvert(this);
    };
    FBassPlaylistsConverter.StartConvert(file, AllPlayLists, OO, ShowLength);
}

// Clears the name afterwards, so another call does nothing. The error_code form keeps a failed
// removal from throwing, which matters in the destructor.
void TAudioConverter::DeleteOutputAudioFile() {
    if (OutputAudioFile.empty())
        return;
    std::error_code error;
    std::filesystem::remove(OutputAudioFile, error);
    OutputAudioFile.clear();
}
