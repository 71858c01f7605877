// The conversion chain without a window: a show built in memory, or saved and read back as a
// project (with a transition, a text, a logo and faded music), becomes a video with its sound
// whose frames show the right slides and whose loudness follows the fades; missing files, a
// failing encoder and a cancel end with the right outcome and no partial files; broken projects
// are refused.

#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/ZelOpenGLLayers.h"
#include "layers/logo/LogoLayers.h"
#include "layers/logo/WatermarkText.h"
#include "platform/imaging/Imaging.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGLExport.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/app/QlvRules.h"
#include "videomaker/app/ZelAviConverter.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/videomaker/app/ChainFixture.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

namespace {

// The middle of each second of a 10 fps video shows that second's photo: red, green, blue.
void ExpectRedGreenBlueSeconds(const std::string &Video) {
    const struct {
        int frame;
        QColor colour;
    } samples[] = {{5, Qt::red}, {15, Qt::green}, {25, Qt::blue}};
    for (const auto &s : samples) {
        SCOPED_TRACE(s.frame);
        const QColor c = CentreOfFrame(Video, s.frame);
        EXPECT_NEAR(c.red(), s.colour.red(), 40);
        EXPECT_NEAR(c.green(), s.colour.green(), 40);
        EXPECT_NEAR(c.blue(), s.colour.blue(), 40);
    }
}

TEST_F(ConversionChain, PhotoShowWithMusicBecomesAnMp4) {
    AddSlide(Photo("red.png", Qt::red));
    AddSlide(Photo("green.png", Qt::green));
    AddSlide(Photo("blue.png", Qt::blue));
    WriteWav(path("music.wav"), 5);
    TConvertJob job = Job(path("out/show.mp4"));
    std::filesystem::create_directories(folder / "out");
    job.Music.Tracks.push_back({path("music.wav"), 0, 5000, 0});
    job.MediaSources = {path("red.png"), path("music.wav")};
    Run(std::move(job));
    ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
    EXPECT_EQ(host.Asked, "");
    // The page's lines run one after the other: files, sound, pictures.
    using L = TLineState;
    const std::vector<std::pair<int, TLineState>> lines = {{1, L::Running}, {1, L::Done},
                                                           {2, L::Running}, {2, L::Done},
                                                           {3, L::Running}, {3, L::Done}};
    EXPECT_EQ(host.Lines, lines);
    const TProbe p = Probe(path("out/show.mp4"));
    EXPECT_EQ(p.width, 96);
    EXPECT_EQ(p.height, 54);
    EXPECT_NEAR(p.fps, 10, 0.01);
    EXPECT_NEAR(p.frames, 30, 1);
    EXPECT_NEAR(p.duration, 3, 0.2);
    EXPECT_TRUE(p.audio);
    ExpectRedGreenBlueSeconds(path("out/show.mp4"));
    // Only the video is left: the sound file and the overlay are gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "out"), {}), 1);
}

// Red over blue in the middle (where a photo slide's picture lies), so that a picture turned
// upside down shows.
bool RedOverBlue(const QImage &Frame) {
    if (Frame.isNull())
        return false;
    const QColor top = Frame.pixelColor(Frame.width() / 2, Frame.height() / 2 - 4);
    const QColor bottom = Frame.pixelColor(Frame.width() / 2, Frame.height() / 2 + 4);
    return top.red() > 180 && top.blue() < 80 && bottom.blue() > 180 && bottom.red() < 80;
}

QImage RedOverBlueImage(int Width, int Height) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < Height / 2; ++y)
        for (int x = 0; x < Width; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

TEST_F(ConversionChain, FramesAndThePosterKeepTheirTopAtTheTop) {
    const std::string photo = path("two.png");
    RedOverBlueImage(64, 36).save(QString::fromStdString(photo));
    AddSlide(photo);
    Run(Job(path("show.mp4")));
    ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
    EXPECT_TRUE(RedOverBlue(FrameOfVideo(path("show.mp4"), 5)));
    const TBitmap32 poster = renderer.PreviewForFLV();
    ASSERT_FALSE(poster.Empty());
    const TColor32 top = poster.Pixel(poster.Width() / 2, poster.Height() / 2 - 4);
    const TColor32 bottom = poster.Pixel(poster.Width() / 2, poster.Height() / 2 + 4);
    EXPECT_GT(RedComponent(top), 180);
    EXPECT_GT(BlueComponent(bottom), 180);
}

// Frames handed over as read back (bottom row first) and frames handed over top row first give
// the same video, with an overlay or without.
class FrameEncoder : public ScratchFolderTest {};

TEST_F(FrameEncoder, BothRowOrdersGiveTheSameVideo) {
    const QImage image = RedOverBlueImage(96, 54).convertToFormat(QImage::Format_ARGB32);
    TBitmap32 topDown(96, 54), bottomUp(96, 54);
    for (int y = 0; y < 54; ++y) {
        std::copy_n(reinterpret_cast<const TColor32 *>(image.constScanLine(y)), 96,
                    topDown.ScanLine(y));
        std::copy_n(reinterpret_cast<const TColor32 *>(image.constScanLine(y)), 96,
                    bottomUp.ScanLine(53 - y));
    }
    TBitmap32 clear(96, 54);
    clear.Clear(0x00FFFFFF);
    const std::string overlay = path("overlay.png");
    platform::imaging::writeFileAtomically(overlay, platform::imaging::encodePng(clear));
    TVideoOutputOptions params;
    params.FrameW = 96;
    params.FrameH = 54;
    params.FPS = params.OO.FrameRate = "10";
    params.OO.FrameSize = "96x54";
    params.OO.VideoCodec = "libx264";
    params.OO.DisableAudio = true;
    for (const bool withOverlay : {false, true})
        for (const bool readBack : {false, true}) {
            SCOPED_TRACE(std::string(withOverlay ? "overlay, " : "") +
                         (readBack ? "bottom row first" : "top row first"));
            const std::string video = path("v.mp4");
            TImage2Avi encoder;
            if (withOverlay)
                encoder.SetWatermarkFile(overlay);
            ASSERT_TRUE(encoder.StartConvert(video, {}, 500, params)) << encoder.LastError();
            for (int i = 0; i < 5; ++i)
                ASSERT_TRUE(encoder.AddImage(readBack ? bottomUp : topDown, readBack));
            ASSERT_TRUE(encoder.Stop()) << encoder.LastError();
            EXPECT_TRUE(RedOverBlue(FrameOfVideo(video, 2)));
        }
}

// The renderer hands its frames over without a copy and at once draws the next one into the
// picture it gets back: every frame of the video still shows its own picture, in order.
TEST_F(FrameEncoder, TakenFramesKeepTheirPicturesWhileTheRendererDrawsOn) {
    const TColor32 colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    constexpr int Frames = 12;
    TVideoOutputOptions params;
    params.FrameW = 96;
    params.FrameH = 54;
    params.FPS = params.OO.FrameRate = "10";
    params.OO.FrameSize = "96x54";
    params.OO.VideoCodec = "libx264";
    params.OO.DisableAudio = true;
    const std::string video = path("taken.mp4");
    TImage2Avi encoder;
    ASSERT_TRUE(encoder.StartConvert(video, {}, Frames * 100, params)) << encoder.LastError();
    TBitmap32 canvas(96, 54);
    for (int i = 0; i < Frames; ++i) {
        canvas.SetSize(96, 54); // what a read-back does with whatever picture it was left
        canvas.Clear(colours[i % 4]);
        ASSERT_TRUE(encoder.TakeImage(canvas, true));
    }
    canvas.Clear(0xFF000000); // a frame drawn after the last: must reach no frame of the video
    ASSERT_TRUE(encoder.Stop()) << encoder.LastError();
    for (int i = 0; i < Frames; ++i) {
        SCOPED_TRACE(i);
        const QImage frame = FrameOfVideo(video, i);
        ASSERT_FALSE(frame.isNull());
        const QColor got = frame.pixelColor(48, 27);
        const TColor32 want = colours[i % 4];
        EXPECT_NEAR(got.red(), RedComponent(want), 24);
        EXPECT_NEAR(got.green(), GreenComponent(want), 24);
        EXPECT_NEAR(got.blue(), BlueComponent(want), 24);
    }
}

// The video stream's packet times, in frames, and its frame rate.
std::pair<std::vector<int64_t>, AVRational> PacketFrames(const std::string &File) {
    std::vector<int64_t> frames;
    AVRational rate{0, 1};
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, File.c_str(), nullptr, nullptr) < 0)
        return {frames, rate};
    avformat_find_stream_info(ctx, nullptr);
    const int stream = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream >= 0) {
        const AVStream *s = ctx->streams[stream];
        rate = s->r_frame_rate;
        AVPacket *packet = av_packet_alloc();
        while (av_read_frame(ctx, packet) >= 0) {
            if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE)
                frames.push_back(av_rescale_q(packet->pts, s->time_base, av_inv_q(rate)));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&ctx);
    return {frames, rate};
}

// AVIs with MP3 sound used to skip their second frame's time (0, 2, 3 ...), and "23.97" made
// 23 frames a second: each output's pictures run one frame apart from 0 at the chosen rate.
TEST_F(ConversionChain, FramesRunOneApartAtTheChosenRate) {
    AddSlide(Photo("red.png", Qt::red));
    AddSlide(Photo("green.png", Qt::green));
    const struct {
        const char *Name, *File, *Codec, *Tag, *Audio, *Rate;
        AVRational Expected;
    } cases[] = {
        {"XviD", "xvid.avi", "libxvid", "", "libmp3lame", "25", {25, 1}},
        {"DivX", "divx.avi", "mpeg4", "DIVX", "libmp3lame", "25", {25, 1}},
        {"TV", "tv.avi", "mpeg4", "", "ac3", "25", {25, 1}},
        {"23.97", "film.mp4", "libx264", "", "aac", "23.97", {24000, 1001}},
        {"59.94", "sport.mp4", "libx264", "", "aac", "59.94", {60000, 1001}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TConvertJob job = Job(path(c.File));
        job.Params.FPS = job.Params.OO.FrameRate = c.Rate;
        job.Params.OO.FileExt = std::filesystem::path(c.File).extension().string().substr(1);
        job.Params.OO.VideoCodec = c.Codec;
        job.Params.OO.VideoTag = c.Tag;
        job.Params.OO.AudioCodec = c.Audio;
        host = TRecordingHost();
        Run(std::move(job));
        ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
        const auto [frames, rate] = PacketFrames(path(c.File));
        EXPECT_EQ(rate.num, c.Expected.num);
        EXPECT_EQ(rate.den, c.Expected.den);
        const int64_t count = converter->MaxFrameCount();
        ASSERT_EQ(int64_t(frames.size()), count);
        std::vector<int64_t> sorted = frames; // in the order shown
        std::sort(sorted.begin(), sorted.end());
        for (int64_t i = 0; i < count; ++i)
            ASSERT_EQ(sorted[size_t(i)], i);
    }
}

// Silence with a 60 ms beep of 1 kHz at the start of every whole second but the first.
void WriteBeeps(const std::string &File, double Seconds) {
    WriteWavOf(File, Seconds, [](int i) {
        const int inSecond = i % 44100;
        const bool beep = i >= 44100 && inSecond < 44100 * 60 / 1000;
        return static_cast<int16_t>(beep ? 16000 * std::sin(inSecond * 2 * M_PI * 1000 / 44100)
                                         : 0);
    });
}

// Where the beep near Second starts in the sound, in seconds: the first sample loud beyond a
// third of the beep's peak.
double BeepStart(const std::vector<float> &Sound, int Rate, double Second) {
    const size_t from = size_t((Second - 0.2) * Rate), to = size_t((Second + 0.2) * Rate);
    float peak = 0;
    for (size_t i = from; i < std::min(to, Sound.size()); ++i)
        peak = std::max(peak, std::abs(Sound[i]));
    for (size_t i = from; i < std::min(to, Sound.size()); ++i)
        if (std::abs(Sound[i]) > peak / 3)
            return double(i) / Rate;
    return -1;
}

// The beeps are heard when their second's slide is shown, whatever the container; and the
// pictures say that their pixels are square.
TEST_F(ConversionChain, BeepsKeepTimeWithTheSlidesAndPixelsAreSquare) {
    AddSlide(Photo("red.png", Qt::red));
    AddSlide(Photo("green.png", Qt::green));
    AddSlide(Photo("blue.png", Qt::blue));
    WriteBeeps(path("beeps.wav"), 3);
    // Sound is measured from its first decoded sample, where players start it in AVI and where
    // an MP4's edit list starts it; a Matroska player goes by the packets' times instead.
    const struct {
        const char *File, *Codec, *Tag, *Audio;
        bool SoundFromFirstSample;
    } cases[] = {
        {"xvid.avi", "libxvid", "", "libmp3lame", true},
        {"divx.avi", "mpeg4", "DIVX", "libmp3lame", true},
        {"h264.avi", "libx264", "", "libmp3lame", true},
        {"h264.mkv", "libx264", "", "libmp3lame", false},
        {"phone.mp4", "libx264", "", "aac", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        RunWithMusic(path(c.File), path("beeps.wav"), 3000, [&](TConvertJob &job) {
            job.Params.OO.VideoCodec = c.Codec;
            job.Params.OO.VideoTag = c.Tag;
            job.Params.OO.AudioCodec = c.Audio;
        });
        ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
        int rate = 0;
        const std::vector<float> sound = AudioOfVideo(path(c.File), rate);
        ASSERT_GT(rate, 0);
        for (const double second : {1.0, 2.0})
            if (c.SoundFromFirstSample) {
                EXPECT_NEAR(BeepStart(sound, rate, second), second, 0.005) << second;
            }
        AVRational pixel{0, 1};
        DecodeStream(path(c.File), AVMEDIA_TYPE_VIDEO,
                     [&](const AVCodecContext &, const AVFrame &f) {
                         pixel = f.sample_aspect_ratio;
                         return false;
                     });
        EXPECT_EQ(pixel.num, 1);
        EXPECT_EQ(pixel.den, 1);
    }
}

// A WMV's sound is where the same beeps encoded straight into WMA put it: the soundtrack's
// temporary file adds no shift of its own.
TEST_F(ConversionChain, WmvSoundKeepsTheTimeOfADirectEncode) {
    AddSlide(Photo("red.png", Qt::red));
    AddSlide(Photo("green.png", Qt::green));
    AddSlide(Photo("blue.png", Qt::blue));
    WriteBeeps(path("beeps.wav"), 3);
    TOutputOptions sound;
    sound.AudioCodec = "wmav2";
    sound.AudioChannels = 2;
    sound.AudioSampleRate = 44100;
    sound.AudioBitrate = 128000;
    platform::media::EncodeJob direct;
    direct.outputFile = path("direct.wma");
    direct.options = ToEncoderOptions(sound);
    direct.options.disableVideo = true;
    direct.audioFiles = {path("beeps.wav")};
    platform::media::encodeMedia(direct, nullptr);
    int directRate = 0;
    const std::vector<float> directSound = AudioOfVideo(path("direct.wma"), directRate);
    ASSERT_GT(directRate, 0);
    for (const char *codec : {"wmv2", "wmv1"}) {
        SCOPED_TRACE(codec);
        RunWithMusic(path(std::string(codec) + ".wmv"), path("beeps.wav"), 3000,
                     [&](TConvertJob &job) {
                         job.Params.OO.VideoCodec = codec;
                         job.Params.OO.AudioCodec = "wmav2";
                     });
        ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
        int rate = 0;
        const std::vector<float> made = AudioOfVideo(path(std::string(codec) + ".wmv"), rate);
        ASSERT_EQ(rate, directRate);
        for (const double second : {1.0, 2.0})
            EXPECT_NEAR(BeepStart(made, rate, second), BeepStart(directSound, rate, second), 0.003)
                << second;
    }
}

// The time stamp of the first frame of the file's best stream of Type, in seconds.
double FirstFrameTime(const std::string &File, AVMediaType Type) {
    AVRational base{0, 1};
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, File.c_str(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(ctx, nullptr);
    if (const int stream = av_find_best_stream(ctx, Type, -1, -1, nullptr, 0); stream >= 0)
        base = ctx->streams[stream]->time_base;
    avformat_close_input(&ctx);
    double first = -1;
    DecodeStream(File, Type, [&](const AVCodecContext &, const AVFrame &frame) {
        first = double(frame.best_effort_timestamp) * av_q2d(base);
        return false;
    });
    return first;
}

// Each container and sound codec: the beeps are heard at their whole seconds counted from the
// first picture, as a player times them by the stamps of both streams (a raw MP2 or AC3 sound
// file in between put the beeps 10 or 5 ms late).
TEST_F(ConversionChain, BeepsAreHeardAtTheirSecondsInEveryContainer) {
    AddSlide(Photo("red.png", Qt::red));
    AddSlide(Photo("green.png", Qt::green));
    AddSlide(Photo("blue.png", Qt::blue));
    WriteBeeps(path("beeps.wav"), 3);
    const struct {
        const char *File, *Video, *Audio, *Rate;
        int SampleRate;
    } cases[] = {
        {"show.mp4", "libx264", "aac", "10", 44100},
        {"show.avi", "libxvid", "libmp3lame", "10", 44100},
        {"show.wmv", "wmv2", "wmav2", "10", 44100},
        {"mp2.mpg", "mpeg2video", "mp2", "25", 48000},
        {"ac3.mpg", "mpeg2video", "ac3", "25", 48000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        RunWithMusic(path(c.File), path("beeps.wav"), 3000, [&](TConvertJob &job) {
            job.Params.FPS = job.Params.OO.FrameRate = c.Rate;
            job.Params.OO.VideoCodec = c.Video;
            job.Params.OO.AudioCodec = c.Audio;
            job.Params.OO.AudioSampleRate = c.SampleRate;
        });
        ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
        int rate = 0;
        const std::vector<float> sound = AudioOfVideo(path(c.File), rate);
        ASSERT_GT(rate, 0);
        const double soundStart = FirstFrameTime(path(c.File), AVMEDIA_TYPE_AUDIO) -
                                  FirstFrameTime(path(c.File), AVMEDIA_TYPE_VIDEO);
        for (const double second : {1.0, 2.0})
            EXPECT_NEAR(soundStart + BeepStart(sound, rate, second - soundStart), second, 0.003)
                << second;
    }
}

TEST_F(ConversionChain, MissingPhotoAnsweredNoStopsWithoutOutput) {
    AddSlide(Photo("red.png", Qt::red));
    host.Answer = false;
    TConvertJob job = Job(path("show.mp4"));
    job.MediaSources = {path("red.png"), path("Gone.JPG")};
    Run(std::move(job));
    EXPECT_EQ(host.Result.Outcome, TConvertOutcome::Stopped);
    EXPECT_EQ(host.Asked, path("Gone.JPG"));
    EXPECT_FALSE(std::filesystem::exists(path("show.mp4")));
}

TEST_F(ConversionChain, UnwritableFolderFailsWithItsCause) {
    AddSlide(Photo("red.png", Qt::red));
    TConvertJob job = Job(path("no-such-folder/show.mp4"));
    Run(std::move(job));
    EXPECT_EQ(host.Result.Outcome, TConvertOutcome::Failed);
    EXPECT_FALSE(host.Result.Error.empty());
    EXPECT_EQ(entryCount(), 1u); // the photo alone
}

TEST_F(ConversionChain, CancelInMidConversionLeavesNoFiles) {
    for (int i = 0; i < 3; ++i)
        AddSlide(Photo("p" + std::to_string(i) + ".png", Qt::yellow));
    WriteWav(path("music.wav"), 3);
    std::filesystem::create_directories(folder / "out");
    TConvertJob job = Job(path("out/show.mp4"));
    job.Music.Tracks.push_back({path("music.wav"), 0, 3000, 0});
    Run(std::move(job), 5);
    EXPECT_EQ(host.Result.Outcome, TConvertOutcome::Stopped);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "out"), {}), 0);
}

TEST_F(ConversionChain, SavedShowBecomesAVideoWithTheRightSlides) {
    const std::string project = SaveProject();
    TLoadedProject loaded;
    std::string error;
    ASSERT_TRUE(LoadQlvProject(project, loaded, error)) << error;
    EXPECT_EQ(loaded.ProjectName, "Show");
    EXPECT_EQ(loaded.AspectType, 2);
    ASSERT_EQ(SlideContainer->Count(), 3);
    ASSERT_EQ(loaded.ShowPart.Music.Tracks.size(), 1u);
    EXPECT_EQ(loaded.ShowPart.Music.Tracks[0].CutEnd, 5000);
    EXPECT_NEAR(loaded.ShowPart.SoundShow.TotalTime, 3, 0.01);
    const auto &media = loaded.ShowPart.MediaSources;
    EXPECT_NE(std::find(media.begin(), media.end(), path("music.wav")), media.end());

    TConvertJob job = Job(path("show.mp4"));
    job.Music = loaded.ShowPart.Music;
    job.SoundShow = loaded.ShowPart.SoundShow;
    job.MediaSources = loaded.ShowPart.MediaSources;
    Run(std::move(job));
    ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
    const TProbe p = Probe(path("show.mp4"));
    EXPECT_EQ(p.width, 96);
    EXPECT_EQ(p.height, 54);
    EXPECT_NEAR(p.frames, 30, 1);
    EXPECT_TRUE(p.audio);
    ExpectRedGreenBlueSeconds(path("show.mp4"));
}

// The share of the pixels in the middle of a frame (where the photos lie) that Test accepts.
template <class Test> double ShareOfMiddle(const QImage &Frame, Test test) {
    const int cx = Frame.width() / 2, cy = Frame.height() / 2;
    int passed = 0, all = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 12; x <= cx + 12; ++x, ++all)
            passed += test(Frame.pixelColor(x, y)) ? 1 : 0;
    return double(passed) / all;
}

// Three two-second photo slides, a cross-fade from the first into the second, a white text on
// the second, a magenta logo in the top left corner and a 440 Hz track with one-second fades,
// saved with the slides' preview pictures.
class FullShow : public ConversionChain {
protected:
    static constexpr int W = 160, H = 90;

    std::string SaveFullProject() {
        const std::pair<const char *, Qt::GlobalColor> photos[] = {
            {"red.png", Qt::red}, {"green.png", Qt::green}, {"blue.png", Qt::blue}};
        for (const auto &[name, colour] : photos) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 2;
            slide->mAnimationLength = 0;
            slide->PreviewBitmap32 = TBitmap32(16, 9, 0xFF808080);
            auto photo = std::make_unique<TZelLayerImage>();
            QImage picture(256, 144, QImage::Format_RGB32);
            picture.fill(colour);
            picture.save(QString::fromStdString(path(name)));
            photo->EffectsAndCropData.FileName = path(name);
            photo->UpdateTexture(SlideContainer.get(), true, false);
            slide->Add(std::move(photo));
            SlideContainer->AddSlide(std::move(slide));
        }
        SlideContainer->GetItems(0)->mAnimation = saAlphaNew;
        SlideContainer->SetSlideLengths(*SlideContainer->GetItems(0), 2, 0.5);
        auto text = std::make_unique<TZelLayerText>();
        text->TextData.SetFontName("DejaVu Sans");
        text->TextData.SetText("WWW");
        text->TextData.SetFillSolid(0xFFFFFFFF);
        text->UpdateTexture(SlideContainer.get(), false);
        SlideContainer->GetItems(1)->Add(std::move(text));

        WriteWav(path("music.wav"), 8);
        TTrackList music, voice;
        music.Volume = 100;
        music.FadersEnabled = true;
        music.FadersStart = music.FadersEnd = 1000;
        auto track = std::make_unique<TMusicTrack>(&music);
        track->FileName = path("music.wav");
        track->Duration = track->CutEnd = 8000;
        music.AddTrack(std::move(track));

        TLogoCanvas logo;
        logo.Bitmap.SetSize(W, H);
        auto *square = logo.Add<TImageLayer>();
        WritePhoto(path("logo.png"), Qt::magenta);
        square->SetFileName(path("logo.png"));
        square->Location = {0, 0, 24, 24};
        square->RepaintBitmap();
        square->Location = {0, 0, 24, 24};
        TSlideShowSettings settings;
        settings.WatermarkData = SaveWatermarkLayers(logo);

        TShowWriteOptions options;
        options.MusicTracks = &music;
        options.VoiceTracks = &voice;
        options.Settings = &settings;
        options.WithPreviews = true;
        options.EmbedFiles = false;
        const TDocumentResult saved = SaveSlideShowToFile(path("Full.qlvp"), options);
        EXPECT_TRUE(saved.Ok) << saved.Error;
        SlideContainer->Clear();
        return path("Full.qlvp");
    }

    TConvertJob LoadedJob(const std::string &Output) {
        TLoadedProject loaded;
        std::string error;
        EXPECT_TRUE(LoadQlvProject(SaveFullProject(), loaded, error)) << error;
        TConvertJob job = Job(Output);
        job.Params.FrameW = W;
        job.Params.FrameH = H;
        job.Params.OO.FrameSize = std::to_string(W) + "x" + std::to_string(H);
        job.Music = loaded.ShowPart.Music;
        job.Voice = loaded.ShowPart.Voice;
        job.SoundShow = loaded.ShowPart.SoundShow;
        job.MediaSources = loaded.ShowPart.MediaSources;
        job.WatermarkData = loaded.ShowPart.WatermarkData;
        return job;
    }
};

TEST_F(FullShow, LoadingSkipsThePreviewPicturesAndKeepsTheRest) {
    TConvertJob job = LoadedJob(path("unused.mp4"));
    ASSERT_EQ(SlideContainer->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SlideContainer->GetItems(i)->PreviewBitmap32.Empty());
        EXPECT_NEAR(SlideContainer->GetItems(i)->mTimeLength, 2, 1e-9);
    }
    EXPECT_EQ(SlideContainer->GetItems(0)->mAnimation, saAlphaNew);
    EXPECT_EQ(SlideContainer->GetItems(1)->Count(), 2); // the photo and the text
    ASSERT_EQ(job.Music.Tracks.size(), 1u);
    EXPECT_EQ(job.Music.Volume, 100);
    EXPECT_EQ(job.Music.FadersStart, 1000);
    EXPECT_FALSE(job.WatermarkData.empty());
}

TEST_F(FullShow, BecomesAnMp4WithTheRightFramesAndFadedSound) {
    TConvertJob job = LoadedJob(path("out/full.mp4"));
    const double length = SlideContainer->mAllTime;
    double begins[3];
    for (int i = 0; i < 3; ++i)
        begins[i] = SlideContainer->GetItems(i)->mBeginTime;
    std::filesystem::create_directories(folder / "out");
    Run(std::move(job));
    ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
    const std::string video = path("out/full.mp4");
    const TProbe p = Probe(video);
    EXPECT_EQ(p.width, W);
    EXPECT_EQ(p.height, H);
    EXPECT_NEAR(p.fps, 10, 0.01);
    EXPECT_NEAR(p.frames, std::llround(length * 10), 1);
    EXPECT_NEAR(p.duration, length, 0.2);
    ASSERT_TRUE(p.audio);

    // Each slide's own second after its transition: its photo in the middle, the logo in its
    // corner, and the text over the photo of the second slide only.
    const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage frame = FrameOfVideo(video, int((begins[i] + 1.2) * 10));
        ASSERT_FALSE(frame.isNull());
        const QColor wanted(colours[i]);
        const double photo = ShareOfMiddle(frame, [&](const QColor &c) {
            return std::abs(c.red() - wanted.red()) < 60 &&
                   std::abs(c.green() - wanted.green()) < 60 &&
                   std::abs(c.blue() - wanted.blue()) < 60;
        });
        if (i == 1) {
            EXPECT_GT(photo, 0.25); // the text covers much of it
            EXPECT_LT(photo, 0.9);
        } else {
            EXPECT_GT(photo, 0.98);
        }
        const QColor logo = frame.pixelColor(4, 4);
        EXPECT_GT(logo.red(), 200);
        EXPECT_LT(logo.green(), 60);
        EXPECT_GT(logo.blue(), 200);
    }
    // The cross-fade: some frame between the first two slides shows both photos mixed.
    double mixed = 0;
    for (int f = int(begins[1] * 10) - 6; f <= int(begins[1] * 10) + 6; ++f) {
        const QImage frame = FrameOfVideo(video, f);
        if (!frame.isNull())
            mixed = std::max(mixed, ShareOfMiddle(frame, [](const QColor &c) {
                                 return c.red() > 60 && c.red() < 200 && c.green() > 60 &&
                                        c.green() < 200;
                             }));
    }
    EXPECT_GT(mixed, 0.5);

    // The music rises over its first second and falls over its last.
    int rate = 0;
    const std::vector<float> sound = AudioOfVideo(video, rate);
    ASSERT_GT(rate, 0);
    const double full = RmsBetween(sound, rate, 2, 3);
    ASSERT_GT(full, 0.05);
    EXPECT_LT(RmsBetween(sound, rate, 0, 0.2) / full, 0.3);
    EXPECT_NEAR(RmsBetween(sound, rate, 0.4, 0.6) / full, 0.5, 0.15);
    EXPECT_NEAR(RmsBetween(sound, rate, length - 0.6, length - 0.4) / full, 0.5, 0.15);
    EXPECT_LT(RmsBetween(sound, rate, length - 0.2, length) / full, 0.3);
}

TEST_F(ConversionChain, BrokenAndMissingProjectsAreRefused) {
    std::ofstream(path("broken.qlvp")) << "not a project";
    for (const std::string &file : {path("broken.qlvp"), path("missing.qlvp")}) {
        SCOPED_TRACE(file);
        TLoadedProject loaded;
        std::string error;
        EXPECT_FALSE(LoadQlvProject(file, loaded, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(ConversionChain, StopDuringTheLoadGivesNoMessage) {
    const std::string project = SaveProject();
    std::atomic<bool> cancel{true};
    TLoadedProject loaded;
    std::string error;
    EXPECT_FALSE(LoadQlvProject(project, loaded, error, &cancel));
    EXPECT_EQ(error, "");
}

} // namespace
