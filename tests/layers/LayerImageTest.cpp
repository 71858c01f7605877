/*
 * Exports a three-slide show to video frames and compares pixels of each frame with positions
 * worked out by formula. Every slide holds a coloured background and a smaller picture that two
 * key frames move sideways. The test fills the shared SlideContainer, lets the render thread hand
 * over frames through a callback while it polls for the end, and examines them only after the
 * thread is closed. The fixture supplies the engine parts and the mapping from scene x to pixel
 * column.
 */
#include "layers/LayerImage.h"
#include "layers/LayerBackground.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>

#include <GL/gl.h>
#include <QImage>

#include "engine/RenderThread.h"
#include "engine/base/MyTimer.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;

// A picture file of one colour in a fresh folder of the test run.
std::string writePicture(const fs::path &folder, const std::string &name, QColor color, int w,
                         int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, so the fill has to come before the save.
    image.fill(color);
    const fs::path path = folder / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path.string();
}

// Alpha is ignored, and a difference equal to the tolerance still passes: by default 34 matches
// 40, 33 does not.
bool near(TColor32 a, QColor b, int tolerance = 6) {
    auto off = [tolerance](int x, int y) { return x - y > tolerance || y - x > tolerance; };
    return !off(RedComponent(a), b.red()) && !off(GreenComponent(a), b.green()) &&
           !off(BlueComponent(a), b.blue());
}

// The shared engine state of one render context, brought back to a clean start for each test.
class EngineFixture : public EngineTest {
protected:
    static constexpr int W = 96, H = 54;

    EngineParts engineParts() const override {
        return {.caches = true, .loadThread = true, .show = true, .scratchFolder = true};
    }
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // asked for here before going on.
        if (!IsSkipped() && !HasFailure())
            RegisterEngineLayerKinds();
    }
    // Half the width seen at distance 5 under a vertical angle of 50 degrees is 5 * tan(25) * 96 /
    // 54, about 4.14. So x = 0 falls in column 48 and x = -2 in column 24.
    static int columnOf(double x) {
        const double halfWidth = 5 * std::tan(25 * std::numbers::pi / 180) * W / H;
        return static_cast<int>((x + halfWidth) / (2 * halfWidth) * W);
    }
};

class LayerImageExport : public EngineFixture {};

TEST_F(LayerImageExport, ThreeSlidesOfPicturesFollowTheirKeyFrames) {
    const QColor backgrounds[3] = {QColor(40, 0, 0), QColor(0, 40, 0), QColor(0, 0, 40)};
    const QColor pictures[3] = {QColor(255, 200, 0), QColor(0, 200, 255), QColor(255, 0, 200)};
    const double moves[3][2] = {{-2, 2}, {2, -2}, {-1.5, 1.5}};
    for (int i = 0; i < 3; ++i) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 2;
        // Without a transition each slide has its 2 seconds to itself, as the position formula
        // below assumes.
        slide->mAnimationLength = 0;
        auto background = std::make_unique<TLayerBackground>();
        background->setColor(
            {backgrounds[i].redF(), backgrounds[i].greenF(), backgrounds[i].blueF()});
        background->createGeometry(true);
        slide->Add(std::move(background));

        auto picture = std::make_unique<TLayerImage>();
        const std::string path = writePicture(
            folder, std::string("p").append(std::to_string(i)).append(".png"), pictures[i], 40, 30);
        ASSERT_TRUE(picture->loadImage(path, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                                       GL_UNSIGNED_BYTE));
        picture->mKeyFrames.KeyFrameValue[KeyFrameValueTranslateX].mMode = em_Linear;
        picture->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = moves[i][0];
        auto last = std::make_unique<TKeyFrame>();
        // Copied after the start position is set, so the two key frames differ only in X and time.
        // Time 1 is the slide's end, not one second.
        last->Assign(picture->mKeyFrames.GetItems(0), false);
        last->KeyFrameValue[KeyFrameValueTranslateX] = moves[i][1];
        last->time = 1;
        picture->mKeyFrames.Add(std::move(last));
        picture->createGeometry(true);
        slide->Add(std::move(picture));
        // The reference is taken before the move, which leaves the local pointer empty.
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
    }

    TRenderThread thread(true);
    std::vector<int> order;
    std::vector<TBitmap32> frames;
    thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) {
        order.push_back(thread.videoFrameIndex());
        frames.push_back(frame);
    };
    thread.saveVideo(W, H, W, H, 5); // 6 s, 30 frames
    ASSERT_EQ(thread.numFramesInVideo(), 30);
    thread.Start();
    // Waits at most 1500 * 20 ms = 30 s, so a stuck export ends in failed checks instead of a
    // hang.
    for (int i = 0; i < 1500 && thread.exportRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    releaseWhileRunning(kPlayerContext);
    thread.Close();
    ASSERT_EQ(thread.exportError(), "");
    ASSERT_EQ(frames.size(), 30u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);

    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const TBitmap32 &frame = frames[static_cast<size_t>(i)];
        const double t = i * 0.2;
        // The small addend keeps a quotient rounded just below a whole number from choosing the
        // previous slide. Frame 7: t = 1.4, slide 0, f = 0.7, x = -2 + 4 * 0.7 = 0.8.
        const int slide = std::min(2, static_cast<int>(t / 2 + 1e-9));
        const double f = (t - 2 * slide) / 2;
        const double x = moves[slide][0] + (moves[slide][1] - moves[slide][0]) * f;
        EXPECT_TRUE(near(frame.Pixel(columnOf(x), H / 2), pictures[slide]))
            << std::hex << frame.Pixel(columnOf(x), H / 2);
        // Far from the picture the slide's background shows.
        const double away = x > 0 ? x - 2.2 : x + 2.2;
        EXPECT_TRUE(near(frame.Pixel(columnOf(away), H / 2), backgrounds[slide]))
            << std::hex << frame.Pixel(columnOf(away), H / 2);
    }
}

} // namespace
