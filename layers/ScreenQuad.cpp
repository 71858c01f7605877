/*
 * Builds the four vertices of a flat rectangle from a layer's box, depth, colour and alpha.
 */
#include "layers/ScreenQuad.h"

#include "layers/LayerImage.h"

std::vector<TCustomVertex> ScreenQuad(const TLayerImage &Layer, const TAABB2 &Box, float TexW,
                                      float TexH, float MaskW, float MaskH) {
    // The factors multiply, so 0.5, 0.8 and 1 give 0.4, and a zero in one hides the quad.
    const float alpha =
        static_cast<float>(Layer.GetKeyFrameValue(KeyFrameValueAlpha) * Layer.mGlobalAlpha *
                           Layer.GetKeyFrameValue(KeyFrameValueAlphaImage));
    struct Corner {
        float x, y, u, v;
    };
    // The corners go round the edge, not in rows. A u of 1 with TexW 0.75 becomes texture
    // coordinate 0.75.
    const Corner corners[4] = {{Box.min.x, Box.min.y, 0, 0},
                               {Box.max.x, Box.min.y, 1, 0},
                               {Box.max.x, Box.max.y, 1, 1},
                               {Box.min.x, Box.max.y, 0, 1}};
    std::vector<TCustomVertex> quad;
    for (const Corner &c : corners) {
        TCustomVertex v{};
        v.position = {c.x, c.y, static_cast<float>(Layer.z)};
        v.normal = {0, 0, -1};
        v.texCoord = {c.u * TexW, c.v * TexH};
        v.texCoord2 = {c.u * MaskW, c.v * MaskH};
        v.color = {Layer.mColor.x, Layer.mColor.y, Layer.mColor.z, alpha};
        quad.push_back(v);
    }
    return quad;
}
