#include "platform/media/MediaInternal.h"

#include "platform/media/LocalInput.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace platform::media {

void throwMediaError(const std::string &what, const std::string &step, const std::string &file,
                     int code) {
    std::string text = what + ": " + step + " failed";
    if (!file.empty())
        text += " for \"" + file + "\"";
    if (code != 0)
        text += ": " + detail::errorText(code);
    throw MediaError(text);
}

namespace detail {

std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

namespace {

void useFrameColourspace(SwsContext *scaler, const AVFrame &frame) {
    int space = SWS_CS_DEFAULT;
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
        space = SWS_CS_ITU709;
        break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        space = SWS_CS_BT2020;
        break;
    case AVCOL_SPC_SMPTE240M:
        space = SWS_CS_SMPTE240M;
        break;
    default:
        break;
    }
    const int *table = sws_getCoefficients(space);
    const int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler, table, fullRange, table, 1, 0, 1 << 16, 1 << 16);
}

} // namespace

void convertFrame(Scaler &scaler, const AVFrame &frame, int width, int height, AVPixelFormat out,
                  int flags, uint8_t *dst, int dstStride, const char *what,
                  const std::string &file) {
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, frame.height,
                                      AVPixelFormat(frame.format), width, height, out, flags,
                                      nullptr, nullptr, nullptr));
    if (!scaler)
        throwMediaError(what, "setting up the picture scaler", file);
    useFrameColourspace(scaler.get(), frame);
    uint8_t *planes[4] = {dst, nullptr, nullptr, nullptr};
    const int strides[4] = {dstStride, 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
}

Frame makeFrame() {
    Frame frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

Packet makePacket() {
    Packet packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

namespace {

// Sends the decoder the next packet of the opened stream, or the flush at the end of the file.
void feedPacket(OpenStream &input, AVPacket &packet, bool &demuxEnded) {
    while (!demuxEnded) {
        if (av_read_frame(input.format.get(), &packet) < 0) {
            demuxEnded = true;
            avcodec_send_packet(input.codec.get(), nullptr);
            return;
        }
        const bool ours = packet.stream_index == input.streamIndex;
        if (ours)
            avcodec_send_packet(input.codec.get(), &packet); // a bad packet is skipped
        av_packet_unref(&packet);
        if (ours)
            return;
    }
}

} // namespace

int decodeNextFrame(OpenStream &input, AVPacket &packet, AVFrame &frame, bool &demuxEnded) {
    for (;;) {
        const int rc = avcodec_receive_frame(input.codec.get(), &frame);
        if (rc != AVERROR(EAGAIN) || demuxEnded)
            return rc;
        feedPacket(input, packet, demuxEnded);
    }
}

OpenStream openInputStream(const std::string &fileName, AVMediaType type, const char *what,
                           int threadCount) {
    OpenStream result;
    result.format = openLocalInput(fileName, what);
    AVFormatContext *format = result.format.get();
    int rc = 0;
    const AVCodec *decoder = nullptr;
    rc = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (rc < 0)
        throwMediaError(what,
                        type == AVMEDIA_TYPE_AUDIO ? "finding a sound stream"
                                                   : "finding a picture stream",
                        fileName, rc);
    result.streamIndex = rc;
    result.codec.reset(avcodec_alloc_context3(decoder));
    if (!result.codec)
        throw std::bad_alloc();
    AVStream *stream = format->streams[result.streamIndex];
    rc = avcodec_parameters_to_context(result.codec.get(), stream->codecpar);
    if (rc >= 0) {
        result.codec->pkt_timebase = stream->time_base;
        if (threadCount != 1) {
            result.codec->thread_count = threadCount;
            result.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        }
        rc = avcodec_open2(result.codec.get(), decoder, nullptr);
    }
    if (rc < 0)
        throwMediaError(what, "opening the decoder", fileName, rc);
    return result;
}

} // namespace detail
} // namespace platform::media
