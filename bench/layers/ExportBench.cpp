// Export of a 10-slide show of 4000 x 3000 photos at 1920 x 1080 by a video-mode render thread.
// The photos are made resident by a first export; the timed exports measure rendering plus the
// read-back of every frame alone. items_per_second is frames per second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <GL/gl.h>

#include "../support/BenchPhotos.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/RenderThread.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "platform/gl/GLContext.h"
#include "platform/imaging/Imaging.h"

namespace fs = std::filesystem;

namespace {

constexpr int SlideCount = 10;
constexpr int ExportWidth = 1920, ExportHeight = 1080;
constexpr double FramesPerSecond = 25;

// Each slide: a grey background and the photo gliding and growing over 1 s.
void buildShow(const std::vector<std::string> &photos) {
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    for (const std::string &path : photos) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 1;
        slide->mAnimationLength = 0;
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({0.3f, 0.3f, 0.3f});
        background->createGeometry(true);
        slide->Add(std::move(background));
        auto photo = std::make_unique<TLayerImage>();
        photo->loadImage(path, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
        photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = -0.5;
        photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleX] = 3;
        photo->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY] = 3;
        auto last = std::make_unique<TKeyFrame>();
        last->Assign(photo->mKeyFrames.GetItems(0), false);
        last->KeyFrameValue[KeyFrameValueTranslateX] = 0.5;
        last->KeyFrameValue[KeyFrameValueScaleX] = 3.5;
        last->KeyFrameValue[KeyFrameValueScaleY] = 3.5;
        last->time = 1;
        photo->mKeyFrames.Add(std::move(last));
        photo->createGeometry(true);
        slide->Add(std::move(photo));
        slide->AddRef(0);
        SlideContainer->AddSlide(std::move(slide));
    }
}

bool runExport(TRenderThread &thread) {
    thread.saveVideo(ExportWidth, ExportHeight, ExportWidth, ExportHeight, FramesPerSecond);
    while (thread.exportRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return thread.exportError().empty();
}

void BM_ExportPhotoShow(benchmark::State &state) {
    const std::vector<std::string> photos =
        MakeBenchPhotos(fs::temp_directory_path() / "kalvaris-export-bench", SlideCount);
    std::unique_ptr<platform::gl::GLContext> context;
    try {
        context = platform::gl::GLContext::createOffscreen(16, 16);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    // The caches take requests once they know the GPU's limits.
    for (auto &cache : TextureContainerGroups)
        cache.Init(true);
    TLoadThread loader;
    loader.Start();
    RegisterEngineLayerKinds();
    buildShow(photos);

    TRenderThread thread(true);
    int64_t frames = 0;
    thread.OnVideoFrameEvent = [&](const TBitmap32 &) { ++frames; };
    thread.Start();
    if (!runExport(thread)) { // decodes and uploads every photo
        state.SkipWithError(thread.exportError().c_str());
    } else {
        frames = 0;
        for (auto _ : state)
            runExport(thread);
        state.SetItemsProcessed(frames);
    }
    (void)TextureContainerGroups[kPlayerContext].ReleaseAll();
    (void)GeometryContainers[kPlayerContext].Release();
    // Lifted again, or the next benchmark of this process waits for pictures that never bind.
    TextureContainerGroups[kPlayerContext].canBind();
    GeometryContainers[kPlayerContext].CanBind();
    thread.Close();
    loader.Close();
    SlideContainer.reset();
}

} // namespace

BENCHMARK(BM_ExportPhotoShow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
