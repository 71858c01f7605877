/*
 * Plays the pictures of a clip to a sink with two threads: one decodes frames into a short queue,
 * the other takes them out and holds each until the clock reaches its time. Both work on one State
 * object, which open() and close() replace as a whole, and close() joins the threads before it
 * does so. An open or a seek raises a generation number, and pictures that carry an older one are
 * dropped, so a seek needs no restart of the threads. A single mutex guards what callers and
 * threads share, and the sink is called without it.
 */
#include "platform/media/ClipPlayer.h"

#include "platform/media/FrameQueue.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaInternal.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::media {

using namespace detail;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char *kWhat = "Clip player";
// Decoded pictures waiting to be shown: enough to ride over a slow packet, little memory.
constexpr size_t kQueuedPictures = 4;

// Either a frame or an end marker; a marker has no pixels and its time is not used.
struct Picture {
    uint64_t generation = 0;
    bool end = false;     // the decoder reached the clip's end
    bool showNow = false; // the target of an open, a seek or a step: shown without waiting
    int64_t timeUs = 0;
    std::vector<uint8_t> pixels; // B, G, R, A rows of width x 4 bytes
};

// What the decoding thread is asked to do next.
struct DecodeRequest {
    uint64_t generation = 0;
    int64_t targetUs = 0;
    bool seek = false; // false: decode on from where the file stands (the open)
};

} // namespace

// The fields above the mutex, apart from the sound and the queue, are set before the threads
// start. From then on only the decoder touches the input, and the sizes and times can be read
// without the lock.
struct ClipPlayer::State {
    explicit State(VideoFrameSink s) : sink(std::move(s)) {}

    VideoFrameSink sink;
    OpenStream input;
    AVRational timeBase{1, 1};
    int64_t startTs = 0;
    int64_t durationUs = 0;
    int64_t frameUs = 40000;   // one frame's span, from the stated rate
    int width = 0, height = 0; // as shown, after the turn
    PictureTurn turn;
    std::unique_ptr<ClipSound> sound;

    FrameQueue<Picture> pictures{kQueuedPictures};
    std::thread decoder, presenter;

    mutable std::mutex mutex;
    std::condition_variable changed; // any of the fields below changed
    bool quit = false;
    DecodeRequest request; // the newest; the decoder serves it once
    bool requestTaken = true;
    uint64_t generation = 0;      // pictures of older generations are dropped
    // A waiting seek() sleeps until this reaches the generation of its own request.
    uint64_t shownGeneration = 0; // the generation of the last target shown
    ClipPlayerState state = ClipPlayerState::Closed;
    // Stays -1 until the first picture has been shown.
    int64_t shownUs = -1;
    int64_t framesShown = 0;
    Clock::time_point clockStart; // while playing: the wall time of clockStartUs
    int64_t clockStartUs = 0;
    std::string error;
    int volume = kClipMaxVolume;
    bool mute = false;

    // Makes the stream's start time zero: with a time base of 1/90000 and startTs 90000, ts 270000
    // becomes 2000000.
    int64_t toUs(int64_t ts) const {
        return av_rescale_q(ts - startTs, timeBase, AVRational{1, AV_TIME_BASE});
    }
    float gain() const { return mute ? 0.0f : float(volume) / kClipMaxVolume; }

    // Called with the mutex held.
    uint64_t newRequest(int64_t targetUs, bool seek) {
        // Replaces a request not yet taken, so of two quick seeks only the second may be served. A
        // picture still being decoded for the old request can arrive after the clear; its older
        // generation makes presentLoop drop it.
        request = {++generation, targetUs, seek};
        requestTaken = false;
        pictures.clear();
        changed.notify_all();
        return generation;
    }
    // Needs the mutex once the threads run. The sound starts from the same time as the clock, and
    // only while playing.
    void restartClock(int64_t fromUs) {
        clockStart = Clock::now();
        clockStartUs = fromUs;
        if (sound && state == ClipPlayerState::Playing)
            sound->start(fromUs);
    }

    void decodeLoop();
    bool serveRequest(int64_t &discardBeforeUs, uint64_t &generationOut, bool &firstPending);
    void presentLoop();
    void show(Picture &picture);
};

// Copies the request under the lock but seeks without it, so callers need not wait for the file. A
// request made meanwhile clears requestTaken again and is served on the decoder's next turn.
bool ClipPlayer::State::serveRequest(int64_t &discardBeforeUs, uint64_t &generationOut,
                                     bool &firstPending) {
    DecodeRequest taken;
    {
        std::unique_lock lock(mutex);
        if (requestTaken)
            return false;
        taken = request;
        requestTaken = true;
    }
    if (taken.seek) {
        const int64_t ts =
            av_rescale_q(taken.targetUs, AVRational{1, AV_TIME_BASE}, timeBase) + startTs;
        // The target is also the upper limit, so the seek lands at or before it; decodeLoop then
        // discards the frames on the way. The second call is the fallback when the first one
        // fails.
        if (avformat_seek_file(input.format.get(), input.streamIndex, INT64_MIN, ts, ts, 0) < 0)
            av_seek_frame(input.format.get(), input.streamIndex, ts, AVSEEK_FLAG_BACKWARD);
        // The codec still holds frames from the old position, which must not mix with those after
        // the seek.
        avcodec_flush_buffers(input.codec.get());
    }
    // The frame whose span holds the target is the first kept.
    discardBeforeUs = taken.targetUs - frameUs / 2;
    generationOut = taken.generation;
    firstPending = true;
    return true;
}

void ClipPlayer::State::decodeLoop() {
    Frame frame = makeFrame();
    Packet packet = makePacket();
    FrameConverter converter(kWhat, {});
    int64_t discardBeforeUs = 0;
    uint64_t current = 0;
    bool firstPending = false, ended = false, draining = false;
    Picture last; // held back at the end so that a target past it still shows a frame
    try {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                // Sleeps only after the end of the clip with no new request; otherwise it passes
                // at once and decoding goes on.
                changed.wait(lock, [&] { return quit || !requestTaken || !ended; });
                if (quit)
                    return;
            }
            // Leaving the ended and draining states lets a seek made after the end decode again.
            if (serveRequest(discardBeforeUs, current, firstPending)) {
                ended = draining = false;
                last = {};
            }
            const int rc = decodeNextFrame(input, *packet, *frame, draining);
            if (rc < 0) {
                // End of file and EAGAIN count as a normal end. Another failure is recorded, and
                // the end marker below still goes out so that playback finishes.
                if (rc != AVERROR_EOF && rc != AVERROR(EAGAIN)) {
                    std::lock_guard lock(mutex);
                    error = "Clip player: decoding failed: " + errorText(rc);
                }
                // A target beyond the last frame shows the last frame.
                if (firstPending && !last.pixels.empty()) {
                    // For a clip of 10 s at 25 frames a second, a seek to 10000000 discards all
                    // before 9980000. The last frame, at 9960000, is among them and is shown from
                    // here.
                    last.showNow = true;
                    pictures.push(std::move(last));
                }
                // Queued after the held-back frame, so the presenter shows that frame before it
                // sees the end.
                pictures.push({current, true, false, 0, {}});
                ended = true;
                continue;
            }
            const int64_t ts = frame->best_effort_timestamp;
            const int64_t timeUs = ts == AV_NOPTS_VALUE ? 0 : toUs(ts);
            Picture picture{current, false, false, timeUs, {}};
            picture.pixels.resize(size_t(width) * size_t(height) * 4);
            copyRows(
                converter.convert(*frame, {width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, turn}),
                width * 4, height, picture.pixels.data(), width * 4);
            av_frame_unref(frame.get());
            // With frameUs 40000 and a target of 1000000 the limit is 980000: the frame at 960000
            // is only held back, the one at 1000000 is kept.
            if (timeUs < discardBeforeUs) {
                last = std::move(picture);
                continue;
            }
            // Only the first frame kept after a request skips the clock; those after it wait for
            // their time.
            picture.showNow = firstPending;
            firstPending = false;
            last = {};
            pictures.push(std::move(picture));
        }
    } catch (const std::exception &e) {
        std::lock_guard lock(mutex);
        error = e.what();
        pictures.push({current, true, false, 0, {}});
    }
}

// Runs on the presenter thread. The view points into the picture, which is gone after this turn of
// the loop, so a sink that needs the pixels later must copy them. The sink must not call open() or
// close(), which join this very thread.
void ClipPlayer::State::show(Picture &picture) {
    VideoFrameView view{picture.pixels.data(),       width, height, width * 4, 4,
                        double(picture.timeUs) / 1e6};
    sink(view);
    std::lock_guard lock(mutex);
    shownUs = picture.timeUs;
    ++framesShown;
    // The clock restarts at the target's own time once it is shown. Otherwise the time spent on
    // seeking and decoding would count as delay, and the next pictures would rush out to catch up.
    if (picture.showNow) {
        shownGeneration = picture.generation;
        if (state == ClipPlayerState::Playing)
            restartClock(picture.timeUs);
    }
    changed.notify_all();
}

// Ends when the queue gives no more pictures after close(), or when quit is seen during a wait.
void ClipPlayer::State::presentLoop() {
    while (std::optional<Picture> next = pictures.pop()) {
        Picture &picture = *next;
        std::unique_lock lock(mutex);
        if (picture.generation != generation)
            continue;
        if (picture.end) {
            // A paused clip stays paused at its end marker; only a playing one becomes Ended.
            if (state == ClipPlayerState::Playing) {
                state = ClipPlayerState::Ended;
                if (sound)
                    sound->pause();
            }
            // The marker also answers a waiting seek(), which would otherwise sleep to its time
            // limit if no picture came.
            shownGeneration = std::max(shownGeneration, picture.generation);
            changed.notify_all();
            continue;
        }
        if (!picture.showNow) {
            // Held until the clock reaches it; a seek, a close or a pause in between decides.
            for (;;) {
                if (quit || picture.generation != generation)
                    break;
                if (state == ClipPlayerState::Playing) {
                    // Worked out anew on each turn, since a pause and play moves the clock. With
                    // clockStartUs 2000000, a picture at 2040000 is due 40 ms after clockStart.
                    const auto due =
                        clockStart + std::chrono::microseconds(picture.timeUs - clockStartUs);
                    if (Clock::now() >= due)
                        break;
                    changed.wait_until(lock, due);
                } else {
                    changed.wait(lock);
                }
            }
            if (quit)
                return;
            if (picture.generation != generation)
                continue;
        }
        // show() locks the mutex itself, so holding it here would deadlock.
        lock.unlock();
        show(picture);
    }
}

// mState is set from the start, in the Closed state, so the methods below need no null check.
ClipPlayer::ClipPlayer(VideoFrameSink sink) : mState(std::make_unique<State>(std::move(sink))) {}

ClipPlayer::~ClipPlayer() { close(); }

// Builds the new State aside. If a step throws before it is installed, the player keeps the closed
// one that close() left.
void ClipPlayer::open(const std::string &fileName, bool paused, std::unique_ptr<ClipSound> sound) {
    close();
    auto state = std::make_unique<State>(mState->sink);
    state->input = openInputStream(fileName, AVMEDIA_TYPE_VIDEO, kWhat, 0);
    const AVStream &stream = *state->input.format->streams[state->input.streamIndex];
    state->timeBase = stream.time_base;
    state->startTs = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
    const AVFormatContext &format = *state->input.format;
    // The container's duration is already in microseconds; the stream's needs rescaling. With
    // neither, the duration stays 0.
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        state->durationUs = format.duration;
    else if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        state->durationUs = av_rescale_q(stream.duration, stream.time_base, {1, AV_TIME_BASE});
    const AVRational rate = stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0
                                ? stream.avg_frame_rate
                                : stream.r_frame_rate;
    // A rate of 30000/1001 gives 33367 microseconds; with no usable rate the default of 40000
    // stays.
    if (rate.num > 0 && rate.den > 0)
        state->frameUs = std::max<int64_t>(1, av_rescale(AV_TIME_BASE, rate.den, rate.num));
    state->width = state->input.codec->width;
    state->height = state->input.codec->height;
    if (state->width <= 0 || state->height <= 0)
        throwMediaError(kWhat, "reading the picture size", fileName);
    state->turn = streamTurn(stream);
    turnedSize(state->turn, state->width, state->height);
    state->sound = std::move(sound);
    state->volume = mState->volume;
    state->mute = mState->mute;
    if (state->sound)
        state->sound->setGain(state->gain());
    // Set before restartClock, which starts the sound only in the Playing state. No lock is needed
    // here because no thread knows this State yet.
    state->state = paused ? ClipPlayerState::Paused : ClipPlayerState::Playing;
    state->newRequest(0, false);
    state->restartClock(0);
    mState = std::move(state);
    mFileName = fileName;
    // The threads hold a plain pointer, valid because close() joins them before this State is
    // destroyed.
    State *s = mState.get();
    s->decoder = std::thread([s] { s->decodeLoop(); });
    s->presenter = std::thread([s] { s->presentLoop(); });
}

// The order matters: quit and the queue's close release threads waiting on either, then both are
// joined, and only then are the sound paused and the sink moved out. On a player never opened
// there is nothing to join.
void ClipPlayer::close() {
    State &s = *mState;
    {
        std::lock_guard lock(s.mutex);
        s.quit = true;
        s.changed.notify_all();
    }
    s.pictures.close();
    if (s.decoder.joinable())
        s.decoder.join();
    if (s.presenter.joinable())
        s.presenter.join();
    if (s.sound)
        s.sound->pause();
    // The sink, volume and mute setting carry over to the next open().
    auto fresh = std::make_unique<State>(std::move(s.sink));
    fresh->volume = s.volume;
    fresh->mute = s.mute;
    mState = std::move(fresh);
    mFileName.clear();
}

bool ClipPlayer::isOpen() const { return state() != ClipPlayerState::Closed; }

// Works only from Paused; after the end a seek must come first, as it turns Ended into Paused.
void ClipPlayer::play() {
    State &s = *mState;
    std::lock_guard lock(s.mutex);
    if (s.state != ClipPlayerState::Paused)
        return;
    s.state = ClipPlayerState::Playing;
    // Resumes at the picture on show, or at 0 if there has been none.
    s.restartClock(std::max<int64_t>(s.shownUs, 0));
    s.changed.notify_all();
}

void ClipPlayer::pause() {
    State &s = *mState;
    std::lock_guard lock(s.mutex);
    if (s.state != ClipPlayerState::Playing)
        return;
    s.state = ClipPlayerState::Paused;
    if (s.sound)
        s.sound->pause();
    s.changed.notify_all();
}

// The state may change between the test and the call, but play() and pause() each check it again
// under the lock.
void ClipPlayer::togglePause() {
    if (state() == ClipPlayerState::Playing)
        pause();
    else
        play();
}

void ClipPlayer::seek(int64_t positionUs, bool wait) {
    State &s = *mState;
    std::unique_lock lock(s.mutex);
    if (s.state == ClipPlayerState::Closed)
        return;
    if (s.state == ClipPlayerState::Ended)
        s.state = ClipPlayerState::Paused;
    // A position past the end becomes the duration, for which decodeLoop can still show the last
    // frame.
    const uint64_t generation =
        s.newRequest(std::clamp<int64_t>(positionUs, 0, std::max<int64_t>(s.durationUs, 0)), true);
    // Silent until show() presents the target and restarts the sound together with the clock.
    if (s.sound && s.state == ClipPlayerState::Playing)
        s.sound->pause();
    // The wait releases the mutex so the threads can work. A later seek also satisfies it, and
    // running into the time limit is not reported.
    if (wait)
        s.changed.wait_for(lock, waitLimit, [&] { return s.shownGeneration >= generation; });
}

// Pauses first so that the position stands still. At 25 frames a second, a step forward from
// 1000000 seeks to 1040000; its limit of 1020000 discards the current frame and keeps the next.
void ClipPlayer::stepFrame(int direction) {
    pause();
    const int64_t shown = std::max<int64_t>(positionUs(), 0);
    int64_t frameUs = 0;
    {
        std::lock_guard lock(mState->mutex);
        frameUs = mState->frameUs;
    }
    seek(std::max<int64_t>(0, shown + (direction < 0 ? -frameUs : frameUs)), true);
}

ClipPlayerState ClipPlayer::state() const {
    std::lock_guard lock(mState->mutex);
    return mState->state;
}

// Read without the lock, as it does not change once the State is installed.
int64_t ClipPlayer::durationUs() const { return mState->durationUs; }

int64_t ClipPlayer::positionUs() const {
    std::lock_guard lock(mState->mutex);
    return mState->shownUs;
}

int ClipPlayer::frameWidth() const { return mState->width; }
int ClipPlayer::frameHeight() const { return mState->height; }

int64_t ClipPlayer::framesShown() const {
    std::lock_guard lock(mState->mutex);
    return mState->framesShown;
}

// Applies to a running sound at once, and is kept for the next one when there is none.
void ClipPlayer::setVolume(int volume) {
    std::lock_guard lock(mState->mutex);
    mState->volume = std::clamp(volume, 0, kClipMaxVolume);
    if (mState->sound)
        mState->sound->setGain(mState->gain());
}

int ClipPlayer::volume() const {
    std::lock_guard lock(mState->mutex);
    return mState->volume;
}

// Leaves the volume as it is, so unmuting brings back the former gain.
void ClipPlayer::setMute(bool mute) {
    std::lock_guard lock(mState->mutex);
    mState->mute = mute;
    if (mState->sound)
        mState->sound->setGain(mState->gain());
}

bool ClipPlayer::mute() const {
    std::lock_guard lock(mState->mutex);
    return mState->mute;
}

} // namespace platform::media
