/*
 * Turns a picture path into a size or into pixels, both held to the same limit. GetImageFileInfo
 * measures and DecodePictureFile decodes, yet both pick the file with ChoosePictureFile and take
 * the size from limitedSize, so that the two agree before any turn by the angle. Where the wanted
 * file is missing both go on to the placeholder picture, and PlaceholderBitmap has a single grey
 * pixel as its last resort.
 */
#include "engine/texturecache/PictureFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/base/Numbers.h"
// TextureQuality, GetLastPath and NoImagePath: the settings kept with the per-context globals.
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/imaging/Imaging.h"
#include "core/AppLog.h"
#include "core/ZelUtils.h"

namespace img = platform::imaging;

namespace {

// The largest rectangle of the picture's proportions inside limit x limit.
void fitInside(int &width, int &height, int limit) {
    if (width <= limit && height <= limit)
        return;
    // The longer side becomes the limit and the other follows: 4000 x 1000 at a limit of 2048
    // gives 2048 x 512. The floor of 1 keeps a very thin picture from losing a side.
    if (width >= height) {
        height = std::max(1, Round(double(height) * limit / width));
        width = limit;
    } else {
        width = std::max(1, Round(double(width) * limit / height));
        height = limit;
    }
}

// The size the cache holds a picture at: as it decodes, fitted inside the limit.
void limitedSize(const img::ImageInfo &info, int limit, int &width, int &height) {
    // These must be the options the decode itself uses, or the measured and the decoded size would
    // drift apart.
    const img::DecodedSize size = img::decodedSize(info, PictureDecodeOptions(limit));
    width = size.width;
    height = size.height;
    fitInside(width, height, limit);
}

} // namespace

img::DecodeOptions PictureDecodeOptions(int aLimit) {
    img::DecodeOptions options;
    // A limit of 1024 asks for 1024 - 102 = 922. The floor of 1 covers a limit of zero or less.
    options.wantWidth = options.wantHeight = std::max(1, aLimit - aLimit / 10);
    return options;
}

std::string LowerCasePath(std::string aPath) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of a UTF-8 name are where char is signed.
    std::transform(aPath.begin(), aPath.end(), aPath.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return aPath;
}

int LimitImageSize(int aSize, bool aVideoMode) {
    if (!aVideoMode)
        return std::min(aSize, 1024);
    switch (TextureQuality.load()) {
    case 0:
        return std::min(aSize, 1024);
    case 2:
        return std::min(aSize, 4096);
    default:
        return std::min(aSize, 2048);
    }
}

std::string ChoosePictureFile(const std::string &aPath) {
    if (FileExistsWithPath(aPath))
        return aPath;
    std::string folder = GetLastPath();
    if (!folder.empty() && !aPath.empty()) {
        // An absolute aPath replaces the folder in this join, so only relative names gain from the
        // second look.
        std::string joined = (std::filesystem::path(folder) / aPath).string();
        if (FileExists(joined))
            return joined;
    }
    return NoImagePath();
}

bool GetImageFileInfo(const std::string &aPath, int aAngle, int aMaxSize, bool aVideoMode,
                      int &aWidth, int &aHeight, int &aBits) {
    aWidth = aHeight = aBits = 0;
    const int limit = LimitImageSize(aMaxSize, aVideoMode);
    std::string file = ChoosePictureFile(aPath);
    if (img::isMetafileName(file)) {
        AppLog().LogI("Metafiles are not supported; showing the placeholder for " + file);
        file = NoImagePath();
    }
    img::ImageInfo info;
    // A candidate that throws or reports no size leads on to the placeholder.
    for (const std::string &candidate : {file, NoImagePath()}) {
        try {
            info = img::probeFile(candidate);
            file = candidate;
        } catch (const img::ImageError &) {
            info = {};
        }
        if (info.width > 0 && info.height > 0)
            break;
    }
    if (info.width <= 0 || info.height <= 0 || limit <= 0) {
        aBits = 24;
        return false;
    }
    const std::string ext = LowerCasePath(std::filesystem::path(file).extension().string());
    // At least 24, because 8 bits would select the alpha-only entry of BitsFormats in the texture
    // cache.
    aBits = std::max(24, info.bitsPerPixel);
    if (ext == ".png" ||
        (info.format == img::ImageFormat::Gif && (info.hasAlpha || info.frameCount > 1)))
        aBits = 32;
    else if (info.format == img::ImageFormat::Gif)
        aBits = 24;
    limitedSize(info, limit, aWidth, aHeight);
    // The limit is the same for both sides, so the exchanged size still fits it.
    if (aAngle == 90 || aAngle == 270)
        std::swap(aWidth, aHeight);
    return aWidth > 0 && aHeight > 0;
}

std::optional<TBitmap32> DecodePictureFile(const std::string &aPath, int aMaxSize,
                                           bool aVideoMode) {
    const int limit = LimitImageSize(aMaxSize, aVideoMode);
    std::string file = ChoosePictureFile(aPath);
    if (img::isMetafileName(file))
        file = NoImagePath();
    if (!FileExists(file) || limit <= 0)
        return std::nullopt;
    const img::DecodeOptions options = PictureDecodeOptions(limit);
    img::DecodedImage decoded = img::decodeFile(file, options);
    if (decoded.bitmap.Empty()) {
        if (!FileExists(NoImagePath()))
            return std::nullopt;
        // The whole result is replaced, not just the bitmap, so that the info used below belongs
        // to these pixels.
        decoded = img::decodeFile(NoImagePath(), options);
    }
    TBitmap32 bitmap = std::move(decoded.bitmap);
    // The size the probe reports.
    int width = 0, height = 0;
    limitedSize(decoded.info, limit, width, height);
    // Without a usable size in the info, the bitmap's own size is fitted instead.
    if (width <= 0 || height <= 0) {
        width = bitmap.Width(), height = bitmap.Height();
        fitInside(width, height, limit);
    }
    if (width != bitmap.Width() || height != bitmap.Height())
        bitmap = bitmap.Resampled(width, height, rsDraft);
    return bitmap;
}

TBitmap32 PlaceholderBitmap() {
    try {
        // The fixed limit outside video mode makes the placeholder independent of TextureQuality.
        if (std::optional<TBitmap32> bitmap = DecodePictureFile(NoImagePath(), 1024, false))
            if (!bitmap->Empty())
                return std::move(*bitmap);
    } catch (const std::exception &e) {
        AppLog().LogW(std::string("The placeholder picture cannot be read: ") + e.what());
    }
    return TBitmap32(1, 1, Color32(128, 128, 128));
}

bool IsBlankBitmap(const TBitmap32 *aBitmap) {
    if (!aBitmap || aBitmap->Empty())
        return true;
    const TColor32 *pixels = aBitmap->Bits();
    // Each side is widened before the multiplication, as the product of two ints could overflow.
    const size_t count = size_t(aBitmap->Width()) * size_t(aBitmap->Height());
    return std::all_of(pixels, pixels + count, [](TColor32 c) { return AlphaComponent(c) == 0; });
}
