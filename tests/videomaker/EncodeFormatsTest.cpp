// Every built-in format and every codec/container pair of the model, encoded from synthetic
// frames and a tone, then read back.
#include "platform/media/SoundDecoder.h"
#include "tests/platform/media/MediaProbe.h"
#include "videomaker/Codecs.h"
#include "videomaker/Image2Avi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using namespace media_test;

namespace {

// The initialiser runs before main, so the libav log level is already set when the first test
// starts; the variable itself holds nothing of use.
const bool kQuietLibav = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
}();

// Translates the encoder name stored in the options to the codec name a probe of the file reports.
// A name not in the table, such as mpeg4, is already the same in both and is returned as it is.
std::string ProbedVideoCodec(const std::string &name) {
    static const std::pair<const char *, const char *> kNames[] = {
        {"libx264", "h264"}, {"libxvid", "mpeg4"},     {"divx", "mpeg4"}, {"xvid", "mpeg4"},
        {"flv", "flv1"},     {"msmpeg4", "msmpeg4v3"}, {"h263p", "h263"}};
    for (const auto &[encoder, codec] : kNames)
        if (name == encoder)
            return codec;
    return name;
}

// Does the same for sound. AMR-NB is expected as aac, because that is what gets written in its
// place.
std::string ProbedAudioCodec(const std::string &name) {
    static const std::pair<const char *, const char *> kNames[] = {{"libfaac", "aac"},
                                                                   {"libopencore_amrnb", "aac"},
                                                                   {"libmp3lame", "mp3"},
                                                                   {"libvorbis", "vorbis"}};
    for (const auto &[encoder, codec] : kNames)
        if (name == encoder)
            return codec;
    return name;
}

// Containers without an edit list keep the sound encoder's delay and its padded last frame
// (one MP3 frame at most), so the decoded sound may run that much longer than what was fed.
constexpr double kCodecFrame = 2 * 1152.0 / 44100;

// The sound as a player hears it (encoder delay removed where the container says so).
double DecodedSeconds(const std::string &file) {
    platform::media::SoundDecoder decoder;
    decoder.open(file);
    // Room for 4096 stereo frames. The result of read is added up in frames, not single values, so
    // dividing by the sample rate gives seconds; a result of 0 ends the loop.
    std::vector<int16_t> pcm(2 * 4096);
    int64_t total = 0;
    while (const int got = decoder.read(pcm.data(), 4096))
        total += got;
    return double(total) / platform::media::kSoundRate;
}

// Gives each test its own folder with a tone of one second. Encode feeds frames and that tone
// through TImage2Avi and returns the finished file; ExpectStreams then probes the file against the
// same parameters.
class EncodeFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID and the test name keep test programs running side by side out of each
        // other's folders.
        mDir = fs::temp_directory_path() /
               ("kalvaris-vm-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mDir);
        // 88200 values are one second of interleaved stereo. The integer division i / 2 gives both
        // channels of a frame the same sample.
        std::vector<int> tone(44100 * 2);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int>(6000 * std::sin(2 * M_PI * 440.0 * double(i / 2) / 44100));
        writeWav(Path("tone.wav"), 44100, 2, 16, tone);
    }
    void TearDown() override { fs::remove_all(mDir); }
    std::string Path(const std::string &name) const { return (mDir / name).string(); }

    // Encodes one second of frames of w x h through the frame encoder.
    std::string Encode(const std::string &name, const TVideoOutputOptions &params, int w, int h,
                       bool withSound = true) {
        TImage2Avi encoder;
        TSoundParamsDynArray sound;
        if (withSound)
            sound.push_back({Path("tone.wav"), 1000, 0, 1000, 0});
        const std::string out = Path(name);
        // Encode returns a string, so it cannot use the ASSERT macros, which return from a void
        // function; a failure is noted and the call goes on.
        EXPECT_TRUE(encoder.StartConvert(out, sound, 1000, params)) << encoder.LastError();
        const TFrameRateRational rate = OutputFrameRate(params);
        // One second of frames, rounded: 30000/1001 gives 30.
        const int frames = static_cast<int>(std::lround(double(rate.Num) / rate.Den));
        TBitmap32 bitmap;
        bitmap.SetSize(w, h);
        for (int i = 0; i < frames; ++i) {
            // Opaque frames whose green rises by 8 each time, so the pictures differ: frame 24 is
            // 0xFF00C000.
            std::fill_n(bitmap.Bits(), size_t(w) * h, 0xFF000000u | uint32_t(i * 8) << 8);
            // A refused frame only ends the loop; the reason comes out below, where Stop fails and
            // LastError is printed.
            if (!encoder.AddImage(bitmap))
                break;
        }
        // Stop completes the file, so it has to come before the path is given back for probing.
        EXPECT_TRUE(encoder.Stop()) << name << ": " << encoder.LastError();
        return out;
    }

    void ExpectStreams(const std::string &file, const TVideoOutputOptions &params, int w, int h,
                       const std::string &label) {
        const ProbeResult r = probeFile(file);
        ASSERT_TRUE(r.ok) << label;
        const TFrameRateRational rate = OutputFrameRate(params);
        const int64_t frames = std::lround(double(rate.Num) / rate.Den);
        ASSERT_EQ(r.video.size(), 1u) << label;
        const StreamInfo &v = r.video[0];
        // For a DVD target the video is MPEG-2 whatever codec name the options hold.
        EXPECT_EQ(v.codec, params.OO.TargetType == ttDVD ? "mpeg2video"
                                                         : ProbedVideoCodec(params.OO.VideoCodec))
            << label;
        EXPECT_EQ(v.width, w) << label;
        EXPECT_EQ(v.height, h) << label;
        // Cross multiplication compares the fractions without rounding, so 50/2 equals 25/1.
        EXPECT_EQ(int64_t(v.rate.num) * rate.Den, int64_t(v.rate.den) * rate.Num)
            << label << " " << v.rate.num << "/" << v.rate.den;
        // Each frame fed in must come out as one packet, with none dropped or doubled.
        EXPECT_EQ(v.packets, frames) << label;
        const double frame = double(rate.Den) / rate.Num;
        ASSERT_EQ(r.audio.size(), 1u) << label;
        EXPECT_EQ(r.audio[0].codec, ProbedAudioCodec(params.OO.AudioCodec)) << label;
        // The sound should last as long as the picture: 30 frames at 30000/1001 are 1.001 seconds.
        // One picture frame and the codec allowance may be missing or extra, at 25 frames per
        // second about 0.04 + 0.052 seconds.
        EXPECT_NEAR(DecodedSeconds(file), frames * frame, frame + kCodecFrame) << label;
    }

    fs::path mDir;
};

} // namespace

TEST_F(EncodeFormatsTest, EveryCodecAndContainerPairOfTheModel) {
    // Pairs the container itself refuses, whatever the encoder (no such codec in its format).
    const std::set<std::string> refused = {"mpg pcm_s16le"};
    TFormatManager manager;
    for (int f = 0; f < manager.Count(); ++f) {
        TMediaFormat *format = manager.GetFormat(f);
        if (!format->IsVideoFormat())
            continue;
        for (int v = 0; v < format->CountVideoCodecs(); ++v)
            for (int a = 0; a < format->CountAudioCodecs(); ++a) {
                // Four video and three sound codecs therefore give 4 + 3 - 1 = 6 files instead of
                // 12, and each codec is still encoded at least once unless its pair is refused.
                if (v != 0 && a != 0)
                    continue; // each video codec with the first sound, each sound with the first
                TVideoCodec *video = format->GetVideoCodec(v);
                TAudioCodec *audio = format->GetAudioCodec(a);
                if (refused.count(format->Ext() + " " + audio->Name))
                    continue;
                // The codec objects belong to the manager and the first video codec is used again
                // for each sound, so size and rate are set anew for every pair.
                video->SetFrameSize("176x144");
                video->SetFrameRate("25");
                TVideoOutputOptions params;
                video->SaveParams(params.OO);
                audio->SaveParams(params.OO);
                // DVD-Video sound runs at 48 kHz, whatever rate the sound codec saved.
                if (params.OO.TargetType == ttDVD)
                    params.OO.AudioSampleRate = 48000;
                // SaveParams sees only the inner options, so the rate is copied out here. It is
                // the saved rate and not 25, because a codec may have changed it: H.263+ turns 25
                // into 23.97.
                params.FPS = params.OO.FrameRate;
                const std::string label =
                    format->Ext() + " " + video->GetUserName() + " " + audio->Name;
                // Both codec indexes and the container index are in the name, so no pair
                // overwrites the file of another.
                const std::string file =
                    Encode("pair" + std::to_string(f) + "-" + std::to_string(v) + "-" +
                               std::to_string(a) + "." + format->Ext(),
                           params, 176, 144);
                const bool dvd = params.OO.TargetType == ttDVD;
                // DVD pictures are scaled to the full frame of their norm, 720x480 or 720x576,
                // although the frames fed in are 176x144.
                const int height = dvd ? (params.OO.NormType == ntNTSC ? 480 : 576) : 144;
                ExpectStreams(file, params, dvd ? 720 : 176, height, label);
                const ProbeResult r = probeFile(file);
                // With no tag in the options, an AVI must still carry the tag that belongs to the
                // codec name.
                if (params.OO.VideoTag.empty() &&
                    (video->Name == "divx" || video->Name == "xvid") && format->Ext() == "avi") {
                    EXPECT_EQ(r.video.at(0).tag, tagOf(video->Name == "divx" ? "DIVX" : "XVID"))
                        << label;
                }
            }
    }
}

TEST_F(EncodeFormatsTest, SoundOnlyContainers) {
    TFormatManager manager;
    for (int f = 0; f < manager.Count(); ++f) {
        TMediaFormat *format = manager.GetFormat(f);
        if (format->IsVideoFormat())
            continue;
        for (int a = 0; a < format->CountAudioCodecs(); ++a) {
            TOutputOptions oo;
            format->GetAudioCodec(a)->SaveParams(oo);
            // Without pictures there is no frame encoder to go through: the job is handed straight
            // to encodeMedia with the tone as its only input.
            platform::media::EncodeJob job;
            job.outputFile = Path("sound" + std::to_string(a) + "." + format->Ext());
            job.options = ToEncoderOptions(oo);
            job.audioFiles = {Path("tone.wav")};
            platform::media::encodeMedia(job);
            const ProbeResult r = probeFile(job.outputFile);
            ASSERT_TRUE(r.ok) << format->Ext();
            ASSERT_EQ(r.audio.size(), 1u) << format->Ext();
            EXPECT_TRUE(r.video.empty());
            EXPECT_EQ(r.audio[0].codec, ProbedAudioCodec(oo.AudioCodec));
            // No picture frame sets the length here, so only the codec allowance is granted around
            // one second.
            EXPECT_NEAR(DecodedSeconds(job.outputFile), 1.0, kCodecFrame) << format->Ext();
        }
    }
}

TEST_F(EncodeFormatsTest, WebFormats) {
    TVideoOldFormats formats(2);
    // Stops before index 5, the user slot.
    for (int i = 0; i < 5; ++i) {
        const TVideoOutputOptions params = formats.GetPresets(kVideoTypeWeb, i);
        const std::string file =
            Encode("web" + std::to_string(i) + ".mp4", params, params.FrameW, params.FrameH);
        ExpectStreams(file, params, params.FrameW, params.FrameH, "web " + std::to_string(i));
    }
}

TEST_F(EncodeFormatsTest, DvdFormatsGiveProgramStreamsThatDvdauthorAccepts) {
    if (!fs::exists("/usr/bin/dvdauthor"))
        GTEST_SKIP() << "dvdauthor is not installed";
    TVideoOldFormats formats(0);
    // Takes entries 0 and 3, the first of each group of three.
    for (int i = 0; i < 6; i += 3) {
        const TVideoOutputOptions params = formats.GetPresets(kVideoTypeDVD, i);
        const bool ntsc = params.OO.NormType == ntNTSC;
        const std::string file =
            Encode("dvd" + std::to_string(i) + ".mpg", params, params.FrameW, params.FrameH);
        ExpectStreams(file, params, 720, ntsc ? 480 : 576, "dvd " + std::to_string(i));
        EXPECT_EQ(probeFile(file).format, "mpeg");
        const std::string disc = Path("disc" + std::to_string(i));
        const std::string env = std::string("VIDEO_FORMAT=") + (ntsc ? "NTSC" : "PAL");
        // The first dvdauthor call adds the title and the second, with -T, writes the table of
        // contents for the disc, so the order matters. The second appends to the log to keep the
        // output of the first. The quotes keep paths with spaces in one piece.
        const std::string title =
            env + " dvdauthor -o '" + disc + "' -t '" + file + "' >'" + disc + ".log' 2>&1";
        const std::string toc = env + " dvdauthor -o '" + disc + "' -T >>'" + disc + ".log' 2>&1";
        EXPECT_EQ(std::system(title.c_str()), 0) << "dvdauthor refused " << file;
        EXPECT_EQ(std::system(toc.c_str()), 0);
        EXPECT_TRUE(fs::exists(disc + "/VIDEO_TS/VTS_01_1.VOB"));
    }
}

TEST_F(EncodeFormatsTest, WithoutSoundThereIsOnlyAPictureStream) {
    TVideoOldFormats formats(2);
    const TVideoOutputOptions params = formats.GetPresets(kVideoTypeWeb, 0);
    // The frames need not have the size of the preset; only the kinds of streams are checked here.
    const std::string file = Encode("silent.mp4", params, 200, 100, false);
    const ProbeResult r = probeFile(file);
    ASSERT_EQ(r.video.size(), 1u);
    EXPECT_TRUE(r.audio.empty());
}

TEST_F(EncodeFormatsTest, FailuresAreReportedAndNeverBlockTheRenderer) {
    TImage2Avi encoder;
    TVideoOutputOptions params;
    params.OO.VideoCodec = "no-such-codec";
    params.OO.FrameSize = "64x48";
    params.FPS = "25";
    // The unknown codec does not make StartConvert fail. The error shows later, when AddImage
    // refuses a frame and Stop returns false.
    ASSERT_TRUE(encoder.StartConvert(Path("x.mp4"), {}, 1000, params));
    TBitmap32 bitmap;
    bitmap.SetSize(64, 48);
    int taken = 0;
    // The limit of 100 ends the loop even if no frame is refused, and the check below then fails
    // instead of hanging.
    while (taken < 100 && encoder.AddImage(bitmap))
        ++taken;
    EXPECT_LT(taken, 100);
    EXPECT_FALSE(encoder.Stop());
    EXPECT_NE(encoder.LastError().find("no-such-codec"), std::string::npos);
    EXPECT_FALSE(encoder.Stop()); // twice: nothing more happens

    TImage2Avi missingSound;
    TVideoOldFormats formats(2);
    // A missing sound file is also accepted at the start and reported only later, with its name in
    // the error text.
    ASSERT_TRUE(missingSound.StartConvert(Path("y.mp4"), {{Path("none.wav"), 1000, 0, 1000, 0}},
                                          1000, formats.GetPresets(kVideoTypeWeb, 0)));
    // This loop has no limit of its own and ends only once AddImage refuses a frame because of the
    // sound.
    while (missingSound.AddImage(bitmap))
        ;
    EXPECT_FALSE(missingSound.Stop());
    EXPECT_NE(missingSound.LastError().find("none.wav"), std::string::npos);
}
