#pragma once
// The sound mixer: channels, each one decoded file with a start delay, a stop point, a gain and
// a sound queued to follow it without a gap, summed into 16-bit stereo at 44100 Hz.
//
// Threads: Mixer::mix and Channel::mixInto run on the audio output thread (or a test's thread);
// every other member may run on any thread. A channel's end handler runs on the thread that
// mixes, so it must only hand the news on (post it), never call back into the channel. The
// mixer's start handler runs on the thread that starts a channel.

#include "platform/media/SoundDecoder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::audio {

enum class ChannelState {
    Stopped, // nothing sounds: no file, or paused, or ended
    Waiting, // counting down the delay before the sound starts
    Playing,
};

// What the end handler is told. `ticket` names the sound that ended; when `continued` the queued
// sound took its place under `nextTicket`.
struct ChannelEnd {
    uint64_t ticket = 0;
    bool continued = false;
    uint64_t nextTicket = 0;
};

// A decoded file ready to follow the current one: its first and last frame (-1: the file's end)
// and the silence before it.
struct QueuedSound {
    std::unique_ptr<media::SoundDecoder> decoder;
    int64_t startFrame = 0;
    int64_t endFrame = -1;
    int64_t silenceFrames = 0;
};

class Mixer;

class Channel {
public:
    using EndHandler = std::function<void(const ChannelEnd &)>;

    // Set before the channel is added to a mixer.
    void setEndHandler(EndHandler handler) { mEndHandler = std::move(handler); }

    // Opens the file stopped at its start; MediaError when it cannot be decoded. Returns the
    // sound's ticket.
    uint64_t open(const std::string &fileName);
    void close();
    bool isOpen() const;
    // Frames of the open file, 0 when the file does not say.
    int64_t lengthFrames() const;
    // The next frame of the file to sound.
    int64_t position() const;
    void seek(int64_t frame);
    // The sound ends at this frame of the file; -1 at the file's end.
    void setEndFrame(int64_t frame);
    // Starts after `delayFrames` frames of silence, or resumes.
    void play(int64_t delayFrames = 0);
    // Stops where it is; a start still waiting out its delay is cancelled.
    void pause();
    ChannelState state() const;
    // 0..1; reached over a few milliseconds so that steps do not click.
    void setGain(float gain);
    float gain() const;
    void queue(QueuedSound next);

    // Adds this channel's next `frames` stereo frames to `mix`.
    void mixInto(int32_t *mix, int frames);

private:
    bool reachedEnd(int wanted, int got) const;
    void startQueued(std::vector<ChannelEnd> &ends);

    friend class Mixer;
    std::atomic<Mixer *> mMixer{nullptr}; // the mixer that mixes this channel, if any
    mutable std::mutex mMutex;
    std::unique_ptr<media::SoundDecoder> mDecoder;
    QueuedSound mNext;
    ChannelState mState = ChannelState::Stopped;
    uint64_t mTicket = 0;
    int64_t mPosition = 0;
    int64_t mEndFrame = -1;
    int64_t mDelay = 0;
    float mGain = 1.0f;
    float mTargetGain = 1.0f;
    float mGainStep = 0.0f;
    std::vector<int16_t> mScratch;
    EndHandler mEndHandler;
};

class Mixer {
public:
    void add(std::shared_ptr<Channel> channel);
    // After this returns the channel is not mixed any more.
    void remove(const Channel *channel);
    // Fills `samples` (2 x frames values) with the sum of every channel, clipped. True when a
    // channel still plays or waits to start afterwards.
    bool mix(int16_t *samples, int frames);
    // True when a channel plays or waits to start.
    bool active();
    // Called after a channel of this mixer was told to play (the sound device wakes with it).
    void setStartHandler(void (*handler)()) { mStartHandler = handler; }
    void channelStarted();

    // The mixer that the sound device plays.
    static Mixer &device();

private:
    std::mutex mMutex;
    std::vector<std::shared_ptr<Channel>> mChannels;
    std::vector<int32_t> mSum;
    std::atomic<void (*)()> mStartHandler{nullptr};
};

} // namespace platform::audio
