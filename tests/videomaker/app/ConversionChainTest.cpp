// The conversion chain without a window: a show built in memory becomes a video with its sound;
// missing files, a failing encoder and a cancel end with the right outcome and no partial files.

#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGL.h"
#include "videomaker/app/QlvRules.h"
#include "videomaker/app/ZelAviConverter.h"

#include "tests/support/ScratchFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <GL/gl.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <fstream>

namespace {

QCoreApplication &App() {
    static int argc = 1;
    static char name[] = "tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// 16-bit stereo 44100 Hz sine.
void WriteWav(const std::string &Path, double Seconds) {
    const int frames = static_cast<int>(Seconds * 44100);
    std::ofstream out(Path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    out << "RIFF";
    u32(36 + frames * 4);
    out << "WAVEfmt ";
    u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
    out << "data";
    u32(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(12000 * std::sin(i * 2 * M_PI * 440 / 44100));
        u16(static_cast<uint16_t>(s)), u16(static_cast<uint16_t>(s));
    }
}

struct TProbe {
    int width = 0, height = 0;
    double fps = 0, duration = 0;
    int64_t frames = 0;
    bool audio = false;
};

TProbe Probe(const std::string &File) {
    TProbe p;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, File.c_str(), nullptr, nullptr) < 0)
        return p;
    avformat_find_stream_info(ctx, nullptr);
    p.duration = double(ctx->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            p.audio = true;
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        p.width = s->codecpar->width;
        p.height = s->codecpar->height;
        p.fps = av_q2d(s->avg_frame_rate);
        AVPacket *packet = av_packet_alloc();
        av_seek_frame(ctx, -1, 0, AVSEEK_FLAG_BACKWARD);
        while (av_read_frame(ctx, packet) >= 0) {
            if (packet->stream_index == int(i))
                ++p.frames;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&ctx);
    return p;
}

class TRecordingHost : public TConvertHost {
public:
    bool ContinueWithMissingFiles(const std::string &ListText) override {
        Asked = ListText;
        return Answer;
    }
    void ConvertFinished(const TConvertResult &R) override {
        Result = R;
        Done = true;
    }
    bool Answer = true;
    std::string Asked;
    bool Done = false;
    TConvertResult Result;
};

class ConversionChain : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        App();
        try {
            renderer.CreateOpenGL();
        } catch (const std::exception &e) {
            GTEST_SKIP() << e.what();
        }
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
        SlideContainer->SetAspect(2);
    }
    void TearDown() override {
        converter.reset();
        renderer.DestroyOpenGL();
        SlideContainer.reset();
        ScratchFolderTest::TearDown();
    }

    std::string Photo(const std::string &Name, QColor Color) {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Color);
        image.save(QString::fromStdString(path(Name)));
        return path(Name);
    }
    void AddSlide(const std::string &PhotoFile) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 1;
        slide->mAnimationLength = 0;
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({0, 0, 0});
        background->createGeometry(true);
        slide->Add(std::move(background));
        auto photo = std::make_unique<TLayerImage>();
        photo->loadImage(PhotoFile, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
        photo->createGeometry(true);
        slide->Add(std::move(photo));
        slide->AddRef(0);
        SlideContainer->AddSlide(std::move(slide));
        SlideContainer->updateSlideTime();
    }
    TConvertJob Job(const std::string &Output) {
        TConvertJob job;
        job.OutputFile = Output;
        job.Params.FrameW = 96;
        job.Params.FrameH = 54;
        job.Params.FPS = "10";
        job.Params.OO.FrameSize = "96x54";
        job.Params.OO.FrameRate = "10";
        job.Params.OO.VideoCodec = "libx264";
        job.Params.OO.AudioCodec = "aac";
        job.Params.OO.AudioChannels = 2;
        job.Params.OO.AudioSampleRate = 44100;
        job.Params.OO.AudioBitrate = 128000;
        job.Params.OO.VideoBitrate = 500000;
        job.SoundShow.TotalTime = SlideContainer->mAllTime;
        return job;
    }
    void Run(TConvertJob Job, int CancelAfterFrames = -1) {
        converter = std::make_unique<TZelAviConverter>(renderer, encoder, host);
        converter->EndConvertDelayMs = 10;
        converter->Start(std::move(Job));
        QElapsedTimer clock;
        clock.start();
        while (!host.Done && clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (CancelAfterFrames >= 0 && renderer.FramesRendered() >= CancelAfterFrames)
                converter->Cancel();
        }
        ASSERT_TRUE(host.Done);
    }

    TActionsOpenGL renderer;
    TImage2Avi encoder;
    TRecordingHost host;
    std::unique_ptr<TZelAviConverter> converter;
};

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
    const TProbe p = Probe(path("out/show.mp4"));
    EXPECT_EQ(p.width, 96);
    EXPECT_EQ(p.height, 54);
    EXPECT_NEAR(p.fps, 10, 0.01);
    EXPECT_NEAR(p.frames, 30, 1);
    EXPECT_NEAR(p.duration, 3, 0.2);
    EXPECT_TRUE(p.audio);
    // Only the video is left: the sound file and the overlay are gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "out"), {}), 1);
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

} // namespace
