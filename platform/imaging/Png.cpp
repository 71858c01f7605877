// PNG through libpng's simplified interface, which reports errors as values instead of jumps.

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging {

using namespace detail;

namespace {

// Frees what libpng holds for an image, on every way out.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage &) = delete;
    PngImage &operator=(const PngImage &) = delete;
    std::string message() const { return image.message; }
};

void beginRead(PngImage &png, std::span<const uint8_t> data, const std::string &fileName) {
    if (!png_image_begin_read_from_memory(&png.image, data.data(), data.size()))
        corrupt(fileName, "Invalid PNG data: " + png.message());
}

int channelsOfColourType(int colourType) {
    switch (colourType) {
    case 0: // grey
    case 3: // palette
        return 1;
    case 4: // grey and alpha
        return 2;
    case 2: // RGB
        return 3;
    default: // RGBA
        return 4;
    }
}

void putBigEndian32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// A pHYs chunk right after the header chunk (IHDR always ends at byte 33).
void insertResolution(std::vector<uint8_t> &png, int dpi) {
    if (dpi <= 0 || png.size() < 33)
        return;
    const auto perMetre = static_cast<uint32_t>(dpi * 10000LL / 254);
    std::vector<uint8_t> chunk;
    putBigEndian32(chunk, 9);
    for (char c : {'p', 'H', 'Y', 's'})
        chunk.push_back(static_cast<uint8_t>(c));
    putBigEndian32(chunk, perMetre);
    putBigEndian32(chunk, perMetre);
    chunk.push_back(1); // unit: metre
    const uLong crc = crc32(0, chunk.data() + 4, 13);
    putBigEndian32(chunk, static_cast<uint32_t>(crc));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
}

// Averages blocks of factor x factor pixels of rows handed over top to bottom into a bitmap
// 1 / factor of the size: a large picture is shrunk without ever being whole in memory. Colours
// are weighted by their alpha, so transparent pixels lend the block none of their colour. Every
// pixel of the picture passes through addRow, so it sums a block's pixels of a row in locals and
// touches the block's sums once; a block of 8 x 8 sums to at most 64 x 255 x 255, within 32 bits.
class BlockShrinker {
public:
    BlockShrinker(TBitmap32 &out, int factor)
        : mOut(out), mFactor(factor), mSums(size_t(out.Width()) * 5) {}

    void addRow(const uint8_t *bgra, int width, int y) {
        uint32_t *sum = mSums.data();
        for (int x = 0; x < width; x += mFactor, sum += 5) {
            const int pixels = std::min(mFactor, width - x);
            uint32_t blue = 0, green = 0, red = 0, alpha = 0;
            for (const uint8_t *p = bgra + size_t(x) * 4, *end = p + size_t(pixels) * 4; p != end;
                 p += 4) {
                TColor32 c; // BGRA bytes are TColor32 in memory
                std::memcpy(&c, p, sizeof c);
                const uint32_t a = uint32_t(AlphaComponent(c));
                blue += uint32_t(BlueComponent(c)) * a;
                green += uint32_t(GreenComponent(c)) * a;
                red += uint32_t(RedComponent(c)) * a;
                alpha += a;
            }
            sum[0] += blue;
            sum[1] += green;
            sum[2] += red;
            sum[3] += alpha;
            sum[4] += uint32_t(pixels);
        }
        if ((y + 1) % mFactor == 0)
            flush(y / mFactor);
    }
    // The last block row when the height is not a multiple of the factor.
    void finish(int height) {
        if (height % mFactor != 0)
            flush(height / mFactor);
    }

private:
    void flush(int outY) {
        if (outY >= mOut.Height())
            return;
        TColor32 *row = mOut.ScanLine(outY);
        uint32_t *sum = mSums.data();
        for (int x = 0; x < mOut.Width(); ++x, sum += 5) {
            const uint32_t alpha = sum[3], count = std::max<uint32_t>(sum[4], 1);
            const auto channel = [&](int c) {
                return alpha == 0 ? 0 : static_cast<uint8_t>((sum[c] + alpha / 2) / alpha);
            };
            row[x] = Color32(channel(2), channel(1), channel(0),
                             static_cast<uint8_t>((alpha + count / 2) / count));
        }
        std::fill(mSums.begin(), mSums.end(), 0);
    }

    TBitmap32 &mOut;
    int mFactor;
    std::vector<uint32_t> mSums; // blue, green, red weighted by alpha; alpha; pixels
};

// libpng's own reader, row by row; its errors jump back to the one setjmp in readRows.
struct PngRowReader {
    std::span<const uint8_t> data;
    size_t at = 0;
    std::string error;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t> row;
    ~PngRowReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto *reader = static_cast<PngRowReader *>(png_get_io_ptr(png));
    if (count > reader->data.size() - reader->at)
        png_error(png, "Read past the end of the data");
    std::memcpy(out, reader->data.data() + reader->at, count);
    reader->at += count;
}

void onPngError(png_structp png, png_const_charp message) {
    static_cast<PngRowReader *>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Every row as 8-bit BGRA to the shrinker; false with reader.error on damaged data. Interlaced
// pictures come whole in their last pass, so their rows are read into one picture first.
bool readRows(PngRowReader &reader, BlockShrinker &shrinker) {
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_set_read_fn(reader.png, &reader, readFromMemory);
    png_read_info(reader.png, reader.info);
    png_set_expand(reader.png);
    png_set_strip_16(reader.png);
    png_set_gray_to_rgb(reader.png);
    png_set_bgr(reader.png);
    png_set_filler(reader.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    const size_t stride = size_t(width) * 4;
    if (passes > 1) {
        reader.row.assign(stride * height, 0);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(reader.png, reader.row.data() + stride * y, nullptr);
        for (png_uint_32 y = 0; y < height; ++y)
            shrinker.addRow(reader.row.data() + stride * y, int(width), int(y));
    } else {
        reader.row.assign(stride, 0);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(reader.png, reader.row.data(), nullptr);
            shrinker.addRow(reader.row.data(), int(width), int(y));
        }
    }
    shrinker.finish(int(height));
    return true;
}

// Decodes into out, a factor times smaller than the picture (rounded up).
void decodeShrunkPng(std::span<const uint8_t> data, const std::string &fileName, TBitmap32 &out,
                     int factor) {
    PngRowReader reader;
    reader.data = data;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onPngError, onPngWarning);
    if (reader.png)
        reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info)
        fail(ImageError::TooLarge, fileName, "The PNG reader cannot be made");
    BlockShrinker shrinker(out, factor);
    if (!readRows(reader, shrinker))
        corrupt(fileName, "Invalid PNG data: " + reader.error);
}

} // namespace

namespace detail {

ImageInfo probePng(std::span<const uint8_t> data, const std::string &fileName) {
    PngImage png;
    beginRead(png, data, fileName);
    ImageInfo info;
    info.width = static_cast<int>(std::min<png_uint_32>(png.image.width, INT32_MAX));
    info.height = static_cast<int>(std::min<png_uint_32>(png.image.height, INT32_MAX));
    info.hasAlpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Bit depth and colour type sit at fixed places in the header chunk.
    info.bitsPerPixel = data[24] * channelsOfColourType(data[25]);
    return info;
}

DecodedSize scaledPngSize(int width, int height, const DecodeOptions &options) {
    // The budget refuses a PNG rather than shrinking it: only the wanted size scales it down.
    DecodeOptions scaling = options;
    scaling.maxPixels = std::numeric_limits<int64_t>::max();
    return scaledJpegSize(width, height, scaling);
}

TBitmap32 decodePng(std::span<const uint8_t> data, const std::string &fileName,
                    const DecodeOptions &options) {
    PngImage png;
    beginRead(png, data, fileName);
    const int w = static_cast<int>(std::min<png_uint_32>(png.image.width, INT32_MAX));
    const int h = static_cast<int>(std::min<png_uint_32>(png.image.height, INT32_MAX));
    checkClaimedSize(w, h, fileName);
    const DecodedSize scaled = scaledPngSize(w, h, options);
    for (int factor : {8, 4, 2})
        if (scaled.width == (w + factor - 1) / factor &&
            scaled.height == (h + factor - 1) / factor) {
            TBitmap32 bitmap = makeBitmap(scaled.width, scaled.height, fileName, options);
            decodeShrunkPng(data, fileName, bitmap, factor);
            return bitmap;
        }
    TBitmap32 bitmap = makeBitmap(w, h, fileName, options);
    // BGRA bytes are TColor32 in memory, with straight alpha.
    png.image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png.image, nullptr, bitmap.Bits(), 0, nullptr))
        corrupt(fileName, "Invalid PNG data: " + png.message());
    return bitmap;
}

} // namespace detail

std::vector<uint8_t> encodePng(const TBitmap32 &bitmap, int dpi) {
    if (bitmap.Empty())
        fail(ImageError::WriteFailed, {}, "An empty picture cannot be written as PNG");
    PngImage png;
    png.image.width = static_cast<png_uint_32>(bitmap.Width());
    png.image.height = static_cast<png_uint_32>(bitmap.Height());
    // Opaque pictures are written without an alpha channel.
    std::vector<uint8_t> rgb;
    const void *pixels = bitmap.Bits();
    if (bitmap.HasTransparency()) {
        png.image.format = PNG_FORMAT_BGRA;
    } else {
        png.image.format = PNG_FORMAT_BGR;
        rgb = bitmap.SaveTo24(bo24BGR);
        pixels = rgb.data();
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, pixels, 0, nullptr))
        fail(ImageError::WriteFailed, {}, "PNG encoding: " + png.message());
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png.image, bytes.data(), &size, 0, pixels, 0, nullptr))
        fail(ImageError::WriteFailed, {}, "PNG encoding: " + png.message());
    bytes.resize(size);
    insertResolution(bytes, dpi);
    return bytes;
}

} // namespace platform::imaging
