/*
 * Implements the photo filters and the ordered list that applies them to a picture. Preparing for
 * a picture size comes before painting, because the blur radius, the block size and the scaled
 * textures are worked out there. Painting then sends one bitmap through the enabled filters in
 * list order, each working on the result of the one before. Copying from another manager takes
 * over its order as well as its values, while loading finds each filter by class name and keeps
 * the present order. Settings are stored as XML, or as a string holding that XML with its angle
 * brackets escaped.
 */
#include "layers/Effects.h"

#include "engine/base/Numbers.h"
#include "layers/LayerResources.h"
#include "layers/PictureRoutines.h"
#include "core/ProjectFile.h"
#include "core/AppLog.h"
#include "core/SimploXML.h"
#include "core/ZelUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// The filter string keeps its markup out of the surrounding XML with its own two escapes.
constexpr std::string_view EscapedLess = "&#EM60;";
constexpr std::string_view EscapedGreater = "&#EM62;";

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text would match forever; the callers pass non-empty
// constants.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

int readInt(TProjectFile &file, TElementDocXML *element, const char *tag, int fallback) {
    return static_cast<int>(file.ReadInteger(element, tag, fallback));
}

// Gives nullptr both for a null source and for a filter of another kind, so one test in each
// CopyFrom covers the two cases.
template <typename Effect> const Effect *sameKind(const TImageEffect *source) {
    return dynamic_cast<const Effect *>(source);
}

void logWarning(const std::string &text) { AppLog().LogW(text); }

// A texture that did not load: the filter, the file and the loader's reason.
void logMissingTexture(const char *filter, const std::string &file, const std::string &reason,
                       const char *consequence) {
    logWarning(std::string(filter) + " filter: the texture \"" + file + "\" was not loaded (" +
               (reason.empty() ? std::string("empty picture") : reason) + "); " + consequence);
}

// The start of a filter string for a log entry: enough to recognise it.
std::string excerpt(const std::string &text) {
    constexpr size_t shown = 80;
    return text.size() <= shown ? text : text.substr(0, shown) + "...";
}

} // namespace

// Only the null case is handled here: the filter is switched off and keeps its values. For a real
// source the Enabled flag is not copied; TEffectsManager::CopyFrom does that itself.
void TImageEffect::CopyFrom(const TImageEffect *source) {
    if (source == nullptr)
        Enabled = false;
}

void TImageEffect::SaveToXML(TProjectFile &file, TElementDocXML *parent) const {
    // The class name serves as the tag and LoadFromXML looks for the same one, so a changed class
    // name would no longer match documents already saved.
    TElementDocXML *element = file.AddElementXML(ClassName(), parent);
    file.WriteBoolean(element, "E", Enabled);
    SaveValues(file, element);
}

void TImageEffect::LoadFromXML(TProjectFile &file, TElementDocXML *parent) {
    TElementDocXML *element = file.GetElementXML(ClassName(), parent);
    // A missing element reads like an empty one: every value takes its "missing" default.
    TProjectFile empty;
    TElementDocXML *none = empty.AddElementXML("none", nullptr);
    // The file and the element are switched together, so that an element is read through the file
    // it belongs to.
    TProjectFile &source = element != nullptr ? file : empty;
    TElementDocXML *from = element != nullptr ? element : none;
    // A missing flag means off, even for the filters whose constructor switches them on.
    Enabled = source.ReadBoolean(from, "E", false);
    LoadValues(source, from);
}

TBCSEffect::TBCSEffect() {
    Name = "BCSHEffect";
    Enabled = true;
    // Builds the table for the starting values, so OnPaint32 has a matching one even if nothing is
    // ever set.
    SetValues(FValues);
}

// FValues keeps the values as given and only the table sees the converted ones, so saving or
// copying never scales them twice. Negative brightness and saturation shrink from a 255 scale to a
// 100 scale: -255 becomes -100 and -128 becomes -50. Positive values and the contrast pass
// unscaled.
void TBCSEffect::SetValues(const TBCSValues &values) {
    FValues = values;
    int b = values.Brightness, c = values.Contrast, s = values.Saturation;
    if (s < 0)
        s = Round(s / 255.0 * 100.0);
    if (b < 0)
        b = Round(b / 255.0 * 100.0);
    if (AutoValues) {
        // The tables saturate long before these limits; they keep the sums in range.
        c = std::clamp(c, -30000, 30000) + 30;
        s = std::clamp(s, -30000, 30000) + 30;
    }
    FLut = BuildBCSLut(b, c, s);
}

void TBCSEffect::CopyFrom(const TImageEffect *source) {
    TImageEffect::CopyFrom(source);
    if (const auto *bcs = sameKind<TBCSEffect>(source)) {
        // The flag has to be set before SetValues, which reads it while building the table.
        // Changing the flag alone does not rebuild the table.
        AutoValues = bcs->AutoValues;
        SetValues(bcs->Values());
    }
}

void TBCSEffect::OnPaint32(TBitmap32 &bitmap) {
    // With all three values at 0 and no automatic correction the picture is left untouched.
    if (FValues.Brightness != 0 || FValues.Contrast != 0 || FValues.Saturation != 0 || AutoValues)
        ApplyBCSLut(bitmap, FLut);
}

void TBCSEffect::SaveValues(TProjectFile &file, TElementDocXML *element) const {
    file.WriteInteger(element, "B", FValues.Brightness);
    file.WriteInteger(element, "C", FValues.Contrast);
    file.WriteInteger(element, "S", FValues.Saturation);
    file.WriteBoolean(element, "A", AutoValues);
}

void TBCSEffect::LoadValues(TProjectFile &file, TElementDocXML *element) {
    TBCSValues values;
    values.Brightness = readInt(file, element, "B", 0);
    values.Contrast = readInt(file, element, "C", 0);
    values.Saturation = readInt(file, element, "S", 0);
    // Set ahead of SetValues for the same reason as in CopyFrom: the table depends on it.
    AutoValues = file.ReadBoolean(element, "A", false);
    SetValues(values);
}

THSLEffect::THSLEffect() { Name = "Цветовой тон"; }

void THSLEffect::CopyFrom(const TImageEffect *source) {
    TImageEffect::CopyFrom(source);
    if (const auto *hsl = sameKind<THSLEffect>(source)) {
        Hue = hsl->Hue;
        Saturation = hsl->Saturation;
        Lightness = hsl->Lightness;
    }
}

void THSLEffect::OnPaint32(TBitmap32 &bitmap) { AdjustHSL(bitmap, Hue, Saturation, Lightness); }

void THSLEffect::SaveValues(TProjectFile &file, TElementDocXML *element) const {
    file.WriteInteger(element, "H", Hue);
    file.WriteInteger(element, "S", Saturation);
    file.WriteInteger(element, "L", Lightness);
}

// A missing value becomes 0 here, whereas the blur and pixel filters keep their current value.
void THSLEffect::LoadValues(TProjectFile &file, TElementDocXML *element) {
    Hue = readInt(file, element, "H", 0);
    Saturation = readInt(file, element, "S", 0);
    Lightness = readInt(file, element, "L", 0);
}

TBlurEffect::TBlurEffect() { Name = "Размытие"; }

void TBlurEffect::CopyFrom(const TImageEffect *source) {
    TImageEffect::CopyFrom(source);
    if (const auto *blur = sameKind<TBlurEffect>(source))
        BlurValue = blur->BlurValue;
}

// The radius follows the picture size, so it has to be worked out again after a change of size or
// of BlurValue. At 1920 x 1080 the integer part is 3000 / 2 / 10 = 150, and a BlurValue of 50
// gives a radius of 75. A mean side below 10 pixels gives 0.
void TBlurEffect::Init(TPoint size) {
    BlurRadius = Round(((size.X + size.Y) / 2 / 10) * BlurValue / 100.0);
}

void TBlurEffect::OnPaint32(TBitmap32 &bitmap) { BoxBlurBitmap32(bitmap, BlurRadius); }

void TBlurEffect::SaveValues(TProjectFile &file, TElementDocXML *element) const {
    file.WriteInteger(element, "BC", BlurValue);
}

void TBlurEffect::LoadValues(TProjectFile &file, TElementDocXML *element) {
    // A damaged string must not ask for a radius larger than the picture.
    BlurValue = std::clamp(readInt(file, element, "BC", BlurValue), 0, 100);
}

TGrayScaleEffect::TGrayScaleEffect() { Name = "Оттенки серого"; }

void TTextureEffect::SaveTexture(TProjectFile &file, TElementDocXML *element) const {
    // Folder and extension are dropped, so the document does not depend on where the resources are
    // installed: the shipped "3.jpg" is stored as "3", and LoadTexture rebuilds the path.
    file.WriteString(element, "F", ExtractFileNameNoExt(MaskFile));
}

void TTextureEffect::LoadTexture(TProjectFile &file, TElementDocXML *element) {
    // A missing "F" falls back to "0.jpg", which is cut to "0" and so ends as the shipped texture
    // 0.
    std::string name =
        ExtractFileNameNoExt(file.ReadString(element, "F", ResourceFile(FFolder, "0.jpg")));
    // A one-character name is one of the shipped textures; anything else stays a bare name.
    MaskFile = name.size() == 1 ? ResourceFile(FFolder, name + ".jpg") : name;
}

TOldPhotoEffect::TOldPhotoEffect() : TTextureEffect("OldPhoto") { Name = "Старое кино"; }

// Only the file name is copied, not the loaded pixels, so Init has to run before the new texture
// shows.
void TOldPhotoEffect::CopyFrom(const TImageEffect *source) {
    TImageEffect::CopyFrom(source);
    if (const auto *old = sameKind<TOldPhotoEffect>(source))
        MaskFile = old->MaskFile;
}

void TOldPhotoEffect::Init(TPoint size) {
    const std::string error = LoadPictureToBitmap32(&Mask, MaskFile, size.X, size.Y);
    if (!error.empty()) {
        // Without its texture the filter only tones the picture.
        logMissingTexture("Old photo", MaskFile, error, "the picture is only toned");
        // Drops the mask of an earlier Init; otherwise OnPaint32 would go on blending the old
        // texture.
        Mask.SetSize(0, 0);
        return;
    }
    if (!ResizeBitmap32(&Mask, size.X, size.Y, false))
        logWarning("Old photo filter: the texture \"" + MaskFile + "\" could not be resized to " +
                   std::to_string(size.X) + "x" + std::to_string(size.Y) +
                   "; only the part it covers is blended");
}

// The texture goes in before the toning, so the toning affects the texture and the picture alike.
void TOldPhotoEffect::OnPaint32(TBitmap32 &bitmap) {
    if (!Mask.Empty())
        BlendTextureLuminance(bitmap, Mask, Color32(0, 0, 0, 255), true);
    OldPhotoToning(bitmap);
}

void TOldPhotoEffect::SaveValues(TProjectFile &file, TElementDocXML *element) const {
    SaveTexture(file, element);
}

void TOldPhotoEffect::LoadValues(TProjectFile &file, TElementDocXML *element) {
    LoadTexture(file, element);
}

TVignetteEffect::TVignetteEffect() : TTextureEffect("Vignette") { Name = "Виньетирование"; }

void TVignetteEffect::CopyFrom(const TImageEffect *source) {
    TImageEffect::CopyFrom(source);
    if (const auto *vignette = sameKind<TVignetteEffect>(source)) {
        MaskFile = vignette->MaskFile;
        Opacity = vignette->Opacity;
        Scale = vignette->Scale;
    }
}

// The texture is loaded into a local bitmap and Mask is touched only after the load succeeded, so
// a failure leaves the earlier mask usable.
void TVignetteEffect::Init(TPoint size) {
    TBitmap32 texture;
    const std::string error = LoadPictureToBitmap32(&texture, MaskFile, size.X, size.Y);
    if (texture.Empty()) {
        logMissingTexture("Vignette", MaskFile, error, "the filter keeps the mask it had");
        return;
    }
    const int W = size.X, H = size.Y;
    Mask.SetSize(W, H);
    Mask.Clear(0);
    // A damaged scale must not overflow the target rectangle; the limit lies far beyond any
    // visible difference.
    const double grow = std::abs((Scale - 100.0) / 100.0 * (W + H) / 2.0);
    // Because of the absolute value the target is never smaller than the picture, so the texture
    // always covers the mask. At 1920 x 1080 a Scale of 120 gives 0.2 * 1500 = 300 pixels on each
    // side, and so does 80; 100 gives 0.
    const int g = Round(std::min(grow, double(1 << 28)));
    texture.DrawMode = dmOpaque;
    texture.Resampler = rsLinear;
    texture.DrawTo(Mask, TRect32{-g, -g, W + g, H + g});
}

void TVignetteEffect::OnPaint32(TBitmap32 &bitmap) {
    // Opacity is loaded and stored as it comes and is limited only here, where it becomes an alpha
    // value.
    BlendTextureLuminance(bitmap, Mask, Color32(0, 0, 0, std::clamp(Opacity, 0, 255)), false);
}

void TVignetteEffect::SaveValues(TProjectFile &file, TElementDocXML *element) const {
    file.WriteInteger(element, "Op", Opacity);
    file.WriteInteger(element, "Sc", Scale);
    SaveTexture(file, element);
}

void TVignetteEffect::LoadValues(TProjectFile &file, TElementDocXML *element) {
    Opacity = readInt(file, element, "Op", 255);
    Scale = readInt(file, element, "Sc", 100);
    LoadTexture(file, element);
}

TPixelizedEffect::TPixelizedEffect() { Name = "Пикселизация"; }

void TPixelizedEffect::CopyFrom(const TImageEffect *source) {
    TImageEffect::CopyFrom(source);
    if (const auto *pixelized = sameKind<TPixelizedEffect>(source))
        BlocksCount = pixelized->BlocksCount;
}

void TPixelizedEffect::Init(TPoint size) {
    // Blocks are square, with a side taken from the mean of width and height: 1920 x 1080 with 50
    // blocks gives 1500 / 50 = 30 pixels. The inner minimum prevents a division by zero, and the
    // outer one keeps the side at 1 when there are more blocks than pixels.
    Px = Py = std::max(1, ((size.X + size.Y) / 2) / std::max(1, BlocksCount));
}

void TPixelizedEffect::OnPaint32(TBitmap32 &bitmap) { PixelizeBitmap32(bitmap, Px, Py); }

void TPixelizedEffect::SaveValues(TProjectFile &file, TElementDocXML *element) const {
    file.WriteInteger(element, "BC", BlocksCount);
}

void TPixelizedEffect::LoadValues(TProjectFile &file, TElementDocXML *element) {
    BlocksCount = std::max(1, readInt(file, element, "BC", BlocksCount));
}

TMosaicEffect::TMosaicEffect() {
    Name = "MosaicEffect";
    Enabled = true;
}

void TMosaicEffect::CopyFrom(const TImageEffect *source) {
    TImageEffect::CopyFrom(source);
    if (const auto *mosaic = sameKind<TMosaicEffect>(source)) {
        TypeCell = mosaic->TypeCell;
        LineWidth = mosaic->LineWidth;
        CountElements = mosaic->CountElements;
    }
}

void TMosaicEffect::OnPaint32(TBitmap32 &bitmap) {
    // A count of 20 or less leaves the picture as it is although the filter is enabled. The test
    // comes before the cell type check, so no warning is logged in that case.
    if (CountElements <= 20)
        return;
    struct CellKind {
        double angle;
        int cellType;
    };
    // TypeCell 0: diamonds, 1: squares, 2: hexagons.
    static constexpr CellKind kinds[] = {{45, mctSquare}, {0, mctSquare}, {0, mctHexagon}};
    // LoadValues keeps an unknown cell type and SaveValues writes it back unchanged, so the range
    // has to be checked here before the table is indexed.
    if (TypeCell < 0 || TypeCell >= int(std::size(kinds))) {
        logWarning("Mosaic filter: the cell type " + std::to_string(TypeCell) +
                   " is unknown; the picture is left as it is");
        return;
    }
    // The border grows with the picture: LineWidth counts in 1/4000 of the mean side. At 1920 x
    // 1080 the default of 10 gives 1500 * 10 / 4000 = 3.75, rounded to 4 pixels.
    const int w = Round((bitmap.Width() + bitmap.Height()) / 2.0 * LineWidth / 4000.0);
    TileMosaicBitmap32(bitmap, CountElements, kinds[TypeCell].angle, true, kinds[TypeCell].cellType,
                       w);
}

void TMosaicEffect::SaveValues(TProjectFile &file, TElementDocXML *element) const {
    file.WriteInteger(element, "C", CountElements);
    file.WriteInteger(element, "L", LineWidth);
    file.WriteInteger(element, "T", TypeCell);
}

// The count has only an upper limit here; small and negative counts are stopped at the start of
// OnPaint32.
void TMosaicEffect::LoadValues(TProjectFile &file, TElementDocXML *element) {
    // A damaged document must not ask for millions of tiles or border brushes as wide as the
    // picture (either runs for hours); the editor never writes values beyond these.
    CountElements = std::min(readInt(file, element, "C", 1000), 4000);
    LineWidth = std::clamp(readInt(file, element, "L", 10), 0, 70);
    TypeCell = readInt(file, element, "T", 0);
}

TNegativeEffect::TNegativeEffect() { Name = "Негатив"; }

// The order of these lines is the order of painting and saving until CopyFrom takes over another
// one.
TEffectsManager::TEffectsManager() {
    FEffects.push_back(std::make_unique<TBCSEffect>());
    FEffects.push_back(std::make_unique<THSLEffect>());
    FEffects.push_back(std::make_unique<TBlurEffect>());
    FEffects.push_back(std::make_unique<TGrayScaleEffect>());
    FEffects.push_back(std::make_unique<TOldPhotoEffect>());
    FEffects.push_back(std::make_unique<TVignetteEffect>());
    FEffects.push_back(std::make_unique<TPixelizedEffect>());
    FEffects.push_back(std::make_unique<TMosaicEffect>());
    FEffects.push_back(std::make_unique<TNegativeEffect>());
}

// A new manager already answers true, because the constructors of TBCSEffect and TMosaicEffect
// switch their filters on.
bool TEffectsManager::IsActive() const {
    return std::any_of(FEffects.begin(), FEffects.end(),
                       [](const auto &effect) { return effect->Enabled; });
}

// The manager keeps ownership of the returned filter. A copy may change its index but does not
// replace the object.
TImageEffect *TEffectsManager::GetEffect(int index) const {
    if (index < 0 || index >= EffectsCount())
        return nullptr;
    return FEffects[index].get();
}

int TEffectsManager::FindEffect(const std::string &className) const {
    for (int i = 0; i < EffectsCount(); ++i)
        if (FEffects[i]->ClassName() == className)
            return i;
    return -1;
}

TImageEffect *TEffectsManager::FindEffectByName(const std::string &className) const {
    // A name that is not found arrives as -1, which GetEffect turns into nullptr.
    return GetEffect(FindEffect(className));
}

// Disabled filters are prepared too, so one of them can be switched on later without another call
// for the same size. An empty size returns false before any filter is touched.
bool TEffectsManager::Prepare(TPoint size) {
    if (size.X < 1 || size.Y < 1 || FEffects.empty())
        return false;
    for (auto &effect : FEffects)
        effect->Init(size);
    return true;
}

// True means that an enabled filter ran, not that a pixel changed: a mosaic with too few elements
// counts as painted.
bool TEffectsManager::OnPaint(TBitmap32 &bitmap) {
    bool painted = false;
    for (auto &effect : FEffects)
        if (effect->Enabled) {
            effect->OnPaint32(bitmap);
            painted = true;
        }
    return painted;
}

void TEffectsManager::CopyFrom(const TEffectsManager *source) {
    if (source == nullptr) {
        // A null source switches the filters off but keeps their values and their order.
        for (auto &effect : FEffects)
            effect->CopyFrom(nullptr);
        return;
    }
    for (int p = 0; p < source->EffectsCount(); ++p) {
        const TImageEffect *from = source->FEffects[p].get();
        int index = FindEffect(from->ClassName());
        // A filter kind that this manager does not have is skipped.
        if (index < 0)
            continue;
        FEffects[index]->CopyFrom(from);
        // Copied separately, because the filters' own CopyFrom does not take the flag from a real
        // source.
        FEffects[index]->Enabled = from->Enabled;
        // This manager takes the source's order.
        auto effect = std::move(FEffects[index]);
        FEffects.erase(FEffects.begin() + index);
        // Positions before p are already settled when a filter is moved to p. With A, B, C here
        // and C, A, B in the source, the first step gives C, A, B and the next two change nothing.
        // The limit matters when the source holds more filters than this list, since p could then
        // lie past the end.
        FEffects.insert(FEffects.begin() + std::min<int>(p, EffectsCount()), std::move(effect));
    }
}

// Disabled filters are written as well, so their values survive saving and loading.
void TEffectsManager::SaveToXML(TProjectFile &file, TElementDocXML *parent) const {
    TElementDocXML *effects = file.AddElementXML("Effects", parent);
    for (const auto &effect : FEffects)
        effect->SaveToXML(file, effects);
}

void TEffectsManager::LoadFromXML(TProjectFile &file, TElementDocXML *parent) {
    // Switching everything off first means that a document without "Effects" ends with no active
    // filter.
    CopyFrom(nullptr);
    TElementDocXML *effects = file.GetElementXML("Effects", parent);
    if (effects == nullptr)
        return;
    for (auto &effect : FEffects)
        effect->LoadFromXML(file, effects);
}

std::string TEffectsManager::SaveToString() const {
    TProjectFile file;
    try {
        // The root element only wraps "Effects"; LoadFromString passes the root as the parent to
        // search in, so its name is not checked on reading.
        SaveToXML(file, file.AddElementXML("Settings", nullptr));
    } catch (const std::exception &error) {
        // The string keeps what was written before the failure.
        logWarning(std::string("Photo filters: the filter string was cut short: ") + error.what());
    }
    std::string text = file.SimploXML().AsString();
    text = replaceAll(std::move(text), "<", EscapedLess);
    return replaceAll(std::move(text), ">", EscapedGreater);
}

void TEffectsManager::LoadFromString(const std::string &text) {
    // The reset comes before any parsing, so an empty or unreadable string leaves the filters off
    // instead of keeping the earlier choice.
    CopyFrom(nullptr);
    if (text.empty())
        return;
    std::string xml = replaceAll(text, EscapedLess, "<");
    xml = replaceAll(std::move(xml), EscapedGreater, ">");
    try {
        TProjectFile file;
        // Text that fails to parse and text that parses without a root element are handled alike.
        if (!file.SimploXML().LoadFromString(xml) || file.GetRoot() == nullptr) {
            logWarning("Photo filters: the filter string \"" + excerpt(text) +
                       "\" holds no filters; none is applied");
            return;
        }
        LoadFromXML(file, file.GetRoot());
    } catch (const std::exception &error) {
        // The filters keep what was read before the failure.
        logWarning("Photo filters: the filter string \"" + excerpt(text) +
                   "\" was read only in part: " + error.what());
    }
}
