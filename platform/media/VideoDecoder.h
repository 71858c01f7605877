#pragma once
// The picture decode core for video clips and animated GIFs: a probe, and a decoder that owns one
// thread which seeks, plays on the wall clock, holds a position or loops, and hands every frame
// it shows to a sink already scaled to the size it was made for.
//
// Threads: probeVideo and writeSoundWav run on the caller's thread. A VideoDecoder's members may
// run on any thread; the sink runs on the decoder's own thread, one frame at a time, and must
// copy what it keeps before it returns. Every wait for the decoder is bounded.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::media {

struct VideoProbe {
    int width = 0, height = 0;
    double durationSeconds = 0;
    double frameRate = 0; // frames per second; 0 when the file does not say
    bool hasSound = false;
};

// An animated picture (GIF, APNG, WebP) is decoded whole, frame after frame, at its full size:
// frames x width x height above this is refused, as a picture above its budget is.
inline constexpr int64_t maxAnimationPixels = int64_t{1} << 29;

// Size, length, rate and sound of a clip or GIF; MediaError when it has no decodable pictures,
// or when it is an animation over maxAnimationPixels.
VideoProbe probeVideo(const std::string &fileName);

// Pixel layouts the decoder hands over.
enum class VideoPixels {
    Bgr24,  // blue, green, red: clips
    Bgra32, // blue, green, red, alpha: animated GIFs
};

// One frame as the sink sees it: rows of width x bytesPerPixel bytes, stride bytes apart.
struct VideoFrameView {
    const uint8_t *data = nullptr;
    int width = 0, height = 0;
    int stride = 0;
    int bytesPerPixel = 0;
    double time = 0; // seconds from the clip's start
};
using VideoFrameSink = std::function<void(const VideoFrameView &)>;

struct VideoDecoderOptions {
    std::string fileName;
    int width = 0, height = 0; // the size frames are scaled to
    VideoPixels pixels = VideoPixels::Bgr24;
    // Stepped: play and pauseAt show the frame at the position before they return (the export
    // needs each frame in its place); otherwise play runs on the wall clock.
    bool stepped = false;
    std::chrono::milliseconds stepTimeout{5000};
};

class VideoDecoder {
public:
    // Opens the file and starts the thread; MediaError when it cannot be decoded or is an
    // animation over maxAnimationPixels.
    VideoDecoder(VideoDecoderOptions options, VideoFrameSink sink);
    // Ends the thread; waits for a frame being handed over.
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    // Plays from the position; a decoder already playing near it goes on undisturbed.
    void play(double seconds);
    // Shows the frame at the position and holds it.
    void pauseAt(double seconds);
    // Holds the frame on show.
    void stop();
    // Playing past the end starts again from the beginning.
    void setLoop(bool loop);
    double duration() const;
    // Time of the last frame handed to the sink; -1 before the first.
    double shownTime() const;
    // Frames handed to the sink so far.
    int64_t framesShown() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

// Writes the clip's sound from `startSeconds` for `lengthSeconds` (to the end when < 0) as a WAV
// file of 16-bit stereo at 44100 Hz; MediaError when the clip has no sound or a step fails.
void writeSoundWav(const std::string &clipFile, double startSeconds, double lengthSeconds,
                   const std::string &wavFile);

} // namespace platform::media
