// An exported frame in the middle of a cross-fade is the mean of the two slides, whether the
// renderer draws each side into a picture first, lays the incoming photo straight over the
// outgoing slide, or the outgoing photo over the incoming slide.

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
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

constexpr int kWidth = 192, kHeight = 108;
constexpr TFloatRect kFills{-0.02f, -0.02f, 1.02f, 1.02f}, kBorder{0.2f, 0.2f, 0.8f, 0.8f};

// A JPEG (opaque) with shades that run differently per photo, so that a mix of the wrong
// pixels shows.
std::string WriteShades(const std::string &File, int Seed) {
    QImage image(320, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y,
                qRgb((x * 3 + Seed * 90) % 256, (y * 5 + Seed * 40) % 256, Seed == 0 ? 60 : 200));
    image.save(QString::fromStdString(File), "JPG", 95);
    return File;
}

struct TFadeCase {
    const char *name;
    TFloatRect outgoing, incoming; // where each photo lies, fractions of the frame
};

class CrossFadeFrame : public ScratchFolderTest, public testing::WithParamInterface<TFadeCase> {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp();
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

    // Two-second slides over a black background; the first fades into the second during its
    // last second, the last one ends without a fade.
    void AddSlide(const std::string &Photo, const TFloatRect &Place, bool FadesOut) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 2;
        slide->mAnimationLength = FadesOut ? 1 : 0;
        slide->mAnimation = FadesOut ? saAlphaNew : saEmpty;
        AddBackgroundLayer(slide.get(), TBackgroundData(), SlideContainer.get());
        TLayer *photo = AddImageLayer(kPlayerContext, slide.get(), Photo, fpmFit, nullptr, 1);
        ASSERT_NE(photo, nullptr);
        SetKeyFrameNewPositionRel(photo, Place, 0);
        if (SlideContainer->Count() < 2)
            slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
        SlideContainer->updateSlideTime();
    }

    // The export's frames at 2 per second: 0, 0.5, ... 2.5 s.
    std::vector<TBitmap32> ExportFrames() {
        std::vector<TBitmap32> frames;
        std::mutex lock;
        {
            TRenderThread thread(true);
            thread.setGpuNum(kPlayerContext);
            thread.OnVideoFrameEvent = [&](const TBitmap32 &Frame) {
                std::lock_guard guard(lock);
                frames.push_back(Frame);
            };
            thread.saveVideo(kWidth, kHeight, kWidth, kHeight, 2);
            thread.Start();
            for (int i = 0; i < 3000 && thread.exportRunning(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_FALSE(thread.exportRunning());
            EXPECT_EQ(thread.exportError(), "");
            (void)TextureContainerGroups[kPlayerContext].ReleaseAll();
            (void)GeometryContainers[kPlayerContext].Release();
            thread.Close();
        }
        TextureContainerGroups[kPlayerContext].canBind();
        GeometryContainers[kPlayerContext].CanBind();
        return frames;
    }

    TActionsOpenGLExport renderer;
};

TEST_P(CrossFadeFrame, MiddleFrameIsTheMeanOfBothSlides) {
    AddSlide(WriteShades(path("a.jpg"), 0), GetParam().outgoing, true);
    AddSlide(WriteShades(path("b.jpg"), 1), GetParam().incoming, false);
    ASSERT_DOUBLE_EQ(SlideContainer->mAllTime, 3);
    const std::vector<TBitmap32> frames = ExportFrames();
    ASSERT_EQ(frames.size(), 6u);
    const TBitmap32 &outgoing = frames[1], &middle = frames[3], &incoming = frames[5];
    int worst = 0;
    for (int y = 1; y < kHeight; y += 3)
        for (int x = 1; x < kWidth; x += 3) {
            const TColor32 a = outgoing.Pixel(x, y), b = incoming.Pixel(x, y);
            const TColor32 m = middle.Pixel(x, y);
            for (int shift : {0, 8, 16}) {
                const int mean = (int((a >> shift) & 255) + int((b >> shift) & 255)) / 2;
                const int diff = std::abs(int((m >> shift) & 255) - mean);
                worst = std::max(worst, diff);
                ASSERT_LE(diff, 3) << "pixel " << x << ", " << y << " channel at bit " << shift;
            }
        }
    RecordProperty("worst", worst);
}

INSTANTIATE_TEST_SUITE_P(Sides, CrossFadeFrame,
                         testing::Values(TFadeCase{"BothPhotosFillTheFrame", kFills, kFills},
                                         TFadeCase{"IncomingPhotoLeavesABorder", kFills, kBorder},
                                         TFadeCase{"OutgoingPhotoLeavesABorder", kBorder, kFills},
                                         TFadeCase{"BothPhotosLeaveABorder", kBorder, kBorder}),
                         [](const testing::TestParamInfo<TFadeCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
