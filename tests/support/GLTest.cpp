/*
 * Gives drawing tests an off-screen context for their lifetime and helpers that turn pixels and GL
 * errors into gtest results. SetUp makes the context that the helpers then read from.
 */
#include "tests/support/GLTest.h"

#include <cstdlib>
#include <cstring>

bool runningOnCI() {
    const char *ci = std::getenv("CI");
    // Only the exact text "true" counts; an unset variable or "1" does not.
    return ci && std::strcmp(ci, "true") == 0;
}

void GLTest::SetUp() {
    try {
        context = platform::gl::GLContext::createOffscreen(surfaceWidth(), surfaceHeight());
    } catch (const platform::gl::GLContextError &error) {
        // FAIL and GTEST_SKIP both return from SetUp, and gtest then leaves out the test body.
        if (runningOnCI())
            FAIL() << error.what();
        GTEST_SKIP() << "no off-screen OpenGL context: " << error.what();
    }
}

void GLTest::TearDown() { context.reset(); }

GLTest::Rgba GLTest::readPixel(int x, int y) {
    // If the read fails, the zeros stay and come back as the pixel.
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult GLTest::pixelNear(const Rgba &actual, const Rgba &expected,
                                             int tolerance) {
    // The limit is inclusive: with tolerance 3, 103 matches 100 and 104 does not.
    auto off = [tolerance](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
               << ") is not within " << tolerance << " of (" << expected.r << ", " << expected.g
               << ", " << expected.b << ", " << expected.a << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GLTest::noGLError() {
    // Reading the error also clears it.
    GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "glGetError reported 0x" << std::hex << error;
}
