/*
 * Builds the halved levels of a pixel buffer, saves a region of level 0 as a BMP and sorts a
 * mask's pixels into edge, white and black positions. chainSize and chainLevels walk the same
 * halving rule and must change together. Level 0 has to be filled before a level builder runs, as
 * each level is averaged from the one above. For masks, analize has to run before the gradient and
 * random position getters.
 */
#include "engine/texturecache/Image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "engine/base/Numbers.h"

size_t TImage::chainSize(uint32_t width, uint32_t height, uint32_t colorNum) {
    size_t total = 0;
    // The chain ends as soon as either side reaches 0: 4 x 4 at one byte gives 16 + 4 + 1 = 21,
    // while 8 x 1 has level 0 only.
    for (uint32_t w = width, h = height; w > 0 && h > 0; w >>= 1, h >>= 1)
        total += size_t(w) * h * colorNum;
    return total;
}

void TImage::Copy(const TImage &el) {
    mWidth = el.mWidth;
    mHeight = el.mHeight;
    mColorNum = el.mColorNum;
    mBytes = el.mBytes;
}

void TImage::allocateMemory() {
    size_t size = chainSize(mWidth, mHeight, mColorNum);
    if (mBytes.size() != size)
        mBytes.resize(size);
    mLodValues.resize(size_t(mWidth) * mColorNum);
}

namespace {

// Offsets of every level of a chain, level 0 first.
struct Level {
    size_t offset;
    uint32_t width, height;
};

std::vector<Level> chainLevels(uint32_t width, uint32_t height, uint32_t colorNum) {
    std::vector<Level> levels;
    size_t offset = 0;
    for (uint32_t w = width, h = height; w > 0 && h > 0; w >>= 1, h >>= 1) {
        levels.push_back({offset, w, h});
        offset += size_t(w) * h * colorNum;
    }
    return levels;
}

// One pixel of a level := the rounded-down mean of the 2 x 2 block at (2x, 2y) of the level
// above; reads stay inside that level.
void averageBlock(std::vector<uint8_t> &bytes, const Level &src, const Level &dst, uint32_t x,
                  uint32_t y, size_t c) {
    uint32_t x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
    uint32_t y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
    const uint8_t *a = &bytes[src.offset + (size_t(y0) * src.width + x0) * c];
    const uint8_t *b = &bytes[src.offset + (size_t(y0) * src.width + x1) * c];
    const uint8_t *d = &bytes[src.offset + (size_t(y1) * src.width + x0) * c];
    const uint8_t *e = &bytes[src.offset + (size_t(y1) * src.width + x1) * c];
    uint8_t *out = &bytes[dst.offset + (size_t(y) * dst.width + x) * c];
    for (size_t k = 0; k < c; ++k)
        out[k] = uint8_t((a[k] + b[k] + d[k] + e[k]) / 4);
}

// The picture's last column and row repeated once into the padding of its level: a texel sampled
// at the picture's edge mixes with its own colour, not with the padding's black.
void extendEdges(std::vector<uint8_t> &bytes, const Level &level, uint32_t cols, uint32_t rows,
                 size_t c) {
    cols = std::min(cols, level.width);
    rows = std::min(rows, level.height);
    if (cols == 0 || rows == 0)
        return;
    auto at = [&](uint32_t x, uint32_t y) {
        return &bytes[level.offset + (size_t(y) * level.width + x) * c];
    };
    // Columns go first so that the row copy below also carries the padded corner. With a 3 x 2
    // picture in a 4 x 4 level, column 3 of rows 0 and 1 is filled, then row 2 receives four
    // pixels.
    if (cols < level.width)
        for (uint32_t y = 0; y < rows; ++y)
            std::copy_n(at(cols - 1, y), c, at(cols, y));
    if (rows < level.height)
        std::copy_n(at(0, rows - 1), std::min(cols + 1, level.width) * c, at(0, rows));
}

} // namespace

void TImage::fastCalcLods(uint32_t aWidth, uint32_t aHeight) {
    mBytes.resize(chainSize(mWidth, mHeight, mColorNum));
    std::vector<Level> levels = chainLevels(mWidth, mHeight, mColorNum);
    if (!levels.empty())
        extendEdges(mBytes, levels[0], aWidth, aHeight, mColorNum);
    for (size_t i = 1; i < levels.size(); ++i) {
        // A side never drops below 1, so a thin picture still reaches the small levels: 5 x 3
        // gives 2 x 1, then 1 x 1.
        aWidth = std::max(1u, aWidth / 2);
        aHeight = std::max(1u, aHeight / 2);
        uint32_t rows = std::min(aHeight, levels[i].height);
        uint32_t cols = std::min(aWidth, levels[i].width);
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < cols; ++x)
                averageBlock(mBytes, levels[i - 1], levels[i], x, y, mColorNum);
        extendEdges(mBytes, levels[i], cols, rows, mColorNum);
    }
}

void TImage::fastVideoCalcLods(uint32_t aWidth, uint32_t aHeight) {
    mBytes.resize(chainSize(mWidth, mHeight, mColorNum));
    std::vector<Level> levels = chainLevels(mWidth, mHeight, mColorNum);
    if (!levels.empty())
        extendEdges(mBytes, levels[0], aWidth, aHeight, mColorNum);
    for (size_t i = 1; i < levels.size(); ++i) {
        // Rounding up keeps an odd last column or row. A picture 5 wide in a level 8 wide gives 3
        // columns, the third averaging column 4 with column 5, which extendEdges has filled with a
        // copy of column 4; so a level's edges must be extended before the next level is computed.
        uint32_t rows = std::min((aHeight + 1) / 2, levels[i].height);
        uint32_t cols = std::min((aWidth + 1) / 2, levels[i].width);
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < cols; ++x)
                averageBlock(mBytes, levels[i - 1], levels[i], x, y, mColorNum);
        extendEdges(mBytes, levels[i], cols, rows, mColorNum);
        aWidth = std::max(1u, aWidth / 2);
        aHeight = std::max(1u, aHeight / 2);
    }
}

namespace {

void put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

void TImage::saveAsBMP(const std::string &FileName, uint32_t x, uint32_t y, uint32_t w,
                       uint32_t h) const {
    // The sums are taken in 64 bits because x + w could wrap in 32 and pass the test. The byte
    // count covers level 0 only, so an image without its lower levels can be saved.
    if (w == 0 || h == 0 || uint64_t(x) + w > mWidth || uint64_t(y) + h > mHeight ||
        mBytes.size() < size_t(mWidth) * mHeight * mColorNum)
        throw std::runtime_error("Cannot save " + FileName + ": the region lies outside the image");
    const uint32_t bits = mColorNum == 1 ? 8 : mColorNum == 4 ? 32 : 24;
    const uint32_t outBytes = bits / 8;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, so the
    // stride is 16.
    const uint32_t stride = (w * outBytes + 3) & ~3u;
    const uint32_t palette = bits == 8 ? 256 * 4 : 0;
    const uint32_t headers = 14 + 40 + palette;
    std::vector<uint8_t> out;
    out.reserve(headers + size_t(stride) * h);
    out.push_back('B');
    out.push_back('M');
    put32(out, headers + stride * h);
    put32(out, 0);
    put32(out, headers);
    put32(out, 40);
    put32(out, w);
    put32(out, h); // bottom-up rows: image row 0 is written first, as the bottom row
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);
    put32(out, stride * h);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, bits == 8 ? 256 : 0);
    put32(out, 0);
    // Grey palette: the multiplication repeats i in blue, green and red and leaves the fourth byte
    // 0, so pixel value 128 shows as 0x808080.
    for (uint32_t i = 0; i < palette / 4; ++i)
        put32(out, i * 0x010101u);
    for (uint32_t row = 0; row < h; ++row) {
        const uint8_t *src = &mBytes[((size_t(y) + row) * mWidth + x) * mColorNum];
        size_t start = out.size();
        for (uint32_t col = 0; col < w; ++col)
            for (uint32_t k = 0; k < outBytes; ++k)
                out.push_back(k < mColorNum ? src[size_t(col) * mColorNum + k] : 0);
        out.resize(start + stride, 0);
    }
    // The file is opened only once all bytes are ready, so a rejected region leaves an existing
    // file untouched.
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    if (!file)
        throw std::runtime_error("Cannot write " + FileName);
}

void TImage::saveAsBMP(const std::string &FileName, uint32_t w, uint32_t h) const {
    saveAsBMP(FileName, 0, 0, w, h);
}

// Takes the row before the column. Positions outside the picture or past the end of the buffer
// read as 0, which isBlack counts as black.
int TImageWithGradient::getBlackAndWhiteValue(int aY, int aX) const {
    if (aX < 0 || aY < 0 || uint32_t(aX) >= mWidth || uint32_t(aY) >= mHeight)
        return 0;
    const size_t at = (size_t(aY) * mWidth + uint32_t(aX)) * mColorNum;
    if (at + mColorNum > mBytes.size())
        return 0;
    if (mColorNum == 1)
        return mBytes[at];
    if (mColorNum >= 3)
        return Trunc(0.3 * mBytes[at] + 0.59 * mBytes[at + 1] + 0.11 * mBytes[at + 2]);
    return 0;
}

// Puts each inner pixel in exactly one of the three lists; border pixels go in none, as they lack
// a full 3 x 3 neighbourhood. Positions are packed with mWidth, so this must run again after the
// size or the pixels change.
void TImageWithGradient::analize(double aMinLength) {
    mGradientPositions.clear();
    mWhitePositions.clear();
    mBlackPositions.clear();
    mGradients.assign(size_t(mWidth) * mHeight, TVector2{});
    auto v = [this](int x, int y) { return double(getBlackAndWhiteValue(y, x)); };
    // The signed cast matters: a height of 0 or 1 makes the bound negative and the loop is
    // skipped, where unsigned arithmetic would wrap.
    for (int y = 1; y <= int(mHeight) - 2; ++y) {
        for (int x = 1; x <= int(mWidth) - 2; ++x) {
            // Scharr weights, taken left minus right and top minus bottom, so the direction points
            // from bright to dark. A straight edge with 255 on the left and 0 on the right gives
            // gx = 16 * 255 = 4080 and gy = 0; aMinLength is measured on this scale.
            double gx = 3 * v(x - 1, y - 1) + 10 * v(x - 1, y) + 3 * v(x - 1, y + 1) -
                        3 * v(x + 1, y - 1) - 10 * v(x + 1, y) - 3 * v(x + 1, y + 1);
            double gy = 3 * v(x - 1, y - 1) + 10 * v(x, y - 1) + 3 * v(x + 1, y - 1) -
                        3 * v(x - 1, y + 1) - 10 * v(x, y + 1) - 3 * v(x + 1, y + 1);
            double m = std::sqrt(gx * gx + gy * gy);
            uint32_t position = uint32_t(y) * mWidth + uint32_t(x);
            // The test for m > 0 keeps flat areas out of the division even when aMinLength is 0.
            if (m >= aMinLength && m > 0) {
                mGradients[position] = {float(gx / m), float(gy / m)};
                mGradientPositions.push_back(position);
            } else if (v(x, y) >= 128) {
                mWhitePositions.push_back(position);
            } else {
                mBlackPositions.push_back(position);
            }
        }
    }
}

bool TImageWithGradient::getGradient(int aX, int aY, TVector2 &outGradient) const {
    if (aX < 1 || aY < 1 || aX > int(mWidth) - 2 || aY > int(mHeight) - 2)
        return false;
    const TVector2 &g = mGradients[size_t(aY) * mWidth + uint32_t(aX)];
    if (!(g.x > 0 && g.y > 0))
        return false;
    outGradient = g;
    return true;
}

namespace {

bool pickRandom(const std::vector<uint32_t> &list, uint32_t width, int &outX, int &outY,
                uint32_t *position = nullptr) {
    if (list.empty() || width == 0)
        return false;
    uint32_t p = list[size_t(Random(int(std::min<size_t>(list.size(), 0x7FFFFFFF))))];
    // Undoes y * width + x: position 23 at width 10 is x 3, y 2.
    outX = int(p % width);
    outY = int(p / width);
    if (position)
        *position = p;
    return true;
}

} // namespace

TVector2 TImageWithGradient::getRandomGradient(int &outX, int &outY) const {
    uint32_t position = 0;
    // Without edge pixels the result is a zero vector and outX and outY keep their values; stored
    // gradients have length 1, so a caller can tell the two apart.
    if (!pickRandom(mGradientPositions, mWidth, outX, outY, &position))
        return {};
    return mGradients[position];
}

bool TImageWithGradient::getRandomWhitePos(int &outX, int &outY) const {
    return pickRandom(mWhitePositions, mWidth, outX, outY);
}

bool TImageWithGradient::getRandomBlackPos(int &outX, int &outY) const {
    return pickRandom(mBlackPositions, mWidth, outX, outY);
}
