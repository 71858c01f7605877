// JPEG through TurboJPEG (scaled decoding, encoding, lossless turns) and its EXIF orientation.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include <libexif/exif-data.h>
#include <turbojpeg.h>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging {

using namespace detail;

namespace {

struct HandleCloser {
    void operator()(void *handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, HandleCloser>;

struct TjBufferFree {
    void operator()(unsigned char *buffer) const { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferFree>;

TjHandle makeHandle(tjhandle (*init)(), const std::string &fileName) {
    TjHandle handle(init());
    if (!handle)
        fail(ImageError::Corrupt, fileName, tjGetErrorStr2(nullptr));
    return handle;
}

struct JpegHeader {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
};

JpegHeader readHeader(tjhandle handle, std::span<const uint8_t> data, const std::string &fileName) {
    JpegHeader h;
    if (data.size() > std::numeric_limits<unsigned long>::max())
        corrupt(fileName, "File too large");
    if (tjDecompressHeader3(handle, data.data(), data.size(), &h.width, &h.height, &h.subsampling,
                            &h.colorspace) != 0)
        corrupt(fileName, std::string("Invalid JPEG header: ") + tjGetErrorStr2(handle));
    return h;
}

// The smallest of the fast scales whose result still covers the picture's fit into the box.
tjscalingfactor chooseScale(int width, int height, const DecodeOptions &options) {
    static constexpr std::array<tjscalingfactor, 4> scales = {
        tjscalingfactor{1, 8}, tjscalingfactor{1, 4}, tjscalingfactor{1, 2}, tjscalingfactor{1, 1}};
    size_t chosen = scales.size() - 1;
    if (options.wantWidth > 0 && options.wantHeight > 0)
        for (size_t i = 0; i < scales.size(); ++i)
            if (TJSCALED(width, scales[i]) >= options.wantWidth ||
                TJSCALED(height, scales[i]) >= options.wantHeight) {
                chosen = i;
                break;
            }
    if (options.maxSide > 0)
        while (chosen > 0 && (TJSCALED(width, scales[chosen]) > options.maxSide ||
                              TJSCALED(height, scales[chosen]) > options.maxSide))
            --chosen;
    while (chosen > 0 &&
           int64_t{TJSCALED(width, scales[chosen])} * TJSCALED(height, scales[chosen]) >
               options.maxPixels)
        --chosen;
    return scales[chosen];
}

bool isCmyk(int colorspace) { return colorspace == TJCS_CMYK || colorspace == TJCS_YCCK; }

// Adobe CMYK JPEGs store inverted inks, so the product of ink and key gives the colour.
void cmykToRgb(TBitmap32 &bitmap, const std::vector<uint8_t> &cmyk) {
    const size_t count = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
    TColor32 *out = bitmap.Bits();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t *p = cmyk.data() + i * 4;
        const int k = p[3];
        out[i] = Color32(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
    }
}

// The library's words for scan data that stops early, in any spelling ("Premature end of JPEG
// file", "premature end of data segment"): such a picture is half grey, so it is an error.
bool endsEarly(const std::string &message) {
    std::string lower = message;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("premature end") != std::string::npos;
}

// Other warnings leave a usable picture.
bool usableResult(int rc, tjhandle handle) {
    if (rc == 0)
        return true;
    return tjGetErrorCode(handle) == TJERR_WARNING && !endsEarly(tjGetErrorStr2(handle));
}

void checkDecodeResult(int rc, tjhandle handle, const std::string &fileName) {
    if (!usableResult(rc, handle))
        corrupt(fileName, std::string("Invalid JPEG data: ") + tjGetErrorStr2(handle));
}

// Every decode and turn stops past 500 scans: a progressive file of thousands of scans costs
// minutes to decode and is never a photo.
constexpr int scanLimit = TJFLAG_LIMITSCANS;

// Decodes stopping at the first warning, so a file cut short fails before the decoder fills
// the rest of a large picture; a harmless warning decodes again to the end.
void decompress(tjhandle handle, std::span<const uint8_t> data, unsigned char *pixels, int width,
                int height, int pixelFormat, const std::string &fileName) {
    const int rc = tjDecompress2(handle, data.data(), data.size(), pixels, width, 0, height,
                                 pixelFormat, TJFLAG_STOPONWARNING | scanLimit);
    if (rc == 0)
        return;
    checkDecodeResult(rc, handle, fileName);
    checkDecodeResult(tjDecompress2(handle, data.data(), data.size(), pixels, width, 0, height,
                                    pixelFormat, scanLimit),
                      handle, fileName);
}

struct ExifDataFree {
    void operator()(ExifData *data) const { exif_data_unref(data); }
};

} // namespace

namespace detail {

ExifSummary readExif(std::span<const uint8_t> jpeg) {
    ExifSummary summary;
    std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
    if (!data || jpeg.size() > std::numeric_limits<unsigned int>::max())
        return summary;
    // Read the data as it is: no tags added or "fixed" on loading.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), jpeg.data(), static_cast<unsigned int>(jpeg.size()));
    for (ExifContent *ifd : data->ifd)
        if (ifd && ifd->count > 0)
            summary.hasTags = true;
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
        if (value >= 1 && value <= 8)
            summary.orientation = value;
    }
    return summary;
}

} // namespace detail

namespace {

// Writes the resolution into the JFIF header that the encoder put in front.
void setJfifDensity(std::vector<uint8_t> &jpeg, int dpi) {
    if (dpi <= 0 || dpi > 65535 || jpeg.size() < 18)
        return;
    if (jpeg[2] != 0xFF || jpeg[3] != 0xE0 || std::memcmp(jpeg.data() + 6, "JFIF\0", 5) != 0)
        return;
    jpeg[13] = 1; // dots per inch
    for (int offset : {14, 16}) {
        jpeg[static_cast<size_t>(offset)] = static_cast<uint8_t>(dpi >> 8);
        jpeg[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(dpi & 0xFF);
    }
}

} // namespace

namespace detail {

ImageInfo probeJpeg(std::span<const uint8_t> data, const std::string &fileName) {
    const TjHandle handle = makeHandle(tjInitDecompress, fileName);
    const JpegHeader h = readHeader(handle.get(), data, fileName);
    ImageInfo info;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.colorspace == TJCS_GRAY ? 8 : isCmyk(h.colorspace) ? 32 : 24;
    return info;
}

TBitmap32 decodeJpeg(std::span<const uint8_t> data, const std::string &fileName,
                     const DecodeOptions &options) {
    const TjHandle handle = makeHandle(tjInitDecompress, fileName);
    const JpegHeader h = readHeader(handle.get(), data, fileName);
    checkClaimedSize(h.width, h.height, fileName);
    const tjscalingfactor scale = chooseScale(h.width, h.height, options);
    TBitmap32 bitmap =
        makeBitmap(TJSCALED(h.width, scale), TJSCALED(h.height, scale), fileName, options);
    const int w = bitmap.Width(), ht = bitmap.Height();
    if (isCmyk(h.colorspace)) {
        std::vector<uint8_t> cmyk(static_cast<size_t>(w) * ht * 4);
        decompress(handle.get(), data, cmyk.data(), w, ht, TJPF_CMYK, fileName);
        cmykToRgb(bitmap, cmyk);
        return bitmap;
    }
    // BGRA in memory is TColor32; the decoder fills alpha with 255.
    decompress(handle.get(), data, reinterpret_cast<unsigned char *>(bitmap.Bits()), w, ht,
               TJPF_BGRA, fileName);
    return bitmap;
}

DecodedSize scaledJpegSize(int width, int height, const DecodeOptions &options) {
    const tjscalingfactor scale = chooseScale(width, height, options);
    return {TJSCALED(width, scale), TJSCALED(height, scale)};
}

} // namespace detail

int readExifOrientation(std::span<const uint8_t> jpeg) { return readExif(jpeg).orientation; }

std::vector<uint8_t> readExifThumbnail(std::span<const uint8_t> jpeg) {
    std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
    if (!data || jpeg.size() > std::numeric_limits<unsigned int>::max())
        return {};
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), jpeg.data(), static_cast<unsigned int>(jpeg.size()));
    if (!data->data || data->size == 0)
        return {};
    return {data->data, data->data + data->size};
}

std::vector<uint8_t> encodeJpeg(const TBitmap32 &bitmap, int quality, int dpi) {
    if (bitmap.Empty())
        fail(ImageError::WriteFailed, {}, "An empty picture cannot be written as JPEG");
    const TjHandle handle = makeHandle(tjInitCompress, {});
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle.get(), reinterpret_cast<const unsigned char *>(bitmap.Bits()),
                               bitmap.Width(), 0, bitmap.Height(), TJPF_BGRA, &out, &size,
                               TJSAMP_420, std::clamp(quality, 1, 100), 0);
    const TjBuffer owned(out);
    if (rc != 0)
        fail(ImageError::WriteFailed, {},
             std::string("JPEG encoding: ") + tjGetErrorStr2(handle.get()));
    std::vector<uint8_t> bytes(out, out + size);
    setJfifDensity(bytes, dpi);
    return bytes;
}

namespace {

// Quality of a turn that cannot be lossless; high enough that a photo shows no difference.
constexpr int reencodeQuality = 95;

struct JpegTurn {
    int code;     // EXIF orientation code
    int op;       // lossless transform
    bool quarter; // the sides swap
};

constexpr JpegTurn jpegTurns[] = {{6, TJXOP_ROT90, true},
                                  {3, TJXOP_ROT180, false},
                                  {7, TJXOP_ROT180, false},
                                  {8, TJXOP_ROT270, true}};

const JpegTurn &findTurn(int code, const std::string &fileName) {
    for (const JpegTurn &t : jpegTurns)
        if (t.code == code)
            return t;
    fail(ImageError::WriteFailed, fileName, "Unknown turn code " + std::to_string(code));
}

// Decoded samples in the JPEG's own colour model (grey, CMYK or RGB), so that encoding them
// again keeps that model.
struct PixelLayout {
    int format = TJPF_RGB;
    int size = 3;
};

PixelLayout layoutFor(int colorspace) {
    if (colorspace == TJCS_GRAY)
        return {TJPF_GRAY, 1};
    if (isCmyk(colorspace))
        return {TJPF_CMYK, 4};
    return {TJPF_RGB, 3};
}

struct RawPicture {
    int width = 0, height = 0;
    PixelLayout layout;
    std::vector<uint8_t> samples;
};

RawPicture makeRawPicture(int width, int height, PixelLayout layout, const std::string &fileName) {
    RawPicture p{width, height, layout, {}};
    try {
        p.samples.resize(static_cast<size_t>(width) * static_cast<size_t>(height) *
                         static_cast<size_t>(layout.size));
    } catch (const std::bad_alloc &) {
        fail(ImageError::TooLarge, fileName, "Not enough memory to turn the picture");
    }
    return p;
}

// Source pixel (x, y) lands at pixel index origin + x * stepX + y * stepY of the turned picture.
struct TurnMap {
    int64_t origin, stepX, stepY;
};

TurnMap turnMap(const JpegTurn &turn, int64_t w, int64_t h) {
    if (turn.op == TJXOP_ROT90) // (x, y) -> (h - 1 - y, x) in a picture h wide
        return {h - 1, h, -1};
    if (turn.op == TJXOP_ROT270) // (x, y) -> (y, w - 1 - x)
        return {(w - 1) * h, -h, 1};
    return {w * h - 1, -1, -w}; // (x, y) -> (w - 1 - x, h - 1 - y)
}

RawPicture turnPixels(const RawPicture &in, const JpegTurn &turn, const std::string &fileName) {
    RawPicture out = makeRawPicture(turn.quarter ? in.height : in.width,
                                    turn.quarter ? in.width : in.height, in.layout, fileName);
    const TurnMap map = turnMap(turn, in.width, in.height);
    const size_t n = static_cast<size_t>(in.layout.size);
    const uint8_t *from = in.samples.data();
    for (int64_t y = 0; y < in.height; ++y) {
        int64_t to = map.origin + y * map.stepY;
        for (int64_t x = 0; x < in.width; ++x, from += n, to += map.stepX)
            std::memcpy(out.samples.data() + static_cast<size_t>(to) * n, from, n);
    }
    return out;
}

// A quarter turn swaps the sides of the chroma blocks; 4:1:1 has no turned form, so its
// chroma is kept whole instead.
int turnedSubsampling(int subsampling, const JpegTurn &turn) {
    static constexpr std::pair<int, int> swapped[] = {
        {TJSAMP_422, TJSAMP_440}, {TJSAMP_440, TJSAMP_422}, {TJSAMP_411, TJSAMP_444}};
    if (turn.quarter)
        for (const auto &[from, to] : swapped)
            if (from == subsampling)
                return to;
    return subsampling;
}

// A marker segment before the frame: APPn or COM.
struct Segment {
    size_t begin = 0, end = 0;
    bool is(uint8_t marker, std::span<const uint8_t> jpeg, std::string_view id) const {
        return jpeg[begin + 1] == marker && end - begin >= 4 + id.size() &&
               std::memcmp(jpeg.data() + begin + 4, id.data(), id.size()) == 0;
    }
};

std::vector<Segment> leadingSegments(std::span<const uint8_t> jpeg) {
    std::vector<Segment> segments;
    size_t pos = 2; // after SOI
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
        const uint8_t marker = jpeg[pos + 1];
        if ((marker < 0xE0 || marker > 0xEF) && marker != 0xFE)
            break;
        const size_t length = (static_cast<size_t>(jpeg[pos + 2]) << 8) | jpeg[pos + 3];
        if (length < 2 || pos + 2 + length > jpeg.size())
            break;
        segments.push_back({pos, pos + 2 + length});
        pos += 2 + length;
    }
    return segments;
}

// The new data with the original's metadata (JFIF, EXIF, ICC profile, XMP, comments). An Adobe
// marker tells how the samples store colour, so the encoder's own one is kept, not the original's.
std::vector<uint8_t> withMarkersOf(std::span<const uint8_t> original,
                                   std::span<const uint8_t> encoded) {
    static constexpr std::string_view adobe("Adobe", 5);
    std::vector<uint8_t> out(encoded.begin(), encoded.begin() + 2); // SOI
    for (const Segment &s : leadingSegments(original))
        if (!s.is(0xEE, original, adobe))
            out.insert(out.end(), original.begin() + s.begin, original.begin() + s.end);
    size_t rest = 2;
    for (const Segment &s : leadingSegments(encoded)) {
        if (s.is(0xEE, encoded, adobe))
            out.insert(out.end(), encoded.begin() + s.begin, encoded.begin() + s.end);
        rest = s.end;
    }
    out.insert(out.end(), encoded.begin() + rest, encoded.end());
    return out;
}

RawPicture decodeRaw(std::span<const uint8_t> jpeg, const JpegHeader &h,
                     const std::string &fileName) {
    const TjHandle decoder = makeHandle(tjInitDecompress, fileName);
    RawPicture picture = makeRawPicture(h.width, h.height, layoutFor(h.colorspace), fileName);
    checkDecodeResult(tjDecompress2(decoder.get(), jpeg.data(), jpeg.size(), picture.samples.data(),
                                    h.width, 0, h.height, picture.layout.format,
                                    TJFLAG_ACCURATEDCT | scanLimit),
                      decoder.get(), fileName);
    return picture;
}

std::vector<uint8_t> reencodeTurned(std::span<const uint8_t> jpeg, const JpegHeader &h,
                                    const JpegTurn &turn, const std::string &fileName) {
    const RawPicture turned = turnPixels(decodeRaw(jpeg, h, fileName), turn, fileName);
    const TjHandle encoder = makeHandle(tjInitCompress, fileName);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(
        encoder.get(), turned.samples.data(), turned.width, 0, turned.height, turned.layout.format,
        &out, &size, turnedSubsampling(h.subsampling, turn), reencodeQuality, TJFLAG_ACCURATEDCT);
    const TjBuffer owned(out);
    if (rc != 0 || !out || size < 4)
        fail(ImageError::WriteFailed, fileName,
             std::string("JPEG encoding: ") + tjGetErrorStr2(encoder.get()));
    return withMarkersOf(jpeg, {out, size});
}

} // namespace

namespace detail {

std::vector<uint8_t> turnJpegPixels(std::span<const uint8_t> jpeg, int turnCode,
                                    const std::string &fileName) {
    const JpegTurn &turn = findTurn(turnCode, fileName);
    const TjHandle handle = makeHandle(tjInitTransform, fileName);
    const JpegHeader header = readHeader(handle.get(), jpeg, fileName);
    tjtransform transform{};
    transform.op = turn.op;
    // Refuses pictures whose edge blocks would have to be cut off or left unturned.
    transform.options = TJXOPT_PERFECT;
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc =
        tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &out, &size, &transform, scanLimit);
    const TjBuffer owned(out);
    if (usableResult(rc, handle.get()) && out && size > 0)
        return {out, out + size};
    // Not lossless, or damaged data: decoding tells which, and reports the damage.
    return reencodeTurned(jpeg, header, turn, fileName);
}

} // namespace detail

std::vector<uint8_t> transformJpeg(std::span<const uint8_t> jpeg, int turnCode,
                                   const std::string &fileName) {
    std::vector<uint8_t> turned = turnJpegPixels(jpeg, turnCode, fileName);
    uprightExif(turned, turnCode, fileName);
    return turned;
}

} // namespace platform::imaging
