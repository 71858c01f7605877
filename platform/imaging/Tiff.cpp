// TIFF through libtiff, read from memory, first page only.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <tiffio.h>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging {

using namespace detail;

namespace {

// The handle libtiff passes to the callbacks below, and the user pointer of both message handlers.
// The bytes are borrowed, so the caller's span must outlive the reader.
struct MemoryFile {
    std::span<const uint8_t> data;
    toff_t position = 0;
    std::string error; // the first error libtiff reported
};

// Copies at most what is left: with 100 bytes and the position at 90, a request for 20 copies 10
// and the next returns 0. The position test comes first because the unsigned subtraction would
// wrap past the end.
tmsize_t readProc(thandle_t handle, void *buffer, tmsize_t size) {
    auto *file = static_cast<MemoryFile *>(handle);
    if (size < 0 || file->position >= file->data.size())
        return 0;
    const size_t count =
        std::min<size_t>(static_cast<size_t>(size), file->data.size() - file->position);
    std::memcpy(buffer, file->data.data() + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t writeProc(thandle_t, void *, tmsize_t) { return 0; }

// Accepts a position past the end; readProc then returns 0 there. toff_t is unsigned, so a step
// back arrives as a huge offset and the wrapping addition gives the right result.
toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto *file = static_cast<MemoryFile *>(handle);
    const toff_t base = whence == SEEK_CUR   ? file->position
                        : whence == SEEK_END ? file->data.size()
                                             : 0;
    file->position = base + offset;
    return file->position;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<MemoryFile *>(handle)->data.size(); }
int mapProc(thandle_t, void **, toff_t *) { return 0; }
void unmapProc(thandle_t, void *, toff_t) {}

// Keeps the first message only, cut to 511 characters, for TiffReader::fail to report.
int onError(TIFF *, void *user, const char *module, const char *format, va_list args) {
    auto *file = static_cast<MemoryFile *>(user);
    if (file->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        file->error = std::string(module ? module : "TIFF") + ": " + text;
    }
    return 1; // handled: nothing goes to the process-wide handler
}

int onWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions *options) const { TIFFOpenOptionsFree(options); }
};

class TiffReader {
public:
    // libtiff keeps the address of mFile as its handle, so a reader must stay where it was built
    // and not be moved.
    TiffReader(std::span<const uint8_t> data, const std::string &fileName)
        : mFile{data, 0, {}}, mFileName(fileName) {
        // libtiff copies the handlers while opening, so the options can be freed when the
        // constructor ends.
        std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &mFile);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, &mFile);
        // In the mode, r opens for reading and m turns memory mapping off.
        mTiff.reset(TIFFClientOpenExt(fileName.c_str(), "rm", &mFile, readProc, writeProc, seekProc,
                                      closeProc, sizeProc, mapProc, unmapProc, options.get()));
        if (!mTiff)
            fail();
    }
    TIFF *tiff() const { return mTiff.get(); }
    [[noreturn]] void fail(const std::string &why = {}) const {
        const std::string what = !why.empty()           ? why
                                 : !mFile.error.empty() ? mFile.error
                                                        : "unreadable";
        corrupt(mFileName, "Invalid TIFF data: " + what);
    }

private:
    MemoryFile mFile;
    std::string mFileName;
    // Declared after mFile so that it is destroyed first: TIFFClose may still call back with that
    // handle.
    std::unique_ptr<TIFF, TiffCloser> mTiff;
};

// Both tags must be present. The clamp keeps the cast from turning negative: a width of 4294967295
// becomes 2147483647, which decodeTiff hands to checkClaimedSize.
void readSize(const TiffReader &reader, int &w, int &h) {
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(reader.tiff(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(reader.tiff(), TIFFTAG_IMAGELENGTH, &height))
        reader.fail();
    w = static_cast<int>(std::min<uint32_t>(width, INT32_MAX));
    h = static_cast<int>(std::min<uint32_t>(height, INT32_MAX));
}

// Uncompressed pixels take their full size in the file: a file too short for the size it
// claims is refused before any pixel memory is taken.
void checkUncompressedSize(const TiffReader &reader, int height, size_t fileSize) {
    TIFF *tif = reader.tiff();
    uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE)
        return;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // With separate planes a scanline covers one sample, so the planes multiply it. For 1000 x
    // 1000 RGB at 8 bits, 3000 x 1000 x 1 and 1000 x 1000 x 3 both need 3000000 bytes.
    const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const uint64_t rowBytes = static_cast<uint64_t>(TIFFScanlineSize64(tif));
    if (rowBytes == 0 || rowBytes * static_cast<uint64_t>(height) * planes > fileSize)
        reader.fail("uncompressed pixels larger than the file");
}

} // namespace

namespace detail {

ImageInfo probeTiff(std::span<const uint8_t> data, const std::string &fileName) {
    TiffReader reader(data, fileName);
    ImageInfo info;
    readSize(reader, info.width, info.height);
    uint16_t samples = 1, bits = 1, extraCount = 0;
    uint16_t *extra = nullptr;
    TIFFGetFieldDefaulted(reader.tiff(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(reader.tiff(), TIFFTAG_BITSPERSAMPLE, &bits);
    // The array belongs to libtiff and stays valid while the reader is open; it is not freed here.
    TIFFGetFieldDefaulted(reader.tiff(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    info.bitsPerPixel = samples * bits;
    for (uint16_t i = 0; extra && i < extraCount; ++i)
        if (extra[i] == EXTRASAMPLE_ASSOCALPHA || extra[i] == EXTRASAMPLE_UNASSALPHA)
            info.hasAlpha = true;
    return info;
}

TBitmap32 decodeTiff(std::span<const uint8_t> data, const std::string &fileName,
                     const DecodeOptions &options) {
    TiffReader reader(data, fileName);
    int w = 0, h = 0;
    readSize(reader, w, h);
    checkClaimedSize(w, h, fileName);
    checkUncompressedSize(reader, h, data.size());
    TBitmap32 bitmap = makeBitmap(w, h, fileName, options);
    // The reader fills the bitmap's own pixels (32 bits each), converted in place after.
    auto *raster = reinterpret_cast<uint32_t *>(bitmap.Bits());
    // Top-left orientation puts the first row at the start of the raster, where libtiff's default
    // would put the bottom row. The final 1 makes the read stop and fail at the first error.
    if (!TIFFReadRGBAImageOriented(reader.tiff(), static_cast<uint32_t>(w),
                                   static_cast<uint32_t>(h), raster, ORIENTATION_TOPLEFT, 1))
        reader.fail();
    // The raster holds premultiplied alpha; TColor32 holds straight alpha.
    const size_t count = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        const int a = static_cast<int>(TIFFGetA(p));
        int r = static_cast<int>(TIFFGetR(p)), g = static_cast<int>(TIFFGetG(p)),
            b = static_cast<int>(TIFFGetB(p));
        // Alpha 0 would divide by zero, and at 255 both forms are equal.
        if (a > 0 && a < 255) {
            // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
            // minimum catches a colour above its alpha, such as 200 at 100, which would give 510.
            r = std::min(255, (r * 255 + a / 2) / a);
            g = std::min(255, (g * 255 + a / 2) / a);
            b = std::min(255, (b * 255 + a / 2) / a);
        }
        raster[i] = Color32(r, g, b, a);
    }
    return bitmap;
}

} // namespace detail

} // namespace platform::imaging
