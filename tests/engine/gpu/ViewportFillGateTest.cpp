// The photo fill runs only where the driver rasterises on the processor, as its GL_RENDERER
// string tells; on a hardware driver the export always draws.

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/ViewportFill.h"

#include <gtest/gtest.h>

namespace {

struct TRendererCase {
    const char *renderer;
    bool software;
};

class ViewportFillGate : public testing::TestWithParam<TRendererCase> {
protected:
    void TearDown() override {
        GLExt = saved;
        SetViewportFillEnabled(true);
    }
    TGLExtensions saved = GLExt;
};

TEST_P(ViewportFillGate, FillsOnlyOnASoftwareRasteriser) {
    GLExt.softwareRasteriser = IsSoftwareRasteriser(GetParam().renderer);
    EXPECT_EQ(GLExt.softwareRasteriser, GetParam().software);
    SetViewportFillEnabled(true);
    EXPECT_EQ(ViewportFillEnabled(), GetParam().software);
    SetViewportFillEnabled(false);
    EXPECT_FALSE(ViewportFillEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, ViewportFillGate,
    testing::Values(TRendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                    TRendererCase{"softpipe", true}, TRendererCase{"Software Rasterizer", true},
                    TRendererCase{"Mesa X11 swrast", true},
                    // Hardware drivers, one naming LLVM as its shader compiler.
                    TRendererCase{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                    TRendererCase{"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0)",
                                  false},
                    TRendererCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                    TRendererCase{"", false}));

} // namespace
