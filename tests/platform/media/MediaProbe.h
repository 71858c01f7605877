/*
 * Supplies media tests with both ends of an encoding: sources that an encoder pulls generated
 * pictures and sound from, and a reader that sums up the finished file per stream. The sources
 * remember how far they have got and tell the end by their return value, false for pictures and a
 * short count for sound, so an object serves one pass. WAV input for decoder tests is written byte
 * by byte from plain integers, without libavformat.
 */
#pragma once
// Test helpers: synthetic pictures and tones, a WAV writer, and a probe that reads an encoded
// file back with libavformat (streams, codec, tag, size, rate, frame count, durations).

#include "platform/media/MediaEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace media_test {

struct StreamInfo {
    std::string codec;
    uint32_t tag = 0;
    int width = 0, height = 0;
    AVRational rate{0, 1};
    int sampleRate = 0, channels = 0;
    // Packets as stored in the file, not decoded frames; one audio packet usually holds many
    // samples.
    int64_t packets = 0;
    double seconds = 0; // end of the last packet minus the start of the first
};

// Streams keep their order in the file within each list, and kinds other than video and audio are
// left out. When ok is false both lists are empty.
struct ProbeResult {
    bool ok = false;
    std::string format;
    std::vector<StreamInfo> video, audio;
};

inline ProbeResult probeFile(const std::string &file) {
    ProbeResult r;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, file.c_str(), nullptr, nullptr) < 0)
        return r;
    // A failed avformat_open_input frees the context itself, but from here on it is open and has
    // to be closed on each way out.
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        avformat_close_input(&ctx);
        return r;
    }
    r.ok = true;
    r.format = ctx->iformat->name;
    std::vector<StreamInfo> infos(ctx->nb_streams);
    // Start values that the first real time replaces. A stream without timed packets keeps
    // INT64_MAX, which the check further down uses to leave its length at 0.
    std::vector<int64_t> first(ctx->nb_streams, INT64_MAX), last(ctx->nb_streams, INT64_MIN);
    AVPacket *p = av_packet_alloc();
    while (av_read_frame(ctx, p) >= 0) {
        const int i = p->stream_index;
        infos[i].packets++;
        if (p->pts != AV_NOPTS_VALUE) {
            // Smallest start and largest end, because packets come in decoding order and their
            // display times may go back. With 25 pictures at 25 fps the last starts at 0.96 s and
            // lasts 0.04 s, so the length is 1.0 s.
            first[i] = std::min(first[i], p->pts);
            last[i] = std::max(last[i], p->pts + p->duration);
        }
        av_packet_unref(p);
    }
    av_packet_free(&p);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        StreamInfo &info = infos[i];
        info.codec = avcodec_get_name(s->codecpar->codec_id);
        info.tag = s->codecpar->codec_tag;
        info.width = s->codecpar->width;
        info.height = s->codecpar->height;
        // A numerator of 0 means that no average rate is known; r_frame_rate is libavformat's own
        // estimate.
        info.rate = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
        info.sampleRate = s->codecpar->sample_rate;
        info.channels = s->codecpar->ch_layout.nb_channels;
        if (first[i] != INT64_MAX)
            info.seconds = (last[i] - first[i]) * av_q2d(s->time_base);
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            r.video.push_back(info);
        else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            r.audio.push_back(info);
    }
    avformat_close_input(&ctx);
    return r;
}

// Gives `count` pictures of w x h, grey levels rising, then ends.
class SyntheticFrames : public platform::media::FrameSource {
public:
    SyntheticFrames(int count, int w, int h) : mCount(count), mW(w), mH(h) {}
    bool pullFrame(platform::media::VideoFrame &frame) override {
        if (mGiven >= mCount)
            return false;
        frame.width = mW;
        frame.height = mH;
        // Steps of 7 make neighbouring pictures differ, and the level wraps: picture 36 is 252,
        // picture 37 is 259 % 256 = 3.
        const uint32_t grey = static_cast<uint32_t>((mGiven * 7) % 256);
        frame.pixels.assign(static_cast<size_t>(mW) * mH,
                            0xFF000000u | grey << 16 | grey << 8 | grey);
        ++mGiven;
        return true;
    }
    int given() const { return mGiven; }

private:
    int mCount, mW, mH, mGiven = 0;
};

// A 440 Hz stereo tone of the given length at 44100 Hz.
class ToneSource : public platform::media::PcmSource {
public:
    explicit ToneSource(double seconds, int amplitude = 8000)
        : mTotal(static_cast<int64_t>(seconds * 44100)), mAmplitude(amplitude) {}
    // Fills up to `frames` left-right pairs, so samples needs room for twice that many values.
    // mPos runs on between calls, which keeps the wave unbroken whatever block size is asked for;
    // past the end the result is 0.
    int pullPcm(int16_t *samples, int frames) override {
        int n = 0;
        for (; n < frames && mPos < mTotal; ++n, ++mPos) {
            const auto v =
                static_cast<int16_t>(mAmplitude * std::sin(2 * M_PI * 440.0 * mPos / 44100));
            samples[2 * n] = samples[2 * n + 1] = v;
        }
        return n;
    }

private:
    // Both count stereo frames, not single values: 0.5 s is 22050.
    int64_t mTotal, mPos = 0;
    int mAmplitude;
};

// A canonical 44-byte-header WAV file of 16-bit or 8-bit samples.
inline void writeWav(const std::string &file, int rate, int channels, int bits,
                     const std::vector<int> &samples, const std::string &extraChunk = {}) {
    std::ofstream out(file, std::ios::binary);
    // Numbers go out in the host's byte order, which is what WAV expects on a little-endian
    // machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    // samples holds single values with the channels interleaved, so the channel count plays no
    // part: 22050 values of 16 bits are 44100 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * bits / 8);
    const uint32_t extra = extraChunk.empty() ? 0 : 8 + static_cast<uint32_t>(extraChunk.size());
    out.write("RIFF", 4);
    u32(36 + extra + 8 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 176400 and 4 for 16-bit stereo at 44100 Hz.
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    if (!extraChunk.empty()) {
        // Placed before the data chunk, so a reader has to walk the chunks instead of expecting
        // sound at byte 44.
        out.write("LIST", 4);
        u32(static_cast<uint32_t>(extraChunk.size()));
        out.write(extraChunk.data(), static_cast<std::streamsize>(extraChunk.size()));
    }
    out.write("data", 4);
    u32(dataBytes);
    for (int s : samples) {
        // WAV stores 8-bit samples unsigned with silence at 128, so callers pass 0 to 255 for
        // them, and signed values for 16 bits.
        if (bits == 8)
            out.put(static_cast<char>(static_cast<uint8_t>(s)));
        else
            u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
}

// Needs at least four characters. The first lands in the lowest byte, as in codec_tag, so the
// result compares directly with StreamInfo::tag.
inline uint32_t tagOf(const char *t) { return MKTAG(t[0], t[1], t[2], t[3]); }

} // namespace media_test
