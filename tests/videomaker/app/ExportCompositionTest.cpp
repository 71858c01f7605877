// A frame of photos and background colours, alone or through a cross-fade, a shift, the diagonal
// wipes (from any corner, two or four at once) or the opening circle, is composed on the processor
// straight into the export's frame; every other frame is drawn by OpenGL. Every pixel of every
// frame matches what OpenGL draws for the same show, with the vector rows and with the plain ones,
// wherever the photos lie, with their soft rims and opacity, while they zoom and fade, and with
// layers over them.

#include "tests/videomaker/app/ExportFramesFixture.h"

#include "engine/ExportComposer.h"
#include "layers/ZelOpenGLLayers.h"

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
        // The background shows around it, under its soft rim; small enough for the rasteriser
        // to mix two of its mipmap levels.
        TPlaceCase{
            "ShrinksIntoABorder", {-0.05f, -0.05f, 1.05f, 1.05f}, {0.2f, 0.2f, 0.8f, 0.8f}, 7},
        TPlaceCase{"LiesInsideTheFrame",
                   {0.15f, 0.1f, 0.85f, 0.9f},
                   {0.15f, 0.1f, 0.85f, 0.9f},
                   7,
                   kExportWidth,
                   kExportHeight,
                   130,
                   80},
        // Its soft edges lie on the frame's.
        TPlaceCase{"FitsExactly", {0, 0, 1, 1}, {0, 0, 1, 1}, 7},
        TPlaceCase{"ReachesPastTheLeftEdge",
                   {-0.3f, 0.1f, 0.7f, 0.9f},
                   {-0.4f, 0.1f, 0.6f, 0.9f},
                   7,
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

// Each frame but the first, and one that may wait for the incoming photo to load, wherever the
// photos lie.
INSTANTIATE_TEST_SUITE_P(Sides, CrossFadeComposition,
                         testing::Values(TFadeCase{"BothPhotosCover", kCovers, kZoomed, 9},
                                         TFadeCase{"IncomingFitsExactly", kCovers, kExact, 9},
                                         TFadeCase{"IncomingLiesInside", kZoomed, kInside, 9},
                                         TFadeCase{"OutgoingLiesInside", kInside, kCovers, 9}),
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

// What a slide of a transition show is: its photo's place, the transition out of it, its
// background colour (0x00BBGGRR), the photo's opacity and the transition's soft band.
struct TShowSlide {
    TFloatRect place;
    TSlideAnimation transition = saEmpty;
    int32_t background = 0;
    double opacity = 1;
    double band = 0;
};

struct TTransitionCase {
    const char *name;
    std::vector<TShowSlide> slides;
    int64_t composed; // frames composed of the export's, at least
};

constexpr TFloatRect kPortrait{0.3f, 0.02f, 0.7f, 0.98f};

class TransitionComposition : public CompositionTest,
                              public testing::WithParamInterface<TTransitionCase> {
protected:
    std::vector<TBitmap32> Export() {
        SlideContainer->Clear();
        const std::vector<TShowSlide> &slides = GetParam().slides;
        for (size_t i = 0; i < slides.size(); ++i) {
            const TShowSlide &show = slides[i];
            const bool portrait = show.place.Left == kPortrait.Left;
            AddSlide(WriteShades(path(std::string("p").append(std::to_string(i)).append(".jpg")),
                                 int(i % 2), portrait ? 60 : 200, portrait ? 100 : 112),
                     show.place, show.transition != saEmpty);
            TSlide *slide = SlideContainer->GetItems(int(i));
            slide->mAnimation = show.transition;
            slide->mAnimationParam[0] = show.band;
            for (int l = 0; l < slide->Count(); ++l) {
                TLayer *layer = slide->GetItems(l);
                if (auto *background = dynamic_cast<TZelLayerBackground *>(layer)) {
                    background->BackgroundData.SingleColor = show.background;
                    background->UpdateTexture(SlideContainer.get(), true);
                } else {
                    for (int k = 0; k < layer->mKeyFrames.Count(); ++k)
                        layer->mKeyFrames.GetItems(k)->KeyFrameValue[KeyFrameValueAlpha] =
                            show.opacity;
                }
            }
        }
        // Six frames a second: the transitions at 0, 1/6 .. 5/6 of their second.
        return ExportFrames(6);
    }
};

// Every frame of the transitions the description covers is composed but the show's first, and
// one a slide that may wait for its photo to load (18 frames a show of two slides, 24 of three);
// each matches OpenGL's.
TEST_P(TransitionComposition, FramesMatchOpenGLsDrawing) {
    const TComposition seen = CompareWithDrawing([&] { return Export(); });
    EXPECT_GE(seen.composed[0], GetParam().composed);
    EXPECT_GE(seen.composed[1], GetParam().composed);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionComposition,
    testing::Values(
        TTransitionCase{"DiagonalWipe", {{kCovers, saLine}, {kZoomed}}, 16},
        TTransitionCase{"Shift", {{kCovers, saSdvigLeft}, {kZoomed}}, 16},
        TTransitionCase{"OpeningCircle", {{kCovers, saCircle}, {kZoomed}}, 16},
        TTransitionCase{"SoftDiagonalWipe", {{kCovers, saLine, 0, 1, 0.2}, {kZoomed}}, 16},
        // From the other corners, and from two or four at once, each band laid on in turn.
        TTransitionCase{"WipeFromTopRight", {{kCovers, saLine2}, {kZoomed}}, 16},
        TTransitionCase{"WipeFromBottomRight", {{kCovers, saLine3, 0, 1, 0.2}, {kZoomed}}, 16},
        TTransitionCase{"WipeFromBottomLeft", {{kCovers, saLine4}, {kZoomed}}, 16},
        TTransitionCase{"DoubleWipe", {{kCovers, saDoubleLine}, {kZoomed}}, 16},
        TTransitionCase{"OtherDoubleWipe", {{kCovers, saDoubleLine2, 0, 1, 0.3}, {kZoomed}}, 16},
        TTransitionCase{"FourCornerWipe", {{kCovers, saFourLine}, {kZoomed}}, 16},
        TTransitionCase{"SoftFourCornerWipe", {{kCovers, saFourLine, 0, 1, 0.4}, {kZoomed}}, 16},
        TTransitionCase{"BorderedFourCornerWipe", {{kPortrait, saFourLine}, {kInside}}, 16},
        // Its band as wide as the disc at first: drawn until the disc has grown.
        TTransitionCase{"SoftOpeningCircle", {{kCovers, saCircle, 0, 1, 0.5}, {kZoomed}}, 14},
        TTransitionCase{"BorderedCrossFade", {{kPortrait, saAlphaNew}, {kPortrait}}, 16},
        TTransitionCase{"BorderedShift", {{kPortrait, saSdvigLeft}, {kInside}}, 16},
        TTransitionCase{"BorderedWipe", {{kPortrait, saLine}, {kInside}}, 16},
        TTransitionCase{"BorderedCircle", {{kInside, saCircle}, {kPortrait}}, 16},
        TTransitionCase{"BackgroundColours",
                        {{kPortrait, saAlphaNew, 0x00406080},
                         {kInside, saSdvigLeft, 0x00C02010},
                         {kPortrait, saEmpty, 0x0000A0FF}},
                        21},
        TTransitionCase{"FaintPhotos",
                        {{kPortrait, saLine, 0x00203040, 0.6},
                         {kCovers, saAlphaNew, 0, 0.8},
                         {kInside, saEmpty, 0x00FFFFFF, 0.5}},
                        21}),
    [](const testing::TestParamInfo<TTransitionCase> &info) {
        return std::string(info.param.name);
    });

// A transition the description does not cover is drawn; before and after it the photos are
// composed.
TEST_F(CompositionTest, OtherTransitionsAreDrawn) {
    auto exportShow = [&] {
        SlideContainer->Clear();
        AddSlide(WriteShades(path("a.jpg"), 0, 200, 112), kCovers, true);
        SlideContainer->GetItems(0)->mAnimation = sa3DBarabanLeft;
        AddSlide(WriteShades(path("b.jpg"), 1, 200, 112), kZoomed, false);
        return ExportFrames(4);
    };
    const TComposition seen = CompareWithDrawing(exportShow);
    EXPECT_EQ(seen.frames, 12u);
    // The four frames of the drum and the first are drawn; one may wait for the second photo.
    EXPECT_LE(seen.composed[0], 7);
    EXPECT_GE(seen.composed[0], 6);
}

} // namespace
