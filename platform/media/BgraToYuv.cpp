#include "platform/media/BgraToYuv.h"

#include <algorithm>

namespace platform::media {

namespace {

constexpr int kShift = 16;

// Fixed-point weights of one matrix: luma from one pixel, chroma from the sum of four.
struct Weights {
    int32_t yr, yg, yb;
    int32_t ur, ug, ub;
    int32_t vr, vg, vb;
};

constexpr int32_t fixed(double value) {
    return static_cast<int32_t>(value * (1 << kShift) + (value < 0 ? -0.5 : 0.5));
}

constexpr Weights weightsOf(double kr, double kb) {
    const double kg = 1 - kr - kb;
    const double y = 219.0 / 255, c = 224.0 / 255 / 4; // chroma works on sums of four pixels
    return {fixed(y * kr),
            fixed(y * kg),
            fixed(y * kb),
            fixed(-c * kr / (2 * (1 - kb))),
            fixed(-c * kg / (2 * (1 - kb))),
            fixed(c * 0.5),
            fixed(c * 0.5),
            fixed(-c * kg / (2 * (1 - kr))),
            fixed(-c * kb / (2 * (1 - kr)))};
}

constexpr Weights kBt601 = weightsOf(0.299, 0.114);
constexpr Weights kBt709 = weightsOf(0.2126, 0.0722);
constexpr int32_t kLumaOffset = (16 << kShift) + (1 << (kShift - 1));
constexpr int32_t kChromaOffset = (128 << kShift) + (1 << (kShift - 1));

// The row loops vectorise more than twice as well with AVX2's 32-bit multiplies; the loader
// picks the build for the processor it runs on.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KALVARIS_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KALVARIS_ROW_CLONES
#endif

KALVARIS_ROW_CLONES void lumaRow(const uint8_t *row, int width, uint8_t *out, const Weights &w) {
    for (int x = 0; x < width; ++x) {
        const uint8_t *p = row + 4 * x;
        out[x] =
            static_cast<uint8_t>((w.yb * p[0] + w.yg * p[1] + w.yr * p[2] + kLumaOffset) >> kShift);
    }
}

KALVARIS_ROW_CLONES void chromaRow(const uint8_t *top, const uint8_t *bottom, int width, uint8_t *u,
                                   uint8_t *v, const Weights &w) {
    for (int x = 0; x < width / 2; ++x) {
        const uint8_t *a = top + 8 * x, *b = bottom + 8 * x;
        const int32_t blue = a[0] + a[4] + b[0] + b[4];
        const int32_t green = a[1] + a[5] + b[1] + b[5];
        const int32_t red = a[2] + a[6] + b[2] + b[6];
        u[x] = static_cast<uint8_t>((w.ub * blue + w.ug * green + w.ur * red + kChromaOffset) >>
                                    kShift);
        v[x] = static_cast<uint8_t>((w.vb * blue + w.vg * green + w.vr * red + kChromaOffset) >>
                                    kShift);
    }
    if (width % 2 == 0)
        return;
    // The odd last column stands for both columns of its block.
    const uint8_t *a = top + 4 * (width - 1), *b = bottom + 4 * (width - 1);
    const int32_t blue = 2 * (a[0] + b[0]), green = 2 * (a[1] + b[1]), red = 2 * (a[2] + b[2]);
    u[width / 2] =
        static_cast<uint8_t>((w.ub * blue + w.ug * green + w.ur * red + kChromaOffset) >> kShift);
    v[width / 2] =
        static_cast<uint8_t>((w.vb * blue + w.vg * green + w.vr * red + kChromaOffset) >> kShift);
}

} // namespace

void ConvertBgraToYuv420(const uint8_t *source, ptrdiff_t sourceStride, int width, int height,
                         uint8_t *const planes[3], const int strides[3], YuvMatrix matrix) {
    if (width <= 0 || height <= 0)
        return;
    const Weights &w = matrix == YuvMatrix::Bt709 ? kBt709 : kBt601;
    for (int y = 0; y < height; y += 2) {
        const uint8_t *top = source + sourceStride * y;
        const uint8_t *bottom = y + 1 < height ? top + sourceStride : top;
        lumaRow(top, width, planes[0] + ptrdiff_t(strides[0]) * y, w);
        if (y + 1 < height)
            lumaRow(bottom, width, planes[0] + ptrdiff_t(strides[0]) * (y + 1), w);
        chromaRow(top, bottom, width, planes[1] + ptrdiff_t(strides[1]) * (y / 2),
                  planes[2] + ptrdiff_t(strides[2]) * (y / 2), w);
    }
}

} // namespace platform::media
