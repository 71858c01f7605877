/*
 * Holds a layer's fill (a plain colour, a gradient, a tiled texture or a photo, with an optional
 * mask), converts it to and from a ";"-separated key string and an XML element, and renders it.
 * Whichever form the fill is read from, its texture and mask paths are then repaired against the
 * shipped folders, so drawing works with the repaired paths. A new bitmap gets its size from the
 * kind and the mask, then its content, and its alpha last of all. Painting over an existing bitmap
 * uses the same gradient and tile helpers but ignores the mask.
 */
#include "layers/BackgroundData.h"

#include "engine/base/Numbers.h"

#include "layers/LayerResources.h"
#include "layers/OrvGradient.h"
#include "layers/PhotoFilters.h"
#include "layers/PictureRoutines.h"
#include "core/ProjectFile.h"
#include "core/ZelUtils.h"

#include <charconv>
#include <filesystem>
#include <vector>

namespace {

// The first field of a key; LoadFromString leaves the object as it was when this field differs.
constexpr const char *BackgroundMarker = "*BGDATA*";

// File names inside the key: ";" would split the key, so it travels as "%3B" and "%" as "%25".
std::string encodeKeyField(const std::string &text) {
    // "%" has to be replaced first: the other way round, the "%" of a fresh "%3B" would be escaped
    // again. "a;b%" becomes "a%3Bb%25".
    return ReplaceAll(ReplaceAll(text, "%", "%25"), ";", "%3B");
}

// A single pass from left to right, so a decoded character is never read as the start of another
// escape: "%253B" gives "%3B", not ";". A "%" that starts neither escape is copied as it is.
std::string decodeKeyField(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "%3B") == 0) {
            out += ';';
            i += 2;
        } else if (text.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The whole text has to be a number: "", "12x" and a value outside int32_t all give the fallback.
// std::from_chars does not accept a leading "+", so it is skipped beforehand.
int32_t numberOr(const std::string &text, int32_t fallback) {
    int32_t value = 0;
    const char *first = text.data(), *last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last ? value : fallback;
}

// The show's frame inside 1024 x 1024: a photo or texture fill is drawn at the proportions it
// is shown at, or the frame stretches it.
TRect32 frameRect(double aspect) {
    // Written as a negated range test so that NaN, which fails both comparisons, also falls back
    // to 16:9.
    if (!(aspect > 0.1 && aspect < 10))
        aspect = 16.0 / 9.0;
    // Only the proportions matter in the pair passed here: 16:9 becomes 284 x 160.
    return GetFitRect({0, 0, 1024, 1024}, Round(aspect * 160), 160, 2, 2);
}

// The gradient is rendered into a bitmap of its own, then copied over the target in opaque mode,
// so what the target held before does not show through.
void drawGradient(const TBackgroundData &data, TBitmap32 &bitmap) {
    TGR32_Gradient gradient;
    gradient.SetColor1(Color32FromTColor(data.GradientColor1));
    gradient.SetColor2(Color32FromTColor(data.GradientColor2));
    gradient.SetStyle(static_cast<TGR32_GradientStyle>(data.GradientType));
    TBitmap32 filled;
    gradient.Draw(filled, 0, 0, bitmap.Width(), bitmap.Height());
    filled.DrawMode = dmOpaque;
    filled.DrawTo(bitmap, 0, 0);
}

// The texture resized to fit a side x side square, or an empty bitmap.
TBitmap32 loadTile(const std::string &file, const TBitmap32 &target, int side) {
    TBitmap32 tile;
    // The loader returns its error text, so an empty text means success. Callers test the result
    // with Empty() before they divide by the tile's size.
    if (!LoadPictureToBitmap32(&tile, file, target.Width(), target.Height()).empty())
        return {};
    ResizeBitmap32(&tile, side, side, true);
    return tile;
}

void drawTiles(const TBitmap32 &tile, TBitmap32 &bitmap, int columns, int rows, TDrawMode mode) {
    if (tile.Empty())
        return;
    // The draw mode belongs to the bitmap being drawn, so a copy is taken to leave the caller's
    // tile unchanged.
    TBitmap32 stamp = tile;
    stamp.DrawMode = mode;
    // Both loops include their upper bound, which lays columns + 1 by rows + 1 stamps.
    for (int row = 0; row <= rows; ++row)
        for (int column = 0; column <= columns; ++column)
            stamp.DrawTo(bitmap, column * tile.Width(), row * tile.Height());
}

// The mask's brightness becomes the alpha of every pixel; a mask that does not load leaves 0.
void applyMask(const std::string &maskFile, TBitmap32 &bitmap) {
    TBitmap32 mask;
    bool loaded = LoadPictureToBitmap32(&mask, maskFile, 0, 0).empty() && !mask.Empty();
    // Brought to the bitmap's size so that one x, y pair addresses the same spot in both bitmaps
    // below.
    if (loaded)
        mask = mask.Resampled(bitmap.Width(), bitmap.Height(), rsLinear);
    for (int y = 0; y < bitmap.Height(); ++y) {
        TColor32 *row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            row[x] = SetAlpha(row[x], loaded ? Luminance(mask.Pixel(x, y)) : 0);
    }
}

} // namespace

// The constructor relies on this for the first values of the numeric fields, which have no
// initialisers of their own.
void TBackgroundData::Clear() {
    SingleColor = 0;
    BackgroundType = btColor;
    GradientType = 11;
    GradientColor1 = 0;
    GradientColor2 = 0xFFFFFF;
    TextureFile.clear();
    TextureSize = 20;
    PhotoFile.clear();
    MaskFile.clear();
}

void TBackgroundData::Assign(const TBackgroundData *source) {
    // Clearing first makes nullptr yield the default fill instead of keeping the old one.
    Clear();
    if (source != nullptr)
        *this = *source;
}

bool TBackgroundData::EqualsData(const TBackgroundData &o) const {
    return SingleColor == o.SingleColor && BackgroundType == o.BackgroundType &&
           GradientType == o.GradientType && GradientColor1 == o.GradientColor1 &&
           GradientColor2 == o.GradientColor2 && TextureFile == o.TextureFile &&
           TextureSize == o.TextureSize && PhotoFile == o.PhotoFile && MaskFile == o.MaskFile;
}

// Compares only what the current kind uses, and not the mask. Two btColor fills of the same colour
// but with different TextureFile values are equal here and different in EqualsData.
bool TBackgroundData::EqualsBackground(const TBackgroundData &o) const {
    if (BackgroundType != o.BackgroundType)
        return false;
    switch (BackgroundType) {
    case btColor:
        return SingleColor == o.SingleColor;
    case btGradient:
        return GradientType == o.GradientType && GradientColor1 == o.GradientColor1 &&
               GradientColor2 == o.GradientColor2;
    case btTexture:
        return TextureSize == o.TextureSize && TextureFile == o.TextureFile;
    case btPhoto:
        return PhotoFile == o.PhotoFile;
    }
    return true;
}

// The order of the fields is the format, because LoadFromString picks them by position. A cleared
// fill gives "*BGDATA*;0;0;11;0;16777215;;20;;;".
std::string TBackgroundData::SaveToString() const {
    const std::string fields[] = {
        BackgroundMarker,
        std::to_string(int(BackgroundType)),
        std::to_string(SingleColor),
        std::to_string(GradientType),
        std::to_string(GradientColor1),
        std::to_string(GradientColor2),
        encodeKeyField(TextureFile),
        std::to_string(TextureSize),
        encodeKeyField(PhotoFile),
        encodeKeyField(MaskFile),
    };
    std::string key;
    for (const std::string &field : fields)
        key += field + ";";
    return key;
}

void TBackgroundData::LoadFromString(const std::string &key) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : key) {
        if (c == ';') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text after the last ";" still counts as a field, so a key without its closing ";" can be
    // read.
    if (!line.empty())
        lines.push_back(line);
    // The photo at index 8 is the last field required; the mask at index 9 may be absent.
    // Returning before the first assignment keeps the old fill whole when the key is rejected.
    if (lines.size() <= 8 || lines[0] != BackgroundMarker)
        return;
    BackgroundType = static_cast<TBackgroundType>(numberOr(lines[1], 0));
    SingleColor = numberOr(lines[2], 0);
    GradientType = numberOr(lines[3], 11);
    GradientColor1 = numberOr(lines[4], 0xFFFFFF);
    GradientColor2 = numberOr(lines[5], 0);
    TextureFile = decodeKeyField(lines[6]);
    // A size below 1 would divide by zero when the tiles are laid.
    TextureSize = std::max(1, numberOr(lines[7], 20));
    PhotoFile = decodeKeyField(lines[8]);
    MaskFile = lines.size() > 9 ? decodeKeyField(lines[9]) : std::string();
    repairPaths();
}

// A path that is empty or still exists stays. Otherwise its bare file name is looked for in the
// shipped folder, and the path changes only when that file is found, so an unresolved path is kept
// for the next save. PhotoFile is not repaired.
void TBackgroundData::repairPaths() {
    auto repair = [](std::string &path, const std::string &folder) {
        if (path.empty() || FileExistsWithPath(path))
            return;
        std::string shipped = folder + ExtractFileName(path);
        if (FileExists(shipped))
            path = shipped;
    };
    repair(TextureFile, GetProgramDataFolder() + "Textures/");
    repair(MaskFile, ResourceFile("Shapes", ""));
}

void TBackgroundData::SaveToXML(TProjectFile *file, TElementDocXML *element) const {
    if (file == nullptr || element == nullptr)
        return;
    TElementDocXML *data = file->AddElementXML("BackgroundData", element);
    file->WriteInteger(data, "Type", BackgroundType);
    file->WriteInteger(data, "Color", SingleColor);
    file->WriteInteger(data, "GrType", GradientType);
    file->WriteInteger(data, "GrColor1", GradientColor1);
    file->WriteInteger(data, "GrColor2", GradientColor2);
    file->WriteString(data, "Texture", TextureFile);
    file->WriteInteger(data, "TexSize", TextureSize);
    file->WriteString(data, "Photo", PhotoFile);
    file->WriteString(data, "Mask", MaskFile);
}

void TBackgroundData::LoadFromXML(TProjectFile *file, TElementDocXML *element) {
    if (file == nullptr || element == nullptr)
        return;
    TElementDocXML *data = file->GetElementXML("BackgroundData", element);
    // Without the element only the kind is reset, to a plain colour; the colours, sizes and file
    // names keep their current values.
    if (data == nullptr) {
        BackgroundType = btColor;
        repairPaths();
        return;
    }
    // A missing value keeps what the object already holds, whereas LoadFromString uses fixed
    // fallbacks. "Type" is the exception and falls back to 0, btColor.
    auto number = [&](const char *tag, int32_t current) {
        return static_cast<int32_t>(file->ReadInteger(data, tag, current));
    };
    BackgroundType = static_cast<TBackgroundType>(number("Type", 0));
    SingleColor = number("Color", SingleColor);
    GradientType = number("GrType", GradientType);
    GradientColor1 = number("GrColor1", GradientColor1);
    GradientColor2 = number("GrColor2", GradientColor2);
    TextureFile = file->ReadString(data, "Texture", TextureFile);
    TextureSize = std::max(1, number("TexSize", TextureSize));
    PhotoFile = file->ReadString(data, "Photo", PhotoFile);
    MaskFile = file->ReadString(data, "Mask", MaskFile);
    repairPaths();
}

std::unique_ptr<TKeyBitmap> TBackgroundData::CreateBitmap(bool, bool OnlySize,
                                                          double ShowAspect) const {
    // The kind is taken from a key or document without a range check, so a value such as 7 can
    // arrive here.
    if (BackgroundType > btPhoto)
        return nullptr;
    const bool masked = !MaskFile.empty();
    auto result = std::make_unique<TKeyBitmap>();
    TBitmap32 &bitmap = result->Bitmap;
    result->BitsPerPixel = masked ? 32 : 24;
    // Sizes: 1024 x 768 with a mask; without one, the show's proportions for a texture or photo
    // and 256 x 256 for a colour or gradient.
    const bool framed = !masked && (BackgroundType == btTexture || BackgroundType == btPhoto);
    if (masked) {
        bitmap.SetSize(1024, 768);
    } else if (framed) {
        TRect32 frame = frameRect(ShowAspect);
        bitmap.SetSize(frame.Width(), frame.Height());
    } else {
        bitmap.SetSize(256, 256);
    }
    if (OnlySize)
        return result;
    // This ground remains when a picture fails to load, and it shows through translucent pixels in
    // the masked branches, which blend. The comparison relies on btTexture and btPhoto being the
    // last two kinds of the enum.
    bitmap.Clear(masked && BackgroundType >= btTexture ? 0xFFFFFFFF : 0xFF000000);
    // TextureSize is a public field, so its minimum is applied again before the division. The
    // default of 20 gives 1024 / 20 = 51 pixels.
    const int side = 1024 / std::max(1, TextureSize);
    switch (BackgroundType) {
    case btColor:
        bitmap.Clear(Color32FromTColor(SingleColor));
        break;
    case btGradient:
        drawGradient(*this, bitmap);
        break;
    case btTexture: {
        TBitmap32 tile = loadTile(TextureFile, bitmap, side);
        if (tile.Empty())
            break;
        // With a square texture and TextureSize 20, twenty tiles of 51 pixels reach only 1020; the
        // stamp of column 20 covers the last 4 pixels.
        if (masked)
            drawTiles(tile, bitmap, TextureSize, 768 / tile.Height() + 1, dmBlend);
        else
            drawTiles(tile, bitmap, bitmap.Width() / tile.Width() + 1,
                      bitmap.Height() / tile.Height() + 1, dmOpaque);
        break;
    }
    case btPhoto: {
        TBitmap32 photo;
        if (masked) {
            if (LoadPictureToBitmap32(&photo, PhotoFile, 1024, 768).empty() && !photo.Empty()) {
                photo.DrawMode = dmBlend;
                photo.Resampler = rsDraft;
                // The masked photo is stretched over the whole canvas, while the unmasked branch
                // takes a target rectangle computed from the photo's own width and height.
                photo.DrawTo(bitmap, bitmap.BoundsRect());
            }
        } else if (FileExistsWithPath(PhotoFile) &&
                   LoadPictureToBitmap32(&photo, PhotoFile, bitmap.Width(), bitmap.Height())
                       .empty() &&
                   !photo.Empty()) {
            ResizeBitmap32(&photo, 1024, 1024, true);
            photo.DrawMode = dmOpaque;
            photo.Resampler = rsLinear;
            photo.DrawTo(bitmap, GetFillRect(bitmap.BoundsRect(), photo.Width(), photo.Height()));
        }
        break;
    }
    }
    // The alpha has to come last, because the drawing above writes whole pixels, alpha included.
    if (masked)
        applyMask(MaskFile, bitmap);
    else
        bitmap.ResetAlpha(255);
    return result;
}

// MaskFile plays no part here. A texture or photo that does not load leaves the bitmap as it was,
// and the result is still true.
bool TBackgroundData::DrawToBitmap(TBitmap32 *bitmap) const {
    if (bitmap == nullptr || bitmap->Empty())
        return false;
    switch (BackgroundType) {
    case btColor:
        bitmap->Clear(Color32FromTColor(SingleColor));
        break;
    case btGradient:
        drawGradient(*this, *bitmap);
        break;
    case btTexture: {
        // The side comes from this bitmap's width rather than from 1024, so the number of tiles
        // across stays the same: 1920 / 20 = 96 pixels.
        TBitmap32 tile = loadTile(TextureFile, *bitmap, bitmap->Width() / std::max(1, TextureSize));
        if (!tile.Empty())
            drawTiles(tile, *bitmap, bitmap->Width() / tile.Width() + 1,
                      bitmap->Height() / tile.Height() + 1, dmBlend);
        break;
    }
    case btPhoto: {
        TBitmap32 photo;
        if (!FileExistsWithPath(PhotoFile) ||
            !LoadPictureToBitmap32(&photo, PhotoFile, bitmap->Width(), bitmap->Height()).empty() ||
            photo.Empty())
            break;
        ResizeBitmap32(&photo, 2 * bitmap->Width(), 2 * bitmap->Height(), true);
        // Blending keeps the bitmap's earlier content visible through translucent parts of the
        // photo, unlike the opaque copy of an unmasked CreateBitmap.
        photo.DrawMode = dmBlend;
        photo.Resampler = rsDraft;
        photo.DrawTo(*bitmap, GetFillRect(bitmap->BoundsRect(), photo.Width(), photo.Height()));
        break;
    }
    }
    return true;
}
