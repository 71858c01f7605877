/*
 * Opens one stream of an input file, pulls decoded frames out of it and turns decoded pictures
 * into RGB. openInputStream gives an OpenStream, and decodeNextFrame feeds that packets until a
 * frame comes out. A picture then goes to FrameConverter::convert, which scales it to its size
 * before the turn and copies it turned if the turn found by streamTurn asks for that. Failures
 * while setting up throw MediaError with a text built by throwMediaError, while decoding errors
 * come back as return codes.
 */
#include "platform/media/MediaInternal.h"

#include "platform/media/LocalInput.h"
#include "platform/media/MediaError.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::media {

// With no file and code 0 the text is just "Video decoder: seeking failed"; each part is added
// only when it has something to say.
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
    // The return value can be ignored: for a code it does not know, av_strerror still writes a
    // generic text into the buffer.
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

namespace {

// Sets the matrix and range of the YUV source; a colour space not listed here falls back to the
// default table.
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
    // Only a frame tagged as full range counts as such, so an untagged one is read as limited
    // range.
    const int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // The output side is full range (the 1 after the second table). Brightness 0 and contrast and
    // saturation of 1 << 16, which is 1.0 in 16.16, leave the picture otherwise unchanged.
    sws_setColorspaceDetails(scaler, table, fullRange, table, 1, 0, 1 << 16, 1 << 16);
}

} // namespace

namespace {

// -1, 0 or 1: the sign of a matrix entry, 0 for one far smaller than the largest entry.
int quarterOf(int32_t value, int32_t largest) {
    // Half the largest entry is the limit: with largest 65536, 30000 gives 0 and 40000 gives 1.
    // The doubling is done in 64 bits since it could overflow 32.
    if (2 * int64_t(std::abs(value)) <= largest)
        return 0;
    return value < 0 ? -1 : 1;
}

// Either both diagonal entries are set or both others, never a mix. A turn by 45 degrees has four
// entries of like size, so it fails both tests.
bool isQuarterTurn(const PictureTurn &t) {
    const bool straight = t.a != 0 && t.d != 0 && t.b == 0 && t.c == 0;
    const bool across = t.a == 0 && t.d == 0 && t.b != 0 && t.c != 0;
    return straight || across;
}

// Room past the picture that libswscale may write into: whole blocks of the last rows.
constexpr int kScaledSpareRows = 2;
constexpr size_t kScaledSpareBytes = 1024;

// Knows just the two layouts a PictureTarget may ask for; another format would be taken as 4
// bytes.
int bytesPerPixel(AVPixelFormat format) { return format == AV_PIX_FMT_BGR24 ? 3 : 4; }

// The turned picture: each shown pixel read from its place in the scaled one.
void turnPixels(const PictureView &from, int fromWidth, int fromHeight, const PictureTurn &t,
                int bpp, int width, int height, uint8_t *to) {
    const ptrdiff_t stride = from.stride;
    // A negative factor counts from the far edge, so the walk starts at the last column or row.
    // Example: a 4 x 3 picture with b = 1, c = -1 is shown as 3 x 4; shown (0, 0) reads column 0,
    // row 2, and shown (2, 0) reads column 0, row 0.
    const int column0 = t.a < 0 || t.b < 0 ? fromWidth - 1 : 0;
    const int row0 = t.c < 0 || t.d < 0 ? fromHeight - 1 : 0;
    // Byte distances in the source for one step right and one step down in the shown picture; they
    // may be negative, hence the signed type.
    const ptrdiff_t stepX = ptrdiff_t(t.a) * bpp + ptrdiff_t(t.c) * stride;
    const ptrdiff_t stepY = ptrdiff_t(t.b) * bpp + ptrdiff_t(t.d) * stride;
    const uint8_t *rowStart = from.data + ptrdiff_t(row0) * stride + ptrdiff_t(column0) * bpp;
    for (int y = 0; y < height; ++y, rowStart += stepY) {
        const uint8_t *source = rowStart;
        for (int x = 0; x < width; ++x, source += stepX, to += bpp)
            std::memcpy(to, source, size_t(bpp));
    }
}

} // namespace

PictureTurn streamTurn(const AVStream &stream) {
    size_t size = 0;
    const auto *matrix = reinterpret_cast<const int32_t *>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // The matrix has nine entries, so shorter side data is not read and the picture stays
    // unturned.
    if (!matrix || size < 9 * sizeof(int32_t))
        return {};
    // 16.16 entries a, b, u / c, d, v / x, y, w: a point (p, q) is shown at
    // (a p + c q, b p + d q), so shown (x, y) reads (a x + b y, c x + d y) for quarter turns.
    const int32_t largest = std::max(
        {std::abs(matrix[0]), std::abs(matrix[1]), std::abs(matrix[3]), std::abs(matrix[4])});
    // With four zero entries there is no direction to take, and quarterOf would have nothing to
    // compare with.
    if (largest <= 0)
        return {};
    const PictureTurn turn{quarterOf(matrix[0], largest), quarterOf(matrix[1], largest),
                           quarterOf(matrix[3], largest), quarterOf(matrix[4], largest)};
    return isQuarterTurn(turn) ? turn : PictureTurn{};
}

void turnedSize(const PictureTurn &turn, int &width, int &height) {
    if (turn.swapsSides())
        std::swap(width, height);
}

void copyRows(const PictureView &view, int rowBytes, int height, uint8_t *dst, int dstStride) {
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + ptrdiff_t(y) * dstStride, view.data + ptrdiff_t(y) * view.stride,
                    size_t(rowBytes));
}

// Scaling comes before turning, so for a 1080 x 1920 target with a turn that swaps sides the
// scaler makes 1920 x 1080. The result points into mScaled or mTurned, which the next call
// overwrites.
PictureView FrameConverter::convert(const AVFrame &frame, const PictureTarget &target) {
    int width = target.width, height = target.height;
    turnedSize(target.turn, width, height); // the size before the turn
    // sws_getCachedContext takes over the old context and either returns it or frees it and makes
    // a new one, so ownership is released first. This also covers a clip whose frame size or
    // format changes midway.
    mScaler.reset(sws_getCachedContext(mScaler.release(), frame.width, frame.height,
                                       AVPixelFormat(frame.format), width, height, target.format,
                                       target.flags, nullptr, nullptr, nullptr));
    if (!mScaler)
        throwMediaError(mWhat, "setting up the picture scaler", mFile);
    // Done for each frame, because a reused scaler would otherwise keep the colour tags of an
    // earlier one.
    useFrameColourspace(mScaler.get(), frame);
    const int bpp = bytesPerPixel(target.format);
    // Rows follow each other unpadded, as every reader takes them: what a row's last block
    // writes past its end lands on the next row, which is written after it.
    const int stride = width * bpp;
    const size_t bytes = size_t(stride) * size_t(height + kScaledSpareRows) + kScaledSpareBytes;
    // The buffer only grows; its old content need not be kept, as each conversion writes the whole
    // picture.
    if (mScaledBytes < bytes) {
        mScaled.reset(static_cast<uint8_t *>(av_malloc(bytes)));
        if (!mScaled)
            throw std::bad_alloc();
        mScaledBytes = bytes;
    }
    uint8_t *planes[4] = {mScaled.get(), nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    sws_scale(mScaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    const PictureView scaled{mScaled.get(), stride};
    if (target.turn.none())
        return scaled;
    mTurned.resize(size_t(target.width) * size_t(target.height) * size_t(bpp));
    turnPixels(scaled, width, height, target.turn, bpp, target.width, target.height,
               mTurned.data());
    return {mTurned.data(), target.width * bpp};
}

// Throws when memory runs out, so callers can use the frame without testing it for null.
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
    // Packets of other streams are dropped until one of ours was sent. A read error is treated
    // like the end of the file: the null packet makes the decoder give out the frames it still
    // holds.
    while (!demuxEnded) {
        if (av_read_frame(input.format.get(), &packet) < 0) {
            demuxEnded = true;
            avcodec_send_packet(input.codec.get(), nullptr);
            return;
        }
        const bool ours = packet.stream_index == input.streamIndex;
        if (ours)
            avcodec_send_packet(input.codec.get(), &packet); // a bad packet is skipped
        // av_read_frame hands over a reference with each packet, so it is released here for
        // foreign packets too, before the next read.
        av_packet_unref(&packet);
        if (ours)
            return;
    }
}

} // namespace

int decodeNextFrame(OpenStream &input, AVPacket &packet, AVFrame &frame, bool &demuxEnded) {
    for (;;) {
        // Frames are taken before new packets are sent, so the decoder has been emptied when
        // feedPacket runs. EAGAIN means it wants more input, which can be given only while the
        // file has not ended.
        const int rc = avcodec_receive_frame(input.codec.get(), &frame);
        if (rc != AVERROR(EAGAIN) || demuxEnded)
            return rc;
        feedPacket(input, packet, demuxEnded);
    }
}

OpenStream openInputStream(const std::string &fileName, AVMediaType type, const char *what,
                           int threadCount) {
    // The handles own what is opened so far, so a throw at a later step closes the file and frees
    // the decoder.
    OpenStream result;
    result.format = openLocalInput(fileName, what);
    AVFormatContext *format = result.format.get();
    int rc = 0;
    const AVCodec *decoder = nullptr;
    // Gives the decoder along with the stream, and fails too when streams of that kind exist but
    // none can be decoded.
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
        // The decoder needs the unit of the packet times before it is opened.
        result.codec->pkt_timebase = stream->time_base;
        // A count of 1 leaves the context as allocated; 0 is passed on and lets libavcodec choose.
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
