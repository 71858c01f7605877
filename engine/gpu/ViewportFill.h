#pragma once
// A rectangle of the bound framebuffer object filled from level 0 of a picture by bilinear
// sampling on the CPU. On a software renderer this costs a fraction of drawing the same picture
// as a textured quad, and a photo filling the frame is the most common frame of an exported
// show.
// Render thread only.

#include <cstdint>
#include <vector>

class TBitmap32;
class TTexture;

// Where the centre of window column (or row) i samples, in texture coordinates (0..1 across
// level 0): origin + step * i.
struct TTextureAxis {
    double origin = 0;
    double step = 0;
};

// A rectangle of window pixels of a framebuffer: columns x .. x + width - 1, rows from the
// bottom y .. y + height - 1.
struct TPixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const TPixelRect &) const = default;
};

TPixelRect Intersection(const TPixelRect &a, const TPixelRect &b);
// The parts of Outer outside Inner: at most four rectangles (below, above, left, right).
std::vector<TPixelRect> PartsOutside(const TPixelRect &Outer, const TPixelRect &Inner);
// The viewport of the current context.
TPixelRect CurrentViewport();

// Fills Area of the bound framebuffer object with the picture, the centre of window column
// (row) i sampling it at x (y).origin + step * i. The fill is kept in memory, and written into
// the framebuffer's texture only before something else draws on or reads it, so that a frame
// that is only fills never passes through OpenGL.
// A weight below 1 lays the picture with that weight over the fill kept in memory, where Area
// meets it. Returns the part of Area filled; empty, with nothing changed, when the framebuffer
// is a window's, the picture is not one of 8-bit colour or a sample would reach past its edge.
// Draw the rest of Area with OpenGL.
TPixelRect FillFromPicture(const TTexture &picture, const TTextureAxis &x, const TTextureAxis &y,
                           const TPixelRect &Area, double weight = 1);

// Before a draw or clear on the bound framebuffer: the fill kept for it goes into its texture,
// unless the scissor keeps the draw off it. A clear of all of it just drops it.
void FlushFillBeforeDrawing();
void FlushFillBeforeClearing();
void FlushFillBeforeReading();
// Before Texture is read as a picture (its framebuffer pass ends, its levels are made).
void FlushFillOf(unsigned Texture);
// Texture goes: a fill kept for it is dropped.
void ForgetFillOf(unsigned Texture);

// Reads the rectangle of the bound framebuffer at X, Y as large as Out, bottom row first,
// taking a fill kept for it from memory. Where that fill was, the framebuffer's texture is left
// undefined: for a frame that is read once and then drawn anew.
void TakeFramebufferPixels(int X, int Y, TBitmap32 &Out);

// The copies of pictures kept for the frames to come go; the next fill reads its picture again.
void ReleaseViewportFillCopies();

// On a software rasteriser, unless turned off; tests compare the fill with OpenGL's drawing of
// the same layer. Never on a hardware driver.
void SetViewportFillEnabled(bool enabled);
bool ViewportFillEnabled();
// The vector rows (AVX2, where built and the processor has it) unless turned off; tests compare
// them with the plain rows.
void SetViewportFillVectorRows(bool enabled);
bool ViewportFillHasVectorRows();
// Rectangles filled so far.
uint64_t ViewportFillCount();
