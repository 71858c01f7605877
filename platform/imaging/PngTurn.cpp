// Turning a PNG without losing what the file says beyond its 8-bit pixels: the chunks that stay
// true after a turn are carried over, and a file with more than that is refused.

#include <algorithm>
#include <cstring>
#include <string_view>

#include <zlib.h>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging {

using namespace detail;

namespace {

// Turns a PNG by decoding it, rotating the bitmap, encoding it again and splicing chunks of the
// original into the new file. turnPng lists the chunks of the original and refuses the file before
// decoding if one of them would be lost or become false. The output is then put together from the
// new header, the carried chunks and the rest of the new file. Chunks are held as offsets, so each
// list is only meaningful with the buffer it was made from.
constexpr std::string_view pngSignature("\x89PNG\r\n\x1A\n", 8);

struct Chunk {
    std::string type;
    size_t begin = 0, end = 0; // the whole chunk: length, type, data and CRC
    size_t data() const { return begin + 8; }
};

// Walks the chunks in file order without checking their CRCs. IEND ends the list, so bytes after
// it are not carried into a turned file.
std::vector<Chunk> chunksOf(std::span<const uint8_t> png, const std::string &fileName) {
    if (png.size() < pngSignature.size() ||
        std::memcmp(png.data(), pngSignature.data(), pngSignature.size()) != 0)
        corrupt(fileName, "Invalid PNG data: no signature");
    std::vector<Chunk> chunks;
    size_t pos = pngSignature.size();
    // 12 bytes are the smallest chunk: length, type and CRC around no data. This also keeps the
    // subtraction below from wrapping.
    while (pos + 12 <= png.size()) {
        const size_t length = (size_t{png[pos]} << 24) | (size_t{png[pos + 1]} << 16) |
                              (size_t{png[pos + 2]} << 8) | png[pos + 3];
        if (length > png.size() - pos - 12)
            corrupt(fileName, "Invalid PNG data: a chunk runs past the end");
        chunks.push_back({std::string(reinterpret_cast<const char *>(&png[pos + 4]), 4), pos,
                          pos + 12 + length});
        pos += 12 + length;
        if (chunks.back().type == "IEND")
            break;
    }
    return chunks;
}

bool isOneOf(const std::string &type, std::initializer_list<std::string_view> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Chunks that describe the picture as a whole and stay true after a turn.
bool carriedOver(const std::string &type) {
    return isOneOf(type, {"tEXt", "zTXt", "iTXt", "iCCP", "sRGB", "gAMA", "cHRM", "pHYs"});
}
bool isColourSpace(const std::string &type) {
    return isOneOf(type, {"iCCP", "sRGB", "gAMA", "cHRM"});
}
// Chunks whose content the decoded 32-bit pixels hold, or that a rewrite makes stale.
bool foldedOrStale(const std::string &type) {
    return isOneOf(
        type, {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "bKGD", "sBIT", "hIST", "sPLT", "tIME"});
}

void refuse(const std::string &fileName, const std::string &why) {
    fail(ImageError::WriteFailed, fileName, "The picture is not turned: " + why);
}

// The pixel sizes of a quarter-turned picture swap their sides.
std::vector<uint8_t> turnedResolution(std::span<const uint8_t> png, const Chunk &pHYs) {
    std::vector<uint8_t> chunk(png.begin() + pHYs.begin, png.begin() + pHYs.end);
    // A pHYs chunk holds 9 bytes of data; one of another size is passed on untouched, as the fixed
    // offsets below would not fit it.
    if (chunk.size() != 12 + 9)
        return chunk;
    // Bytes 8 to 11 are the horizontal density and 12 to 15 the vertical one: 3780 x 7560 becomes
    // 7560 x 3780. The unit at 16 stays.
    std::swap_ranges(chunk.begin() + 8, chunk.begin() + 12, chunk.begin() + 12);
    // The CRC covers type and data, 4 + 9 = 13 bytes, and is stored big-endian at 17 to 20.
    // Without a new one, readers would find the swapped chunk damaged.
    const uLong crc = crc32(0, chunk.data() + 4, 13);
    for (int i = 0; i < 4; ++i)
        chunk[17 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return chunk;
}

// Codes 6 and 8 swap width and height; turnPng tests for the same two when it decides whether to
// swap the densities.
void turnBitmap(TBitmap32 &bitmap, int turnCode, const std::string &fileName) {
    switch (turnCode) {
    case 6:
        bitmap.Rotate90();
        return;
    case 3:
    case 7:
        bitmap.Rotate180();
        return;
    case 8:
        bitmap.Rotate270();
        return;
    default:
        fail(ImageError::WriteFailed, fileName, "Unknown turn code " + std::to_string(turnCode));
    }
}

} // namespace

std::vector<uint8_t> turnPng(std::span<const uint8_t> png, int turnCode,
                             const std::string &fileName) {
    const std::vector<Chunk> original = chunksOf(png, fileName);
    // 25 is 12 plus the 13 data bytes of IHDR, which makes the bit depth read below certain to be
    // in range.
    if (original.empty() || original.front().type != "IHDR" ||
        original.front().end - original.front().begin != 25)
        corrupt(fileName, "Invalid PNG data: no header chunk");
    // The bit depth follows the width and height, 4 bytes each.
    if (png[original.front().data() + 8] > 8)
        refuse(fileName, "its 16-bit samples would be written with 8 bits");
    bool colourSpace = false;
    for (const Chunk &c : original) {
        if (c.type == "eXIf")
            refuse(fileName, "its EXIF data would no longer match it");
        if (!carriedOver(c.type) && !foldedOrStale(c.type))
            refuse(fileName, "its \"" + c.type + "\" data would be lost");
        colourSpace = colourSpace || isColourSpace(c.type);
    }
    TBitmap32 bitmap = decodeMemory(png, fileName).bitmap;
    turnBitmap(bitmap, turnCode, fileName);
    const std::vector<uint8_t> encoded = encodePng(bitmap);
    const std::vector<Chunk> fresh = chunksOf(encoded, fileName);

    // Ends count from the start of the file, so this copies the signature along with the new
    // header.
    std::vector<uint8_t> out(encoded.begin(), encoded.begin() + fresh.front().end);
    const bool quarter = turnCode == 6 || turnCode == 8;
    // Carried chunks go right after the header because PNG wants colour space and density ahead of
    // the palette and pixel data. Text that followed the pixels moves forward, which PNG allows.
    for (const Chunk &c : original) {
        if (!carriedOver(c.type))
            continue;
        if (c.type == "pHYs" && quarter) {
            const std::vector<uint8_t> turned = turnedResolution(png, c);
            out.insert(out.end(), turned.begin(), turned.end());
        } else {
            out.insert(out.end(), png.begin() + c.begin, png.begin() + c.end);
        }
    }
    // The encoder's own colour-space note gives way to the original's.
    for (size_t i = 1; i < fresh.size(); ++i)
        if (!(colourSpace && isColourSpace(fresh[i].type)))
            out.insert(out.end(), encoded.begin() + fresh[i].begin, encoded.begin() + fresh[i].end);
    return out;
}

} // namespace platform::imaging
