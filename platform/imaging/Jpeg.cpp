// JPEG through TurboJPEG (scaled decoding, encoding, lossless turns) and its EXIF orientation.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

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
tjscalingfactor chooseScale(const JpegHeader &h, const DecodeOptions &options) {
    static constexpr std::array<tjscalingfactor, 4> scales = {
        tjscalingfactor{1, 8}, tjscalingfactor{1, 4}, tjscalingfactor{1, 2}, tjscalingfactor{1, 1}};
    if (options.wantWidth <= 0 || options.wantHeight <= 0)
        return scales.back();
    for (const tjscalingfactor &f : scales)
        if (TJSCALED(h.width, f) >= options.wantWidth ||
            TJSCALED(h.height, f) >= options.wantHeight)
            return f;
    return scales.back();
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

// Warnings leave a usable picture, except a file that ends early: that one is half grey.
void checkDecodeResult(int rc, tjhandle handle, const std::string &fileName) {
    if (rc == 0)
        return;
    const std::string message = tjGetErrorStr2(handle);
    const bool warning = tjGetErrorCode(handle) == TJERR_WARNING;
    if (!warning || message.find("Premature end") != std::string::npos)
        corrupt(fileName, "Invalid JPEG data: " + message);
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
    const tjscalingfactor scale = chooseScale(h, options);
    TBitmap32 bitmap = makeBitmap(TJSCALED(h.width, scale), TJSCALED(h.height, scale), fileName);
    const int w = bitmap.Width(), ht = bitmap.Height();
    if (isCmyk(h.colorspace)) {
        std::vector<uint8_t> cmyk(static_cast<size_t>(w) * ht * 4);
        checkDecodeResult(tjDecompress2(handle.get(), data.data(), data.size(), cmyk.data(), w, 0,
                                        ht, TJPF_CMYK, 0),
                          handle.get(), fileName);
        cmykToRgb(bitmap, cmyk);
        return bitmap;
    }
    // BGRA in memory is TColor32; the decoder fills alpha with 255.
    checkDecodeResult(tjDecompress2(handle.get(), data.data(), data.size(),
                                    reinterpret_cast<unsigned char *>(bitmap.Bits()), w, 0, ht,
                                    TJPF_BGRA, 0),
                      handle.get(), fileName);
    return bitmap;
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

std::vector<uint8_t> transformJpeg(std::span<const uint8_t> jpeg, int turnCode,
                                   const std::string &fileName) {
    struct Turn {
        int code;
        int op;
    };
    static constexpr Turn turns[] = {
        {6, TJXOP_ROT90}, {3, TJXOP_ROT180}, {7, TJXOP_ROT180}, {8, TJXOP_ROT270}};
    const auto turn = std::find_if(std::begin(turns), std::end(turns),
                                   [turnCode](const Turn &t) { return t.code == turnCode; });
    if (turn == std::end(turns))
        fail(ImageError::WriteFailed, fileName, "Unknown turn code " + std::to_string(turnCode));
    const TjHandle handle = makeHandle(tjInitTransform, fileName);
    readHeader(handle.get(), jpeg, fileName);
    tjtransform transform{};
    transform.op = turn->op;
    transform.options = TJXOPT_TRIM;
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc =
        tjTransform(handle.get(), jpeg.data(), jpeg.size(), 1, &out, &size, &transform, 0);
    const TjBuffer owned(out);
    checkDecodeResult(rc, handle.get(), fileName);
    if (!out || size == 0)
        corrupt(fileName, "Lossless JPEG turn gave no data");
    return {out, out + size};
}

} // namespace platform::imaging
