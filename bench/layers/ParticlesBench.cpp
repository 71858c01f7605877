// Export at 1920 x 1080 of a one-second slide holding the largest snow (16384 flakes) or the
// largest particle layer (16384 particles) on black, by a video-mode render thread.
// items_per_second is frames per second; the frame time is its inverse.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <GL/gl.h>
#include <QImage>
#include <QPainter>

#include "engine/RenderThread.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "layers/LayerParticles.h"
#include "layers/LayerSnow.h"
#include "platform/gl/GLContext.h"

namespace fs = std::filesystem;

namespace {

constexpr int ExportWidth = 1920, ExportHeight = 1080;

// Each benchmark its own file: the caches of one process keep what they were first given.
std::string dotStrip(const std::string &name) {
    // The name becomes part of the file name: "flakes" gives kalvaris-bench-flakes.png.
    const fs::path path = fs::temp_directory_path() / ("kalvaris-bench-" + name + ".png");
    // Three cells of 64 x 64 side by side, with one dot in each. The centres are at x = 32, 96 and
    // 160, and a radius of 26 leaves about 6 pixels of black to each cell edge, so neighbouring
    // dots don't touch.
    QImage image(192, 64, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(32 + 64 * i, 32), 26, 26);
    // The painter is still in scope here, so it is ended by hand to finish with the image before
    // the file is written.
    painter.end();
    image.save(QString::fromStdString(path.string()));
    return path.string();
}

// Takes a function rather than a finished layer because the layer loads its picture while it is
// being made, and that has to wait until the context, the caches and the loader are up. The layer
// is then exported once untimed and again in each timed pass.
void exportLayer(benchmark::State &state, const std::function<std::unique_ptr<TLayer>()> &make) {
    std::unique_ptr<platform::gl::GLContext> context;
    try {
        context = platform::gl::GLContext::createOffscreen(16, 16);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    // Has to follow the creation of the context, since the caches learn the GPU's limits here and
    // take requests only afterwards.
    for (auto &cache : TextureContainerGroups)
        cache.Init(true);
    TLoadThread loader;
    loader.Start();
    RegisterEngineLayerKinds();
    SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->Clear();
    auto slide = std::make_unique<TSlide>();
    // One second at 25 frames per second makes about 25 frames per export, so the two timed passes
    // count about 50.
    slide->mTimeLength = 1;
    slide->mAnimationLength = 0;
    auto background = std::make_unique<TLayerBackground>();
    background->setColor({0, 0, 0});
    background->createGeometry(true);
    slide->Add(std::move(background));
    slide->Add(make());
    slide->AddRef(0);
    SlideContainer->AddSlide(std::move(slide));

    TRenderThread thread(true);
    int64_t frames = 0;
    // The callback keeps a reference to the local counter, so the thread must be closed before
    // this function returns.
    thread.OnVideoFrameEvent = [&](const TBitmap32 &) { ++frames; };
    thread.Start();
    // saveVideo only starts the export; the loop then waits for the render thread to finish it.
    // The poll interval can add about a millisecond to a timed pass. An empty error text means
    // success.
    auto run = [&] {
        thread.saveVideo(ExportWidth, ExportHeight, ExportWidth, ExportHeight, 25);
        while (thread.exportRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return thread.exportError().empty();
    };
    // This first export is not timed, so work done only once, such as loading the picture, stays
    // out of the result.
    if (!run()) {
        state.SkipWithError(thread.exportError().c_str());
    } else {
        // Drops the frames of the untimed export; otherwise they would be counted as items and
        // raise the frame rate.
        frames = 0;
        for (auto _ : state)
            run();
        state.SetItemsProcessed(frames);
    }
    (void)TextureContainerGroups[kPlayerContext].ReleaseAll();
    (void)GeometryContainers[kPlayerContext].Release();
    // Lifted again, or the next benchmark of this process waits for pictures that never bind.
    TextureContainerGroups[kPlayerContext].canBind();
    GeometryContainers[kPlayerContext].CanBind();
    // The render thread is closed first, then the loader, and the show they work on is freed last.
    thread.Close();
    loader.Close();
    SlideContainer.reset();
}

void BM_ExportLargestSnow(benchmark::State &state) {
    exportLayer(state, [] {
        auto snow = std::make_unique<TLayerSnow>();
        snow->loadImage(dotStrip("flakes"), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                        GL_UNSIGNED_BYTE);
        TSnowSettings settings;
        // Asks for the largest number the geometry allows, so the benchmark follows the limit if
        // it changes.
        settings._NumParticles = TGeometryAnimationSnow::MaxParticles;
        snow->updateParameters(settings);
        return snow;
    });
}

void BM_ExportLargestParticles(benchmark::State &state) {
    exportLayer(state, [] {
        auto particles = std::make_unique<TZelLayerParticles>();
        particles->loadImage(dotStrip("particles"), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                             GL_UNSIGNED_BYTE);
        particles->mIncreaseParticles = false;
        particles->mParticlesNum = TLayerParticles::MaxSlots;
        particles->SetProperty(lpLifeTimeMax, 0.5f);
        // Called once the particle count and the life time are in place.
        particles->update(0, 0, 0);
        return particles;
    });
}

} // namespace

// The rendering happens on another thread while this one mostly sleeps, so the rate is taken from
// wall time; this thread's CPU time would make it far too high.
BENCHMARK(BM_ExportLargestSnow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ExportLargestParticles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
