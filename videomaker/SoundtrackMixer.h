#pragma once
// The soundtrack mixer: every playlist of the laid-out soundtrack placed on the output's time
// line, faded, scaled by its volume and envelope, and summed into one 16-bit stereo 44100 Hz
// stream. All playlists are mixed together in memory, block by block, straight into the encoder,
// so the only file written is the finished audio file.
//
// Threads: Convert runs on the caller's thread; StartConvert runs it on a thread of its own and
// calls OnFinishConverter there (the host hands it to its own thread). EncodeStop, the progress
// and State may be used from any thread; the rest from the thread that owns the object.

#include "platform/media/MediaEncoder.h"
#include "platform/media/SoundDecoder.h"
#include "sound/VolumeMapControl.h"
#include "videomaker/OutputOptions.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TAllBassPlaylists;
class TBassPlaylist;

// Placement of one track on the output time line, microseconds.
struct TEncodeTrackParams {
    int64_t BeginTime = 0;
    int64_t EndTime = 0;
    int64_t FaderIn = 0;
    int64_t FaderOut = 0;
    int Volume = 100; // percent
    std::string FileName;
    int64_t CutBegin = 0; // where the track's part starts in its file
};

// The tracks of a playlist one after another: each after its leading silence, the last one
// taken cut at OutputDuration (microseconds).
std::vector<TEncodeTrackParams> PlaceTracks(const TBassPlaylist &Playlist, int64_t OutputDuration);

// Mixes playlists as a PCM source of the encoder. A track file that cannot be opened is silence
// in its place and is listed; a file that ends early is followed by silence.
class TSoundtrackMix : public platform::media::PcmSource {
public:
    TSoundtrackMix(const TAllBassPlaylists &Playlists, int64_t OutputDurationUs);
    ~TSoundtrackMix() override;
    int pullPcm(int16_t *samples, int frames) override;
    int64_t FramesDone() const { return FDone; }
    // The files that could not be opened, each once, in the order they were met.
    const std::vector<std::string> &SilencedFiles() const { return FSilenced; }

private:
    struct TLane;
    void MixLane(TLane &Lane, int64_t Start, int Frames);
    // False, and the track marked silent, when its file cannot be opened.
    bool OpenTrack(TLane &Lane, size_t Index, int64_t From);
    std::vector<TLane> FLanes;
    int64_t FTotalFrames = 0;
    int64_t FDone = 0;
    std::vector<int32_t> FSum;
    std::vector<int16_t> FRead;
    std::vector<std::string> FSilenced;
};

class TBassPlaylistsConverter {
public:
    enum class TState { Idle, Running, Finished, Failed };

    TBassPlaylistsConverter() = default;
    ~TBassPlaylistsConverter();
    TBassPlaylistsConverter(const TBassPlaylistsConverter &) = delete;
    TBassPlaylistsConverter &operator=(const TBassPlaylistsConverter &) = delete;

    // Mixes AllTrackList into OutFileName in the options' audio codec (TotalDuration in ms).
    // With no track at all nothing is written and OutputFile stays empty. False, with LastError
    // set and no file left behind, when the mix fails or is stopped.
    bool Convert(const std::string &OutFileName, const TAllBassPlaylists &AllTrackList,
                 const TOutputOptions &OO, int64_t TotalDuration);
    // The same on a thread of its own; Finished follows there in every case.
    void StartConvert(const std::string &OutFileName, const TAllBassPlaylists &AllTrackList,
                      const TOutputOptions &OO, int64_t TotalDuration,
                      std::function<void(TBassPlaylistsConverter *)> Finished);
    // Waits for a run started by StartConvert.
    void Wait();

    std::atomic<bool> EncodeStop{false};
    // 0..100.
    double EncodeProgress() const;
    TState State() const { return FState.load(); }
    std::string LastError() const;
    // The finished file; empty when nothing was written.
    std::string OutputFile() const;
    // The track files of the last run that could not be opened and are silence in the file.
    std::vector<std::string> SilencedFiles() const;

    // The codec and extension of the audio file for these output options: the options' audio
    // codec ("h263" video without one: MP3), AAC in ".m4a" for AMR-NB, which cannot be encoded,
    // lossless ".wav" for WMA, whose files do not say where their sound starts.
    static std::string AudioFileExtension(TOutputOptions &OO);

private:
    // Resets the run; nullptr (finished, nothing to write) when there is no track or no length.
    std::unique_ptr<TSoundtrackMix> Prepare(const TAllBassPlaylists &AllTrackList,
                                            int64_t TotalDuration);
    bool Run(TSoundtrackMix &Mix, const std::string &OutFileName, const TOutputOptions &OO);
    void Finish(TState State, const std::string &Error, const std::string &File);

    std::atomic<TState> FState{TState::Idle};
    std::atomic<int64_t> FDurationUs{0};
    platform::media::EncodeProgress FProgress;
    mutable std::mutex FMutex;
    std::string FLastError;
    std::string FOutputFile;
    std::vector<std::string> FSilencedFiles;
    std::thread FThread;
};
