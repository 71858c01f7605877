/*
 * Computes fitted sizes and edits pictures in place: colour, mask, outline, frame, blurred alpha
 * and drop shadow. The functions share no state; each takes the bitmap as the previous one left
 * it. Outline, frame and shadow go through growBitmap, so they enlarge the picture and take their
 * thickness from its size at that moment. Calling them in another order therefore gives other
 * proportions.
 */
#include "layers/logo/LogoEffects.h"

#include "engine/base/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

int clampByte(int v) { return std::clamp(v, 0, 255); }

// Brightness is applied first, as the index into the contrast table. Contrast is meant for -100 to
// 100: at -100 the factor k is 0 and all values become 170, the pivot.
std::array<uint8_t, 256> channelTable(int brightness, int contrast) {
    // At 100 the cosine would be practically zero and 1 / cos would explode; 99 keeps k near 64.
    const int c = contrast == 100 ? 99 : contrast;
    const double angle = c * std::numbers::pi / 200;
    const double k = c <= 0 ? std::cos(angle) : 1 / std::cos(angle);
    std::array<uint8_t, 256> contrastTable{};
    for (int v = 0; v < 256; ++v)
        contrastTable[v] = uint8_t(clampByte(Round((v - 170) * k + 170)));
    // Fixed point with 256 as one: brightness 0 gives back v exactly, brightness 100 gives 512 and
    // turns 128 into 255.
    const int gain = Round((brightness / 100.0 + 1) * 256);
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[v] = contrastTable[clampByte(((v - 1) * gain + 256) / 256)];
    return table;
}

} // namespace

// Keeps the proportions by filling the box along the longer side, then shrinking if the other side
// sticks out. 400x300 in a 200x100 box becomes 200x150, then 133.3x100. A non-positive size
// returns the box itself.
TFitSize FitSize(double w, double h, double boxW, double boxH) {
    if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0)
        return {boxW, boxH};
    TFitSize size;
    if (w > h) {
        size = {boxW, h * boxW / w};
        if (size.H > boxH)
            size = {size.W * boxH / size.H, boxH};
    } else {
        size = {w * boxH / h, boxH};
        if (size.W > boxW)
            size = {boxW, size.H * boxW / size.W};
    }
    return size;
}

void ApplyColorCorrection(TBitmap32 &bitmap, int brightness, int contrast, int saturation) {
    if (brightness == 0 && contrast == 0 && saturation == 0)
        return;
    const auto table = channelTable(brightness, contrast);
    const int s = Round((saturation / 100.0 + 1) * 256);
    auto sat = [s](int v) { return (v + 1) * s / 256; };
    TColor32 *p = bitmap.Bits();
    for (size_t i = 0, n = size_t(bitmap.Width()) * bitmap.Height(); i < n; ++i) {
        const TColor32 c = p[i];
        const int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
        const int grey = (r + g + b) / 3;
        // Shifts the channels back so that grey stays put while their distance from it scales.
        // With saturation 100, (200, 100, 60) has grey 120 and d = -122, giving 255 (cut from
        // 280), 80 and 0 before the table.
        const int d = grey - sat(grey);
        p[i] = Color32(table[clampByte(sat(r) + d)], table[clampByte(sat(g) + d)],
                       table[clampByte(sat(b) + d)], AlphaComponent(c));
    }
}

// The mask is stretched to the bitmap's size and only its brightness counts, not its alpha.
void ApplyMask(TBitmap32 &bitmap, const TBitmap32 &mask) {
    if (bitmap.Empty() || mask.Empty())
        return;
    const TBitmap32 scaled = mask.Resampled(bitmap.Width(), bitmap.Height(), rsLinear);
    TColor32 *p = bitmap.Bits();
    const TColor32 *m = scaled.Bits();
    for (size_t i = 0, n = size_t(bitmap.Width()) * bitmap.Height(); i < n; ++i) {
        // The weights add up to 256, so white yields 255. Taking the minimum means a mask can
        // lower alpha but never raise it.
        const int intensity =
            (61 * RedComponent(m[i]) + 174 * GreenComponent(m[i]) + 21 * BlueComponent(m[i])) / 256;
        p[i] = SetAlpha(p[i], std::min(AlphaComponent(p[i]), intensity));
    }
}

namespace {

// The bitmap moved into a transparent one grown by the given margins.
void growBitmap(TBitmap32 &bitmap, int left, int top, int right, int bottom) {
    TBitmap32 grown(bitmap.Width() + left + right, bitmap.Height() + top + bottom, 0);
    TBitmap32 source = std::move(bitmap);
    // Opaque mode copies the pixels with their alpha instead of blending them into the empty
    // bitmap.
    source.DrawMode = dmOpaque;
    source.DrawTo(grown, left, top);
    grown.DrawMode = dmBlend;
    bitmap = std::move(grown);
}

} // namespace

void AddOutline(TBitmap32 &bitmap, int sizePercent, TColor32 color) {
    if (sizePercent < 1 || bitmap.Empty())
        return;
    // Percentage of the mean side: 4% of a 400x300 picture is 14 pixels, and the result measures
    // 428x328.
    const int t = Round(sizePercent * ((bitmap.Width() + bitmap.Height()) / 2) / 100.0);
    if (t <= 0)
        return;
    growBitmap(bitmap, t, t, t, t);
    const int w = bitmap.Width(), h = bitmap.Height();
    bitmap.FillRectS({0, 0, w, t}, color);
    bitmap.FillRectS({0, h - t, w, h}, color);
    bitmap.FillRectS({0, t, t, h - t}, color);
    bitmap.FillRectS({w - t, t, w, h - t}, color);
}

namespace {

// n copies of tile stretched side by side along a strip of the given rectangle.
void tileStrip(TBitmap32 &dst, const TBitmap32 &tile, const TRect32 &strip, bool horizontal) {
    const int length = horizontal ? strip.Width() : strip.Height();
    const int thickness = horizontal ? strip.Height() : strip.Width();
    // The count that leaves tiles nearest to square. Thickness must not be zero; the caller
    // returns early for t < 1.
    const int n = std::max(1, Round(double(length) / thickness));
    // Rounded up so that n pieces cover the strip, the last one cut short: 310 by 100 gives 0-104,
    // 104-208 and 208-310.
    const int step = length / n + 1;
    for (int i = 0; i < n; ++i) {
        const int from = i * step;
        const int to = std::min(length, from + step);
        const TRect32 piece =
            horizontal ? TRect32{strip.Left + from, strip.Top, strip.Left + to, strip.Bottom}
                       : TRect32{strip.Left, strip.Top + from, strip.Right, strip.Top + to};
        TRect32 clip = piece;
        // Thin strips run out of length early: 10 by 1 gives ten pieces of step 2, and those from
        // the sixth on are empty.
        if (piece.IsEmpty())
            continue;
        tile.DrawTo(dst, clip);
    }
}

} // namespace

void AddPictureFrame(TBitmap32 &bitmap, int sizePercent, const TBitmap32 &framePicture) {
    if (framePicture.Empty() || bitmap.Empty())
        return;
    const int t = Round(sizePercent * (bitmap.Width() + bitmap.Height()) / 2.0 / 100.0);
    if (t < 1)
        return;
    const int innerW = bitmap.Width(), innerH = bitmap.Height();
    growBitmap(bitmap, t, t, t, t);
    TBitmap32 corner = framePicture.Resampled(t, t, rsLinear);
    corner.DrawMode = dmBlend;
    corner.Resampler = rsLinear;

    TBitmap32 top = corner, bottom = corner;
    bottom.FlipVert();
    tileStrip(bitmap, top, {t, 0, t + innerW, t}, true);
    tileStrip(bitmap, bottom, {t, t + innerH, t + innerW, 2 * t + innerH}, true);
    TBitmap32 left = corner;
    left.Rotate270();
    TBitmap32 right = left;
    right.FlipHorz();
    tileStrip(bitmap, left, {0, t, t, t + innerH}, false);
    tileStrip(bitmap, right, {t + innerW, t, 2 * t + innerW, t + innerH}, false);

    // The corner piece, turned a quarter further from one corner to the next.
    const int w = bitmap.Width(), h = bitmap.Height();
    // Clockwise from the top left; this order must match the quarter turn made after each draw.
    const std::array<std::pair<int, int>, 4> corners{
        {{0, 0}, {w - t, 0}, {w - t, h - t}, {0, h - t}}};
    TBitmap32 piece = corner;
    for (const auto &[x, y] : corners) {
        piece.DrawTo(bitmap, x, y);
        piece.Rotate90();
    }
}

// Changes alpha only. Two rounds of horizontal and vertical box averages spread it up to 2 *
// radius pixels; with radius 1, a lone 255 in a line becomes 85 85 85, then 28 56 85 56 28.
void BlurAlpha(TBitmap32 &bitmap, int radius) {
    if (radius <= 0 || bitmap.Empty())
        return;
    const int w = bitmap.Width(), h = bitmap.Height();
    std::vector<int> alpha(size_t(w) * h), tmp(alpha.size());
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = AlphaComponent(bitmap.Bits()[i]);
    const int window = 2 * radius + 1;
    // One box pass along a line of n values spaced by stride.
    auto pass = [&](const std::vector<int> &in, std::vector<int> &out, int lines, int n,
                    int lineStride, int stride) {
        for (int line = 0; line < lines; ++line) {
            const size_t base = size_t(line) * lineStride;
            int sum = 0;
            // Outside the line counts as zero, yet the divisor stays the full window, so alpha
            // fades towards the bitmap's edges.
            auto at = [&](int i) { return i < 0 || i >= n ? 0 : in[base + size_t(i) * stride]; };
            for (int i = -radius; i <= radius; ++i)
                sum += at(i);
            for (int i = 0; i < n; ++i) {
                out[base + size_t(i) * stride] = sum / window;
                // Slides the window by one. It still needs the unblurred value at i - radius, so
                // in and out must be different vectors.
                sum += at(i + radius + 1) - at(i - radius);
            }
        }
    };
    for (int round = 0; round < 2; ++round) {
        pass(alpha, tmp, h, w, w, 1);
        pass(tmp, alpha, w, h, 1, w);
    }
    for (size_t i = 0; i < alpha.size(); ++i)
        bitmap.Bits()[i] = SetAlpha(bitmap.Bits()[i], alpha[i]);
}

// Offset and blur follow the height alone. Below 30 pixels the offset rounds to 0 and nothing is
// drawn; up to 62 the radius is 0 and the shadow stays hard.
void AddSoftShadow(TBitmap32 &bitmap) {
    if (bitmap.Empty())
        return;
    const int offset = Round(bitmap.Height() * 0.017);
    const int radius = Round(bitmap.Height() * 0.008);
    if (offset <= 0)
        return;
    // The blur reaches 2 * radius around the shifted shadow, so room on the left and top is needed
    // only where that exceeds the offset: height 70 gives offset 1, radius 1 and a margin of 1,
    // height 1000 gives 17, 8 and none.
    const int left = std::max(0, 2 * radius - offset);
    const int grow = offset + 2 * radius;
    growBitmap(bitmap, left, left, grow, grow);
    TBitmap32 shadow(bitmap.Width(), bitmap.Height(), 0);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            shadow.SetPixel(x, y,
                            SetAlpha(0, AlphaComponent(bitmap.PixelS(x - offset, y - offset))));
    BlurAlpha(shadow, radius);
    // The shadow bitmap becomes the result, with the picture blended over it, so the shadow shows
    // only where the picture is not opaque.
    TBitmap32 picture = std::move(bitmap);
    picture.DrawMode = dmBlend;
    picture.MasterAlpha = 255;
    picture.DrawTo(shadow, 0, 0);
    shadow.DrawMode = dmBlend;
    bitmap = std::move(shadow);
}
