// The whole video maker chain without a window: a 20-photo show of 4000 x 3000 pictures (made
// here) at 1920 x 1080, 30 fps, through the Full HD web choice. Prints frames per second of
// render and read-back alone, of the encoder alone on the same frames, and of the whole
// conversion, and the peak memory.
// Usage: bench_qlvtovideo [output.mp4]

#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "platform/imaging/Imaging.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGL.h"
#include "videomaker/app/ZelAviConverter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <GL/gl.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kSlides = 20;

void BuildShow() {
    const fs::path folder = fs::temp_directory_path() / "kalvaris-qlv-bench";
    fs::create_directories(folder);
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    SlideContainer->SetAspect(2);
    TBitmap32 bitmap(4000, 3000);
    for (int i = 0; i < kSlides; ++i) {
        const std::string path = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
        if (!fs::exists(path)) {
            for (int y = 0; y < bitmap.Height(); ++y) {
                TColor32 *row = bitmap.ScanLine(y);
                for (int x = 0; x < bitmap.Width(); ++x)
                    row[x] = Color32((x + i * 23) & 255, (y * 5) & 255, (x ^ y) & 255);
            }
            platform::imaging::writeFileAtomically(path, platform::imaging::encodeJpeg(bitmap, 90));
        }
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
    void ConvertFinished(const TConvertResult &R) override {
        Result = R;
        Done = true;
    }
    bool Done = false;
    TConvertResult Result;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const std::string output =
        argc > 1 ? argv[1] : (fs::temp_directory_path() / "kalvaris-qlv-bench.mp4").string();
    TActionsOpenGL renderer;
    renderer.CreateOpenGL();
    BuildShow();
    TVideoOldFormats formats(2);
    TVideoOutputOptions params = formats.GetPresets(kVideoTypeWeb, 4);
    params.FPS = params.OO.FrameRate = "30.00";
    params.OO.AudioCodec = "aac";
    params.OO.VideoPreset = KALVARIS_RESOURCES_DIR "/LibAV/mobile.ffpreset"; // run outside bin/

    // Whole conversion.
    TImage2Avi encoder;
    THost host;
    TZelAviConverter chain(renderer, encoder, host);
    chain.EndConvertDelayMs = 0;
    TConvertJob job;
    job.OutputFile = output;
    job.Params = params;
    QElapsedTimer clock;
    clock.start();
    chain.Start(job);
    while (!host.Done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double whole = double(chain.MaxFrameCount()) / (clock.elapsed() / 1000.0);
    if (host.Result.Outcome != TConvertOutcome::Succeeded)
        std::fprintf(stderr, "conversion failed: %s\n", host.Result.Error.c_str());

    // Render and read-back alone, keeping the frames for the encoder.
    std::vector<TBitmap32> frames;
    TRenderThread thread(true);
    thread.OnVideoFrameEvent = [&](const TBitmap32 &f) {
        if (frames.size() < 60)
            frames.push_back(f);
    };
    thread.saveVideo(1920, 1080, 1920, 1080, 30);
    clock.restart();
    thread.Start();
    while (thread.exportRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double render = double(thread.numFramesInVideo()) / (clock.elapsed() / 1000.0);
    thread.Close();

    // The encoder alone on those frames, as many as the show has.
    TImage2Avi alone;
    const int64_t count = chain.MaxFrameCount();
    alone.StartConvert(output + ".alone.mp4", {}, count * 1000 / 30, params);
    clock.restart();
    for (int64_t i = 0; i < count && !frames.empty(); ++i)
        alone.AddImage(frames[static_cast<size_t>(i) % frames.size()]);
    alone.Stop();
    const double encode = double(count) / (clock.elapsed() / 1000.0);
    fs::remove(output + ".alone.mp4");

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("render+readback %.1f fps\nencoder alone %.1f fps\nwhole conversion %.1f fps "
                "(%.0f %% of the encoder)\npeak memory %.0f MB\n",
                render, encode, whole, encode > 0 ? whole * 100 / encode : 0,
                usage.ru_maxrss / 1024.0);
    SlideContainer.reset();
    return host.Result.Outcome == TConvertOutcome::Succeeded ? 0 : 1;
}
