#pragma once
// Exports a small show of photo slides frame by frame through the real render thread.

#include "engine/RenderThread.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/BackgroundData.h"
#include "project/LayerRoutines.h"
#include "videomaker/app/ActionsOpenGLExport.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

constexpr int kExportWidth = 192, kExportHeight = 108;

// A JPEG (opaque) with shades that run differently per seed, so that a mix or a shift of the
// wrong pixels shows.
inline std::string WriteShades(const std::string &File, int Seed, int Width = 320,
                               int Height = 180) {
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y,
                qRgb((x * 3 + Seed * 90) % 256, (y * 5 + Seed * 40) % 256, Seed == 0 ? 60 : 200));
    image.save(QString::fromStdString(File), "JPG", 95);
    return File;
}

// A renderer for export and an empty 16:9 show.
class ShowRendererTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(); // texts are drawn with Qt's fonts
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
        renderer.DestroyOpenGL();
        SlideContainer.reset();
        ScratchFolderTest::TearDown();
    }

    TActionsOpenGLExport renderer;
};

class ExportFramesTest : public ShowRendererTest {
protected:
    // A two-second slide over a black background; one that fades out fades into the next
    // during its last second, the last one ends without a fade. The photo may move from Place
    // to MovesTo over the slide.
    void AddSlide(const std::string &Photo, const TFloatRect &Place, bool FadesOut,
                  const TFloatRect *MovesTo = nullptr) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 2;
        slide->mAnimationLength = FadesOut ? 1 : 0;
        slide->mAnimation = FadesOut ? saAlphaNew : saEmpty;
        AddBackgroundLayer(slide.get(), TBackgroundData(), SlideContainer.get());
        TLayer *photo = AddImageLayer(kPlayerContext, slide.get(), Photo, fpmFit, nullptr, 1);
        ASSERT_NE(photo, nullptr);
        SetKeyFrameNewPositionRel(photo, Place, 0);
        if (MovesTo) {
            auto last = std::make_unique<TKeyFrame>();
            last->Assign(photo->mKeyFrames.GetItems(0), false);
            last->time = 1;
            SetKeyFrameNewPositionRel(photo, *MovesTo, photo->mKeyFrames.Add(std::move(last)));
        }
        if (SlideContainer->Count() < 2)
            slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
    }

    // The export's frames at FramesPerSecond: 0, 1/FramesPerSecond, ... s.
    std::vector<TBitmap32> ExportFrames(int FramesPerSecond = 2, int Width = kExportWidth,
                                        int Height = kExportHeight) {
        std::vector<TBitmap32> frames;
        std::mutex lock;
        {
            TRenderThread thread(true);
            thread.setGpuNum(kPlayerContext);
            thread.OnVideoFrameEvent = [&](const TBitmap32 &Frame) {
                std::lock_guard guard(lock);
                frames.push_back(Frame);
            };
            thread.setExportComposition(Composition);
            thread.saveVideo(Width, Height, Width, Height, FramesPerSecond);
            thread.Start();
            for (int i = 0; i < 3000 && thread.exportRunning(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_FALSE(thread.exportRunning());
            EXPECT_EQ(thread.exportError(), "");
            ComposedFrames = thread.composedFrames();
            (void)TextureContainerGroups[kPlayerContext].ReleaseAll();
            (void)GeometryContainers[kPlayerContext].Release();
            thread.Close();
        }
        TextureContainerGroups[kPlayerContext].canBind();
        GeometryContainers[kPlayerContext].CanBind();
        return frames;
    }

    // How ExportFrames makes its frames, and how many of the last export's were composed on the
    // processor.
    TExportComposition Composition = TExportComposition::Composed;
    int64_t ComposedFrames = 0;
};
