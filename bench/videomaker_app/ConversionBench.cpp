// The whole video maker chain without a window: a 20-photo show of 4000 x 3000 pictures (made
// here) at 1920 x 1080, 30 fps, through the Full HD web choice. Prints frames per second of
// render and read-back alone, of the encoder alone on the same frames, and of the whole
// conversion, the processor time a frame of the last two, and the peak memory.
// With a ".qlvp" project as the first argument, that show is converted instead. For profiling,
// --whole-only stops after the whole conversion and --render-only runs the other two alone.
// Usage: bench_qlvtovideo [--whole-only | --render-only] [show.qlvp] [output.mp4]

#include "../support/BenchPhotos.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "platform/imaging/Imaging.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGLExport.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/app/ZelAviConverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <GL/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kSlides = 20;

void BuildShow() {
    const std::vector<std::string> photos =
        MakeBenchPhotos(fs::temp_directory_path() / "kalvaris-qlv-bench", kSlides);
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    SlideContainer->SetAspect(2);
    for (const std::string &path : photos) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 1;
        slide->mAnimationLength = 0;
        auto photo = std::make_unique<TLayerImage>();
        photo->loadImage(path, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
        photo->createGeometry(true);
        slide->Add(std::move(photo));
        slide->AddRef(0);
        SlideContainer->AddSlide(std::move(slide));
    }
    SlideContainer->updateSlideTime();
}

class THost : public TConvertHost {
public:
    bool ContinueWithMissingFiles(const std::string &) override { return true; }
    void LineChanged(int, TLineState) override {}
    void ConvertFinished(const TConvertResult &R) override {
        Result = R;
        Done = true;
    }
    bool Done = false;
    TConvertResult Result;
};

bool Failed = false;

double PeakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Processor time of the whole process (all threads), in ms: on a shared machine a run's frame
// rate follows the load of others, its processor time per frame much less.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct TRun {
    double Fps = 0;
    double CpuMsPerFrame = 0;
};

TRun WholeConversion(TActionsOpenGLExport &Renderer, const TLoadedProject &Loaded,
                     const TVideoOutputOptions &Params, const std::string &Output) {
    TImage2Avi encoder;
    THost host;
    TZelAviConverter chain(Renderer, encoder, host);
    chain.EndConvertDelayMs = 0;
    TConvertJob job = Loaded.ShowPart;
    job.OutputFile = Output;
    job.Params = Params;
    QElapsedTimer clock;
    clock.start();
    const double cpu = ProcessCpuMs();
    chain.Start(job);
    // Waiting, not polling: a spinning loop would take a core from the renderer and encoder.
    while (!host.Done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (host.Result.Outcome != TConvertOutcome::Succeeded) {
        std::fprintf(stderr, "conversion failed: %s\n", host.Result.Error.c_str());
        Failed = true;
    }
    const double frames = double(chain.MaxFrameCount());
    return {frames / (clock.elapsed() / 1000.0), (ProcessCpuMs() - cpu) / frames};
}

// Render and read-back alone. Every tenth frame is kept for the encoder, copied into pictures
// made beforehand: fresh ones would charge their page faults to the renderer.
double RenderAlone(std::vector<TBitmap32> &Frames, int64_t &Count) {
    Frames.assign(60, TBitmap32(1920, 1080));
    size_t kept = 0;
    int64_t seen = 0;
    TRenderThread thread(true);
    thread.setBottomUpVideoFrames(true); // as the conversion reads them back
    thread.OnVideoFrameEvent = [&](const TBitmap32 &f) {
        if (seen++ % 10 != 0 || kept == Frames.size() || f.Width() != 1920 || f.Height() != 1080)
            return;
        TBitmap32 &copy = Frames[kept++];
        for (int y = 0; y < 1080; ++y)
            std::copy_n(f.ScanLine(1079 - y), 1920, copy.ScanLine(y));
    };
    thread.saveVideo(1920, 1080, 1920, 1080, 30);
    QElapsedTimer clock;
    clock.start();
    thread.Start();
    while (thread.exportRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Count = thread.numFramesInVideo();
    const double fps = double(Count) / (clock.elapsed() / 1000.0);
    thread.Close();
    Frames.resize(kept);
    return fps;
}

// The encoder alone on the kept frames, as many as the show has, with the same settings.
TRun EncoderAlone(const std::vector<TBitmap32> &Frames, int64_t Count,
                  const TVideoOutputOptions &Params, const std::string &Output) {
    if (Frames.empty())
        return {};
    TImage2Avi alone;
    alone.StartConvert(Output, {}, Count * 1000 / 30, Params);
    QElapsedTimer clock;
    clock.start();
    const double cpu = ProcessCpuMs();
    for (int64_t i = 0; i < Count; ++i)
        alone.AddImage(Frames[static_cast<size_t>(i) % Frames.size()]);
    alone.Stop();
    const TRun run{double(Count) / (clock.elapsed() / 1000.0), (ProcessCpuMs() - cpu) / Count};
    fs::remove(Output);
    return run;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto option = [&args](const std::string &name) {
        const auto it = std::find(args.begin(), args.end(), name);
        if (it == args.end())
            return false;
        args.erase(it);
        return true;
    };
    const bool wholeOnly = option("--whole-only");
    const bool renderOnly = option("--render-only");
    const bool fromProject = !args.empty() && args[0].ends_with(".qlvp");
    const size_t outputArg = fromProject ? 1 : 0;
    const std::string output =
        args.size() > outputArg ? args[outputArg]
                                : (fs::temp_directory_path() / "kalvaris-qlv-bench.mp4").string();
    TActionsOpenGLExport renderer;
    renderer.CreateOpenGL();
    TLoadedProject loaded;
    if (fromProject) {
        std::string error;
        if (!LoadQlvProject(args[0], loaded, error)) {
            std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
            return 2;
        }
    } else {
        BuildShow();
        loaded.ShowPart.SoundShow.TotalTime = SlideContainer->mAllTime;
    }
    TVideoOldFormats formats(2);
    TVideoOutputOptions params = formats.GetPresets(kVideoTypeWeb, 4);
    params.FPS = params.OO.FrameRate = "30.00";
    params.OO.AudioCodec = "aac";
    params.OO.VideoPreset = KALVARIS_RESOURCES_DIR "/LibAV/mobile.ffpreset"; // run outside bin/

    const TRun whole = renderOnly ? TRun() : WholeConversion(renderer, loaded, params, output);
    const double wholePeak = PeakMemoryMB();
    double render = 0;
    TRun encode;
    if (!wholeOnly) {
        std::vector<TBitmap32> frames;
        int64_t count = 0;
        render = RenderAlone(frames, count);
        encode = EncoderAlone(frames, count, params, output + ".alone.mp4");
    }
    std::printf("render+readback %.1f fps\nencoder alone %.1f fps (%.1f ms processor time a "
                "frame)\nwhole conversion %.1f fps (%.0f %% of the encoder; %.1f ms processor time "
                "a frame)\npeak memory %.0f MB (whole conversion), %.0f MB (with the frames kept "
                "for the encoder)\n",
                render, encode.Fps, encode.CpuMsPerFrame, whole.Fps,
                encode.Fps > 0 ? whole.Fps * 100 / encode.Fps : 0, whole.CpuMsPerFrame, wholePeak,
                PeakMemoryMB());
    SlideContainer.reset();
    return Failed ? 1 : 0;
}
