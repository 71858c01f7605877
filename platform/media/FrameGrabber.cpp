/*
 * Takes one still picture out of a video clip: it opens the file, works out a time near one
 * twentieth of its length, seeks towards it and decodes until a frame reaches that time. The frame
 * is then scaled, turned and written into the caller's 32-bit bitmap. The free functions are plain
 * arithmetic on sizes and times and need no open file. State carries the frame, packet and
 * converter from one grab to the next, while the opened input lives for a single call. Failures
 * come back as text in the result, whether a test found them or a std::exception was thrown.
 */
#include "platform/media/FrameGrabber.h"

#include "platform/media/MediaError.h"
#include "platform/media/MediaInternal.h"

#include <algorithm>
#include <cmath>

namespace platform::media {

using namespace detail;

namespace {

constexpr const char *kFrameGrabberWhat = "Frame grab";

// AV_TIME_BASE counts microseconds: a stamp of 45000 in a 1/90000 time base gives 500000. Callers
// rule out AV_NOPTS_VALUE first, which would otherwise be scaled like a real time.
int64_t toMicroseconds(int64_t ts, AVRational timeBase) {
    return av_rescale_q(ts, timeBase, AVRational{1, AV_TIME_BASE});
}

// The file's duration; a file that gives none reports its picture stream's, else 0.
int64_t fileDuration(const AVFormatContext &format, const AVStream &stream) {
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        return format.duration;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return toMicroseconds(stream.duration, stream.time_base);
    return 0;
}

int64_t roundToInt64(double value) {
    // A cast from NaN, infinity or a value outside the int64_t range is undefined, so these count
    // as 0.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18)
        return 0;
    return static_cast<int64_t>(std::nearbyint(value));
}

} // namespace

// Ten seconds at 30000/1001 make 299.7, rounded to 300 frames.
int64_t clipFrameCount(int64_t streamDurationUs, int64_t fileDurationUs, int rateNum, int rateDen) {
    if (rateDen <= 0 || rateNum <= 0)
        return 0;
    const double rate = double(rateNum) / rateDen;
    if (streamDurationUs > 0)
        return std::max<int64_t>(0, roundToInt64(double(streamDurationUs) / 1e6 * rate));
    if (fileDurationUs > 0)
        return std::max<int64_t>(0, roundToInt64(rate * (double(fileDurationUs) / 1e6)));
    return 0;
}

int64_t grabPosition(int64_t frameCount, int64_t durationUs) {
    if (frameCount <= 0)
        return 0;
    // The integer division comes first, so the time falls on a whole frame: 250 frames in 10 s
    // give 12 / 250 * 10000000 = 480000, the start of frame 12.
    return roundToInt64(double(frameCount / 20) / double(frameCount) * double(durationUs));
}

// The longer side takes the box and the other follows in proportion: 1920 x 1080 in a box of 100
// gives 100 x 56, rounded from 56.25.
void fitIntoBox(int width, int height, int box, int *fitWidth, int *fitHeight) {
    int w = box, h = box;
    if (width > height)
        h = int(std::nearbyint(double(box) * height / width));
    else if (height > width)
        w = int(std::nearbyint(double(box) * width / height));
    *fitWidth = std::max(w, 1);
    *fitHeight = std::max(h, 1);
}

struct FrameGrabber::State {
    FrameConverter converter{kFrameGrabberWhat, {}};
    Frame frame = makeFrame();
    Packet packet = makePacket();

    // The first decoded frame whose time is at or after `positionUs`; false at the end.
    bool decodeFrameAt(OpenStream &input, int64_t positionUs) {
        const AVStream &stream = *input.format->streams[input.streamIndex];
        const int64_t startTime = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
        bool demuxEnded = false;
        while (decodeNextFrame(input, *packet, *frame, demuxEnded) == 0) {
            const int64_t ts = frame->best_effort_timestamp;
            // Positions count from the clip's start but stamps from the stream's start_time, hence
            // the subtraction. A frame without a stamp is accepted, as it cannot be compared.
            if (positionUs <= 0 || ts == AV_NOPTS_VALUE ||
                toMicroseconds(ts - startTime, stream.time_base) >= positionUs)
                return true;
        }
        return false;
    }

    // Tries the plain seek, then backward, then to any frame, as the clip allows.
    static bool seekTo(OpenStream &input, int64_t positionUs) {
        AVStream &stream = *input.format->streams[input.streamIndex];
        int64_t ts = av_rescale_q(positionUs, AVRational{1, AV_TIME_BASE}, stream.time_base);
        if (stream.start_time != AV_NOPTS_VALUE)
            ts += stream.start_time;
        AVFormatContext *format = input.format.get();
        // The chain stops at the first call that succeeds. The first one allows a landing point up
        // to ts but none after it, so decoding forward can still reach the position.
        const bool sought =
            avformat_seek_file(format, input.streamIndex, INT64_MIN, ts, ts, 0) >= 0 ||
            av_seek_frame(format, input.streamIndex, ts, AVSEEK_FLAG_BACKWARD) >= 0 ||
            av_seek_frame(format, input.streamIndex, ts, AVSEEK_FLAG_ANY) >= 0;
        // The seek moves only the demuxer; what the decoder holds from the old place has to go.
        if (sought)
            avcodec_flush_buffers(input.codec.get());
        return sought;
    }

    // The frame as the clip is shown, turned by its display matrix.
    void copyInto(TBitmap32 &bitmap, int boxSize, const PictureTurn &turn) {
        int shownWidth = frame->width, shownHeight = frame->height;
        turnedSize(turn, shownWidth, shownHeight);
        int width = shownWidth, height = shownHeight;
        if (boxSize >= 1)
            fitIntoBox(shownWidth, shownHeight, boxSize, &width, &height);
        bitmap.SetSize(width, height);
        // Shrinking averages the pixels it drops; at the clip's size nothing is resampled.
        const int flags = (boxSize >= 1 ? SWS_AREA : SWS_BILINEAR) | SWS_ACCURATE_RND;
        copyRows(converter.convert(*frame, {width, height, AV_PIX_FMT_BGRA, flags, turn}),
                 width * 4, height, reinterpret_cast<uint8_t *>(bitmap.Bits()), width * 4);
        bitmap.ResetAlpha(255);
    }
};

FrameGrabber::FrameGrabber() : mState(std::make_unique<State>()) {}
FrameGrabber::~FrameGrabber() = default;

FrameGrab FrameGrabber::grab(const std::string &fileName, int boxSize, TBitmap32 &bitmap) {
    FrameGrab result;
    bitmap.SetSize(0, 0);
    try {
        OpenStream input = openInputStream(fileName, AVMEDIA_TYPE_VIDEO, kFrameGrabberWhat);
        const AVStream &stream = *input.format->streams[input.streamIndex];
        result.durationUs = fileDuration(*input.format, stream);
        const int64_t streamDurationUs = stream.duration != AV_NOPTS_VALUE
                                             ? toMicroseconds(stream.duration, stream.time_base)
                                             : 0;
        const int64_t fileDurationUs =
            input.format->duration != AV_NOPTS_VALUE ? input.format->duration : 0;
        const int64_t frames = clipFrameCount(streamDurationUs, fileDurationUs,
                                              stream.avg_frame_rate.num, stream.avg_frame_rate.den);
        const int64_t position = grabPosition(frames, result.durationUs);
        // Position 0 needs no seek, since a newly opened input already stands at its start.
        if (position > 0 && !State::seekTo(input, position)) {
            result.error = "seeking failed";
            return result;
        }
        // An earlier grab that threw while converting may have left its picture in the shared
        // frame.
        av_frame_unref(mState->frame.get());
        if (!mState->decodeFrameAt(input, position)) {
            result.error = "no frame at the position";
            return result;
        }
        mState->copyInto(bitmap, boxSize, streamTurn(stream));
        av_frame_unref(mState->frame.get());
        result.ok = bitmap.Width() >= 1 && bitmap.Height() > 0;
    } catch (const std::exception &e) {
        // The exception may have come after copyInto sized the bitmap.
        bitmap.SetSize(0, 0);
        result.error = e.what();
        result.ok = false;
    }
    return result;
}

} // namespace platform::media
