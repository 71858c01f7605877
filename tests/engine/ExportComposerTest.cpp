// Frames are composed on the processor only where the driver rasterises on the processor, as
// its GL_RENDERER string tells, and never when the export is told to draw them; a description
// it cannot compose leaves the frame alone, and one it can is blended as the rasteriser does.

#include "engine/ExportComposer.h"
#include "engine/gpu/GLExtensions.h"
#include "platform/bitmap32/Bitmap32.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TRendererCase {
    const char *renderer;
    bool software;
};

class ExportComposerGate : public testing::TestWithParam<TRendererCase> {};

TEST_P(ExportComposerGate, ComposesOnlyOnASoftwareRasteriser) {
    EXPECT_EQ(IsSoftwareRasteriser(GetParam().renderer), GetParam().software);
    EXPECT_EQ(TExportComposer::Composes(TExportComposition::Composed, GetParam().renderer),
              GetParam().software);
    EXPECT_EQ(TExportComposer::Composes(TExportComposition::ComposedPlainRows, GetParam().renderer),
              GetParam().software);
    EXPECT_FALSE(TExportComposer::Composes(TExportComposition::Drawn, GetParam().renderer));
    TExportComposer composer;
    composer.begin(TExportComposition::Composed, GetParam().renderer);
    EXPECT_EQ(composer.enabled(), GetParam().software);
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, ExportComposerGate,
    testing::Values(TRendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                    TRendererCase{"softpipe", true}, TRendererCase{"Software Rasterizer", true},
                    TRendererCase{"Mesa X11 swrast", true},
                    // Hardware drivers, one naming LLVM as its shader compiler.
                    TRendererCase{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                    TRendererCase{"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0)",
                                  false},
                    TRendererCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                    TRendererCase{"", false}));

constexpr const char *kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";

// A picture of one colour over the rectangle, in window pixels.
TFlatPicture Colour(uint32_t colour, double left = -1, double bottom = -1, double right = 1e4,
                    double top = 1e4) {
    TFlatPicture picture;
    picture.colour = colour;
    picture.place = {left, bottom, right, top};
    return picture;
}

TFlatPicture Textured(int width = 64) {
    TFlatPicture picture = Colour(0);
    picture.texture = 1;
    picture.width = width;
    picture.height = 64;
    picture.x = {0.1, 0.01};
    picture.y = {0.1, 0.01};
    return picture;
}

// Descriptions it leaves to OpenGL, without touching the frame (nor any GL state: no context
// is current here).
TEST(ExportComposer, LeavesOtherDescriptionsToBeDrawn) {
    TExportComposer composer;
    composer.begin(TExportComposition::Composed, kLlvmpipe);
    TFlatPicture pastTheEdge = Textured();
    pastTheEdge.x = {0.5, 0.02}; // column 40 samples past the right edge, which is not clamped
    TFlatPicture clear = Colour(0xFF808080);
    clear.opacity = 0;
    TFrameDescription wipe{{Colour(0xFF000000)}, {}, {}};
    wipe.transition.kind = TFlatTransition::DiagonalWipe;
    TFrameDescription noCorner{{Colour(0xFF000000)}, {Colour(0xFF000000)}, {}};
    noCorner.transition.kind = TFlatTransition::DiagonalWipe;
    noCorner.transition.corners.clear();
    TFrameDescription fifthCorner = noCorner;
    fifthCorner.transition.corners = {0, 4};
    TFrameDescription tooManyTextures{{}, {}, {}};
    for (unsigned texture = 1; texture <= TExportComposer::kCopies + 1; ++texture) {
        tooManyTextures.outgoing.push_back(Textured());
        tooManyTextures.outgoing.back().texture = texture;
    }
    const std::vector<std::pair<const char *, TFrameDescription>> cases = {
        {"nothing", {}},
        {"a picture short of the frame", {{pastTheEdge}, {}, {}}},
        {"an incoming picture short of the frame",
         {{Colour(0xFF000000)}, {pastTheEdge}, {TFlatTransition::Mix, 0.5, {}, {}, 0, 0, 0}}},
        {"a picture of one column", {{Textured(1)}, {}, {}}},
        {"a picture that does not show", {{clear}, {}, {}}},
        {"a transition without its incoming side", wipe},
        {"a wipe from no corner", noCorner},
        {"a wipe from a fifth corner", fifthCorner},
        {"an incoming side without a transition", {{Colour(0xFF000000)}, {Colour(0xFF000000)}, {}}},
        {"more textures than it keeps", tooManyTextures},
    };
    for (const auto &[name, description] : cases) {
        SCOPED_TRACE(name);
        TBitmap32 frame(3, 2);
        frame.Clear(0xFF102030);
        EXPECT_FALSE(composer.compose(description, 40, 30, frame, true));
        EXPECT_EQ(frame.Width(), 3);
        EXPECT_EQ(frame.Pixel(0, 0), 0xFF102030u);
    }
    EXPECT_EQ(composer.composedFrames(), 0u);
    TExportComposer drawing;
    drawing.begin(TExportComposition::Drawn, kLlvmpipe);
    TBitmap32 frame;
    EXPECT_FALSE(drawing.compose({{Colour(0xFF000000)}, {}, {}}, 40, 30, frame, true));
}

// Channel by channel, b laid over a with opacity alpha.
uint32_t Over(uint32_t a, uint32_t b, double alpha) {
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const double ca = a >> shift & 255, cb = b >> shift & 255;
        out |= uint32_t(std::lround(ca + (cb - ca) * alpha)) << shift;
    }
    return out;
}

void ExpectNear(uint32_t seen, uint32_t expected) {
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int(seen >> shift & 255), int(expected >> shift & 255), 1)
            << std::hex << seen << " against " << expected;
}

struct TPixelCase {
    int x, y;       // window pixel, rows up from the bottom
    double opacity; // of the upper picture or side there
};

struct TColourCase {
    const char *name;
    TFrameDescription description;
    uint32_t under, over; // the colours mixed
    std::vector<TPixelCase> pixels;
};

constexpr uint32_t kBlue = 0xFF2040C0, kOrange = 0xFFF08020;

std::vector<TColourCase> ColourCases() {
    // An orange rectangle over columns 10..30 and rows 5..25 with a rim of 4 by 2 pixels.
    TFlatPicture rimmed = Colour(kOrange, 10, 5, 30, 25);
    rimmed.rimX = 4;
    rimmed.rimY = 2;
    TFlatPicture faint = rimmed;
    faint.opacity = 0.5;
    TFrameDescription wipe{{Colour(kBlue)}, {Colour(kOrange)}, {}};
    // u and v run 0..1 across the 40 x 30 view; the band lies between (u + v) / 2 = 0.3 and 0.5.
    wipe.transition = {
        TFlatTransition::DiagonalWipe, 0, {0.5 / 40, 1.0 / 40}, {0.5 / 30, 1.0 / 30}, 0.3, 0.5, 0};
    // The band between 0.2 and 0.3 from each corner in turn; pixel (8, 8) lies 0.521 into the
    // first corner's, as its mirror images lie into the others', and no band reaches the middle.
    TFrameDescription fourCorners = wipe;
    fourCorners.transition.inner = 0.2;
    fourCorners.transition.outer = 0.3;
    fourCorners.transition.corners = {0, 2, 1, 3};
    const double intoBand = (0.3 - (8.5 / 40 + 8.5 / 30) / 2) / 0.1;
    TFrameDescription circle{{Colour(kBlue)}, {Colour(kOrange)}, {}};
    // Distances in pixels from the centre of pixel (20, 15); a band from 6 to 10 on a polygon
    // of 99 sides.
    circle.transition = {TFlatTransition::OpeningCircle, 0, {-20, 1}, {-15, 1}, 6, 10, 99};
    const double chord = std::cos(3.14159265358979323846 / 99);
    TFrameDescription mix{{Colour(kBlue)}, {Colour(kOrange)}, {}};
    mix.transition.kind = TFlatTransition::Mix;
    mix.transition.progress = 0.25;
    return {
        {"RimmedPicture",
         {{Colour(kBlue), rimmed}, {}, {}},
         kBlue,
         kOrange,
         {{20, 15, 1},
          {10, 15, 0.5 / 4},
          {11, 15, 1.5 / 4},
          {29, 15, 0.5 / 4},
          {20, 5, 0.25},
          {20, 24, 0.25},
          {10, 5, 0.125},
          {9, 15, 0},
          {30, 15, 0},
          {20, 25, 0}}},
        {"FaintRimmedPicture",
         {{Colour(kBlue), faint}, {}, {}},
         kBlue,
         kOrange,
         {{20, 15, 0.5}, {10, 15, 0.5 * 0.5 / 4}, {20, 6, 0.5 * 0.75}, {5, 5, 0}}},
        {"PictureOverBlack", {{faint}, {}, {}}, 0xFF000000, kOrange, {{20, 15, 0.5}, {0, 0, 0}}},
        {"DiagonalWipe",
         wipe,
         kBlue,
         kOrange,
         {{0, 0, 1}, {39, 29, 0}, {30, 0, (0.5 - (30.5 / 40 + 0.5 / 30) / 2) / 0.2}}},
        {"FourCornerWipe",
         fourCorners,
         kBlue,
         kOrange,
         {{0, 0, 1},
          {39, 29, 1},
          {39, 0, 1},
          {0, 29, 1},
          {8, 8, intoBand},
          {31, 21, intoBand},
          {31, 8, intoBand},
          {8, 21, intoBand},
          {20, 15, 0}}},
        {"OpeningCircle",
         circle,
         kBlue,
         kOrange,
         {{20, 15, 1},
          {25, 15, 1},
          {28, 15, (10 * chord - 8) / (4 * chord)},
          {31, 15, 0},
          {0, 0, 0}}},
        {"Mix", mix, kBlue, kOrange, {{0, 0, 0.25}, {39, 29, 0.25}}},
    };
}

class ColourComposition : public testing::TestWithParam<TColourCase> {};

// Pictures of one colour need no texture: each pixel is checked against the formula the
// rasteriser follows, with the vector rows and the plain ones.
TEST_P(ColourComposition, BlendsEachPixelAsTheRasteriser) {
    for (TExportComposition mode :
         {TExportComposition::Composed, TExportComposition::ComposedPlainRows}) {
        SCOPED_TRACE(mode == TExportComposition::Composed ? "vector rows" : "plain rows");
        TExportComposer composer;
        composer.begin(mode, kLlvmpipe);
        TBitmap32 frame;
        ASSERT_TRUE(composer.compose(GetParam().description, 40, 30, frame, true));
        for (const TPixelCase &pixel : GetParam().pixels) {
            SCOPED_TRACE(testing::Message() << "pixel " << pixel.x << ", " << pixel.y);
            ExpectNear(frame.Pixel(pixel.x, pixel.y),
                       Over(GetParam().under, GetParam().over, pixel.opacity));
        }
        TBitmap32 topDown;
        ASSERT_TRUE(composer.compose(GetParam().description, 40, 30, topDown, false));
        EXPECT_EQ(topDown.Pixel(3, 29), frame.Pixel(3, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourComposition, testing::ValuesIn(ColourCases()),
                         [](const testing::TestParamInfo<TColourCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
