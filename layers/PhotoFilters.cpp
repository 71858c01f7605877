/*
 * Changes the pixels of a TBitmap32 in place: tone and colour adjustment, blur, toning, texture
 * blending, pixel blocks and negative. Filters that treat each pixel alone go through mapPixels
 * and keep its alpha, while the blur and the pixel blocks average alpha along with the colours.
 * Brightness, contrast and saturation take two steps: BuildBCSLut makes the tables once, then
 * ApplyBCSLut reads them for each pixel. The arithmetic per pixel is in integers, and floating
 * point serves only to prepare tables and factors.
 */
#include "layers/PhotoFilters.h"

#include "engine/base/Numbers.h"
#include "core/AppLog.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

int clampByte(int v) { return std::clamp(v, 0, 255); }

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Applies fn to every pixel's channels; alpha stays as it was.
template <typename Fn> void mapPixels(TBitmap32 &bitmap, Fn fn) {
    // The pixels are walked as one run from Bits(), which relies on rows following each other
    // without gaps.
    TColor32 *p = bitmap.Bits();
    size_t count = size_t(std::max(0, bitmap.Width())) * std::max(0, bitmap.Height());
    for (size_t i = 0; i < count; ++i)
        p[i] = fn(p[i]);
}

TColor32 withChannels(TColor32 c, int r, int g, int b) {
    return Color32(r, g, b, AlphaComponent(c));
}

// Box sums along one line of n values, read through get(i) with i clamped to 0..n-1, written
// through put(i, value) as sum / (2r + 1) from the division table.
template <typename Get, typename Put>
void boxLine(int n, int radius, const std::vector<int> &divide, Get get, Put put) {
    int sum[4] = {0, 0, 0, 0};
    auto addPixel = [&](TColor32 c, int sign) {
        sum[0] += sign * int(c >> 24);
        sum[1] += sign * RedComponent(c);
        sum[2] += sign * GreenComponent(c);
        sum[3] += sign * BlueComponent(c);
    };
    // The window starts centred on pixel 0, with the edge pixel counted again for each place
    // outside the line. With radius 2 pixel 0 is added three times, then pixels 1 and 2.
    for (int i = -radius; i <= radius; ++i)
        addPixel(get(std::clamp(i, 0, n - 1)), 1);
    for (int i = 0; i < n; ++i) {
        put(i, Color32(divide[sum[1]], divide[sum[2]], divide[sum[3]], divide[sum[0]]));
        // Slides the window by adding the pixel that enters and taking off the one that leaves, so
        // the cost per pixel doesn't grow with the radius. The leaving pixel is read again after
        // put(i), so get and put must not share a line.
        addPixel(get(std::min(i + radius + 1, n - 1)), 1);
        addPixel(get(std::max(i - radius, 0)), -1);
    }
}

} // namespace

TBCSCorrectLut BuildBCSLut(int brightness, int contrast, int saturation) {
    TBCSCorrectLut lut;
    // Beyond +-30000 percent every table is already saturated; the limit keeps the products
    // below in range for values from damaged documents.
    const int B = Trunc((std::clamp(brightness, -30000, 30000) / 100.0 + 1.0) * 256.0);
    // B and S are factors in 1/256 steps: 0 percent gives 256, 100 gives 512 and -100 gives 0.
    const int S = Trunc((std::clamp(saturation, -30000, 30000) / 100.0 + 1.0) * 256.0);
    // At 100 the angle would be a right angle, whose cosine is zero, and the slope 1 / cos would
    // blow up.
    const int c = std::clamp(contrast, -99, 99);
    const double angle = c * std::numbers::pi / 200.0;
    // The curve's slope is kept in single precision, as the stored tables were made with it.
    const float f = c > 0 ? float(1.0 / std::cos(angle)) : float(std::cos(angle));
    // The curve turns about level 170, which contrast never moves. Contrast 50 gives a slope of
    // 1.414, so level 200 becomes 212.
    for (int i = 0; i < 256; ++i)
        lut.CLut[i] = clampByte(Round(double(i - 170) * double(f) + 170.0));
    for (int i = 0; i < 256; ++i)
        lut.BCLut[i] = lut.CLut[clampByte((B * i + 256 - B) >> 8)];
    auto T = [S](int j) { return (j * S) >> 8; };
    for (int j = 1; j <= 256; ++j)
        lut.SLut[768 + j - 1] = T(j);
    // Holds the mean of the channels less its own scaled value; ApplyBCSLut adds the scaled
    // channel to it. At saturation 0 this is -1 and the channel entry is x + 1, so x comes back
    // unchanged. At -100 the channel entries are 0 and only the mean is left, a grey.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            lut.SLut[3 * i + k] = i - T(i + 1);
    return lut;
}

void ApplyBCSLut(TBitmap32 &bitmap, const TBCSCorrectLut &lut) {
    mapPixels(bitmap, [&](TColor32 c) {
        int r = RedComponent(c), g = GreenComponent(c), b = BlueComponent(c);
        // Saturation comes first, then brightness and contrast through BCLut. With saturation 100,
        // pixel (200, 100, 60) has mean 120 and d = 120 - 242 = -122, so the channels become 280,
        // 80 and 0; the clamp brings 280 to 255 before it is used as an index.
        int d = lut.SLut[r + g + b];
        auto map = [&](int x) { return lut.BCLut[clampByte(d + lut.SLut[768 + x])]; };
        return withChannels(c, map(r), map(g), map(b));
    });
}

void AdjustHSL(TBitmap32 &bitmap, int hue, int saturation, int lightness) {
    const int H = std::clamp(hue, -180, 180);
    int S = std::clamp(saturation, -255, 255);
    const int L = std::clamp(lightness, -255, 255);
    // Raising saturation follows a power curve, so small settings act gently and 255 gives a
    // factor of 727 / 256 on top of the original. Negative settings stay linear.
    if (S > 0)
        S = Round(std::pow(S / 25.5, 1.7) * 14.5);
    int lt[256];
    for (int i = 0; i < 256; ++i)
        lt[i] = L < 0 ? clampByte(i - ((-L * i) >> 8)) : clampByte(i + (((255 - i) * L) >> 8));

    mapPixels(bitmap, [&](TColor32 c) {
        const int R = RedComponent(c), G = GreenComponent(c), B = BlueComponent(c);
        // Finds the largest and smallest channel and the hue sector in degrees: base 0 when red is
        // largest, 120 for green, 240 for blue. The diff is multiplied by 60 before the division
        // by delta, to keep whole degrees.
        int mn = R, mx = G, base = 120, diff = (B - R) * 60;
        if (R > G) {
            mn = G;
            mx = R;
            base = 0;
            diff = (G - B) * 60;
        }
        if (B > mx) {
            mx = B;
            base = 240;
            diff = (R - G) * 60;
        } else if (B < mn) {
            mn = B;
        }
        const int sum = mx + mn, delta = mx - mn;
        int lum = sum >> 1;
        int sat, h;
        if (delta == 0) {
            h = H;
            sat = 0;
        } else {
            // Neither divisor can be zero here: delta above 0 means sum is at least 1 and at most
            // 509.
            sat = lum < 128 ? (delta * 255) / sum : (delta * 255) / (512 - sum);
            h = diff / delta + H + base;
            sat = sat + ((sat * S) >> 8);
        }
        lum = clampByte(lum);
        sat = clampByte(sat);
        // One turn is enough, since diff / delta lies in -60..60, H in -180..180 and base in
        // 0..240, so h stays within -240..480.
        if (h > 359)
            h -= 360;
        else if (h < 0)
            h += 360;
        if (sat == 0)
            return withChannels(c, lt[lum], lt[lum], lt[lum]);
        // hi and lo are the largest and smallest channel of the new colour, scaled by 255. For
        // pure red with no adjustment lum is 127 and sat 255, so hi is 64770 and lo 127, which
        // give 254 and 0.
        const int hi = lum < 128 ? (sat + 255) * lum : (sat + lum) * 255 - lum * sat;
        const int lo = 511 * lum - hi;
        // Goes from lo at x = 0 to hi at x = 60; 15300 is 60 * 255, which also removes the scale.
        auto m = [&](int x) { return ((hi - lo) * x + lo * 60) / 15300; };
        int r, g, b;
        if (h < 60) {
            r = hi / 255, g = m(h), b = lo / 255;
        } else if (h < 120) {
            r = m(120 - h), g = hi >> 8, b = lo >> 8;
        } else if (h < 180) {
            r = lo >> 8, g = hi >> 8, b = m(h - 120);
        } else if (h < 240) {
            r = lo >> 8, g = m(240 - h), b = hi >> 8;
        } else if (h < 300) {
            r = m(h - 240), g = lo >> 8, b = hi >> 8;
        } else {
            r = hi >> 8, g = lo >> 8, b = m(360 - h);
        }
        // Lightness is applied last, on the finished channels, through the lt table.
        return withChannels(c, lt[clampByte(r)], lt[clampByte(g)], lt[clampByte(b)]);
    });
}

void BoxBlurBitmap32(TBitmap32 &bitmap, int radius) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0 || radius == 0)
        return;
    if (radius < 0) {
        AppLog().LogW("Blur filter: the radius " + std::to_string(radius) + " is negative; the " +
                      sizeText(w, h) + " picture is left as it is");
        return;
    }
    const int d = 2 * radius + 1;
    // A sum of d bytes is at most 255 * d, so 256 * d entries cover every index. Radius 1 gives
    // 768 entries for sums up to 765.
    std::vector<int> divide(size_t(256) * d);
    for (size_t i = 0; i < divide.size(); ++i)
        divide[i] = int(i / d);
    // Rows are blurred into work, then columns of work back into bitmap, so neither pass reads
    // pixels it has already written.
    TBitmap32 work(w, h);
    for (int y = 0; y < h; ++y) {
        const TColor32 *src = bitmap.ScanLine(y);
        TColor32 *dst = work.ScanLine(y);
        boxLine(
            w, radius, divide, [&](int x) { return src[x]; },
            [&](int x, TColor32 c) { dst[x] = c; });
    }
    for (int x = 0; x < w; ++x)
        boxLine(
            h, radius, divide, [&](int y) { return work.Pixel(x, y); },
            [&](int y, TColor32 c) { bitmap.SetPixel(x, y, c); });
}

void GrayScaleBitmap32(TBitmap32 &bitmap) {
    mapPixels(bitmap, [](TColor32 c) {
        // The luminance weights add up to 256, so a pixel that is already grey keeps its level.
        int l = Luminance(c);
        return withChannels(c, l, l, l);
    });
}

void OldPhotoToning(TBitmap32 &bitmap) {
    mapPixels(bitmap, [](TColor32 c) {
        int l = Luminance(c);
        // Shifts grey towards yellow-brown: luminance 100 becomes (149, 86, 44). The comparisons
        // hold each channel within 0..255.
        return withChannels(c, l > 206 ? 255 : l + 49, l < 14 ? 0 : l - 14, l < 56 ? 0 : l - 56);
    });
}

TColor32 BlendPixelByLuminance(TColor32 pixel, TColor32 colour, int sub) {
    int a = clampByte(AlphaComponent(colour) - sub);
    // At full strength the result is colour itself, alpha included; below that the pixel keeps its
    // own alpha. The two early returns also avoid the small loss from the shifts in mix, which
    // would turn 255 over 255 into 253 at a = 128.
    if (a == 255)
        return colour;
    if (a == 0)
        return pixel;
    auto mix = [a](int p, int c) { return (((255 - a) * p) >> 8) + ((a * c) >> 8); };
    return withChannels(pixel, mix(RedComponent(pixel), RedComponent(colour)),
                        mix(GreenComponent(pixel), GreenComponent(colour)),
                        mix(BlueComponent(pixel), BlueComponent(colour)));
}

void BlendTextureLuminance(TBitmap32 &picture, const TBitmap32 &texture, TColor32 colour,
                           bool inverted) {
    // Only the area both bitmaps share is blended; the picture beyond the texture stays as it was.
    const int w = std::min(picture.Width(), texture.Width());
    const int h = std::min(picture.Height(), texture.Height());
    for (int y = 0; y < h; ++y) {
        const TColor32 *tex = texture.ScanLine(y);
        TColor32 *row = picture.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            int lt = Luminance(tex[x]);
            row[x] = BlendPixelByLuminance(row[x], colour, inverted ? 255 - lt : lt);
        }
    }
}

void PixelizeBitmap32(TBitmap32 &bitmap, int blockWidth, int blockHeight) {
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0)
        return;
    if (blockWidth < 1 || blockHeight < 1) {
        AppLog().LogW("Pixelize filter: the block size " + sizeText(blockWidth, blockHeight) +
                      " is invalid; the " + sizeText(w, h) + " picture is left as it is");
        return;
    }
    for (int top = 0; top < h; top += blockHeight) {
        // Blocks at the right and bottom edges are cut to the picture and averaged over their real
        // size: a width of 10 with blocks of 4 gives columns of 4, 4 and 2.
        const int rows = std::min(blockHeight, h - top);
        for (int left = 0; left < w; left += blockWidth) {
            const int cols = std::min(blockWidth, w - left);
            // A block may span the whole picture, so the sums are 64-bit.
            int64_t sum[4] = {0, 0, 0, 0};
            for (int y = top; y < top + rows; ++y) {
                const TColor32 *row = bitmap.ScanLine(y);
                for (int x = left; x < left + cols; ++x) {
                    sum[0] += row[x] >> 24;
                    sum[1] += RedComponent(row[x]);
                    sum[2] += GreenComponent(row[x]);
                    sum[3] += BlueComponent(row[x]);
                }
            }
            const int64_t n = int64_t(rows) * cols;
            TColor32 average =
                Color32(int(sum[1] / n), int(sum[2] / n), int(sum[3] / n), int(sum[0] / n));
            for (int y = top; y < top + rows; ++y)
                std::fill_n(bitmap.ScanLine(y) + left, cols, average);
        }
    }
}

void NegativeBitmap32(TBitmap32 &bitmap) {
    mapPixels(bitmap, [](TColor32 c) {
        return withChannels(c, 255 - RedComponent(c), 255 - GreenComponent(c),
                            255 - BlueComponent(c));
    });
}
