#include "engine/gpu/ViewportFill.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <immintrin.h>

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/Texture.h"

namespace {

std::atomic<bool> gEnabled{true};
std::atomic<uint64_t> gFills{0};

// Level 0 of a picture as BGRA, read back once: a slide shows its photo for many frames.
struct TSourceCopy {
    GLuint id = 0;
    uint32_t group = TID::None, index = TID::None;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint64_t lastUse = 0;
};

// The outgoing and the incoming photo of a cross-fade.
std::array<TSourceCopy, 2> gCopies;
uint64_t gUses = 0;
std::vector<uint32_t> gFrame;
std::mutex gLock; // the above

const TSourceCopy &sourceOf(const TTexture &picture, int width, int height) {
    const TID &data = picture.getDataId();
    for (TSourceCopy &copy : gCopies)
        if (copy.id == picture.getId() && copy.group == data.group && copy.index == data.ID &&
            copy.width == width && copy.height == height) {
            copy.lastUse = ++gUses;
            return copy;
        }
    TSourceCopy &copy = *std::min_element(
        gCopies.begin(), gCopies.end(),
        [](const TSourceCopy &a, const TSourceCopy &b) { return a.lastUse < b.lastUse; });
    copy.pixels.assign(size_t(width) * height, 0);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, picture.getId());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, copy.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    copy.id = picture.getId();
    copy.group = data.group;
    copy.index = data.ID;
    copy.width = width;
    copy.height = height;
    copy.lastUse = ++gUses;
    return copy;
}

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

// Each channel of the two rows mixed, row weight in 256ths, rounded: pixels from..to.
void mixRows(const uint32_t *top, const uint32_t *bottom, int weight, int from, int to,
             uint32_t *out) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i down = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i up = _mm_set1_epi16(static_cast<short>(256 - weight));
    auto mix = [&](__m128i a, __m128i b) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, up), _mm_mullo_epi16(b, down));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    int x = from;
    for (; x + 4 <= to; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + x));
        const __m128i lo = mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(lo, hi));
    }
    for (; x < to; ++x) {
        const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(top[x])), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bottom[x])), zero);
        out[x] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mix(a, b), zero)));
    }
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

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The texture a framebuffer object draws into at level 0, or 0.
GLuint targetTexture() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    if (framebuffer == 0 || !GLExt.glGetFramebufferAttachmentParameterivEXT)
        return 0;
    GLint type = 0, name = 0, level = -1;
    GLExt.glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT,
                                                   &type);
    if (type != GL_TEXTURE)
        return 0;
    GLExt.glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT,
                                                   &name);
    GLExt.glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                                   GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL_EXT,
                                                   &level);
    return level == 0 ? static_cast<GLuint>(name) : 0;
}

} // namespace

bool FillViewportFromPicture(const TTexture &picture, const TTextureAxis &x,
                             const TTextureAxis &y) {
    if (!gEnabled.load() || !picture.isValid() || picture.mBytesType != GL_UNSIGNED_BYTE)
        return false;
    const GLuint target = targetTexture();
    if (target == 0)
        return false;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int columns = viewport[2], rows = viewport[3];
    GLint bound = 0, width = 0, height = 0, targetWidth = 0, targetHeight = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, target);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &targetWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &targetHeight);
    glBindTexture(GL_TEXTURE_2D, picture.getId());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<TTap> across = tapsOf(x, columns, width);
    const std::vector<TTap> down = tapsOf(y, rows, height);
    // A viewport reaching past the target is clipped when drawn; the fill would write nothing.
    const bool inside = viewport[0] >= 0 && viewport[1] >= 0 &&
                        viewport[0] + columns <= targetWidth && viewport[1] + rows <= targetHeight;
    if (!inside || columns <= 0 || rows <= 0 || across.empty() || down.empty() || width < 2 ||
        height < 2) {
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        return false;
    }
    std::lock_guard lock(gLock);
    const TSourceCopy &source = sourceOf(picture, width, height);
    // The right neighbour of the last column is read even at weight 0: keep it inside.
    int from = width, to = 0;
    for (TTap &tap : across) {
        if (tap.first == width - 1)
            tap = {width - 2, 256};
        from = std::min(from, tap.first);
        to = std::max(to, tap.first + 2);
    }
    std::vector<uint32_t> &frame = gFrame;
    frame.resize(size_t(columns) * rows);
    const bool vector = hasAvx2();
    std::vector<TBlockWeights> weights;
    std::vector<int32_t> firsts;
    if (vector) {
        weights = blockWeights(across);
        for (const TTap &tap : across)
            firsts.push_back(tap.first);
    }
    auto resample = [&](int rowFrom, int rowTo) {
        std::vector<uint32_t> mixed(static_cast<size_t>(width));
        for (int row = rowFrom; row < rowTo; ++row) {
            const TTap tap = down[size_t(row)];
            const uint32_t *top = source.pixels.data() + size_t(tap.first) * width;
            const uint32_t *line = top;
            if (tap.weight > 0) {
                mixRows(top, top + width, tap.weight, from, to, mixed.data());
                line = mixed.data();
            }
            uint32_t *out = frame.data() + size_t(row) * columns;
            if (vector)
                mixColumnsAvx2(line, across, firsts, weights, out);
            else
                mixColumns(line, across, out);
        }
    };
    // Bands of rows on helper threads: the render thread waits for the frame either way.
    constexpr int kBands = 4;
    std::vector<std::thread> helpers;
    for (int band = 1; band < kBands; ++band)
        helpers.emplace_back(resample, rows * band / kBands, rows * (band + 1) / kBands);
    resample(0, rows / kBands);
    for (std::thread &helper : helpers)
        helper.join();
    GLint alignment = 4, rowLength = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glBindTexture(GL_TEXTURE_2D, target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, viewport[0], viewport[1], columns, rows, GL_BGRA,
                    GL_UNSIGNED_BYTE, frame.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    gFills.fetch_add(1);
    return true;
}

void ReleaseViewportFillCopies() {
    std::lock_guard lock(gLock);
    for (TSourceCopy &copy : gCopies)
        copy = TSourceCopy();
    gFrame = {};
}

void SetViewportFillEnabled(bool enabled) { gEnabled.store(enabled); }

bool ViewportFillEnabled() { return gEnabled.load(); }

uint64_t ViewportFillCount() { return gFills.load(); }
