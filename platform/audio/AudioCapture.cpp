/*
 * Records sound input into a file by way of two threads. SDL's callback copies each block into a
 * bounded queue, and CapturedPcm hands those blocks to media::encodeMedia, which pulls them on the
 * recorder's encoder thread. Everything belonging to one recording lives in State, which both
 * threads reach by plain pointer or reference; it may therefore be replaced or destroyed only
 * after stop() has closed the device and joined the encoder.
 */
#include "platform/audio/AudioCapture.h"

#include "platform/media/FrameQueue.h"
#include "platform/media/MediaEncoder.h"
#include "platform/media/SoundDecoder.h"

#include <SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::audio {

namespace {

using Samples = std::vector<int16_t>;
// About twelve seconds of input at 1024 frames a block: the encoder is far quicker than that.
constexpr size_t kQueuedBlocks = 512;

// The encoder's sound input: blocks from the capture callback, until the input ends.
class CapturedPcm : public media::PcmSource {
public:
    CapturedPcm(media::FrameQueue<Samples> &queue, SDL_AudioDeviceID device)
        : mQueue(queue), mDevice(device) {}
    // Fills interleaved stereo and returns the frames delivered. A short count is not the end of
    // the input; 0 is. Asked for 1152 frames with blocks of 1024, it returns 1024, keeps the next
    // block and serves that on the following call.
    int pullPcm(int16_t *samples, int frames) override {
        int given = 0;
        while (given < frames) {
            if (mOffset == mBlock.size()) {
                // The wait is limited so that a device that died without closing the queue is
                // noticed; a paused recording merely times out and waits again.
                std::optional<Samples> next = mQueue.popFor(std::chrono::milliseconds(250));
                if (!next) {
                    if (mQueue.closed())
                        break;
                    if (SDL_GetAudioDeviceStatus(mDevice) == SDL_AUDIO_STOPPED) {
                        deviceLost = true;
                        break;
                    }
                    continue;
                }
                mBlock = std::move(*next);
                mOffset = 0;
                // Return what is there already; the fresh block stays in mBlock with its offset at
                // 0.
                if (given > 0)
                    break;
                continue;
            }
            // Offsets count single values and take counts frames, hence the factors of 2 for the
            // two channels.
            const size_t take =
                std::min<size_t>((mBlock.size() - mOffset) / 2, size_t(frames - given));
            std::memcpy(samples + 2 * given, mBlock.data() + mOffset, take * 2 * sizeof(int16_t));
            mOffset += take * 2;
            given += int(take);
            keptFrames += int64_t(take);
        }
        return given;
    }
    std::atomic<int64_t> keptFrames{0};
    std::atomic<bool> deviceLost{false};

private:
    media::FrameQueue<Samples> &mQueue;
    SDL_AudioDeviceID mDevice;
    Samples mBlock;
    size_t mOffset = 0;
};

} // namespace

struct AudioRecorder::State {
    media::FrameQueue<Samples> queue{kQueuedBlocks};
    SDL_AudioDeviceID device = 0;
    bool sdlStarted = false;
    const std::atomic<bool> *pause = nullptr;
    std::unique_ptr<CapturedPcm> pcm;
    std::thread encoder;
    std::atomic<bool> running{false};
    mutable std::mutex mutex;
    std::string error;

    // Runs on SDL's thread. The size arrives in bytes: 1024 stereo frames are 4096 bytes, or 2048
    // values.
    static void captured(void *user, Uint8 *stream, int bytes) {
        auto *state = static_cast<State *>(user);
        if (state->pause && state->pause->load())
            return; // paused samples are dropped
        const auto *first = reinterpret_cast<const int16_t *>(stream);
        // Never blocks SDL's thread: a block finds room unless the encoder is far behind.
        state->queue.tryPush(Samples(first, first + bytes / int(sizeof(int16_t))));
    }

    // Can be called repeatedly, from a failed start as well as from stop(). SDL counts subsystem
    // starts, so sdlStarted makes sure that one start is matched by one quit.
    void closeInput() {
        if (device != 0)
            SDL_CloseAudioDevice(device);
        device = 0;
        if (sdlStarted)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlStarted = false;
    }
};

bool encoderAvailable(const std::string &codec) {
    return avcodec_find_encoder_by_name(codec.c_str()) != nullptr;
}

AudioRecorder::AudioRecorder() : mState(std::make_unique<State>()) {}

AudioRecorder::~AudioRecorder() { stop(); }

CaptureFailure AudioRecorder::start(const CaptureOptions &options, std::string *error) {
    // The encoder thread of an earlier recording refers to the old State, so it has to be joined
    // before mState is replaced below.
    stop();
    auto fail = [&](CaptureFailure failure, const std::string &text) {
        if (error)
            *error = text;
        mState->closeInput();
        return failure;
    };
    if (!encoderAvailable(options.codec))
        return fail(CaptureFailure::NoEncoder, "Recording: no encoder \"" + options.codec + "\"");
    // Opening with "wb" creates the file or empties an existing one, before the input device is
    // tried.
    if (FILE *probe = std::fopen(options.fileName.c_str(), "wb"))
        std::fclose(probe);
    else
        return fail(CaptureFailure::Output, "Recording: cannot write \"" + options.fileName +
                                                "\": " + std::strerror(errno));

    // A fresh State resets the error and the duration. The failures above return earlier and leave
    // those of the previous recording readable.
    auto state = std::make_unique<State>();
    state->pause = options.pause;
    mState = std::move(state);
    State &s = *mState;
    // SDL's own SIGINT/SIGTERM handlers only queue an event nothing reads: the program decides.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail(CaptureFailure::NoInput,
                    std::string("Recording: starting SDL audio failed: ") + SDL_GetError());
    s.sdlStarted = true;
    SDL_AudioSpec want{};
    want.freq = media::kSoundRate;
    want.format = AUDIO_S16SYS;
    want.channels = media::kSoundChannels;
    want.samples = 1024;
    want.callback = &State::captured;
    want.userdata = &s;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts the input to the wanted format itself, so the callback
    // can rely on 16-bit stereo.
    s.device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (s.device == 0)
        return fail(CaptureFailure::NoInput,
                    std::string("Recording: opening the input failed: ") + SDL_GetError());

    s.pcm = std::make_unique<CapturedPcm>(s.queue, s.device);
    media::EncodeJob job;
    job.outputFile = options.fileName;
    job.options.audioCodec = options.codec;
    job.options.audioChannels = options.channels;
    job.options.audioSampleRate = options.sampleRate;
    job.options.audioBitrate = options.bitRate;
    job.options.disableVideo = true;
    job.pcm = s.pcm.get();
    s.running = true;
    // The job is copied into the thread, but its pcm pointer still refers to the source owned by
    // State.
    s.encoder = std::thread([&s, job] {
        try {
            media::encodeMedia(job);
        } catch (const std::exception &e) {
            std::lock_guard lock(s.mutex);
            s.error = e.what();
        }
        if (s.pcm->deviceLost) {
            std::lock_guard lock(s.mutex);
            // An encoder error that was recorded first is kept.
            if (s.error.empty())
                s.error = "Recording: the input device stopped";
        }
        s.queue.close();
        // Cleared last, so whoever sees recording() turn false finds the error already set.
        s.running = false;
    });
    // SDL opens devices paused; the callback starts only now, when the encoder is ready to pull.
    SDL_PauseAudioDevice(s.device, 0);
    return CaptureFailure::None;
}

void AudioRecorder::stop() {
    State &s = *mState;
    if (s.device != 0)
        SDL_PauseAudioDevice(s.device, 1);
    // The input ends first; the encoder then drains what was queued and finishes the file.
    s.closeInput();
    // After the device is closed no callback can add a block, so closing the queue here marks the
    // true end of the input.
    s.queue.close();
    if (s.encoder.joinable())
        s.encoder.join();
}

bool AudioRecorder::recording() const { return mState->running; }

int64_t AudioRecorder::durationUs() const {
    // Counts what the encoder has taken, so it trails the microphone by whatever is still queued.
    return mState->pcm ? mState->pcm->keptFrames * 1000000 / media::kSoundRate : 0;
}

std::string AudioRecorder::error() const {
    std::lock_guard lock(mState->mutex);
    return mState->error;
}

} // namespace platform::audio
