#pragma once
// The encoder: pulls pictures from a frame source and sound from files or a PCM source, and
// writes one output file (container chosen by the file's extension, or by the DVD target).
// Pictures are converted to the codec's pixel format on a thread of their own (libswscale,
// sliced) while the previous picture is encoded, so conversion and encoding overlap; the queue
// between them holds a few frames, so memory stays bounded whatever the length.
//
// Threads: encodeMedia runs on the caller's thread and starts one conversion thread, which is
// the only caller of FrameSource::pullFrame; PcmSource::pullPcm runs on the caller's thread.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::media {

enum class TargetType { Ignore, VCD, SVCD, DVD };
enum class NormType { Auto, PAL, NTSC };

// The encoder's option set. Numbers below 0 and empty texts mean "the codec's default".
struct EncoderOptions {
    TargetType targetType = TargetType::Ignore;
    NormType normType = NormType::Auto;
    int normDefault = 1; // 1 PAL, 2 NTSC: the norm of a DVD target with NormType::Auto
    std::string videoCodec;
    std::string videoPresetFile; // a ".ffpreset" file: key=value codec options, one a line
    std::string videoTag;        // FourCC written into the container ("DIVX")
    int64_t videoBitrate = -1;
    int64_t videoMinRate = -1;
    int64_t videoMaxRate = -1;
    std::string audioCodec;
    int audioChannels = -1;
    int audioSampleRate = -1;
    int64_t audioBitrate = -1;
    std::string frameAspectRatio; // "16:9"
    std::string extOptions;       // "-key value -key value": codec options
    bool disableVideo = false;
    bool disableAudio = false;
};

struct Rational {
    int num = 25;
    int den = 1;
};

// One picture: 32-bit pixels in memory order B, G, R, A (TColor32 on this platform).
struct VideoFrame {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Pixels lent by the source in place of `pixels`, width x height of them; they stay valid
    // until the source's next pullFrame.
    const uint32_t *borrowed = nullptr;
    // The bottom row comes first, as a read-back gives it.
    bool bottomUp = false;

    const uint32_t *bits() const { return borrowed ? borrowed : pixels.data(); }
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Blocks until the next picture is in `frame` (true) or the input has ended (false).
    virtual bool pullFrame(VideoFrame &frame) = 0;
    // The encoder gives up (an error or an abort): wake a blocked pullFrame, refuse what comes.
    virtual void cancel() {}
};

// 16-bit interleaved stereo at 44100 Hz.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    // Fills up to `frames` stereo frames; 0 at the end. Throws to fail the encode.
    virtual int pullPcm(int16_t *samples, int frames) = 0;
};

struct EncodeJob {
    std::string outputFile;
    EncoderOptions options;
    // Pictures: none without a source. A picture smaller than width x height is centred on
    // black; a DVD target sets its own size (720 x 576 or 720 x 480) and rate.
    FrameSource *video = nullptr;
    int width = 0;
    int height = 0;
    // Width over height of one stored pixel. Pictures come in square pixels, shaped as the
    // frame is shown, and are narrowed by this factor as they are stored (a DVD's 720 pixels
    // show 4:3).
    double pixelAspect = 1;
    Rational frameRate;
    // Sound: the files one after another, else the PCM source, else none. With pictures the
    // sound is cut or padded with silence to the pictures' length.
    std::vector<std::string> audioFiles;
    PcmSource *pcm = nullptr;
    // Output length limit in microseconds (-1 none); without pictures it also pads the sound.
    int64_t durationUs = -1;
    // Set from another thread to end at once (the file is left incomplete).
    const std::atomic<bool> *abort = nullptr;
    // MP4: the index at the front, so that a browser plays the file while it downloads (the
    // file is rewritten once at the end).
    bool fastStart = false;
};

struct EncodeProgress {
    std::atomic<int64_t> frames{0};     // pictures encoded
    std::atomic<int64_t> positionUs{0}; // output time written
    std::atomic<int64_t> bytes{0};      // bytes written
};

// The audio encoder of that name as this build writes it: AMR-NB, which has no encoder here,
// is written as AAC ("aac"); any other name is itself.
std::string writtenAudioCodec(const std::string &name);

// Runs one encode to its end: every picture the source gives is encoded, the encoders flushed
// and the trailer written. MediaError names the step and the file on any failure.
void encodeMedia(const EncodeJob &job, EncodeProgress *progress = nullptr);

// A ".ffpreset" file as key/value pairs ("#" starts a comment); MediaError when unreadable.
std::vector<std::pair<std::string, std::string>> readPresetFile(const std::string &fileName);

// The number of threads the picture conversion and the encoders use.
int encoderThreadCount();

} // namespace platform::media
