#pragma once
// Renders a show of one-layer slides off the screen with the engine's own render thread in
// video mode and hands back the frames: the generators of the glow and animated-text previews
// use it to picture what they ship.

#include "engine/RenderThread.h"
#include "tools/ExportTeardown.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "layers/LayerKeyProviders.h"
#include "platform/gl/GLContext.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

class TOffscreenShow {
public:
    TOffscreenShow() {
        // The texture caches measure pictures against the GPU's limit, which wants a context.
        mContext = platform::gl::GLContext::createOffscreen(64, 64);
        RegisterEngineLayerKinds();
        RegisterLayerTextureKeys(); // text masks are drawn from their key strings
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        mLoader = std::make_unique<TLoadThread>();
        mLoader->Start();
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
    }
    ~TOffscreenShow() {
        mLoader->Close();
        SlideContainer.reset();
    }

    // A slide of Seconds on black holding Layer.
    void AddSlide(std::unique_ptr<TLayer> Layer, double Seconds) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = Seconds;
        slide->mAnimationLength = 0;
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({0, 0, 0});
        background->createGeometry(true);
        slide->Add(std::move(background));
        slide->Add(std::move(Layer));
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
    }

    // Every frame of the show at Fps; empty when the export failed.
    std::vector<TBitmap32> Export(int Width, int Height, int Fps) {
        TRenderThread thread(true);
        std::vector<TBitmap32> frames;
        thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { frames.push_back(frame); };
        thread.saveVideo(Width, Height, Width, Height, Fps);
        thread.Start();
        FinishExport(thread, 60000, std::chrono::milliseconds(5));
        if (!thread.exportError().empty())
            frames.clear();
        return frames;
    }

private:
    std::unique_ptr<platform::gl::GLContext> mContext;
    std::unique_ptr<TLoadThread> mLoader;
};
