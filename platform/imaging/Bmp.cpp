// Windows bitmaps, read and written by our own code: 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed or with bit fields. Run-length compressed files are refused.

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging {

using namespace detail;

namespace {

// readHeader accepts these compression values and refuses the rest.
constexpr uint32_t biRgb = 0, biBitfields = 3, biAlphaBitfields = 6;
constexpr size_t fileHeaderSize = 14;

// Neither this nor le16 checks bounds, so callers compare the data size with the offset first. The
// top byte is cast before its shift because it would otherwise be a signed int, and a byte of 0x80
// or more would run into the sign bit.
uint32_t le32(std::span<const uint8_t> d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}
uint16_t le16(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

// One colour channel held in a bit field of a 16- or 32-bit pixel.
struct Channel {
    // A mask of 0 means the channel is absent. Otherwise shift is the position of the lowest set
    // bit and max the value of a full channel: 0x7C00 gives shift 10 and max 31.
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m)
            return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    // Scales the field to 0..255: with max 31 a stored 16 becomes 16 * 255 / 31 = 131. An absent
    // channel reads as 255, so that a missing alpha mask means opaque; the early return also
    // avoids dividing by a max of 0.
    int get(uint32_t pixel) const {
        if (!mask)
            return 255;
        return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
    }
};

struct BmpHeader {
    uint32_t dataOffset = 0, headerSize = 0, compression = biRgb, colorsUsed = 0;
    int width = 0, height = 0; // height as stored: negative means top-down
    int bits = 0;
    Channel red, green, blue, alpha;
    size_t paletteOffset = 0;
    int paletteEntrySize = 4;
};

// Once this returns, the depth is one of the listed ones, the width is at least 1 and the height
// can be negated. The palette and the pixel data are not yet compared with the file size;
// readPalette and decodeBmp do that.
BmpHeader readHeader(std::span<const uint8_t> d, const std::string &fileName) {
    // 26 bytes hold the 12-byte header whole, which covers the fields read before the next size
    // check.
    if (d.size() < fileHeaderSize + 12)
        corrupt(fileName, "Truncated BMP header");
    BmpHeader h;
    h.dataOffset = le32(d, 10);
    h.headerSize = le32(d, 14);
    if (h.headerSize == 12) { // the old OS/2 header
        h.width = le16(d, 18);
        h.height = static_cast<int16_t>(le16(d, 20));
        h.bits = le16(d, 24);
        h.paletteEntrySize = 3;
    } else {
        if (h.headerSize < 40 || d.size() < fileHeaderSize + h.headerSize)
            corrupt(fileName, "Truncated or unknown BMP header");
        h.width = static_cast<int32_t>(le32(d, 18));
        h.height = static_cast<int32_t>(le32(d, 22));
        h.bits = le16(d, 28);
        h.compression = le32(d, 30);
        h.colorsUsed = le32(d, 46);
    }
    h.paletteOffset = fileHeaderSize + h.headerSize;
    if (h.compression == biBitfields || h.compression == biAlphaBitfields) {
        // Masks follow a 40-byte header, and sit inside the longer ones at the same place.
        const size_t masks = fileHeaderSize + 40;
        const size_t count = h.compression == biAlphaBitfields ? 4 : 3;
        if (d.size() < masks + 4 * count)
            corrupt(fileName, "Truncated BMP colour masks");
        h.red = Channel(le32(d, masks));
        h.green = Channel(le32(d, masks + 4));
        h.blue = Channel(le32(d, masks + 8));
        // Headers of 56 bytes or more have room for a fourth mask, and the size check above
        // already covers it: 14 + 56 = 54 + 16. A shorter header with three masks leaves alpha
        // absent, hence opaque.
        if (count == 4 || h.headerSize >= 56)
            h.alpha = Channel(le32(d, masks + 12));
        // With the 40-byte header the masks lie between header and palette and push the palette
        // back by 12 or 16 bytes. In longer headers they are already counted in headerSize.
        if (h.headerSize == 40)
            h.paletteOffset += 4 * count;
    } else if (h.compression != biRgb) {
        corrupt(fileName, "Unsupported BMP compression " + std::to_string(h.compression));
    } else if (h.bits == 16) {
        // 16 bits without masks means 5 bits per channel; the top bit is ignored.
        h.red = Channel(0x7C00);
        h.green = Channel(0x03E0);
        h.blue = Channel(0x001F);
    }
    static constexpr int validBits[] = {1, 4, 8, 16, 24, 32};
    // The depth must be known before readPalette shifts by it and decodeBmp divides by it.
    if (std::find(std::begin(validBits), std::end(validBits), h.bits) == std::end(validBits))
        corrupt(fileName, "Unsupported BMP depth of " + std::to_string(h.bits) + " bits");
    if (h.compression != biRgb && h.bits != 16 && h.bits != 32)
        corrupt(fileName, "BMP colour masks on a depth of " + std::to_string(h.bits) + " bits");
    // A height of 0 would be a division by zero in decodeBmp, and INT32_MIN has no positive
    // counterpart in an int.
    if (h.width < 1 || h.height == 0 || h.height == INT32_MIN)
        corrupt(fileName, "BMP without pixels");
    return h;
}

// The result has 1 << bits entries even when the file stores fewer, so an index taken from the
// pixels is in range; colours the file lacks are black.
std::vector<TColor32> readPalette(std::span<const uint8_t> d, const BmpHeader &h,
                                  const std::string &fileName) {
    const size_t maxEntries = size_t{1} << h.bits;
    size_t entries = h.colorsUsed ? std::min<size_t>(h.colorsUsed, maxEntries) : maxEntries;
    const size_t entrySize = static_cast<size_t>(h.paletteEntrySize);
    // Writers that leave the count at 0 may still store fewer entries: the pixels tell.
    if (h.dataOffset > h.paletteOffset)
        entries = std::min(entries, (h.dataOffset - h.paletteOffset) / entrySize);
    if (h.paletteOffset + entries * entrySize > d.size())
        corrupt(fileName, "Truncated BMP palette");
    std::vector<TColor32> palette(maxEntries, Color32(0, 0, 0));
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = h.paletteOffset + i * entrySize;
        // Entries are stored blue, green, red; a fourth byte, if there is one, is ignored.
        palette[i] = Color32(d[at + 2], d[at + 1], d[at]);
    }
    return palette;
}

void putLittleEndian(std::vector<uint8_t> &out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

namespace detail {

ImageInfo probeBmp(std::span<const uint8_t> data, const std::string &fileName) {
    const BmpHeader h = readHeader(data, fileName);
    ImageInfo info;
    info.width = h.width;
    info.height = h.height < 0 ? -h.height : h.height;
    info.bitsPerPixel = h.bits;
    // Judged by the mask alone. A 32-bit file without masks reports no alpha here, though
    // decodeBmp may find some in its pixels.
    info.hasAlpha = h.alpha.mask != 0;
    return info;
}

TBitmap32 decodeBmp(std::span<const uint8_t> d, const std::string &fileName,
                    const DecodeOptions &options) {
    const BmpHeader h = readHeader(d, fileName);
    const bool topDown = h.height < 0;
    const int height = topDown ? -h.height : h.height;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes, 9 of them used.
    const size_t stride = (static_cast<size_t>(h.width) * h.bits + 31) / 32 * 4;
    // Divided rather than multiplied: the claimed size is not yet known to be sane.
    if (h.dataOffset > d.size() || stride > (d.size() - h.dataOffset) / static_cast<size_t>(height))
        corrupt(fileName, "Truncated BMP pixel data");
    // Allocated only after the size check above, so a short file claiming a huge picture is
    // refused first.
    TBitmap32 bitmap = makeBitmap(h.width, height, fileName, options);
    const std::vector<TColor32> palette =
        h.bits <= 8 ? readPalette(d, h, fileName) : std::vector<TColor32>{};
    // 32 bits without masks: the fourth byte is alpha only when some pixel uses it.
    bool plainAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored from the bottom up unless the height was negative, so row 0 of the
        // bitmap is then the last one in the file.
        const uint8_t *row = d.data() + h.dataOffset + stride * (topDown ? y : height - 1 - y);
        TColor32 *out = bitmap.ScanLine(y);
        for (int x = 0; x < h.width; ++x) {
            switch (h.bits) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / h.bits;
                // The leftmost pixel sits in the highest bits: with 4 bits, x = 0 gives a shift of
                // 4 and x = 1 a shift of 0.
                const int shift = 8 - h.bits * (x % perByte + 1);
                const int index = (row[x / perByte] >> shift) & ((1 << h.bits) - 1);
                out[x] = palette[static_cast<size_t>(index)];
                break;
            }
            case 24:
                out[x] = Color32(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            default: {
                const uint32_t p = h.bits == 16 ? le16({row, stride}, static_cast<size_t>(x) * 2)
                                                : le32({row, stride}, static_cast<size_t>(x) * 4);
                if (h.bits == 32 && h.compression == biRgb) {
                    // The stored word is taken over as it is, fourth byte included; whether that
                    // byte counts as alpha is settled after the last row.
                    out[x] = p;
                    plainAlpha = plainAlpha || (p >> 24) != 0;
                } else {
                    out[x] = Color32(h.red.get(p), h.green.get(p), h.blue.get(p), h.alpha.get(p));
                }
            }
            }
        }
    }
    // With the fourth byte 0 in every pixel the picture would be wholly transparent, so it is made
    // opaque instead.
    if (h.bits == 32 && h.compression == biRgb && !plainAlpha)
        bitmap.ResetAlpha(255);
    return bitmap;
}

} // namespace detail

std::vector<uint8_t> encodeBmp(const TBitmap32 &bitmap, int dpi) {
    if (bitmap.Empty())
        fail(ImageError::WriteFailed, {}, "An empty picture cannot be written as BMP");
    // Opaque pictures as 24 bits; others as 32 bits with an alpha mask in a version 4 header.
    const bool alpha = bitmap.HasTransparency();
    const uint32_t infoSize = alpha ? 108 : 40;
    const int bits = alpha ? 32 : 24;
    // At 32 bits this is exactly 4 bytes per pixel with no padding, which lets the alpha branch
    // below copy the bitmap in one piece.
    const size_t stride = (static_cast<size_t>(bitmap.Width()) * bits + 31) / 32 * 4;
    const size_t imageSize = stride * bitmap.Height();
    const uint32_t offset = static_cast<uint32_t>(fileHeaderSize) + infoSize;
    // Converts dots per inch to pixels per metre: 96 gives 960000 / 254 = 3779. A dpi of 0 or less
    // falls back to 2835.
    const uint32_t perMetre = dpi > 0 ? static_cast<uint32_t>(dpi * 10000LL / 254) : 2835;
    std::vector<uint8_t> out;
    out.reserve(offset + imageSize);
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(out, static_cast<uint32_t>(offset + imageSize), 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, offset, 4);
    putLittleEndian(out, infoSize, 4);
    putLittleEndian(out, static_cast<uint32_t>(bitmap.Width()), 4);
    putLittleEndian(out, static_cast<uint32_t>(-bitmap.Height()), 4); // top-down rows
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, static_cast<uint32_t>(bits), 2);
    putLittleEndian(out, alpha ? biBitfields : biRgb, 4);
    putLittleEndian(out, static_cast<uint32_t>(imageSize), 4);
    putLittleEndian(out, perMetre, 4);
    putLittleEndian(out, perMetre, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, 0, 4);
    if (alpha) {
        // Red, green, blue, alpha, in the order readHeader reads them. They must match the layout
        // of the pixel words copied below.
        for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            putLittleEndian(out, mask, 4);
        putLittleEndian(out, 0x73524742, 4); // "sRGB" colour space
        // Masks, colour space and these bytes make 16 + 4 + 48 = 68, which takes the header from
        // 40 to the 108 announced in infoSize.
        out.resize(out.size() + 48, 0);      // end points and gamma, unused for sRGB
    }
    if (alpha) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(bitmap.Bits());
        out.insert(out.end(), bytes, bytes + imageSize);
    } else {
        // The padded stride is passed on so that the rows fill the imageSize already written in
        // the header.
        const std::vector<uint8_t> rows = bitmap.SaveTo24(bo24BGR, static_cast<int>(stride));
        out.insert(out.end(), rows.begin(), rows.end());
    }
    return out;
}

} // namespace platform::imaging
