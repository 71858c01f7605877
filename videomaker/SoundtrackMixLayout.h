#pragma once
// The soundtrack layout: music, voice, slide sounds, transition sounds and the sound of video
// clips laid out as playlists on the output's time line (whole ms, 0 = the show's start), ready
// for the mixer. The show is read as plain values, so the layout can be built and checked
// without the time line or a renderer.
//
// Threads: the user-interface thread; the mix itself runs as the mixer says.

#include "engine/show/SlideAudio.h"
#include "platform/audio/AudioMixer.h"
#include "sound/BassPlaylist.h"
#include "sound/SoundtrackLayout.h"
#include "videomaker/SoundtrackMixer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSlideContainer;
class TLayerVideo;

// Playlists, owned.
class TAllBassPlaylists {
public:
    // The index, or -1 (nothing added) for nullptr.
    int Add(std::unique_ptr<TBassPlaylist> Playlist);
    void Delete(const TBassPlaylist *Playlist);
    void Delete(int Index);
    void Clear() { List.clear(); }
    int Count() const { return static_cast<int>(List.size()); }
    int GetCountTracks() const;

    std::vector<std::unique_ptr<TBassPlaylist>> List;
};

// The clip file of a video layer (its texture's path); the host knows where it is registered.
using TClipFileOf = std::function<std::string(const TLayerVideo &)>;
// The sound-relevant values of the show's slides; only clips with sound that is switched on and
// that start inside their slide are listed.
TSoundtrackShow SoundtrackShowOf(const TSlideContainer &Show, const TClipFileOf &ClipFileOf);

// The clip sounds as playlists read straight from the clips, appended to Playlists: the even
// slides' playlists first, then the odd slides'.
void AddClipSoundPlaylists(TAllBassPlaylists &Playlists, const TSoundtrackShow &Show,
                           platform::audio::Mixer *Mixer);

class TAudioConverter {
public:
    TAudioConverter();
    // Deletes OutputAudioFile.
    ~TAudioConverter();
    TAudioConverter(const TAudioConverter &) = delete;
    TAudioConverter &operator=(const TAudioConverter &) = delete;

    // The five playlists and the envelopes; then the clips' playlists after them.
    void FillPlayLists(const TSoundtrackShow &Show, const TSoundtrackLane &Music,
                       const TSoundtrackLane &Voice);
    // Mixes into "TempAudio" in the output video's folder (ShowLength in ms); Finished follows
    // on the mixer's thread. OutputAudioFile is set, or empty when nothing was written.
    void StartConvert(const std::string &OutputVideoFile, const TOutputOptions &OO,
                      int64_t ShowLength, std::function<void(TAudioConverter *)> Finished);
    // Waits for the mix started by StartConvert.
    void Wait() { FBassPlaylistsConverter.Wait(); }
    TBassPlaylistsConverter &BassPlaylistsConverter() { return FBassPlaylistsConverter; }

    TBassPlaylist *PlayerForMusic = nullptr;
    TBassPlaylist *PlayerForRecords = nullptr;
    TBassPlaylist *PlayerForSlides1 = nullptr; // slides 0, 2, 4 ...
    TBassPlaylist *PlayerForSlides2 = nullptr; // slides 1, 3, 5 ...
    TBassPlaylist *PlayerForTransitions = nullptr;
    TAllBassPlaylists AllPlayLists;
    std::string OutputAudioFile;

private:
    void DeleteOutputAudioFile();

    // Never played: the playlists here are only laid out, not heard.
    platform::audio::Mixer FSilentMixer;
    TBassPlaylistsConverter FBassPlaylistsConverter;
};
