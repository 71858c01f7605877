/*
 * Plays numbered clips, whose frames each have a colour that tells their number, so the tests can
 * name the exact picture on show. The player hands its frames to the sink of ShownFrames, which
 * turns the centre pixel back into a number, and makes its sound calls on a LoggedSound, which
 * records them in a SoundLog the test can still read. The clips are encoded once for the whole
 * suite, while each test gets a new player. Progress that comes with playing is awaited by
 * polling, whereas seeks and steps are checked as soon as they return.
 */
#include "platform/media/ClipPlayer.h"
#include "platform/media/MediaError.h"
#include "testkit/NumberedClips.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::media;
using namespace numbered_clips;
namespace fs = std::filesystem;

namespace {

// What the player showed last: the frame number its colour tells.
struct ShownFrames {
    // Guards last and count, which the sink writes while a test may be reading. Until a frame has
    // come, last is -1, which is no frame's number.
    std::mutex mutex;
    int last = -1;
    int count = 0;
    VideoFrameSink sink() {
        return [this](const VideoFrameView &f) {
            // Takes 4 bytes a pixel in B, G, R order. In the 64 x 48 clips this is row 24, pixel
            // 32, well away from the edges.
            const uint8_t *p =
                f.data + size_t(f.height / 2) * size_t(f.stride) + size_t(f.width / 2) * 4;
            std::lock_guard lock(mutex);
            last = frameOfColour(p[2], p[1], p[0]);
            ++count;
        };
    }
    int frame() {
        std::lock_guard lock(mutex);
        return last;
    }
};

// The calls the player made on its sound, in order.
struct SoundLog {
    // Kept apart from the sound because the player owns the sound object, while the test needs the
    // record. A gain of -1 means none was set yet.
    std::mutex mutex;
    std::vector<std::string> calls;
    float gain = -1;
    void add(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
};

class LoggedSound : public ClipSound {
public:
    explicit LoggedSound(SoundLog &log) : mLog(log) {}
    void start(int64_t positionUs) override { mLog.add("start " + std::to_string(positionUs)); }
    void pause() override { mLog.add("pause"); }
    // Stores the gain without adding to calls, so that list holds starts and pauses alone and a
    // test can rely on its first and last entries.
    void setGain(float gain) override {
        std::lock_guard lock(mLog.mutex);
        mLog.gain = gain;
    }

private:
    SoundLog &mLog;
};

// Checks before it sleeps, so a condition that already holds costs no wait. It gives up after 2000
// tries 5 ms apart, about ten seconds.
template <typename Done> bool eventually(Done done) {
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class ClipPlayerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The broken and missing files would otherwise fill the test output with FFmpeg messages.
        av_log_set_level(AV_LOG_QUIET);
        sFolder = fs::temp_directory_path() / ("kalvaris-clipplayer-" + std::to_string(::getpid()));
        fs::create_directories(sFolder);
        // At 25 frames a second each frame lasts 40,000 us. This clip is 250 frames or 10 s long,
        // and the next one ends with frame 18, starting at 720,000 us.
        makeNumberedClip(clip("ten-seconds.mp4"), {.frames = 250, .fps = 25});
        makeNumberedClip(clip("nineteen.mkv"), {.frames = 19, .fps = 25});
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }
    static std::string clip(const std::string &name) { return (sFolder / name).string(); }
    static inline fs::path sFolder;

    // Both outlive the player, which pauses its sound when it closes.
    ShownFrames shown;
    SoundLog log;
    // Declared last so that it is destroyed first, while the sink's target and the log still
    // exist.
    ClipPlayer player{shown.sink()};
};

TEST_F(ClipPlayerTest, OpensPausedOnTheFirstFrame) {
    player.open(clip("ten-seconds.mp4"), true);
    EXPECT_EQ(player.state(), ClipPlayerState::Paused);
    ASSERT_TRUE(eventually([&] { return player.positionUs() == 0; }));
    EXPECT_EQ(shown.frame(), 0);
    EXPECT_EQ(player.frameWidth(), 64);
    EXPECT_EQ(player.frameHeight(), 48);
    // The margin of 50 ms is a little more than one 40 ms frame.
    EXPECT_NEAR(double(player.durationUs()), 10e6, 50e3);
    EXPECT_EQ(player.fileName(), clip("ten-seconds.mp4"));
}

TEST_F(ClipPlayerTest, PlaysToTheEndAndHoldsTheLastFrame) {
    player.open(clip("nineteen.mkv"), false, std::make_unique<LoggedSound>(log));
    EXPECT_EQ(player.state(), ClipPlayerState::Playing);
    ASSERT_TRUE(eventually([&] { return player.state() == ClipPlayerState::Ended; }));
    EXPECT_EQ(shown.frame(), 18);
    // Exactly 19 means no frame was dropped or shown twice on the way. The position stays at the
    // start of the last frame, 720,000 us, not at the clip's end of 760,000.
    EXPECT_EQ(player.framesShown(), 19);
    EXPECT_EQ(player.positionUs(), 18 * 40000);
    std::lock_guard lock(log.mutex);
    ASSERT_FALSE(log.calls.empty());
    // A search limited to position 0 is a test for the prefix; the start position itself is left
    // open.
    EXPECT_EQ(log.calls.front().rfind("start ", 0), 0u);
    EXPECT_EQ(log.calls.back(), "pause"); // the sound stops with the pictures
}

// Times go to the nearest frame: 5,019,000 / 40,000 is 125.475 and gives 125, while 5,021,000
// gives 125.525 and so 126. Times past the end hold the last frame, 249, and negative ones the
// first.
TEST_F(ClipPlayerTest, SeekShowsTheFrameAtThatTime) {
    player.open(clip("ten-seconds.mp4"), true);
    struct Case {
        int64_t us;
        int frame;
    } cases[] = {
        {480'000, 12}, {5'000'000, 125}, {5'019'000, 125},  {5'021'000, 126},
        {0, 0},        {9'960'000, 249}, {20'000'000, 249}, {-5, 0},
    };
    for (const Case &c : cases) {
        player.seek(c.us, true);
        // Read without waiting, so the test also requires that seek has handed the frame over by
        // the time it returns.
        EXPECT_EQ(shown.frame(), c.frame) << c.us;
        EXPECT_EQ(player.state(), ClipPlayerState::Paused);
    }
}

TEST_F(ClipPlayerTest, StepsOneFrameForwardAndBack) {
    player.open(clip("ten-seconds.mp4"), true);
    player.seek(2'000'000, true);
    ASSERT_EQ(shown.frame(), 50);
    player.stepFrame(+1);
    EXPECT_EQ(shown.frame(), 51);
    player.stepFrame(+1);
    EXPECT_EQ(shown.frame(), 52);
    player.stepFrame(-1);
    EXPECT_EQ(shown.frame(), 51);
    player.seek(0, true);
    player.stepFrame(-1); // nothing before the first frame
    EXPECT_EQ(shown.frame(), 0);
}

TEST_F(ClipPlayerTest, PausesAndResumesWhereItStood) {
    player.open(clip("ten-seconds.mp4"), false, std::make_unique<LoggedSound>(log));
    // Lets about five frames pass, so the pause falls inside the clip and not on its first frame.
    ASSERT_TRUE(eventually([&] { return player.positionUs() >= 200'000; }));
    player.pause();
    const int64_t held = player.positionUs();
    const int64_t count = player.framesShown();
    EXPECT_EQ(player.state(), ClipPlayerState::Paused);
    player.seek(held, true); // a round trip through the threads: nothing was shown meanwhile
    EXPECT_EQ(player.positionUs(), held);
    // The seek shows the held frame once more, which is the one extra; a frame slipping through
    // during the pause would make it more.
    EXPECT_EQ(player.framesShown(), count + 1);
    player.togglePause();
    EXPECT_EQ(player.state(), ClipPlayerState::Playing);
    ASSERT_TRUE(eventually([&] { return player.positionUs() > held; }));
    // Looked up while the player is still open, so the pause found here comes from pause() and not
    // from closing. The lock ends with the test body, before the player's closing pause needs the
    // same mutex.
    std::lock_guard lock(log.mutex);
    EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), "pause"), log.calls.end());
}

TEST_F(ClipPlayerTest, VolumeAndMuteReachTheSound) {
    // Set before there is a sound, so open has to pass the volume on. The gain is 0.5 at 64 and
    // 1.0 at kClipMaxVolume, to which 500 is cut; unmuting must bring back that newer volume, not
    // the earlier 0.5.
    player.setVolume(64);
    player.open(clip("nineteen.mkv"), true, std::make_unique<LoggedSound>(log));
    EXPECT_FLOAT_EQ(log.gain, 0.5f);
    player.setMute(true);
    EXPECT_FLOAT_EQ(log.gain, 0.0f);
    EXPECT_TRUE(player.mute());
    player.setVolume(500);
    EXPECT_EQ(player.volume(), kClipMaxVolume);
    EXPECT_FLOAT_EQ(log.gain, 0.0f); // still muted
    player.setMute(false);
    EXPECT_FLOAT_EQ(log.gain, 1.0f);
}

TEST_F(ClipPlayerTest, BadFilesThrowAndLeaveThePlayerClosed) {
    const std::string broken = clip("broken.mp4");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // player opens the file.
    std::ofstream(broken) << "no pictures here";
    for (const std::string &file : {clip("missing.mp4"), broken}) {
        EXPECT_THROW(player.open(file, true), MediaError) << file;
        EXPECT_FALSE(player.isOpen());
        EXPECT_EQ(player.state(), ClipPlayerState::Closed);
    }
    player.open(clip("nineteen.mkv"), true); // still usable
    EXPECT_TRUE(player.isOpen());
    player.close();
    EXPECT_EQ(player.state(), ClipPlayerState::Closed);
    EXPECT_TRUE(player.fileName().empty());
}

} // namespace
