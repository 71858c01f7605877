#include "engine/ExportComposer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

// Vector rows only where the compiler has x86 intrinsics, and not when the build leaves them
// out; the plain rows serve every other build and processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(KALVARIS_NO_VECTOR_CODE)
#define KALVARIS_COMPOSE_VECTOR 1
#include <immintrin.h>
#endif

#include "engine/base/Numbers.h"
#include "engine/gpu/GLExtensions.h"
#include "platform/bitmap32/Bitmap32.h"
#include "platform/media/CpuFeatures.h"

namespace {

// One column or row of the viewport: the first of the two texels it mixes and the second's
// weight in 256ths, as the software renderer quantises it.
struct TTap {
    int first;
    int weight;
};

// The taps of positions first..first+count-1 of the axis, or none when one would reach past
// the picture's edge and the edge is not clamped. A clamped sample past the edge takes the edge
// texel, as the rasteriser's clamp to edge does; the right neighbour is always inside.
std::vector<TTap> tapsOf(const TTextureAxis &axis, int first, int count, int size, bool clamped) {
    std::vector<TTap> taps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double texel = (axis.origin + axis.step * (first + i)) * size - 0.5;
        if (!std::isfinite(texel))
            return {};
        const double floor = std::floor(texel);
        int weight = Round((texel - floor) * 256);
        int index = static_cast<int>(std::clamp(floor, -2.0, double(size) + 1));
        if (weight == 256)
            ++index, weight = 0;
        if (index < 0 || index + (weight > 0 ? 1 : 0) > size - 1) {
            if (!clamped)
                return {};
            index < 0 ? (index = 0, weight = 0) : (index = size - 2, weight = 256);
        }
        if (index == size - 1)
            index = size - 2, weight = 256;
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
constexpr bool kVectorRowsBuilt = true;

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

// Eight pixels a step of mixing Bottom over Top with each column's own weight; returns where it
// stopped.
__attribute__((target("avx2"))) int mixWeightedAvx2(const uint32_t *top, const uint32_t *bottom,
                                                    const int16_t *weights, int from, int to,
                                                    uint32_t *out) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(256);
    int x = from;
    for (; x + 8 <= to; x += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + x));
        // Each pixel's weight in a 32-bit lane, then in both of its halves: unpacking the lanes
        // with themselves gives the four channels of pixels 0, 1 | 4, 5 and of 2, 3 | 6, 7, the
        // order the pixels unpack in.
        __m256i w =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + x)));
        w = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
        const __m256i downLo = _mm256_unpacklo_epi32(w, w), downHi = _mm256_unpackhi_epi32(w, w);
        const __m256i lo = mixLanes(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                    _mm256_sub_epi16(full, downLo), downLo);
        const __m256i hi = mixLanes(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                    _mm256_sub_epi16(full, downHi), downHi);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}

// Four columns a step of a wipe's ramp: the weight of (outer - (origin + step * c + v) / 2) / band
// at column c, the same sums in the same order as one column at a time; returns where it stopped.
__attribute__((target("avx2"))) int rampWeightsAvx2(double origin, double step, double v,
                                                    double outer, double band, int from, int to,
                                                    int16_t *weights) {
    const __m256d vStep = _mm256_set1_pd(step), vOrigin = _mm256_set1_pd(origin),
                  vV = _mm256_set1_pd(v), vOuter = _mm256_set1_pd(outer),
                  vBand = _mm256_set1_pd(band), half = _mm256_set1_pd(0.5),
                  zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1), full = _mm256_set1_pd(256);
    int c = from;
    for (; c + 4 <= to; c += 4) {
        const __m256d column = _mm256_cvtepi32_pd(_mm_setr_epi32(c, c + 1, c + 2, c + 3));
        const __m256d d = _mm256_mul_pd(
            _mm256_add_pd(_mm256_add_pd(vOrigin, _mm256_mul_pd(vStep, column)), vV), half);
        const __m256d alpha = _mm256_div_pd(_mm256_sub_pd(vOuter, d), vBand);
        const __m256d x = _mm256_mul_pd(_mm256_max_pd(_mm256_min_pd(alpha, one), zero), full);
        const __m128i w =
            _mm256_cvtpd_epi32(_mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(weights + c), _mm_packs_epi32(w, w));
    }
    return c;
}
#else
constexpr bool kVectorRowsBuilt = false;
#endif

bool cpuHasAvx2() { return kVectorRowsBuilt && platform::media::CpuHasAvx2(); }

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

// Weight in 256ths of an opacity 0..1.
// A NaN alpha weighs nothing. The weight is rounded half to even, as Round is, but without its
// library call: adding and taking away 2^52 + 2^51 leaves a double of 0..256 rounded so, and the
// loops of a row's weights can run in vector lanes.
inline int weightOf(double alpha) {
    constexpr double kRounder = 6755399441055744.0;
    const double x = std::max(0.0, std::min(alpha, 1.0)) * 256;
    return int((x + kRounder) - kRounder);
}

// How far into the rim a pixel centre at `at` lies between edges from and to: 1 past it.
inline double rimFactor(double at, double from, double to, double rim) {
    if (rim <= 0)
        return 1;
    return std::clamp(std::min(at - from, to - at) / rim, 0.0, 1.0);
}

// The pixels a rectangle covers along an axis: those whose centre lies in [from, to).
inline std::pair<int, int> coveredSpan(double from, double to, int count) {
    const double first = std::clamp(std::ceil(from - 0.5), 0.0, double(count));
    const double end = std::clamp(std::ceil(to - 0.5), 0.0, double(count));
    return {static_cast<int>(first), std::max(static_cast<int>(first), static_cast<int>(end))};
}

// One picture of a side as its rows are made: the span it covers, the taps along both axes, the
// rim's factor per column and row.
struct TPlan {
    const TFlatPicture *picture = nullptr;
    const uint32_t *pixels = nullptr; // level 0 of a texture; null for one colour
    int width = 0;
    int colFrom = 0, colTo = 0, rowFrom = 0, rowTo = 0;
    int solidFrom = 0, solidTo = 0; // columns past the rim
    std::vector<TTap> across, down;
    std::vector<double> rimAcross, rimDown;
    int from = 0, to = 0; // the texture columns a mixed row needs
#ifdef KALVARIS_COMPOSE_VECTOR
    std::vector<TBlockWeights> weights;
    std::vector<int32_t> firsts;
#endif
    // A minified picture's next coarser level, mixed in with the picture's coarserWeight.
    std::shared_ptr<TPlan> coarser;
    // Every pixel of the view opaque: nothing under it shows.
    bool coversView(int Width, int Height) const {
        if (picture->opacity < 1 || colFrom > 0 || colTo < Width || rowFrom > 0 || rowTo < Height ||
            solidFrom > 0 || solidTo < Width)
            return false;
        for (double r : rimDown)
            if (r < 1)
                return false;
        return true;
    }
};

// The taps of the plan's covered columns and rows into a level of the picture, Width x Height;
// false when a sample would reach past an edge that is not clamped.
bool sampleLevel(const TFlatPicture &Picture, int Width, int Height, TPlan &plan) {
    if (Width < 2 || Height < 2)
        return false;
    plan.width = Width;
    plan.across =
        tapsOf(Picture.x, plan.colFrom, plan.colTo - plan.colFrom, Width, Picture.clampedToEdge);
    plan.down =
        tapsOf(Picture.y, plan.rowFrom, plan.rowTo - plan.rowFrom, Height, Picture.clampedToEdge);
    if (plan.across.empty() || plan.down.empty())
        return false;
    plan.from = Width;
    plan.to = 0;
    for (const TTap &tap : plan.across) {
        plan.from = std::min(plan.from, tap.first);
        plan.to = std::max(plan.to, tap.first + 2);
    }
    return true;
}

// The plan of a picture over Width x Height pixels; false when a sample would reach past an edge
// that is not clamped.
bool planOf(const TFlatPicture &Picture, int Width, int Height, TPlan &plan) {
    const TWindowRect &place = Picture.place, &clip = Picture.clip;
    for (double edge : {place.left, place.bottom, place.right, place.top, clip.left, clip.bottom,
                        clip.right, clip.top})
        if (!std::isfinite(edge))
            return false;
    if (!(Picture.opacity > 0 && Picture.opacity <= 1) ||
        (Picture.texture != 0 && (Picture.width < 2 || Picture.height < 2)))
        return false;
    plan.picture = &Picture;
    std::tie(plan.colFrom, plan.colTo) =
        coveredSpan(std::max(place.left, clip.left), std::min(place.right, clip.right), Width);
    std::tie(plan.rowFrom, plan.rowTo) =
        coveredSpan(std::max(place.bottom, clip.bottom), std::min(place.top, clip.top), Height);
    plan.solidFrom = plan.colTo;
    plan.solidTo = plan.colFrom;
    for (int c = plan.colFrom; c < plan.colTo; ++c) {
        plan.rimAcross.push_back(rimFactor(c + 0.5, place.left, place.right, Picture.rimX));
        if (plan.rimAcross.back() >= 1) {
            plan.solidFrom = std::min(plan.solidFrom, c);
            plan.solidTo = c + 1;
        }
    }
    for (int r = plan.rowFrom; r < plan.rowTo; ++r)
        plan.rimDown.push_back(rimFactor(r + 0.5, place.bottom, place.top, Picture.rimY));
    if (Picture.texture == 0 || plan.colFrom == plan.colTo || plan.rowFrom == plan.rowTo)
        return true;
    if (!sampleLevel(Picture, Picture.width, Picture.height, plan))
        return false;
    if (Picture.coarserWeight <= 0)
        return true;
    if (Picture.coarserWeight > 256)
        return false;
    // The same columns and rows sampled from the coarser level.
    auto coarser = std::make_shared<TPlan>(plan);
    if (!sampleLevel(Picture, Picture.coarserWidth, Picture.coarserHeight, *coarser))
        return false;
    plan.coarser = std::move(coarser);
    return true;
}

// Row Row of one level's resampling, its covered columns into Out; Mixed is a scratch row of
// the level's width.
void resampleLevelRow(const TPlan &plan, int Row, bool vector, uint32_t *mixed, uint32_t *out) {
    if (!plan.pixels) {
        std::fill(out, out + (plan.colTo - plan.colFrom), plan.picture->colour | 0xFF000000u);
        return;
    }
    const TTap tap = plan.down[size_t(Row - plan.rowFrom)];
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

// The scratch rows of one band of rows.
struct TScratch {
    std::vector<uint32_t> mixed, line, incoming, coarser;
    std::vector<int16_t> weights;
};

// Row Row of the picture's resampling, its covered columns into Out: between two levels, each
// resampled and the two mixed as the rasteriser mixes them.
void resampleRow(const TPlan &plan, int Row, bool vector, TScratch &scratch, uint32_t *out) {
    resampleLevelRow(plan, Row, vector, scratch.mixed.data(), out);
    if (!plan.coarser || !plan.pixels)
        return;
    uint32_t *const coarser = scratch.coarser.data();
    resampleLevelRow(*plan.coarser, Row, vector, scratch.mixed.data(), coarser);
    mixRows(out, coarser, plan.picture->coarserWeight, 0, plan.colTo - plan.colFrom, out, vector);
}

// The picture's row Row laid over Out, a whole row of the view.
void drawPlanRow(const TPlan &plan, int Row, bool vector, TScratch &scratch, uint32_t *out) {
    if (Row < plan.rowFrom || Row >= plan.rowTo || plan.colFrom == plan.colTo)
        return;
    const double rowRim = plan.rimDown[size_t(Row - plan.rowFrom)];
    const double opacity = plan.picture->opacity;
    // Opaque across: straight into the frame.
    if (opacity >= 1 && rowRim >= 1 && plan.solidFrom == plan.colFrom &&
        plan.solidTo == plan.colTo) {
        resampleRow(plan, Row, vector, scratch, out + plan.colFrom);
        return;
    }
    // The covered columns from colFrom on, in the frame and in the resampled line.
    uint32_t *const target = out + plan.colFrom, *const line = scratch.line.data();
    resampleRow(plan, Row, vector, scratch, line);
    const int solidFrom = plan.solidFrom - plan.colFrom, solidTo = plan.solidTo - plan.colFrom;
    if (solidFrom < solidTo) {
        const int weight = weightOf(opacity * rowRim);
        if (weight >= 256)
            std::copy(line + solidFrom, line + solidTo, target + solidFrom);
        else if (weight > 0)
            mixRows(target, line, weight, solidFrom, solidTo, target, vector);
    }
    // The rim's columns, each with its own weight.
    for (int i = 0; i < plan.colTo - plan.colFrom; ++i) {
        if (i == solidFrom && solidFrom < solidTo) {
            i = solidTo - 1;
            continue;
        }
        const double rim = std::min(rowRim, plan.rimAcross[size_t(i)]);
        target[i] = mixPixels(target[i], line[i], weightOf(opacity * rim));
    }
}

// One side: its pictures from the first that shows, over black.
struct TSidePlan {
    std::vector<TPlan> plans;
    size_t first = 0; // nothing under it shows
    bool overBlack = true;
};

void composeSideRow(const TSidePlan &side, int Row, int Width, bool vector, TScratch &scratch,
                    uint32_t *out) {
    if (side.overBlack)
        std::fill(out, out + Width, 0xFF000000u);
    for (size_t i = side.first; i < side.plans.size(); ++i)
        drawPlanRow(side.plans[i], Row, vector, scratch, out);
}

constexpr double kPi = 3.14159265358979323846;

// The weight in 256ths of the incoming side at each column of row Row, as the rasteriser
// interpolates the transition mesh's alpha; for a wipe, of its Pass-th band.
void maskRow(const TFlatMask &mask, size_t Pass, int Row, int Width, int16_t *weights,
             [[maybe_unused]] bool vector) {
    switch (mask.kind) {
    case TFlatTransition::None:
        std::fill(weights, weights + Width, int16_t(0));
        return;
    case TFlatTransition::Mix:
        std::fill(weights, weights + Width, int16_t(weightOf(mask.progress)));
        return;
    case TFlatTransition::DiagonalWipe: {
        // Opaque behind the back diagonal, transparent past the front one, linear between. From
        // a mirrored corner an axis runs from 1 down to 0.
        const int corner = mask.corners[Pass];
        const bool mirrorU = corner == 1 || corner == 2, mirrorV = corner == 2 || corner == 3;
        const TTextureAxis u = mirrorU ? TTextureAxis{1 - mask.u.origin, -mask.u.step} : mask.u;
        const double alongV = mask.v.origin + mask.v.step * Row;
        const double v = mirrorV ? 1 - alongV : alongV, band = mask.outer - mask.inner;
        auto weightAt = [&](int c) {
            const double d = (u.origin + u.step * c + v) / 2;
            const double alpha = band > 0 ? (mask.outer - d) / band : d < mask.outer ? 1 : 0;
            return int16_t(weightOf(alpha));
        };
        // The alpha is linear across the row: only the columns near the ramp are worked out, a
        // couple of columns' margin either side; beyond them it is clamped to one value.
        int from = 0, to = Width;
        if (u.step != 0) {
            // Where the alpha is 1 and 0; for a hard edge (no band), where it steps.
            double lo = (2 * mask.outer - u.origin - v) / u.step, hi = lo;
            if (band > 0) {
                const double a = (mask.outer - (u.origin + v) / 2) / band, b = -u.step / (2 * band);
                lo = (1 - a) / b, hi = -a / b;
            }
            if (lo > hi)
                std::swap(lo, hi);
            lo -= 2, hi += 2;
            if (std::isfinite(lo) && std::isfinite(hi)) {
                from = int(std::clamp(std::floor(lo), 0.0, double(Width)));
                to = int(std::clamp(std::ceil(hi), double(from), double(Width)));
            }
        }
        if (from > 0)
            std::fill(weights, weights + from, weightAt(0));
        if (band > 0) {
            // The same sums as weightAt's, column by column.
            const double outer = mask.outer;
            int c = from;
#ifdef KALVARIS_COMPOSE_VECTOR
            if (vector)
                c = rampWeightsAvx2(u.origin, u.step, v, outer, band, from, to, weights);
#endif
            for (; c < to; ++c)
                weights[c] = int16_t(weightOf((outer - (u.origin + u.step * c + v) / 2) / band));
        } else {
            for (int c = from; c < to; ++c)
                weights[c] = weightAt(c);
        }
        if (to < Width)
            std::fill(weights + to, weights + Width, weightAt(Width - 1));
        return;
    }
    case TFlatTransition::OpeningCircle: {
        // A polygon: within each side's wedge the band runs parallel to the side's chord.
        const double wedge = 2 * kPi / mask.sides, chord = std::cos(wedge / 2);
        const double inner = mask.inner * chord, outer = mask.outer * chord;
        const double dy = mask.v.origin + mask.v.step * Row;
        for (int c = 0; c < Width; ++c) {
            const double dx = mask.u.origin + mask.u.step * c;
            const double distance = std::hypot(dx, dy);
            double alpha = 0;
            if (distance <= inner) {
                alpha = 1;
            } else if (distance < mask.outer) {
                // Outline points run from (0, -r) as sin and -cos of their angle.
                double angle = std::atan2(dx, -dy);
                if (angle < 0)
                    angle += 2 * kPi;
                const double side = std::min(std::floor(angle / wedge), double(mask.sides - 1));
                const double middle = (side + 0.5) * wedge;
                const double q = dx * std::sin(middle) - dy * std::cos(middle);
                alpha = outer > inner ? (outer - q) / (outer - inner) : q < inner ? 1 : 0;
            }
            weights[c] = int16_t(weightOf(alpha));
        }
        return;
    }
    }
}

// Which rows a mask leaves to one side alone.
enum class TRowShows { Outgoing, Incoming, Both };

TRowShows rowShows(const int16_t *weights, int Width) {
    bool none = true, all = true;
    for (int c = 0; c < Width && (none || all); ++c) {
        none = none && weights[c] == 0;
        all = all && weights[c] >= 256;
    }
    return none ? TRowShows::Outgoing : all ? TRowShows::Incoming : TRowShows::Both;
}

// The incoming row laid over the outgoing one with each column's weight.
void mixMasked(uint32_t *out, const uint32_t *incoming, const int16_t *weights, int Width,
               [[maybe_unused]] bool vector) {
    for (int c = 0; c < Width;) {
        int end = c + 1;
        if (weights[c] <= 0 || weights[c] >= 256) {
            while (end < Width && weights[end] == weights[c])
                ++end;
            if (weights[c] >= 256)
                std::copy(incoming + c, incoming + end, out + c);
            c = end;
            continue;
        }
        // A stretch of partial weights: one weight for all (a mix) or a ramp.
        bool even = true;
        while (end < Width && weights[end] > 0 && weights[end] < 256) {
            even = even && weights[end] == weights[c];
            ++end;
        }
        if (even) {
            mixRows(out, incoming, weights[c], c, end, out, vector);
            c = end;
            continue;
        }
#ifdef KALVARIS_COMPOSE_VECTOR
        if (vector)
            c = mixWeightedAvx2(out, incoming, weights, c, end, out);
#endif
        for (; c < end; ++c)
            out[c] = mixPixels(out[c], incoming[c], weights[c]);
    }
}

bool sideOf(const std::vector<TFlatPicture> &Pictures, int Width, int Height, TSidePlan &side) {
    side.plans.resize(Pictures.size());
    for (size_t i = 0; i < Pictures.size(); ++i) {
        if (!planOf(Pictures[i], Width, Height, side.plans[i]))
            return false;
        if (side.plans[i].coversView(Width, Height)) {
            side.first = i;
            side.overBlack = false;
        }
    }
    return true;
}

bool maskIsSound(const TFlatMask &mask) {
    const bool finite = std::isfinite(mask.progress) && std::isfinite(mask.inner) &&
                        std::isfinite(mask.outer) && std::isfinite(mask.u.origin) &&
                        std::isfinite(mask.u.step) && std::isfinite(mask.v.origin) &&
                        std::isfinite(mask.v.step);
    const bool corners = !mask.corners.empty() && mask.corners.size() <= 4 &&
                         std::all_of(mask.corners.begin(), mask.corners.end(),
                                     [](int c) { return c >= 0 && c < 4; });
    return finite && mask.inner <= mask.outer &&
           (mask.kind != TFlatTransition::OpeningCircle || mask.sides >= 3) &&
           (mask.kind != TFlatTransition::DiagonalWipe || corners);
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

const TExportComposer::TSourceCopy &TExportComposer::sourceOf(const TFlatPicture &Picture,
                                                              int Level, int Width, int Height) {
    for (TSourceCopy &copy : mCopies)
        if (copy.texture == Picture.texture && copy.group == Picture.id.group &&
            copy.index == Picture.id.ID && copy.level == Level && copy.width == Width &&
            copy.height == Height) {
            copy.lastUse = ++mUses;
            return copy;
        }
    TSourceCopy &copy = *std::min_element(
        mCopies.begin(), mCopies.end(),
        [](const TSourceCopy &a, const TSourceCopy &b) { return a.lastUse < b.lastUse; });
    copy.pixels.assign(size_t(Width) * size_t(Height), 0);
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, Picture.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, Level, GL_BGRA, GL_UNSIGNED_BYTE, copy.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    copy.texture = Picture.texture;
    copy.group = Picture.id.group;
    copy.index = Picture.id.ID;
    copy.level = Level;
    copy.width = Width;
    copy.height = Height;
    copy.lastUse = ++mUses;
    return copy;
}

bool TExportComposer::compose(const TFrameDescription &Description, int Width, int Height,
                              TBitmap32 &Frame, bool BottomUp) {
    const TFlatMask &mask = Description.transition;
    const bool transition = mask.kind != TFlatTransition::None;
    if (!mEnabled || Width <= 0 || Height <= 0 || Description.outgoing.empty() ||
        transition == Description.incoming.empty() || !maskIsSound(mask))
        return false;
    // Every texture is read back before the rows are made, each into a copy of its own.
    struct TLevelKey {
        unsigned texture;
        TID id;
        int level;
        bool operator==(const TLevelKey &o) const {
            return texture == o.texture && id.ID == o.id.ID && id.group == o.id.group &&
                   level == o.level;
        }
    };
    std::vector<TLevelKey> levels;
    auto note = [&](const TLevelKey &key) {
        if (std::find(levels.begin(), levels.end(), key) == levels.end())
            levels.push_back(key);
    };
    for (const auto *side : {&Description.outgoing, &Description.incoming})
        for (const TFlatPicture &picture : *side)
            if (picture.texture != 0) {
                note({picture.texture, picture.id, picture.level});
                if (picture.coarserWeight > 0)
                    note({picture.texture, picture.id, picture.level + 1});
            }
    if (levels.size() > kCopies)
        return false;
    TSidePlan outgoing, incoming;
    if (!sideOf(Description.outgoing, Width, Height, outgoing) ||
        !sideOf(Description.incoming, Width, Height, incoming))
        return false;
    size_t widest = 0;
    for (TSidePlan *side : {&outgoing, &incoming})
        for (TPlan &plan : side->plans) {
            if (plan.picture->texture == 0 || plan.colFrom == plan.colTo ||
                plan.rowFrom == plan.rowTo)
                continue;
            const TFlatPicture &picture = *plan.picture;
            plan.pixels =
                sourceOf(picture, picture.level, picture.width, picture.height).pixels.data();
            if (plan.coarser)
                plan.coarser->pixels = sourceOf(picture, picture.level + 1, picture.coarserWidth,
                                                picture.coarserHeight)
                                           .pixels.data();
            widest = std::max(widest, size_t(plan.width));
#ifdef KALVARIS_COMPOSE_VECTOR
            if (mVectorRows)
                for (TPlan *level : {&plan, plan.coarser.get()}) {
                    if (!level)
                        continue;
                    level->weights = blockWeights(level->across);
                    for (const TTap &tap : level->across)
                        level->firsts.push_back(tap.first);
                }
#endif
        }
    Frame.SetSize(Width, Height);
    const bool vector = mVectorRows;
    const size_t passes = mask.kind == TFlatTransition::DiagonalWipe ? mask.corners.size() : 1;
    auto compose = [&](int rowFrom, int rowTo) {
        TScratch scratch;
        scratch.mixed.resize(widest);
        scratch.line.resize(size_t(Width));
        scratch.coarser.resize(size_t(Width));
        scratch.incoming.resize(transition ? size_t(Width) : 0);
        scratch.weights.resize(transition ? size_t(Width) : 0);
        for (int row = rowFrom; row < rowTo; ++row) {
            uint32_t *out = Frame.ScanLine(BottomUp ? row : Height - 1 - row);
            if (!transition) {
                composeSideRow(outgoing, row, Width, vector, scratch, out);
                continue;
            }
            // Each band laid on in turn, as the rasteriser blends each wipe's mesh; the incoming
            // row is made once, when a band first shows some of it.
            bool outgoingMade = false, incomingMade = false, incomingOnly = false;
            for (size_t pass = 0; pass < passes && !incomingOnly; ++pass) {
                maskRow(mask, pass, row, Width, scratch.weights.data(), vector);
                const TRowShows shows = rowShows(scratch.weights.data(), Width);
                if (shows == TRowShows::Outgoing && outgoingMade)
                    continue;
                if (shows == TRowShows::Incoming) {
                    if (incomingMade)
                        std::copy_n(scratch.incoming.data(), Width, out);
                    else
                        composeSideRow(incoming, row, Width, vector, scratch, out);
                    incomingOnly = true;
                    break;
                }
                if (!outgoingMade)
                    composeSideRow(outgoing, row, Width, vector, scratch, out);
                outgoingMade = true;
                if (shows == TRowShows::Outgoing)
                    continue;
                if (!incomingMade)
                    composeSideRow(incoming, row, Width, vector, scratch, scratch.incoming.data());
                incomingMade = true;
                mixMasked(out, scratch.incoming.data(), scratch.weights.data(), Width, vector);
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
