// Photo slides as the editor makes them (background, a photo filling the frame and zooming in)
// exported through 3D transitions and a wipe, every frame drawn by OpenGL, against the frames
// the drawing gave before the transition drawing was made cheaper (tests/data).

#include "KalvarisPaths.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <GL/gl.h>
#include <QImage>
#include <QPainter>

#include "engine/ExportComposer.h"
#include "engine/RenderThread.h"
#include "engine/show/SlideContainer.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/BackgroundData.h"
#include "layers/LayerImage.h"
#include "project/LayerRoutines.h"
#include "tests/support/EngineTest.h"

namespace {

// The recorded sheet depends on these values and on the transitions below. After a change to them
// it no longer matches and has to be written anew.
constexpr int W = 128, H = 72, kFps = 4;
const TSlideAnimation kTransitions[] = {sa3DBarabanLeft, sa3DOborotLeft, sa3DMoveLeft, saLine};
const char *const kSheet = "transition-pictures-128x72.png";

// A 4:3 photo of smooth gradients with a few sharp bars, different for each slide.
std::string writePhoto(const std::filesystem::path &folder, int index) {
    // The offsets by index make neighbouring slides differ everywhere, so a transition showing the
    // wrong slide is noticed. The divisor 179 is the last row, where the vertical gradient reaches
    // 255.
    QImage image(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x + 60 * index) % 256, (y * 255 / 179 + 40 * index) % 256,
                                (x + y + 90 * index) % 256));
    QPainter painter(&image);
    // The sharp edges make small shifts visible that the gradients would hide. For the last slide,
    // index 4, the bars stand at x 110 and y 40, still inside the photo.
    painter.fillRect(30 + 20 * index, 0, 12, 180, QColor(250, 250, 250));
    painter.fillRect(0, 100 - 15 * index, 240, 8, QColor(10, 10, 10));
    // Painting has to be finished before the image is saved.
    painter.end();
    const auto path = folder / ("photo" + std::to_string(index) + ".png");
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path.string();
}

// The 4:3 photo filling a frame of FrameAspect, enlarged by Scale about the centre.
TFloatRect zoomed(double frameAspect, double scale) {
    // Units are fractions of the frame. A 16:9 frame gives h = 1.778 / 1.333 = 1.333, so the photo
    // runs from -0.167 to 1.167 vertically. A square frame gives 0.75, which is turned into a
    // width of 1.333 and a height of 1.
    double w = 1, h = frameAspect / (4.0 / 3.0);
    if (h < 1)
        w = 1 / h, h = 1;
    w *= scale, h *= scale;
    return {float(0.5 - w / 2), float(0.5 - h / 2), float(0.5 + w / 2), float(0.5 + h / 2)};
}

class TransitionPictures : public EngineTest {
protected:
    EngineParts engineParts() const override {
        return {.caches = true, .loadThread = true, .show = true, .scratchFolder = true};
    }
    // The layer kinds are registered only when the base fixture succeeded; a skipped or failed
    // setup is left as it is.
    void SetUp() override {
        EngineTest::SetUp();
        if (!IsSkipped() && !HasFailure())
            RegisterEngineLayerKinds();
    }

    void buildShow() {
        SlideContainer->SetAspect(2); // 16:9
        const double aspect = SlideContainer->GetAspect();
        // A transition joins two slides, so four transitions need five slides. Index 4 is limited
        // to 3, and the last slide repeats saLine.
        for (int i = 0; i <= int(std::size(kTransitions)); ++i) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 2;
            slide->mAnimationLength = 1;
            slide->mAnimation = kTransitions[std::min<size_t>(i, std::size(kTransitions) - 1)];
            AddBackgroundLayer(slide.get(), TBackgroundData(), SlideContainer.get());
            TLayer *photo = AddImageLayer(kPlayerContext, slide.get(), writePhoto(folder, i),
                                          fpmFit, nullptr, 1);
            ASSERT_NE(photo, nullptr);
            SetKeyFrameNewPositionRel(photo, zoomed(aspect, 1), 0);
            auto end = std::make_unique<TKeyFrame>();
            end->time = 1;
            // Add returns the position of the new key frame, and the enlarged rectangle is set at
            // that position. From the first key to this one the photo grows by a tenth.
            const int last = photo->mKeyFrames.Add(std::move(end));
            SetKeyFrameNewPositionRel(photo, zoomed(aspect, 1.1), last);
            // This has to come before the slide is moved into the show, which leaves the pointer
            // empty.
            slide->AddRef(kPlayerContext);
            SlideContainer->AddSlide(std::move(slide));
        }
    }

    // Every frame of the export, drawn, one under the other.
    QImage exportSheet() {
        TRenderThread thread(true);
        thread.setExportComposition(TExportComposition::Drawn);
        std::vector<TBitmap32> frames;
        // The frames are copied as they are delivered and read only after the thread has been
        // closed.
        thread.OnVideoFrameEvent = [&](const TBitmap32 &frame) { frames.push_back(frame); };
        thread.saveVideo(W, H, W, H, kFps);
        thread.Start();
        // Waits at most 3000 * 20 ms, one minute, so a stuck export cannot hang the test run.
        for (int i = 0; i < 3000 && thread.exportRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Called before Close, while the render thread is still there to work with.
        releaseWhileRunning(kPlayerContext);
        thread.Close();
        EXPECT_EQ(thread.exportError(), "");
        QImage sheet(W, H * int(frames.size()), QImage::Format_RGB32);
        // Frame f starts at row f * 72 of the sheet. Alpha is forced to 255, so that only colours
        // are compared.
        for (size_t f = 0; f < frames.size(); ++f)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    sheet.setPixel(x, int(f) * H + y, frames[f].Pixel(x, y) | 0xFF000000u);
        return sheet;
    }
};

TEST_F(TransitionPictures, DrawTheFramesTheyDrewBefore) {
    buildShow();
    const QImage drawn = exportSheet();
    const std::string fixture = std::string(KALVARIS_TEST_DATA_DIR) + "/" + kSheet;
    // With this variable set the test writes the sheet and ends as skipped. Comparing with the
    // file just written would pass whatever was drawn.
    if (qEnvironmentVariableIsSet("KALVARIS_WRITE_TRANSITION_SHEET")) {
        ASSERT_TRUE(drawn.save(QString::fromStdString(fixture)));
        GTEST_SKIP() << "wrote " << fixture;
    }
    const QImage before(QString::fromStdString(fixture));
    ASSERT_FALSE(before.isNull()) << fixture;
    // The sheet's height follows from the number of frames, so a missing or surplus frame fails
    // here before any pixel is read.
    ASSERT_EQ(drawn.size(), before.size());
    // Per frame: the largest difference of a channel, and how many pixels differ by more than 2.
    for (int f = 0; f < drawn.height() / H; ++f) {
        int largest = 0, off = 0;
        for (int y = f * H; y < (f + 1) * H; ++y)
            for (int x = 0; x < W; ++x) {
                const QRgb a = drawn.pixel(x, y), b = before.pixel(x, y);
                // A pixel counts by its worst channel: differences of 1, 0 and 3 give 3, which is
                // over the limit of 2.
                const int d =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
                largest = std::max(largest, d);
                off += d > 2;
            }
        // One pixel over the limit fails the frame. The message turns the number into a time:
        // frame 6 is at 6 / 4 = 1.5 s.
        EXPECT_LE(off, 0) << "frame " << f << " at " << double(f) / kFps << " s, largest "
                          << largest;
    }
}

} // namespace
