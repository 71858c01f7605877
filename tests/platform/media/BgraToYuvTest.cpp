// The encoder's direct BGRA to YUV 4:2:0 conversion gives what libswscale gives for the same
// picture and matrix, within a step of rounding, whichever way up the picture is held.

#include "platform/media/BgraToYuv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

using namespace platform::media;

namespace {

// The chroma planes round their sides up, so a 5 x 3 picture has 3 x 2 chroma samples, 6 bytes in
// each plane. The vectors hold the samples; data and strides only describe them to a converter and
// stay null and zero until point() is called.
struct Planes {
    int width, height;
    std::vector<uint8_t> y, u, v;
    Planes(int w, int h)
        : width(w), height(h), y(size_t(w) * h), u(size_t((w + 1) / 2) * ((h + 1) / 2)),
          v(u.size()) {}
    uint8_t *data[3] = {};
    int strides[3] = {};
    // Has to run before data goes to a converter. The strides carry no padding, so two Planes of
    // one size can be compared byte for byte as whole vectors.
    void point() {
        data[0] = y.data(), data[1] = u.data(), data[2] = v.data();
        strides[0] = width, strides[1] = strides[2] = (width + 1) / 2;
    }
};

using Painter = std::function<uint32_t(int x, int y)>; // 0xAARRGGBB

// Calls the painter row by row from the top, left to right, exactly once a pixel. That order
// matters to a painter with state, such as the noise below. Alpha is written as 255 whatever the
// painter returns.
std::vector<uint8_t> Paint(int w, int h, const Painter &paint) {
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = paint(x, y);
            uint8_t *p = &bgra[(size_t(y) * w + x) * 4];
            // The lowest byte goes first, which is B, G, R, A in memory: 0xFFBFBF00 is stored as
            // 00 BF BF FF.
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 255;
        }
    return bgra;
}

using Converter = decltype(&ConvertBgraToYuv420);

// Converts the picture held either way up and returns planes that should be the same for both,
// since a flipped buffer read with a negative stride is the same picture again.
Planes Ours(const std::vector<uint8_t> &bgra, int w, int h, YuvMatrix matrix, bool bottomUp,
            Converter convert = ConvertBgraToYuv420) {
    Planes out(w, h);
    out.point();
    // Signed, because the bottom-up call passes it negated.
    const ptrdiff_t row = ptrdiff_t(w) * 4;
    if (!bottomUp) {
        convert(bgra.data(), row, w, h, out.data, out.strides, matrix);
        return out;
    }
    // The same picture stored bottom row first, read upwards.
    std::vector<uint8_t> flipped(bgra.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&bgra[size_t(y) * row], row, &flipped[size_t(h - 1 - y) * row]);
    // Starts at the last stored row, which holds the picture's top row, and steps back through
    // memory. For 4 x 4 pixels a row is 16 bytes, so reading starts at byte 48 and moves by -16
    // down to 0.
    convert(flipped.data() + row * (h - 1), -row, w, h, out.data, out.strides, matrix);
    return out;
}

// The reference conversion. Source and target have the same size, so luma is not resampled and
// only the chroma planes are scaled down.
Planes Swscale(const std::vector<uint8_t> &bgra, int w, int h, YuvMatrix matrix) {
    Planes out(w, h);
    out.point();
    SwsContext *sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                     nullptr, nullptr, nullptr);
    const int space = matrix == YuvMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    // Sets full range (1) for the RGB source and limited range (0) for the YUV result, with
    // brightness 0 and contrast and saturation at 1.0 in 16.16 fixed point. Without this call the
    // scaler would use its default matrix, and the BT.709 cases would not match.
    sws_setColorspaceDetails(sws, sws_getCoefficients(space), 1, sws_getCoefficients(space), 0, 0,
                             1 << 16, 1 << 16);
    const uint8_t *src[1] = {bgra.data()};
    const int srcStride[1] = {w * 4};
    sws_scale(sws, src, srcStride, 0, h, out.data, out.strides);
    sws_freeContext(sws);
    return out;
}

// A single outlying sample decides the result, so errors cannot average out. The loop runs over
// a's length, so b must be at least as long.
int LargestDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

struct Case {
    const char *name;
    int width, height;
    Painter paint;
};

// Flat colours show errors in the matrix or range without any effect from chroma filtering. In the
// gradients x reaches 255 and y * 4 reaches 63 * 4 = 252, so each channel stays within its own
// byte.
const Case kCases[] = {
    {"grey", 64, 32, [](int, int) { return 0xFF808080u; }},
    {"red", 64, 32, [](int, int) { return 0xFFFF0000u; }},
    {"bar yellow", 64, 32, [](int, int) { return 0xFFBFBF00u; }},
    {"bar cyan", 64, 32, [](int, int) { return 0xFF00BFBFu; }},
    {"white", 64, 32, [](int, int) { return 0xFFFFFFFFu; }},
    {"black", 64, 32, [](int, int) { return 0xFF000000u; }},
    {"gradients", 256, 64,
     [](int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y * 4) << 8 | 128u; }},
};

} // namespace

TEST(BgraToYuvTest, MatchesTheScalerForEachMatrixEitherWayUp) {
    for (const Case &c : kCases)
        for (YuvMatrix matrix : {YuvMatrix::Bt601, YuvMatrix::Bt709})
            for (bool bottomUp : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (matrix == YuvMatrix::Bt709 ? " 709" : " 601") +
                             (bottomUp ? " bottom up" : ""));
                const std::vector<uint8_t> bgra = Paint(c.width, c.height, c.paint);
                const Planes ours = Ours(bgra, c.width, c.height, matrix, bottomUp);
                const Planes theirs = Swscale(bgra, c.width, c.height, matrix);
                // Luma has one sample per pixel in both conversions, so only rounding may separate
                // them.
                EXPECT_LE(LargestDifference(ours.y, theirs.y), 1);
                // The scaler filters chroma rows with a wider kernel than the 2 x 2 mean.
                EXPECT_LE(LargestDifference(ours.u, theirs.u), 2);
                EXPECT_LE(LargestDifference(ours.v, theirs.v), 2);
            }
}

// Odd sizes (which the scaler resamples at chroma positions of its own) repeat the last row
// and column into their chroma blocks.
TEST(BgraToYuvTest, WhiteAndBlackSpanTheLimitedRangeAtAnySize) {
    // At 5 x 3 the last chroma column and row cover only one pixel column and one pixel row of the
    // picture, so a converter that rounded down or averaged in bytes past the edge would miss the
    // expected values.
    for (auto [w, h] : {std::pair{4, 4}, std::pair{5, 3}})
        for (uint32_t colour : {0xFFFFFFFFu, 0xFF000000u}) {
            const Planes out = Ours(Paint(w, h, [colour](int, int) { return colour; }), w, h,
                                    YuvMatrix::Bt709, false);
            // Limited range puts white at 235 and black at 16, and a colourless picture has both
            // chroma planes at 128.
            const int luma = colour == 0xFFFFFFFFu ? 235 : 16;
            const auto all = [](const std::vector<uint8_t> &plane, int value) {
                return std::all_of(plane.begin(), plane.end(),
                                   [value](uint8_t v) { return v == value; });
            };
            EXPECT_TRUE(all(out.y, luma)) << w << " x " << h;
            EXPECT_TRUE(all(out.u, 128) && all(out.v, 128)) << w << " x " << h;
        }
}

// The vector rows give exactly what the plain ones give: on noise, where every channel and
// every column of a block counts, at widths that leave each kind of remainder after the
// vector steps, with odd heights and either way up.
TEST(BgraToYuvTest, VectorRowsEqualThePlainOnesAtEveryRemainder) {
    // A fixed start makes the noise the same on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    // The seed is captured by reference and runs on from one picture to the next, so each case
    // gets different noise. The shift takes the upper 24 bits, as the low bits of such a generator
    // repeat after short periods.
    const Painter noise = [&seed](int, int) {
        seed = seed * 1664525u + 1013904223u;
        return 0xFF000000u | (seed >> 8);
    };
    // Counted in sixteens, 1920 and 16 leave nothing over, 17 and 33 leave 1, 31 and 47 leave 15,
    // and 7 is shorter than one group.
    for (auto [w, h] : {std::pair{1920, 8}, std::pair{16, 2}, std::pair{17, 3}, std::pair{31, 5},
                        std::pair{33, 4}, std::pair{47, 1}, std::pair{7, 7}})
        for (YuvMatrix matrix : {YuvMatrix::Bt601, YuvMatrix::Bt709})
            for (bool bottomUp : {false, true}) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) +
                             (matrix == YuvMatrix::Bt709 ? " 709" : " 601") +
                             (bottomUp ? " bottom up" : ""));
                // Painted once for both converters: a second call would move the seed on and give
                // them different pictures.
                const std::vector<uint8_t> bgra = Paint(w, h, noise);
                const Planes fast = Ours(bgra, w, h, matrix, bottomUp);
                const Planes plain = Ours(bgra, w, h, matrix, bottomUp, ConvertBgraToYuv420Scalar);
                EXPECT_EQ(fast.y, plain.y);
                EXPECT_EQ(fast.u, plain.u);
                EXPECT_EQ(fast.v, plain.v);
            }
}
