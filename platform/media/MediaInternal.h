#pragma once
// What the decoders and the encoder share inside the media layer: owning handles for libav
// objects and the opening of one stream of an input file (sound now, pictures beside it).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace platform::media::detail {

// The open time-out that openLocalInput keeps with an input (the I/O layer keeps a copy of
// its interrupt callback, so the time-out must live as long as the input).
void freeOpenTimeOut(void *timeOut);
struct FormatInputCloser {
    void operator()(AVFormatContext *c) const {
        void *timeOut = c ? c->opaque : nullptr;
        avformat_close_input(&c);
        freeOpenTimeOut(timeOut);
    }
};
struct CodecContextFreer {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct SwrFreer {
    void operator()(SwrContext *s) const { swr_free(&s); }
};
struct SwsFreer {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};

using FormatInput = std::unique_ptr<AVFormatContext, FormatInputCloser>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Resampler = std::unique_ptr<SwrContext, SwrFreer>;
using Scaler = std::unique_ptr<SwsContext, SwsFreer>;

Frame makeFrame();
Packet makePacket();

// An input file with the best stream of one kind opened for decoding.
struct OpenStream {
    FormatInput format;
    CodecContext codec;
    int streamIndex = -1;
};
// `what` names the caller in errors ("Sound decoder"). threadCount > 1 lets libavcodec decode
// that many frames at once (pictures); 0 chooses by the machine.
OpenStream openInputStream(const std::string &fileName, AVMediaType type, const char *what,
                           int threadCount = 1);

// The next frame of the opened stream into `frame`: reads packets, sends the decoder those of
// the stream (a bad one is skipped) until it gives a frame, and at the end of the file flushes
// it and sets demuxEnded. 0 for a frame, AVERROR_EOF when all is decoded, else the decoder's
// error (which ends the stream as a player would).
int decodeNextFrame(OpenStream &input, AVPacket &packet, AVFrame &frame, bool &demuxEnded);

std::string errorText(int code);

// The one conversion of a decoded picture into RGB for every reader of clips (frame grabber,
// clip player, texture decoder): scaled to width x height in `out` (BGRA or BGR24) with `flags`,
// reading the YUV with the matrix and range the frame is tagged with (BT.709 for HD clips);
// untagged frames keep libswscale's BT.601. `scaler` is reused from call to call; `what` and
// `file` name the caller in errors.
void convertFrame(Scaler &scaler, const AVFrame &frame, int width, int height, AVPixelFormat out,
                  int flags, uint8_t *dst, int dstStride, const char *what,
                  const std::string &file);

} // namespace platform::media::detail
