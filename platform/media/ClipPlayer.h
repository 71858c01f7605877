#pragma once
// The clip preview player's core: a demux and decode thread turns a clip's pictures into 32-bit
// frames and hands them through a bounded queue to a presenting thread, which paces them by
// their time stamps into a sink. The sound goes to a ClipSound beside it (the device mixer in
// the program, nothing in tests that need none). Seek, frame steps, pause, volume and mute.
//
// Threads: members run on the owner's thread (one thread). The sink runs on the presenting
// thread, one frame at a time, and must copy what it keeps before it returns. ClipSound's
// members run on the owner's thread and on the presenting thread, never at once.

#include "platform/media/VideoDecoder.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::media {

// The sound of a clip, started and paused in step with its pictures.
class ClipSound {
public:
    virtual ~ClipSound() = default;
    // Sounds from this time of the clip on.
    virtual void start(int64_t positionUs) = 0;
    virtual void pause() = 0;
    // 0 silent .. 1 as recorded.
    virtual void setGain(float gain) = 0;
};

enum class ClipPlayerState {
    Closed,
    Paused,  // a frame is held on show
    Playing, // frames follow the clock
    Ended,   // played to the last frame, which stays on show
};

// The frame on show; the volume runs 0..128 as the player's volume scale.
constexpr int kClipMaxVolume = 128;

class ClipPlayer {
public:
    explicit ClipPlayer(VideoFrameSink sink);
    ~ClipPlayer();
    ClipPlayer(const ClipPlayer &) = delete;
    ClipPlayer &operator=(const ClipPlayer &) = delete;

    // Opens the clip and shows its first frame, then plays unless `paused`; an open clip is
    // closed first. MediaError when it has no decodable pictures.
    void open(const std::string &fileName, bool paused, std::unique_ptr<ClipSound> sound = {});
    void close();
    bool isOpen() const;
    const std::string &fileName() const { return mFileName; }

    void play();
    void pause();
    void togglePause();
    // Shows the frame at the position (the first frame whose span holds it); with `wait`
    // returns once it is on show (bounded by `waitLimit`).
    void seek(int64_t positionUs, bool wait);
    // One frame forward (+1) or back (-1) from the frame on show; waits until it is shown.
    void stepFrame(int direction);

    ClipPlayerState state() const;
    // The file's duration; the picture stream's when the file gives none; 0 when unknown.
    int64_t durationUs() const;
    // Time of the frame on show from the clip's start; -1 before the first.
    int64_t positionUs() const;
    int frameWidth() const;
    int frameHeight() const;
    // Frames handed to the sink since the clip was opened.
    int64_t framesShown() const;

    void setVolume(int volume); // 0..kClipMaxVolume
    int volume() const;
    void setMute(bool mute);
    bool mute() const;

    std::chrono::milliseconds waitLimit{5000};

private:
    struct State;
    std::unique_ptr<State> mState;
    std::string mFileName;
};

} // namespace platform::media
