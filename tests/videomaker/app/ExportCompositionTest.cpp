// A frame of photos alone, one covering the view or a cross-fade of two, is composed on the
// processor straight into the export's frame; every other frame is drawn by OpenGL. Every pixel
// of every frame matches what OpenGL draws for the same show, with the vector rows and with the
// plain ones, wherever the photos lie, while they zoom and fade, and with layers over them.

#include "tests/videomaker/app/ExportFramesFixture.h"

#include "engine/ExportComposer.h"

#include <cstdlib>

namespace {

// The frames of both exports agree within 2 on every channel.
void ExpectSameFrames(const std::vector<TBitmap32> &drawn, const std::vector<TBitmap32> &composed) {
    ASSERT_EQ(composed.size(), drawn.size());
    for (size_t f = 0; f < drawn.size(); ++f)
        for (int y = 0; y < drawn[f].Height(); ++y)
            for (int x = 0; x < drawn[f].Width(); ++x)
                for (int shift : {0, 8, 16}) {
                    const int a = int(drawn[f].Pixel(x, y) >> shift & 255);
                    const int b = int(composed[f].Pixel(x, y) >> shift & 255);
                    ASSERT_LE(std::abs(a - b), 2)
                        << "frame " << f << " pixel " << x << ", " << y << " bit " << shift;
                }
}

// What a comparison of the composition with OpenGL's drawing saw.
struct TComposition {
    size_t frames = 0;   // of each export
    int64_t composed[2]; // frames composed with the vector rows, with the plain rows
};

class CompositionTest : public ExportFramesTest {
protected:
    // The show exported drawn by OpenGL alone, then composed where it can be with the vector
    // rows and with the plain rows: both match the drawn export on every pixel of every frame.
    template <class Export> TComposition CompareWithDrawing(Export exportShow) {
        Composition = TExportComposition::Drawn;
        const std::vector<TBitmap32> drawn = exportShow();
        EXPECT_EQ(ComposedFrames, 0);
        TComposition seen{drawn.size(), {0, 0}};
        int i = 0;
        for (TExportComposition mode :
             {TExportComposition::Composed, TExportComposition::ComposedPlainRows}) {
            SCOPED_TRACE(mode == TExportComposition::Composed ? "vector rows" : "plain rows");
            Composition = mode;
            ExpectSameFrames(drawn, exportShow());
            seen.composed[i++] = ComposedFrames;
        }
        return seen;
    }
};

struct TPlaceCase {
    const char *name;
    TFloatRect from, to; // where the photo lies at the slide's start and end
    int64_t composed;    // frames composed; the first is drawn as the show's still start
    int width = kExportWidth, height = kExportHeight; // of the video
    int photoWidth = 200, photoHeight = 112; // about one texel a pixel where the photo lies
};

class PhotoComposition : public CompositionTest, public testing::WithParamInterface<TPlaceCase> {
protected:
    std::vector<TBitmap32> Export() {
        SlideContainer->Clear();
        AddSlide(WriteShades(path("a.jpg"), 0, GetParam().photoWidth, GetParam().photoHeight),
                 GetParam().from, false, &GetParam().to);
        return ExportFrames(4, GetParam().width, GetParam().height);
    }
};

TEST_P(PhotoComposition, FramesMatchOpenGLsDrawing) {
    const TComposition seen = CompareWithDrawing([&] { return Export(); });
    EXPECT_EQ(seen.frames, 8u);
    EXPECT_EQ(seen.composed[0], GetParam().composed);
    EXPECT_EQ(seen.composed[1], GetParam().composed);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PhotoComposition,
    testing::Values(
        TPlaceCase{"Still", {-0.02f, -0.02f, 1.02f, 1.02f}, {-0.02f, -0.02f, 1.02f, 1.02f}, 7},
        TPlaceCase{"ZoomsIn", {-0.02f, -0.02f, 1.02f, 1.02f}, {-0.1f, -0.1f, 1.1f, 1.1f}, 7},
        TPlaceCase{"DriftsOffCentre", {-0.3f, -0.1f, 1.1f, 1.2f}, {-0.1f, -0.3f, 1.3f, 1.1f}, 7},
        // Rows that end between the vector steps.
        TPlaceCase{"ZoomsInAnOddSizedVideo",
                   {-0.02f, -0.02f, 1.02f, 1.02f},
                   {-0.1f, -0.1f, 1.1f, 1.1f},
                   7,
                   197,
                   111},
        // Drawn once the background shows around it.
        TPlaceCase{
            "ShrinksIntoABorder", {-0.05f, -0.05f, 1.05f, 1.05f}, {0.2f, 0.2f, 0.8f, 0.8f}, 2},
        // Drawn: the background shows around the photo, or its soft edges lie on the frame's.
        TPlaceCase{"LiesInsideTheFrame",
                   {0.15f, 0.1f, 0.85f, 0.9f},
                   {0.15f, 0.1f, 0.85f, 0.9f},
                   0,
                   kExportWidth,
                   kExportHeight,
                   130,
                   80},
        TPlaceCase{"FitsExactly", {0, 0, 1, 1}, {0, 0, 1, 1}, 0},
        TPlaceCase{"ReachesPastTheLeftEdge",
                   {-0.3f, 0.1f, 0.7f, 0.9f},
                   {-0.4f, 0.1f, 0.6f, 0.9f},
                   0,
                   kExportWidth,
                   kExportHeight,
                   190,
                   80}),
    [](const testing::TestParamInfo<TPlaceCase> &info) { return std::string(info.param.name); });

constexpr TFloatRect kCovers{-0.05f, -0.05f, 1.05f, 1.05f}, kZoomed{-0.1f, -0.1f, 1.1f, 1.1f};
constexpr TFloatRect kExact{0, 0, 1, 1}, kInside{0.2f, 0.2f, 0.8f, 0.8f};

struct TFadeCase {
    const char *name;
    TFloatRect outgoing, incoming; // where each photo lies through the fade
    int64_t composed;              // frames composed of the export's 12, at least
};

// About one texel a pixel where the photo lies.
std::string Photo(const std::string &File, int Seed, const TFloatRect &Place) {
    const bool inside = Place.Left == kInside.Left;
    return WriteShades(File, Seed, inside ? 120 : 200, inside ? 68 : 112);
}

class CrossFadeComposition : public CompositionTest, public testing::WithParamInterface<TFadeCase> {
protected:
    std::vector<TBitmap32> Export() {
        SlideContainer->Clear();
        AddSlide(Photo(path("a.jpg"), 0, GetParam().outgoing), GetParam().outgoing, true);
        AddSlide(Photo(path("b.jpg"), 1, GetParam().incoming), GetParam().incoming, false);
        return ExportFrames(4);
    }
};

// Through the fade both photos are resampled and mixed, or the frame is drawn.
TEST_P(CrossFadeComposition, FramesMatchOpenGLsBlend) {
    const TComposition seen = CompareWithDrawing([&] { return Export(); });
    EXPECT_EQ(seen.frames, 12u);
    EXPECT_GE(seen.composed[0], GetParam().composed);
    EXPECT_GE(seen.composed[1], GetParam().composed);
}

// Each frame but the first, and one that waits for the incoming photo to load, when both photos
// cover the view; around a photo that does not, only the frames of the other alone.
INSTANTIATE_TEST_SUITE_P(Sides, CrossFadeComposition,
                         testing::Values(TFadeCase{"BothPhotosCover", kCovers, kZoomed, 9},
                                         TFadeCase{"IncomingFitsExactly", kCovers, kExact, 3},
                                         TFadeCase{"IncomingLiesInside", kZoomed, kInside, 3},
                                         TFadeCase{"OutgoingLiesInside", kInside, kCovers, 4}),
                         [](const testing::TestParamInfo<TFadeCase> &info) {
                             return std::string(info.param.name);
                         });

// Layers over a photo are drawn, not lost: such frames are OpenGL's.
TEST_F(CompositionTest, ShapesOverAPhotoAreDrawn) {
    auto exportShow = [&] {
        SlideContainer->Clear();
        AddSlide(WriteShades(path("a.jpg"), 0, 200, 112), kCovers, false, &kZoomed);
        TSlide *slide = SlideContainer->GetItems(0);
        EXPECT_NE(AddRectangleLayer(kPlayerContext, slide, nullptr), nullptr);
        EXPECT_NE(AddEllipseLayer(kPlayerContext, slide, nullptr), nullptr);
        return ExportFrames(4);
    };
    const TComposition seen = CompareWithDrawing(exportShow);
    EXPECT_EQ(seen.frames, 8u);
    EXPECT_EQ(seen.composed[0], 0);
}

// A transition other than the cross-fade is drawn, before and after it the photos are composed.
TEST_F(CompositionTest, OtherTransitionsAreDrawn) {
    auto exportShow = [&] {
        SlideContainer->Clear();
        AddSlide(WriteShades(path("a.jpg"), 0, 200, 112), kCovers, true);
        SlideContainer->GetItems(0)->mAnimation = saLine;
        AddSlide(WriteShades(path("b.jpg"), 1, 200, 112), kZoomed, false);
        return ExportFrames(4);
    };
    const TComposition seen = CompareWithDrawing(exportShow);
    EXPECT_EQ(seen.frames, 12u);
    // The four frames of the wipe and the first are drawn; one may wait for the second photo.
    EXPECT_LE(seen.composed[0], 7);
    EXPECT_GE(seen.composed[0], 6);
}

} // namespace
