// A photo that fills the frame is resampled on the CPU straight into the export's frame; the
// frames match what OpenGL draws for the same slides, wherever the photo lies and while it
// zooms, and a slide the fill cannot serve is drawn as before.

#include "tests/videomaker/app/ExportFramesFixture.h"

#include "engine/gpu/ViewportFill.h"

#include <cstdlib>

namespace {

struct TPlaceCase {
    const char *name;
    TFloatRect from, to;   // where the photo lies at the slide's start and end
    uint64_t filledFrames; // at least
    int width = kExportWidth, height = kExportHeight; // of the video
};

class PhotoFillFrame : public ExportFramesTest, public testing::WithParamInterface<TPlaceCase> {
protected:
    void TearDown() override {
        SetViewportFillEnabled(true);
        ExportFramesTest::TearDown();
    }

    // The photo has about as many pixels as the frame: sampled from its full-size level.
    std::vector<TBitmap32> Export(bool Fill) {
        SetViewportFillEnabled(Fill);
        SlideContainer->Clear();
        AddSlide(WriteShades(path("a.jpg"), 0, 200, 112), GetParam().from, false, &GetParam().to);
        return ExportFrames(4, GetParam().width, GetParam().height);
    }
};

TEST_P(PhotoFillFrame, FramesMatchOpenGLsDrawing) {
    const std::vector<TBitmap32> drawn = Export(false);
    const uint64_t fillsBefore = ViewportFillCount();
    const std::vector<TBitmap32> filled = Export(true);
    EXPECT_GE(ViewportFillCount() - fillsBefore, GetParam().filledFrames);
    ASSERT_EQ(drawn.size(), 8u);
    ASSERT_EQ(filled.size(), drawn.size());
    int worst = 0;
    for (size_t f = 0; f < drawn.size(); ++f)
        for (int y = 0; y < drawn[f].Height(); ++y)
            for (int x = 0; x < drawn[f].Width(); ++x)
                for (int shift : {0, 8, 16}) {
                    const int a = int(drawn[f].Pixel(x, y) >> shift & 255);
                    const int b = int(filled[f].Pixel(x, y) >> shift & 255);
                    worst = std::max(worst, std::abs(a - b));
                    ASSERT_LE(std::abs(a - b), 2)
                        << "frame " << f << " pixel " << x << ", " << y << " bit " << shift;
                }
    RecordProperty("worst", worst);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PhotoFillFrame,
    testing::Values(
        TPlaceCase{"Still", {-0.02f, -0.02f, 1.02f, 1.02f}, {-0.02f, -0.02f, 1.02f, 1.02f}, 8},
        TPlaceCase{"ZoomsIn", {0, 0, 1, 1}, {-0.1f, -0.1f, 1.1f, 1.1f}, 7},
        TPlaceCase{"DriftsOffCentre", {-0.3f, -0.1f, 1.1f, 1.2f}, {-0.1f, -0.3f, 1.3f, 1.1f}, 8},
        // Rows that end between the vector steps.
        TPlaceCase{"ZoomsInAnOddSizedVideo",
                   {-0.02f, -0.02f, 1.02f, 1.02f},
                   {-0.1f, -0.1f, 1.1f, 1.1f},
                   8,
                   197,
                   111},
        TPlaceCase{
            "ShrinksIntoABorder", {-0.05f, -0.05f, 1.05f, 1.05f}, {0.2f, 0.2f, 0.8f, 0.8f}, 1}),
    [](const testing::TestParamInfo<TPlaceCase> &info) { return std::string(info.param.name); });

} // namespace
