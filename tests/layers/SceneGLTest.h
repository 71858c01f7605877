#pragma once
// Fixture for drawing single layers: the engine's context with its geometry pools, and the scene
// camera over the whole surface.

#include <cmath>
#include <numbers>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/gpu/SceneCamera.h"
#include "engine/show/Layer.h"
#include "tests/support/EngineTest.h"

class SceneGLTest : public EngineTest {
protected:
    static constexpr int W = 96, H = 96;
    int surfaceWidth() const override { return W; }
    int surfaceHeight() const override { return H; }

    EngineParts engineParts() const override { return {.geometryPools = true}; }

    // Clears to black and sets the state a render thread draws layers in.
    void beginFrame() {
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LoadSceneCamera(W, H);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            if (GLExt.glClientActiveTexture)
                GLExt.glClientActiveTexture(unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }

    // The screen box of the scene plane z = -5, as the show hands it to the layers.
    static TAABB2 screenBox() {
        const float half = static_cast<float>(5 * std::tan(25 * std::numbers::pi / 180));
        TAABB2 b;
        b.min = {-half * W / H, -half};
        b.max = {half * W / H, half};
        return b;
    }
    // The pixel showing the scene point (x, y) of the plane z = -5; y points down the screen.
    static Rgba scenePixel(double x, double y) {
        const TAABB2 b = screenBox();
        const int col = static_cast<int>((x - b.min.x) / (b.max.x - b.min.x) * W);
        const int rowFromTop = static_cast<int>((y - b.min.y) / (b.max.y - b.min.y) * H);
        return readPixel(col, H - 1 - rowFromTop);
    }
    static void drawLayer(TLayer &layer) {
        layer.update(0, 0, 1);
        layer.updateGeometry(kPlayerContext, screenBox(), 0, 0, 1, 0);
        layer.render(kPlayerContext);
    }
};
