// PNG through libpng's simplified interface, which reports errors as values instead of jumps.

#include <cstring>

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

TBitmap32 decodePng(std::span<const uint8_t> data, const std::string &fileName,
                    const DecodeOptions &options) {
    PngImage png;
    beginRead(png, data, fileName);
    const int w = static_cast<int>(std::min<png_uint_32>(png.image.width, INT32_MAX));
    const int h = static_cast<int>(std::min<png_uint_32>(png.image.height, INT32_MAX));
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
