/*
 * Builds a one-slide show around a video file, exports it through the render thread and checks the
 * frames that come out. Each test makes its clip in the scratch folder, hands it to addVideoSlide,
 * which leaves the slide in the global SlideContainer, and then calls exportFrames, which collects
 * what the thread delivers. The slide has to be in the container before the thread starts. One
 * test checks the colour of every frame against its time, the other checks what a file that is no
 * video leaves in the layer, the frames and the log.
 */
#include "layers/LayerVideo.h"
#include "layers/LayerBackground.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <GL/gl.h>

#include "engine/RenderThread.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/texturecache/VideoSources.h"
#include "testkit/TestClips.h"
#include "tests/layers/LoggedWarnings.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using namespace test_clips;

class LayerVideoExport : public EngineTest {
protected:
    static constexpr int W = 64, H = 48;

    EngineParts engineParts() const override {
        return {.caches = true, .loadThread = true, .show = true, .scratchFolder = true};
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        RegisterEngineLayerKinds();
        // The flag is global to the process, so exchange keeps the old value while switching
        // stepped decoding on, and TearDown puts it back for later tests.
        wasStepped = UseFFMpegVideo.exchange(true);
    }
    void TearDown() override {
        UseFFMpegVideo = wasStepped;
        EngineTest::TearDown();
    }
    // One slide of `seconds` with a full-screen video layer of the file.
    TLayerVideo *addVideoSlide(const std::string &path, double seconds, bool &loaded) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = seconds;
        slide->mAnimationLength = 0;
        auto layer = std::make_unique<TLayerVideo>();
        // The result goes out through `loaded` and the slide is built either way, so a test can
        // also export a layer whose file failed to load.
        loaded =
            layer->loadImage(path, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE);
        layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleX] = 3;
        layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY] = 3;
        layer->createGeometry(true);
        // Taken before the move: the slide owns the layer and the container owns the slide, so the
        // pointer is for looking at the layer, not for deleting it.
        TLayerVideo *raw = layer.get();
        slide->Add(std::move(layer));
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
        return raw;
    }
    std::vector<TBitmap32> exportFrames(double framesPerSecond) {
        TRenderThread thread(true);
        std::vector<TBitmap32> frames;
        thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { frames.push_back(frame); };
        thread.saveVideo(W, H, W, H, framesPerSecond);
        thread.Start();
        // Waits at most 1500 * 20 ms = 30 s, so a stuck export ends in failed checks instead of
        // hanging the run. The frames are read only after Close.
        for (int i = 0; i < 1500 && thread.exportRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        releaseWhileRunning(kPlayerContext, true);
        thread.Close();
        EXPECT_EQ(thread.exportError(), "");
        return frames;
    }
    static Rgb centre(const TBitmap32 &frame) {
        const TColor32 p = frame.Pixel(W / 2, H / 2);
        return {int(RedComponent(p)), int(GreenComponent(p)), int(BlueComponent(p))};
    }

    bool wasStepped = false;
};

TEST_F(LayerVideoExport, EveryFrameShowsTheClipFrameOfItsTime) {
    // 25 frames a second in the clip and in the export, one colour per frame.
    const std::string clip = (folder / "a.mp4").string();
    makeClip(clip, {.frames = 50, .fps = 25});
    bool loaded = false;
    TLayerVideo *layer = addVideoSlide(clip, 2, loaded);
    ASSERT_TRUE(loaded);
    // 50 frames at 25 a second last 2 s; the tolerance is a little more than one frame of 0.04 s.
    EXPECT_NEAR(layer->mMaxLength, 2.0, 0.05);
    EXPECT_FALSE(layer->mSound); // the clip has no sound track
    const std::vector<TBitmap32> frames = exportFrames(25);
    ASSERT_EQ(frames.size(), 50u);
    // Both rates are 25, so export frame i must show clip frame i. The tolerance of 40 per channel
    // leaves room for lossy video coding.
    for (size_t i = 0; i < frames.size(); ++i) {
        const Rgb got = centre(frames[i]);
        EXPECT_TRUE(near(got.r, got.g, got.b, colourOfFrame(int(i)), 40))
            << "frame " << i << ": " << got.r << " " << got.g << " " << got.b;
    }
}

TEST_F(LayerVideoExport, ABrokenClipShowsThePlaceholderAndIsLogged) {
    const std::string clip = (folder / "noise.mp4").string();
    std::ofstream(clip, std::ios::binary) << std::string(4000, '\x5a');
    // Listens before the file is loaded and until the export is over, so the single mention
    // expected below covers both: drawing the placeholder must not log the file again.
    LoggedWarnings warnings;
    // Starts as true so that the false expected below can only come from loadImage.
    bool loaded = true;
    TLayerVideo *layer = addVideoSlide(clip, 1, loaded);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(layer->hasVideo());
    EXPECT_FALSE(layer->mTextureId.empty()); // the placeholder picture
    const std::vector<TBitmap32> frames = exportFrames(5);
    EXPECT_FALSE(frames.empty());
    int mentions = 0;
    for (const std::string &entry : warnings.entries())
        mentions += entry.find("noise.mp4") != std::string::npos;
    EXPECT_EQ(mentions, 1);
}

} // namespace
