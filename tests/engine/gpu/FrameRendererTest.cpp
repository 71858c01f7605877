// Render-to-texture targets drawn on the off-screen context and read back.

#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/gpu/FrameRenderer.h"
#include "engine/gpu/GLExtensions.h"
#include "tests/support/EngineTest.h"

namespace {

struct Colour {
    float r, g, b;
};

// Fills the part of the viewport between x0 and x1 (-1 .. 1) with a flat colour.
void fillRect(float x0, float x1, Colour c) {
    // Texturing must be off, or a texture still bound would take part in the colour of the quad.
    glDisable(GL_TEXTURE_2D);
    glColor4f(c.r, c.g, c.b, 1);
    glBegin(GL_QUADS);
    glVertex2f(x0, -1);
    glVertex2f(x1, -1);
    glVertex2f(x1, 1);
    glVertex2f(x0, 1);
    glEnd();
}

// Draws the bound texture's (0, 0)..(u, v) corner over the whole viewport.
void drawBoundTexture(float u, float v) {
    glEnable(GL_TEXTURE_2D);
    // GL_REPLACE takes the texel as it is; otherwise the colour left by the last fillRect would
    // tint the picture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(u, 0);
    glVertex2f(1, -1);
    glTexCoord2f(u, v);
    glVertex2f(1, 1);
    glTexCoord2f(0, v);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Gives each test an off-screen context with a grey 64 x 64 area and an empty set of targets.
// Tests draw into a target between BeforeRenderToTexture and AfterRenderToTexture, then show it in
// the window and read single pixels back.
class FrameRendererTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A return inside the base SetUp does not stop this function, so the GL calls below have
        // to be held back here when there is no usable context.
        if (IsSkipped() || HasFatalFailure())
            return;
        glViewport(0, 0, 64, 64);
        // 0.2 * 255 = 51, the grey that a test looks for to prove a pass left the window alone.
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        targets = TFrameRendererContainer(); // deletes GL names while the context lives
        // This flag is global and one test switches it off. Restoring it here also covers a test
        // left early by an ASSERT.
        GLExt.hasFramebufferObject = true;
        EngineTest::TearDown();
    }

    // A 32 x 32 target in a 32 x 32 texture, as the nested slide layer makes them.
    int addTarget() {
        // The first pair of sizes is the area drawn and the second the size of the texture. Shown
        // over 64 pixels the 32 texels are magnified, so GL_NEAREST applies and the pixels read
        // back are unblended colours.
        return targets.AddTexture(1, 32, 32, 32, 32, 3,
                                  {.minFilter = GL_LINEAR_MIPMAP_NEAREST,
                                   .magFilter = GL_NEAREST,
                                   .wrap = GL_REPEAT,
                                   .format = GL_RGB});
    }
    // Shows target id over the whole window and reads the window at x.
    Rgba shown(int id, int x) {
        glViewport(0, 0, 64, 64);
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a pixel.
        EXPECT_TRUE(targets.BindTexture(uint32_t(id), 0));
        drawBoundTexture(1, 1);
        return readPixel(x, 32);
    }

    TFrameRendererContainer targets;
    const Colour red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
};

TEST_F(FrameRendererTest, DrawsIntoATargetAndShowsIt) {
    int id = addTarget();
    EXPECT_FALSE(targets.BindTexture(uint32_t(id), 0)) << "no texture before the first drawing";
    // Set before the pass starts, because the pass clears the target with the colour current at
    // that moment. Blue 0.4 reads back as 0.4 * 255 = 102.
    glClearColor(0, 0, 0.4f, 1);
    targets.BeforeRenderToTexture(uint32_t(id), 0);
    // Only the left half is drawn: window x 10 shows this red, and x 50 shows what the clear left.
    fillRect(-1, 0, red);
    targets.AfterRenderToTexture(uint32_t(id), 0, false);
    ASSERT_TRUE(noGLError());
    // The window was neither drawn into nor cleared by the pass.
    EXPECT_TRUE(pixelNear(readPixel(10, 10), {51, 51, 51, 255}));
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_EQ(clearColour[3], 1) << "the clear colour comes back whole";
    EXPECT_TRUE(pixelNear(shown(id, 10), {255, 0, 0, 255}));
    // The target was cleared with the clear colour where nothing was drawn.
    EXPECT_TRUE(pixelNear(shown(id, 50), {0, 0, 102, 255}));
    EXPECT_TRUE(noGLError());
}

TEST_F(FrameRendererTest, NestedPassKeepsTheOuterTargetAttachedAndUncleared) {
    for (bool framebufferObjects : {true, false}) {
        SCOPED_TRACE(framebufferObjects ? "framebuffer objects" : "copy from the back buffer");
        GLExt.hasFramebufferObject = framebufferObjects;
        // The targets are made anew after the flag changes, so nothing built for the other method
        // is carried over.
        targets = TFrameRendererContainer();
        int outer = addTarget(), inner = addTarget();
        targets.BeforeRenderToTexture(uint32_t(outer), 0);
        fillRect(-1, 0, blue);
        if (framebufferObjects) {
            // Passes nest like a stack: the inner one begins while the outer is open and must end
            // before it. The case without framebuffer objects runs the outer pass alone.
            targets.BeforeRenderToTexture(uint32_t(inner), 0);
            fillRect(-1, 1, green);
            targets.AfterRenderToTexture(uint32_t(inner), 0, false);
        }
        // Drawing after the inner pass goes on into the outer target.
        fillRect(0, 1, red);
        targets.AfterRenderToTexture(uint32_t(outer), 0, false);
        ASSERT_TRUE(noGLError());
        EXPECT_EQ(TFrameBufferObject::activePasses(), 0);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        EXPECT_EQ(bound, 0);
        // The blue drawn before the inner pass must survive it, which shows that returning to the
        // outer target did not clear it; the red at x 50 shows that later drawing landed there
        // too.
        EXPECT_TRUE(pixelNear(shown(outer, 10), {0, 0, 255, 255}));
        EXPECT_TRUE(pixelNear(shown(outer, 50), {255, 0, 0, 255}));
        if (framebufferObjects) {
            EXPECT_TRUE(pixelNear(shown(inner, 50), {0, 255, 0, 255}));
        }
        EXPECT_TRUE(noGLError());
    }
}

TEST_F(FrameRendererTest, MipsFollowTheDrawingOnlyWhenAsked) {
    for (bool mips : {true, false}) {
        SCOPED_TRACE(mips ? "with mips" : "without mips");
        targets = TFrameRendererContainer();
        int id = addTarget();
        targets.BeforeRenderToTexture(uint32_t(id), 0);
        fillRect(-1, 1, green);
        targets.AfterRenderToTexture(uint32_t(id), 0, mips);
        TTexture &texture = targets.GetItems(uint32_t(id))->texture(0);
        // Level 2 of a 32 x 32 texture is 32 / 4 = 8 texels wide. The fill value 7 matches neither
        // expected result, so a read that writes nothing fails in both cases.
        std::vector<uint8_t> level2(8 * 8 * 3, 7);
        glBindTexture(GL_TEXTURE_2D, texture.getId());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 2, GL_RGB, GL_UNSIGNED_BYTE, level2.data());
        // Byte 1 is the green of the first texel. Without mips the level keeps 0 although level 0
        // is green.
        EXPECT_EQ(level2[1], mips ? 255 : 0);
        EXPECT_TRUE(noGLError());
    }
}

TEST_F(FrameRendererTest, UnreferencedTargetLosesItsStorageAndGetsItBack) {
    int id = addTarget();
    // The reference is used across Release and Frame, so the target object itself must stay in
    // place while its texture storage goes.
    TFrameRenderer &target = *targets.GetItems(uint32_t(id));
    targets.BeforeRenderToTexture(uint32_t(id), 0);
    targets.AfterRenderToTexture(uint32_t(id), 0, false);
    ASSERT_TRUE(target.texture(0).isValid());

    targets.Release(uint32_t(id));
    // A new target starts with one reference, so this call finds none left. If the count went to
    // -1, the AddRef below would give 0 instead of 1.
    targets.Release(uint32_t(id));
    EXPECT_EQ(target.numRef(), 0) << "never below 0";
    EXPECT_FALSE(targets.BindTexture(uint32_t(id), 0));
    // Binding is refused as soon as the count is 0, but GL names can only be deleted with the
    // context current, so the storage is expected to be gone after Frame.
    targets.Frame();
    EXPECT_FALSE(target.texture(0).isValid());

    targets.AddRef(uint32_t(id));
    EXPECT_EQ(target.numRef(), 1);
    targets.BeforeRenderToTexture(uint32_t(id), 0);
    fillRect(-1, 1, red);
    targets.AfterRenderToTexture(uint32_t(id), 0, false);
    EXPECT_TRUE(target.texture(0).isValid());
    EXPECT_TRUE(pixelNear(shown(id, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(noGLError());
}

TEST_F(FrameRendererTest, ReleaseOfTheCacheStopsDrawingUntilCanBind) {
    int id = addTarget();
    targets.BeforeRenderToTexture(uint32_t(id), 0);
    targets.AfterRenderToTexture(uint32_t(id), 0, false);
    targets.ReleaseAll();
    EXPECT_FALSE(targets.BindTexture(uint32_t(id), 0));
    // No AfterRenderToTexture follows, because this call opens no pass that would have to be
    // ended.
    targets.BeforeRenderToTexture(uint32_t(id), 0);
    EXPECT_EQ(TFrameBufferObject::activePasses(), 0) << "drawing does nothing while released";
    targets.Frame();
    EXPECT_FALSE(targets.GetItems(uint32_t(id))->texture(0).isValid());
    targets.canBind();
    // Bindable again at once, with no storage until the next drawing.
    EXPECT_TRUE(targets.BindTexture(uint32_t(id), 0));
    EXPECT_TRUE(noGLError());
}

TEST_F(FrameRendererTest, PassReleasedMeanwhileStillEndsAndGivesTheWindowBack) {
    // Another thread may release the target, or the whole cache, while the pass is drawn.
    struct Case {
        // A plain function pointer, so the lambdas may capture nothing and receive the container
        // and the id as arguments.
        const char *name;
        void (*release)(TFrameRendererContainer &, uint32_t);
    };
    const Case cases[] = {
        {"last reference", [](TFrameRendererContainer &t, uint32_t id) { t.Release(id); }},
        {"release of the cache", [](TFrameRendererContainer &t, uint32_t) { t.ReleaseAll(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        targets = TFrameRendererContainer();
        const uint32_t id = uint32_t(addTarget());
        // The pass must put back exactly this state, whose viewport of 64 differs from the
        // target's 32.
        glViewport(0, 0, 64, 64);
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        targets.BeforeRenderToTexture(id, 0);
        c.release(targets, id);
        // The pass has to be closed even though its target was released meanwhile; otherwise the
        // pass count would stay at 1 and later drawing would still go to the target.
        targets.AfterRenderToTexture(id, 0, false);
        EXPECT_EQ(TFrameBufferObject::activePasses(), 0);
        GLint bound = -1, viewport[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(bound, 0) << "drawing goes to the window again";
        EXPECT_EQ(viewport[2], 64);
        GLfloat clearColour[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        EXPECT_EQ(clearColour[3], 1);
        fillRect(-1, 1, green);
        EXPECT_TRUE(pixelNear(readPixel(32, 32), {0, 255, 0, 255}));
        EXPECT_TRUE(noGLError());
    }
}

TEST_F(FrameRendererTest, ResizeMakesTheTexturesAgain) {
    int id = addTarget();
    targets.BeforeRenderToTexture(uint32_t(id), 0);
    targets.AfterRenderToTexture(uint32_t(id), 0, false);
    // Taken before Resize and read after it, so the texture object must be remade in place and not
    // replaced by another.
    TTexture &texture = targets.GetItems(uint32_t(id))->texture(0);
    targets.Resize(uint32_t(id), 20, 10, 32, 16);
    targets.BeforeRenderToTexture(uint32_t(id), 0);
    // The viewport follows the first pair, 20 x 10, while the texture takes the second, 32 x 16.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 10);
    targets.AfterRenderToTexture(uint32_t(id), 0, false);
    EXPECT_EQ(texture.mHeight, 16u);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64) << "the outer viewport comes back";
    EXPECT_TRUE(noGLError());
}

// These calls touch no GL context, hence the plain TEST. Ids are handed out in order from 0, by
// AddRenderer and AddTexture alike, so after two additions 2 is the first unknown id.
TEST(FrameRendererContainerTest, UnknownIdsAreIgnored) {
    TFrameRendererContainer targets;
    EXPECT_FALSE(targets.IsValid(TFrameRenderer::NoTarget));
    EXPECT_FALSE(targets.BindTexture(TFrameRenderer::NoTarget, 0));
    targets.Resize(TFrameRenderer::NoTarget, 1, 1, 1, 1);
    targets.AddRef(TFrameRenderer::NoTarget);
    targets.BeforeRenderToTexture(TFrameRenderer::NoTarget, 0);
    EXPECT_EQ(targets.AddRenderer(), 0);
    EXPECT_EQ(targets.AddTexture(1, 2, 2, 2, 2, 3, {.wrap = GL_REPEAT, .format = GL_RGB}), 1);
    EXPECT_TRUE(targets.IsValid(1));
    EXPECT_FALSE(targets.IsValid(2));
}

} // namespace
