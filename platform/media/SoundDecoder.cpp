/*
 * Decodes the sound of a file into 16-bit stereo at 44100 Hz and hands it out in pieces of
 * whatever size the caller asks for. read copies from a buffer of converted samples and, when that
 * is used up, has State decode the next frame and run it through the resampler. seek jumps to a
 * point at or before the wanted time and leaves a mark, by which the samples up to the exact
 * position are dropped after conversion. At the end the resampler is emptied once, and from then
 * on read gives 0 until a seek or a new open.
 */
#include "platform/media/SoundDecoder.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaInternal.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace platform::media {

using namespace detail;

namespace {
constexpr const char *kSoundDecoderWhat = "Sound decoder";
}

// What belongs to one open file. Replacing the whole object is how open and close reset
// everything.
struct SoundDecoder::State {
    OpenStream input;
    Resampler resampler;
    Packet packet = makePacket();
    Frame frame = makeFrame();
    std::vector<int16_t> pending; // converted stereo samples not yet read
    size_t pendingPos = 0;        // in values, not frames
    bool demuxEnded = false;
    bool drained = false;
    // After a seek, output samples before this position are dropped.
    int64_t skipUntil = -1;
    int64_t chunkPosition = -1; // output sample position of the next converted chunk

    AVStream *stream() const { return input.format->streams[input.streamIndex]; }

    // Built from the first decoded frame, which shows the real sample format, rate and channels.
    void makeResampler(const AVFrame &source) {
        SwrContext *swr = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout inLayout{}; // copy frees what the target holds: start empty
        // A frame that names no channels is taken as mono.
        if (source.ch_layout.nb_channels > 0)
            av_channel_layout_copy(&inLayout, &source.ch_layout);
        else
            av_channel_layout_default(&inLayout, 1);
        // A bare channel count does not say which speaker is which, so the usual layout for that
        // count is used for the downmix.
        if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, inLayout.nb_channels);
        int rc = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &inLayout,
                                     static_cast<AVSampleFormat>(source.format), source.sample_rate,
                                     0, nullptr);
        const bool mono = inLayout.nb_channels == 1;
        av_channel_layout_uninit(&inLayout);
        // A mono file plays at full level on both sides, not 3 dB lower.
        const double both[2] = {1.0, 1.0};
        // The matrix has to be set before swr_init. It has one input column, so each of the two
        // output channels is 1.0 times the mono sample.
        if (rc >= 0 && mono)
            rc = swr_set_matrix(swr, both, 1);
        if (rc >= 0)
            rc = swr_init(swr);
        if (rc < 0) {
            // The context is not owned by a handle yet, so it is freed by hand before the throw.
            swr_free(&swr);
            throwMediaError(kSoundDecoderWhat, "setting up the resampler", input.format->url, rc);
        }
        resampler.reset(swr);
    }

    // The frame's start in output samples from the stream's start, or -1 without a time. Example:
    // 96000 in units of 1/48000 s with start 0 is 2 s, so 88200.
    int64_t framePosition(const AVFrame &source) const {
        int64_t ts = source.best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            return -1;
        if (stream()->start_time != AV_NOPTS_VALUE)
            ts -= stream()->start_time;
        return av_rescale_q(ts, stream()->time_base, AVRational{1, kSoundRate});
    }

    // Converts one decoded frame (or, with none, what the resampler still holds).
    void convert(const AVFrame *source) {
        if (source && !resampler)
            makeResampler(*source);
        // Happens when the sound ends before a single frame was decoded: there is nothing to
        // flush.
        if (!resampler)
            return;
        const int inCount = source ? source->nb_samples : 0;
        // An upper bound that includes samples held back from earlier calls; the buffer is cut to
        // the real count after the conversion.
        const int room = swr_get_out_samples(resampler.get(), inCount);
        if (room <= 0)
            return;
        pending.resize(static_cast<size_t>(room) * kSoundChannels);
        uint8_t *out = reinterpret_cast<uint8_t *>(pending.data());
        const int got = swr_convert(
            resampler.get(), &out, room,
            source ? const_cast<const uint8_t **>(source->extended_data) : nullptr, inCount);
        pending.resize(got > 0 ? static_cast<size_t>(got) * kSoundChannels : 0);
        pendingPos = 0;
        dropBeforeSeekTarget(source, std::max(got, 0));
    }

    // Example: with skipUntil 44100 and a chunk of 1024 at 43500, 600 frames are dropped,
    // pendingPos becomes 1200 and the skip ends. A chunk of 500 there is dropped whole, and the
    // skip goes on at 44000.
    void dropBeforeSeekTarget(const AVFrame *source, int count) {
        if (skipUntil < 0)
            return;
        // Only the first chunk after a seek takes its position from the file; the following ones
        // are counted on from it.
        if (chunkPosition < 0 && source)
            chunkPosition = framePosition(*source);
        if (chunkPosition < 0)
            chunkPosition = skipUntil; // the file gives no times: take the seek as exact
        const int64_t drop = std::clamp<int64_t>(skipUntil - chunkPosition, 0, count);
        pendingPos = static_cast<size_t>(drop) * kSoundChannels;
        chunkPosition += count;
        if (drop < count)
            skipUntil = -1;
    }

    // Fills `pending` with the next converted chunk; false at the end of the sound.
    bool decodeMore() {
        // Goes round again when a frame gave no samples or lay wholly before the seek target.
        while (!drained) {
            if (decodeNextFrame(input, *packet, *frame, demuxEnded) == 0) {
                convert(frame.get());
                av_frame_unref(frame.get());
                if (pendingPos < pending.size())
                    return true;
            } else {
                // The end, or a decoder error that ends the sound early as a player would.
                drained = true;
                // The resampler keeps a few samples back while it converts; this brings them out,
                // so the sound's tail is not lost.
                convert(nullptr);
                return pendingPos < pending.size();
            }
        }
        return false;
    }
};

SoundDecoder::SoundDecoder() = default;
SoundDecoder::~SoundDecoder() = default;

void SoundDecoder::open(const std::string &fileName) {
    close();
    // The new state is stored only once the file is open, so a failed open leaves the decoder
    // closed.
    auto state = std::make_unique<State>();
    state->input = openInputStream(fileName, AVMEDIA_TYPE_AUDIO, kSoundDecoderWhat);
    mState = std::move(state);
    mFileName = fileName;
}

void SoundDecoder::close() {
    mState.reset();
    mFileName.clear();
}

bool SoundDecoder::isOpen() const { return mState != nullptr; }

int64_t SoundDecoder::durationUs() const {
    if (!mState)
        return 0;
    const AVStream *stream = mState->stream();
    if (stream->duration > 0)
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
    // The stream gives no length, so that of the whole file is used; libavformat keeps it in
    // microseconds already.
    const int64_t whole = mState->input.format->duration;
    return whole > 0 ? whole : 0;
}

void SoundDecoder::seek(int64_t timeUs) {
    if (!mState)
        return;
    State &s = *mState;
    timeUs = std::max<int64_t>(timeUs, 0);
    int64_t ts = av_rescale_q(timeUs, AVRational{1, 1000000}, s.stream()->time_base);
    if (s.stream()->start_time != AV_NOPTS_VALUE)
        ts += s.stream()->start_time;
    // Landing at or before the target is what makes the seek exact: too early can be cut by
    // dropping samples, too late could not be mended. A failure throws before the state below is
    // changed.
    const int rc =
        av_seek_frame(s.input.format.get(), s.input.streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0)
        throwMediaError(kSoundDecoderWhat, "seeking", mFileName, rc);
    avcodec_flush_buffers(s.input.codec.get());
    // The resampler still holds sound from before the jump; the next frame builds a new one.
    s.resampler.reset();
    s.pending.clear();
    s.pendingPos = 0;
    s.demuxEnded = false;
    s.drained = false;
    // The target in output samples: 1.5 s gives 66150.
    s.skipUntil = av_rescale(timeUs, kSoundRate, 1000000);
    s.chunkPosition = -1;
}

int SoundDecoder::read(int16_t *samples, int frames) {
    if (!mState || frames <= 0)
        return 0;
    State &s = *mState;
    int done = 0;
    while (done < frames) {
        // decodeMore replaces the buffer, so it is called only when its samples have been read to
        // the end.
        if (s.pendingPos >= s.pending.size() && !s.decodeMore())
            break;
        const size_t available = (s.pending.size() - s.pendingPos) / kSoundChannels;
        const size_t take = std::min<size_t>(available, static_cast<size_t>(frames - done));
        std::memcpy(samples + static_cast<size_t>(done) * kSoundChannels,
                    s.pending.data() + s.pendingPos, take * kSoundFrameBytes);
        s.pendingPos += take * kSoundChannels;
        done += static_cast<int>(take);
    }
    return done;
}

} // namespace platform::media
