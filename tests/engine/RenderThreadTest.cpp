#include "engine/RenderThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <numbers>
#include <stdexcept>
#include <thread>

#include <GL/gl.h>

#include "engine/base/MyTimer.h"
#include "engine/show/LayerKinds.h"
#include "engine/show/SlideContainer.h"
#include "tests/support/EngineTest.h"

namespace {

// A flat coloured square (or, as a background, the whole screen box) that follows its key-frame
// translation; it draws without textures so that the thread and the show are tested alone. While
// `fails` is set, drawing it calls failure, which throws.
class FlatLayer : public TLayer {
public:
    FlatLayer(std::string kind, TVector3 color, float halfSide = 0.5f) : mColor(color) {
        name = std::move(kind);
        renderLevel = name == "background" ? -1 : 100000;
        aabb.min = {-halfSide, -halfSide};
        aabb.max = {halfSide, halfSide};
    }
    std::unique_ptr<TLayer> Allocate() const override {
        return std::make_unique<FlatLayer>(name, mColor);
    }
    bool wasLoad(double, int) override { return loaded; }
    void updateGeometry(int, const TAABB2 &screenBox, float, float, float, float) override {
        mBox = screenBox;
    }
    void render(int) override {
        if (fails.load())
            failure();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glColor4f(mColor.x, mColor.y, mColor.z, 1);
        TAABB2 b = aabb;
        double tx = GetKeyFrameValue(KeyFrameValueTranslateX);
        double ty = GetKeyFrameValue(KeyFrameValueTranslateY);
        if (name == "background") {
            b = mBox;
            tx = ty = 0;
        }
        glBegin(GL_QUADS);
        glVertex3d(b.min.x + tx, b.min.y + ty, z);
        glVertex3d(b.max.x + tx, b.min.y + ty, z);
        glVertex3d(b.max.x + tx, b.max.y + ty, z);
        glVertex3d(b.min.x + tx, b.max.y + ty, z);
        glEnd();
        glEnable(GL_DEPTH_TEST);
    }
    void renderShadow(int) override {}

    // Moves linearly from x0 at the slide's start to x1 at its end.
    void moveAcross(double x0, double x1) {
        mKeyFrames.KeyFrameValue[KeyFrameValueTranslateX].mMode = em_Linear;
        mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueTranslateX] = x0;
        auto last = std::make_unique<TKeyFrame>();
        last->KeyFrameValue[KeyFrameValueTranslateX] = x1;
        last->time = 1;
        mKeyFrames.Add(std::move(last));
    }

    bool loaded = true;
    std::atomic<bool> fails{false};
    std::function<void()> failure = [] { throw std::runtime_error("the square is broken"); };
    TVector3 mColor;
    TAABB2 mBox;
};

// Runs posted calls when the test asks, as a user-interface thread would.
class QueueDispatcher : public TRenderDispatcher {
public:
    void post(std::function<void()> call) override {
        std::lock_guard lock(mLock);
        mCalls.push_back(std::move(call));
        mReady.notify_all();
    }
    // Runs what arrives within the time-out; False when nothing came.
    bool serve(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mLock);
        if (!mReady.wait_for(lock, timeout, [this] { return !mCalls.empty(); }))
            return false;
        auto calls = std::move(mCalls);
        mCalls.clear();
        lock.unlock();
        for (auto &call : calls)
            call();
        return true;
    }

private:
    std::mutex mLock;
    std::condition_variable mReady;
    std::deque<std::function<void()>> mCalls;
};

// The global show, restored after each test.
class ShowFixture {
public:
    ShowFixture() {
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
    }
    ~ShowFixture() { SlideContainer.reset(); }
};

TEST(RenderThreadLetterbox, ResizeFollowsTheAspect) {
    ShowFixture show;
    SlideContainer->SetAspect(0); // 4:3
    TRenderThread thread(false);
    struct Step {
        int w, h;
        playback::TViewport expected;
    };
    const Step steps[] = {
        {1000, 1000, {0, 125, 1000, 750}},
        {1001, 1000, {0, 125, 1000, 750}}, // within a pixel of the window: nothing changes
        {800, 300, {200, 0, 400, 300}},
        {799, 1000, {0, 200, 799, 599}}, // 200.5 goes to the even neighbour
    };
    for (const Step &s : steps) {
        thread.Resize(s.w, s.h);
        EXPECT_EQ(thread.viewport(), s.expected) << s.w << "x" << s.h;
    }
    EXPECT_EQ(thread.windowWidth(), 799);
}

TEST(RenderThreadExport, FrameCountAndTimes) {
    ShowFixture show;
    for (double length : {4.5, 6.0}) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = length;
        slide->mAnimationLength = 0;
        SlideContainer->AddSlide(std::move(slide));
    }
    TRenderThread thread(true);
    thread.saveVideo(0, 0, 640, 360, 25);
    EXPECT_EQ(thread.numFramesInVideo(), 262);
    EXPECT_TRUE(thread.exportRunning());
    EXPECT_DOUBLE_EQ(thread.videoFrameTime(0), 0);
    EXPECT_NEAR(thread.videoFrameTime(131), 5.25, 1e-12);
    EXPECT_LT(thread.videoFrameTime(261), 10.5);
    // The show is laid out for the export: a 2048 window with the frame in its corner.
    EXPECT_EQ(WindowWidths[kPlayerContext].load(), 2048);
    EXPECT_EQ(SlideContainer->GetItems(1)->mScreenWidth.load(), 640);
    EXPECT_THROW(thread.saveVideo(0, 0, 0, 360, 25), std::invalid_argument);
}

// A show of three slides of 2 s, each a background and a square crossing from left to right.
class RenderThreadGL : public EngineTest {
protected:
    static constexpr int W = 64, H = 36;
    const TVector3 backgrounds[3] = {{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}};
    const TVector3 squares[3] = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}};

    EngineParts engineParts() const override { return {.show = true}; }
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        for (int i = 0; i < 3; ++i) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 2;
            slide->mAnimationLength = 0;
            slide->Add(std::make_unique<FlatLayer>("background", backgrounds[i]));
            auto square = std::make_unique<FlatLayer>("image", squares[i], 0.4f);
            square->moveAcross(-2, 2);
            layers.push_back(square.get());
            slide->Add(std::move(square));
            SlideContainer->AddSlide(std::move(slide));
        }
    }

    static TColor32 toColor(const TVector3 &c) {
        return Color32(static_cast<int>(c.x * 255 + 0.5), static_cast<int>(c.y * 255 + 0.5),
                       static_cast<int>(c.z * 255 + 0.5));
    }
    static bool near(TColor32 a, TColor32 b) {
        auto off = [](int x, int y) { return x - y > 4 || y - x > 4; };
        return !off(RedComponent(a), RedComponent(b)) &&
               !off(GreenComponent(a), GreenComponent(b)) &&
               !off(BlueComponent(a), BlueComponent(b));
    }
    // Pixel column of a point on the layer plane z = -5, seen from z = -10 with a 50 degree
    // vertical field of view.
    static int columnOf(double x) {
        const double halfWidth = 5 * std::tan(25 * std::numbers::pi / 180) * W / H;
        return static_cast<int>((x + halfWidth) / (2 * halfWidth) * W);
    }

    std::vector<FlatLayer *> layers;
};

TEST_F(RenderThreadGL, ExportsEveryFrameInOrderWithTheSquaresWhereTheKeyFramesPutThem) {
    QueueDispatcher ui;
    TRenderThread thread(true);
    thread.setGpuNum(kPlayerContext);
    thread.setDispatcher(&ui);
    std::vector<TBitmap32> frames;
    bool finished = false;
    thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { frames.push_back(frame); };
    thread.OnFinishEvent = [&] { finished = true; };
    thread.saveVideo(W, H, W, H, 5); // 6 s at 5 frames per second
    ASSERT_EQ(thread.numFramesInVideo(), 30);
    thread.Start();
    for (int i = 0; i < 200 && !finished; ++i)
        ui.serve(std::chrono::milliseconds(100));
    ASSERT_TRUE(finished);
    thread.Close();
    EXPECT_EQ(thread.exportError(), "");
    ASSERT_EQ(frames.size(), 30u);

    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const TBitmap32 &frame = frames[static_cast<size_t>(i)];
        ASSERT_EQ(frame.Width(), W);
        ASSERT_EQ(frame.Height(), H);
        const double t = i * 0.2;
        const int slide = std::min(2, static_cast<int>(t / 2 + 1e-9));
        const double x = -2 + 4 * (t - 2 * slide) / 2;
        if (std::abs(x) < 0.6)
            continue; // the square covers the centre, where the mirror test would hit it
        const int col = columnOf(x);
        EXPECT_TRUE(near(frame.Pixel(col, H / 2), toColor(squares[slide])))
            << std::hex << frame.Pixel(col, H / 2) << " at column " << std::dec << col;
        EXPECT_TRUE(near(frame.Pixel(columnOf(-x), H / 2), toColor(backgrounds[slide])));
    }
}

// A host that copies each frame anyway may take it as read back, bottom row first; it is the
// same picture turned over. The squares are lifted above the middle (the scene's y grows
// downwards), so a frame handed over the wrong way up differs.
TEST_F(RenderThreadGL, BottomUpExportFramesAreTheSameFramesTurnedOver) {
    for (FlatLayer *square : layers)
        for (int k = 0; k < square->mKeyFrames.Count(); ++k)
            square->mKeyFrames.GetItems(k)->KeyFrameValue[KeyFrameValueTranslateY] = -0.8;
    const auto exportFrames = [](bool bottomUp) {
        TRenderThread thread(true);
        thread.setBottomUpVideoFrames(bottomUp);
        std::vector<TBitmap32> frames;
        thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { frames.push_back(frame); };
        thread.saveVideo(W, H, W, H, 1);
        thread.Start();
        for (int i = 0; i < 300 && thread.exportRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        thread.Close();
        return frames;
    };
    const std::vector<TBitmap32> topDown = exportFrames(false);
    const std::vector<TBitmap32> bottomUp = exportFrames(true);
    ASSERT_EQ(topDown.size(), 6u);
    ASSERT_EQ(bottomUp.size(), topDown.size());
    // Frame 0: the first square at x = -2, 0.8 above the middle row.
    const double halfHeight = 5 * std::tan(25 * std::numbers::pi / 180);
    const int row = static_cast<int>((halfHeight - 0.8) / (2 * halfHeight) * H);
    EXPECT_TRUE(near(topDown[0].Pixel(columnOf(-2), row), toColor(squares[0])));
    EXPECT_TRUE(near(topDown[0].Pixel(columnOf(-2), H - 1 - row), toColor(backgrounds[0])));
    for (size_t i = 0; i < topDown.size(); ++i) {
        SCOPED_TRACE(i);
        TBitmap32 turned = bottomUp[i];
        turned.FlipVert();
        ASSERT_EQ(turned.Width(), W);
        ASSERT_EQ(turned.Height(), H);
        EXPECT_TRUE(std::equal(turned.Bits(), turned.Bits() + W * H, topDown[i].Bits()));
    }
}

TEST_F(RenderThreadGL, ExportGivesUpOnAPictureThatNeverLoadsAndNamesIt) {
    TLayerKindHooks saved = LayerKindHooks();
    LayerKindHooks().missingSource = [](TLayer &layer, int) {
        auto *flat = dynamic_cast<FlatLayer *>(&layer);
        return flat && !flat->loaded ? std::string("/photos/missing.jpg") : std::string();
    };
    layers[1]->loaded = false; // the second slide's square
    TRenderThread thread(true);
    std::atomic<int> count{0};
    thread.OnVideoFrameEvent = [&](const TBitmap32 &) { ++count; };
    thread.setLoadTimeout(0.2);
    thread.saveVideo(W, H, W, H, 5);
    thread.Start();
    for (int i = 0; i < 300 && thread.exportRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    thread.Close();
    // Playing frames wait for the slide after the drawn one too, so only the first frame (drawn
    // at time 0, the first slide alone) completes.
    EXPECT_EQ(count.load(), 1);
    EXPECT_NE(thread.exportError().find("/photos/missing.jpg"), std::string::npos)
        << thread.exportError();
    LayerKindHooks() = saved;
}

TEST_F(RenderThreadGL, StopVideoRenderEndsTheExportAndFinishesOnce) {
    QueueDispatcher ui;
    TRenderThread thread(true);
    thread.setDispatcher(&ui);
    std::atomic<int> count{0};
    int finishes = 0;
    thread.OnVideoFrameEvent = [&](const TBitmap32 &) {
        if (++count == 3)
            thread.StopVideoRender();
    };
    thread.OnFinishEvent = [&] { ++finishes; };
    thread.saveVideo(W, H, W, H, 5);
    thread.Start();
    for (int i = 0; i < 100 && finishes == 0; ++i)
        ui.serve(std::chrono::milliseconds(100));
    EXPECT_FALSE(ui.serve(std::chrono::milliseconds(300))); // no second finish
    thread.Close();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(count.load(), 3);
}

TEST_F(RenderThreadGL, PausedThreadServesOneFrameAndSaveFrame) {
    MyTimers[kSlideEditorContext].Stop();
    MyTimers[kSlideEditorContext].SetTime(3); // inside the second slide
    SlideContainer->SetSelectedSlide(1);
    TRenderThread thread(false);
    thread.setGpuNum(kSlideEditorContext);
    thread.setOffscreenSize(W, H);
    thread.Resize(W, H);
    thread.Start();
    thread.Stop();
    EXPECT_TRUE(thread.isStopped());
    EXPECT_TRUE(thread.renderOneFrameAndWait());
    EXPECT_TRUE(thread.wasAllLoaded());

    TBitmap32 saved;
    ASSERT_TRUE(thread.saveFrame(saved));
    ASSERT_EQ(saved.Width(), W);
    ASSERT_EQ(saved.Height(), H);
    // 1 s into the 2 s slide the square stands in the middle.
    EXPECT_TRUE(near(saved.Pixel(W / 2, H / 2), toColor(squares[1])));
    EXPECT_TRUE(near(saved.Pixel(2, H / 2), toColor(backgrounds[1])));
    EXPECT_EQ(AlphaComponent(saved.Pixel(0, 0)), 255);

    thread.Play();
    EXPECT_FALSE(thread.isStopped());
    thread.Stop();
    EXPECT_TRUE(thread.isStopped());
    thread.JustStop();

    // A frame that never completes: the wait gives up and the bitmap stays empty.
    layers[1]->loaded = false;
    thread.Stop();
    TBitmap32 none(4, 4);
    EXPECT_FALSE(thread.saveFrame(none));
    EXPECT_TRUE(none.Empty());
    thread.Close();
}

// Waits (bounded) on the test's thread until done holds.
bool eventually(const std::function<bool()> &done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

TEST_F(RenderThreadGL, ALayerThrowingDuringAnExportEndsItWithThatErrorAndTheThreadGoesOn) {
    QueueDispatcher ui;
    TRenderThread thread(true);
    thread.setDispatcher(&ui);
    std::atomic<int> count{0};
    int finishes = 0;
    thread.OnVideoFrameEvent = [&](const TBitmap32 &) { ++count; };
    thread.OnFinishEvent = [&] { ++finishes; };
    layers[1]->fails = true; // the second slide's square: from 2 s, frame 10 at 5 frames a second
    thread.saveVideo(W, H, W, H, 5);
    thread.Start();
    for (int i = 0; i < 100 && finishes == 0; ++i)
        ui.serve(std::chrono::milliseconds(100));
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(thread.exportRunning());
    EXPECT_EQ(count.load(), 10);
    EXPECT_NE(thread.exportError().find("frame 10"), std::string::npos) << thread.exportError();
    EXPECT_NE(thread.exportError().find("the square is broken"), std::string::npos)
        << thread.exportError();

    // The thread still serves: a second export of the mended show runs to its end.
    layers[1]->fails = false;
    thread.saveVideo(W, H, W, H, 5);
    EXPECT_TRUE(eventually([&] { return !thread.exportRunning(); }));
    EXPECT_EQ(thread.exportError(), "");
    EXPECT_EQ(count.load(), 10 + 30);
    thread.Close();
}

TEST_F(RenderThreadGL, ALayerThrowingDuringPlaybackEndsThatFrameAndTheThreadGoesOn) {
    MyTimers[kSlideEditorContext].Stop();
    MyTimers[kSlideEditorContext].SetTime(3); // inside the second slide
    SlideContainer->SetSelectedSlide(1);
    layers[1]->failure = [] { throw 42; }; // not even a std::exception
    layers[1]->fails = true;
    TRenderThread thread(false);
    thread.setGpuNum(kSlideEditorContext);
    thread.setOffscreenSize(W, H);
    thread.Resize(W, H);
    thread.Start();
    EXPECT_TRUE(eventually([&] { return !thread.lastFrameError().empty(); }));
    EXPECT_EQ(thread.lastFrameError(), "an exception that is not a std::exception");

    layers[1]->fails = false;
    EXPECT_TRUE(thread.renderOneFrameAndWait());
    TBitmap32 saved;
    ASSERT_TRUE(thread.saveFrame(saved));
    EXPECT_TRUE(near(saved.Pixel(W / 2, H / 2), toColor(squares[1])));
    thread.Close();
}

} // namespace
