/*
 * Holds and transforms 32-bit pictures: straight-alpha pixels in one packed buffer, row after row,
 * with drawing, blending, resampling, turning and conversion to and from 24-bit data and QImage.
 * SetSize limits the dimensions, and drawing first cuts its rectangles to the bitmaps, so the
 * inner loops go without bounds tests. DrawTo copies or blends pixel by pixel at equal size and
 * otherwise goes through stretch, which Resampled uses too. Filtering works on premultiplied
 * floats and returns to straight alpha just before a pixel is written.
 */
#include "platform/bitmap32/Bitmap32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr int maxSide = 32768;
// 268435456 pixels, 1 GiB at 4 bytes each. Both limits are needed: 32768 x 32768 passes the side
// test but has four times the pixels allowed here.
constexpr int64_t maxPixels = int64_t{1} << 28;

// Clamped and rounded to a byte; NaN gives 0.
uint8_t toByte(float v) {
    if (!(v > 0.0f))
        return 0;
    // Caught before the rounding, because converting 256 or more to uint8_t is undefined.
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v + 0.5f);
}

// Premultiplied colour in floats, alpha and channels scaled 0..255.
struct Premul {
    float a = 0, r = 0, g = 0, b = 0;
};

// Scales colour by alpha, so that in an average a transparent pixel adds no colour of its own. Red
// 200 at alpha 128 becomes 200 * 128 / 255, about 100.4.
Premul premultiply(TColor32 c) {
    const float a = static_cast<float>(AlphaComponent(c));
    const float f = a / 255.0f;
    return {a, RedComponent(c) * f, GreenComponent(c) * f, BlueComponent(c) * f};
}

TColor32 unpremultiply(const Premul &p) {
    // Alpha that would round to 0 gives an all-zero pixel, which also keeps the division below
    // away from zero.
    if (p.a < 0.5f)
        return 0;
    const float f = 255.0f / p.a;
    return Color32(toByte(p.r * f), toByte(p.g * f), toByte(p.b * f), toByte(p.a));
}

// Source taps and their weights for a run of output positions along one axis.
struct AxisTaps {
    // The taps of the n-th output position run from first[n] up to, not including, first[n + 1]; n
    // counts from the start of the run, not of the whole span.
    std::vector<int> first; // index into index/weight per output position, plus one end entry
    std::vector<int> index;
    std::vector<float> weight;
};

void addTap(AxisTaps &taps, int index, float weight) {
    // A tent tap exactly at the end of its reach weighs 0; left out, it costs no work later and
    // does not deepen the row ring in stretch.
    if (weight <= 0.0f)
        return;
    taps.index.push_back(index);
    taps.weight.push_back(weight);
}

// Makes the weights added since `from` sum to 1, so that a flat area keeps its value: 0.5, 1, 1
// become 0.2, 0.4, 0.4.
void normaliseLast(AxisTaps &taps, size_t from) {
    float sum = 0;
    for (size_t k = from; k < taps.weight.size(); ++k)
        sum += taps.weight[k];
    if (sum <= 0.0f)
        return;
    for (size_t k = from; k < taps.weight.size(); ++k)
        taps.weight[k] /= sum;
}

// Output positions [out0, out1) of a span dstLen long that shows source span
// [srcStart, srcStart + srcLen). Edges are clamped.
AxisTaps buildTaps(int srcStart, int srcLen, int dstLen, int out0, int out1, TResampler kind) {
    AxisTaps taps;
    const double scale = static_cast<double>(srcLen) / dstLen;
    const int last = srcStart + srcLen - 1;
    // Draft averages by covered area only when shrinking; otherwise it takes the tent filter
    // below.
    const bool box = kind == rsDraft && scale > 1.0;
    // Shrinking widens the tent with the scale, so that no source pixel is skipped; enlarging
    // keeps a reach of 1, which is linear interpolation between neighbours.
    const double support = std::max(1.0, scale);
    for (int i = out0; i < out1; ++i) {
        taps.first.push_back(static_cast<int>(taps.index.size()));
        const size_t from = taps.index.size();
        if (box) {
            // The source stretch this position covers, with partly covered pixels weighted by
            // their share. For 10 to 4 the scale is 2.5, so position 1 covers 2.5 to 5: pixel 2
            // weighs 0.5, pixels 3 and 4 weigh 1.
            const double a = srcStart + i * scale;
            const double b = srcStart + (i + 1) * scale;
            for (int k = static_cast<int>(std::floor(a)); k < static_cast<int>(std::ceil(b)); ++k) {
                const double w = std::min(b, k + 1.0) - std::max(a, static_cast<double>(k));
                addTap(taps, std::clamp(k, srcStart, last), static_cast<float>(w));
            }
        } else {
            // Pixel centres lie at .5, hence the two halves. For 2 to 4 from source 0, position 1
            // has its centre at 1.5 * 0.5 - 0.5 = 0.25, so pixel 0 weighs 0.75 and pixel 1 weighs
            // 0.25.
            const double centre = srcStart + (i + 0.5) * scale - 0.5;
            const int k0 = static_cast<int>(std::ceil(centre - support));
            const int k1 = static_cast<int>(std::floor(centre + support));
            for (int k = k0; k <= k1; ++k) {
                const double w = 1.0 - std::abs(k - centre) / support;
                // Taps beyond the span count for its border pixel, so an index may occur twice: in
                // the same example position 0 has its centre at -0.25 and both its taps land on
                // source 0.
                addTap(taps, std::clamp(k, srcStart, last), static_cast<float>(w));
            }
            if (taps.index.size() == from) // a centre exactly between taps that both weigh 0
                addTap(taps, std::clamp(static_cast<int>(std::lround(centre)), srcStart, last),
                       1.0f);
        }
        normaliseLast(taps, from);
    }
    taps.first.push_back(static_cast<int>(taps.index.size()));
    return taps;
}

// Nearest source index for each output position, in exact integer arithmetic.
std::vector<int> nearestIndices(int srcStart, int srcLen, int dstLen, int out0, int out1) {
    std::vector<int> result;
    result.reserve(static_cast<size_t>(out1 - out0));
    for (int i = out0; i < out1; ++i) {
        // The source pixel under the centre of the output pixel: for 5 to 2, positions 0 and 1
        // give 5 / 4 = 1 and 15 / 4 = 3. The product can exceed 32 bits when a small part is
        // stretched very large.
        const int64_t k = (int64_t{2} * i + 1) * srcLen / (int64_t{2} * dstLen);
        result.push_back(srcStart + static_cast<int>(std::clamp<int64_t>(k, 0, srcLen - 1)));
    }
    return result;
}

// Writes one resampled pixel into dst by the draw mode.
inline void putPixel(TColor32 &dst, TColor32 src, TDrawMode mode, int masterAlpha) {
    // Opaque mode replaces the alpha of dst as well and ignores masterAlpha.
    dst = mode == dmOpaque ? src : BlendColor32(src, dst, masterAlpha);
}

// Without overlap the result is empty or inverted, so callers test IsEmpty before using it; Crop
// instead relies on SetSize turning negative sides into 0.
TRect32 intersect(const TRect32 &a, const TRect32 &b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

} // namespace

// Source-over blending for straight alpha, in integers. Opaque white over opaque black at
// masterAlpha 128: sa is 128, fa 32640, fb 32385, sum 65025, so each channel becomes 128 and alpha
// stays 255.
TColor32 BlendColor32(TColor32 foreground, TColor32 background, int masterAlpha) {
    const int sa = (AlphaComponent(foreground) * std::clamp(masterAlpha, 0, 255) + 127) / 255;
    // Besides saving work, this keeps sum above 0 for the division below.
    if (sa == 0)
        return background;
    if (sa == 255)
        return foreground;
    const int da = AlphaComponent(background);
    // Weights scaled by 255: the foreground's own, and what shows through of the background.
    const int fa = sa * 255;
    // A fully transparent background weighs 0, so its hidden colour does not tint the result.
    const int fb = da * (255 - sa);
    const int sum = fa + fb;
    auto channel = [&](int s, int d) { return (s * fa + d * fb + sum / 2) / sum; };
    return Color32(channel(RedComponent(foreground), RedComponent(background)),
                   channel(GreenComponent(foreground), GreenComponent(background)),
                   channel(BlueComponent(foreground), BlueComponent(background)),
                   (sum + 127) / 255);
}

// calloc zeroes the pixels, so a new buffer is fully transparent; SetSize relies on this.
TPixelBuffer::TPixelBuffer(std::size_t count)
    : mPixels(static_cast<TColor32 *>(std::calloc(count, sizeof(TColor32)))), mCount(count) {
    // calloc may return null for a count of 0, which is no failure.
    if (count > 0 && !mPixels)
        throw std::bad_alloc();
}

TPixelBuffer::TPixelBuffer(const TPixelBuffer &other) : mCount(other.mCount) {
    // An empty buffer must stop here: malloc of 0 bytes may return null, which the test below
    // would take for lack of memory.
    if (mCount == 0)
        return;
    mPixels.reset(static_cast<TColor32 *>(std::malloc(mCount * sizeof(TColor32))));
    if (!mPixels)
        throw std::bad_alloc();
    std::memcpy(mPixels.get(), other.mPixels.get(), mCount * sizeof(TColor32));
}

TPixelBuffer &TPixelBuffer::operator=(const TPixelBuffer &other) {
    // The copy is made in full before it is moved in, so running out of memory leaves this buffer
    // as it was.
    if (this != &other)
        *this = TPixelBuffer(other);
    return *this;
}

// The count is zeroed along with the handing over of the pixels, so that the source does not claim
// pixels it no longer has.
TPixelBuffer::TPixelBuffer(TPixelBuffer &&other) noexcept
    : mPixels(std::move(other.mPixels)), mCount(std::exchange(other.mCount, 0)) {}

TPixelBuffer &TPixelBuffer::operator=(TPixelBuffer &&other) noexcept {
    mPixels = std::move(other.mPixels);
    mCount = std::exchange(other.mCount, 0);
    return *this;
}

void TPixelBuffer::clear() {
    mPixels.reset();
    mCount = 0;
}

bool TPixelBuffer::operator==(const TPixelBuffer &other) const {
    // The counts are compared first so that std::equal cannot run past the end of other. The shape
    // is not known here: 2 x 3 and 3 x 2 pictures with the same pixel sequence have equal buffers.
    return mCount == other.mCount && std::equal(begin(), end(), other.begin());
}

TBitmap32::TBitmap32(int width, int height, TColor32 fill) {
    SetSize(width, height);
    Clear(fill);
}

// The source ends as a valid 0 x 0 bitmap: its sides must drop to 0 together with its pixels,
// because the bounds tests go by the sides.
TBitmap32::TBitmap32(TBitmap32 &&other) noexcept
    : DrawMode(other.DrawMode), MasterAlpha(other.MasterAlpha), Resampler(other.Resampler),
      mWidth(std::exchange(other.mWidth, 0)), mHeight(std::exchange(other.mHeight, 0)),
      mPixels(std::move(other.mPixels)) {
    other.mPixels.clear();
}

TBitmap32 &TBitmap32::operator=(TBitmap32 &&other) noexcept {
    if (this != &other) {
        DrawMode = other.DrawMode;
        MasterAlpha = other.MasterAlpha;
        Resampler = other.Resampler;
        mWidth = std::exchange(other.mWidth, 0);
        mHeight = std::exchange(other.mHeight, 0);
        mPixels = std::move(other.mPixels);
        other.mPixels.clear();
    }
    return *this;
}

// A changed size discards the old picture and starts with zeroed pixels; an unchanged size keeps
// the pixels, so a caller that needs a blank bitmap must also call Clear.
void TBitmap32::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == mWidth && height == mHeight)
        return;
    if (width > maxSide || height > maxSide || int64_t{width} * height > maxPixels)
        throw std::length_error("Picture too large: " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels");
    // A bitmap without area is stored as 0 x 0: asking for 0 x 5 leaves both sides at 0.
    if (width == 0 || height == 0)
        width = height = 0;
    // Allocated before the sides are stored, so that a failed allocation leaves the bitmap
    // consistent.
    mPixels = TPixelBuffer(static_cast<size_t>(width) * height);
    mWidth = width;
    mHeight = height;
}

void TBitmap32::Clear(TColor32 color) { std::fill(mPixels.begin(), mPixels.end(), color); }

void TBitmap32::ResetAlpha(int alpha) {
    for (TColor32 &p : mPixels)
        p = SetAlpha(p, alpha);
}

// Outside the bitmap reads as 0, which is fully transparent; the writing counterparts ignore such
// positions.
TColor32 TBitmap32::PixelS(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    return Pixel(x, y);
}

void TBitmap32::SetPixelS(int x, int y, TColor32 c) {
    if (x >= 0 && y >= 0 && x < mWidth && y < mHeight)
        SetPixel(x, y, c);
}

void TBitmap32::BlendPixelS(int x, int y, TColor32 c) {
    if (x >= 0 && y >= 0 && x < mWidth && y < mHeight)
        SetPixel(x, y, BlendColor32(c, Pixel(x, y)));
}

// Overwrites the pixels including their alpha, whereas FillRectTS blends c over them by its alpha.
void TBitmap32::FillRectS(const TRect32 &rect, TColor32 c) {
    const TRect32 r = intersect(rect, BoundsRect());
    if (r.IsEmpty())
        return; // wholly outside: the clipped rectangle is inverted
    for (int y = r.Top; y < r.Bottom; ++y)
        std::fill(ScanLine(y) + r.Left, ScanLine(y) + r.Right, c);
}

void TBitmap32::FillRectTS(const TRect32 &rect, TColor32 c) {
    const TRect32 r = intersect(rect, BoundsRect());
    if (r.IsEmpty())
        return;
    for (int y = r.Top; y < r.Bottom; ++y) {
        TColor32 *row = ScanLine(y);
        for (int x = r.Left; x < r.Right; ++x)
            row[x] = BlendColor32(c, row[x]);
    }
}

namespace {

// Draws src (inside source) stretched over dstRect with the given mode and resampler.
void stretch(const TBitmap32 &source, TBitmap32 &dst, const TRect32 &dstRect, const TRect32 &src,
             TDrawMode mode, TResampler resampler) {
    // Only the visible part is computed, but the scale still comes from the whole dstRect, so
    // clipping does not shift the picture. With dstRect.Left at -10, the first visible column is
    // output position 10.
    const TRect32 visible = intersect(dstRect, dst.BoundsRect());
    if (visible.IsEmpty())
        return;
    // Output positions relative to dstRect.
    const int ox0 = visible.Left - dstRect.Left, ox1 = visible.Right - dstRect.Left;
    const int oy0 = visible.Top - dstRect.Top, oy1 = visible.Bottom - dstRect.Top;

    // Nearest takes pixels unmixed, so it needs neither premultiplying nor working rows.
    if (resampler == rsNearest) {
        const auto xs = nearestIndices(src.Left, src.Width(), dstRect.Width(), ox0, ox1);
        const auto ys = nearestIndices(src.Top, src.Height(), dstRect.Height(), oy0, oy1);
        for (int j = 0; j < oy1 - oy0; ++j) {
            const TColor32 *from = source.ScanLine(ys[static_cast<size_t>(j)]);
            TColor32 *to = dst.ScanLine(visible.Top + j) + visible.Left;
            for (size_t i = 0; i < xs.size(); ++i)
                putPixel(to[i], from[xs[i]], mode, source.MasterAlpha);
        }
        return;
    }

    const AxisTaps tx = buildTaps(src.Left, src.Width(), dstRect.Width(), ox0, ox1, resampler);
    const AxisTaps ty = buildTaps(src.Top, src.Height(), dstRect.Height(), oy0, oy1, resampler);
    const size_t outW = static_cast<size_t>(ox1 - ox0);
    const size_t outH = static_cast<size_t>(oy1 - oy0);
    auto rowTaps = [&](size_t j) {
        return std::pair{ty.index.begin() + ty.first[j], ty.index.begin() + ty.first[j + 1]};
    };
    // Source rows are filtered across as output rows need them, into a ring as deep as one
    // output row's taps reach: a photo then takes a few rows of working memory, not four
    // floats a pixel of the whole picture.
    size_t depth = 1;
    for (size_t j = 0; j < outH; ++j) {
        const auto [from, to] = rowTaps(j);
        if (from != to) {
            const auto [lo, hi] = std::minmax_element(from, to);
            depth = std::max(depth, static_cast<size_t>(*hi - *lo + 1));
        }
    }
    // Halving 100 rows to 50 with the tent filter gives inner output rows four taps each, such as
    // source rows 1 to 4 for output row 1, so the ring holds four rows.
    std::vector<Premul> ring(depth * outW);
    // The source row each slot holds, -1 for none yet. Up to `depth` neighbouring rows differ
    // modulo depth, so the rows for one output row do not push each other out.
    std::vector<int> held(depth, -1);
    // Indexed by the source column itself, not relative to src.Left, hence the full source width.
    std::vector<Premul> line(static_cast<size_t>(source.Width()));
    auto filtered = [&](int sy) -> const Premul * {
        const size_t slot = static_cast<size_t>(sy) % depth;
        Premul *out = ring.data() + slot * outW;
        // Neighbouring output rows often share source rows; a row still in the ring is not
        // filtered again.
        if (held[slot] == sy)
            return out;
        held[slot] = sy;
        const TColor32 *from = source.ScanLine(sy);
        for (int sx = src.Left; sx < src.Right; ++sx)
            line[static_cast<size_t>(sx)] = premultiply(from[sx]);
        for (size_t i = 0; i < outW; ++i) {
            Premul acc;
            for (int k = tx.first[i]; k < tx.first[i + 1]; ++k) {
                const Premul &p = line[static_cast<size_t>(tx.index[static_cast<size_t>(k)])];
                const float w = tx.weight[static_cast<size_t>(k)];
                acc.a += p.a * w;
                acc.r += p.r * w;
                acc.g += p.g * w;
                acc.b += p.b * w;
            }
            out[i] = acc;
        }
        return out;
    };
    // Vertical pass straight into the destination.
    std::vector<Premul> sum(outW);
    for (size_t j = 0; j < outH; ++j) {
        // The sums belong to one output row and must start from zero for each.
        std::fill(sum.begin(), sum.end(), Premul{});
        for (int k = ty.first[j]; k < ty.first[j + 1]; ++k) {
            const Premul *row = filtered(ty.index[static_cast<size_t>(k)]);
            const float w = ty.weight[static_cast<size_t>(k)];
            for (size_t i = 0; i < outW; ++i) {
                sum[i].a += row[i].a * w;
                sum[i].r += row[i].r * w;
                sum[i].g += row[i].g * w;
                sum[i].b += row[i].b * w;
            }
        }
        TColor32 *to = dst.ScanLine(visible.Top + static_cast<int>(j)) + visible.Left;
        for (size_t i = 0; i < outW; ++i)
            putPixel(to[i], unpremultiply(sum[i]), mode, source.MasterAlpha);
    }
}

} // namespace

void TBitmap32::DrawTo(TBitmap32 &dst, int x, int y) const { DrawTo(dst, x, y, BoundsRect()); }

// The source rectangle is cut first and what remains is placed at x, y: with srcRect.Left at -5,
// source column 0 lands at x, not at x + 5.
void TBitmap32::DrawTo(TBitmap32 &dst, int x, int y, const TRect32 &srcRect) const {
    const TRect32 src = intersect(srcRect, BoundsRect());
    if (src.IsEmpty())
        return;
    // Where the source part lands, cut to the destination.
    const TRect32 target{x, y, x + src.Width(), y + src.Height()};
    const TRect32 visible = intersect(target, dst.BoundsRect());
    if (visible.IsEmpty())
        return;
    for (int ty = visible.Top; ty < visible.Bottom; ++ty) {
        // Skips the source pixels cut off at the left and top: with x at -3, visible.Left is 0 and
        // reading starts three pixels in.
        const TColor32 *from = ScanLine(src.Top + ty - y) + src.Left + (visible.Left - x);
        TColor32 *to = dst.ScanLine(ty) + visible.Left;
        if (DrawMode == dmOpaque) {
            std::copy(from, from + visible.Width(), to);
            continue;
        }
        for (int i = 0; i < visible.Width(); ++i)
            to[i] = BlendColor32(from[i], to[i], MasterAlpha);
    }
}

void TBitmap32::DrawTo(TBitmap32 &dst, const TRect32 &dstRect) const {
    DrawTo(dst, dstRect, BoundsRect());
}

void TBitmap32::DrawTo(TBitmap32 &dst, const TRect32 &dstRect, const TRect32 &srcRect) const {
    const TRect32 src = intersect(srcRect, BoundsRect());
    if (src.IsEmpty() || dstRect.IsEmpty())
        return;
    // Equal sizes need no filter, so the pixels go over unresampled; src is already cut, so this
    // compares what is really drawn.
    if (dstRect.Width() == src.Width() && dstRect.Height() == src.Height()) {
        DrawTo(dst, dstRect.Left, dstRect.Top, src);
        return;
    }
    stretch(*this, dst, dstRect, src, DrawMode, Resampler);
}

TBitmap32 TBitmap32::Resampled(int width, int height, TResampler resampler) const {
    TBitmap32 result;
    result.SetSize(width, height);
    // An empty source gives a transparent picture of the requested size, with default drawing
    // settings rather than those of the source.
    if (result.Empty() || Empty())
        return result;
    // Both ways write colour and alpha as they are. Drawing with the source's own mode could apply
    // its MasterAlpha here, and then once more when the result is drawn.
    if (width == mWidth && height == mHeight)
        result.mPixels = mPixels;
    else
        stretch(*this, result, result.BoundsRect(), BoundsRect(), dmOpaque, resampler);
    result.DrawMode = DrawMode;
    result.MasterAlpha = MasterAlpha;
    result.Resampler = Resampler;
    return result;
}

// Only the sides and pixels are taken from the part, so the drawing settings stay. A rectangle
// wholly outside leaves an empty bitmap.
void TBitmap32::Crop(const TRect32 &rect) {
    const TRect32 r = intersect(rect, BoundsRect());
    TBitmap32 part;
    part.SetSize(r.Width(), r.Height());
    for (int y = 0; y < part.Height(); ++y)
        std::copy(ScanLine(r.Top + y) + r.Left, ScanLine(r.Top + y) + r.Right, part.ScanLine(y));
    mWidth = part.mWidth;
    mHeight = part.mHeight;
    mPixels = std::move(part.mPixels);
}

namespace {

// A new pixel buffer of size w x h filled from the old one by a coordinate map.
template <typename Map>
TPixelBuffer remap(const TBitmap32 &bmp, int newWidth, int newHeight, Map sourceOf) {
    // Each output pixel asks the map where it comes from. The map must stay inside bmp, since
    // Pixel is called without a bounds test.
    TPixelBuffer out(static_cast<size_t>(newWidth) * newHeight);
    for (int y = 0; y < newHeight; ++y)
        for (int x = 0; x < newWidth; ++x) {
            const auto [sx, sy] = sourceOf(x, y);
            out[static_cast<size_t>(y) * newWidth + x] = bmp.Pixel(sx, sy);
        }
    return out;
}

} // namespace

void TBitmap32::Rotate90() {
    const int w = mWidth, h = mHeight;
    // The bottom left pixel moves to the top left: for a 3 x 2 bitmap, output (0, 0) reads source
    // (0, 1). The sides are swapped only afterwards, because remap still reads by the old ones.
    mPixels = remap(*this, h, w, [h](int x, int y) { return std::pair{y, h - 1 - x}; });
    std::swap(mWidth, mHeight);
}

void TBitmap32::Rotate270() {
    const int w = mWidth, h = mHeight;
    // The mirror case: output (0, 0) reads the top right pixel, (w - 1, 0).
    mPixels = remap(*this, h, w, [w](int x, int y) { return std::pair{w - 1 - y, x}; });
    std::swap(mWidth, mHeight);
}

// Rows are packed without padding, so reversing the whole buffer reverses rows and columns at
// once: in a 3 x 2 bitmap, index 1 at (1, 0) goes to index 4 at (1, 1).
void TBitmap32::Rotate180() { std::reverse(mPixels.begin(), mPixels.end()); }

void TBitmap32::FlipHorz() {
    for (int y = 0; y < mHeight; ++y)
        std::reverse(ScanLine(y), ScanLine(y) + mWidth);
}

void TBitmap32::FlipVert() {
    // Stops at half the height, or each pair would be swapped back; an odd middle row stays in
    // place.
    for (int y = 0; y < mHeight / 2; ++y)
        std::swap_ranges(ScanLine(y), ScanLine(y) + mWidth, ScanLine(mHeight - 1 - y));
}

TBitmap32 TBitmap32::Rotated(double clockwiseDegrees) const {
    // Whole turns are dropped and negative angles made positive: 450 becomes 90 and -90 becomes
    // 270. NaN or infinity counts as no turn.
    double angle = std::isfinite(clockwiseDegrees) ? std::fmod(clockwiseDegrees, 360.0) : 0.0;
    if (angle < 0)
        angle += 360.0;
    TBitmap32 result(*this);
    if (Empty())
        return result;
    // Quarter turns are done by moving pixels, which keeps them exact; fmod leaves whole degrees
    // exact, so the plain comparison finds them. Index q is also the number of Rotate90 calls.
    static constexpr std::array quarter = {0.0, 90.0, 180.0, 270.0};
    for (size_t q = 0; q < quarter.size(); ++q) {
        if (angle != quarter[q])
            continue;
        for (size_t turn = 0; turn < q; ++turn)
            result.Rotate90();
        return result;
    }
    const double rad = angle * M_PI / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    // Sizes are bounded by the diagonal of a bitmap of at most 32768 a side.
    const int newW =
        static_cast<int>(std::ceil(std::abs(mWidth * c) + std::abs(mHeight * s) - 1e-6));
    const int newH =
        static_cast<int>(std::ceil(std::abs(mWidth * s) + std::abs(mHeight * c) - 1e-6));
    result.SetSize(newW, newH);
    const double cxDst = newW / 2.0, cyDst = newH / 2.0;
    const double cxSrc = mWidth / 2.0, cySrc = mHeight / 2.0;
    auto premulAt = [this](int x, int y) {
        return x < 0 || y < 0 || x >= mWidth || y >= mHeight ? Premul{} : premultiply(Pixel(x, y));
    };
    for (int y = 0; y < newH; ++y) {
        for (int x = 0; x < newW; ++x) {
            const double dx = x + 0.5 - cxDst, dy = y + 0.5 - cyDst;
            // The inverse turn, back to source pixel coordinates (pixel centres at .5).
            const double sx = dx * c + dy * s + cxSrc - 0.5;
            const double sy = -dx * s + dy * c + cySrc - 0.5;
            // Past these limits all four neighbours lie outside. Within one pixel of the edge some
            // still count, and premulAt supplies transparency for the others, which softens the
            // turned edges.
            if (sx <= -1.0 || sy <= -1.0 || sx >= mWidth || sy >= mHeight)
                continue;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = static_cast<float>(sx - x0), fy = static_cast<float>(sy - y0);
            const Premul p[4] = {premulAt(x0, y0), premulAt(x0 + 1, y0), premulAt(x0, y0 + 1),
                                 premulAt(x0 + 1, y0 + 1)};
            // Bilinear weights, which sum to 1: at sx 2.25 and a whole sy, column 2 weighs 0.75
            // and column 3 weighs 0.25.
            const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            Premul acc;
            for (int k = 0; k < 4; ++k) {
                acc.a += p[k].a * w[k];
                acc.r += p[k].r * w[k];
                acc.g += p[k].g * w[k];
                acc.b += p[k].b * w[k];
            }
            result.SetPixel(x, y, unpremultiply(acc));
        }
    }
    return result;
}

// `data` must reach through the last row at the given stride; a stride of 0 or less means rows
// packed without padding.
void TBitmap32::LoadFrom24(const uint8_t *data, int width, int height, int stride,
                           TByteOrder24 order) {
    SetSize(width, height);
    if (stride <= 0)
        stride = mWidth * 3;
    // Green sits in the middle in both orders, so only red and blue trade places: 0 and 2 for
    // bo24RGB, otherwise 2 and 0.
    const int ri = order == bo24RGB ? 0 : 2;
    const int bi = 2 - ri;
    for (int y = 0; y < mHeight; ++y) {
        const uint8_t *from = data + static_cast<size_t>(y) * stride;
        TColor32 *to = ScanLine(y);
        for (int x = 0; x < mWidth; ++x, from += 3)
            to[x] = Color32(from[ri], from[1], from[bi]);
    }
}

// Alpha is dropped, not blended in, so a transparent pixel comes out with its stored colour. A
// stride too short for a row is raised to fit; a longer one leaves zero bytes after each row, 3 of
// them for width 3 and stride 12.
std::vector<uint8_t> TBitmap32::SaveTo24(TByteOrder24 order, int stride) const {
    if (stride < mWidth * 3)
        stride = mWidth * 3;
    std::vector<uint8_t> out(static_cast<size_t>(stride) * mHeight, 0);
    const int ri = order == bo24RGB ? 0 : 2;
    const int bi = 2 - ri;
    for (int y = 0; y < mHeight; ++y) {
        uint8_t *to = out.data() + static_cast<size_t>(y) * stride;
        const TColor32 *from = ScanLine(y);
        for (int x = 0; x < mWidth; ++x, to += 3) {
            to[ri] = static_cast<uint8_t>(RedComponent(from[x]));
            to[1] = static_cast<uint8_t>(GreenComponent(from[x]));
            to[bi] = static_cast<uint8_t>(BlueComponent(from[x]));
        }
    }
    return out;
}

// Stops at the first pixel that is not fully opaque; an empty bitmap gives false.
bool TBitmap32::HasTransparency() const {
    return std::any_of(mPixels.begin(), mPixels.end(),
                       [](TColor32 p) { return AlphaComponent(p) < 255; });
}

// The image shares this bitmap's memory and does not own it: painting on it changes the bitmap,
// and it must not be used after the pixels are replaced, as by SetSize, Crop or Rotate90.
QImage TBitmap32::View() {
    if (Empty())
        return {};
    return QImage(reinterpret_cast<uchar *>(mPixels.data()), mWidth, mHeight,
                  static_cast<qsizetype>(mWidth) * 4, QImage::Format_ARGB32);
}

QImage TBitmap32::ConstView() const {
    if (Empty())
        return {};
    // Built from const data, so QImage makes its own copy before any write and the bitmap stays
    // unchanged. Reading still needs the bitmap's pixels to stay in place.
    return QImage(reinterpret_cast<const uchar *>(mPixels.data()), mWidth, mHeight,
                  static_cast<qsizetype>(mWidth) * 4, QImage::Format_ARGB32);
}

QImage TBitmap32::ToQImage() const {
    if (Empty())
        return {};
    QImage image(mWidth, mHeight, QImage::Format_ARGB32);
    // A copy that outlives the bitmap. It goes row by row through scanLine, so that QImage's own
    // row layout is respected.
    for (int y = 0; y < mHeight; ++y)
        std::copy(ScanLine(y), ScanLine(y) + mWidth,
                  reinterpret_cast<TColor32 *>(image.scanLine(y)));
    return image;
}

TBitmap32 TBitmap32::FromQImage(const QImage &image) {
    TBitmap32 result;
    if (image.isNull())
        return result;
    // Brings whatever format comes in to straight-alpha 32-bit words, the layout of TColor32, so
    // that rows can be copied whole. A null image has already returned as an empty bitmap.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    result.SetSize(argb.width(), argb.height());
    for (int y = 0; y < result.Height(); ++y) {
        const auto *row = reinterpret_cast<const TColor32 *>(argb.constScanLine(y));
        std::copy(row, row + result.Width(), result.ScanLine(y));
    }
    return result;
}
