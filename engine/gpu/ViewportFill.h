#pragma once
// The viewport of the bound framebuffer object filled from level 0 of a picture by bilinear
// sampling on the CPU, then written into the framebuffer's texture. On a software renderer
// this costs a fraction of drawing the same picture as a textured quad, and a photo filling
// the frame is the most common frame of an exported show.
// Render thread only.

#include <cstdint>

class TTexture;

// Where the centre of viewport column (or row) i samples, in texture coordinates (0..1 across
// level 0): origin + step * i.
struct TTextureAxis {
    double origin = 0;
    double step = 0;
};

// False, with nothing changed, when the framebuffer is a window's, the picture is not one of
// 8-bit colour or a sample would reach past its edge: draw it with OpenGL then.
bool FillViewportFromPicture(const TTexture &picture, const TTextureAxis &x, const TTextureAxis &y);

// The copies of pictures kept for the frames to come go; the next fill reads its picture again.
void ReleaseViewportFillCopies();

// On unless turned off; tests compare the fill with OpenGL's drawing of the same layer.
void SetViewportFillEnabled(bool enabled);
bool ViewportFillEnabled();
// Viewports filled so far.
uint64_t ViewportFillCount();
