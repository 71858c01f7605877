/*
 * Recognises a picture by its first bytes, reads its properties or pixels through a table of
 * per-format functions, and writes pictures back by file extension. Probing and decoding both pick
 * their reader in readerFor, and both add the EXIF orientation, which decoding can apply to the
 * pixels. Files are read with a size limit, and a probe tries short prefixes before the whole
 * file. While a ProbeMemoScope exists, probe results are also kept in a map shared by all threads,
 * guarded by a mutex and checked against the file's stamp. Failures are reported as ImageError
 * through fail().
 */
#include "platform/imaging/Imaging.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include <sys/stat.h>

#include <QSaveFile>
#include <QString>

#include "platform/imaging/ImagingInternal.h"

namespace platform::imaging {

using namespace detail;

namespace {

// Metafile has no row here although detectFormat can return it, so readerFor refuses it like an
// unknown format.
constexpr FormatReader readers[] = {
    {ImageFormat::Jpeg, probeJpeg, probeThenDecode<probeJpeg, decodeJpeg>},
    {ImageFormat::Png, probePng, probeThenDecode<probePng, decodePng>},
    {ImageFormat::Gif, probeGif, probeThenDecode<probeGif, decodeGif>},
    {ImageFormat::Tiff, probeTiff, probeThenDecode<probeTiff, decodeTiff>},
    {ImageFormat::Bmp, probeBmp, probeThenDecode<probeBmp, decodeBmp>},
    {ImageFormat::Jpeg2000, probeJpeg2000, decodeJpeg2000},
};

struct Signature {
    ImageFormat format;
    size_t offset;
    std::string_view bytes;
};

using namespace std::string_view_literals;
// The sv suffix keeps the zero bytes inside the literals; built from a plain pointer, the view of
// "II*\0" would stop after three bytes. The first match wins.
constexpr Signature signatures[] = {
    {ImageFormat::Jpeg, 0, "\xFF\xD8\xFF"sv},
    {ImageFormat::Png, 0, "\x89PNG\r\n\x1A\n"sv},
    {ImageFormat::Gif, 0, "GIF87a"sv},
    {ImageFormat::Gif, 0, "GIF89a"sv},
    {ImageFormat::Tiff, 0, "II*\0"sv},
    {ImageFormat::Tiff, 0, "MM\0*"sv},
    {ImageFormat::Bmp, 0, "BM"sv},
    {ImageFormat::Jpeg2000, 0, "\0\0\0\x0CjP  \r\n\x87\n"sv},
    {ImageFormat::Jpeg2000, 0, "\xFF\x4F\xFF\x51"sv},
    {ImageFormat::Metafile, 0, "\xD7\xCD\xC6\x9A"sv}, // placeable metafile
    {ImageFormat::Metafile, 40, " EMF"sv},
};

// Returns the extension in lower case with its dot, or an empty string. A dot in a directory name
// does not count: "photos.old/cover" has none.
std::string lowerExtension(const std::string &fileName) {
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = fileName.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

const FormatReader &readerFor(std::span<const uint8_t> data, const std::string &fileName,
                              bool forceJpeg) {
    // forceJpeg skips detection altogether, so data with another signature goes to the JPEG reader
    // as well.
    const ImageFormat format = forceJpeg ? ImageFormat::Jpeg : detectFormat(data, fileName);
    for (const FormatReader &reader : readers)
        if (reader.format == format)
            return reader;
    fail(ImageError::UnknownFormat, fileName, "Invalid image format");
}

// How much of a file a header probe reads first; the whole file when that is not enough.
constexpr size_t probeFirstPrefix = size_t{256} << 10;
constexpr size_t probePrefix = size_t{1} << 20;

// Returns at most limit bytes and does not say whether more follow; callers compare the size of
// the result with the limit.
std::vector<uint8_t> readFile(const std::string &path, size_t limit) {
    // Opening a FIFO waits for a writer and a device may never end: only plain files are read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        fail(ImageError::NotFound, path, "Not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(ImageError::NotFound, path, "File not found or not readable");
    // Read in place at the size the file claims: growing by chunks copied the bytes again
    // and again, which a probe of many photos paid every time.
    const std::uintmax_t claimed = std::filesystem::file_size(path, error);
    // A size that cannot be had is no failure: reading then starts with up to 64 KB and grows.
    std::vector<uint8_t> bytes(error
                                   ? std::min<size_t>(limit, 65536)
                                   : static_cast<size_t>(std::min<std::uintmax_t>(limit, claimed)));
    size_t filled = 0;
    while (filled < limit && in) {
        // At the claimed size one more byte tells whether the file grew since; a small photo is
        // not read again into a larger buffer.
        if (filled == bytes.size() && filled > 0 && in.peek() == std::char_traits<char>::eof())
            break;
        if (filled == bytes.size())
            bytes.resize(std::min(limit, std::max<size_t>(bytes.size() * 2, 65536)));
        in.read(reinterpret_cast<char *>(bytes.data() + filled),
                static_cast<std::streamsize>(bytes.size() - filled));
        // A short read still counts the bytes it got; it also puts the stream in a failed state,
        // which ends the loop.
        filled += static_cast<size_t>(in.gcount());
    }
    bytes.resize(filled);
    // Reaching the end is normal, but a device error would otherwise pass for a shorter file.
    if (in.bad())
        fail(ImageError::NotFound, path, "Read error");
    return bytes;
}

void addExif(ImageInfo &info, std::span<const uint8_t> data) {
    // Relies on info.format, so callers set it first.
    if (info.format != ImageFormat::Jpeg)
        return;
    const ExifSummary exif = readExif(data);
    info.exifOrientation = exif.orientation;
    info.hasExif = exif.hasTags;
}

} // namespace

namespace detail {

void fail(ImageError::Kind kind, const std::string &fileName, const std::string &what) {
    throw ImageError(kind, fileName, what);
}

namespace {

std::string sizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

// Takes 64-bit sizes so that the product of two 32-bit ones cannot overflow. Sizes of 0 or less
// pass here; makeBitmap refuses them.
void checkClaimedSize(int64_t width, int64_t height, const std::string &fileName) {
    if (width > 0 && height > 0 && width * height > maxClaimedPixels)
        fail(ImageError::TooLarge, fileName,
             "Picture too large: " + sizeText(width, height) + " pixels");
}

// Applies two limits, the fixed one for claimed sizes and then the caller's maxPixels, which can
// lower the limit but not raise it.
TBitmap32 makeBitmap(int width, int height, const std::string &fileName,
                     const DecodeOptions &options) {
    if (width < 1 || height < 1)
        corrupt(fileName, "Picture without pixels (" + sizeText(width, height) + ")");
    checkClaimedSize(width, height, fileName);
    const int64_t budget = std::min(options.maxPixels, maxClaimedPixels);
    if (int64_t{width} * height > budget)
        fail(ImageError::TooLarge, fileName,
             "Picture too large: " + sizeText(width, height) + " pixels, at most " +
                 std::to_string(budget) + " can be shown");
    TBitmap32 bitmap;
    try {
        bitmap.SetSize(width, height);
    } catch (const std::exception &e) {
        // A failed allocation is reported as TooLarge, so callers deal with the one exception
        // type.
        fail(ImageError::TooLarge, fileName, e.what());
    }
    return bitmap;
}

} // namespace detail

ImageError::ImageError(Kind kind, const std::string &fileName, const std::string &what)
    : std::runtime_error(fileName.empty() ? what : what + " (" + fileName + ")"), mKind(kind) {}

bool isMetafileName(const std::string &fileName) {
    const std::string ext = lowerExtension(fileName);
    return ext == ".wmf" || ext == ".emf";
}

// A metafile name wins over the content. Data too short for a signature simply does not match it:
// the one at offset 40 needs 44 bytes.
ImageFormat detectFormat(std::span<const uint8_t> head, const std::string &fileName) {
    if (isMetafileName(fileName))
        return ImageFormat::Metafile;
    for (const Signature &s : signatures) {
        if (head.size() < s.offset + s.bytes.size())
            continue;
        if (std::memcmp(head.data() + s.offset, s.bytes.data(), s.bytes.size()) == 0)
            return s.format;
    }
    return ImageFormat::Unknown;
}

std::vector<uint8_t> readWholeFile(const std::string &path) {
    // By its size first: a file of many gigabytes is refused without reading it.
    std::error_code error;
    // A path that is no regular file counts as size 0 here and is then refused by readFile with
    // the proper error.
    const auto size = std::filesystem::is_regular_file(path, error)
                          ? std::filesystem::file_size(path, error)
                          : std::uintmax_t{0};
    if (!error && size > static_cast<std::uintmax_t>(maxFileBytes))
        fail(ImageError::TooLarge, path, "File larger than 1 GB");
    // One byte more than allowed is requested, so that a file which grew past the limit after the
    // size check is noticed instead of being cut off.
    std::vector<uint8_t> bytes = readFile(path, static_cast<size_t>(maxFileBytes) + 1);
    if (bytes.size() > static_cast<size_t>(maxFileBytes))
        fail(ImageError::TooLarge, path, "File larger than 1 GB");
    return bytes;
}

ImageInfo probeMemory(std::span<const uint8_t> data, const std::string &fileName) {
    const FormatReader &reader = readerFor(data, fileName, false);
    ImageInfo info = reader.probe(data, fileName);
    // Set before addExif, which looks at it.
    info.format = reader.format;
    addExif(info, data);
    return info;
}

namespace {

// What tells a file's content apart from an earlier one of the same name without reading it.
struct ProbedFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // The change time is compared as well, because it moves on even when a program sets the
    // modification time back.
    timespec modified{}, changed{};
    bool operator==(const ProbedFileStamp &other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct RememberedProbe {
    ProbedFileStamp stamp;
    ImageInfo info;
    // Failures are remembered too, so a broken file is not read again; info then holds only
    // defaults.
    std::optional<ImageError> error;
};

// Guarded by probeMemoCS; the answers live only while a scope does.
std::mutex probeMemoCS;
// The number of ProbeMemoScope objects alive, in whatever threads; the map is filled only while it
// is above 0.
int probeMemoScopes = 0;
std::unordered_map<std::string, RememberedProbe> probeMemo;

std::optional<ProbedFileStamp> probedFileStamp(const std::string &path) {
    struct stat st {};
    // stat follows symbolic links, so the stamp is that of the target. Without a stamp probeFile
    // goes straight to the file and lets that report the error.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return ProbedFileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

std::optional<RememberedProbe> recalledProbe(const std::string &path,
                                             const ProbedFileStamp &stamp) {
    std::lock_guard lock(probeMemoCS);
    const auto found = probeMemo.find(path);
    if (found == probeMemo.end() || !(found->second.stamp == stamp))
        return std::nullopt;
    // Handed out as a copy, since another thread may replace or clear the entry once the lock is
    // released.
    return found->second;
}

void rememberProbe(const std::string &path, RememberedProbe probe) {
    std::lock_guard lock(probeMemoCS);
    // Asked again under the lock: the last scope may have ended while the file was being read, and
    // an entry added then would outlive it.
    if (probeMemoScopes > 0)
        probeMemo.insert_or_assign(path, std::move(probe));
}

bool probeMemoActive() {
    std::lock_guard lock(probeMemoCS);
    return probeMemoScopes > 0;
}

ImageInfo probeFileHeader(const std::string &path) {
    // Headers fit in the first 256 KB (a JPEG's EXIF block is at most 64 KB); a larger one is read
    // again from a longer prefix, then from the whole file.
    for (const size_t prefix : {probeFirstPrefix, probePrefix}) {
        const std::vector<uint8_t> head = readFile(path, prefix);
        // Fewer bytes than asked means this is the whole file, so its result or error is final.
        if (head.size() < prefix)
            return probeMemory(head, path);
        // GIF frames and TIFF directories may lie anywhere; the others have their header in
        // front.
        const ImageFormat format = detectFormat(head, path);
        if (format == ImageFormat::Gif || format == ImageFormat::Tiff)
            break;
        try {
            return probeMemory(head, path);
        } catch (const ImageError &e) {
            // Only Corrupt can come from a header cut off by the prefix. Other errors, such as an
            // unknown format, would be the same with more bytes.
            if (e.kind() != ImageError::Corrupt)
                throw;
        }
    }
    return probeMemory(readWholeFile(path), path);
}

} // namespace

ProbeMemoScope::ProbeMemoScope() {
    std::lock_guard lock(probeMemoCS);
    ++probeMemoScopes;
}

ProbeMemoScope::~ProbeMemoScope() {
    std::lock_guard lock(probeMemoCS);
    // Scopes may nest or overlap; the last one to end empties the map.
    if (--probeMemoScopes == 0)
        probeMemo.clear();
}

ImageInfo probeFile(const std::string &path) {
    // The stamp is taken before reading. If the file changes meanwhile, the stored stamp no longer
    // matches and the next call probes again. No lock is held during the read, so two threads may
    // probe the same file at once; the later answer replaces the earlier.
    const std::optional<ProbedFileStamp> stamp =
        probeMemoActive() ? probedFileStamp(path) : std::nullopt;
    if (!stamp)
        return probeFileHeader(path);
    if (const std::optional<RememberedProbe> recalled = recalledProbe(path, *stamp)) {
        if (recalled->error)
            throw *recalled->error;
        return recalled->info;
    }
    try {
        const ImageInfo info = probeFileHeader(path);
        rememberProbe(path, {*stamp, info, std::nullopt});
        return info;
    } catch (const ImageError &e) {
        // Only ImageError is remembered; other exceptions pass through and the next call tries
        // again.
        rememberProbe(path, {*stamp, {}, e});
        throw;
    }
}

DecodedImage decodeMemory(std::span<const uint8_t> data, const std::string &fileName,
                          const DecodeOptions &options) {
    const FormatReader &reader = readerFor(data, fileName, options.forceJpeg);
    // The orientation has to be known before decoding, because it decides which way round the
    // wanted size is passed on.
    ImageInfo exif;
    exif.format = reader.format;
    addExif(exif, data);
    // The wanted size is of the picture as shown; a sideways JPEG is stored the other way.
    DecodeOptions stored = options;
    // Orientations 5 to 8 exchange width and height: 200 x 100 wanted with orientation 6 becomes
    // 100 x 200 for the decoder.
    if (options.applyExifOrientation && exif.exifOrientation >= 5)
        std::swap(stored.wantWidth, stored.wantHeight);
    DecodedImage result = reader.decode(data, fileName, stored);
    result.info.format = reader.format;
    result.info.exifOrientation = exif.exifOrientation;
    result.info.hasExif = exif.hasExif;
    // info keeps the file's orientation even after it has been applied, so a caller that asked for
    // this must not turn the bitmap again.
    if (options.applyExifOrientation)
        applyOrientation(result.bitmap, result.info.exifOrientation);
    return result;
}

// Predicts the size decodeMemory gives, without decoding, and has to treat orientation the same
// way. The wanted size is swapped on the way in and the result on the way out. Formats other than
// JPEG and PNG keep their full size.
DecodedSize decodedSize(const ImageInfo &info, const DecodeOptions &options) {
    const bool turned = options.applyExifOrientation && info.exifOrientation >= 5;
    DecodeOptions stored = options;
    if (turned)
        std::swap(stored.wantWidth, stored.wantHeight);
    DecodedSize size{info.width, info.height};
    if (info.format == ImageFormat::Jpeg || options.forceJpeg)
        size = scaledJpegSize(info.width, info.height, stored);
    else if (info.format == ImageFormat::Png)
        size = scaledPngSize(info.width, info.height, stored);
    if (turned)
        std::swap(size.width, size.height);
    return size;
}

DecodedImage decodeFile(const std::string &path, const DecodeOptions &options) {
    return decodeMemory(readWholeFile(path), path, options);
}

void applyOrientation(TBitmap32 &bitmap, int exifOrientation) {
    // Works in place. Cases 5 to 8 exchange width and height, which the tests for >= 5 above rely
    // on; 1 and unknown values leave the bitmap as it is.
    switch (exifOrientation) {
    case 2:
        bitmap.FlipHorz();
        break;
    case 3:
        bitmap.Rotate180();
        break;
    case 4:
        bitmap.FlipVert();
        break;
    case 5: // mirrored along the main diagonal
        bitmap.Rotate90();
        bitmap.FlipHorz();
        break;
    case 6:
        bitmap.Rotate90();
        break;
    case 7: // mirrored along the other diagonal
        bitmap.Rotate270();
        bitmap.FlipHorz();
        break;
    case 8:
        bitmap.Rotate270();
        break;
    default:
        break;
    }
}

void writeFileAtomically(const std::string &path, std::span<const uint8_t> bytes) {
    // QSaveFile writes to a temporary file and commit() puts it in place of the old one. After a
    // short write commit() is not reached, and the existing file stays as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        fail(ImageError::WriteFailed, path, file.errorString().toStdString());
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char *>(bytes.data()), size) != size || !file.commit())
        fail(ImageError::WriteFailed, path, file.errorString().toStdString());
}

std::vector<uint8_t> encodeByExtension(const TBitmap32 &bitmap, const std::string &fileName,
                                       int dpi) {
    const std::string ext = lowerExtension(fileName);
    if (ext == ".png")
        return encodePng(bitmap, dpi);
    // A ".mask" file is written as a JPEG, with the same quality of 90.
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".mask")
        return encodeJpeg(bitmap, 90, dpi);
    if (ext == ".bmp")
        return encodeBmp(bitmap, dpi);
    fail(ImageError::WriteFailed, fileName, "No writer for the extension \"" + ext + "\"");
}

void saveFile(const TBitmap32 &bitmap, const std::string &path, int dpi) {
    // Encoding is finished before the file is opened, so an unknown extension or a failing encoder
    // leaves an existing file untouched.
    writeFileAtomically(path, encodeByExtension(bitmap, path, dpi));
}

} // namespace platform::imaging
