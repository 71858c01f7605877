// A mask placed off the centre of a picture layer takes the whole picture with it: the soft
// outer ring follows the mask, not only the inner one.

#include "layers/LayerImage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/show/KeyFrames.h"
#include "tests/support/EngineTest.h"

namespace {

class MaskPlacement : public EngineTest {
protected:
    EngineParts engineParts() const override { return {.geometryPools = true}; }
};

// The largest x of the vertices of one ring of a geometry.
float ringMaxX(const TGeometry &g, int ring) {
    const size_t n = g.beginVertices.size();
    float most = -1e9f;
    for (size_t i = size_t(ring) * n; i < size_t(ring + 1) * n && i < g.vertices.size(); ++i)
        most = std::max(most, g.vertices[i].position.x);
    return most;
}

TEST_F(MaskPlacement, AnOffCentreMaskMovesTheWholePicture) {
    TLayerImage layer;
    layer.mWidth = layer.mHeight = layer.mWidth2 = layer.mHeight2 = 64;
    layer.mMaskId.ID = 1;
    layer.mMaskId.group = 1;
    auto &v = layer.mKeyFrames.GetItems(0)->KeyFrameValue;
    v[KeyFrameValueMaskPosX] = v[KeyFrameValueMaskPosY] = 0.25;
    v[KeyFrameValueMaskScaleX] = v[KeyFrameValueMaskScaleY] = 0.5;
    layer.createGeometry(true);
    const float whole = ringMaxX(layer.mGeomDirka, 2);
    ASSERT_GT(whole, 0);
    const TAABB2 screen{{-2.33f, -2.33f}, {2.33f, 2.33f}};
    layer.updateGeometry(kPlayerContext, screen, 0, 0, 5, 0);
    // The mask covers the left half of the picture: its outer ring ends at the middle.
    EXPECT_NEAR(ringMaxX(layer.mGeomDirka, 2), 0, whole * 0.02);
}

} // namespace
