/*
 * Tests probing, stepping, looping, playing and sound extraction on clips generated for each test,
 * whose frames have colours that depend on their number. A VideoDecoder hands its pictures to a
 * sink, and LastFrame keeps the centre pixel, size and time of the latest one for comparison with
 * colourOfFrame. Stepped decoders are checked as soon as pauseAt returns, whereas the playing one
 * is polled with eventually. Damaged and missing files have to fail with a MediaError.
 */
#include "platform/media/VideoDecoder.h"
#include "platform/media/MediaError.h"
#include "testkit/TestClips.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

using namespace platform::media;
using namespace test_clips;
namespace fs = std::filesystem;

namespace {

const bool kQuietLibav = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
}();

class VideoDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = fs::temp_directory_path() /
               ("kalvaris-video-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }
    std::string path(const std::string &name) const { return (mDir / name).string(); }
    fs::path mDir;
};

// The last frame a decoder handed over: its centre pixel and time.
struct LastFrame {
    // Guards the fields below between the sink, which may run on a decoder's thread, and shows()
    // on the test's.
    std::mutex cs;
    // -1 is no colour value, so the fields tell that no frame has come yet.
    int r = -1, g = -1, b = -1;
    int width = 0, height = 0, bytes = 0;
    double time = -1;
    // The sink holds a pointer to this object, which therefore has to outlive the decoder. The
    // tests declare it first, so it is destroyed last.
    VideoFrameSink sink() {
        return [this](const VideoFrameView &f) {
            std::lock_guard lock(cs);
            // Rows are stride bytes apart, which may be more than width * bytesPerPixel. For 80 x
            // 60 with 3 bytes this is 30 * stride + 120. The bytes there come in the order blue,
            // green, red.
            const uint8_t *p = f.data + size_t(f.height / 2) * size_t(f.stride) +
                               size_t(f.width / 2) * size_t(f.bytesPerPixel);
            b = p[0], g = p[1], r = p[2];
            width = f.width, height = f.height, bytes = f.bytesPerPixel;
            time = f.time;
        };
    }
    bool shows(const Rgb &want) {
        std::lock_guard lock(cs);
        return near(r, g, b, want);
    }
};

// Polls without a time limit that matters: the decoder answers long before.
template <typename Done> bool eventually(Done done) {
    // Up to 1000 tries 10 ms apart, so at least 10 s pass before it gives up. The condition is
    // tested before the first sleep.
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST_F(VideoDecoderTest, ProbeTellsSizeLengthRateAndSound) {
    makeClip(path("silent.mp4"), {.frames = 10, .fps = 10});
    makeClip(path("sound.mkv"), {.frames = 20, .fps = 10, .sound = true});
    makeGif(path("two.gif"), 40, 30, 2, 200);
    struct Case {
        std::string file;
        int width, height;
        double seconds;
        bool sound;
    } cases[] = {{"silent.mp4", 160, 120, 1.0, false},
                 {"sound.mkv", 160, 120, 2.0, true},
                 {"two.gif", 40, 30, 0.4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const VideoProbe probe = probeVideo(path(c.file));
        EXPECT_EQ(probe.width, c.width);
        EXPECT_EQ(probe.height, c.height);
        // Just over one frame at 10 fps, since containers differ in whether the last frame's
        // duration counts.
        EXPECT_NEAR(probe.durationSeconds, c.seconds, 0.11);
        EXPECT_EQ(probe.hasSound, c.sound);
    }
}

TEST_F(VideoDecoderTest, PauseAtShowsTheFrameOfThatTime) {
    makeClip(path("a.mp4"), {.frames = 30, .fps = 10});
    LastFrame last;
    VideoDecoder decoder({.fileName = path("a.mp4"), .width = 80, .height = 60, .stepped = true},
                         last.sink());
    // Forward, backward across key frames, and a frame boundary exactly.
    for (double t : {0.0, 0.35, 1.2, 2.95, 0.5, 1.0, 0.0}) {
        SCOPED_TRACE(t);
        decoder.pauseAt(t);
        // The small addition keeps a product that lands just below a whole number from being cut
        // to the frame before. 0.35 gives 3 and 2.95 gives 29: the frame on show at that time, not
        // the nearest.
        const int frame = int(t * 10 + 1e-6);
        EXPECT_TRUE(last.shows(colourOfFrame(frame)));
        EXPECT_NEAR(last.time, frame * 0.1, 1e-3);
    }
    EXPECT_EQ(last.width, 80);
    EXPECT_EQ(last.height, 60);
    EXPECT_EQ(last.bytes, 3);
}

TEST_F(VideoDecoderTest, LoopingWrapsPositionsPastTheEnd) {
    // Two frames of 500 ms make a loop of exactly 1 s, which the fmod below relies on.
    makeGif(path("two.gif"), 40, 30, 2, 500);
    LastFrame last;
    VideoDecoder decoder({.fileName = path("two.gif"),
                          .width = 40,
                          .height = 30,
                          .pixels = VideoPixels::Bgra32,
                          .stepped = true},
                         last.sink());
    decoder.setLoop(true);
    for (double t : {0.2, 0.7, 1.2, 1.7, 3.6}) {
        SCOPED_TRACE(t);
        decoder.pauseAt(t);
        // 3.6 wraps to 0.6, and 0.6 * 2 = 1.2 gives frame 1; 1.2 wraps to 0.2 and gives frame 0.
        EXPECT_TRUE(last.shows(colourOfFrame(int(std::fmod(t, 1.0) * 2))));
    }
    EXPECT_EQ(last.bytes, 4);
}

TEST_F(VideoDecoderTest, PlayRunsOnAndPauseHolds) {
    makeClip(path("a.mp4"), {.frames = 40, .fps = 20});
    LastFrame last;
    VideoDecoder decoder({.fileName = path("a.mp4"), .width = 160, .height = 120}, last.sink());
    decoder.play(0.5);
    // Passing 0.7 after a start at 0.5 shows that the decoder moves on by itself. This one is not
    // stepped, so its state has to be waited for.
    ASSERT_TRUE(eventually([&] { return decoder.shownTime() > 0.7; }));
    decoder.pauseAt(0.3);
    ASSERT_TRUE(eventually([&] { return std::abs(decoder.shownTime() - 0.3) < 1e-3; }));
    const int64_t shown = decoder.framesShown();
    // Three frame times at 20 fps, long enough for a decoder that kept playing to raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(decoder.framesShown(), shown);
    // 0.3 s * 20 fps is frame 6.
    EXPECT_TRUE(last.shows(colourOfFrame(6)));
}

TEST_F(VideoDecoderTest, BrokenFilesAreRefusedWithTheirName) {
    makeClip(path("whole.mp4"), {.frames = 20, .fps = 10});
    {
        std::ifstream in(path("whole.mp4"), std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(path("cut.mp4"), std::ios::binary).write(bytes.data(), bytes.size() / 2);
    }
    {
        // A fixed seed gives the same bytes in each run.
        std::mt19937 random(7);
        std::ofstream out(path("noise.mp4"), std::ios::binary);
        for (int i = 0; i < 20000; ++i)
            out.put(char(random()));
    }
    for (const char *name : {"cut.mp4", "noise.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        try {
            probeVideo(path(name));
            // Records the failure and goes on, so the constructor is still checked for this file.
            ADD_FAILURE() << "probed";
        } catch (const MediaError &e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        // The constructor itself has to throw; no sink is needed because no frame is delivered.
        EXPECT_THROW(VideoDecoder({.fileName = path(name), .width = 8, .height = 8}, nullptr),
                     MediaError);
    }
}

TEST_F(VideoDecoderTest, WritesASpanOfTheClipSoundAsWav) {
    makeClip(path("sound.mkv"), {.frames = 20, .fps = 10, .sound = true});
    writeSoundWav(path("sound.mkv"), 0.5, 1.0, path("part.wav"));
    // A header of 44 bytes, then 44100 stereo frames of 4 bytes. That is one full second, so the
    // 1.0 is the length of the span and not its end, which would give half as much.
    EXPECT_EQ(fs::file_size(path("part.wav")), 44u + 44100u * 4u);
    makeClip(path("silent.mp4"), {.frames = 5, .fps = 10});
    // A clip without sound is an error, not an empty WAV file.
    EXPECT_THROW(writeSoundWav(path("silent.mp4"), 0, 1, path("none.wav")), MediaError);
}
