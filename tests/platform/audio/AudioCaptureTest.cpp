/*
 * Records through AudioRecorder from a simulated microphone and checks the files it leaves. The
 * fixture writes a tone and points SDL at it by environment variables, which must be set before a
 * recorder starts. One test pauses each take through a shared atomic flag and compares the
 * recorder's own duration with the wall clock and with a probe of the finished file; the other
 * provokes each start failure in turn.
 */
#include "platform/audio/AudioCapture.h"

#include "tests/platform/media/MediaProbe.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace platform::audio;
using Clock = std::chrono::steady_clock;

namespace {

// SDL's disk driver plays the part of the microphone: it reads raw 16-bit stereo at 44100 Hz
// from a file, paced as a device would deliver it.
class AudioCaptureTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        av_log_set_level(AV_LOG_QUIET);
        mTone = path("microphone.raw");
        std::ofstream out(mTone, std::ios::binary);
        // Eight seconds of 440 Hz, 352,800 frames of 4 bytes, outlast the roughly two seconds a
        // take reads, so the input does not run dry. Each sample is written twice, for left and
        // right.
        for (int i = 0; i < 44100 * 8; ++i) {
            const auto v = int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / 44100));
            out.write(reinterpret_cast<const char *>(&v), 2);
            out.write(reinterpret_cast<const char *>(&v), 2);
        }
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILEIN", mTone.c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILE", path("speaker.raw").c_str(), 1);
    }
    std::string mTone;
};

TEST_F(AudioCaptureTest, RecordsEachFormatWithoutThePausedSecond) {
    struct Case {
        const char *file, *codec;
        int channels, rate;
        int64_t bitRate;
        const char *probedCodec;
    } cases[] = {
        {"take.wav", "pcm_s16le", 1, 44100, 44100 * 16, "pcm_s16le"},
        {"take.mp3", "libmp3lame", 2, 48000, 192000, "mp3"},
        {"take.flac", "flac", 2, 22050, -1, "flac"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Declared before the recorder and so destroyed after it: the recorder holds this flag's
        // address, even when a failed ASSERT leaves the loop early.
        std::atomic<bool> paused{false};
        AudioRecorder recorder;
        std::string error;
        const auto started = Clock::now();
        ASSERT_EQ(
            recorder.start({path(c.file), c.codec, c.channels, c.rate, c.bitRate, &paused}, &error),
            CaptureFailure::None)
            << error;
        EXPECT_TRUE(recorder.recording());
        // Half a second recorded, one paused, half recorded: about 1.0 s kept of 2.0 s passed. The
        // bound of wall - 0.8 leaves 0.2 s for a late reaction to the flag.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        paused = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        paused = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        recorder.stop();
        const double wall = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_FALSE(recorder.recording());
        EXPECT_EQ(recorder.error(), "");
        const double kept = double(recorder.durationUs()) / 1e6;
        // The paused second is missing: what was kept falls short of the time that passed.
        EXPECT_GT(kept, 0.5);
        EXPECT_LT(kept, wall - 0.8);

        const media_test::ProbeResult probe = media_test::probeFile(path(c.file));
        ASSERT_TRUE(probe.ok);
        EXPECT_TRUE(probe.video.empty());
        ASSERT_EQ(probe.audio.size(), 1u);
        EXPECT_EQ(probe.audio[0].codec, c.probedCodec);
        EXPECT_EQ(probe.audio[0].channels, c.channels);
        EXPECT_EQ(probe.audio[0].sampleRate, c.rate);
        // Encoders work in whole frames, 1152 samples or 24 ms for MP3 at 48 kHz, so the file's
        // length cannot match exactly.
        EXPECT_NEAR(probe.audio[0].seconds, kept, 0.12);
    }
}

TEST_F(AudioCaptureTest, FailuresToStartSayWhy) {
    // The paths are std::string because path() results built here would leave plain pointers
    // dangling.
    struct Case {
        const char *name;
        std::string file, codec, input;
        CaptureFailure failure;
    } cases[] = {
        {"no encoder", path("a.xyz"), "no-such-codec", mTone, CaptureFailure::NoEncoder},
        {"unwritable", path("missing-folder/a.wav"), "pcm_s16le", mTone, CaptureFailure::Output},
        {"no input", path("b.wav"), "pcm_s16le", path("no-microphone.raw"),
         CaptureFailure::NoInput},
    };
    // Each row spoils one thing only, so the reported cause is unambiguous. The input variable
    // changes for the whole process; SetUp points it back at the tone for the next test.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("SDL_DISKAUDIOFILEIN", c.input.c_str(), 1);
        AudioRecorder recorder;
        std::string error;
        EXPECT_EQ(recorder.start({c.file, c.codec, 2, 44100, -1, nullptr}, &error), c.failure);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(recorder.recording());
        recorder.stop(); // harmless
    }
}

} // namespace
