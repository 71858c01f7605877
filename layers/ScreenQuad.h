#pragma once
// The face-on rectangle a background and a nested slide are drawn on.
//
// Threads: the render thread, as the layer's geometry.

#include "engine/gpu/Geometry.h"

#include <vector>

class TAABB2;
class TLayerImage;

// The four corners of Box at Layer's depth, in its colour and alpha, with the picture (texture
// extent TexW x TexH) and the mask (MaskW x MaskH) each laid whole on it.
std::vector<TCustomVertex> ScreenQuad(const TLayerImage &Layer, const TAABB2 &Box, float TexW,
                                      float TexH, float MaskW, float MaskH);
