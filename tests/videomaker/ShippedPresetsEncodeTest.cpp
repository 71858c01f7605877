// Every preset of the shipped database encodes: the file probes with the preset's container,
// codecs and frame size. Three frames show all of that, so the test stays quick.
#include "core/ZelUtils.h"
#include "tests/platform/media/MediaProbe.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/PresetDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace media_test;

namespace {

// Several encoders write the same format, so the encoder named in a preset is translated to the
// codec name a probe reports. A name not in the table is expected back unchanged.
std::string ProbedVideo(const std::string &encoder) {
    static const std::map<std::string, std::string> names = {{"libx264", "h264"},
                                                             {"libxvid", "mpeg4"},
                                                             {"divx", "mpeg4"},
                                                             {"xvid", "mpeg4"},
                                                             {"flv", "flv1"},
                                                             {"h263p", "h263"},
                                                             {"wmv2", "wmv2"},
                                                             {"wmv1", "wmv1"},
                                                             {"mjpeg", "mjpeg"},
                                                             {"mpeg4", "mpeg4"},
                                                             {"h263", "h263"},
                                                             {"mpeg1video", "mpeg1video"},
                                                             {"mpeg2video", "mpeg2video"}};
    const auto it = names.find(encoder);
    return it == names.end() ? encoder : it->second;
}

// Presets asking for libopencore_amrnb are expected to come back as aac, so their sound is not
// compared with the name in the preset.
std::string ProbedAudio(const std::string &encoder) {
    static const std::map<std::string, std::string> names = {
        {"libfaac", "aac"}, {"libopencore_amrnb", "aac"}, {"libmp3lame", "mp3"}};
    const auto it = names.find(encoder);
    return it == names.end() ? encoder : it->second;
}

// A token of the demuxer name that reads each container back.
std::string Demuxer(const std::string &ext) {
    // The demuxer for the MP4 family reports one list of names for several extensions, so the test
    // searches for the token inside the reported format instead of comparing the whole text.
    static const std::map<std::string, std::string> names = {
        {"mp4", "mp4"}, {"mov", "mov"}, {"3gp", "3gp"},  {"3g2", "3g2"},   {"mkv", "matroska"},
        {"avi", "avi"}, {"flv", "flv"}, {"mpg", "mpeg"}, {"ts", "mpegts"}, {"wmv", "asf"}};
    const auto it = names.find(ext);
    return it == names.end() ? ext : it->second;
}

} // namespace

TEST(ShippedPresetsTest, EveryPresetEncodesToItsContainerCodecsAndSize) {
    // The level applies to the whole process and keeps encoder chatter below fatal errors out of
    // the test output.
    av_log_set_level(AV_LOG_FATAL);
    const fs::path dir =
        fs::temp_directory_path() / ("kalvaris-shipped-presets-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string tone = (dir / "tone.wav").string();
    std::vector<int> samples(44100 * 2);
    // One second of interleaved stereo. i / 2 gives both channels of a pair the same value, and
    // 0.06 radians a sample at 44100 Hz is a tone of about 421 Hz.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int>(4000 * std::sin(double(i / 2) * 0.06));
    writeWav(tone, 44100, 2, 16, samples);
    TDatabasePresets db;
    db.LoadFromPath(GetProgramDataFolder() + "Presets/", "");
    int encoded = 0;
    for (int s = 0; s < db.CountSections(); ++s)
        for (int g = 1; g <= db.CountGroups(s); ++g)
            for (int d = 0; d < db.GetGroup(s, g)->CountDevices(); ++d) {
                const TDevicePresets *device = db.GetGroup(s, g)->GetDevice(d);
                for (int p = 0; p < device->CountPresets(); ++p) {
                    TPreset preset;
                    // A copy is adjusted, because SetFrameSize may rewrite size, rate and bitrate
                    // and the loaded database should stay as shipped.
                    preset.CopyFrom(device->GetPreset(p));
                    // Comes before the options are copied into params, so that automatic presets
                    // are encoded with the values worked out for this show.
                    preset.SetFrameSize({640, 360}, 25);
                    TVideoOutputOptions params;
                    params.OO = preset.OO;
                    params.FPS = preset.OO.FrameRate;
                    const TFrameSizePoint size = ParseFrameSize(params.OO.FrameSize);
                    const std::string label = device->FullName + " #" + std::to_string(p);
                    ASSERT_GT(size.X, 0) << label;
                    const TFrameRateRational rate = OutputFrameRate(params);
                    const int frames = 3;
                    // The running counter keeps file names apart, since many presets share an
                    // extension.
                    const std::string file =
                        (dir / ("preset" + std::to_string(encoded) + "." + preset.OO.FileExt))
                            .string();
                    TImage2Avi encoder;
                    // The sound is cut to the length of the three frames: at 25/1 that is 3 * 1000
                    // * 1 / 25 = 120 ms. The division drops any fraction of a millisecond.
                    const int64_t ms = frames * 1000LL * rate.Den / rate.Num;
                    ASSERT_TRUE(encoder.StartConvert(file, {{tone, ms, 0, ms, 0}}, ms, params))
                        << label << ": " << encoder.LastError();
                    // The picture already has the preset's output size, so the probed width and
                    // height can be compared directly.
                    TBitmap32 frame(size.X, size.Y, 0xFF2040A0u);
                    // The call sits in the loop condition, so a refused frame ends the loop at
                    // once.
                    for (int i = 0; i < frames && encoder.AddImage(frame); ++i)
                        ;
                    ASSERT_TRUE(encoder.Stop()) << label << ": " << encoder.LastError();
                    const ProbeResult r = probeFile(file);
                    ASSERT_TRUE(r.ok) << label;
                    EXPECT_NE(r.format.find(Demuxer(preset.OO.FileExt)), std::string::npos)
                        << label << " " << r.format;
                    // Exactly one video stream is asserted before its first element is read, and
                    // the sound is handled the same way.
                    ASSERT_EQ(r.video.size(), 1u) << label;
                    EXPECT_EQ(r.video[0].codec, ProbedVideo(preset.OO.VideoCodec)) << label;
                    EXPECT_EQ(r.video[0].width, size.X) << label;
                    EXPECT_EQ(r.video[0].height, size.Y) << label;
                    ASSERT_EQ(r.audio.size(), 1u) << label;
                    EXPECT_EQ(r.audio[0].codec, ProbedAudio(preset.OO.AudioCodec)) << label;
                    ++encoded;
                    // Each file goes as soon as it is checked, so the folder does not grow with
                    // the number of presets.
                    fs::remove(file);
                }
            }
    // Guards against a database that loaded empty, in which case the loops would check nothing and
    // still pass.
    EXPECT_GT(encoded, 40);
    fs::remove_all(dir);
}
