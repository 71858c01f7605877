#pragma once
// Picture files in and out: probing without decoding, decoding into TBitmap32 (JPEG, PNG, GIF,
// TIFF, BMP, JPEG 2000), EXIF orientation, PNG/JPEG/BMP writing and JPEG turns.
// Every entry point may run on any thread; none shares state with another call, except probeFile
// inside a ProbeMemoScope.
// Failures are ImageError exceptions whose text names the file and what was wrong.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bitmap32/Bitmap32.h"

namespace platform::imaging {

enum class ImageFormat { Unknown, Jpeg, Png, Gif, Tiff, Bmp, Jpeg2000, Metafile };

class ImageError : public std::runtime_error {
public:
    enum Kind {
        NotFound,      // the file is missing or cannot be read
        UnknownFormat, // no decoder knows the content (metafiles included)
        Corrupt,       // a decoder rejected the content
        TooLarge,      // the picture would not fit in memory
        WriteFailed,   // writing a file or an encoded picture failed
    };
    ImageError(Kind kind, const std::string &fileName, const std::string &what);
    Kind kind() const { return mKind; }

private:
    Kind mKind;
};

struct ImageInfo {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0; // as stored, before any EXIF turn
    int height = 0;
    int bitsPerPixel = 0;    // samples per pixel x bits per sample as stored (a GIF gives 8)
    bool hasAlpha = false;   // an alpha channel or a transparent colour
    int frameCount = 1;      // GIF frames; 1 for the other formats
    bool hasExif = false;    // EXIF data with at least one tag (JPEG)
    int exifOrientation = 0; // 1..8 when the EXIF data says, else 0
    // Size after the EXIF turn (orientations 5 to 8 swap the sides).
    int orientedWidth() const { return exifOrientation >= 5 ? height : width; }
    int orientedHeight() const { return exifOrientation >= 5 ? width : height; }
};

// No decoder accepts a picture that claims more pixels than this, whatever the budget: its
// header is read and refused before anything of its size is allocated.
inline constexpr std::int64_t maxClaimedPixels = std::int64_t{1} << 27;
// The budget of a decode that names none: 64 megapixels, 256 MB of bitmap.
inline constexpr std::int64_t defaultMaxPixels = std::int64_t{1} << 26;

struct DecodeOptions {
    // When both are above 0, a JPEG is decoded at the smallest of the scales 1/8, 1/4, 1/2 and 1
    // that is at least the largest rectangle of its proportions inside wantWidth x wantHeight;
    // a PNG too, each block of pixels averaged as its rows are read. The result is not resampled
    // to that size; other formats decode at full size.
    int wantWidth = 0;
    int wantHeight = 0;
    // When above 0, a JPEG (or PNG) with a longer side is decoded at the largest scale that fits
    // inside maxSide x maxSide (at 1/8 when none does): nothing can show more than the texture
    // limit.
    int maxSide = 0;
    bool applyExifOrientation = true; // JPEG only
    bool forceJpeg = false;           // decode as JPEG whatever the content says
    // The most pixels the decoded bitmap may have. A JPEG is decoded at a smaller scale to stay
    // within it; another format above it is refused (ImageError TooLarge) before it is decoded.
    std::int64_t maxPixels = defaultMaxPixels;
};

struct DecodedImage {
    TBitmap32 bitmap; // straight alpha; opaque when the file has none
    ImageInfo info;   // of the file as stored
};

// The size of the bitmap decodeFile gives, with these options, for a picture that probed as info.
struct DecodedSize {
    int width = 0, height = 0;
};
DecodedSize decodedSize(const ImageInfo &info, const DecodeOptions &options);

// By the file's content, with the extensions ".wmf" and ".emf" naming metafiles.
ImageFormat detectFormat(std::span<const uint8_t> head, const std::string &fileName);
// Windows metafiles (".wmf", ".emf"), which no decoder here reads.
bool isMetafileName(const std::string &fileName);
ImageInfo probeFile(const std::string &path);
// While one lives (on any thread), probeFile gives a file it has probed before, unchanged since
// (same inode, size and times), the answer it gave then, a refusal included: a load that measures
// each photo in several places reads its header once. The last one to end forgets the answers.
class ProbeMemoScope {
public:
    ProbeMemoScope();
    ~ProbeMemoScope();
    ProbeMemoScope(const ProbeMemoScope &) = delete;
    ProbeMemoScope &operator=(const ProbeMemoScope &) = delete;
};
DecodedImage decodeFile(const std::string &path, const DecodeOptions &options = {});
// fileName only names the data in errors and tells metafiles apart.
ImageInfo probeMemory(std::span<const uint8_t> data, const std::string &fileName);
DecodedImage decodeMemory(std::span<const uint8_t> data, const std::string &fileName,
                          const DecodeOptions &options = {});
// The EXIF orientation 1..8 of JPEG data, 0 when it has none.
int readExifOrientation(std::span<const uint8_t> jpeg);
// The JPEG thumbnail embedded in EXIF data, empty when there is none.
std::vector<uint8_t> readExifThumbnail(std::span<const uint8_t> jpeg);
// Turns and mirrors a bitmap as EXIF orientation 1..8 asks, so that it shows upright.
void applyOrientation(TBitmap32 &bitmap, int exifOrientation);

// Encoders. dpi > 0 writes that resolution into the file.
std::vector<uint8_t> encodePng(const TBitmap32 &bitmap, int dpi = -1);
std::vector<uint8_t> encodeJpeg(const TBitmap32 &bitmap, int quality = 90, int dpi = -1);
std::vector<uint8_t> encodeBmp(const TBitmap32 &bitmap, int dpi = -1);
// The format from the lower-case extension of fileName: ".png", ".jpg"/".jpeg"/".mask", ".bmp".
std::vector<uint8_t> encodeByExtension(const TBitmap32 &bitmap, const std::string &fileName,
                                       int dpi = -1);
// An animated GIF of equal-sized frames on a fixed 252-colour palette, looping, each shown for
// delayMs; one frame gives a still picture. Throws for no frames or frames of different sizes.
std::vector<uint8_t> encodeGif(const std::vector<TBitmap32> &frames, int delayMs);
// Written to a temporary name and renamed over the file.
void saveFile(const TBitmap32 &bitmap, const std::string &path, int dpi = -1);
void writeFileAtomically(const std::string &path, std::span<const uint8_t> bytes);

// JPEG turns by EXIF code: 6 quarter turn clockwise, 3 or 7 half turn, 8 quarter turn
// counter-clockwise. Every pixel is kept: the turn is lossless when the picture's sides allow
// it (whole blocks where the turn needs them), otherwise the picture is decoded, turned and
// encoded again at quality 95 with the matching subsampling. Markers (EXIF included) are kept,
// with the EXIF orientation set to upright and the EXIF thumbnail turned along.
std::vector<uint8_t> transformJpeg(std::span<const uint8_t> jpeg, int turnCode,
                                   const std::string &fileName);

// A PNG turned as transformJpeg turns, with its text, colour-space and resolution chunks kept.
// ImageError WriteFailed for what the turn would lose: samples deeper than 8 bits, EXIF data
// or chunks this layer does not know.
std::vector<uint8_t> turnPng(std::span<const uint8_t> png, int turnCode,
                             const std::string &fileName);

// The whole content of a regular file of at most maxFileBytes; devices, FIFOs and folders are
// refused (ImageError NotFound), larger files too (TooLarge, by their size before any read).
inline constexpr std::int64_t maxFileBytes = std::int64_t{1} << 30;
std::vector<uint8_t> readWholeFile(const std::string &path);

} // namespace platform::imaging
