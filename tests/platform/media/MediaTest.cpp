/*
 * Runs the sound decoder and the encoder on real files, each test in a folder of its own. Decoder
 * tests write WAV files whose sample values tell their own time, so one value read back shows
 * where reading stands. Encoder tests feed generated pictures and tones through an EncodeJob, then
 * examine the result with probeFile or decode it again with FrameGrabber or SoundDecoder. Failure
 * tests look for the file name or the failed step in the MediaError text.
 */
#include "platform/media/FrameGrabber.h"
#include "platform/media/MediaEncoder.h"
#include "platform/media/MediaError.h"
#include "platform/media/SoundDecoder.h"
#include "tests/platform/media/MediaProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform::media;
using namespace media_test;
namespace fs = std::filesystem;

namespace {

// The initialiser runs before main, so the log level is set before the first test starts.
const bool kQuietLibav = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
}();

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests apart even when several processes run them
        // at once.
        mDir = fs::temp_directory_path() /
               ("kalvaris-media-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }
    std::string path(const std::string &name) const { return (mDir / name).string(); }
    fs::path mDir;
};

// Left channel: 100 x the number of the 10 ms block, so a read position shows in the values.
std::vector<int> steppedMono(int rate, double seconds) {
    // At 22050 Hz sample 5622 is in block 5622 * 100 / 22050 = 25 and has the value 2500. The
    // values fit 16 bits up to block 327, so a 16-bit clip has to stay shorter than 3.28 s.
    std::vector<int> samples(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int>(i * 100 / rate) * 100;
    return samples;
}

} // namespace

TEST_F(MediaTest, DecodesAnyRateAndChannelCountToStereo44100) {
    writeWav(path("a.wav"), 22050, 1, 16, steppedMono(22050, 1.0));
    SoundDecoder decoder;
    decoder.open(path("a.wav"));
    EXPECT_NEAR(decoder.durationUs(), 1000000, 1000);
    // Room for more frames than the one second holds, so a single read returns the whole clip and
    // its count is the clip's length.
    std::vector<int16_t> pcm(2 * 50000);
    const int got = decoder.read(pcm.data(), 50000);
    // Resampling from 22050 Hz may gain or lose a few frames at the ends, hence the margin.
    EXPECT_NEAR(got, 44100, 64);
    // 0.255 s lies in block 25 on both channels.
    EXPECT_NEAR(pcm[2 * 11245], 2500, 60);
    // The mono input has to reach both channels unchanged.
    EXPECT_EQ(pcm[2 * 11245], pcm[2 * 11245 + 1]);
    EXPECT_EQ(decoder.read(pcm.data(), 100), 0);
}

TEST_F(MediaTest, SeekStartsReadingAtThatTime) {
    // The right channel is the left one negated, so swapped or mixed channels would show.
    writeWav(path("a.wav"), 44100, 2, 16, [] {
        std::vector<int> stereo;
        for (int v : steppedMono(44100, 2.0)) {
            stereo.push_back(v);
            stereo.push_back(-v);
        }
        return stereo;
    }());
    SoundDecoder decoder;
    decoder.open(path("a.wav"));
    decoder.seek(1235000); // block 123, 5 ms in
    int16_t pcm[2 * 10];
    ASSERT_EQ(decoder.read(pcm, 10), 10);
    // Exact values can be asked for because the file already has the output's rate and channel
    // count. Aiming at the middle of a 10 ms block leaves almost 5 ms to either side before the
    // value would change.
    EXPECT_EQ(pcm[0], 12300);
    EXPECT_EQ(pcm[1], -12300);
}

TEST_F(MediaTest, BadSoundFilesGiveAnErrorNamingTheFile) {
    std::ofstream(path("broken.mp3")) << "this is no sound at all";
    for (const std::string &file : {path("missing.wav"), path("broken.mp3")}) {
        SoundDecoder decoder;
        try {
            decoder.open(file);
            // FAIL returns from the test instead of throwing, so the catch below does not see it.
            FAIL() << file;
        } catch (const MediaError &e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        // A failed open has to leave the decoder closed.
        EXPECT_FALSE(decoder.isOpen());
    }
}

TEST_F(MediaTest, EncodesPicturesAndSoundOfEqualLength) {
    SyntheticFrames frames(25, 64, 48);
    ToneSource tone(0.6); // shorter than the pictures: padded with silence
    EncodeJob job;
    job.outputFile = path("out.mp4");
    job.options.videoCodec = "libx264";
    job.options.audioCodec = "libfaac";
    // The job keeps plain pointers to the sources, so frames and tone have to live until
    // encodeMedia returns.
    job.video = &frames;
    job.width = 64;
    job.height = 48;
    job.frameRate = {25, 1};
    job.pcm = &tone;
    EncodeProgress progress;
    encodeMedia(job, &progress);
    EXPECT_EQ(progress.frames.load(), 25);
    const ProbeResult r = probeFile(job.outputFile);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.video.size(), 1u);
    ASSERT_EQ(r.audio.size(), 1u);
    EXPECT_EQ(r.video[0].codec, "h264");
    EXPECT_EQ(r.video[0].packets, 25);
    // Checks the format of the stream, not the name of the encoder the job asked for.
    EXPECT_EQ(r.audio[0].codec, "aac");
    EXPECT_NEAR(r.video[0].seconds, 1.0, 0.001);
    // AAC is stored in blocks of 1024 samples, about 23 ms at 44100 Hz, so the sound cannot end
    // exactly with the pictures.
    EXPECT_NEAR(r.audio[0].seconds, r.video[0].seconds, 0.04);
}

// Pictures of the output's own size skip the scaler; their colours still come back through a
// reader, with the HD matrix from 720 lines up and the SD one below.
TEST_F(MediaTest, PicturesOfTheOutputSizeKeepTheirColours) {
    class FlatFrames : public FrameSource {
    public:
        FlatFrames(int w, int h, uint32_t colour) : mW(w), mH(h), mColour(colour) {}
        bool pullFrame(VideoFrame &frame) override {
            // Three pictures, then the end on the fourth call. That call moves the counter on as
            // well, so the source must not be pulled again after false.
            if (mGiven++ == 3)
                return false;
            frame.width = mW;
            frame.height = mH;
            frame.pixels.assign(size_t(mW) * mH, mColour);
            return true;
        }

    private:
        int mW, mH, mGiven = 0;
        uint32_t mColour;
    };
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{640, 360}})
        for (uint32_t colour : {0xFFBF00BFu, 0xFF00BFBFu, 0xFF2060A0u}) {
            SCOPED_TRACE(std::to_string(h) + " lines, colour " + std::to_string(colour));
            FlatFrames frames(w, h, colour);
            EncodeJob job;
            job.outputFile = path("flat.mp4");
            job.options.videoCodec = "libx264";
            job.options.videoBitrate = 4000000;
            job.video = &frames;
            job.width = w;
            job.height = h;
            job.frameRate = {10, 1};
            encodeMedia(job);
            FrameGrabber grabber;
            TBitmap32 picture;
            ASSERT_TRUE(grabber.grab(job.outputFile, 0, picture).ok);
            // The centre pixel is enough, since each picture is one flat colour.
            const uint32_t got = picture.Pixel(picture.Width() / 2, picture.Height() / 2);
            for (const int shift : {16, 8, 0})
                EXPECT_NEAR(int(got >> shift & 0xFF), int(colour >> shift & 0xFF), 6);
        }
}

TEST_F(MediaTest, SmallerPicturesAreCentredOnBlackAndDvdSetsItsOwnSizeAndRate) {
    SyntheticFrames frames(5, 720, 408);
    EncodeJob job;
    job.outputFile = path("dvd.mpg");
    // The target overrules the job: 408 lines become 480, which leaves 36 lines above and below a
    // centred picture, and the rate of 30 becomes 30000/1001.
    job.options.targetType = TargetType::DVD;
    job.options.normType = NormType::NTSC;
    job.options.audioCodec = "ac3";
    job.video = &frames;
    job.width = 720;
    job.height = 408;
    job.frameRate = {30, 1};
    ToneSource tone(1);
    job.pcm = &tone;
    encodeMedia(job);
    const ProbeResult r = probeFile(job.outputFile);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.video.size(), 1u);
    EXPECT_EQ(r.video[0].codec, "mpeg2video");
    EXPECT_EQ(r.video[0].width, 720);
    EXPECT_EQ(r.video[0].height, 480);
    // Cross-multiplied, so the fraction matches whether or not it is reduced, and without
    // rounding.
    EXPECT_EQ(r.video[0].rate.num * 1001, r.video[0].rate.den * 30000);
    ASSERT_EQ(r.audio.size(), 1u);
    // The tone is produced at 44100 Hz, so it has to be resampled on the way.
    EXPECT_EQ(r.audio[0].sampleRate, 48000);
}

TEST_F(MediaTest, SoundOnlyIsPaddedToTheGivenLength) {
    ToneSource tone(0.3);
    EncodeJob job;
    job.outputFile = path("a.wav");
    job.options.audioCodec = "pcm_s16le";
    job.pcm = &tone;
    // Without pictures nothing else sets the length; the 0.3 s of tone are followed by 0.7 s of
    // silence.
    job.durationUs = 1000000;
    encodeMedia(job);
    SoundDecoder decoder;
    decoder.open(job.outputFile);
    std::vector<int16_t> pcm(2 * 50000);
    // PCM has no block size to round up to, so one second is exactly 44100 frames.
    EXPECT_EQ(decoder.read(pcm.data(), 50000), 44100);
}

TEST_F(MediaTest, FailuresNameTheStep) {
    // Each row is sound up to one step: a known container with an unknown codec, a known codec
    // with an unknown extension, and a good name in a folder that does not exist.
    struct Case {
        std::string file, codec, step;
    } cases[] = {
        {"x.mp4", "no-such-codec", "finding the video encoder"},
        {"x.unknownext", "mpeg4", "finding a container"},
        {"missing-folder/x.avi", "mpeg4", "creating the file"},
    };
    for (const Case &c : cases) {
        SyntheticFrames frames(3, 32, 32);
        EncodeJob job;
        job.outputFile = path(c.file);
        job.options.videoCodec = c.codec;
        job.video = &frames;
        job.width = job.height = 32;
        try {
            encodeMedia(job);
            FAIL() << c.file;
        } catch (const MediaError &e) {
            EXPECT_NE(std::string(e.what()).find(c.step), std::string::npos) << e.what();
        }
    }
}

TEST_F(MediaTest, PresetFilesAreKeyValueLinesWithComments) {
    // Covers a comment line, an empty line, blanks around key and value, a comment after a value,
    // and a line without "=", which is skipped without an error.
    std::ofstream(path("p.ffpreset")) << "# comment\nprofile=baseline\n\n level = 3.0 # x\nbad\n";
    const auto pairs = readPresetFile(path("p.ffpreset"));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"profile", "baseline"}));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"level", "3.0"}));
    // A missing file throws instead of passing for an empty preset.
    EXPECT_THROW(readPresetFile(path("none.ffpreset")), MediaError);
}
