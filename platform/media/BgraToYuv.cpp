#include "platform/media/BgraToYuv.h"

#include "platform/media/CpuFeatures.h"

#include <algorithm>

#if defined(__x86_64__) && !defined(KALVARIS_NO_VECTOR_CODE)
#include <immintrin.h>
#endif

namespace platform::media {

namespace {

// 15 fractional bits keep every weight within a signed 16-bit lane of the vector path.
constexpr int kShift = 15;

// Fixed-point weights of one matrix: luma from one pixel, chroma from the sum of four.
struct Weights {
    int16_t yr, yg, yb;
    int16_t ur, ug, ub;
    int16_t vr, vg, vb;
};

constexpr int16_t fixed(double value) {
    return static_cast<int16_t>(value * (1 << kShift) + (value < 0 ? -0.5 : 0.5));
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

uint8_t luma(const uint8_t *p, const Weights &w) {
    return static_cast<uint8_t>((w.yb * p[0] + w.yg * p[1] + w.yr * p[2] + kLumaOffset) >> kShift);
}

// Blue, green and red each summed over a 2 x 2 block.
void chroma(int32_t blue, int32_t green, int32_t red, uint8_t *u, uint8_t *v, const Weights &w) {
    *u = static_cast<uint8_t>((w.ub * blue + w.ug * green + w.ur * red + kChromaOffset) >> kShift);
    *v = static_cast<uint8_t>((w.vb * blue + w.vg * green + w.vr * red + kChromaOffset) >> kShift);
}

void lumaRow(const uint8_t *row, int from, int width, uint8_t *out, const Weights &w) {
    for (int x = from; x < width; ++x)
        out[x] = luma(row + 4 * x, w);
}

// Chroma samples from column pair `from` on.
void chromaRow(const uint8_t *top, const uint8_t *bottom, int from, int width, uint8_t *u,
               uint8_t *v, const Weights &w) {
    for (int x = from; x < width / 2; ++x) {
        const uint8_t *a = top + 8 * x, *b = bottom + 8 * x;
        chroma(a[0] + a[4] + b[0] + b[4], a[1] + a[5] + b[1] + b[5], a[2] + a[6] + b[2] + b[6],
               u + x, v + x, w);
    }
    if (width % 2 == 0)
        return;
    // The odd last column stands for both columns of its block.
    const uint8_t *a = top + 4 * (width - 1), *b = bottom + 4 * (width - 1);
    chroma(2 * (a[0] + b[0]), 2 * (a[1] + b[1]), 2 * (a[2] + b[2]), u + width / 2, v + width / 2,
           w);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(KALVARIS_NO_VECTOR_CODE)
#define KALVARIS_AVX2_ROWS 1

// The same sums as the scalar rows, exactly, sixteen pixels a step: the conversion of every
// exported frame costs a quarter of what the compiler's own vectorising gave.
__attribute__((target("avx2"))) __m256i weightPairs(int16_t b, int16_t g, int16_t r) {
    return _mm256_setr_epi16(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
}

// Eight BGRA pixels as the 32-bit weighted sums b*B + g*G + r*R, pixels 0-3 in the low lane
// and 4-7 in the high one.
__attribute__((target("avx2"))) __m256i weighted8(__m256i pixels, __m256i weights) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero), weights);
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero), weights);
    return _mm256_hadd_epi32(lo, hi);
}

// Returns the first column left for the scalar row.
__attribute__((target("avx2"))) int lumaRowAvx2(const uint8_t *row, int width, uint8_t *out,
                                                const Weights &w) {
    const __m256i weights = weightPairs(w.yb, w.yg, w.yr);
    const __m256i offset = _mm256_set1_epi32(kLumaOffset);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const auto *p = reinterpret_cast<const __m256i *>(row + 4 * x);
        const __m256i a = _mm256_srai_epi32(
            _mm256_add_epi32(weighted8(_mm256_loadu_si256(p), weights), offset), kShift);
        const __m256i b = _mm256_srai_epi32(
            _mm256_add_epi32(weighted8(_mm256_loadu_si256(p + 1), weights), offset), kShift);
        // 16-bit quarters come as pixels 0-3, 8-11, 4-7, 12-15.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), bytes);
    }
    return x;
}

// Eight pixels of a top and a bottom row as four 2 x 2 sums of B, G, R (and A), 16 bits each.
__attribute__((target("avx2"))) __m256i blockSums8(__m256i top, __m256i bottom) {
    const __m256i zero = _mm256_setzero_si256();
    // Columns 0,1 (4,5 in the high lane) and 2,3 (6,7).
    __m256i lo =
        _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    __m256i hi =
        _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    lo = _mm256_add_epi16(lo, _mm256_shuffle_epi32(lo, _MM_SHUFFLE(1, 0, 3, 2)));
    hi = _mm256_add_epi16(hi, _mm256_shuffle_epi32(hi, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm256_unpacklo_epi64(lo, hi); // blocks 0,1 | 2,3
}

// Returns the first column pair left for the scalar row.
__attribute__((target("avx2"))) int chromaRowAvx2(const uint8_t *top, const uint8_t *bottom,
                                                  int width, uint8_t *u, uint8_t *v,
                                                  const Weights &w) {
    const __m256i uWeights = weightPairs(w.ub, w.ug, w.ur);
    const __m256i vWeights = weightPairs(w.vb, w.vg, w.vr);
    const __m256i offset = _mm256_set1_epi32(kChromaOffset);
    // Bytes u0 u1 v0 v1 u4 u5 v4 v5 u2 u3 v2 v3 u6 u7 v6 v7 into u0..u7 v0..v7.
    const __m128i order = _mm_setr_epi8(0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11, 6, 7, 14, 15);
    int x = 0;
    for (; 2 * x + 16 <= width; x += 8) {
        const auto *t = reinterpret_cast<const __m256i *>(top + 8 * x);
        const auto *b = reinterpret_cast<const __m256i *>(bottom + 8 * x);
        __m256i sums[2];
        for (int half = 0; half < 2; ++half) {
            const __m256i blocks =
                blockSums8(_mm256_loadu_si256(t + half), _mm256_loadu_si256(b + half));
            // u0 u1 v0 v1 | u2 u3 v2 v3 of this half's four blocks.
            const __m256i uv = _mm256_hadd_epi32(_mm256_madd_epi16(blocks, uWeights),
                                                 _mm256_madd_epi16(blocks, vWeights));
            sums[half] = _mm256_srai_epi32(_mm256_add_epi32(uv, offset), kShift);
        }
        const __m256i words = _mm256_packs_epi32(sums[0], sums[1]);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m128i both =
            _mm_unpacklo_epi64(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        const __m128i split = _mm_shuffle_epi8(both, order);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(u + x), split);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(v + x), _mm_srli_si128(split, 8));
    }
    return x;
}
#endif

void convertRows(const uint8_t *top, const uint8_t *bottom, bool twoRows, int width, uint8_t *yTop,
                 uint8_t *yBottom, uint8_t *u, uint8_t *v, const Weights &w, bool vector) {
    int lumaFrom = 0, chromaFrom = 0;
#ifdef KALVARIS_AVX2_ROWS
    if (vector) {
        lumaFrom = lumaRowAvx2(top, width, yTop, w);
        if (twoRows)
            lumaRowAvx2(bottom, width, yBottom, w);
        chromaFrom = chromaRowAvx2(top, bottom, width, u, v, w);
    }
#else
    (void)vector;
#endif
    lumaRow(top, lumaFrom, width, yTop, w);
    if (twoRows)
        lumaRow(bottom, lumaFrom, width, yBottom, w);
    chromaRow(top, bottom, chromaFrom, width, u, v, w);
}

void convert(const uint8_t *source, ptrdiff_t sourceStride, int width, int height,
             uint8_t *const planes[3], const int strides[3], YuvMatrix matrix, bool vector) {
    if (width <= 0 || height <= 0)
        return;
    const Weights &w = matrix == YuvMatrix::Bt709 ? kBt709 : kBt601;
    for (int y = 0; y < height; y += 2) {
        const uint8_t *top = source + sourceStride * y;
        const bool twoRows = y + 1 < height;
        const uint8_t *bottom = twoRows ? top + sourceStride : top;
        convertRows(top, bottom, twoRows, width, planes[0] + ptrdiff_t(strides[0]) * y,
                    planes[0] + ptrdiff_t(strides[0]) * (y + 1),
                    planes[1] + ptrdiff_t(strides[1]) * (y / 2),
                    planes[2] + ptrdiff_t(strides[2]) * (y / 2), w, vector);
    }
}

} // namespace

void ConvertBgraToYuv420(const uint8_t *source, ptrdiff_t sourceStride, int width, int height,
                         uint8_t *const planes[3], const int strides[3], YuvMatrix matrix) {
#ifdef KALVARIS_AVX2_ROWS
    convert(source, sourceStride, width, height, planes, strides, matrix, CpuHasAvx2());
#else
    convert(source, sourceStride, width, height, planes, strides, matrix, false);
#endif
}

void ConvertBgraToYuv420Scalar(const uint8_t *source, ptrdiff_t sourceStride, int width, int height,
                               uint8_t *const planes[3], const int strides[3], YuvMatrix matrix) {
    convert(source, sourceStride, width, height, planes, strides, matrix, false);
}

} // namespace platform::media
