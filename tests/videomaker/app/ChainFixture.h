/*
 * Runs a whole conversion inside one test and keeps what it reported. A test adds slides, builds a
 * small job from the show's current length, and hands it to the run method, which starts a
 * converter on the fixture's renderer, encoder and host, then pumps Qt events until the host is
 * told of the end. The recorded result, lines and question are then there to check. A second run
 * in one test needs a fresh host first.
 */
#pragma once
// The conversion chain without a window: a host that records what the chain asks and reports, and
// a fixture with a renderer, an encoder and an empty 16:9 show.

#include "engine/show/SlideContainer.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGLExport.h"
#include "videomaker/app/ZelAviConverter.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/videomaker/app/ExportFramesFixture.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TRecordingHost : public TConvertHost {
public:
    bool ContinueWithMissingFiles(const std::string &ListText) override {
        Asked = ListText;
        return Answer;
    }
    void LineChanged(int Line, TLineState State) override { Lines.emplace_back(Line, State); }
    void ConvertFinished(const TConvertResult &R) override {
        Result = R;
        Done = true;
    }
    // Set to false before the run to refuse going on without the missing files; replacing the host
    // puts it back to true.
    bool Answer = true;
    std::string Asked;
    std::vector<std::pair<int, TLineState>> Lines;
    bool Done = false;
    TConvertResult Result;
};

class ConversionChain : public ShowRendererTest {
protected:
    void TearDown() override {
        // The converter was built on the renderer, so it goes before the base class tears down.
        converter.reset();
        ShowRendererTest::TearDown();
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
        // Read at the time of the call, so add the slides first.
        job.SoundShow.TotalTime = SlideContainer->mAllTime;
        return job;
    }
    // A negative CancelAfterFrames never cancels. A Done left from an earlier run would end the
    // loop at once.
    void Run(TConvertJob Job, int CancelAfterFrames = -1) {
        converter = std::make_unique<TZelAviConverter>(renderer, encoder, host);
        converter->EndConvertDelayMs = 10;
        converter->Start(std::move(Job));
        QElapsedTimer clock;
        clock.start();
        // Gives up after two minutes, so a stuck conversion fails the test instead of hanging it.
        while (!host.Done && clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (CancelAfterFrames >= 0 && renderer.FramesRendered() >= CancelAfterFrames)
                converter->Cancel();
        }
        ASSERT_TRUE(host.Done);
    }

    // Converts the show into File (its extension names the container) with Music as its
    // unfaded soundtrack, the job's options set by Setup first.
    void RunWithMusic(const std::string &File, const std::string &Music, int MusicMs,
                      const std::function<void(TConvertJob &)> &Setup) {
        TConvertJob job = Job(File);
        // "show.avi" gives "avi"; a name without an extension makes substr throw.
        job.Params.OO.FileExt = std::filesystem::path(File).extension().string().substr(1);
        Setup(job);
        job.Music.Tracks.push_back({Music, 0, MusicMs, 0});
        job.Music.FadersEnabled = false;
        host = TRecordingHost();
        Run(std::move(job));
    }

    std::string SaveProject() { return SaveSmallProject(folder.string() + "/"); }

    TImage2Avi encoder;
    TRecordingHost host;
    std::unique_ptr<TZelAviConverter> converter;
};
