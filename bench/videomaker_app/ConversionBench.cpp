// The whole video maker chain without a window, on shows like the ones users make: photos of
// 4000 x 3000 (made here), 5 s slides with 1 s transitions, each photo filling the frame and
// zooming from 1.0 to 1.1 over its slide, music with fades in and out; 1920 x 1080 at 30 fps
// through the Full HD web choice. Prints the wall time, the processor time a frame and the peak
// memory of the whole conversion; without --whole-only also frames per second of render and
// read-back alone and of the encoder alone on the same frames.
// --show picks the show: "crossfade" (the default), "wipes" (a diagonal wipe, a shift and an
// opening circle in turn), "drawn" (a roll from the top and the four-corner wipe in turn: kinds
// once drawn by OpenGL), "3d" (drum, turn and half circle in turn), "borders" (3000 x 4000
// photos fitted into the 16:9 frame, cross-faded) or "kind:N" (every transition of kind N).
// A list of shows ("crossfade,drawn,3d") converts each in turn in one run, whole conversions
// only, and gives each one's processor time a frame beside the first's: the shows share the
// machine's load of the moment.
// With a ".qlvp" project as the first argument, that show is converted instead. --slides N
// changes the number of slides (20), --player measures the player at 1280 x 720 on the show
// instead of converting it. --no-fill has OpenGL draw every frame, none composed on the processor.
// Usage: bench_qlvtovideo [--whole-only | --render-only | --player] [--slides N] [--no-fill]
//                         [--show SHOW[,SHOW...]] [show.qlvp] [output.mp4]

#include "../support/BenchPhotos.h"
#include "../support/BenchTone.h"
#include "KalvarisPaths.h"
#include "engine/ExportComposer.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/BackgroundData.h"
#include "layers/LayerImage.h"
#include "platform/gl/GLContext.h"
#include "platform/imaging/Imaging.h"
#include "project/LayerRoutines.h"
#include "sound/SoundtrackLayout.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGLExport.h"
#include "videomaker/app/ProjectLoad.h"
#include "videomaker/app/QlvApplication.h"
#include "videomaker/app/ZelAviConverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <GL/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr double kSlideSeconds = 5, kFadeSeconds = 1, kZoom = 1.1;

const fs::path &BenchFolder() {
    static const fs::path folder = fs::temp_directory_path() / "kalvaris-qlv-bench";
    return folder;
}

// One show of the bench: the transitions its slides take in turn, and whether its photos are
// portrait ones fitted into the frame (leaving borders) rather than filling it.
struct TBenchShow {
    std::string Name;
    std::vector<TSlideAnimation> Transitions;
    bool Portrait = false;
};

const std::vector<TBenchShow> &BenchShows() {
    static const std::vector<TBenchShow> shows = {
        {"crossfade", {saAlphaNew}},
        {"wipes", {saLine, saSdvigLeft, saCircle}},
        {"drawn", {saRulonTop, saFourLine}},
        {"3d", {sa3DBarabanLeft, sa3DOborotLeft, sa3DMoveLeft}},
        {"borders", {saAlphaNew}, true},
    };
    return shows;
}

// The show named: one of BenchShows, or "kind:N"; nullopt for no such show.
std::optional<TBenchShow> BenchShowNamed(const std::string &Name) {
    for (const TBenchShow &show : BenchShows())
        if (show.Name == Name)
            return show;
    if (!Name.starts_with("kind:"))
        return std::nullopt;
    const std::string number = Name.substr(5);
    char *end = nullptr;
    const long kind = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != 0 || kind < 0 || kind >= saNum)
        return std::nullopt;
    return TBenchShow{Name, {static_cast<TSlideAnimation>(kind)}};
}

// "a,b,c" as its parts.
std::vector<std::string> SplitList(const std::string &List) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t comma; (comma = List.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(List.substr(from, comma - from));
    parts.push_back(List.substr(from));
    return parts;
}

// The rectangle, in fractions of the frame, of a picture of PhotoAspect that fills (or, with
// Fit, fits into) a frame of FrameAspect, enlarged by Scale about the centre.
TFloatRect PhotoRect(double FrameAspect, double PhotoAspect, double Scale, bool Fit) {
    double w = 1, h = FrameAspect / PhotoAspect;
    if ((h < 1) != Fit)
        w = 1 / h, h = 1;
    w *= Scale, h *= Scale;
    return {float(0.5 - w / 2), float(0.5 - h / 2), float(0.5 + w / 2), float(0.5 + h / 2)};
}

// One slide as the editor makes it from a photo: the background layer, the photo filling the
// frame (fitted into it for a portrait one), and a second key frame at the slide's end that
// zooms it in.
std::unique_ptr<TSlide> PhotoSlide(const std::string &Photo, double FrameAspect,
                                   TSlideAnimation Transition, bool Portrait) {
    auto slide = std::make_unique<TSlide>();
    slide->mTimeLength = kSlideSeconds;
    slide->mAnimationLength = kFadeSeconds;
    slide->mAnimation = Transition;
    AddBackgroundLayer(slide.get(), TBackgroundData(), SlideContainer.get());
    TLayer *photo = AddImageLayer(kPlayerContext, slide.get(), Photo, fpmFit, nullptr, 1);
    if (!photo)
        throw std::runtime_error("The bench photo does not load: " + Photo);
    const double photoAspect = Portrait ? 3000.0 / 4000.0 : 4000.0 / 3000.0;
    SetKeyFrameNewPositionRel(photo, PhotoRect(FrameAspect, photoAspect, 1, Portrait), 0);
    auto end = std::make_unique<TKeyFrame>();
    end->time = 1;
    const int last = photo->mKeyFrames.Add(std::move(end));
    SetKeyFrameNewPositionRel(photo, PhotoRect(FrameAspect, photoAspect, kZoom, Portrait), last);
    return slide;
}

void BuildShow(int Slides, const TBenchShow &Show, TConvertJob &Job) {
    const std::vector<std::string> photos = MakeBenchPhotos(BenchFolder(), Slides, Show.Portrait);
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    SlideContainer->SetAspect(2);
    for (size_t i = 0; i < photos.size(); ++i) {
        const TSlideAnimation transition = Show.Transitions[i % Show.Transitions.size()];
        auto slide = PhotoSlide(photos[i], SlideContainer->GetAspect(), transition, Show.Portrait);
        slide->AddRef(0);
        SlideContainer->AddSlide(std::move(slide));
    }
    Job.SoundShow = SoundtrackShowOf(*SlideContainer);
    const double seconds = SlideContainer->mAllTime;
    // Named by its length: runs of different shows may overlap.
    const std::string music =
        (BenchFolder() / ("music" + std::to_string(Slides) + ".wav")).string();
    WriteBenchTone(music, seconds + 1);
    const auto ms = static_cast<int64_t>(seconds * 1000);
    Job.Music.Tracks = {{music, 0, ms, 0}};
    Job.Music.FadersEnabled = true;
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
    double Seconds = 0;
    int64_t Frames = 0;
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
    const double seconds = clock.elapsed() / 1000.0;
    return {frames / seconds, (ProcessCpuMs() - cpu) / frames, seconds, chain.MaxFrameCount()};
}

// Render and read-back alone. Every tenth frame is kept for the encoder, copied into pictures
// made beforehand: fresh ones would charge their page faults to the renderer.
TRun RenderAlone(std::vector<TBitmap32> &Frames, int64_t &Count, TExportComposition Mode) {
    Frames.assign(60, TBitmap32(1920, 1080));
    size_t kept = 0;
    int64_t seen = 0;
    TRenderThread thread(true);
    thread.setBottomUpVideoFrames(true); // as the conversion reads them back
    thread.setExportComposition(Mode);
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
    const double cpu = ProcessCpuMs();
    thread.Start();
    while (thread.exportRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Count = thread.numFramesInVideo();
    const double seconds = clock.elapsed() / 1000.0;
    const TRun run{double(Count) / seconds, (ProcessCpuMs() - cpu) / double(Count), seconds, Count};
    thread.Close();
    Frames.resize(kept);
    return run;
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

// The player on the show at 1280 x 720, as the editor runs it (caches at playback quality), for
// Seconds of play: frames drawn per second and processor time a frame.
TRun PlayerRun(int Slides, const TBenchShow &Show, double Seconds) {
    {
        auto probe = platform::gl::GLContext::createOffscreen(16, 16);
        probe->makeCurrent();
        for (auto &cache : TextureContainerGroups)
            cache.Init(false);
        probe->doneCurrent();
    }
    RegisterEngineLayerKinds();
    TConvertJob job;
    BuildShow(Slides, Show, job);
    TLoadThread loader;
    loader.Start();
    TRenderThread thread(false);
    thread.setOffscreenSize(1280, 720);
    thread.Resize(1280, 720);
    thread.Start();
    thread.Play();
    const double cpu = ProcessCpuMs();
    const int before = thread.drawnFrames();
    std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
    const int frames = thread.drawnFrames() - before;
    const TRun run{frames / Seconds, frames > 0 ? (ProcessCpuMs() - cpu) / frames : 0, Seconds,
                   frames};
    (void)TextureContainerGroups[kPlayerContext].ReleaseAll();
    thread.Close();
    loader.Close();
    return run;
}

int main(int argc, char *argv[]) {
    // The program's own application: the chain draws text (a clip's placeholder caption) with
    // fonts, which need a GUI application. Without a display it draws off screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TQlvApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto option = [&args](const std::string &name) {
        const auto it = std::find(args.begin(), args.end(), name);
        if (it == args.end())
            return false;
        args.erase(it);
        return true;
    };
    const auto number = [&args](const std::string &name, int fallback) {
        const auto it = std::find(args.begin(), args.end(), name);
        if (it == args.end() || it + 1 == args.end())
            return fallback;
        const int value = std::atoi((it + 1)->c_str());
        args.erase(it, it + 2);
        return value > 0 ? value : fallback;
    };
    const auto text = [&args](const std::string &name, const std::string &fallback) {
        const auto it = std::find(args.begin(), args.end(), name);
        if (it == args.end() || it + 1 == args.end())
            return fallback;
        const std::string value = *(it + 1);
        args.erase(it, it + 2);
        return value;
    };
    const bool wholeOnly = option("--whole-only");
    const bool renderOnly = option("--render-only");
    const bool player = option("--player");
    const bool drawnOnly = option("--no-fill");
    const int slides = number("--slides", 20);
    std::vector<TBenchShow> shows;
    for (const std::string &name : SplitList(text("--show", "crossfade"))) {
        const std::optional<TBenchShow> show = BenchShowNamed(name);
        if (!show) {
            std::fprintf(stderr, "unknown show %s\n", name.c_str());
            return 2;
        }
        shows.push_back(*show);
    }
    const TBenchShow *const show = &shows.front();
    for (const std::string &arg : args)
        if (arg.starts_with("-")) {
            std::fprintf(stderr,
                         "unknown option %s\nUsage: bench_qlvtovideo [--whole-only | "
                         "--render-only | --player] [--slides N] [--no-fill] [--show "
                         "SHOW[,SHOW...]] [show.qlvp] [output.mp4]\n",
                         arg.c_str());
            return 2;
        }
    const bool fromProject = !args.empty() && args[0].ends_with(".qlvp");
    const size_t outputArg = fromProject ? 1 : 0;
    const std::string output =
        args.size() > outputArg ? args[outputArg]
                                : (fs::temp_directory_path() / "kalvaris-qlv-bench.mp4").string();
    TLoadedProject loaded;
    if (player) {
        const TRun run = PlayerRun(slides, *show, 30);
        std::printf("player 1280x720: %.1f fps, %.1f ms processor time a frame, %lld frames\n",
                    run.Fps, run.CpuMsPerFrame, static_cast<long long>(run.Frames));
        SlideContainer.reset();
        return 0;
    }
    TActionsOpenGLExport renderer;
    if (drawnOnly)
        renderer.Composition = TExportComposition::Drawn;
    renderer.CreateOpenGL();
    if (fromProject) {
        std::string error;
        if (!LoadQlvProject(args[0], loaded, error)) {
            std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
            return 2;
        }
    }
    TVideoOldFormats formats(2);
    TVideoOutputOptions params = formats.GetPresets(kVideoTypeWeb, 4);
    params.FPS = params.OO.FrameRate = "30.00";
    params.OO.AudioCodec = "aac";
    params.OO.VideoPreset = KALVARIS_RESOURCES_DIR "/LibAV/mobile.ffpreset"; // run outside bin/
    if (!fromProject && shows.size() > 1) {
        double first = 0;
        for (const TBenchShow &each : shows) {
            TLoadedProject one;
            BuildShow(slides, each, one.ShowPart);
            const TRun run = WholeConversion(renderer, one, params, output);
            first = first > 0 ? first : run.CpuMsPerFrame;
            std::printf("%s: %lld frames, wall %.1f s, %.1f ms processor time a frame, %.2f of "
                        "%s's\n",
                        each.Name.c_str(), static_cast<long long>(run.Frames), run.Seconds,
                        run.CpuMsPerFrame, run.CpuMsPerFrame / first, shows.front().Name.c_str());
            std::fflush(stdout);
            SlideContainer.reset();
        }
        std::printf("renderer %s, composition on the processor %s, peak memory %.0f MB\n",
                    GLExt.renderer.c_str(),
                    TExportComposer::Composes(renderer.Composition, GLExt.renderer) ? "on" : "off",
                    PeakMemoryMB());
        return Failed ? 1 : 0;
    }
    if (!fromProject)
        BuildShow(slides, *show, loaded.ShowPart);

    const TRun whole = renderOnly ? TRun() : WholeConversion(renderer, loaded, params, output);
    const double wholePeak = PeakMemoryMB();
    if (!renderOnly)
        std::printf("ours: %lld frames, wall %.1f s, %.1f ms processor time a frame, peak memory "
                    "%.0f MB\n",
                    static_cast<long long>(whole.Frames), whole.Seconds, whole.CpuMsPerFrame,
                    wholePeak);
    // The figures hold for this driver: photos are composed on the processor only on a software
    // rasteriser.
    std::printf("renderer %s, composition on the processor %s, vector rows %s\n",
                GLExt.renderer.c_str(),
                TExportComposer::Composes(renderer.Composition, GLExt.renderer) ? "on" : "off",
                TExportComposer::hasVectorRows() ? "on" : "off");
    if (wholeOnly) {
        SlideContainer.reset();
        return Failed ? 1 : 0;
    }
    std::vector<TBitmap32> frames;
    int64_t count = 0;
    const TRun render = RenderAlone(frames, count, renderer.Composition);
    const TRun encode = EncoderAlone(frames, count, params, output + ".alone.mp4");
    std::printf("render+readback %.1f fps (%.1f ms processor time a frame)\nencoder alone %.1f fps "
                "(%.1f ms processor time a "
                "frame)\nwhole conversion %.1f fps (%.0f %% of the encoder)\npeak memory %.0f MB "
                "(with the frames kept for the encoder)\n",
                render.Fps, render.CpuMsPerFrame, encode.Fps, encode.CpuMsPerFrame, whole.Fps,
                encode.Fps > 0 ? whole.Fps * 100 / encode.Fps : 0, PeakMemoryMB());
    SlideContainer.reset();
    return Failed ? 1 : 0;
}
