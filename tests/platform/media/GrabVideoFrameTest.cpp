/*
 * Checks the two grabbing calls, GrabVideoFrame32 into a TBitmap32 and GrabVideoFrame into a
 * QImage, with clips whose frame number can be read back from the colour of the picture. The suite
 * set-up writes these clips into one temporary folder, and the fixture's tests reach them through
 * clip(). A test grabs a picture, turns its centre pixel into a frame number with frameOfColour
 * and compares that with the frame it expects. The arithmetic behind the choice of frame is tested
 * apart, on plain numbers without a clip.
 */
#include "platform/media/GrabVideoFrame.h"

#include "platform/media/FrameGrabber.h"
#include "testkit/NumberedClips.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

using namespace numbered_clips;
namespace fs = std::filesystem;

namespace {

// The clips are made once for the whole suite: encoding is the slow part.
class GrabVideoFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        av_log_set_level(AV_LOG_QUIET);
        // The process id keeps runs going on at the same time out of each other's folder. This has
        // to be set before the first clip(), which joins its name onto sFolder.
        sFolder = fs::temp_directory_path() / ("kalvaris-grab-" + std::to_string(::getpid()));
        fs::create_directories(sFolder);
        makeNumberedClip(clip("ten-seconds.mp4"), {.frames = 250, .fps = 25});
        makeNumberedClip(clip("nineteen.mp4"), {.frames = 19, .fps = 25});
        makeNumberedClip(clip("full-hd.mp4"), {.width = 1920, .height = 1080, .frames = 3});
        makeNumberedClip(clip("with-sound.mkv"), {.frames = 50, .fps = 25, .sound = true});
        // Reads ten-seconds.mp4, so it has to come after that clip is made.
        writeWithoutRate(clip("ten-seconds.mp4"), clip("no-rate.mkv"));
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }
    static std::string clip(const std::string &name) { return (sFolder / name).string(); }

    // A copy of a clip whose picture stream states no frame rate and whose frames come at
    // uneven times, so the demuxer cannot work one out either.
    static void writeWithoutRate(const std::string &from, const std::string &to) {
        AVFormatContext *in = nullptr, *out = nullptr;
        ASSERT_GE(avformat_open_input(&in, from.c_str(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(in, nullptr), 0);
        ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, nullptr, to.c_str()), 0);
        AVStream *source = in->streams[0];
        AVStream *stream = avformat_new_stream(out, nullptr);
        avcodec_parameters_copy(stream->codecpar, source->codecpar);
        // A codec tag belongs to its container, and the one copied from the MP4 may not suit
        // Matroska; 0 lets the muxer pick its own.
        stream->codecpar->codec_tag = 0;
        // Milliseconds, the unit in which the loop below computes its times.
        stream->time_base = {1, 1000};
        ASSERT_GE(avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE), 0);
        ASSERT_GE(avformat_write_header(out, nullptr), 0);
        AVPacket *packet = av_packet_alloc();
        int64_t n = 0;
        while (av_read_frame(in, packet) >= 0) {
            // 40 ms steps with every third frame held 30 ms longer.
            packet->pts = packet->dts = n * 40 + (n / 3) * 30;
            // Zero stands for an unknown duration, so the packet gives no hint of a rate. The
            // times set above do not either: frame 2 is at 80 ms, frame 3 at 3 * 40 + 30 = 150 ms,
            // a gap of 70 instead of 40.
            packet->duration = 0;
            packet->stream_index = 0;
            packet->pos = -1;
            ++n;
            // Takes over the packet's data and leaves the packet blank, so the loop can read into
            // it again without an unref.
            av_interleaved_write_frame(out, packet);
        }
        av_packet_free(&packet);
        // The trailer goes out through out->pb, so it has to be written before the file is closed,
        // and the context that holds pb is freed after both.
        av_write_trailer(out);
        avio_closep(&out->pb);
        avformat_free_context(out);
        avformat_close_input(&in);
    }

    // Pixels are 0xAARRGGBB. The shift binds tighter than the &, so c >> 16 & 255 is the red byte.
    static int shownFrame(const TBitmap32 &bitmap) {
        const TColor32 c = bitmap.Pixel(bitmap.Width() / 2, bitmap.Height() / 2);
        return frameOfColour(int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255));
    }

    static inline fs::path sFolder;
};

TEST_F(GrabVideoFrameTest, GrabsTheFrameAtOneTwentiethIntoTheBox) {
    struct Case {
        const char *clip;
        // With -1 or 0 the clip's own size is expected. A positive box is the expected width,
        // smaller or larger than the clip, with the height in proportion and rounded down: 1080 *
        // 79 / 1920 = 44.4 gives 44, and 48 * 150 / 64 = 112.5 gives 112.
        int box;
        bool decoder;
        int width, height;
        int frame;
        // Microseconds. The ten-second clip may be off by one frame of 40 ms either way. The clip
        // without a rate has a wide range because its times are stretched: its last frame starts
        // at 249 * 40 + 83 * 30 = 12450 ms.
        int64_t minDuration, maxDuration;
    } cases[] = {
        // 250 frames: the frame 12 / 250 of 10 s in, at 480000 us.
        {"ten-seconds.mp4", -1, false, 64, 48, 12, 9'960'000, 10'040'000},
        {"ten-seconds.mp4", -1, true, 64, 48, 12, 9'960'000, 10'040'000},
        // Fewer than 20 frames: the first.
        {"nineteen.mp4", -1, true, 64, 48, 0, 740'000, 800'000},
        {"full-hd.mp4", 79, false, 79, 44, 0, 1, 200'000},
        {"full-hd.mp4", -1, true, 1920, 1080, 0, 1, 200'000},
        {"full-hd.mp4", 0, true, 1920, 1080, 0, 1, 200'000},
        {"ten-seconds.mp4", 150, true, 150, 112, 12, 9'960'000, 10'040'000},
        // No frame rate: no frame count, so the first frame.
        {"no-rate.mkv", -1, false, 64, 48, 0, 1, 20'000'000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " box " + std::to_string(c.box));
        // Bitmap and duration start with values no case expects, so a grab that left either
        // untouched would fail.
        TBitmap32 bitmap(5, 5);
        int64_t duration = -1;
        ASSERT_TRUE(GrabVideoFrame32(c.decoder, clip(c.clip), c.box, &bitmap, duration));
        EXPECT_EQ(bitmap.Width(), c.width);
        EXPECT_EQ(bitmap.Height(), c.height);
        EXPECT_EQ(shownFrame(bitmap), c.frame)
            << std::hex << bitmap.Pixel(bitmap.Width() / 2, bitmap.Height() / 2);
        // Alpha has to be opaque at the corner too, where a border left unfilled would show.
        EXPECT_EQ(bitmap.Pixel(0, 0) >> 24, 255u);
        EXPECT_GE(duration, c.minDuration);
        EXPECT_LE(duration, c.maxDuration);
    }
}

TEST_F(GrabVideoFrameTest, TwentyFourBitPictureShowsTheSameFrame) {
    QImage picture;
    int64_t duration = 0;
    ASSERT_TRUE(GrabVideoFrame(true, clip("ten-seconds.mp4"), 40, &picture, duration));
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.size(), QSize(40, 30));
    // The centre of the 40 x 30 picture, which is 64 x 48 fitted to a width of 40.
    const QColor c = picture.pixelColor(20, 15);
    EXPECT_EQ(frameOfColour(c.red(), c.green(), c.blue()), 12);
}

TEST_F(GrabVideoFrameTest, FilesWithoutPicturesGiveFalseAndNoDuration) {
    const std::string broken = clip("broken.mp4");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the grabs below.
    std::ofstream(broken) << "not a clip at all";
    for (const std::string &file : {clip("missing.mp4"), broken, std::string()}) {
        SCOPED_TRACE(file);
        TBitmap32 bitmap(4, 4);
        // 77 and the 4 x 4 pictures stand for results of an earlier grab: a failure has to clear
        // them, not just return false.
        int64_t duration = 77;
        EXPECT_FALSE(GrabVideoFrame32(false, file, 48, &bitmap, duration));
        EXPECT_EQ(duration, 0);
        EXPECT_TRUE(bitmap.Empty());
        QImage picture(4, 4, QImage::Format_RGB888);
        duration = 77;
        EXPECT_FALSE(GrabVideoFrame(true, file, -1, &picture, duration));
        EXPECT_EQ(duration, 0);
        EXPECT_TRUE(picture.isNull());
    }
    int64_t duration = 5;
    EXPECT_FALSE(GrabVideoFrame32(true, clip("ten-seconds.mp4"), -1, nullptr, duration));
    EXPECT_FALSE(GrabVideoFrame(true, clip("ten-seconds.mp4"), -1, nullptr, duration));
}

TEST_F(GrabVideoFrameTest, TwoThreadsGrabAtOnce) {
    // Two background callers share decoder 0 under the lock while the user-interface side uses
    // decoder 1 at the same time.
    auto grabMany = [](bool decoder, const std::string &file, int expected, int *good) {
        // Successes are counted instead of asserted in the thread. Each caller has its own
        // counter, read only after the joins, so the counters need no lock.
        for (int i = 0; i < 6; ++i) {
            TBitmap32 bitmap;
            int64_t duration = 0;
            if (GrabVideoFrame32(decoder, file, 48, &bitmap, duration) &&
                shownFrame(bitmap) == expected)
                ++*good;
        }
    };
    TBitmap32 alone;
    int64_t duration = 0;
    // A grab with nothing else running tells which frame of this clip thread b has to get.
    ASSERT_TRUE(GrabVideoFrame32(true, clip("with-sound.mkv"), 48, &alone, duration));
    int good[3] = {0, 0, 0};
    std::thread a(grabMany, false, clip("ten-seconds.mp4"), 12, &good[0]);
    std::thread b(grabMany, false, clip("with-sound.mkv"), shownFrame(alone), &good[1]);
    grabMany(true, clip("nineteen.mp4"), 0, &good[2]);
    a.join();
    b.join();
    EXPECT_EQ(good[0], 6);
    EXPECT_EQ(good[1], 6);
    EXPECT_EQ(good[2], 6);
}

TEST(GrabArithmetic, FrameCountAndPosition) {
    struct Case {
        int64_t streamUs, fileUs;
        int num, den;
        int64_t frames;
    } cases[] = {
        {10'000'000, 0, 25, 1, 250},
        {0, 10'000'000, 25, 1, 250},       // no stream duration: the file's
        {0, 0, 25, 1, 0},                  // neither known
        {10'000'000, 0, 30000, 1001, 300}, // NTSC rate
        {10'000'000, 0, 25, 0, 0},         // denominator 0
        {10'000'000, 0, 25, -1, 0},        // negative denominator
        {10'000'000, 0, 0, 1, 0},          // no rate
        {std::numeric_limits<int64_t>::max(), 0, std::numeric_limits<int>::max(), 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::media::clipFrameCount(c.streamUs, c.fileUs, c.num, c.den), c.frames)
            << c.streamUs << " " << c.fileUs << " " << c.num << "/" << c.den;
    // The frame is count / 20 in whole numbers and its time is frame * duration / count: 250 / 20
    // = 12 and 12 * 10000000 / 250 = 480000. A count of 19 gives frame 0, and a count of 0 must
    // not be divided by.
    EXPECT_EQ(platform::media::grabPosition(250, 10'000'000), 480'000);
    EXPECT_EQ(platform::media::grabPosition(19, 760'000), 0);
    EXPECT_EQ(platform::media::grabPosition(0, 10'000'000), 0);
    EXPECT_EQ(platform::media::grabPosition(40, 1'000'000), 50'000);
}

} // namespace
