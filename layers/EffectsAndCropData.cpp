/*
 * Turns the description of a photo into its key string, its XML element, its size and its texture
 * picture. When a crop or filter is active, UpdateCropFileName loads the source, crops, shrinks
 * and filters it, and saves the result as a temporary copy named in CropFileName. The readers
 * GetImageInfo, GetImage and GetPngImage then prefer that copy over the source and apply just the
 * size limit and the turns. The copy is therefore shared state: whoever changes the file name,
 * crop or filters has to call UpdateCropFileName again.
 */
#include "layers/EffectsAndCropData.h"

#include "core/AppLog.h"
#include "core/ProjectFile.h"
#include "core/TempManager.h"
#include "core/WindowThreadWork.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "engine/texturecache/PictureFiles.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/Effects.h"
#include "layers/LayerResources.h"
#include "layers/PictureRoutines.h"
#include "platform/imaging/Imaging.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace imaging = platform::imaging;

namespace {

// Opens each key that SaveToString writes; LoadFromString ignores text that does not start with
// it.
constexpr std::string_view ImageMarker = "*IMAGEDATA*";

std::string lowerExtension(const std::string &file) { return ToLower(ExtractFileExt(file)); }

// The file a texture is made from: the processed copy when there is one, else the source;
// a missing one is looked for in the project's folder, then the placeholder stands in and the
// name that was tried last is remembered for its caption. Empty when not even that exists.
struct ChosenFile {
    std::string path;
    std::string missing;
};

// A processed copy that has vanished from disk falls back to the source, which then shows without
// crop and filters. The folder is joined by plain concatenation: "/p/" and "a.jpg" give
// "/p/a.jpg", so it has to end in a separator.
ChosenFile chooseFile(const TEffectsAndCropData &data, const std::string &projectFolder) {
    std::string name = !data.CropFileName.empty() && FileExistsWithPath(data.CropFileName)
                           ? data.CropFileName
                           : data.FileName;
    if (FileExistsWithPath(name))
        return {name, {}};
    std::string prefixed = projectFolder + name;
    if (FileExistsWithPath(prefixed))
        return {prefixed, {}};
    if (FileExistsWithPath(NoImagePath()))
        return {NoImagePath(), prefixed};
    return {};
}

// Colour depth as the texture cache counts it.
int depthOf(const imaging::ImageInfo &info, const std::string &file) {
    // Nothing counts as less than 24 bits: an 8-bit grey JPEG gives 24. A PNG counts as 32 even
    // without alpha, a GIF only when it has alpha or at least two frames.
    int bits = std::max(24, info.bitsPerPixel);
    std::string ext = lowerExtension(file);
    if (ext == ".png")
        bits = 32;
    if (ext == ".gif" && (info.hasAlpha || info.frameCount >= 2))
        bits = 32;
    return bits;
}

// Compares exact values, so an angle such as -90 or 450 counts as no turn, just as in
// decodeLimited.
bool swapsSides(int angle) { return angle == 90 || angle == 270; }

// The picture's width and height as the texture would show them: EXIF orientation 6 or 8 and
// a quarter-turn angle each swap the sides.
bool probeOrientedSize(const std::string &file, int angle, int &w, int &h, int &bits) {
    imaging::ImageInfo info = imaging::probeFile(file);
    w = info.width;
    h = info.height;
    bits = depthOf(info, file);
    // Both orientations are quarter turns. A stored 4000x3000 photo with orientation 6 is reported
    // as 3000x4000, and an angle of 90 then swaps it back to 4000x3000.
    if (info.hasExif && (info.exifOrientation == 6 || info.exifOrientation == 8))
        std::swap(w, h);
    if (swapsSides(angle))
        std::swap(w, h);
    return w > 0 && h > 0;
}

// Decodes a chosen file as the texture caches do (a large JPEG at a reduced scale), limited to
// maxSize, turned by EXIF and the angle.
TBitmap32 decodeLimited(const std::string &file, int maxSize, int angle, bool &hasAlpha,
                        int &bits) {
    imaging::DecodedImage decoded = imaging::decodeFile(file, PictureDecodeOptions(maxSize));
    TBitmap32 picture = std::move(decoded.bitmap);
    hasAlpha = decoded.info.hasAlpha;
    bits = depthOf(decoded.info, file);
    // The reduced-scale decode may still be larger than the limit. The box is a square, so turning
    // after the fit cannot push a side over it. GetImageInfo uses the same GetFitRect call, which
    // keeps the reported size equal to the decoded one.
    if (picture.Width() > maxSize || picture.Height() > maxSize) {
        TRect32 fit = GetFitRect({0, 0, maxSize, maxSize}, picture.Width(), picture.Height());
        picture = picture.Resampled(fit.Width(), fit.Height(), rsDraft);
    }
    // Angles turn counter-clockwise, as the crop dialog shows them.
    if (angle == 90)
        picture.Rotate270();
    else if (angle == 180)
        picture.Rotate180();
    else if (angle == 270)
        picture.Rotate90();
    return picture;
}

} // namespace

// The constructor relies on this, as the fields have no initial values of their own. A crop of 0
// to 1 on both axes is the whole picture.
void TEffectsAndCropData::Clear() {
    UseAsClipart = false;
    FileName.clear();
    CropFileName.clear();
    ImageAngle = 0;
    ImageCrop = {0, 0, 1, 1};
    ImageProportions = -1;
    ImageCropSaveProportions = 0;
    EffectsData.clear();
}

// The key's own escapes typed in a name or a filter string must not be read back as markup.
std::string TEffectsAndCropData::SaveToString() const {
    // Works on a copy so that the protected strings do not end up in this object. The values are
    // protected first and the finished XML is escaped as a whole; LoadFromString undoes the two
    // layers in reverse order.
    TEffectsAndCropData keyed = *this;
    for (std::string *value : {&keyed.FileName, &keyed.CropFileName, &keyed.EffectsData})
        *value = ProtectKeyEscapes(*value);
    TProjectFile file;
    keyed.SaveToXML(&file, file.AddElementXML("EffectsAndCrop", nullptr), true);
    return std::string(ImageMarker) + EscapeKeyXML(file.SimploXML().AsString());
}

void TEffectsAndCropData::LoadFromString(const std::string &key) {
    // Text without the marker, or with nothing after it, leaves the object as it was and does not
    // reset it.
    if (!key.starts_with(ImageMarker) || key.size() <= ImageMarker.size())
        return;
    try {
        TProjectFile file;
        file.SimploXML().LoadFromString(UnescapeImageKeyXML(key.substr(ImageMarker.size())));
        // LoadFromXML starts with Clear, so this is the point where old values go. If parsing the
        // XML above throws, the object still holds its previous contents.
        LoadFromXML(&file, file.GetRoot(), true);
        for (std::string *value : {&FileName, &CropFileName, &EffectsData})
            *value = RestoreKeyEscapes(*value);
    } catch (const std::exception &) {
        // The description keeps what was read before the failure.
    }
}

void TEffectsAndCropData::SaveToXML(TProjectFile *file, TElementDocXML *element,
                                    bool OnlyStrings) const {
    if (file == nullptr)
        return;
    TElementDocXML *data = file->AddElementXML("EffectsCropData", element);
    file->WriteBoolean(data, "UAC", UseAsClipart);
    file->WriteString(data, "FN", FileName);
    // In a key the processed copy is plain text; otherwise it goes through WriteFile. Loading has
    // to pass the same flag, because it picks ReadString or ReadFile by it.
    if (OnlyStrings)
        file->WriteString(data, "CFN", CropFileName);
    else
        file->WriteFile(data, "CFN", CropFileName);
    file->WriteInteger(data, "ANGL", ImageAngle);
    file->WriteDouble(data, "CL", ImageCrop.Left);
    file->WriteDouble(data, "CT", ImageCrop.Top);
    file->WriteDouble(data, "CR", ImageCrop.Right);
    file->WriteDouble(data, "CB", ImageCrop.Bottom);
    file->WriteDouble(data, "PP", ImageProportions);
    file->WriteInteger(data, "SVPRTS", ImageCropSaveProportions);
    file->WriteString(data, "ED", EffectsData);
}

void TEffectsAndCropData::LoadFromXML(TProjectFile *file, TElementDocXML *element,
                                      bool OnlyStrings) {
    // Comes before the checks, so a null file or a missing element yields the defaults and not
    // leftovers from an earlier load.
    Clear();
    if (file == nullptr || file->GetRoot() == nullptr)
        return;
    TElementDocXML *data = file->GetElementXML("EffectsCropData", element);
    if (data == nullptr)
        return;
    auto real = [&](const char *tag, float fallback) {
        return float(file->ReadDouble(data, tag, fallback));
    };
    // Each fallback equals the value set by Clear, so an element without a tag behaves like a
    // fresh object: a missing "CR" gives a right edge of 1.
    UseAsClipart = file->ReadBoolean(data, "UAC", false);
    FileName = file->ReadString(data, "FN", "");
    CropFileName =
        OnlyStrings ? file->ReadString(data, "CFN", "") : file->ReadFile(data, "CFN", "");
    ImageAngle = int32_t(file->ReadInteger(data, "ANGL", 0));
    ImageCrop = {real("CL", 0), real("CT", 0), real("CR", 1), real("CB", 1)};
    ImageProportions = real("PP", -1);
    ImageCropSaveProportions = int32_t(file->ReadInteger(data, "SVPRTS", 0));
    EffectsData = file->ReadString(data, "ED", "");
}

bool TEffectsAndCropData::IsActive() const {
    // Cheap test first: a crop from 0.1 to 1 spans 0.9 and settles the answer without parsing the
    // filters. An unreadable filter string counts as no filter.
    if (ImageCrop.Right - ImageCrop.Left < 1 || ImageCrop.Bottom - ImageCrop.Top < 1)
        return true;
    try {
        TEffectsManager manager;
        manager.LoadFromString(EffectsData);
        return manager.IsActive();
    } catch (const std::exception &error) {
        AppLog().LogW("The photo filters of " + FileName + " could not be read: " + error.what());
        return false;
    }
}

namespace {

// The side of the square a picture is decoded towards so that its crop still has `limit` pixels
// on its longer side (a JPEG decodes at the smallest scale that covers it); 0: the full size.
int decodeSideForCrop(int limit, const TFloatRect &crop) {
    const double shortest = std::min(crop.Right - crop.Left, crop.Bottom - crop.Top);
    // Written as a negated comparison so that a NaN side is caught together with zero and negative
    // ones.
    if (limit <= 0 || !(shortest > 0))
        return 0;
    // With a limit of 1000 and a crop of 0.5 by 0.25 the side is 1000 / 0.25 = 4000. Capping the
    // divisor at 1 keeps a crop larger than the picture from asking for less than the limit. A
    // sliver of 0.01 would need 100000, which is past the bound, so the full size is used.
    const double side = std::ceil(limit / std::min(shortest, 1.0));
    return side < 65536 ? int(side) : 0;
}

} // namespace

void TEffectsAndCropData::GetEffectsAndCropBitmap(TBitmap32 *Dst, bool OnlyCrop) const {
    if (Dst == nullptr)
        return;
    const int limit = LayerEngineHooks().ProcessedPictureLimit();
    // A 12-megapixel photo decoded whole only to be shrunk to the limit costs seconds.
    const int side = decodeSideForCrop(limit, ImageCrop);
    if (const std::string error = LoadPictureToBitmap32(Dst, FileName, side, side);
        !error.empty()) {
        AppLog().LogW("The picture " + FileName +
                      " was not loaded for its crop and photo filters: " + error);
        return;
    }
    // The crop comes before the shrink so that the limit applies to the part that is kept. The
    // filters come last and work on the final pixels. A failed shrink is logged and the larger
    // picture goes on.
    CropBitmap32(Dst, ImageCrop);
    if ((Dst->Width() > limit || Dst->Height() > limit) && !ResizeBitmap32(Dst, limit, limit, true))
        AppLog().LogW("The processed picture of " + FileName + " could not be reduced to " +
                      std::to_string(limit) + " pixels");
    if (OnlyCrop || Dst->Empty())
        return;
    TEffectsManager manager;
    // An exception from reading the filter string is not caught here, so a caller must be ready
    // for it.
    manager.LoadFromString(EffectsData);
    if (manager.IsActive() && manager.Prepare({Dst->Width(), Dst->Height()}))
        manager.OnPaint(*Dst);
}

void TEffectsAndCropData::UpdateCropFileName() {
    // Cleared first, so that an inactive description or any failure below leaves the name empty
    // and the readers use the source file.
    CropFileName.clear();
    try {
        if (!IsActive())
            return;
        // The copy keeps the source's extension, which the depth rules look at: a PNG source still
        // counts as 32 bits.
        std::string copy = TempManager().AddFile(ExtractFileExt(FileName));
        bool made = false, written = false;
        // The lambda writes to locals by reference and the flags are read right after the call, so
        // the work must be finished when it returns. Two flags separate a picture that was never
        // made from one that could not be saved.
        RunOffWindowThread([&] {
            TBitmap32 picture;
            GetEffectsAndCropBitmap(&picture, false);
            made = !picture.Empty();
            written = made && SaveBitmap32ToFile(&picture, copy, -1);
        });
        if (written) {
            CropFileName = copy;
            return;
        }
        if (made)
            AppLog().LogI("The processed copy of " + FileName + " could not be written to " + copy);
    } catch (const std::exception &error) {
        // The picture falls back to its source file, knowingly.
        CropFileName.clear();
        AppLog().LogI("The processed copy of " + FileName + " failed: " + error.what());
    }
}

// Four cases in order of priority: proportions already kept here, a new crop with proportions, a
// new free crop, and a plain reset. With none of them the old crop stays and applies to the new
// file.
void TEffectsAndCropData::ReplaceImageFileName(const std::string &NewFileName,
                                               const std::string &NewCropData, bool ResetCrop) {
    // File names are compared exactly: letter case tells files apart here.
    if (NewFileName == FileName || !FileExistsWithPath(NewFileName))
        return;
    FileName = NewFileName;
    const bool withCrop = !NewCropData.empty();
    TCropInfo crop = withCrop ? StringToCropInfo(NewCropData) : TCropInfo{};
    auto probe = [&](int angle, int &w, int &h) {
        int bits;
        try {
            return probeOrientedSize(FileName, angle, w, h, bits);
        } catch (const std::exception &) {
            return false;
        }
    };
    // The 800 only sets the shape of the box: proportions of 1 give 800x800. Fitted into a
    // 4000x3000 picture that becomes 3000x3000, so the crop spans 3000 / 4000 = 0.75 of the width
    // and the full height.
    auto fitProportions = [&](float proportions, TFloatRect start, int w, int h) {
        TFloatRect fit = GetFitRectF(start, 800, Round(800 / proportions));
        ImageCrop = {fit.Left / w, fit.Top / h, fit.Right / w, fit.Bottom / h};
    };
    int w = 0, h = 0;
    if (ImageProportions > 0) {
        if (withCrop) {
            ImageAngle = crop.Angle;
            ImageCropSaveProportions = crop.SaveProportions;
        }
        // The size is probed with the angle just taken over, since a quarter turn swaps the sides
        // the fractions refer to.
        if (!probe(ImageAngle, w, h))
            return;
        // Without a new crop the kept one (unless reset) is the part that gets the proportions.
        const TFloatRect &part = withCrop    ? crop.Rect
                                 : ResetCrop ? TFloatRect{0, 0, 1, 1}
                                             : ImageCrop;
        // Fractions become pixels because the proportions hold for pixels: 0.25 to 0.75 of a width
        // of 4000 is 1000 to 3000. The part is a temporary copy, so writing ImageCrop later does
        // not disturb it.
        TFloatRect start{part.Left * w, part.Top * h, part.Right * w, part.Bottom * h};
        fitProportions(ImageProportions, start, w, h);
    } else if (withCrop && crop.Proportions > 0) {
        if (!probe(crop.Angle, w, h))
            return;
        // The new crop's own rectangle is not used here: its proportions are fitted into the whole
        // picture.
        fitProportions(crop.Proportions, {0, 0, float(w), float(h)}, w, h);
        ImageProportions = crop.Proportions;
        ImageCropSaveProportions = crop.SaveProportions;
        ImageAngle = crop.Angle;
    } else if (withCrop) {
        ImageCrop = crop.Rect;
        ImageCropSaveProportions = crop.SaveProportions;
        ImageProportions = -1;
        ImageAngle = crop.Angle;
    } else if (ResetCrop) {
        // The angle is left alone; just the crop and its save-proportions value go back to the
        // defaults.
        ImageCrop = {0, 0, 1, 1};
        ImageCropSaveProportions = 0;
    }
    UpdateCropFileName();
}

// Repeats the size steps of decodeLimited without decoding, so a change to scaling or turning
// there has to be made here too.
bool TEffectsAndCropData::GetImageInfo(int MaxSize, bool IsVideoMode,
                                       const std::string &ProjectFolder, int &W, int &H,
                                       int &ColorNum) const {
    W = H = 0;
    ColorNum = 24;
    ChosenFile chosen = chooseFile(*this, ProjectFolder);
    const int limit = LayerEngineHooks().LimitImageSize(MaxSize, IsVideoMode);
    try {
        if (chosen.path.empty())
            return false;
        // A file that cannot be read (metafiles have no reader here) decodes as the
        // placeholder, so the probe reports the placeholder's size too.
        imaging::ImageInfo info;
        // Follows the file that the info really belongs to, because the depth and the EXIF test
        // below depend on its extension.
        std::string probed = chosen.path;
        try {
            if (!imaging::isMetafileName(probed))
                info = imaging::probeFile(probed);
        } catch (const std::exception &) {
            info = {};
        }
        if (info.width <= 0 || info.height <= 0) {
            probed = NoImagePath();
            info = imaging::probeFile(probed);
        }
        ColorNum = depthOf(info, probed);
        // The size decodeLimited gives, before the turns below.
        imaging::DecodeOptions options = PictureDecodeOptions(limit);
        options.applyExifOrientation = false;
        const imaging::DecodedSize decoded = imaging::decodedSize(info, options);
        W = decoded.width;
        H = decoded.height;
        // With a limit of 1000 a stored 4000x3000 JPEG fits as 1000x750. Orientation 6 makes that
        // 750x1000, and an angle of 90 turns it back to 1000x750.
        if (W > limit || H > limit) {
            TRect32 fit = GetFitRect({0, 0, limit, limit}, W, H);
            W = fit.Width();
            H = fit.Height();
        }
        std::string ext = lowerExtension(probed);
        if ((ext == ".jpg" || ext == ".jpeg") && info.hasExif &&
            (info.exifOrientation == 6 || info.exifOrientation == 8))
            std::swap(W, H);
        if (swapsSides(ImageAngle))
            std::swap(W, H);
    } catch (const std::exception &) {
        W = H = 0;
    }
    if (W > 0 && H > 0)
        return true;
    // The depth may already have been set before a failure, so all three outputs are reset
    // together.
    W = H = 0;
    ColorNum = 24;
    return false;
}

std::unique_ptr<TKeyBitmap> TEffectsAndCropData::GetImage(int MaxSize, bool IsVideoMode,
                                                          const std::string &ProjectFolder) const {
    ChosenFile chosen = chooseFile(*this, ProjectFolder);
    if (chosen.path.empty())
        return nullptr;
    const int limit = LayerEngineHooks().LimitImageSize(MaxSize, IsVideoMode);
    auto result = std::make_unique<TKeyBitmap>();
    bool hasAlpha = false;
    int bits = 24;
    auto decode = [&](const std::string &file, int angle) {
        try {
            return decodeLimited(file, limit, angle, hasAlpha, bits);
        } catch (const std::exception &error) {
            // The placeholder stands in; the log says which file was refused and why.
            AppLog().LogW("Picture not used; showing the placeholder for " + file + ": " +
                          error.what());
            return TBitmap32();
        }
    };
    result->Bitmap = decode(chosen.path, ImageAngle);
    // A file that exists but cannot be decoded is treated like a missing one and gets its name as
    // the caption. The placeholder is turned by the same angle, in line with the swap in
    // GetImageInfo.
    if (result->Bitmap.Empty()) {
        chosen.missing = chosen.path;
        result->Bitmap = decode(NoImagePath(), ImageAngle);
        if (result->Bitmap.Empty())
            return nullptr;
    }
    // Depths above 31, such as 48, are folded into 32. For 24 bits the alpha of each pixel is then
    // set to 255, so the picture is fully opaque.
    result->BitsPerPixel = hasAlpha || bits > 31 ? 32 : 24;
    if (result->BitsPerPixel == 24)
        result->Bitmap.ResetAlpha(255);
    if (!chosen.missing.empty())
        DrawPreviewCaption(&result->Bitmap, chosen.missing);
    return result;
}

// A missing file can still yield the placeholder through chooseFile, but a file that fails to
// decode gives an empty result with no second attempt.
std::vector<uint8_t> TEffectsAndCropData::GetPngImage(int MaxSize, bool IsVideoMode,
                                                      const std::string &ProjectFolder) const {
    ChosenFile chosen = chooseFile(*this, ProjectFolder);
    if (chosen.path.empty())
        return {};
    const int limit = LayerEngineHooks().LimitImageSize(MaxSize, IsVideoMode);
    try {
        bool hasAlpha;
        int bits;
        return imaging::encodePng(decodeLimited(chosen.path, limit, ImageAngle, hasAlpha, bits));
    } catch (const std::exception &) {
        return {};
    }
}

// For example "0.1||0||0.9||1||1||1.5||90" gives a crop from 0.1 to 0.9 across the full height,
// save-proportions 1, proportions 1.5 and angle 90. Values after the seventh are ignored.
TCropInfo StringToCropInfo(const std::string &stored) {
    // Line breaks and spaces around the text and around each value are not part of it.
    auto trim = [](std::string_view t) {
        const size_t first = t.find_first_not_of(" \t\r\n");
        return first == t.npos
                   ? std::string()
                   : std::string(t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1));
    };
    const std::string text = trim(stored);
    std::vector<std::string> values;
    for (size_t start = 0;;) {
        size_t next = text.find("||", start);
        // For the last value next is npos, and the huge length that results is cut by substr to
        // the rest of the text. Empty text still yields one empty value.
        values.push_back(trim(std::string_view(text).substr(start, next - start)));
        if (next == std::string::npos)
            break;
        start = next + 2;
    }
    TCropInfo info;
    if (values.size() < 7)
        return info;
    // Each value falls back on its own: an unreadable third value gives a right edge of 1 and
    // leaves the others as read.
    auto real = [&](size_t i, double fallback) {
        double value = fallback;
        return TProjectFile::TextToDouble(values[i], value) ? value : fallback;
    };
    auto whole = [&](size_t i) {
        int64_t value = 0;
        return TProjectFile::TextToInt64(values[i], value) ? int(value) : 0;
    };
    info.Rect = {float(real(0, 0)), float(real(1, 0)), float(real(2, 1)), float(real(3, 1))};
    info.SaveProportions = whole(4);
    info.Proportions = float(real(5, -1));
    info.Angle = whole(6);
    return info;
}
