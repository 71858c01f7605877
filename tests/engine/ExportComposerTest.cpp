// Frames are composed on the processor only where the driver rasterises on the processor, as
// its GL_RENDERER string tells, and never when the export is told to draw them; and only a
// description of photos that cover the whole frame is composed.

#include "engine/ExportComposer.h"
#include "engine/gpu/GLExtensions.h"
#include "platform/bitmap32/Bitmap32.h"

#include <gtest/gtest.h>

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

TFlatPicture Covering(double weight = 1) {
    TFlatPicture picture;
    picture.texture = 1;
    picture.width = picture.height = 64;
    picture.x = {0.1, 0.01};
    picture.y = {0.1, 0.01};
    picture.weight = weight;
    return picture;
}

// Descriptions it leaves to OpenGL, without touching the frame (nor any GL state: no context
// is current here).
TEST(ExportComposer, LeavesOtherDescriptionsToBeDrawn) {
    TExportComposer composer;
    composer.begin(TExportComposition::Composed, "llvmpipe (LLVM 15.0.6, 256 bits)");
    TFlatPicture pastTheEdge = Covering();
    pastTheEdge.x = {0.5, 0.02}; // column 40 samples past the right edge
    TFlatPicture tiny = Covering();
    tiny.width = 1;
    const std::vector<std::pair<const char *, TFrameDescription>> cases = {
        {"nothing", {}},
        {"three pictures", {{Covering(), Covering(0.5), Covering(0.5)}}},
        {"the first laid over nothing", {{Covering(0.5)}}},
        {"a picture short of the frame", {{pastTheEdge}}},
        {"an incoming picture short of the frame", {{Covering(), pastTheEdge}}},
        {"a picture of one column", {{tiny}}},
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
    drawing.begin(TExportComposition::Drawn, "llvmpipe (LLVM 15.0.6, 256 bits)");
    TBitmap32 frame;
    EXPECT_FALSE(drawing.compose({{Covering()}}, 40, 30, frame, true));
}

} // namespace
