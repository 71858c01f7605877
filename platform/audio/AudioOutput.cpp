#include "platform/audio/AudioOutput.h"

#include "platform/audio/AudioMixer.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform::audio {

namespace {

// A paused SDL device still wakes its thread for every buffer, so a device with nothing to play
// is closed; about half a second of silence first, so that a pause and play do not reopen it.
constexpr int kQuietBuffersBeforeClosing = 20;

// The device while the program wants sound: open while a channel plays or waits, closed after
// it fell quiet. The audio thread only reports quiet; the closer thread closes (SDL joins the
// audio thread there, so it cannot close itself). SDL's sound system is up only while the device
// is open: it runs a thread of its own that looks for new devices ten times a second.
class Device {
public:
    bool start(std::string *error) {
        std::lock_guard lock(mMutex);
        if (!mStarted) {
            mStarted = true;
            // SDL's own SIGINT/SIGTERM handlers only queue an event nothing reads.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            if (!startSystem()) {
                mNoAudio = true;
            } else {
                Mixer::device().setStartHandler([] { instance().wake(); });
                mCloser = std::thread([this] { closeWhenQuiet(); });
                std::atexit([] { instance().stop(); });
            }
        }
        if (!mNoAudio && mId == 0 && !mStopping)
            open();
        if (mId == 0 && error)
            *error = mError;
        return mId != 0;
    }

    // A channel started: the device opens again when it was closed for quiet.
    void wake() {
        std::lock_guard lock(mMutex);
        if (mStarted && !mNoAudio && mId == 0 && !mStopping)
            open();
    }

    bool isOpen() {
        std::lock_guard lock(mMutex);
        return mId != 0;
    }

    static Device &instance() {
        static Device device;
        return device;
    }

private:
    // Hold mMutex.
    bool startSystem() {
        if (mSystemUp)
            return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            mError = std::string("Sound output: starting SDL audio failed: ") + SDL_GetError();
            return false;
        }
        mSystemUp = true;
        return true;
    }

    void stopSystem() {
        if (mSystemUp)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mSystemUp = false;
    }

    void open() {
        if (!startSystem())
            return;
        SDL_AudioSpec want{};
        want.freq = media::kSoundRate;
        want.format = AUDIO_S16SYS;
        want.channels = media::kSoundChannels;
        want.samples = 1024; // about 23 ms: the latency of a start or a pause
        want.callback = fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        mQuietBuffers = 0;
        mId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (mId == 0) {
            mError = std::string("Sound output: opening the device failed: ") + SDL_GetError();
            stopSystem();
            return;
        }
        SDL_PauseAudioDevice(mId, 0);
    }

    // Runs on the audio thread.
    static void fill(void *self, Uint8 *stream, int bytes) {
        auto &device = *static_cast<Device *>(self);
        const bool sounding = Mixer::device().mix(reinterpret_cast<int16_t *>(stream),
                                                  bytes / media::kSoundFrameBytes);
        if (sounding) {
            device.mQuietBuffers = 0;
            return;
        }
        if (++device.mQuietBuffers != kQuietBuffersBeforeClosing)
            return;
        std::lock_guard lock(device.mQuietMutex);
        device.mQuietReported = true;
        device.mQuietChanged.notify_one();
    }

    void closeWhenQuiet() {
        for (;;) {
            {
                std::unique_lock lock(mQuietMutex);
                mQuietChanged.wait(lock, [this] { return mQuietReported || mStopping; });
                if (mStopping)
                    return;
                mQuietReported = false;
            }
            std::lock_guard lock(mMutex);
            // A channel that started meanwhile keeps the device.
            if (mId != 0 && !Mixer::device().active()) {
                SDL_CloseAudioDevice(mId);
                mId = 0;
                stopSystem();
            }
        }
    }

    // At exit, before the mixer is destroyed (registered after it was made), so the audio thread
    // never mixes into a destroyed mixer.
    void stop() {
        {
            std::lock_guard lock(mQuietMutex);
            mStopping = true;
            mQuietChanged.notify_one();
        }
        if (mCloser.joinable())
            mCloser.join();
        std::lock_guard lock(mMutex);
        if (mId != 0)
            SDL_CloseAudioDevice(mId);
        mId = 0;
        stopSystem();
    }

    std::mutex mMutex; // guards what follows up to mQuietBuffers
    bool mStarted = false, mNoAudio = false, mSystemUp = false;
    std::string mError;
    SDL_AudioDeviceID mId = 0;
    std::atomic<int> mQuietBuffers{0}; // buffers mixed in a row with nothing sounding

    std::mutex mQuietMutex; // never held while the device opens or closes
    std::condition_variable mQuietChanged;
    bool mQuietReported = false;
    std::atomic<bool> mStopping{false};
    std::thread mCloser;
};

} // namespace

bool startDeviceOutput(std::string *error) {
    Mixer::device();
    return Device::instance().start(error);
}

bool deviceOutputOpen() { return Device::instance().isOpen(); }

} // namespace platform::audio
