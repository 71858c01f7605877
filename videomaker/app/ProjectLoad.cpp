/*
 * Reads a project into the shared SlideContainer, then gathers from it and from the track lists
 * what a conversion needs. Loaded is filled only after a successful read, so a cancelled or failed
 * call leaves it untouched. The soundtrack parts are built before the media list, which collects
 * file names from them.
 */
#include "videomaker/app/ProjectLoad.h"

#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerVideo.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"

#include <algorithm>
#include <filesystem>

bool LoadQlvProject(const std::string &File, TLoadedProject &Loaded, std::string &Error,
                    std::atomic<bool> *Cancel, const std::function<void(double)> &OnProgress) {
    Error.clear();
    if (!SlideContainer)
        SlideContainer = std::make_unique<TSlideContainer>();
    TTrackList music, voice;
    TSlideShowSettings settings;
    TLoadProgress progress{OnProgress, Cancel};
    TShowReadOptions options;
    // The options point at locals of this function, which the read fills in before they are used
    // below.
    options.MusicTracks = &music;
    options.VoiceTracks = &voice;
    options.Settings = &settings;
    options.Progress = &progress;
    options.ReadPreviews = false;
    std::vector<std::string> missingTracks;
    options.MissingTracks = &missingTracks;
    const TDocumentResult read = LoadSlideShowFromFile(File, SlideContainer.get(), options);
    // Tested before the read result, so a cancel returns false with Error empty, while a failed
    // read always carries a text.
    if (Cancel && Cancel->load())
        return false;
    if (!read) {
        Error = read.Error.empty() ? "The project cannot be read." : read.Error;
        return false;
    }
    Loaded.AspectType = SlideContainer->GetAspectType();
    Loaded.ProjectName = std::filesystem::path(File).stem().string();
    std::error_code absoluteError;
    // A relative name is resolved against the current folder; if that fails, the project folder
    // stays empty instead of an exception being thrown.
    const std::filesystem::path whole = std::filesystem::absolute(File, absoluteError);
    Loaded.ProjectFolder = absoluteError ? std::string() : whole.parent_path().string() + "/";
    TConvertJob &job = Loaded.ShowPart;
    // Clip paths are looked up in the player's texture cache by texture id, so this has to follow
    // the read.
    job.SoundShow = SoundtrackShowOf(*SlideContainer, [](const TLayerVideo &Video) {
        return TextureContainerGroups[kPlayerContext].getPath(Video.mTextureId);
    });
    job.Music = SoundtrackLaneOf(music);
    job.Voice = SoundtrackLaneOf(voice);
    job.WatermarkData = settings.WatermarkData;
    // Pictures and clips, then each slide's sound and transition sound, then music and voice:
    // every file the video uses is checked before it is made.
    job.MediaSources = TextureContainerGroups[kPlayerContext].GetPathList();
    // Skips empty names and duplicates while keeping the order: a sound used by two slides is
    // listed once, at its first place.
    const auto add = [&job](const std::string &File) {
        if (!File.empty() && std::find(job.MediaSources.begin(), job.MediaSources.end(), File) ==
                                 job.MediaSources.end())
            job.MediaSources.push_back(File);
    };
    for (const TSoundtrackSlide &slide : job.SoundShow.Slides) {
        add(slide.Audio.SlideTrack.FileName);
        add(slide.Audio.TransitionTrack.FileName);
    }
    for (const TSoundtrackLane *lane : {&job.Music, &job.Voice})
        for (const TSoundtrackLane::TTrack &t : lane->Tracks)
            add(t.FileName);
    // Tracks the read reported missing also join the media list, so the file check covers them
    // too.
    job.DroppedTracks = missingTracks;
    for (const std::string &dropped : job.DroppedTracks)
        add(dropped);
    return true;
}
