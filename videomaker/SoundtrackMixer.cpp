/*
 * Mixes playlists into one PCM stream and encodes it to an audio file. PlaceTracks turns the
 * relative silences and cuts of a playlist into absolute times; TSoundtrackMix converts them to
 * sample frames, one lane per playlist, and adds the lanes up whenever the encoder pulls a block.
 * TBassPlaylistsConverter wraps this in a run: Prepare resets the state and builds the mix on the
 * caller's thread, Run encodes, and Finish publishes the result. Strings shared between threads
 * are guarded by FMutex, while state, progress and the stop flag are atomics.
 */
#include "videomaker/SoundtrackMixer.h"

#include "engine/base/Numbers.h"
#include "platform/media/MediaError.h"
#include "sound/BassPlaylist.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/SoundtrackMixLayout.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

namespace media = platform::media;

namespace {

// The envelope is looked up once per this many frames (under 1.5 ms).
constexpr int kEnvelopeStep = 64;
// Upper limit of one pull, about 93 ms at 44100 Hz; it bounds the sum and read buffers whatever
// the encoder asks for.
constexpr int kBlockFrames = 4096;

// Begin and end are converted separately from absolute times, so rounding errors do not add up
// along a lane, and a track starting where the last one ended gets the same frame.
int64_t UsToFrames(int64_t us) {
    return Round64(static_cast<double>(us) * media::kSoundRate / 1e6);
}
int64_t FramesToUs(int64_t frames) { return frames * 1000000 / media::kSoundRate; }

void RemoveFile(const std::string &file) {
    std::error_code error;
    std::filesystem::remove(file, error);
}

} // namespace

// Works in microseconds from the playlist's milliseconds. With a 10 s limit, a 6 s track and then
// a 5 s track after 1 s of silence are placed at 0 to 6 s and 7 to 12 s, the second cut to 10 s.
std::vector<TEncodeTrackParams> PlaceTracks(const TBassPlaylist &Playlist, int64_t OutputDuration) {
    int64_t limit = OutputDuration;
    if (Playlist.MaxDurationPlayList > 0)
        limit = std::min(limit, Playlist.MaxDurationPlayList * 1000);
    std::vector<TEncodeTrackParams> placed;
    int64_t end = 0;
    for (int i = 0; i < Playlist.Count() && end < limit; ++i) {
        const TBassTrack &track = *Playlist.GetTrack(i);
        TEncodeTrackParams p;
        p.FileName = track.FileName;
        p.CutBegin = track.CutBegin * 1000;
        p.FaderIn = int64_t{track.FaderIn} * 1000;
        p.FaderOut = int64_t{track.FaderOut} * 1000;
        // A muted track is still placed, at volume 0, because the tracks after it take their
        // position from its end.
        p.Volume = track.Mute ? 0 : std::clamp(track.VolumeTrack, 0, 100);
        p.BeginTime = end + std::max<int64_t>(track.BeforeSilent, 0) * 1000;
        p.EndTime = p.BeginTime + std::max<int64_t>(track.CutEnd - track.CutBegin, 0) * 1000;
        // Keeps the uncut end, so the loop stops once a track has reached past the limit.
        end = p.EndTime;
        if (p.BeginTime >= limit)
            break;
        p.EndTime = std::min(p.EndTime, limit);
        // As the player: fades longer together than the piece played share it half and half.
        const int64_t pieceMs = (p.EndTime - p.BeginTime) / 1000;
        // Fades of 3 s and 4 s on a piece of 5 s become 2.5 s each. Halving in whole milliseconds
        // rounds down, so together they do not exceed the piece.
        if (pieceMs * 1000 < p.FaderIn + p.FaderOut)
            p.FaderIn = p.FaderOut = pieceMs / 2 * 1000;
        placed.push_back(std::move(p));
    }
    return placed;
}

// One playlist while it is mixed; times in sample frames.
struct TSoundtrackMix::TLane {
    // Begin and End are positions on the output, FadeIn and FadeOut are lengths. CutBeginUs stays
    // in microseconds because the decoder seeks by time.
    struct TTrack {
        std::string FileName;
        int64_t CutBeginUs, Begin, End, FadeIn, FadeOut;
        double Gain;
        // Stays set, so that a file that failed is not tried again for each block.
        bool Unreadable = false;
    };
    std::vector<TTrack> Tracks;
    TVolumeMapControl Envelope;
    size_t Next = 0; // the first track not yet finished
    std::unique_ptr<media::SoundDecoder> Decoder = std::make_unique<media::SoundDecoder>();
    // Index of the track the decoder has open, SIZE_MAX for none. One decoder is enough for a
    // lane, as its tracks do not overlap.
    size_t OpenTrack = SIZE_MAX;
    bool Exhausted = false; // the open file has nothing more
};

TSoundtrackMix::TSoundtrackMix(const TAllBassPlaylists &Playlists, int64_t OutputDurationUs)
    : FTotalFrames(std::max<int64_t>(UsToFrames(OutputDurationUs), 0)) {
    for (const auto &playlist : Playlists.List) {
        TLane lane;
        for (const TEncodeTrackParams &p : PlaceTracks(*playlist, OutputDurationUs)) {
            if (p.EndTime <= p.BeginTime)
                continue;
            lane.Tracks.push_back({p.FileName, p.CutBegin, UsToFrames(p.BeginTime),
                                   UsToFrames(p.EndTime), UsToFrames(p.FaderIn),
                                   UsToFrames(p.FaderOut), p.Volume / 100.0});
        }
        if (lane.Tracks.empty())
            continue;
        lane.Envelope = *playlist->VolumeMapControl();
        lane.Envelope.ResetLastBufferParams();
        FLanes.push_back(std::move(lane));
    }
}

// Defined here because destroying the vector of lanes needs the complete TLane, which the header
// only declares.
TSoundtrackMix::~TSoundtrackMix() = default;

int TSoundtrackMix::pullPcm(int16_t *samples, int frames) {
    // Frames are stereo pairs. The stream lasts FTotalFrames whatever the lanes hold, with silence
    // where no track sounds; after that 0 is returned.
    const int n = static_cast<int>(std::min<int64_t>({frames, FTotalFrames - FDone, kBlockFrames}));
    if (n <= 0)
        return 0;
    FSum.assign(static_cast<size_t>(n) * 2, 0);
    for (TLane &lane : FLanes)
        MixLane(lane, FDone, n);
    // Clipping waits until the lanes are summed in 32 bits: 30000 + 10000 - 15000 gives 25000,
    // where clipping after the second term would have given 17767.
    for (size_t i = 0; i < FSum.size(); ++i)
        samples[i] = static_cast<int16_t>(std::clamp(FSum[i], -32768, 32767));
    FDone += n;
    return n;
}

void TSoundtrackMix::MixLane(TLane &Lane, int64_t Start, int Frames) {
    const int64_t blockEnd = Start + Frames;
    // Blocks arrive in rising order, so a track that ended before this one is not needed again and
    // Next only moves forward.
    while (Lane.Next < Lane.Tracks.size() && Lane.Tracks[Lane.Next].End <= Start)
        ++Lane.Next;
    for (size_t i = Lane.Next; i < Lane.Tracks.size() && Lane.Tracks[i].Begin < blockEnd; ++i) {
        TLane::TTrack &t = Lane.Tracks[i];
        // The part of the track inside this block. For a block of 4096 to 8192 and a track from
        // 5000 to 20000 that is 5000 to 8192, written 904 frames into the sum.
        const int64_t from = std::max(Start, t.Begin), to = std::min(blockEnd, t.End);
        if (to <= from || t.Unreadable)
            continue;
        if (Lane.OpenTrack != i && !OpenTrack(Lane, i, from))
            continue;
        const int count = static_cast<int>(to - from);
        FRead.resize(static_cast<size_t>(count) * 2);
        int got = 0;
        // The decoder may deliver less than asked, so reading goes on until the piece is full or
        // nothing more comes. Frames not delivered add nothing to the sum and are heard as
        // silence.
        while (!Lane.Exhausted && got < count) {
            const int read = Lane.Decoder->read(FRead.data() + got * 2, count - got);
            Lane.Exhausted = read <= 0;
            got += std::max(read, 0);
        }
        const bool withEnvelope = Lane.Envelope.GetCount() > 0;
        double envelope = 1;
        int32_t *out = FSum.data() + (from - Start) * 2;
        for (int k = 0; k < got; ++k) {
            const int64_t frame = from + k;
            // k counts from the start of the piece, so its first frame gets a lookup before the
            // value is used. GetVolume takes milliseconds and its result is treated as percent.
            if (withEnvelope && (k % kEnvelopeStep) == 0)
                envelope = Lane.Envelope.GetVolume(FramesToUs(frame) / 1000) / 100.0;
            double m = t.Gain * envelope;
            // Falls linearly to the end: 250 frames before it, a fade of 1000 frames gives a
            // factor of 0.25. With a length of 0 neither fade condition holds, so there is no
            // division by zero.
            if (t.End - frame < t.FadeOut)
                m *= static_cast<double>(t.End - frame) / static_cast<double>(t.FadeOut);
            if (frame - t.Begin < t.FadeIn)
                m *= static_cast<double>(frame - t.Begin) / static_cast<double>(t.FadeIn);
            const int16_t *in = FRead.data() + k * 2;
            // At full volume samples are added unrounded, and a product above 1 does not amplify.
            if (m >= 1) {
                out[k * 2] += in[0];
                out[k * 2 + 1] += in[1];
            } else {
                out[k * 2] += static_cast<int32_t>(std::lrint(in[0] * m));
                out[k * 2 + 1] += static_cast<int32_t>(std::lrint(in[1] * m));
            }
        }
        if (to == t.End) {
            Lane.Decoder->close();
            Lane.OpenTrack = SIZE_MAX;
        }
    }
}

// Opens the file only when the mix reaches the track and seeks to where From falls in it: a cut at
// 2 s, entered 22050 frames after Begin, is read from 2.5 s.
bool TSoundtrackMix::OpenTrack(TLane &Lane, size_t Index, int64_t From) {
    TLane::TTrack &t = Lane.Tracks[Index];
    try {
        Lane.Decoder->open(t.FileName);
        Lane.Decoder->seek(t.CutBeginUs + FramesToUs(From - t.Begin));
    } catch (const std::exception &) {
        // The user chose to go on without the file: the track is silence.
        Lane.Decoder->close();
        Lane.OpenTrack = SIZE_MAX;
        t.Unreadable = true;
        // Several tracks may use the same file; its name is listed once.
        if (std::find(FSilenced.begin(), FSilenced.end(), t.FileName) == FSilenced.end())
            FSilenced.push_back(t.FileName);
        return false;
    }
    Lane.OpenTrack = Index;
    Lane.Exhausted = false;
    return true;
}

TBassPlaylistsConverter::~TBassPlaylistsConverter() {
    // The flag comes first to cut the run short. The join is required, as destroying a std::thread
    // that is still joinable ends the program.
    EncodeStop = true;
    Wait();
}

std::string TBassPlaylistsConverter::AudioFileExtension(TOutputOptions &OO) {
    if (OO.AudioCodec == "libopencore_amrnb") {
        OO.AudioCodec = "aac";
        return ".m4a";
    }
    std::string ext = AudioCodecExtension(OO);
    // Raw WMA, MP2 and AC3 files keep no record of their encoder's delay: read back, a WMA file
    // starts 46 ms into the sound, an MP2 or AC3 file 10 or 5 ms before it, and the video's sound
    // would be shifted by as much.
    if (ext == ".wma" || ext == ".mp2" || ext == ".ac3")
        ext.clear();
    if (ext.empty()) {
        // No codec of the table (a DVD's default one, say), or one whose file would shift the
        // sound: lossless stereo the encoder re-reads.
        OO.AudioCodec = "pcm_s16le";
        OO.AudioChannels = media::kSoundChannels;
        OO.AudioSampleRate = media::kSoundRate;
        OO.AudioBitrate = -1;
        ext = ".wav";
    }
    return ext;
}

namespace {

media::EncoderOptions AudioOnlyOptions(const TOutputOptions &OO) {
    TOutputOptions audio = OO;
    // Called for its change to the codec fields; the extension is ignored because the file already
    // has its name. Both uses must choose the same codec, or name and content would disagree.
    TBassPlaylistsConverter::AudioFileExtension(audio);
    audio.TargetType = ttIgnore;
    audio.VideoCodec.clear();
    audio.VideoPreset.clear();
    audio.VideoTag.clear();
    audio.ExtOptions.clear(); // they are written for the video codec
    media::EncoderOptions options = ToEncoderOptions(audio);
    options.disableVideo = true;
    options.disableAudio = false;
    return options;
}

} // namespace

bool TBassPlaylistsConverter::Convert(const std::string &OutFileName,
                                      const TAllBassPlaylists &AllTrackList,
                                      const TOutputOptions &OO, int64_t TotalDuration) {
    auto mix = Prepare(AllTrackList, TotalDuration);
    // No mix means there was nothing to write, which counts as success.
    return !mix || Run(*mix, OutFileName, OO);
}

void TBassPlaylistsConverter::StartConvert(
    const std::string &OutFileName, const TAllBassPlaylists &AllTrackList, const TOutputOptions &OO,
    int64_t TotalDuration, std::function<void(TBassPlaylistsConverter *)> Finished) {
    // The mix copies what it needs: the playlists may change once this returns.
    std::shared_ptr<TSoundtrackMix> mix = Prepare(AllTrackList, TotalDuration);
    FThread = std::thread([this, mix, OutFileName, OO, Finished = std::move(Finished)] {
        if (mix)
            Run(*mix, OutFileName, OO);
        if (Finished)
            Finished(this);
    });
}

std::unique_ptr<TSoundtrackMix>
TBassPlaylistsConverter::Prepare(const TAllBassPlaylists &AllTrackList, int64_t TotalDuration) {
    // Must come first: clearing EncodeStop while an earlier run is still going would cancel its
    // stop request, and FThread has to be joined before a new thread is assigned to it.
    Wait();
    EncodeStop = false;
    FProgress.positionUs = 0;
    FDurationUs = TotalDuration * 1000;
    {
        std::lock_guard lock(FMutex);
        FSilencedFiles.clear();
    }
    if (AllTrackList.GetCountTracks() == 0 || TotalDuration <= 0) {
        Finish(TState::Finished, {}, {});
        return nullptr;
    }
    // Also clears the error and file name of the previous run.
    Finish(TState::Running, {}, {});
    return std::make_unique<TSoundtrackMix>(AllTrackList, FDurationUs);
}

bool TBassPlaylistsConverter::Run(TSoundtrackMix &Mix, const std::string &OutFileName,
                                  const TOutputOptions &OO) {
    media::EncodeJob job;
    job.outputFile = OutFileName;
    job.options = AudioOnlyOptions(OO);
    job.pcm = &Mix;
    job.durationUs = FDurationUs;
    job.abort = &EncodeStop;
    try {
        media::encodeMedia(job, &FProgress);
        // The encoder may return normally after an abort. Throwing here sends a stopped run down
        // the failure path, so the partial file is removed.
        if (EncodeStop)
            throw media::MediaError("Soundtrack: stopped");
    } catch (const std::exception &error) {
        RemoveFile(OutFileName);
        Finish(TState::Failed, error.what(), {});
        return false;
    }
    {
        std::lock_guard lock(FMutex);
        FSilencedFiles = Mix.SilencedFiles();
    }
    Finish(TState::Finished, {}, OutFileName);
    return true;
}

void TBassPlaylistsConverter::Wait() {
    // The Finished callback runs on FThread and may get here; a thread cannot join itself, so the
    // call then returns at once.
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id())
        FThread.join();
}

void TBassPlaylistsConverter::Finish(TState State, const std::string &Error,
                                     const std::string &File) {
    {
        std::lock_guard lock(FMutex);
        FLastError = Error;
        FOutputFile = File;
    }
    // Stored after the strings, so whoever sees the new state also finds the error and file name
    // that belong to it.
    FState = State;
}

double TBassPlaylistsConverter::EncodeProgress() const {
    const int64_t total = FDurationUs.load();
    // Any state but Running reports 100, Idle and Failed included. While running, 15 s encoded of
    // 60 s gives 25.
    if (total <= 0 || FState.load() != TState::Running)
        return FState.load() == TState::Running ? 0 : 100;
    return std::clamp(100.0 * static_cast<double>(FProgress.positionUs.load()) /
                          static_cast<double>(total),
                      0.0, 100.0);
}

std::string TBassPlaylistsConverter::LastError() const {
    std::lock_guard lock(FMutex);
    return FLastError;
}

std::string TBassPlaylistsConverter::OutputFile() const {
    std::lock_guard lock(FMutex);
    return FOutputFile;
}

std::vector<std::string> TBassPlaylistsConverter::SilencedFiles() const {
    std::lock_guard lock(FMutex);
    return FSilencedFiles;
}
