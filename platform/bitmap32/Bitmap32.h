#pragma once
// A 32-bit picture in memory: pixels are TColor32 values 0xAARRGGBB, not premultiplied, rows
// top to bottom without padding. In memory a pixel is the bytes B, G, R, A (GL_BGRA order).
// Drawing with QPainter goes through View(), a QImage that shares the pixel buffer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QImage>

using TColor32 = uint32_t;

constexpr TColor32 Color32(int r, int g, int b, int a = 255) {
    return (static_cast<TColor32>(a & 0xFF) << 24) | (static_cast<TColor32>(r & 0xFF) << 16) |
           (static_cast<TColor32>(g & 0xFF) << 8) | static_cast<TColor32>(b & 0xFF);
}
constexpr int AlphaComponent(TColor32 c) { return static_cast<int>(c >> 24); }
constexpr int RedComponent(TColor32 c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int GreenComponent(TColor32 c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueComponent(TColor32 c) { return static_cast<int>(c & 0xFF); }
constexpr TColor32 SetAlpha(TColor32 c, int a) {
    return (c & 0x00FFFFFFu) | (static_cast<TColor32>(a & 0xFF) << 24);
}

// Composites one colour over another ("over" on straight alpha); masterAlpha scales the
// foreground's alpha. A background with alpha 255 stays opaque.
TColor32 BlendColor32(TColor32 foreground, TColor32 background, int masterAlpha = 255);

// How a bitmap is drawn onto another: copied as it stands, or blended by its alpha.
enum TDrawMode { dmOpaque, dmBlend };

// How a bitmap is sampled when it is drawn stretched.
// rsNearest: nearest pixel. rsDraft: box average when shrinking, bilinear when enlarging (fast).
// rsLinear: a triangle filter widened with the shrink factor (smooth in both directions).
enum TResampler { rsNearest, rsDraft, rsLinear };

// Byte order of 24-bit pixel rows handed in or out.
enum TByteOrder24 { bo24RGB, bo24BGR };

struct TRect32 {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect32 &) const = default;
};

// Pixel storage from calloc: new pixels are zero without being written, so a large bitmap
// commits memory only as it is drawn or decoded into (a vector would write every element).
class TPixelBuffer {
public:
    TPixelBuffer() = default;
    explicit TPixelBuffer(std::size_t count);
    TPixelBuffer(const TPixelBuffer &other);
    TPixelBuffer &operator=(const TPixelBuffer &other);
    TPixelBuffer(TPixelBuffer &&other) noexcept;
    TPixelBuffer &operator=(TPixelBuffer &&other) noexcept;

    TColor32 *data() { return mPixels.get(); }
    const TColor32 *data() const { return mPixels.get(); }
    std::size_t size() const { return mCount; }
    TColor32 *begin() { return data(); }
    TColor32 *end() { return data() + mCount; }
    const TColor32 *begin() const { return data(); }
    const TColor32 *end() const { return data() + mCount; }
    TColor32 &operator[](std::size_t i) { return mPixels[i]; }
    void clear();
    bool operator==(const TPixelBuffer &other) const;

private:
    struct Free {
        void operator()(TColor32 *p) const { std::free(p); }
    };
    std::unique_ptr<TColor32[], Free> mPixels;
    std::size_t mCount = 0;
};

class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int width, int height, TColor32 fill = 0);
    // Copies share nothing; the draw mode, master alpha and resampler are copied too.
    TBitmap32(const TBitmap32 &) = default;
    TBitmap32 &operator=(const TBitmap32 &) = default;
    TBitmap32(TBitmap32 &&) noexcept;
    TBitmap32 &operator=(TBitmap32 &&) noexcept;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    bool Empty() const { return mWidth <= 0 || mHeight <= 0; }
    TRect32 BoundsRect() const { return {0, 0, mWidth, mHeight}; }

    // A new size: the pixels become transparent black (0). Nothing changes when the size is the
    // same. Negative sizes count as 0. Throws std::length_error for sizes beyond 32768 a side.
    void SetSize(int width, int height);
    void Clear(TColor32 color);
    // Pixels keep their colour, their alpha becomes `alpha`.
    void ResetAlpha(int alpha = 255);

    TColor32 *Bits() { return mPixels.data(); }
    const TColor32 *Bits() const { return mPixels.data(); }
    TColor32 *ScanLine(int y) { return mPixels.data() + static_cast<size_t>(y) * mWidth; }
    const TColor32 *ScanLine(int y) const {
        return mPixels.data() + static_cast<size_t>(y) * mWidth;
    }
    // Unchecked access; the caller stays inside the bitmap.
    TColor32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, TColor32 c) { ScanLine(y)[x] = c; }
    // Checked access: outside reads 0 and writes nothing.
    TColor32 PixelS(int x, int y) const;
    void SetPixelS(int x, int y, TColor32 c);
    // Blends c over the pixel (checked).
    void BlendPixelS(int x, int y, TColor32 c);

    // Fills the rectangle (right and bottom exclusive, clipped to the bitmap) with c as it
    // stands (FillRectS) or blended over what is there (FillRectTS).
    void FillRectS(const TRect32 &rect, TColor32 c);
    void FillRectTS(const TRect32 &rect, TColor32 c);

    TDrawMode DrawMode = dmOpaque;
    // 0..255; scales the alpha when this bitmap is drawn in dmBlend mode.
    int MasterAlpha = 255;
    TResampler Resampler = rsNearest;

    // Draws this bitmap onto dst with its top-left corner at (x, y), clipped to dst, honouring
    // this bitmap's DrawMode and MasterAlpha.
    void DrawTo(TBitmap32 &dst, int x, int y) const;
    // Draws the part srcRect of this bitmap at (x, y).
    void DrawTo(TBitmap32 &dst, int x, int y, const TRect32 &srcRect) const;
    // Draws the whole bitmap stretched over dstRect (which may reach outside dst) with this
    // bitmap's Resampler, DrawMode and MasterAlpha.
    void DrawTo(TBitmap32 &dst, const TRect32 &dstRect) const;
    // Draws srcRect of this bitmap stretched over dstRect.
    void DrawTo(TBitmap32 &dst, const TRect32 &dstRect, const TRect32 &srcRect) const;
    // The same seen from the destination: draws src onto this bitmap.
    void Draw(int x, int y, const TBitmap32 &src) { src.DrawTo(*this, x, y); }
    void Draw(const TRect32 &dstRect, const TRect32 &srcRect, const TBitmap32 &src) {
        src.DrawTo(*this, dstRect, srcRect);
    }

    // A resampled copy of the whole bitmap at the given size, with the given resampler.
    TBitmap32 Resampled(int width, int height, TResampler resampler) const;
    // Keeps only rect (clipped to the bitmap).
    void Crop(const TRect32 &rect);
    // Quarter turns as seen on screen, and mirrors.
    void Rotate90(); // clockwise
    void Rotate180();
    void Rotate270(); // counter-clockwise
    void FlipHorz();
    void FlipVert();
    // A new bitmap just large enough for this one turned about its centre by the angle
    // (degrees, clockwise on screen), bilinear, transparent outside the turned picture.
    // A non-finite angle counts as 0.
    TBitmap32 Rotated(double clockwiseDegrees) const;

    // 24-bit rows: in, with alpha 255; out, dropping alpha. stride is the bytes per row (0 means
    // packed, width * 3).
    void LoadFrom24(const uint8_t *data, int width, int height, int stride, TByteOrder24 order);
    std::vector<uint8_t> SaveTo24(TByteOrder24 order, int stride = 0) const;
    // True when any pixel has an alpha below 255.
    bool HasTransparency() const;

    // A QImage (Format_ARGB32) over this bitmap's own pixels, for QPainter: valid until the
    // next SetSize or move; painting on it changes this bitmap. Null for an empty bitmap.
    QImage View();
    // A read-only QImage over the same pixels (for drawing this bitmap with QPainter); writing
    // to it detaches a copy. Valid while this bitmap keeps its size.
    QImage ConstView() const;
    // Copies to and from QImage (any format; converted to straight ARGB).
    QImage ToQImage() const;
    static TBitmap32 FromQImage(const QImage &image);

    bool operator==(const TBitmap32 &other) const {
        return mWidth == other.mWidth && mHeight == other.mHeight && mPixels == other.mPixels;
    }

private:
    int mWidth = 0;
    int mHeight = 0;
    TPixelBuffer mPixels;
};
