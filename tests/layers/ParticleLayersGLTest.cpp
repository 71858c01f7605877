/*
 * Exports slides of snow and of a fire preset through the render thread and judges the frames by
 * which pixels are lit. The fixture seeds the random numbers, paints the textures into the scratch
 * folder and puts each layer over a black background, so anything bright comes from the particles.
 * A test fills the layer, passes it to addSlide and then calls exportFrames, which may run a
 * callback on the test's thread while frames are drawn. Pixel positions are turned back into scene
 * units to tell where particles may appear.
 */
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "layers/LayerSnow.h"
#include "layers/ParticlesPresets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>

#include <GL/gl.h>
#include <QImage>
#include <QPainter>

#include "engine/RenderThread.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;

// Snow and particles exported through the player's render thread.
class ParticleExport : public EngineTest {
protected:
    // 16:9, the shape that worldX relies on for its half width.
    static constexpr int W = 96, H = 54;

    EngineParts engineParts() const override {
        return {.caches = true, .loadThread = true, .show = true, .scratchFolder = true};
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        RegisterEngineLayerKinds();
        // Seeded before a test creates its layers, so that the random values they draw start from
        // the same point in each run.
        RandSeed(9);
    }
    // Draws white shapes on opaque black. The parameter is a plain function pointer, so the
    // lambdas passed here can't capture anything. The painter must end before the image is saved.
    std::string picture(const std::string &name, int w, int h, void (*draw)(QPainter &)) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        draw(painter);
        painter.end();
        const fs::path path = folder / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }
    // A slide of `seconds` on black holding the given layer.
    void addSlide(std::unique_ptr<TLayer> layer, double seconds) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = seconds;
        slide->mAnimationLength = 0;
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({0, 0, 0});
        background->createGeometry(true);
        // Added before the particle layer so that the particles are drawn over the black and not
        // under it.
        slide->Add(std::move(background));
        slide->Add(std::move(layer));
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
    }
    // Exports the show at `fps` frames a second; `whileDrawing` runs on this thread meanwhile.
    std::vector<TBitmap32> exportFrames(int fps, const std::function<void()> &whileDrawing) {
        TRenderThread thread(true);
        std::vector<TBitmap32> frames;
        thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { frames.push_back(frame); };
        thread.saveVideo(W, H, W, H, fps);
        thread.Start();
        // Gives up after 1500 rounds, about 7.5 s of sleeping plus the time spent in the callback.
        // Without a callback the loop just waits.
        for (int i = 0; i < 1500 && thread.exportRunning(); ++i) {
            if (whileDrawing)
                whileDrawing();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        releaseWhileRunning(kPlayerContext);
        thread.Close();
        EXPECT_EQ(thread.exportError(), "");
        return frames;
    }
    // Scene x of the middle of a pixel column, for a camera 5 units away with a 50 degree view.
    // Half the height is 5 * tan(25°) = 2.33, half the width 2.33 * 96 / 54 = 4.15, so column 0
    // lies at about -4.10 and column 48 at 0.04. The product starts with a double, which keeps W /
    // H from being cut to 1.
    static double worldX(int column) {
        const double halfWidth = 5 * std::tan(25 * std::numbers::pi / 180) * W / H;
        return (column + 0.5) / W * 2 * halfWidth - halfWidth;
    }
    // Row 0 gives about -2.29 and row 53 about 2.29: y grows downwards, so a smaller value is
    // higher on the screen.
    static double worldY(int row) {
        const double halfHeight = 5 * std::tan(25 * std::numbers::pi / 180);
        return (row + 0.5) / H * 2 * halfHeight - halfHeight;
    }
    static bool lit(TColor32 c) {
        return RedComponent(c) > 40 || GreenComponent(c) > 40 || BlueComponent(c) > 40;
    }
    // Counts pixels that went from dark to lit or back. A lit pixel that merely changes its
    // brightness or colour does not count.
    static int changedPixels(const TBitmap32 &a, const TBitmap32 &b) {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += lit(a.Pixel(x, y)) != lit(b.Pixel(x, y));
        return n;
    }
};

TEST_F(ParticleExport, SnowFallsAcrossTheScreenWhileItsSettingsChange) {
    auto snow = std::make_unique<TLayerSnow>();
    // Three cells of 64 pixels side by side, with discs centred at x = 32, 96 and 160. A radius of
    // 28 leaves 4 dark pixels to each cell edge.
    const std::string strip = picture("flakes.png", 192, 64, [](QPainter &p) {
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(32 + 64 * i, 32), 28, 28);
    });
    ASSERT_TRUE(
        snow->loadImage(strip, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE));
    TSnowSettings settings;
    settings._NumParticles = 300;
    settings._MinAlphaY = settings._MaxAlphaY = 1; // no fading: every flake fully drawn
    snow->updateParameters(settings);
    // The slide takes the layer over below, and the callback still needs to reach it during the
    // export.
    TLayerSnow *layer = snow.get();
    addSlide(std::move(snow), 2);

    // The editor changes the flake count under the show lock while frames are drawn.
    int step = 0;
    const auto frames = exportFrames(5, [&] {
        SlideContainer->beginLock();
        // Switches between 300 and 320, so each call brings a count that differs from the one
        // before.
        settings._NumParticles = 300 + (step++ % 2) * 20;
        layer->updateParameters(settings);
        SlideContainer->endLock();
    });
    // Two seconds at 5 frames a second should give about ten frames; four are enough for the
    // indexes used below.
    ASSERT_GE(frames.size(), 4u);
    int litPixels = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            litPixels += lit(frames[2].Pixel(x, y));
    // Some flakes must show, yet less than half of the 96 * 54 = 5184 pixels may be lit, which
    // rules out both an empty and a flooded screen. Frames 1 and 3 are 0.4 s apart, time enough
    // for flakes to move.
    EXPECT_GT(litPixels, 20);
    EXPECT_LT(litPixels, W * H / 2);
    EXPECT_GT(changedPixels(frames[1], frames[3]), 10);
}

TEST_F(ParticleExport, FirePresetBurnsAboveItsMaskAndStaysNearItsBox) {
    TFirePreset fire;
    fire.TexturePath = picture("dots.png", 192, 64, [](QPainter &p) {
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(32 + 64 * i, 32), 24, 24);
    });
    fire.MaskPath =
        picture("circle.png", 64, 64, [](QPainter &p) { p.drawEllipse(QPointF(32, 32), 24, 24); });
    fire.ParticlesNum = 400;
    fire.SpeedDispersion = 40;
    fire.SpeedUseOtherParams = true;
    fire.Properties[lpVelocityMax] = 0.5f;
    fire.Properties[lpMaxSizeX] = 0.3f;
    auto layer = std::make_unique<TZelLayerParticles>();
    ASSERT_TRUE(fire.ApplyToLayer(layer.get()));
    // Runs after the preset has filled the layer, so the layer works out its state from the new
    // values before it is drawn.
    layer->update(0, 0, 0);
    addSlide(std::move(layer), 2);

    const auto frames = exportFrames(5, nullptr);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_GT(changedPixels(frames[1], frames[3]), 5);
    int inside = 0, outside = 0;
    // Sums over every frame, so a single stray pixel in any of them fails the test. About 37 of
    // the 96 columns lie within 1.6 of the centre, which leaves wide strips on both sides where a
    // particle would be caught.
    for (const TBitmap32 &frame : frames)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (!lit(frame.Pixel(x, y)))
                    continue;
                // Box (-1, -1)-(1, 1); the flames rise at most about a unit above it.
                const bool near = std::abs(worldX(x)) < 1.6 && worldY(y) > -2.4 && worldY(y) < 1.4;
                (near ? inside : outside)++;
            }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace
