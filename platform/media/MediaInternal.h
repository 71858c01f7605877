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
#include <vector>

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

struct AvFreer {
    void operator()(void *p) const { av_free(p); }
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

// How a clip's pictures are turned to be shown: its display matrix reduced to quarter turns and
// mirrors. Shown column x, row y (from the top left) takes the picture's pixel at
// column a x + b y and row c x + d y, counted from the far edge where the factor is negative.
struct PictureTurn {
    int a = 1, b = 0, c = 0, d = 1;
    bool none() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    bool swapsSides() const { return a == 0; }
};
// The turn the stream's display matrix asks for; none without one, or when it is no quarter
// turn or mirror (a slanted matrix).
PictureTurn streamTurn(const AVStream &stream);

// The size a stored width x height picture is shown at after the turn.
void turnedSize(const PictureTurn &turn, int &width, int &height);

// Where a converted picture stands: rows of width x bytes-per-pixel bytes, stride bytes apart,
// valid until the converter's next conversion.
struct PictureView {
    const uint8_t *data = nullptr;
    int stride = 0;
};

// Copies height rows of rowBytes from a view into dst.
void copyRows(const PictureView &view, int rowBytes, int height, uint8_t *dst, int dstStride);

// What a decoded picture is converted to: its size after the turn, the pixel layout (BGRA or
// BGR24), the libswscale flags and the turn.
struct PictureTarget {
    int width = 0, height = 0;
    AVPixelFormat format = AV_PIX_FMT_BGRA;
    int flags = 0;
    PictureTurn turn;
};

// The one conversion of a decoded picture into RGB for every reader of clips (frame grabber,
// clip player, texture decoder): scaled with the matrix and range the frame is tagged with
// (BT.709 for HD clips; untagged frames keep libswscale's BT.601), then turned when the target
// says so. libswscale writes whole blocks past the end of a row, so it writes only into a buffer
// of our own with room to spare; the scaler and those frames are kept from call to call.
// `what` and `file` name the caller in errors.
class FrameConverter {
public:
    FrameConverter(const char *what, std::string file) : mWhat(what), mFile(std::move(file)) {}
    PictureView convert(const AVFrame &frame, const PictureTarget &target);

private:
    const char *mWhat;
    std::string mFile;
    Scaler mScaler;
    std::unique_ptr<uint8_t, AvFreer> mScaled;
    size_t mScaledBytes = 0;
    std::vector<uint8_t> mTurned;
};

} // namespace platform::media::detail
