#pragma once
// Fixture for tests that draw: an off-screen OpenGL context current on the test's thread.
// With CI=true a context that cannot be made fails the test; elsewhere the test is skipped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gl/GLContext.h"

class GLTest : public ::testing::Test {
protected:
    // Size of the off-screen surface; override before SetUp runs.
    virtual int surfaceWidth() const { return 64; }
    virtual int surfaceHeight() const { return 64; }

    void SetUp() override;
    void TearDown() override;

    // RGBA bytes of one pixel of the bound read framebuffer (0, 0 is bottom-left, as GL counts).
    struct Rgba {
        int r, g, b, a;
    };
    static Rgba readPixel(int x, int y);
    // True when each channel is within tolerance of the expected value.
    static ::testing::AssertionResult pixelNear(const Rgba &actual, const Rgba &expected,
                                                int tolerance = 3);
    // Asserts that glGetError reports nothing.
    static ::testing::AssertionResult noGLError();

    std::unique_ptr<platform::gl::GLContext> context;
};

// Whether the test run is on CI, where a missing context is a failure.
bool runningOnCI();
