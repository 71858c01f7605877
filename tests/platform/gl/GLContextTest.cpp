/*
 * Checks that an offscreen context can do what the renderer needs: report its extensions and entry
 * points, draw with the fixed-function pipeline, and render into a texture that is then drawn to
 * the window surface. The drawing tests set up their own viewport, matrices and clear colour,
 * finish the drawing and compare single pixels read back. The last test needs no context, since it
 * expects the creation to fail.
 */
#include "tests/support/GLTest.h"

#include <GL/glext.h>

#include <cstdio>

namespace {

class GLContextTest : public GLTest {};

TEST_F(GLContextTest, ReportsCompatibilityContextAndExtensions) {
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    ASSERT_NE(renderer, nullptr);
    std::printf("OpenGL renderer: %s, version %s\n", renderer, version);
    // The renderer relies on the fixed-function pipeline and on these extensions.
    EXPECT_TRUE(context->hasExtension("GL_EXT_framebuffer_object"));
    EXPECT_TRUE(context->hasExtension("GL_ARB_texture_env_combine"));
    // This is the beginning of GL_EXT_framebuffer_object, so a plain substring search in the
    // extension list would wrongly find it.
    EXPECT_FALSE(context->hasExtension("GL_EXT_framebuffer"));
    EXPECT_FALSE(context->hasExtension(""));
    EXPECT_NE(context->procAddress("glGenFramebuffersEXT"), nullptr);
    EXPECT_TRUE(noGLError());
}

TEST_F(GLContextTest, ClearsAndDrawsFixedFunctionTriangle) {
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel of the 64 x 64 viewport, so the vertices below are pixel positions.
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(64, 0);
    glVertex2f(0, 64);
    glEnd();
    glFinish();

    // The slanted side runs where x + y = 64: pixel (4, 4) adds up to 8 and lies inside, (60, 60)
    // adds up to 120 and lies outside.
    EXPECT_TRUE(pixelNear(readPixel(4, 4), {255, 0, 0, 255}));   // inside the triangle
    EXPECT_TRUE(pixelNear(readPixel(60, 60), {0, 0, 255, 255})); // outside: the clear colour
    EXPECT_TRUE(noGLError());
}

TEST_F(GLContextTest, DrawsTextureRenderedThroughFramebufferObject) {
    auto genFramebuffers = context->proc<PFNGLGENFRAMEBUFFERSEXTPROC>("glGenFramebuffersEXT");
    auto bindFramebuffer = context->proc<PFNGLBINDFRAMEBUFFEREXTPROC>("glBindFramebufferEXT");
    auto attachTexture =
        context->proc<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>("glFramebufferTexture2DEXT");
    auto checkStatus =
        context->proc<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>("glCheckFramebufferStatusEXT");
    auto deleteFramebuffers =
        context->proc<PFNGLDELETEFRAMEBUFFERSEXTPROC>("glDeleteFramebuffersEXT");
    // The entry points are looked up by name at run time; calling one that was not found would
    // crash, so the test stops here.
    ASSERT_TRUE(genFramebuffers && bindFramebuffer && attachTexture && checkStatus &&
                deleteFramebuffers);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter wants mipmaps, and with level 0 alone the texture would count
    // as incomplete and not be sampled. Nearest also keeps the border between the two halves
    // sharp.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The null pointer reserves the 16 x 16 texels without filling them; the drawing below gives
    // them their contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    // Left half green, right half yellow, drawn into the texture.
    GLuint fbo = 0;
    genFramebuffers(1, &fbo);
    bindFramebuffer(GL_FRAMEBUFFER_EXT, fbo);
    attachTexture(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(checkStatus(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    glViewport(0, 0, 16, 16);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 16, 0, 16, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 0, 1);
    glRectf(8, 0, 16, 16);
    // Back to the window surface. The texture must no longer be the drawing target when it is
    // sampled below, as reading and writing it at once is undefined.
    bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);

    // Draw the texture over the whole window with texture-combine modulate by white.
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glEnable(GL_TEXTURE_2D);
    // The combiner's sources keep their defaults, texture times incoming colour, so white leaves
    // the texture's colours as they are.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glFinish();

    // Each texel covers 4 x 4 pixels: x = 10 falls into texel 2, in the green half, and x = 54
    // into texel 13, in the yellow one. The border at texel 8 lies at pixel 32.
    EXPECT_TRUE(pixelNear(readPixel(10, 32), {0, 255, 0, 255}));
    EXPECT_TRUE(pixelNear(readPixel(54, 32), {255, 255, 0, 255}));
    EXPECT_TRUE(noGLError());
    deleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
}

TEST(GLContextErrors, RejectsEmptySurfaceWithMessage) {
    try {
        platform::gl::GLContext::createOffscreen(0, 10);
        FAIL() << "a zero-width surface was accepted";
    } catch (const platform::gl::GLContextError &error) {
        EXPECT_NE(std::string(error.what()).find("size"), std::string::npos);
    }
}

} // namespace
