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

// Vector rows only where the compiler has x86 intrinsics, and not when the build leaves them
// out; the plain rows serve every other build and processor.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(KALVARIS_NO_VECTOR_CODE)
#define KALVARIS_FILL_VECTOR 1
#include <immintrin.h>
#endif

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/Texture.h"
#include "platform/bitmap32/Bitmap32.h"

namespace {

std::atomic<bool> gEnabled{true};
std::atomic<bool> gVectorRows{true};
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
// The fill kept in memory: its texture, where, and on which thread's context (texture names
// are a context's own). Target 0: none.
struct TKept {
    GLuint target = 0;
    TPixelRect rect;
    std::thread::id owner;
};
TKept gKept;
// Whether this thread keeps a fill: the drawing of every other thread passes by without the lock.
thread_local bool tKeeps = false;
TBitmap32 gFrame; // the kept fill's pixels, bottom row first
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

// Each channel of the two pixels mixed, the second's weight in 256ths, rounded.
inline uint32_t mixPixels(uint32_t a, uint32_t b, int weight) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = a >> shift & 255, cb = b >> shift & 255;
        out |= ((ca * uint32_t(256 - weight) + cb * uint32_t(weight) + 128) >> 8) << shift;
    }
    return out;
}

#ifdef KALVARIS_FILL_VECTOR
bool vectorRows() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && gVectorRows.load();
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
bool vectorRows() { return false; }
#endif

// Each channel of the two rows mixed, row weight in 256ths, rounded: pixels from..to.
void mixRows(const uint32_t *top, const uint32_t *bottom, int weight, int from, int to,
             uint32_t *out) {
    int x = from;
#ifdef KALVARIS_FILL_VECTOR
    if (vectorRows())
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

#ifdef KALVARIS_FILL_VECTOR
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

TPixelRect Intersection(const TPixelRect &a, const TPixelRect &b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<TPixelRect> PartsOutside(const TPixelRect &Outer, const TPixelRect &Inner) {
    const TPixelRect in = Intersection(Outer, Inner);
    if (in.empty())
        return Outer.empty() ? std::vector<TPixelRect>{} : std::vector<TPixelRect>{Outer};
    std::vector<TPixelRect> parts = {
        {Outer.x, Outer.y, Outer.width, in.y - Outer.y},
        {Outer.x, in.y + in.height, Outer.width, Outer.y + Outer.height - in.y - in.height},
        {Outer.x, in.y, in.x - Outer.x, in.height},
        {in.x + in.width, in.y, Outer.x + Outer.width - in.x - in.width, in.height}};
    std::erase_if(parts, [](const TPixelRect &r) { return r.empty(); });
    return parts;
}

TPixelRect CurrentViewport() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    return {viewport[0], viewport[1], viewport[2], viewport[3]};
}

namespace {

bool keptHere() { return gKept.target != 0 && gKept.owner == std::this_thread::get_id(); }

// Under gLock, by the thread that keeps it (or is to).
void setKept(const TKept &kept) {
    gKept = kept;
    tKeeps = kept.target != 0;
}

// Writes the kept fill into its texture. Under gLock.
void flushKept() {
    if (!keptHere())
        return;
    GLint bound = 0, alignment = 4, rowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glBindTexture(GL_TEXTURE_2D, gKept.target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const TPixelRect &r = gKept.rect;
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    gFrame.Bits());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    setKept({});
}

// The scissor's rectangle while the test is on, else none (the draw reaches everywhere).
bool scissorBox(TPixelRect &box) {
    if (!glIsEnabled(GL_SCISSOR_TEST))
        return false;
    GLint b[4];
    glGetIntegerv(GL_SCISSOR_BOX, b);
    box = {b[0], b[1], b[2], b[3]};
    return true;
}

} // namespace

TPixelRect FillFromPicture(const TTexture &picture, const TTextureAxis &x, const TTextureAxis &y,
                           const TPixelRect &Area, double weight) {
    if (!ViewportFillEnabled() || !picture.isValid() || picture.mBytesType != GL_UNSIGNED_BYTE ||
        Area.empty())
        return {};
    const GLuint target = targetTexture();
    if (target == 0)
        return {};
    const bool over = weight < 1;
    std::lock_guard lock(gLock);
    // Another thread's fill is kept until it draws: one at a time. Laid over: only where the
    // fill kept for this texture is.
    if ((gKept.target != 0 && !keptHere()) || (over && gKept.target != target))
        return {};
    GLint bound = 0, width = 0, height = 0, targetWidth = 0, targetHeight = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, target);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &targetWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &targetHeight);
    glBindTexture(GL_TEXTURE_2D, picture.getId());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    // Past the target a draw is clipped; the fill would write nothing there.
    TPixelRect area = Intersection(Area, {0, 0, targetWidth, targetHeight});
    if (over)
        area = Intersection(area, gKept.rect);
    if (area.empty() || width < 2 || height < 2)
        return {};
    const int columns = area.width, rows = area.height;
    std::vector<TTap> across = tapsOf({x.origin + x.step * area.x, x.step}, columns, width);
    const std::vector<TTap> down = tapsOf({y.origin + y.step * area.y, y.step}, rows, height);
    if (across.empty() || down.empty())
        return {};
    const TSourceCopy &source = sourceOf(picture, width, height);
    // The right neighbour of the last column is read even at weight 0: keep it inside.
    int from = width, to = 0;
    for (TTap &tap : across) {
        if (tap.first == width - 1)
            tap = {width - 2, 256};
        from = std::min(from, tap.first);
        to = std::max(to, tap.first + 2);
    }
    if (!over) {
        // A fill kept elsewhere is written out first; one kept just here is overdrawn.
        if (keptHere() && !(gKept.target == target && gKept.rect == area))
            flushKept();
        gFrame.SetSize(columns, rows);
    }
    const int mix = static_cast<int>(std::lround(std::clamp(weight, 0.0, 1.0) * 256));
    const TPixelRect kept = gKept.rect;
#ifdef KALVARIS_FILL_VECTOR
    const bool vector = vectorRows();
    std::vector<TBlockWeights> weights;
    std::vector<int32_t> firsts;
    if (vector) {
        weights = blockWeights(across);
        for (const TTap &tap : across)
            firsts.push_back(tap.first);
    }
#endif
    auto resample = [&](int rowFrom, int rowTo) {
        std::vector<uint32_t> mixed(static_cast<size_t>(width));
        std::vector<uint32_t> line(over ? static_cast<size_t>(columns) : 0);
        for (int row = rowFrom; row < rowTo; ++row) {
            const TTap tap = down[size_t(row)];
            const uint32_t *top = source.pixels.data() + size_t(tap.first) * width;
            const uint32_t *picked = top;
            if (tap.weight > 0) {
                mixRows(top, top + width, tap.weight, from, to, mixed.data());
                picked = mixed.data();
            }
            uint32_t *out = over ? line.data() : gFrame.ScanLine(row);
#ifdef KALVARIS_FILL_VECTOR
            if (vector)
                mixColumnsAvx2(picked, across, firsts, weights, out);
            else
#endif
                mixColumns(picked, across, out);
            if (over) {
                uint32_t *under = gFrame.ScanLine(area.y + row - kept.y) + (area.x - kept.x);
                mixRows(under, out, mix, 0, columns, under);
            }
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
    if (!over)
        setKept({target, area, std::this_thread::get_id()});
    gFills.fetch_add(1);
    return area;
}

void FlushFillBeforeDrawing() {
    if (!tKeeps)
        return;
    std::lock_guard lock(gLock);
    if (!keptHere() || targetTexture() != gKept.target)
        return;
    TPixelRect box;
    if (scissorBox(box) && Intersection(box, gKept.rect).empty())
        return;
    flushKept();
}

void FlushFillBeforeClearing() {
    if (!tKeeps)
        return;
    std::lock_guard lock(gLock);
    if (!keptHere() || targetTexture() != gKept.target)
        return;
    TPixelRect box;
    if (!scissorBox(box) || Intersection(box, gKept.rect) == gKept.rect)
        setKept({});
    else if (!Intersection(box, gKept.rect).empty())
        flushKept();
}

void FlushFillOf(unsigned Texture) {
    if (!tKeeps)
        return;
    std::lock_guard lock(gLock);
    if (keptHere() && gKept.target == Texture)
        flushKept();
}

void FlushFillBeforeReading() {
    if (tKeeps)
        FlushFillOf(targetTexture());
}

void ForgetFillOf(unsigned Texture) {
    if (!tKeeps)
        return;
    std::lock_guard lock(gLock);
    if (keptHere() && gKept.target == Texture)
        setKept({});
}

void TakeFramebufferPixels(int X, int Y, TBitmap32 &Out) {
    std::lock_guard lock(gLock);
    const int Width = Out.Width();
    const TPixelRect whole{X, Y, Width, Out.Height()};
    const bool take = keptHere() && targetTexture() == gKept.target &&
                      Intersection(whole, gKept.rect) == gKept.rect;
    if (!take)
        flushKept();
    if (take && gKept.rect == whole) {
        // The whole frame was filled: its pixels change hands rather than being copied.
        std::swap(Out, gFrame);
        setKept({});
        return;
    }
    GLint alignment = 4, rowLength = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, Width);
    const std::vector<TPixelRect> parts =
        take ? PartsOutside(whole, gKept.rect) : std::vector<TPixelRect>{whole};
    for (const TPixelRect &r : parts)
        glReadPixels(r.x, r.y, r.width, r.height, GL_BGRA, GL_UNSIGNED_BYTE,
                     Out.ScanLine(r.y - Y) + (r.x - X));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    if (!take)
        return;
    const TPixelRect &r = gKept.rect;
    for (int row = 0; row < r.height; ++row)
        std::copy_n(gFrame.ScanLine(row), r.width, Out.ScanLine(r.y - Y + row) + (r.x - X));
    setKept({});
}

void ReleaseViewportFillCopies() {
    std::lock_guard lock(gLock);
    for (TSourceCopy &copy : gCopies)
        copy = TSourceCopy();
    if (keptHere())
        setKept({});
    if (gKept.target == 0)
        gFrame = TBitmap32();
}

void SetViewportFillEnabled(bool enabled) { gEnabled.store(enabled); }

void SetViewportFillVectorRows(bool enabled) { gVectorRows.store(enabled); }

bool ViewportFillHasVectorRows() { return vectorRows(); }

// Only where the driver draws on the processor: a GPU draws a textured quad for less than a
// read-back and a resample on the CPU.
bool ViewportFillEnabled() { return gEnabled.load() && GLExt.softwareRasteriser; }

uint64_t ViewportFillCount() { return gFills.load(); }
