#pragma once
// What a frame of the show holds, told without drawing it: the pictures each side is made of,
// from the bottom up, each an axis-aligned rectangle of the view seen face-on, and how the
// transition between the two sides shows them. The export's frame step reads it to decide
// whether the frame needs OpenGL at all.

#include "engine/base/Numbers.h"
#include "engine/base/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Where the centre of window column (or row) i lies on an axis: origin + step * i. For a
// picture in texture coordinates (0..1 across level 0).
struct TTextureAxis {
    double origin = 0;
    double step = 0;
};

// A rectangle in window pixels, rows counted up from the bottom.
struct TWindowRect {
    double left = -1e9, bottom = -1e9, right = 1e9, top = 1e9; // everywhere unless told
};

// A rectangle laid over what lies under it with its opacity, falling linearly to nothing across
// a soft rim at its edge: a picture sampled bilinearly from level 0 of a texture of the
// describing render context, or one colour.
struct TFlatPicture {
    unsigned texture = 0;      // the context's name for it; 0 for one colour
    TID id;                    // the texture cache's entry it shows
    int level = 0;             // the finer of the texture's levels it is sampled from
    int width = 0, height = 0; // of that level
    // Minified between two levels: the next coarser level's size and its weight in the mix,
    // in 256ths (0: the one level alone).
    int coarserWidth = 0, coarserHeight = 0, coarserWeight = 0;
    bool clampedToEdge = false; // samples past the edge take the edge's texels
    TTextureAxis x, y;
    uint32_t colour = 0xFF000000; // 0xAARRGGBB of a picture of one colour
    TWindowRect place;            // its edges, where its rim ends
    TWindowRect clip;             // what of it is drawn (the slide's clip planes)
    double rimX = 0, rimY = 0;    // the rim's widths in pixels
    double opacity = 1;
};

// An opaque 0xAARRGGBB of a colour of 0..1 channels, as the rasteriser stores it.
inline uint32_t OpaqueColour(const TVector3 &c) {
    auto channel = [](float v) {
        return static_cast<uint32_t>(Round(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return 0xFF000000u | channel(c.x) << 16 | channel(c.y) << 8 | channel(c.z);
}

// How the incoming side shows over the outgoing one.
enum class TFlatTransition {
    None,          // the outgoing side alone
    Mix,           // both mixed, the incoming one with weight progress
    DiagonalWipe,  // through soft diagonal bands moving from corners of the u, v box
    OpeningCircle, // through a disc (a polygon of `sides` sides) opening from u = v = 0
};

struct TFlatMask {
    TFlatTransition kind = TFlatTransition::None;
    double progress = 0; // Mix
    // Where window pixel centres lie on the transition's plane: across the wipe's box (0..1),
    // or from the circle's centre.
    TTextureAxis u, v;
    // The soft band: the incoming side shows whole up to `inner` and not at all from `outer`
    // (the wipe: of (u + v) / 2; the circle: of the distance from its centre).
    double inner = 0, outer = 0;
    int sides = 0;
    // The wipe's corners, the same band laid on from each in turn: 0 is u = v = 0, 1 mirrors u,
    // 2 both, 3 v.
    std::vector<int> corners{0};
};

struct TFrameDescription {
    // Each side over black, from the bottom up.
    std::vector<TFlatPicture> outgoing, incoming;
    TFlatMask transition;
};
