#include "engine/ExportComposer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

// Vector rows only where the compiler has x86 intrinsics, and not when the build leaves them
// out; the plain rows serve every other build and processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(KALVARIS_NO_VECTOR_CODE)
#define KALVARIS_COMPOSE_VECTOR 1
#include <immintrin.h>
#endif

#include "engine/gpu/GLExtensions.h"
#include "platform/bitmap32/Bitmap32.h"

namespace {

// One column or row of the viewport: the first of the two texels it mixes and the second's
// weight in 256ths, as the software renderer quantises it.
struct TTap {
    int first;
    int weight;
};

// Every tap of the axis, or none when one would reach past the picture's edge.
std::vector<TTap> tapsOf(const TTextureAxis &axis, int count, int size) {
    std::vector<TTap> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double texel = (axis.origin + axis.step * i) * size - 0.5;
        const double first = std::floor(texel);
        int weight = static_cast<int>(std::lround((texel - first) * 256));
        int index = static_cast<int>(first);
        if (weight == 256)
            ++index, weight = 0;
        if (index < 0 || index + (weight > 0 ? 1 : 0) > size - 1)
            return {};
        taps[size_t(i)] = {index, weight};
    }
    return taps;
}

// Each channel of the two pixels mixed, the second's weight in 256ths, rounded.
inline uint32_t mixPixels(uint32_t a, uint32_t b, int weight) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = a >> shift & 255, cb = b >> shift & 255;
        out |= ((ca * uint32_t(256 - weight) + cb * uint32_t(weight) + 128) >> 8) << shift;
    }
    return out;
}

#ifdef KALVARIS_COMPOSE_VECTOR
bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// (a * up + b * down + 128) / 256 in each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i mixLanes(__m256i a, __m256i b, __m256i up,
                                                        __m256i down) {
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, up), _mm256_mullo_epi16(b, down));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Eight pixels a step of mixRows; returns where it stopped.
__attribute__((target("avx2"))) int mixRowsAvx2(const uint32_t *top, const uint32_t *bottom,
                                                int weight, int from, int to, uint32_t *out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i down = _mm256_set1_epi16(static_cast<short>(weight));
    const __m256i up = _mm256_set1_epi16(static_cast<short>(256 - weight));
    int x = from;
    for (; x + 8 <= to; x += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + x));
        // Unpacking and packing both work within 128-bit lanes: the pixels keep their places.
        const __m256i lo =
            mixLanes(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), up, down);
        const __m256i hi =
            mixLanes(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), up, down);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}
#else
bool cpuHasAvx2() { return false; }
#endif

// Each channel of the two rows mixed, row weight in 256ths, rounded: pixels from..to.
void mixRows(const uint32_t *top, const uint32_t *bottom, int weight, int from, int to,
             uint32_t *out, [[maybe_unused]] bool vector) {
    int x = from;
#ifdef KALVARIS_COMPOSE_VECTOR
    if (vector)
        x = mixRowsAvx2(top, bottom, weight, from, to, out);
#endif
    for (; x < to; ++x)
        out[x] = mixPixels(top[x], bottom[x], weight);
}

// The four channels of a pixel, one in each 16-bit quarter.
inline uint64_t spread(uint32_t p) {
    uint64_t v = p;
    v = (v | v << 16) & 0x0000FFFF0000FFFFull;
    return (v | v << 8) & 0x00FF00FF00FF00FFull;
}

inline uint32_t gather(uint64_t v) {
    v = (v | v >> 8) & 0x0000FFFF0000FFFFull;
    return static_cast<uint32_t>(v | v >> 16);
}

// Each output pixel from its two neighbouring pixels of the mixed row. A channel times a weight
// of at most 256 stays within its 16-bit quarter, so one multiply serves all four.
void mixColumns(const uint32_t *row, std::span<const TTap> columns, uint32_t *out) {
    constexpr uint64_t half = 0x0080008000800080ull, low = 0x00FF00FF00FF00FFull;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TTap tap = columns[i];
        const uint64_t sum = spread(row[tap.first]) * uint64_t(256 - tap.weight) +
                             spread(row[tap.first + 1]) * uint64_t(tap.weight) + half;
        out[i] = gather((sum >> 8) & low);
    }
}

#ifdef KALVARIS_COMPOSE_VECTOR
// Weights of eight columns in the order the 16-bit unpacks of eight pixels hold them: pixels
// 0, 1 | 4, 5 and 2, 3 | 6, 7.
struct TBlockWeights {
    alignas(32) int16_t left[2][16];
    alignas(32) int16_t right[2][16];
};

std::vector<TBlockWeights> blockWeights(const std::vector<TTap> &columns) {
    std::vector<TBlockWeights> weights(columns.size() / 8);
    constexpr int order[2][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}};
    for (size_t k = 0; k < weights.size(); ++k)
        for (int h = 0; h < 2; ++h)
            for (int p = 0; p < 4; ++p)
                for (int c = 0; c < 4; ++c) {
                    const int w = columns[8 * k + size_t(order[h][p])].weight;
                    weights[k].left[h][4 * p + c] = static_cast<int16_t>(256 - w);
                    weights[k].right[h][4 * p + c] = static_cast<int16_t>(w);
                }
    return weights;
}

__attribute__((target("avx2"))) inline __m256i
mix16(__m256i left, __m256i right, const int16_t *leftWeight, const int16_t *rightWeight) {
    const __m256i sum = _mm256_add_epi16(
        _mm256_mullo_epi16(left, _mm256_load_si256(reinterpret_cast<const __m256i *>(leftWeight))),
        _mm256_mullo_epi16(right,
                           _mm256_load_si256(reinterpret_cast<const __m256i *>(rightWeight))));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Eight output pixels a step, their neighbours gathered; the row's end as mixColumns does it.
__attribute__((target("avx2"))) void mixColumnsAvx2(const uint32_t *row,
                                                    const std::vector<TTap> &columns,
                                                    const std::vector<int32_t> &firsts,
                                                    const std::vector<TBlockWeights> &weights,
                                                    uint32_t *out) {
    const __m256i zero = _mm256_setzero_si256(), next = _mm256_set1_epi32(1);
    const auto *base = reinterpret_cast<const int *>(row);
    for (size_t k = 0; k < weights.size(); ++k) {
        const __m256i index =
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(firsts.data() + 8 * k));
        const __m256i left = _mm256_i32gather_epi32(base, index, 4);
        const __m256i right = _mm256_i32gather_epi32(base, _mm256_add_epi32(index, next), 4);
        const TBlockWeights &w = weights[k];
        const __m256i lo = mix16(_mm256_unpacklo_epi8(left, zero),
                                 _mm256_unpacklo_epi8(right, zero), w.left[0], w.right[0]);
        const __m256i hi = mix16(_mm256_unpackhi_epi8(left, zero),
                                 _mm256_unpackhi_epi8(right, zero), w.left[1], w.right[1]);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * k), _mm256_packus_epi16(lo, hi));
    }
    const size_t done = 8 * weights.size();
    mixColumns(row, std::span(columns).subspan(done), out + done);
}
#endif

// One picture of the frame as its rows are resampled: the taps along both axes.
struct TPlan {
    const uint32_t *pixels = nullptr;
    int width = 0;
    std::vector<TTap> across, down;
    int from = 0, to = 0; // the columns a mixed row needs
    int mix = 256;        // its weight over what lies under it, in 256ths
#ifdef KALVARIS_COMPOSE_VECTOR
    std::vector<TBlockWeights> weights;
    std::vector<int32_t> firsts;
#endif
};

// The plan of a picture over Width x Height pixels; false when a sample would reach past its
// edge (the picture does not cover the view after all).
bool planOf(const TFlatPicture &Picture, int Width, int Height, TPlan &plan) {
    if (Picture.width < 2 || Picture.height < 2)
        return false;
    plan.width = Picture.width;
    plan.across = tapsOf(Picture.x, Width, Picture.width);
    plan.down = tapsOf(Picture.y, Height, Picture.height);
    if (plan.across.empty() || plan.down.empty())
        return false;
    // The right neighbour of the last column is read even at weight 0: keep it inside.
    plan.from = Picture.width;
    plan.to = 0;
    for (TTap &tap : plan.across) {
        if (tap.first == Picture.width - 1)
            tap = {Picture.width - 2, 256};
        plan.from = std::min(plan.from, tap.first);
        plan.to = std::max(plan.to, tap.first + 2);
    }
    plan.mix = static_cast<int>(std::lround(std::clamp(Picture.weight, 0.0, 1.0) * 256));
    return true;
}

// Row Row of the picture's resampling into Out; Mixed is a scratch row of its width.
void resampleRow(const TPlan &plan, int Row, bool vector, uint32_t *mixed, uint32_t *out) {
    const TTap tap = plan.down[size_t(Row)];
    const uint32_t *top = plan.pixels + size_t(tap.first) * size_t(plan.width);
    const uint32_t *picked = top;
    if (tap.weight > 0) {
        mixRows(top, top + plan.width, tap.weight, plan.from, plan.to, mixed, vector);
        picked = mixed;
    }
#ifdef KALVARIS_COMPOSE_VECTOR
    if (vector) {
        mixColumnsAvx2(picked, plan.across, plan.firsts, plan.weights, out);
        return;
    }
#endif
    mixColumns(picked, plan.across, out);
}

} // namespace

void TExportComposer::begin(TExportComposition Mode, std::string_view Renderer) {
    release();
    mEnabled = Composes(Mode, Renderer);
    mVectorRows = Mode == TExportComposition::Composed && cpuHasAvx2();
    mComposed = 0;
}

bool TExportComposer::Composes(TExportComposition Mode, std::string_view Renderer) {
    return Mode != TExportComposition::Drawn && IsSoftwareRasteriser(Renderer);
}

bool TExportComposer::hasVectorRows() { return cpuHasAvx2(); }

void TExportComposer::release() {
    for (TSourceCopy &copy : mCopies)
        copy = TSourceCopy();
}

const TExportComposer::TSourceCopy &TExportComposer::sourceOf(const TFlatPicture &Picture) {
    for (TSourceCopy &copy : mCopies)
        if (copy.texture == Picture.texture && copy.group == Picture.id.group &&
            copy.index == Picture.id.ID && copy.width == Picture.width &&
            copy.height == Picture.height) {
            copy.lastUse = ++mUses;
            return copy;
        }
    TSourceCopy &copy = *std::min_element(
        mCopies.begin(), mCopies.end(),
        [](const TSourceCopy &a, const TSourceCopy &b) { return a.lastUse < b.lastUse; });
    copy.pixels.assign(size_t(Picture.width) * size_t(Picture.height), 0);
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, Picture.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, copy.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    copy.texture = Picture.texture;
    copy.group = Picture.id.group;
    copy.index = Picture.id.ID;
    copy.width = Picture.width;
    copy.height = Picture.height;
    copy.lastUse = ++mUses;
    return copy;
}

bool TExportComposer::compose(const TFrameDescription &Description, int Width, int Height,
                              TBitmap32 &Frame, bool BottomUp) {
    const std::vector<TFlatPicture> &pictures = Description.pictures;
    // One photo, or one cross-faded into another: the first is opaque over the whole view.
    if (!mEnabled || Width <= 0 || Height <= 0 || pictures.empty() || pictures.size() > 2 ||
        pictures.front().weight < 1)
        return false;
    std::vector<TPlan> plans(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!planOf(pictures[i], Width, Height, plans[i]))
            return false;
    for (size_t i = 0; i < pictures.size(); ++i) {
        plans[i].pixels = sourceOf(pictures[i]).pixels.data();
#ifdef KALVARIS_COMPOSE_VECTOR
        if (mVectorRows) {
            plans[i].weights = blockWeights(plans[i].across);
            for (const TTap &tap : plans[i].across)
                plans[i].firsts.push_back(tap.first);
        }
#endif
    }
    Frame.SetSize(Width, Height);
    const bool vector = mVectorRows;
    auto compose = [&](int rowFrom, int rowTo) {
        std::vector<uint32_t> mixed, line(plans.size() > 1 ? size_t(Width) : 0);
        for (const TPlan &plan : plans)
            mixed.resize(std::max(mixed.size(), size_t(plan.width)));
        for (int row = rowFrom; row < rowTo; ++row) {
            uint32_t *out = Frame.ScanLine(BottomUp ? row : Height - 1 - row);
            resampleRow(plans[0], row, vector, mixed.data(), out);
            if (plans.size() > 1) {
                resampleRow(plans[1], row, vector, mixed.data(), line.data());
                mixRows(out, line.data(), plans[1].mix, 0, Width, out, vector);
            }
        }
    };
    // Bands of rows on helper threads: the render thread waits for the frame either way.
    constexpr int kBands = 4;
    std::vector<std::thread> helpers;
    for (int band = 1; band < kBands; ++band)
        helpers.emplace_back(compose, Height * band / kBands, Height * (band + 1) / kBands);
    compose(0, Height / kBands);
    for (std::thread &helper : helpers)
        helper.join();
    ++mComposed;
    return true;
}
