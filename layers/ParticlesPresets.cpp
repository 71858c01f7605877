/*
 * Keeps particle effect settings as presets and moves them between three places: the preset
 * object, a particle layer and XML. Parameter and colour presets share the same shape, with Clear
 * giving the defaults that loading falls back on, and TPresetList holds named items of either kind
 * in one file. A whole-layer preset adds texture, mask, angle and scale to the parameters and has
 * a file of its own. Functions that return a string report an error text, or an empty string on
 * success.
 */
#include "layers/ParticlesPresets.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "engine/base/Numbers.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "core/ProjectFile.h"
#include "core/ZelUtils.h"

namespace {

// The cleared values; 33.333328 is one float step below the one nearest to 100 / 3.
const std::vector<float> kClearedProperties = {
    0.3f,       0.3f,  0.3f,  0.3f, 0.1f,  0.5f, 0,     0,     3,     33.333328f, 33.333328f,
    33.333328f, 0.05f, 0.05f, 0.2f, -0.1f, 0.1f, -0.1f, 0.1f,  -0.2f, 0.2f,       0,
    0,          0.03f, 0.06f, 1,    1,     0.3f, 0.4f,  0.05f, 0.1f};

// Limits the 64-bit number before it is narrowed to int, so a huge value from a file cannot wrap
// round.
int clampedCount(int64_t value) {
    return int(std::clamp<int64_t>(value, 0, TLayerParticles::MaxSlots));
}

// Checks the range before the cast, so a number outside the enumeration becomes poDirectionSingle.
TLayerParticlesOptions optionsFrom(int64_t value) {
    return value >= poDirectionSingle && value <= poPositionBlack ? TLayerParticlesOptions(value)
                                                                  : poDirectionSingle;
}

bool isColourIndex(size_t i) { return i >= lpColorRMin && i <= lpColorBMax; }

std::string describe(const std::string &file, const std::exception &error) {
    return "Particle presets \"" + file + "\": " + error.what();
}

} // namespace

// ---- parameters ----

TFireLayerParams::TFireLayerParams() { Clear(); }

// Leaves Name alone; LoadFromXML empties it separately. A dispersion of -1 means that no spread is
// set, and ApplyToLayer then makes the minimum equal to the maximum.
void TFireLayerParams::Clear() {
    ParticlesNum = 300;
    Properties = kClearedProperties;
    Options = poDirectionSingle;
    DirectionAngle = 0;
    SpeedUseOtherParams = true;
    SpeedDispersion = -1;
    SizeDispersion = -1;
}

void TFireLayerParams::Assign(const TFireLayerParams *Params) {
    // Clearing first gives defaults for a null source and for properties that a shorter source
    // lacks. It also means that Params must be a different object, since its values would be gone
    // before the copy. Name is not copied.
    Clear();
    if (!Params)
        return;
    Options = Params->Options;
    ParticlesNum = Params->ParticlesNum;
    DirectionAngle = Params->DirectionAngle;
    SpeedUseOtherParams = Params->SpeedUseOtherParams;
    SpeedDispersion = Params->SpeedDispersion;
    SizeDispersion = Params->SizeDispersion;
    const size_t n = std::min(Properties.size(), Params->Properties.size());
    std::copy_n(Params->Properties.begin(), n, Properties.begin());
}

bool TFireLayerParams::ApplyToLayer(TZelLayerParticles *Layer) {
    if (!Layer)
        return false;
    // Guarantees lpNum entries for the indexed access below and for the copy into the layer. The
    // minimum values worked out here are also written back into this preset.
    Properties.resize(lpNum, 0);
    auto &p = Properties;
    Layer->mOptions = Options;
    // Stored first because clampedParticlesNum takes no argument and has to work from the number
    // held by the layer.
    Layer->mParticlesNum = ParticlesNum;
    Layer->mParticlesNum = Layer->clampedParticlesNum();
    Layer->mDirectionAngle = DirectionAngle;
    Layer->SpeedUseOtherParams = SpeedUseOtherParams;
    Layer->SpeedDispersion = SpeedDispersion;
    Layer->SizeDispersion = SizeDispersion;
    if (SpeedDispersion == -1) {
        p[lpVelocityMin] = p[lpVelocityMax];
    } else {
        // The dispersion is the percentage by which the minimum lies below the maximum: 25 with a
        // top speed of 0.4 gives 0.3, and 100 gives 0.
        p[lpVelocityMin] = (100 - SpeedDispersion) / 100.0f * p[lpVelocityMax];
        // Faster particles live shorter; a top speed of 0 keeps the life span.
        if (SpeedUseOtherParams && p[lpVelocityMax] != 0) {
            // A top speed of 0.5 makes c = 1 and a life span of 0.05 to 0.2; a top speed of 1
            // halves both. Without a speed dispersion the life span stays as the preset has it.
            const float c = 0.5f / p[lpVelocityMax];
            p[lpLifeTimeMin] = c * 0.05f;
            p[lpLifeTimeMax] = c * 0.2f;
        }
    }
    if (SizeDispersion == -1) {
        p[lpMinSizeX] = p[lpMaxSizeX];
        p[lpMinSizeY] = p[lpMaxSizeY];
    } else {
        // One percentage serves both axes, so the smallest particle keeps the proportions of the
        // largest.
        p[lpMinSizeX] = (100 - SizeDispersion) / 100.0f * p[lpMaxSizeX];
        p[lpMinSizeY] = (100 - SizeDispersion) / 100.0f * p[lpMaxSizeY];
    }
    std::copy_n(p.begin(), lpNum, Layer->mProperties.begin());
    // Raised after the properties are in place, so that the update it asks for finds the new
    // values.
    Layer->EffectUpdate.exchange(1);
    return true;
}

void TFireLayerParams::LoadFromLayer(TZelLayerParticles *Layer) {
    if (!Layer)
        return;
    Options = Layer->mOptions;
    ParticlesNum = Layer->mParticlesNum;
    DirectionAngle = Layer->mDirectionAngle;
    SpeedUseOtherParams = Layer->SpeedUseOtherParams;
    SpeedDispersion = Layer->SpeedDispersion;
    SizeDispersion = Layer->SizeDispersion;
    // Takes the layer's values as they are, including the minimums from which the spreads below
    // are derived.
    Properties.assign(Layer->mProperties.begin(), Layer->mProperties.end());
    // The spread in percent of the top value; none when the top value is 0.
    auto spread = [](float low, float top) {
        // Reverses the calculation in ApplyToLayer: a low of 0.3 and a top of 0.4 give 25.
        // Rounding to whole percent means that applying the result can shift the minimum slightly.
        return top != 0 ? Round(std::abs(top - low) / top * 100) : 0;
    };
    if (SpeedDispersion == -1)
        SpeedDispersion = spread(Properties[lpVelocityMin], Properties[lpVelocityMax]);
    // The spread is measured on the X size alone; ApplyToLayer later uses it for Y too.
    if (SizeDispersion == -1)
        SizeDispersion = spread(Properties[lpMinSizeX], Properties[lpMaxSizeX]);
}

// Compares floats exactly, over the length both lists share, and ignores Name. With CheckColors
// false, two presets that differ just in colour count as equal.
bool TFireLayerParams::EqualsParams(const TFireLayerParams *Params, bool CheckColors) const {
    if (!Params)
        return false;
    const size_t n = std::min(Properties.size(), Params->Properties.size());
    for (size_t i = 0; i < n; ++i)
        if ((CheckColors || !isColourIndex(i)) && Properties[i] != Params->Properties[i])
            return false;
    return Options == Params->Options && ParticlesNum == Params->ParticlesNum &&
           DirectionAngle == Params->DirectionAngle && SpeedDispersion == Params->SpeedDispersion &&
           SpeedUseOtherParams == Params->SpeedUseOtherParams &&
           SizeDispersion == Params->SizeDispersion;
}

// These tags are the storage format and must match the ones in LoadFromXML; a renamed tag would
// make stored values load as defaults.
void TFireLayerParams::SaveToXML(TProjectFile *File, TElementDocXML *Element) const {
    if (!File || !Element)
        return;
    File->WriteString(Element, "Name", Name);
    File->WriteInteger(Element, "Options", Options);
    File->WriteInteger(Element, "Num", ParticlesNum);
    File->WriteDouble(Element, "Angle", DirectionAngle);
    File->WriteInteger(Element, "SpeedDisp", SpeedDispersion);
    File->WriteInteger(Element, "SizeDisp", SizeDispersion);
    File->WriteBoolean(Element, "SpeedUse", SpeedUseOtherParams);
    File->WriteInteger(Element, "Count", int64_t(Properties.size()));
    for (size_t i = 0; i < Properties.size(); ++i)
        File->WriteDouble(Element, "Prop" + std::to_string(i), Properties[i]);
}

void TFireLayerParams::LoadFromXML(TProjectFile *File, TElementDocXML *Element) {
    Name.clear();
    // Starts from the cleared values, which then serve as the fallback for each read. A null
    // element therefore yields a default preset with an empty name.
    Clear();
    if (!File || !Element)
        return;
    Name = File->ReadString(Element, "Name", Name);
    Options = optionsFrom(File->ReadInteger(Element, "Options", Options));
    ParticlesNum = clampedCount(File->ReadInteger(Element, "Num", ParticlesNum));
    DirectionAngle = float(File->ReadDouble(Element, "Angle", DirectionAngle));
    // The lower limit is -1 and not 0, so that the mark for no spread survives loading.
    SpeedDispersion =
        int(std::clamp<int64_t>(File->ReadInteger(Element, "SpeedDisp", SpeedDispersion), -1, 100));
    SizeDispersion =
        int(std::clamp<int64_t>(File->ReadInteger(Element, "SizeDisp", SizeDispersion), -1, 100));
    SpeedUseOtherParams = File->ReadBoolean(Element, "SpeedUse", SpeedUseOtherParams);
    // A preset holds 31 values whatever count a file claims.
    const int64_t count = std::clamp<int64_t>(File->ReadInteger(Element, "Count", lpNum), 0, lpNum);
    for (int64_t i = 0; i < count; ++i) {
        const double value =
            File->ReadDouble(Element, "Prop" + std::to_string(i), Properties[size_t(i)]);
        // NaN and infinity are skipped and leave the cleared value in place.
        if (std::isfinite(value))
            Properties[size_t(i)] = float(value);
    }
}

// ---- whole-layer presets ----

TFirePreset::TFirePreset() = default;

// The texture file is checked before the layer is touched. A failure while loading the picture or
// the mask also returns false, but by then the parameters are already in the layer.
bool TFirePreset::ApplyToLayer(TZelLayerParticles *Layer) {
    if (!Layer || !FileExistsWithPath(TexturePath))
        return false;
    if (!TFireLayerParams::ApplyToLayer(Layer))
        return false;
    if (!Layer->loadImage(TexturePath, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP,
                          GL_UNSIGNED_BYTE))
        return false;
    if (!Layer->loadParticleMask(MaskPath))
        return false;
    // Angle and scale go to the first key frame; later ones keep theirs, and a layer without key
    // frames still counts as success.
    if (TKeyFrame *first = Layer->mKeyFrames.GetItems(0)) {
        first->KeyFrameValue[KeyFrameValueAngleOXY] = Angle;
        first->KeyFrameValue[KeyFrameValueScaleX] = ScaleX;
        first->KeyFrameValue[KeyFrameValueScaleY] = ScaleY;
        first->IsFoundNewScale = true;
        first->NewScale = {ScaleX, ScaleY};
    }
    return true;
}

void TFirePreset::LoadFromLayer(TZelLayerParticles *Layer) {
    // The base call accepts a null layer, so the check can follow it. Without key frames the
    // parameters are still read, while angle, scale and both paths keep their previous values.
    TFireLayerParams::LoadFromLayer(Layer);
    if (!Layer || Layer->mKeyFrames.Count() < 1)
        return;
    const TKeyFrame *first = Layer->mKeyFrames.GetItems(0);
    Angle = float(first->KeyFrameValue[KeyFrameValueAngleOXY]);
    ScaleX = float(first->KeyFrameValue[KeyFrameValueScaleX]);
    ScaleY = float(first->KeyFrameValue[KeyFrameValueScaleY]);
    // The layer holds a texture reference, not a path, so the path is looked up in the texture
    // group of the slide editor.
    TexturePath = TextureContainerGroups[kSlideEditorContext].getPath(Layer->mParticlesTexture);
    MaskPath = Layer->mMaskPath;
}

// Writes its own values to the root and the inherited parameters to a child element, Params. There
// is no try block here, so an exception reaches the caller, unlike in LoadFromFile.
void TFirePreset::SaveToFile(const std::string &FileName) const {
    TProjectFile file;
    file.SetFileName(FileName);
    file.OpenFile(false);
    TElementDocXML *root = file.AddElementXML("FirePreset", nullptr);
    // Stores bare file names, which keeps the preset independent of the folder it was made in;
    // LoadFromFile puts the resource folder in front again.
    file.WriteString(root, "Mask", ExtractFileName(MaskPath));
    file.WriteString(root, "Texture", ExtractFileName(TexturePath));
    file.WriteDouble(root, "Angle", Angle);
    file.WriteDouble(root, "ScaleX", ScaleX);
    file.WriteDouble(root, "ScaleY", ScaleY);
    SaveToXML(&file, file.AddElementXML("Params", root));
    file.FlushXML();
    file.CloseFile();
}

std::string TFirePreset::LoadFromFile(const std::string &FileName) {
    try {
        TProjectFile file;
        TElementDocXML *root = OpenDocumentRoot(file, FileName);
        MaskPath = file.ReadString(root, "Mask", ExtractFileName(MaskPath));
        TexturePath = file.ReadString(root, "Texture", ExtractFileName(TexturePath));
        Angle = float(file.ReadDouble(root, "Angle", Angle));
        ScaleX = float(file.ReadDouble(root, "ScaleX", ScaleX));
        ScaleY = float(file.ReadDouble(root, "ScaleY", ScaleY));
        LoadFromXML(&file, file.GetElementXML("Params", root));
        file.CloseFile();
    } catch (const std::exception &error) {
        return describe(FileName, error);
    }
    const std::string particles = GetResourcesPath() + "Particles/";
    // The name is completed to a full path just when the file is found among the resources;
    // otherwise it stays as read, and ApplyToLayer tests the texture path again.
    if (FileExistsWithPath(particles + "Masks/" + MaskPath))
        MaskPath = particles + "Masks/" + MaskPath;
    if (FileExistsWithPath(particles + "Textures/" + TexturePath))
        TexturePath = particles + "Textures/" + TexturePath;
    return {};
}

// ---- colours ----

TFireColorsParams::TFireColorsParams() { Clear(); }

// The same numbers end kClearedProperties, so a change to one set of default colours should be
// made in the other too.
void TFireColorsParams::Clear() {
    ColorMinRed = ColorMaxRed = 1;
    ColorMinBlue = 0.05f;
    ColorMaxBlue = 0.1f;
    ColorMinGreen = 0.3f;
    ColorMaxGreen = 0.4f;
}

void TFireColorsParams::Assign(const TFireColorsParams *Params) {
    Clear();
    if (!Params)
        return;
    ColorMinRed = Params->ColorMinRed;
    ColorMaxRed = Params->ColorMaxRed;
    ColorMinBlue = Params->ColorMinBlue;
    ColorMaxBlue = Params->ColorMaxBlue;
    ColorMinGreen = Params->ColorMinGreen;
    ColorMaxGreen = Params->ColorMaxGreen;
}

namespace {

// Ties a colour member to its layer property and its XML tag. Applying, loading, comparing and
// storing all loop over the table below, so a further colour needs one more row there, besides its
// defaults in Clear and its copy in Assign.
struct ColourField {
    float TFireColorsParams::*value;
    TLayerParticlesProperties property;
    const char *tag;
};
constexpr ColourField kColourFields[] = {
    {&TFireColorsParams::ColorMinRed, lpColorRMin, "MinRed"},
    {&TFireColorsParams::ColorMaxRed, lpColorRMax, "MaxRed"},
    {&TFireColorsParams::ColorMinBlue, lpColorBMin, "MinBlue"},
    {&TFireColorsParams::ColorMaxBlue, lpColorBMax, "MaxBlue"},
    {&TFireColorsParams::ColorMinGreen, lpColorGMin, "MinGreen"},
    {&TFireColorsParams::ColorMaxGreen, lpColorGMax, "MaxGreen"},
};

} // namespace

void TFireColorsParams::ApplyToLayer(TZelLayerParticles *Layer) const {
    if (!Layer)
        return;
    for (const auto &f : kColourFields)
        Layer->mProperties[f.property] = this->*f.value;
    Layer->EffectUpdate.exchange(1);
}

void TFireColorsParams::LoadFromLayer(const TZelLayerParticles *Layer) {
    Clear();
    if (!Layer)
        return;
    for (const auto &f : kColourFields)
        this->*f.value = Layer->mProperties[f.property];
}

bool TFireColorsParams::EqualsParams(const TZelLayerParticles *Layer) const {
    if (!Layer)
        return false;
    // Compares hundredths with the rest cut off: 0.301 and 0.309 both give 30 and match, while
    // 0.299 gives 29 and differs from 0.301.
    for (const auto &f : kColourFields)
        if (Trunc(double(this->*f.value) * 100) !=
            Trunc(double(Layer->mProperties[f.property]) * 100))
            return false;
    return true;
}

void TFireColorsParams::SaveToXML(TProjectFile *File, TElementDocXML *Element) const {
    if (!File || !Element)
        return;
    File->WriteString(Element, "Name", Name);
    for (const auto &f : kColourFields)
        File->WriteDouble(Element, f.tag, this->*f.value);
}

void TFireColorsParams::LoadFromXML(TProjectFile *File, TElementDocXML *Element) {
    Name.clear();
    Clear();
    if (!File || !Element)
        return;
    Name = File->ReadString(Element, "Name", Name);
    for (const auto &f : kColourFields) {
        // The cleared colour is the fallback for an absent tag and also stays when the stored
        // number is not finite.
        const double value = File->ReadDouble(Element, f.tag, this->*f.value);
        if (std::isfinite(value))
            this->*f.value = float(value);
    }
}

// ---- lists ----

template <typename Item>
TPresetList<Item>::TPresetList(std::string RelativeFolder, std::string FileName,
                               std::string RootName)
    : AppFolder(GetAppDataFolder()), ProgramFolder(GetProgramDataFolder()),
      mRelativeFolder(std::move(RelativeFolder)), mFileName(std::move(FileName)),
      mRootName(std::move(RootName)) {}

// The list keeps ownership, so the pointer is valid until the item is deleted or the list cleared.
// A bad index, including the -1 of IsFoundParams, gives null.
template <typename Item> Item *TPresetList<Item>::GetParams(int Index) const {
    return Index >= 0 && Index < GetCount() ? ParamsList[size_t(Index)].get() : nullptr;
}

template <typename Item> void TPresetList<Item>::AddParams(const Item *Params) {
    if (!Params)
        return;
    // An item with the same name, ignoring case, is overwritten in place and keeps its position
    // and its own spelling of the name.
    if (Item *found = GetParams(IsFoundParams(Params->Name))) {
        found->Assign(Params);
        return;
    }
    auto item = std::make_unique<Item>();
    item->Assign(Params);
    // Assign does not carry the name over, so a new item gets it here.
    item->Name = Params->Name;
    ParamsList.push_back(std::move(item));
}

// Ignores an index outside the list. The items behind the deleted one move down by one, so indices
// held elsewhere need refreshing.
template <typename Item> void TPresetList<Item>::DelParams(int Index) {
    if (Index >= 0 && Index < GetCount())
        ParamsList.erase(ParamsList.begin() + Index);
}

// Returns the first match; LoadParams adds items without a name check, so a file may bring in
// several of the same name.
template <typename Item> int TPresetList<Item>::IsFoundParams(const std::string &Name) const {
    const std::string wanted = ToLower(Name);
    for (int i = 0; i < GetCount(); ++i)
        if (ToLower(ParamsList[size_t(i)]->Name) == wanted)
            return i;
    return -1;
}

template <typename Item> std::string TPresetList<Item>::ListFile() const {
    // The user's folder comes before the program's, so a list once saved there takes the place of
    // the supplied one. The parts are joined without a separator, so the folders must end in a
    // slash.
    for (const std::string &folder : {AppFolder, ProgramFolder}) {
        const std::string file = folder + mRelativeFolder + mFileName;
        if (FileExistsWithPath(file))
            return file;
    }
    return {};
}

template <typename Item> std::string TPresetList<Item>::LoadParams() {
    // The old items go before the file is looked for, so without a file the list ends up empty,
    // and that counts as success.
    ClearParams();
    const std::string fileName = ListFile();
    if (fileName.empty())
        return {};
    try {
        TProjectFile file;
        TElementDocXML *root = OpenDocumentRoot(file, fileName);
        // Limits how many items a wrong count can create.
        const int64_t count = std::clamp<int64_t>(file.ReadInteger(root, "Count", 0), 0, 100000);
        // One pass over the root: looking each preset up by a scan made big files load slowly.
        std::unordered_map<std::string, TElementDocXML *> presets;
        // The map points to elements owned by file, so it must not outlive it. For a repeated
        // element name emplace keeps the first one.
        for (TElementDocXML *child : root->Elements())
            presets.emplace(child->Name, child);
        for (int64_t i = 0; i < count; ++i) {
            auto item = std::make_unique<Item>();
            const auto found = presets.find("Preset" + std::to_string(i));
            // A numbered preset that is absent from the file still gets an entry with default
            // values and no name, so list positions match the stored numbers.
            item->LoadFromXML(&file, found == presets.end() ? nullptr : found->second);
            ParamsList.push_back(std::move(item));
        }
    } catch (const std::exception &error) {
        return describe(fileName, error);
    }
    return {};
}

template <typename Item> std::string TPresetList<Item>::SaveParams() const {
    const std::string folder = AppFolder + mRelativeFolder;
    // Saving goes to the user's folder even when the list was loaded from the program's, and
    // creates the folder if needed.
    if (!ForceFolders(folder))
        return "Particle presets: cannot create the folder \"" + folder + "\"";
    const std::string fileName = folder + mFileName;
    try {
        TProjectFile file;
        file.SetFileName(fileName);
        file.OpenFile(false);
        TElementDocXML *root = file.AddElementXML(mRootName, nullptr);
        // LoadParams relies on this count and on the names Preset0, Preset1 and so on, numbered
        // without gaps.
        file.WriteInteger(root, "Count", GetCount());
        for (int i = 0; i < GetCount(); ++i)
            ParamsList[size_t(i)]->SaveToXML(
                &file, file.AddElementXML("Preset" + std::to_string(i), root));
        file.FlushXML();
        file.CloseFile();
    } catch (const std::exception &error) {
        return describe(fileName, error);
    }
    return {};
}

// The template's member functions are defined in this source file, so a list of another item type
// needs its own instantiation here.
template class TPresetList<TFireLayerParams>;
template class TPresetList<TFireColorsParams>;

// Folder, file name and root element name of the parameter list. The first two decide where lists
// are found, so changing them would leave those already saved unread.
TGroupPresets::TGroupPresets()
    : TPresetList("Resources/Particles/Textures/", "Params.data", "ParticlesPresets") {}

TGroupColorsPresets::TGroupColorsPresets()
    : TPresetList("Resources/Particles/Colors/", "Colors.presets", "ParticlesColorsPresets") {}
