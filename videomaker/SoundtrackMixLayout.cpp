/*
 * Turns a show into playlists of cut, delayed tracks, then hands them to the mixer and looks after
 * the temporary audio file that comes back. Slides are first reduced to plain values with their
 * clip sounds attached; the converter then fills its five fixed playlists from these and appends
 * the clip playlists behind them. FillPlayLists has to run before StartConvert, which reads the
 * playlists as they stand. OutputAudioFile is written on the mixer's thread, so the code here
 * waits for that thread before it touches the name or the file.
 */
#include "videomaker/SoundtrackMixLayout.h"

#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerVideo.h"
#include "core/ZelFilesUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

int TAllBassPlaylists::Add(std::unique_ptr<TBassPlaylist> Playlist) {
    if (!Playlist)
        return -1;
    List.push_back(std::move(Playlist));
    return Count() - 1;
}

void TAllBassPlaylists::Delete(const TBassPlaylist *Playlist) {
    std::erase_if(List, [&](const auto &p) { return p.get() == Playlist; });
}

void TAllBassPlaylists::Delete(int Index) {
    if (Index >= 0 && Index < Count())
        List.erase(List.begin() + Index);
}

// Entries are dereferenced unchecked, so List must hold no null pointer; Add turns them away. A
// total of zero makes the mixer finish without writing a file.
int TAllBassPlaylists::GetCountTracks() const {
    int count = 0;
    for (const auto &p : List)
        count += p->Count();
    return count;
}

TSoundtrackShow SoundtrackShowOf(const TSlideContainer &Show, const TClipFileOf &ClipFileOf) {
    // The one-argument overload supplies the slide times; its Slides must have an entry for each
    // slide index, since the loop below addresses them by the same i.
    TSoundtrackShow show = SoundtrackShowOf(Show);
    for (int i = 0; i < Show.Count(); ++i) {
        TSlide &slide = *Show.GetItems(i);
        TSoundtrackSlide &s = show.Slides[size_t(i)];
        for (int l = 0; l < slide.Count(); ++l) {
            const auto *video = dynamic_cast<const TLayerVideo *>(slide.GetItems(l));
            if (!video || !video->mIsSound || !video->mSound || video->mBegin >= s.Length)
                continue;
            s.Clips.push_back({ClipFileOf(*video), video->mStartPosition, video->mLength,
                               video->mBegin, video->mPovtor});
        }
    }
    return show;
}

namespace {

int64_t Ms(double seconds) { return Round64(seconds * 1000); }

} // namespace

void AddClipSoundPlaylists(TAllBassPlaylists &Playlists, const TSoundtrackShow &Show,
                           platform::audio::Mixer *Mixer) {
    // Tracks in a playlist follow one another and cannot overlap. Splitting neighbours between two
    // groups lets the sound of one slide run on while the next slide's has begun.
    TAllBassPlaylists groups[2]; // slides with an even and with an odd index
    for (size_t i = 0; i < Show.Slides.size(); ++i) {
        const TSoundtrackSlide &slide = Show.Slides[i];
        TAllBassPlaylists &group = groups[i % 2];
        const int64_t slideEnd = Ms(slide.Begin + slide.Length);
        for (size_t k = 0; k < slide.Clips.size(); ++k) {
            const TClipSound &clip = slide.Clips[k];
            // The k-th clip of a slide goes to the k-th playlist of its group, so clips of one
            // slide can sound together. The playlist is made even for a clip without length, which
            // keeps k a valid index.
            while (group.Count() <= static_cast<int>(k))
                group.Add(std::make_unique<TBassPlaylist>(Mixer));
            TBassPlaylist &playlist = *group.List[k];
            if (clip.PlayLength <= 0)
                continue;
            // Enough repeats to reach the slide's end, the last one cut below. A 10 s slide with a
            // 4 s clip beginning at 1 s gives ceil(9 / 4) = 3: from 1 to 5 s, 5 to 9 s, and 9 to
            // 13 s shortened to 10 s.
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
                // Silence counts from the end of the playlist so far, not from the show's start.
                // Later repeats get none and join on directly.
                if (r == 0)
                    track->BeforeSilent = std::max<int64_t>(
                        Ms(slide.Begin) + Ms(clip.Begin) - playlist.GetDuration(), 0);
                const int64_t trackEnd = playlist.GetDuration() + track->BeforeSilent + part;
                if (trackEnd > slideEnd)
                    track->CutEnd -= trackEnd - slideEnd;
                if (track->CutEnd <= track->CutBegin)
                    break;
                playlist.Add(std::move(track));
            }
        }
    }
    for (TAllBassPlaylists &group : groups)
        for (auto &playlist : group.List)
            Playlists.Add(std::move(playlist));
}

// The Player pointers only borrow; AllPlayLists owns. These five take indexes 0 to 4, which
// FillPlayLists relies on when it deletes from 5 upwards.
TAudioConverter::TAudioConverter() {
    for (TBassPlaylist **player : {&PlayerForMusic, &PlayerForRecords, &PlayerForSlides1,
                                   &PlayerForSlides2, &PlayerForTransitions}) {
        auto playlist = std::make_unique<TBassPlaylist>(&FSilentMixer);
        *player = playlist.get();
        AllPlayLists.Add(std::move(playlist));
    }
}

TAudioConverter::~TAudioConverter() {
    // Set before the wait, so that a running mix is aborted instead of being encoded to its end.
    FBassPlaylistsConverter.EncodeStop = true;
    Wait();
    AllPlayLists.Clear(); // before the mixer their players are on
    DeleteOutputAudioFile();
}

void TAudioConverter::FillPlayLists(const TSoundtrackShow &Show, const TSoundtrackLane &Music,
                                    const TSoundtrackLane &Voice) {
    // Drops the clip playlists of an earlier fill, which would otherwise pile up.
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
                                   int64_t ShowLength,
                                   std::function<void(TAudioConverter *)> Finished) {
    Wait();
    DeleteOutputAudioFile();
    // A copy, because AudioFileExtension may change the codec. The mixer gets the untouched OO and
    // derives the same codec from it again.
    TOutputOptions options = OO;
    const std::string ext = TBassPlaylistsConverter::AudioFileExtension(options);
    std::string folder = std::filesystem::path(OutputVideoFile).parent_path().string();
    if (!folder.empty())
        folder += '/';
    const std::string file = MakeUniqueFileName(folder, "TempAudio", ext);
    FBassPlaylistsConverter.StartConvert(
        file, AllPlayLists, OO, ShowLength,
        [this, Finished = std::move(Finished)](TBassPlaylistsConverter *Sender) {
            // Set before Finished is called, so the handler can already read the name.
            OutputAudioFile = Sender->OutputFile();
            if (Finished)
                Finished(this);
        });
}

void TAudioConverter::DeleteOutputAudioFile() {
    if (OutputAudioFile.empty())
        return;
    // With an error code a file that is already gone does not throw, which matters as the
    // destructor comes through here.
    std::error_code error;
    std::filesystem::remove(OutputAudioFile, error);
    OutputAudioFile.clear();
}
