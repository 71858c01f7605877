#pragma once
// What a frame of the show holds, told without drawing it: the pictures it is made of, from the
// bottom up, each seen face-on, untinted, opaque and covering the whole view. The export's frame
// step reads it to decide whether the frame needs OpenGL at all.

#include "engine/base/Vectors.h"

#include <vector>

// Where the centre of window column (or row) i samples a picture, in texture coordinates (0..1
// across level 0): origin + step * i.
struct TTextureAxis {
    double origin = 0;
    double step = 0;
};

// A picture sampled bilinearly from level 0 of a texture of the describing render context.
struct TFlatPicture {
    unsigned texture = 0;      // the context's name for it
    TID id;                    // the texture cache's entry it shows
    int width = 0, height = 0; // of level 0
    TTextureAxis x, y;
    double weight = 1; // laid over what lies under it with this weight
};

struct TFrameDescription {
    std::vector<TFlatPicture> pictures;
};
