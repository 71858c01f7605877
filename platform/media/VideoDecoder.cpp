/*
 * Plays or steps through the pictures of a clip on a thread of its own and hands each shown one to
 * the sink as RGB. The public methods only leave a command under the lock; the thread picks it up,
 * decodes to the wanted position and delivers the frame found there. One frame is held as the
 * current one and the next is decoded ahead, because its start time tells how long the current one
 * stays. While playing, the position follows the wall clock from an anchor, so frames are skipped
 * when decoding falls behind. Beside this, a clip can be probed without playing it and its sound
 * written to a WAV file.
 */
#include "platform/media/VideoDecoder.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaInternal.h"
#include "platform/media/SoundDecoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace platform::media {

using namespace detail;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char *kVideoDecoderWhat = "Video decoder";
// A frame counts as the one at a position when it starts no later than this after it.
constexpr double kFrameSlack = 1e-3;
// A wanted position this far ahead of the decoder is reached by seeking, not by decoding on.
constexpr double kSeekAhead = 2.0;
// A playing decoder asked to play from a position this close to its own carries on.
constexpr double kPlayDrift = 0.5;

// hardware_concurrency may return 0 when the count is not known, so the lower bound of 1 matters:
// a thread count of 0 would mean "choose by the machine".
int pictureThreads() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

// Times count from the stream's own start: with a time base of 1/1000 and start 500, a ts of 2500
// is 2.0 s.
double streamSeconds(const AVStream &stream, int64_t ts) {
    if (stream.start_time != AV_NOPTS_VALUE)
        ts -= stream.start_time;
    return double(ts) * av_q2d(stream.time_base);
}

// Length of a file whose header gives none (GIF): the end of its last picture packet.
double scanDuration(AVFormatContext &format, int streamIndex) {
    // Reads the input to its end, so the caller has to open it again before decoding from it.
    Packet packet = makePacket();
    const AVStream &stream = *format.streams[streamIndex];
    int64_t end = 0;
    while (av_read_frame(&format, packet.get()) >= 0) {
        // Packets come in decoding order, where show times can jump back and forth, so the largest
        // end is kept, not the last.
        if (packet->stream_index == streamIndex && packet->pts != AV_NOPTS_VALUE)
            end = std::max(end, packet->pts + std::max<int64_t>(packet->duration, 0));
        av_packet_unref(packet.get());
    }
    return streamSeconds(stream, end);
}

// The picture stream's own length goes before that of the whole file, which may have longer sound.
// 0 means the header gives neither.
double knownDuration(const AVFormatContext &format, const AVStream &stream) {
    if (stream.duration > 0 && stream.duration != AV_NOPTS_VALUE)
        return double(stream.duration) * av_q2d(stream.time_base);
    if (format.duration > 0 && format.duration != AV_NOPTS_VALUE)
        return double(format.duration) / AV_TIME_BASE;
    return 0;
}

bool isAnimatedPicture(AVCodecID codec) {
    return codec == AV_CODEC_ID_GIF || codec == AV_CODEC_ID_APNG || codec == AV_CODEC_ID_WEBP;
}

// Counts an animation's frames by its packets, without decoding them, and refuses it once they
// hold more pixels than the budget.
void checkAnimationBudget(const std::string &fileName) {
    // Uses an input of its own, since counting the packets reads it to the end.
    OpenStream input = openInputStream(fileName, AVMEDIA_TYPE_VIDEO, kVideoDecoderWhat);
    if (!isAnimatedPicture(input.codec->codec_id))
        return;
    const int64_t framePixels = int64_t{input.codec->width} * input.codec->height;
    Packet packet = makePacket();
    int64_t frames = 0;
    while (av_read_frame(input.format.get(), packet.get()) >= 0) {
        // The comparison adds 1 for a picture packet and 0 for another.
        frames += packet->stream_index == input.streamIndex;
        av_packet_unref(packet.get());
        // Tested after each packet, so an oversized file is refused without reading the rest. If
        // the third frame is the first over the budget, the text says "more than 2 frames".
        if (frames * framePixels > maxAnimationPixels)
            throw MediaError(std::string(kVideoDecoderWhat) + ": \"" + fileName +
                             "\" is an animation of more than " + std::to_string(frames - 1) +
                             " frames of " + std::to_string(input.codec->width) + " x " +
                             std::to_string(input.codec->height) +
                             " pixels, too large to decode in memory");
    }
}

} // namespace

VideoProbe probeVideo(const std::string &fileName) {
    OpenStream input = openInputStream(fileName, AVMEDIA_TYPE_VIDEO, kVideoDecoderWhat);
    AVFormatContext &format = *input.format;
    const AVStream &stream = *format.streams[input.streamIndex];
    VideoProbe probe;
    probe.width = input.codec->width;
    probe.height = input.codec->height;
    if (probe.width <= 0 || probe.height <= 0)
        throwMediaError(kVideoDecoderWhat, "reading the picture size", fileName);
    // The size is reported as shown: a 1920 x 1080 clip with a quarter turn gives 1080 x 1920.
    turnedSize(streamTurn(stream), probe.width, probe.height);
    // The average rate is used when known, else the stream's base rate; with neither the probe
    // reports 0.
    const AVRational rate =
        stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    probe.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    probe.hasSound = av_find_best_stream(&format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    probe.durationSeconds = knownDuration(format, stream);
    // Comes after the other uses of this input, because the scan leaves it at its end. The budget
    // check below opens the file anew.
    if (probe.durationSeconds <= 0)
        probe.durationSeconds = scanDuration(format, input.streamIndex);
    checkAnimationBudget(fileName);
    return probe;
}

// The decoding members are set up by open before the thread starts and then used by that thread.
// The mutex is for what the callers' threads and the decoding thread exchange: the commands, the
// mode and the playing anchor.
struct VideoDecoder::State {
    VideoDecoderOptions options;
    VideoFrameSink sink;
    OpenStream input;
    double duration = 0;
    Packet packet = makePacket();
    Frame held = makeFrame(); // the frame at the position last asked for
    Frame next = makeFrame(); // the one after it, decoded ahead
    bool hasHeld = false, hasNext = false;
    bool demuxEnded = false, drained = false;
    std::unique_ptr<FrameConverter> converter;
    PictureTurn turn;
    // Atomic so that they can be read from other threads without waiting for the lock.
    std::atomic<double> shown{-1};
    std::atomic<int64_t> shownCount{0};

    // Commands, under the lock.
    std::mutex cs;
    std::condition_variable wake, done;
    enum class Mode { Hold, Play } mode = Mode::Hold;
    double target = 0;
    // Serial numbers of the last command given and the last one carried out; a waiting caller
    // compares answered with its own number.
    uint64_t asked = 0, answered = 0;
    bool quit = false;
    bool loop = false;
    std::string error;
    // The wall-clock anchor of playing: position playFrom at playStart.
    Clock::time_point playStart;
    double playFrom = 0;

    std::thread thread;

    AVStream &stream() const { return *input.format->streams[input.streamIndex]; }
    int bytesPerPixel() const { return options.pixels == VideoPixels::Bgra32 ? 4 : 3; }

    // A frame without any time counts as starting at 0.
    double frameTime(const AVFrame &frame) const {
        int64_t ts = frame.best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = frame.pts;
        return ts == AV_NOPTS_VALUE ? 0 : streamSeconds(stream(), ts);
    }

    void open() {
        // Comes first, so an animation over the budget is refused before any of its pictures is
        // decoded.
        checkAnimationBudget(options.fileName);
        input = openInputStream(options.fileName, AVMEDIA_TYPE_VIDEO, kVideoDecoderWhat, pictureThreads());
        duration = knownDuration(*input.format, stream());
        if (duration <= 0) {
            duration = scanDuration(*input.format, input.streamIndex);
            // The scan has read the input to its end, so decoding needs a fresh one.
            rewind();
        }
        turn = streamTurn(stream());
        converter = std::make_unique<FrameConverter>(kVideoDecoderWhat, options.fileName);
    }

    // Back to the start by opening the file again: for formats that cannot seek (GIF).
    void rewind() {
        input = openInputStream(options.fileName, AVMEDIA_TYPE_VIDEO, kVideoDecoderWhat, pictureThreads());
        resetDecode();
    }

    // Has to follow each jump in the file: old frames would be taken for neighbours of the new
    // position, and a set drained flag would stop peek from decoding.
    void resetDecode() {
        hasHeld = hasNext = false;
        demuxEnded = drained = false;
        av_frame_unref(held.get());
        av_frame_unref(next.get());
    }

    void seek(double seconds) {
        int64_t ts = int64_t(seconds / av_q2d(stream().time_base));
        if (stream().start_time != AV_NOPTS_VALUE)
            ts += stream().start_time;
        // The start is reached by reopening, and so is a position the format cannot seek to;
        // decodeTo then decodes forward from the first frame.
        if (seconds <= 0 ||
            av_seek_frame(input.format.get(), input.streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) {
            rewind();
            return;
        }
        // The decoder still holds data from before the jump, which would come out as frames of the
        // wrong place.
        avcodec_flush_buffers(input.codec.get());
        resetDecode();
    }

    // Decodes the frame after `held` into `next`; false at the end of the pictures.
    bool peek() {
        // Calling it again before advance costs nothing and keeps the frame already decoded.
        if (hasNext)
            return true;
        if (drained)
            return false;
        if (decodeNextFrame(input, *packet, *next, demuxEnded) == 0)
            return hasNext = true;
        drained = true; // the end, or an error that ends the clip early
        return false;
    }

    // Needs a frame in next. held is released first because av_frame_move_ref overwrites its
    // target without freeing it; next is left blank for the decoder.
    void advance() {
        av_frame_unref(held.get());
        av_frame_move_ref(held.get(), next.get());
        hasHeld = true;
        hasNext = false;
    }

    // Makes `held` the frame at the position: the last that starts no later than it.
    void decodeTo(double seconds) {
        // With frames 0.04 s apart and held at 1.00, a wish for 1.05 moves on to 1.04 and stops,
        // as 1.08 is too late. A wish for 0.5 lies behind and one for 3.5 more than 2 s ahead, so
        // both seek.
        const double heldTime = hasHeld ? frameTime(*held) : 0;
        if (!hasHeld || seconds + kFrameSlack < heldTime || seconds > heldTime + kSeekAhead)
            seek(seconds);
        // Without a held frame the first one is taken even if it starts after the position, so a
        // clip whose pictures begin late still shows something.
        while (peek() && (!hasHeld || frameTime(*next) <= seconds + kFrameSlack))
            advance();
    }

    // A looping clip of 5 s asked for 12.5 s shows 2.5 s. With an unknown length the position is
    // left as it is.
    double wrapped(double seconds) const {
        if (!loop || duration <= 0 || seconds < duration)
            return seconds;
        return std::fmod(seconds, duration);
    }

    void show(double seconds) {
        decodeTo(wrapped(std::max(seconds, 0.0)));
        if (!hasHeld) {
            std::lock_guard lock(cs);
            // An error noted earlier is kept, as it is likely to be closer to the cause.
            if (error.empty())
                error = std::string(kVideoDecoderWhat) + ": no picture could be decoded from \"" +
                        options.fileName + "\"";
            return;
        }
        const double time = frameTime(*held);
        // The same frame is not converted and delivered twice. The count is tested too, since -1,
        // the start value of shown, could also be a frame's time.
        if (time == shown.load() && shownCount.load() > 0)
            return;
        deliver(*held, time);
    }

    void deliver(const AVFrame &frame, double time) {
        const AVPixelFormat out =
            options.pixels == VideoPixels::Bgra32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
        const PictureView picture =
            converter->convert(frame, {options.width, options.height, out, SWS_BILINEAR, turn});
        // Runs on the decoding thread without the lock. The pixels belong to the converter and are
        // overwritten by the next frame, so the sink must copy what it wants to keep.
        sink({picture.data, options.width, options.height, picture.stride, bytesPerPixel(), time});
        // Set after the sink returns, so the reported time does not run ahead of the delivery; if
        // the sink throws, the frame still counts as not shown.
        shown = time;
        ++shownCount;
    }

    double playPosition(Clock::time_point now) const {
        return playFrom + std::chrono::duration<double>(now - playStart).count();
    }

    // The next command, or the wall-clock time of the next frame while playing.
    bool waitForWork(std::unique_lock<std::mutex> &lock, uint64_t seen) {
        // Called with the lock held. True means a command or the request to quit, false that it is
        // time to look at the playing position again.
        auto hasCommand = [&] { return quit || asked != seen; };
        // The mode is tested first, so a decoder on hold does not decode ahead.
        if (mode != Mode::Play || !peek()) {
            if (mode == Mode::Play && !loop)
                mode = Mode::Hold; // played to the end: the last frame stays
            if (mode == Mode::Play) {
                // The position is now close to 0 and so before the held frame, which makes
                // decodeTo go back to the start.
                playFrom = 0; // loop: start again at once
                playStart = Clock::now();
                return false;
            }
            wake.wait(lock, hasCommand);
            return true;
        }
        // Example: playing from 2.00 with the next frame at 2.04, the wait ends 40 ms after
        // playStart. A frame already overdue gives a time in the past, and the wait returns at
        // once.
        const double due = frameTime(*next) - playFrom;
        const auto at = playStart + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::max(due, 0.0)));
        return wake.wait_until(lock, at, hasCommand);
    }

    void run() {
        uint64_t seen = 0;
        std::unique_lock lock(cs);
        while (!quit) {
            const bool command = waitForWork(lock, seen);
            if (quit)
                break;
            // stop changes the mode without raising asked, so the wait above ends as if the frame
            // were due; this keeps that frame from being shown.
            if (!command && mode != Mode::Play)
                continue; // stopped while it waited for the next frame
            // Copied before the lock is given up: a command that comes during show gets a higher
            // number, differs from seen and is handled in the next round.
            const uint64_t serial = asked;
            const Mode playing = mode;
            const double position = command ? target : playPosition(Clock::now());
            // The clock is anchored when the command is taken up; frames due while the first one
            // is being decoded are then skipped.
            if (command && playing == Mode::Play) {
                playFrom = position;
                playStart = Clock::now();
            }
            // Decoding and the sink can take long, and callers must be able to leave commands
            // meanwhile.
            lock.unlock();
            try {
                show(position);
            } catch (const std::exception &e) {
                lock.lock();
                // An exception must not leave the thread function, as that would end the program.
                // Playing stops, and the command still counts as answered below, so a stepped
                // caller is not kept waiting.
                error = e.what();
                mode = Mode::Hold;
                lock.unlock();
            }
            lock.lock();
            if (command) {
                seen = serial;
                // Raised only after show, so a stepped caller that is woken finds its picture
                // already delivered.
                answered = serial;
                done.notify_all();
            }
        }
    }

    // A command for the thread; stepped decoders wait until it is carried out.
    void ask(Mode newMode, double seconds) {
        std::unique_lock lock(cs);
        // Repeated calls to play with a slowly drifting clock do not disturb the playing: at 10.2
        // a wish for 10.5 is ignored, while one for 11.0 sets a new anchor.
        if (newMode == Mode::Play && !options.stepped && mode == Mode::Play &&
            std::abs(playPosition(Clock::now()) - seconds) < kPlayDrift)
            return;
        // The same position again needs no work. The test of asked lets the first pauseAt(0)
        // through, which would otherwise match the initial mode and target.
        if (newMode == Mode::Hold && mode == Mode::Hold && target == seconds && asked > 0)
            return;
        // A stepped decoder never runs by the clock: each play just shows the frame at the given
        // position.
        mode = options.stepped ? Mode::Hold : newMode;
        target = seconds;
        const uint64_t serial = ++asked;
        wake.notify_all();
        // After the time-out the caller goes on although the picture may still be on its way.
        if (options.stepped)
            done.wait_for(lock, options.stepTimeout, [&] { return answered >= serial || quit; });
    }
};

VideoDecoder::VideoDecoder(VideoDecoderOptions options, VideoFrameSink sink)
    : mState(std::make_unique<State>()) {
    if (options.width <= 0 || options.height <= 0)
        throwMediaError(kVideoDecoderWhat, "choosing the frame size", options.fileName);
    mState->options = std::move(options);
    mState->sink = std::move(sink);
    // Opening happens on the caller's thread, so a bad file throws from the constructor before
    // there is a thread to join.
    mState->open();
    // The thread keeps a plain pointer to the state, which stays valid because the destructor
    // joins before the state is freed.
    mState->thread = std::thread([state = mState.get()] { state->run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(mState->cs);
        // Set under the lock, so the thread cannot miss it between its test and its wait. It ends
        // after the frame it is working on.
        mState->quit = true;
        mState->wake.notify_all();
        mState->done.notify_all();
    }
    mState->thread.join();
}

void VideoDecoder::play(double seconds) { mState->ask(State::Mode::Play, seconds); }
void VideoDecoder::pauseAt(double seconds) { mState->ask(State::Mode::Hold, seconds); }

void VideoDecoder::stop() {
    std::lock_guard lock(mState->cs);
    // Keeps the position reached as the target. No command is raised, so the frame last shown
    // stays.
    if (mState->mode == State::Mode::Play)
        mState->target = mState->playPosition(Clock::now());
    mState->mode = State::Mode::Hold;
    mState->wake.notify_all();
}

// Does not wake the thread: a clip already on hold at its end stays there until the next play.
void VideoDecoder::setLoop(bool loop) {
    std::lock_guard lock(mState->cs);
    mState->loop = loop;
}

// Needs no lock, as the length is set before the thread starts and not changed after.
double VideoDecoder::duration() const { return mState->duration; }
double VideoDecoder::shownTime() const { return mState->shown.load(); }
int64_t VideoDecoder::framesShown() const { return mState->shownCount.load(); }

namespace {

// Lowest byte first, whatever the machine's own order: 44100, or 0xAC44, in two bytes becomes 44
// AC.
void putLE(std::ofstream &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xFF));
}

// Writes 44 bytes. The first size counts what follows it: 4 for "WAVE", 24 for the format chunk, 8
// for the data chunk's head and then the samples.
void writeWavHeader(std::ofstream &out, uint32_t dataBytes) {
    out.write("RIFF", 4);
    putLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLE(out, 16, 4);
    putLE(out, 1, 2); // PCM
    putLE(out, kSoundChannels, 2);
    putLE(out, kSoundRate, 4);
    // Bytes per second: 44100 x 4 = 176400.
    putLE(out, kSoundRate * kSoundFrameBytes, 4);
    putLE(out, kSoundFrameBytes, 2);
    putLE(out, 16, 2);
    out.write("data", 4);
    putLE(out, dataBytes, 4);
}

} // namespace

void writeSoundWav(const std::string &clipFile, double startSeconds, double lengthSeconds,
                   const std::string &wavFile) {
    SoundDecoder decoder;
    decoder.open(clipFile);
    decoder.seek(int64_t(std::max(startSeconds, 0.0) * 1e6));
    // The clip is opened and positioned first, so a clip without sound does not cost an existing
    // WAV file its content.
    std::ofstream out(wavFile, std::ios::binary | std::ios::trunc);
    if (!out)
        throwMediaError("Sound export", "creating the file", wavFile);
    // Holds the place, as the amount of sound is known only after decoding; the same 44 bytes are
    // written over at the end.
    writeWavHeader(out, 0);
    // A negative length means up to the end of the clip; 2.5 s gives 110250 stereo frames.
    const int64_t wanted =
        lengthSeconds < 0 ? INT64_MAX : int64_t(std::llround(lengthSeconds * kSoundRate));
    std::vector<int16_t> chunk(size_t(4096) * kSoundChannels);
    int64_t written = 0;
    while (written < wanted) {
        const int frames = int(std::min<int64_t>(4096, wanted - written));
        const int got = decoder.read(chunk.data(), frames);
        // Sound shorter than asked for is no error: the file just gets shorter.
        if (got <= 0)
            break;
        out.write(reinterpret_cast<const char *>(chunk.data()),
                  std::streamsize(got) * kSoundFrameBytes);
        written += got;
    }
    out.seekp(0);
    // The sizes are 32-bit fields, so the value is capped where adding the 36 header bytes would
    // wrap round.
    writeWavHeader(out, uint32_t(std::min<int64_t>(written * kSoundFrameBytes, UINT32_MAX - 36)));
    // A stream that failed once stays failed, so this one test also catches errors of the writes
    // in the loop.
    if (!out)
        throwMediaError("Sound export", "writing", wavFile);
}

} // namespace platform::media
