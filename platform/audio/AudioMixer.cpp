/*
 * Mixes sound channels into one 16-bit stereo stream. Mixer::mix clears a 32-bit sum, lets each
 * channel decode, scale and add its frames, then clips the total. Locks are taken in the order
 * mixer, then channel; a channel therefore drops its own lock before it calls the mixer or its end
 * handler. Tickets tell the sounds of a channel apart, so an end reported late can be matched with
 * the sound it belongs to.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace platform::audio {

namespace {
// About 12 ms: long enough that a gain step does not click, short beside a 55 ms volume step.
constexpr int kGainRampFrames = 512;

int64_t framesOfUs(int64_t us) { return us * media::kSoundRate / 1000000; }
} // namespace

// The file is opened before the lock is taken, so mixing is not held up meanwhile. A queued sound
// is dropped, and the gain carries over to the new file.
uint64_t Channel::open(const std::string &fileName) {
    auto decoder = std::make_unique<media::SoundDecoder>();
    decoder->open(fileName); // throws before the channel changes
    std::lock_guard lock(mMutex);
    mDecoder = std::move(decoder);
    mNext = {};
    mState = ChannelState::Stopped;
    mPosition = 0;
    mEndFrame = -1;
    mDelay = 0;
    return ++mTicket;
}

void Channel::close() {
    // Declared before the lock, so the decoder is destroyed after the lock is released.
    std::unique_ptr<media::SoundDecoder> old;
    std::lock_guard lock(mMutex);
    old = std::move(mDecoder);
    mNext = {};
    mState = ChannelState::Stopped;
    mPosition = 0;
    mEndFrame = -1;
    ++mTicket; // an end still on its way belongs to the closed sound
}

bool Channel::isOpen() const {
    std::lock_guard lock(mMutex);
    return mDecoder != nullptr;
}

int64_t Channel::lengthFrames() const {
    std::lock_guard lock(mMutex);
    return mDecoder ? framesOfUs(mDecoder->durationUs()) : 0;
}

int64_t Channel::position() const {
    std::lock_guard lock(mMutex);
    return mPosition;
}

// The end frame and the state stay as they are; a negative frame counts as 0.
void Channel::seek(int64_t frame) {
    std::lock_guard lock(mMutex);
    if (!mDecoder)
        return;
    frame = std::max<int64_t>(frame, 0);
    mDecoder->seek(frame * 1000000 / media::kSoundRate);
    mPosition = frame;
}

// An end at or before the current position finishes a playing sound on the next mix, without
// another frame being read.
void Channel::setEndFrame(int64_t frame) {
    std::lock_guard lock(mMutex);
    mEndFrame = frame;
}

void Channel::play(int64_t delayFrames) {
    {
        std::lock_guard lock(mMutex);
        if (!mDecoder)
            return;
        mDelay = std::max<int64_t>(delayFrames, 0);
        mState = mDelay > 0 ? ChannelState::Waiting : ChannelState::Playing;
    }
    // Outside the lock, so the start handler may query this channel.
    if (Mixer *mixer = mMixer.load())
        mixer->channelStarted();
}

void Channel::pause() {
    std::lock_guard lock(mMutex);
    mDelay = 0;
    mState = ChannelState::Stopped;
}

ChannelState Channel::state() const {
    std::lock_guard lock(mMutex);
    return mState;
}

void Channel::setGain(float gain) {
    std::lock_guard lock(mMutex);
    mTargetGain = std::clamp(gain, 0.0f, 1.0f);
    // Going from 1.0 to 0.5 gives a step of about -0.00098 per frame.
    if (mState == ChannelState::Playing)
        mGainStep = (mTargetGain - mGain) / kGainRampFrames;
    else
        mGain = mTargetGain; // nothing sounds, so the change cannot click
}

float Channel::gain() const {
    std::lock_guard lock(mMutex);
    // Returns the gain asked for, which a running ramp may not have reached yet.
    return mTargetGain;
}

void Channel::queue(QueuedSound next) {
    std::lock_guard lock(mMutex);
    mNext = std::move(next);
}

// A file that ends exactly with the block returns all that was wanted, so its end shows only on
// the next read, which gets 0 frames.
bool Channel::reachedEnd(int wanted, int got) const {
    if (mEndFrame >= 0 && mPosition >= mEndFrame)
        return true;
    return got < wanted;
}

// Expects mMutex to be held. The queued decoder must already stand at startFrame, because only the
// position counter is set here.
void Channel::startQueued(std::vector<ChannelEnd> &ends) {
    ChannelEnd end{mTicket, false, 0};
    if (mNext.decoder) {
        mDecoder = std::move(mNext.decoder);
        mPosition = mNext.startFrame;
        mEndFrame = mNext.endFrame;
        mDelay = mNext.silenceFrames;
        mState = mDelay > 0 ? ChannelState::Waiting : ChannelState::Playing;
        mNext = {};
        end.continued = true;
        end.nextTicket = ++mTicket;
    } else {
        mState = ChannelState::Stopped;
    }
    ends.push_back(end);
}

// Keeps filling the same block across a change of sound: if one ends after 300 of 1024 frames and
// the next has 100 frames of silence, the new sound starts at frame 400 and gets the remaining
// 624.
void Channel::mixInto(int32_t *mix, int frames) {
    std::vector<ChannelEnd> ends;
    {
        std::lock_guard lock(mMutex);
        int done = 0;
        while (done < frames && mDecoder && mState != ChannelState::Stopped) {
            if (mState == ChannelState::Waiting) {
                const int64_t quiet = std::min<int64_t>(mDelay, frames - done);
                done += static_cast<int>(quiet);
                mDelay -= quiet;
                if (mDelay == 0)
                    mState = ChannelState::Playing;
                continue;
            }
            int64_t wanted = frames - done;
            if (mEndFrame >= 0)
                wanted = std::clamp<int64_t>(mEndFrame - mPosition, 0, wanted);
            mScratch.resize(static_cast<size_t>(wanted) * 2);
            int got = 0;
            try {
                if (wanted > 0)
                    got = mDecoder->read(mScratch.data(), static_cast<int>(wanted));
            } catch (const std::exception &) {
                got = 0; // a file that stops decoding ends its sound, as its end would
            }
            int32_t *out = mix + static_cast<size_t>(done) * 2;
            for (int i = 0; i < got; ++i) {
                if (mGain != mTargetGain) {
                    mGain += mGainStep;
                    // Repeated float additions may miss the target slightly, so passing it, or
                    // having no step at all, snaps to it.
                    if ((mGainStep > 0) == (mGain > mTargetGain) || mGainStep == 0)
                        mGain = mTargetGain;
                }
                out[2 * i] += static_cast<int32_t>(std::lrint(mScratch[2 * i] * mGain));
                out[2 * i + 1] += static_cast<int32_t>(std::lrint(mScratch[2 * i + 1] * mGain));
            }
            mPosition += got;
            done += got;
            if (reachedEnd(static_cast<int>(wanted), got))
                startQueued(ends);
        }
    }
    // The channel lock is free here, but under Mixer::mix the mixer's lock is still held, so a
    // handler calling add, remove or active on that mixer would deadlock.
    if (mEndHandler)
        for (const ChannelEnd &end : ends)
            mEndHandler(end);
}

void Mixer::add(std::shared_ptr<Channel> channel) {
    // Read before the pointer is moved away. A channel already started had no mixer to tell, so
    // its start is announced below.
    const bool playing = channel->state() != ChannelState::Stopped;
    channel->mMixer = this;
    {
        std::lock_guard lock(mMutex);
        mChannels.push_back(std::move(channel));
    }
    if (playing)
        channelStarted();
}

// Waits for a running mix to finish, as both hold the same lock.
void Mixer::remove(const Channel *channel) {
    std::lock_guard lock(mMutex);
    std::erase_if(mChannels, [&](const auto &c) {
        if (c.get() != channel)
            return false;
        c->mMixer = nullptr;
        return true;
    });
}

bool Mixer::mix(int16_t *samples, int frames) {
    std::lock_guard lock(mMutex);
    mSum.assign(static_cast<size_t>(frames) * 2, 0);
    bool sounding = false;
    for (const auto &channel : mChannels) {
        channel->mixInto(mSum.data(), frames);
        sounding = sounding || channel->state() != ChannelState::Stopped;
    }
    // Clipping only the total keeps loud parts that cancel out: 30000 + 10000 - 15000 gives 25000,
    // while clipping after the second channel would give 17767.
    for (size_t i = 0; i < mSum.size(); ++i)
        samples[i] = static_cast<int16_t>(std::clamp(mSum[i], -32768, 32767));
    return sounding;
}

bool Mixer::active() {
    std::lock_guard lock(mMutex);
    return std::any_of(mChannels.begin(), mChannels.end(),
                       [](const auto &c) { return c->state() != ChannelState::Stopped; });
}

void Mixer::channelStarted() {
    // Loaded once, so the pointer tested is the one called even if another thread replaces it.
    if (void (*handler)() = mStartHandler.load())
        handler();
}

Mixer &Mixer::device() {
    static Mixer mixer;
    return mixer;
}

} // namespace platform::audio
