#pragma once
// An off-screen context with the engine's extension entry points loaded.

#include "engine/gpu/GLExtensions.h"
#include "tests/support/GLTest.h"

class EngineGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            LoadGLExtensions(*context);
    }
};
