#pragma once
// What the format readers share inside the imaging layer.

#include <span>
#include <string>

#include "platform/imaging/Imaging.h"

namespace platform::imaging::detail {

// One reader per format: probe reads headers only, decode the first picture at full size
// (JPEG: at the scale the options ask for) with the headers' info. Both throw ImageError.
struct FormatReader {
    ImageFormat format;
    ImageInfo (*probe)(std::span<const uint8_t> data, const std::string &fileName);
    DecodedImage (*decode)(std::span<const uint8_t> data, const std::string &fileName,
                           const DecodeOptions &options);
};

// For formats whose headers cost little to read twice.
template <ImageInfo (*Probe)(std::span<const uint8_t>, const std::string &),
          TBitmap32 (*Decode)(std::span<const uint8_t>, const std::string &, const DecodeOptions &)>
DecodedImage probeThenDecode(std::span<const uint8_t> data, const std::string &fileName,
                             const DecodeOptions &options) {
    DecodedImage result;
    result.info = Probe(data, fileName);
    result.bitmap = Decode(data, fileName, options);
    return result;
}

ImageInfo probeJpeg(std::span<const uint8_t> data, const std::string &fileName);
// The size decodeJpeg gives a picture stored width x height.
DecodedSize scaledJpegSize(int width, int height, const DecodeOptions &options);
TBitmap32 decodeJpeg(std::span<const uint8_t> data, const std::string &fileName,
                     const DecodeOptions &options);
ImageInfo probePng(std::span<const uint8_t> data, const std::string &fileName);
// The size decodePng gives: scaled as a JPEG is for the wanted size and the longest side, but
// never below the budget's size (a PNG over the budget is refused).
DecodedSize scaledPngSize(int width, int height, const DecodeOptions &options);
TBitmap32 decodePng(std::span<const uint8_t> data, const std::string &fileName,
                    const DecodeOptions &options);
ImageInfo probeGif(std::span<const uint8_t> data, const std::string &fileName);
TBitmap32 decodeGif(std::span<const uint8_t> data, const std::string &fileName,
                    const DecodeOptions &options);
ImageInfo probeTiff(std::span<const uint8_t> data, const std::string &fileName);
TBitmap32 decodeTiff(std::span<const uint8_t> data, const std::string &fileName,
                     const DecodeOptions &options);
ImageInfo probeBmp(std::span<const uint8_t> data, const std::string &fileName);
TBitmap32 decodeBmp(std::span<const uint8_t> data, const std::string &fileName,
                    const DecodeOptions &options);
ImageInfo probeJpeg2000(std::span<const uint8_t> data, const std::string &fileName);
// Reads the headers once for both (they may describe thousands of tiles).
DecodedImage decodeJpeg2000(std::span<const uint8_t> data, const std::string &fileName,
                            const DecodeOptions &options);

struct ExifSummary {
    bool hasTags = false; // EXIF data with at least one tag
    int orientation = 0;  // 1..8, or 0 when not given
};
ExifSummary readExif(std::span<const uint8_t> jpeg);

// The JPEG's pixels turned, its markers kept as they are (transformJpeg without the EXIF update).
std::vector<uint8_t> turnJpegPixels(std::span<const uint8_t> jpeg, int turnCode,
                                    const std::string &fileName);
// After a turn: the EXIF orientation set to upright and the EXIF thumbnail turned the same way.
void uprightExif(std::vector<uint8_t> &jpeg, int turnCode, const std::string &fileName);

// ImageError TooLarge for a picture whose header claims more than maxClaimedPixels.
void checkClaimedSize(int64_t width, int64_t height, const std::string &fileName);
// A bitmap of the given size, or ImageError TooLarge when it is above the options' budget or
// does not fit in memory (Corrupt for sizes below 1).
TBitmap32 makeBitmap(int width, int height, const std::string &fileName,
                     const DecodeOptions &options);

[[noreturn]] void fail(ImageError::Kind kind, const std::string &fileName, const std::string &what);
[[noreturn]] inline void corrupt(const std::string &fileName, const std::string &what) {
    fail(ImageError::Corrupt, fileName, what);
}

} // namespace platform::imaging::detail
