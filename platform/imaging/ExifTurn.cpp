// The EXIF data of a turned JPEG: the orientation tag says upright and the embedded thumbnail
// is turned with the picture, so that viewers honouring the tag do not turn it a second time.

#include <cstring>
#include <optional>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging::detail {

namespace {

constexpr uint16_t tagOrientation = 0x0112;
constexpr uint16_t tagThumbnailOffset = 0x0201;
constexpr uint16_t tagThumbnailLength = 0x0202;
constexpr uint16_t typeShort = 3;

// The TIFF structure inside an APP1 "Exif" segment; every read is bounds-checked.
class TiffView {
public:
    // Keeps a reference to the whole file and works by index, so a reallocation of the vector does
    // no harm. The end is fixed here, however, and does not follow a segment that grows later.
    TiffView(std::vector<uint8_t> &bytes, size_t begin, size_t end)
        : mBytes(bytes), mBegin(begin), mEnd(end) {
        // A first byte of 'M' means big-endian; otherwise values are read as little-endian.
        mBigEndian = end - begin >= 8 && bytes[begin] == 'M';
    }
    // Subtracts instead of adding, since offset + size could wrap around for values taken from the
    // file.
    bool fits(size_t offset, size_t size) const {
        return offset <= mEnd - mBegin && size <= mEnd - mBegin - offset;
    }
    // Builds the value from its most significant byte down, whichever end that is stored at: 01 12
    // in big-endian and 12 01 in little-endian both give 0x0112.
    std::optional<uint32_t> read(size_t offset, int size) const {
        if (!fits(offset, static_cast<size_t>(size)))
            return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < size; ++i) {
            const int index = mBigEndian ? i : size - 1 - i;
            v = (v << 8) | mBytes[mBegin + offset + static_cast<size_t>(index)];
        }
        return v;
    }
    // Does not check bounds. Callers write only to the value field of an entry that entry() found
    // to fit.
    void write(size_t offset, int size, uint32_t v) {
        for (int i = 0; i < size; ++i) {
            const int index = mBigEndian ? size - 1 - i : i;
            mBytes[mBegin + offset + static_cast<size_t>(index)] =
                static_cast<uint8_t>(v >> (8 * i));
        }
    }
    // The offset of the entry of `tag` in the directory at `ifd`, if there is one.
    std::optional<size_t> entry(size_t ifd, uint16_t tag) const {
        // A directory is a 2-byte count followed by 12-byte entries: tag at 0, type at 2, value at
        // 8. In a directory at 8 the third entry is at 8 + 2 + 24 = 34. The search gives up at the
        // first entry that runs past the end.
        const auto count = read(ifd, 2);
        for (uint32_t i = 0; count && i < *count; ++i) {
            const size_t at = ifd + 2 + 12 * size_t{i};
            const auto t = read(at, 2);
            if (!t || !fits(at, 12))
                return std::nullopt;
            if (*t == tag)
                return at;
        }
        return std::nullopt;
    }
    std::optional<size_t> nextDirectory(size_t ifd) const {
        const auto count = read(ifd, 2);
        if (!count)
            return std::nullopt;
        // The offset of the following directory stands right after the last entry; 0 marks the end
        // of the chain.
        const auto next = read(ifd + 2 + 12 * size_t{*count}, 4);
        if (!next || *next == 0 || !fits(*next, 2))
            return std::nullopt;
        return *next;
    }
    size_t size() const { return mEnd - mBegin; }
    size_t begin() const { return mBegin; }

private:
    std::vector<uint8_t> &mBytes;
    size_t mBegin, mEnd;
    bool mBigEndian = false;
};

struct ExifSegment {
    size_t segment = 0; // the FF E1 marker
    // Bounds of the TIFF data as positions in the file; offsets inside that data count from tiff,
    // and end is one past its last byte.
    size_t tiff = 0, end = 0;
};

std::optional<ExifSegment> findExif(const std::vector<uint8_t> &jpeg) {
    // Starts behind the two-byte start marker and steps over application and comment segments;
    // another marker or a broken length ends the search.
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        if ((marker < 0xE0 || marker > 0xEF) && marker != 0xFE)
            break;
        // The length counts its own two bytes but not the marker, hence pos + 2 + length for the
        // next segment.
        const size_t length = (size_t{jpeg[pos + 2]} << 8) | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > jpeg.size())
            break;
        // 2 length bytes, 6 of identifier and at least the 8 of a TIFF header. The TIFF data
        // starts 2 + 2 + 6 = 10 bytes after the marker.
        if (marker == 0xE1 && length >= 2 + 6 + 8 &&
            std::memcmp(&jpeg[pos + 4], "Exif\0\0", 6) == 0)
            return ExifSegment{pos, pos + 10, pos + 2 + length};
        pos += 2 + length;
    }
    return std::nullopt;
}

void setOrientationUpright(TiffView &tiff, size_t ifd0) {
    const auto at = tiff.entry(ifd0, tagOrientation);
    // The value is changed only when stored as a short, which occupies the first two bytes of the
    // value field.
    if (at && tiff.read(*at + 2, 2) == typeShort)
        tiff.write(*at + 8, 2, 1);
}

// Puts the turned thumbnail in place of the old one: over it when it fits, or grown at the end
// of the segment; otherwise the thumbnail is dropped rather than left turned the wrong way.
void replaceThumbnail(std::vector<uint8_t> &jpeg, const ExifSegment &exif, TiffView &tiff,
                      size_t lengthEntry, size_t offset, size_t length,
                      const std::vector<uint8_t> &turned) {
    const size_t at = exif.tiff + offset;
    if (turned.size() <= length) {
        std::memcpy(&jpeg[at], turned.data(), turned.size());
        tiff.write(lengthEntry + 8, 4, static_cast<uint32_t>(turned.size()));
        return;
    }
    // The segment's new length field: an old one of 20000 with a thumbnail growing from 5000 to
    // 6000 bytes gives 21000.
    const size_t grown = exif.end - exif.segment - 2 + (turned.size() - length);
    // Growing is possible only when nothing follows the thumbnail, as later data would move away
    // from the offsets pointing to it. The length field has 16 bits, hence 0xFFFF.
    if (offset + length == tiff.size() && grown <= 0xFFFF) {
        // Written before the bytes move, while the view's bounds still match the segment.
        tiff.write(lengthEntry + 8, 4, static_cast<uint32_t>(turned.size()));
        jpeg.erase(jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(at + length));
        jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), turned.begin(), turned.end());
        jpeg[exif.segment + 2] = static_cast<uint8_t>(grown >> 8);
        jpeg[exif.segment + 3] = static_cast<uint8_t>(grown & 0xFF);
        return;
    }
    tiff.write(lengthEntry + 8, 4, 0);
}

void turnThumbnail(std::vector<uint8_t> &jpeg, const ExifSegment &exif, TiffView &tiff, size_t ifd1,
                   int turnCode, const std::string &fileName) {
    const auto offsetEntry = tiff.entry(ifd1, tagThumbnailOffset);
    const auto lengthEntry = tiff.entry(ifd1, tagThumbnailLength);
    if (!offsetEntry || !lengthEntry)
        return;
    const auto offset = tiff.read(*offsetEntry + 8, 4), length = tiff.read(*lengthEntry + 8, 4);
    // Also makes sure that the span below starts at an existing byte, since the length is not 0.
    if (!offset || !length || *length == 0 || !tiff.fits(*offset, *length))
        return;
    const std::span<const uint8_t> thumbnail(&jpeg[exif.tiff + *offset], *length);
    std::vector<uint8_t> turned;
    try {
        turned = turnJpegPixels(thumbnail, turnCode, fileName);
    } catch (const ImageError &) {
        tiff.write(*lengthEntry + 8, 4, 0); // a damaged thumbnail is dropped
        return;
    }
    replaceThumbnail(jpeg, exif, tiff, *lengthEntry, *offset, *length, turned);
}

} // namespace

// Changes the EXIF data only, in place, and leaves a file without a readable first directory
// alone. The orientation is set before the thumbnail is handled, because replacing the thumbnail
// may change the segment's size under the view; a thumbnail that cannot be turned does not undo
// it.
void uprightExif(std::vector<uint8_t> &jpeg, int turnCode, const std::string &fileName) {
    const auto exif = findExif(jpeg);
    if (!exif)
        return;
    TiffView tiff(jpeg, exif->tiff, exif->end);
    const auto ifd0 = tiff.read(4, 4);
    if (!ifd0 || !tiff.fits(*ifd0, 2))
        return;
    setOrientationUpright(tiff, *ifd0);
    if (const auto ifd1 = tiff.nextDirectory(*ifd0))
        turnThumbnail(jpeg, *exif, tiff, *ifd1, turnCode, fileName);
}

} // namespace platform::imaging::detail
