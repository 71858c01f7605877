// The conversion chain without a window: a show built in memory, or saved and read back as a
// project, becomes a video with its sound whose frames show the right slides; missing files, a
// failing encoder and a cancel end with the right outcome and no partial files; broken projects
// are refused.

#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGL.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/app/QlvRules.h"
#include "videomaker/app/ZelAviConverter.h"

#include "tests/support/ScratchFolder.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>

namespace {

QCoreApplication &App() {
    static int argc = 1;
    static char name[] = "tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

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
        return WritePhoto(path(Name), Color);
    }
    void AddSlide(const std::string &PhotoFile) { AddPhotoSlide(PhotoFile); }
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

    // Three one-second slides and a five-second track, saved as a project.
    std::string SaveProject() {
        for (const auto &[name, colour] :
             {std::pair{"red.png", Qt::red}, std::pair{"green.png", Qt::green},
              std::pair{"blue.png", Qt::blue}}) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 1;
            slide->mAnimationLength = 0;
            auto photo = std::make_unique<TZelLayerImage>();
            photo->EffectsAndCropData.FileName = WritePhoto(path(name), colour);
            photo->UpdateTexture(SlideContainer.get(), true, false);
            slide->Add(std::move(photo));
            SlideContainer->AddSlide(std::move(slide));
        }
        SlideContainer->updateSlideTime();
        WriteWav(path("music.wav"), 5);
        TTrackList music, voice;
        auto track = std::make_unique<TMusicTrack>(&music);
        track->FileName = path("music.wav");
        track->Duration = track->CutEnd = 5000;
        music.AddTrack(std::move(track));
        TSlideShowSettings settings;
        TShowWriteOptions options;
        options.MusicTracks = &music;
        options.VoiceTracks = &voice;
        options.Settings = &settings;
        options.EmbedFiles = false;
        const TDocumentResult saved = SaveSlideShowToFile(path("Show.qlvp"), options);
        EXPECT_TRUE(saved.Ok) << saved.Error;
        SlideContainer->Clear(); // only the file holds the show now
        return path("Show.qlvp");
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
    ExpectRedGreenBlueSeconds(path("out/show.mp4"));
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
