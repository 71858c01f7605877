// A photo is resampled on the CPU straight into the export's frame where it covers it
// opaquely, and what lies around it is drawn by OpenGL; a cross-fade of such photos is mixed on
// the CPU. The frames match what OpenGL draws for the same slides, wherever the photos lie,
// while they zoom and fade, and with layers drawn over them.

#include "tests/videomaker/app/ExportFramesFixture.h"

#include "engine/gpu/ViewportFill.h"

#include <cstdlib>

namespace {

struct TPlaceCase {
    const char *name;
    TFloatRect from, to;   // where the photo lies at the slide's start and end
    uint64_t filledFrames; // at least
    int width = kExportWidth, height = kExportHeight; // of the video
    int photoWidth = 200, photoHeight = 112; // about one texel a pixel where the photo lies
};

// The frames of both exports agree within 2 on every channel.
void ExpectSameFrames(const std::vector<TBitmap32> &drawn, const std::vector<TBitmap32> &filled) {
    ASSERT_EQ(filled.size(), drawn.size());
    for (size_t f = 0; f < drawn.size(); ++f)
        for (int y = 0; y < drawn[f].Height(); ++y)
            for (int x = 0; x < drawn[f].Width(); ++x)
                for (int shift : {0, 8, 16}) {
                    const int a = int(drawn[f].Pixel(x, y) >> shift & 255);
                    const int b = int(filled[f].Pixel(x, y) >> shift & 255);
                    ASSERT_LE(std::abs(a - b), 2)
                        << "frame " << f << " pixel " << x << ", " << y << " bit " << shift;
                }
}

// What a comparison of the fill with OpenGL's drawing saw.
struct TFillComparison {
    size_t frames = 0;  // of each export
    uint64_t fills = 0; // rectangles filled by one filled export
};

// Exports with the fill turned on or off; it is on again afterwards, with its vector rows.
class FillExportTest : public ExportFramesTest {
protected:
    void TearDown() override {
        SetViewportFillEnabled(true);
        SetViewportFillVectorRows(true);
        ExportFramesTest::TearDown();
    }

    // The show exported drawn by OpenGL, then filled with the vector rows and with the plain
    // rows: both filled exports match the drawn one on every pixel of every frame.
    template <class Export> TFillComparison CompareFillWithDrawing(Export exportShow) {
        const std::vector<TBitmap32> drawn = exportShow(false);
        const uint64_t before = ViewportFillCount();
        for (bool vector : {true, false}) {
            SCOPED_TRACE(vector ? "vector rows" : "plain rows");
            SetViewportFillVectorRows(vector);
            ExpectSameFrames(drawn, exportShow(true));
        }
        return {drawn.size(), (ViewportFillCount() - before) / 2};
    }
};

class PhotoFillFrame : public FillExportTest, public testing::WithParamInterface<TPlaceCase> {
protected:
    // The photo has about as many pixels as the frame: sampled from its full-size level.
    std::vector<TBitmap32> Export(bool Fill) {
        SetViewportFillEnabled(Fill);
        SlideContainer->Clear();
        AddSlide(WriteShades(path("a.jpg"), 0, GetParam().photoWidth, GetParam().photoHeight),
                 GetParam().from, false, &GetParam().to);
        return ExportFrames(4, GetParam().width, GetParam().height);
    }
};

TEST_P(PhotoFillFrame, FramesMatchOpenGLsDrawing) {
    const TFillComparison seen = CompareFillWithDrawing([&](bool Fill) { return Export(Fill); });
    EXPECT_EQ(seen.frames, 8u);
    EXPECT_GE(seen.fills, GetParam().filledFrames);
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
            "ShrinksIntoABorder", {-0.05f, -0.05f, 1.05f, 1.05f}, {0.2f, 0.2f, 0.8f, 0.8f}, 4},
        // The background shows around the photo; the edges of a photo that fits exactly are
        // soft.
        TPlaceCase{"LiesInsideTheFrame",
                   {0.15f, 0.1f, 0.85f, 0.9f},
                   {0.15f, 0.1f, 0.85f, 0.9f},
                   8,
                   kExportWidth,
                   kExportHeight,
                   130,
                   80},
        TPlaceCase{"FitsExactly", {0, 0, 1, 1}, {0, 0, 1, 1}, 8},
        TPlaceCase{"ReachesPastTheLeftEdge",
                   {-0.3f, 0.1f, 0.7f, 0.9f},
                   {-0.4f, 0.1f, 0.6f, 0.9f},
                   8,
                   kExportWidth,
                   kExportHeight,
                   190,
                   80}),
    [](const testing::TestParamInfo<TPlaceCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

constexpr TFloatRect kFills{-0.05f, -0.05f, 1.05f, 1.05f}, kZoomed{-0.1f, -0.1f, 1.1f, 1.1f};
constexpr TFloatRect kExact{0, 0, 1, 1}, kInside{0.2f, 0.2f, 0.8f, 0.8f};

struct TFadeFillCase {
    const char *name;
    TFloatRect outgoing, incoming; // where each photo lies through the fade
};

// About one texel a pixel where the photo lies.
std::string Photo(const std::string &File, int Seed, const TFloatRect &Place) {
    const bool inside = Place.Left == kInside.Left;
    return WriteShades(File, Seed, inside ? 120 : 200, inside ? 68 : 112);
}

class CrossFadeFill : public FillExportTest, public testing::WithParamInterface<TFadeFillCase> {
protected:
    std::vector<TBitmap32> Export(bool Fill) {
        SetViewportFillEnabled(Fill);
        SlideContainer->Clear();
        AddSlide(Photo(path("a.jpg"), 0, GetParam().outgoing), GetParam().outgoing, true);
        AddSlide(Photo(path("b.jpg"), 1, GetParam().incoming), GetParam().incoming, false);
        return ExportFrames(4);
    }
};

// Through the fade one side is filled and the other mixed into it, or drawn around it.
TEST_P(CrossFadeFill, FramesMatchOpenGLsBlend) {
    const TFillComparison seen = CompareFillWithDrawing([&](bool Fill) { return Export(Fill); });
    EXPECT_EQ(seen.frames, 12u);
    // Every frame filled, and the fade's frames after its first (weight 0) mixed as well.
    EXPECT_GE(seen.fills, 15u);
}

INSTANTIATE_TEST_SUITE_P(Sides, CrossFadeFill,
                         testing::Values(TFadeFillCase{"BothPhotosFill", kFills, kZoomed},
                                         TFadeFillCase{"IncomingFitsExactly", kFills, kExact},
                                         TFadeFillCase{"IncomingLiesInside", kZoomed, kInside},
                                         TFadeFillCase{"OutgoingLiesInside", kInside, kFills}),
                         [](const testing::TestParamInfo<TFadeFillCase> &info) {
                             return std::string(info.param.name);
                         });

// Layers over a filled photo are drawn over the fill, not under it or lost.
TEST_F(FillExportTest, ShapesOverAFilledPhotoMatchOpenGLsDrawing) {
    auto exportShow = [&](bool Fill) {
        SetViewportFillEnabled(Fill);
        SlideContainer->Clear();
        AddSlide(WriteShades(path("a.jpg"), 0, 200, 112), kFills, false, &kZoomed);
        TSlide *slide = SlideContainer->GetItems(0);
        EXPECT_NE(AddRectangleLayer(kPlayerContext, slide, nullptr), nullptr);
        EXPECT_NE(AddEllipseLayer(kPlayerContext, slide, nullptr), nullptr);
        return ExportFrames(4);
    };
    const TFillComparison seen = CompareFillWithDrawing(exportShow);
    EXPECT_EQ(seen.frames, 8u);
    EXPECT_GE(seen.fills, 8u);
}

} // namespace
