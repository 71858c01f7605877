// The render target of a nested slide: referenced with the slide that holds the layer, so that
// its framebuffer goes when the slide leaves the play head, and filled on a driver without
// framebuffer objects by copying from the screen, leaving the frame's state as it found it.

#include "layers/LayerSlide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include "engine/gpu/FrameBufferObject.h"
#include "engine/gpu/FrameRenderer.h"
#include "engine/show/Slide.h"
#include "layers/LayerImage.h"
#include "tests/support/EngineTest.h"

namespace {

class NestedSlideTargets : public EngineTest {
protected:
    EngineParts engineParts() const override { return {.caches = true, .geometryPools = true}; }
    void TearDown() override {
        GLExt.hasFramebufferObject = hadFramebufferObjects;
        EngineTest::TearDown();
    }
    TFrameRendererContainer &targets() {
        return TextureContainerGroups[kPlayerContext].GetFrameRenderer();
    }
    bool hadFramebufferObjects = GLExt.hasFramebufferObject;
};

TEST_F(NestedSlideTargets, TheTargetIsReferencedWithItsSlide) {
    TSlide slide;
    auto layer = std::make_unique<TLayerSlide>();
    const TTextureFormat format{.minFilter = GL_LINEAR,
                                .magFilter = GL_LINEAR,
                                .wrap = GL_CLAMP,
                                .bytesType = GL_UNSIGNED_BYTE,
                                .format = GL_RGB};
    const int id = targets().AddTexture(1, 16, 16, 16, 16, 3, format);
    layer->mFrameRenderer[kPlayerContext] = uint32_t(id);
    slide.Add(std::move(layer));
    TFrameRenderer *target = targets().GetItems(uint32_t(id));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->numRef(), 1);
    slide.Release(kPlayerContext);
    EXPECT_EQ(target->numRef(), 0) << "the target outlives its slide's reference";
    slide.AddRef(kPlayerContext);
    EXPECT_EQ(target->numRef(), 1);
    // The editor's context has no target of this layer: its references touch nothing.
    slide.Release(kSlideEditorContext);
    EXPECT_EQ(target->numRef(), 1);
}

TEST_F(NestedSlideTargets, WithoutFramebufferObjectsThePassEndsAndTheViewportComesBack) {
    GLExt.hasFramebufferObject = false;
    TSlide inner;
    auto red = std::make_unique<TLayerImage>(); // a flat red picture in the middle
    red->mWidth = red->mHeight = red->mWidth2 = red->mHeight2 = 64;
    red->blur = false;
    red->setColor({1, 0, 0});
    red->createGeometry(true);
    inner.Add(std::move(red));
    TLayerSlide layer;
    layer.mSlide = &inner;
    layer.createGeometry(true);

    // The scene as a render context sets it up.
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50, 1, 0.1, 2000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, -10, 0, 0, 0, 0, -1, 0);
    const float half = float(std::tan(25 * M_PI / 180) * 5);
    const TAABB2 screen{{-half, -half}, {half, half}};
    layer.updateGeometry(kPlayerContext, screen, 1, 0, 5, 0);

    EXPECT_EQ(TFrameBufferObject::activePasses(), 0) << "a pass stayed open";
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 64, 64}));
    ASSERT_TRUE(noGLError());

    // The pass drew into the back buffer and copied it into the target's texture.
    const uint32_t id = layer.mFrameRenderer[kPlayerContext];
    ASSERT_TRUE(targets().IsValid(id));
    ASSERT_TRUE(targets().BindTexture(id, 0));
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_GE(w, layer.mLayerWidth);
    EXPECT_GE(h, layer.mLayerHeight);
    EXPECT_TRUE(noGLError());
}

} // namespace
