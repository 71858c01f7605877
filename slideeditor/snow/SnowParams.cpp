/*
 * Converts snow parameter sets between three forms: the integer fields of TSnowLayerParams, the
 * float settings of a snow layer and the XML elements of template and preset files. ApplyToLayer
 * and LoadFromLayer are a matching pair: the same scales appear in both, and a group recognises a
 * layer's preset by reading the layer back and comparing integers. One key table drives comparing,
 * saving and loading. A TSnowGroup fills its picture and preset lists in its constructor and
 * addresses both by index, so their order matters. The functions at the end are rules for the snow
 * controls that keep no state.
 */
#include "slideeditor/snow/SnowParams.h"

#include "core/ProjectFile.h"
#include "core/ZelUtils.h"
#include "engine/base/RenderContextIds.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerSnow.h"
#include "project/ShowTemplates.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

// The index is the category number that SnowCategoryFolderName turns into a folder and
// SelectActualPresetIndex tests, so reordering the captions alone would put them over the wrong
// pictures.
const std::array<const char *, kSnowCategoryCount> kSnowCategoryCaptions = {"Снег", "Листопад",
                                                                            "Пузыри", "Другие"};

namespace {

// The integer fields in file order, with their keys.
struct TSnowKey {
    const char *Key;
    int TSnowLayerParams::*Field;
};
// EqualsParams, SaveToXML and LoadFromXML all walk this table: an integer field without a row
// would be neither compared nor stored. Name and VibrEnabled are no integers and are handled
// beside it. The keys are the file format; after a rename, existing files would fall back to the
// defaults for that field.
const TSnowKey kSnowKeys[] = {
    {"Count", &TSnowLayerParams::Count},
    {"Size", &TSnowLayerParams::Size},
    {"SpeedMin", &TSnowLayerParams::SpeedMin},
    {"SpeedMax", &TSnowLayerParams::SpeedMax},
    {"AngleSMin", &TSnowLayerParams::AngleSpeedMin},
    {"AngleSMax", &TSnowLayerParams::AngleSpeedMax},
    {"WindAngle", &TSnowLayerParams::WindAngle},
    {"AmplitudeMin", &TSnowLayerParams::AmplitudeMin},
    {"AmplitudeMax", &TSnowLayerParams::AmplitudeMax},
    {"PeriodMin", &TSnowLayerParams::PeriodMin},
    {"PeriodMax", &TSnowLayerParams::PeriodMax},
    {"AlphaHeight", &TSnowLayerParams::AlphaHeight},
    {"Chance1", &TSnowLayerParams::Chance1},
    {"Chance2", &TSnowLayerParams::Chance2},
    {"Chance3", &TSnowLayerParams::Chance3},
    {"VibrMin", &TSnowLayerParams::VibrAngleMin},
    {"VibrMax", &TSnowLayerParams::VibrAngleMax},
    {"VibrSMin", &TSnowLayerParams::VibrSpeedMin},
    {"VibrSMax", &TSnowLayerParams::VibrSpeedMax},
};

// Reads 64 bits wide, so a number too large for int is noticed instead of cut off: 3000000000
// yields the fallback.
int readInt(TProjectFile *file, TElementDocXML *element, const char *key, int fallback) {
    const int64_t value = file->ReadInteger(element, key, fallback);
    return value < INT32_MIN || value > INT32_MAX ? fallback : int(value);
}

// Values that came from a preset file may lie far outside int: they stop at its ends.
int nearest(double value) {
    // Must come before the clamp, which lets NaN through; converting NaN to int is undefined.
    if (std::isnan(value))
        return 0;
    // Clamped while still a double, because casting an out-of-range double to int is undefined as
    // well.
    return int(std::clamp(std::round(value), double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

std::string SnowTemplateCaption(const std::string &PreviewName) {
    return PreviewName == "Default" ? "Обычный снег" : PreviewName;
}

// Categories count from 0, folders from 1: category 3 lives in "Category 4", the folder
// IsSpecialSnowPicture looks for.
std::string SnowCategoryFolderName(int Category) {
    return "Category " + std::to_string(Category + 1);
}

std::string SnowEffectsFolder(const std::string &ResourcesFolder) {
    const std::string base = ResourcesFolder.empty() ? GetResourcesPath() : ResourcesFolder;
    // The slash is added only when the base lacks one; an empty base stays empty, which gives the
    // relative "SnowEffects/".
    return base + (base.empty() || base.back() == '/' ? "" : "/") + "SnowEffects/";
}

// Only the end of the path counts, so the picture is recognised below any root folder and in any
// letter case. The length test comes first because the unsigned subtraction would wrap for a
// shorter path.
bool IsSpecialSnowPicture(const std::string &Path) {
    const std::string path = ToLower(NormalizeStoredPath(Path));
    const std::string tail = "category 4/27.png";
    return path.size() >= tail.size() &&
           path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

// An empty result is not the special picture, so a layer without a texture gets the plain particle
// count.
std::string SnowLayerTexturePath(const TLayerSnow &Layer) {
    if (Layer.SnowTexture.empty())
        return {};
    return TextureContainerGroups[kSlideEditorContext].getPath(Layer.SnowTexture);
}

// ---------------------------------------------------------------------------------------------

void TSnowLayerParams::Clear() { *this = TSnowLayerParams(); }

// Copies the name too, which AddLayerParams has to undo when it replaces a preset. Params must not
// be this object: Clear runs first and would wipe the source.
void TSnowLayerParams::Assign(const TSnowLayerParams *Params) {
    Clear();
    if (Params)
        *this = *Params;
}

// LoadFromLayer derives Chance3 as the rest to 100, so a preset whose three chances add up to
// something else matches no layer.
bool TSnowLayerParams::EqualsParams(const TSnowLayerParams *Params) const {
    if (!Params)
        return false;
    for (const TSnowKey &key : kSnowKeys)
        if (this->*key.Field != Params->*key.Field)
            return false;
    return VibrEnabled == Params->VibrEnabled;
}

// The texture the layer holds at this moment decides the particle factor: when the picture changes
// too, set the texture first or pass Special explicitly.
void TSnowLayerParams::ApplyToLayer(TLayerSnow *Layer) const {
    if (Layer)
        ApplyToLayer(Layer, IsSpecialSnowPicture(SnowLayerTexturePath(*Layer)));
}

void TSnowLayerParams::ApplyToLayer(TLayerSnow *Layer, bool Special) const {
    if (!Layer)
        return;
    // The values are gathered in a copy and handed over in one updateParameters call at the end,
    // not written one by one into the live settings.
    TSnowSettings s = Layer->Settings;
    // Preset files may hold any int: the arithmetic is done wide and the layer clamps the count.
    s._NumParticles =
        int(std::clamp<int64_t>(Special ? int64_t{Count} * 3 : Count, INT32_MIN, INT32_MAX));
    // The parameters are percentages of a fixed full value: size 50 becomes 0.5, speed 10 becomes
    // 7 of 70, amplitude 20 becomes 0.4 of 2, period 12 becomes 0.96 of 8. LoadFromLayer divides
    // by the same numbers; change both together.
    s._Size = float(Size / 100.0);
    s._MinVelocity = float(SpeedMin / 100.0 * 70);
    s._MaxVelocity = float(SpeedMax / 100.0 * 70);
    s._WindAngle = float(WindAngle);
    s._MinAmplitude = float(AmplitudeMin / 100.0 * 2);
    s._MaxAmplitude = float(AmplitudeMax / 100.0 * 2);
    s._MinPeriod = float(PeriodMin / 100.0 * 8);
    s._MaxPeriod = float(PeriodMax / 100.0 * 8);
    s._MinAlphaY = float(AlphaHeight / 100.0);
    // Chance3 is not written: it is what the first two leave of 100.
    s._Tex1Proc = float(Chance1);
    s._Tex2Proc = float(Chance2);
    // The settings have room for one pair of rotation speeds, so the layer keeps the swinging and
    // the spinning pair side by side. Both are written whatever the mode; otherwise LoadFromLayer
    // would lose the values of the mode that is off.
    Layer->mMinRotVelocityVibr = float(VibrSpeedMin);
    Layer->mMaxRotVelocityVibr = float(VibrSpeedMax);
    Layer->mMinRotVelocityNotVibr = float(AngleSpeedMin) * 4;
    Layer->mMaxRotVelocityNotVibr = float(AngleSpeedMax) * 4;
    s._UseMinMaxRot = VibrEnabled;
    s._MinRotVelocity = VibrEnabled ? Layer->mMinRotVelocityVibr : Layer->mMinRotVelocityNotVibr;
    s._MaxRotVelocity = VibrEnabled ? Layer->mMaxRotVelocityVibr : Layer->mMaxRotVelocityNotVibr;
    // Each swing limit becomes a range reaching a tenth further out: -30 gives -33 to -30, and 30
    // gives 30 to 33. The absolute value keeps the margin outward for either sign, so a lower
    // limit of 20 gives 18 to 20.
    s._MinMinRotAngle = float(VibrAngleMin - std::abs(double(VibrAngleMin)) * 0.1);
    s._MinMaxRotAngle = float(VibrAngleMin);
    s._MaxMinRotAngle = float(VibrAngleMax);
    s._MaxMaxRotAngle = float(VibrAngleMax + std::abs(double(VibrAngleMax)) * 0.1);
    Layer->updateParameters(s);
}

void TSnowLayerParams::LoadFromLayer(const TLayerSnow *Layer) {
    if (Layer)
        LoadFromLayer(Layer, IsSpecialSnowPicture(SnowLayerTexturePath(*Layer)));
}

// Name stays as it was, since a layer carries none.
void TSnowLayerParams::LoadFromLayer(const TLayerSnow *Layer, bool Special) {
    if (!Layer)
        return;
    const TSnowSettings &s = Layer->Settings;
    // Undoes the threefold count: 300 particles read as 100. A count that is no multiple of 3 does
    // not survive the round trip: 100 reads as 33 and is written back as 99.
    Count = Special ? nearest(s._NumParticles / 3.0) : s._NumParticles;
    // Rounding is essential: size 70 is stored as a float just below 0.7, and truncation would
    // return 69, so no preset would match.
    Size = nearest(s._Size * 100.0);
    SpeedMin = nearest(s._MinVelocity / 70.0 * 100);
    SpeedMax = nearest(s._MaxVelocity / 70.0 * 100);
    WindAngle = nearest(s._WindAngle);
    AmplitudeMin = nearest(s._MinAmplitude / 2.0 * 100);
    AmplitudeMax = nearest(s._MaxAmplitude / 2.0 * 100);
    PeriodMin = nearest(s._MinPeriod / 8.0 * 100);
    PeriodMax = nearest(s._MaxPeriod / 8.0 * 100);
    AlphaHeight = nearest(s._MinAlphaY * 100.0);
    Chance1 = nearest(s._Tex1Proc);
    Chance2 = nearest(s._Tex2Proc);
    // 33 and 33 leave 34. The sum is done in 64 bits because either chance may sit at an end of
    // int.
    Chance3 = int(std::clamp<int64_t>(int64_t{100} - Chance1 - Chance2, INT32_MIN, INT32_MAX));
    // Taken from the layer's own pairs, not from the settings, which hold only the pair of the
    // active mode.
    AngleSpeedMin = nearest(Layer->mMinRotVelocityNotVibr / 4.0);
    AngleSpeedMax = nearest(Layer->mMaxRotVelocityNotVibr / 4.0);
    VibrSpeedMin = nearest(Layer->mMinRotVelocityVibr);
    VibrSpeedMax = nearest(Layer->mMaxRotVelocityVibr);
    // Reads the inner edges, which hold the limits unchanged; ApplyToLayer builds the margins
    // again.
    VibrAngleMin = nearest(s._MinMaxRotAngle);
    VibrAngleMax = nearest(s._MaxMinRotAngle);
    VibrEnabled = s._UseMinMaxRot;
}

void TSnowLayerParams::SaveToXML(TProjectFile *ProjectFile, TElementDocXML *Element) const {
    ProjectFile->WriteString(Element, "Name", Name);
    for (const TSnowKey &key : kSnowKeys)
        ProjectFile->WriteInteger(Element, key.Key, this->*key.Field);
    ProjectFile->WriteBoolean(Element, "VibrEn", VibrEnabled);
}

void TSnowLayerParams::LoadFromXML(TProjectFile *ProjectFile, TElementDocXML *Element) {
    if (!Element)
        return;
    // The present values serve as fallbacks, so the object must start from the defaults if missing
    // keys are to mean defaults.
    Name = ProjectFile->ReadString(Element, "Name", Name);
    for (const TSnowKey &key : kSnowKeys)
        this->*key.Field = readInt(ProjectFile, Element, key.Key, this->*key.Field);
    VibrEnabled = ProjectFile->ReadBoolean(Element, "VibrEn", VibrEnabled);
}

// ---------------------------------------------------------------------------------------------

void TSnowLayerPreset::LoadFromFile(const std::string &FileName) {
    // Set before any test or read, so every early way out leaves a usable preset.
    TextureName = "1.png";
    LayerParams.Clear();
    if (!FileExists(FileName))
        return;
    try {
        TProjectFile file;
        TElementDocXML *root = OpenDocumentRoot(file, FileName);
        // Any folder in the stored path is dropped: the texture is a picture's name within the
        // template's folder.
        TextureName =
            ExtractFileName(NormalizeStoredPath(file.ReadString(root, "Texture", "1.png")));
        // Covers a stored value that is empty or has no file name left once the folder is removed.
        if (TextureName.empty())
            TextureName = "1.png";
        for (int i = 0; i < root->Count(); ++i)
            if (SameText(root->Element(i)->Name, "Params"))
                LayerParams.LoadFromXML(&file, root->Element(i));
    } catch (const std::exception &) {
        // An unreadable template keeps the defaults.
    }
}

// Exceptions end here as false, so callers need to test only the result.
bool TSnowLayerPreset::SaveToFile(const std::string &FileName) const {
    try {
        TProjectFile file;
        TElementDocXML *root = file.SimploXML().CreateRoot("SnowPreset");
        file.WriteString(root, "Texture", TextureName);
        LayerParams.SaveToXML(&file, file.AddElementXML("Params", root));
        file.SetFileName(FileName);
        file.OpenFile(false);
        file.FlushXML();
        file.CloseFile();
        return FileExists(FileName);
    } catch (const std::exception &) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

std::vector<std::unique_ptr<TSnowLayerParams>> LoadSnowParamsFile(const std::string &FileName) {
    // Declared outside the try block so that presets read before an exception are still returned.
    std::vector<std::unique_ptr<TSnowLayerParams>> presets;
    try {
        TProjectFile file;
        TElementDocXML *root = OpenDocumentRoot(file, FileName);
        // One pass over the children: a file of many presets must not be scanned once per preset.
        std::unordered_map<std::string, TElementDocXML *> byName;
        // Names are lowered for a match in any case; emplace keeps the first of two elements with
        // the same name.
        for (int i = 0; i < root->Count(); ++i)
            byName.emplace(ToLower(root->Element(i)->Name), root->Element(i));
        // The number decides the order, not the position in the file. With Preset1, Preset2 and
        // Preset4 present, two presets are loaded.
        for (int n = 1;; ++n) {
            const auto found = byName.find("preset" + std::to_string(n));
            if (found == byName.end())
                break;
            TElementDocXML *element = found->second;
            // A fresh set each time, so a key missing in one preset takes the default and not the
            // previous preset's value.
            auto params = std::make_unique<TSnowLayerParams>();
            params->LoadFromXML(&file, element);
            presets.push_back(std::move(params));
        }
    } catch (const std::exception &) {
        // What was read stays.
    }
    return presets;
}

bool SaveSnowParamsFile(const std::string &FileName,
                        const std::vector<std::unique_ptr<TSnowLayerParams>> &Presets) {
    try {
        TProjectFile file;
        TElementDocXML *root = file.SimploXML().CreateRoot("ParamsPresets");
        // Renumbers from 1 without gaps, as the loader requires, so a deleted preset leaves no
        // hole. An empty list writes a bare root, which loads as an empty list again.
        for (size_t i = 0; i < Presets.size(); ++i)
            Presets[i]->SaveToXML(&file,
                                  file.AddElementXML("Preset" + std::to_string(i + 1), root));
        file.SetFileName(FileName);
        file.OpenFile(false);
        file.FlushXML();
        file.CloseFile();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

TSnowGroup::TSnowGroup(std::string AMainFolder, std::string AAppDataFolder)
    : MainFolder(std::move(AMainFolder)), AppDataFolder(std::move(AAppDataFolder)) {
    LoadGroup();
}

// Destroys the presets, so pointers into ParamsPresets are invalid after a reload.
void TSnowGroup::UnloadGroup() {
    ParamsPresets.clear();
    TextureFiles.clear();
    TexturePreviews.clear();
}

void TSnowGroup::LoadGroup() {
    UnloadGroup();
    std::error_code error;
    // A missing shipped folder leaves the whole group empty, even if the user's folder holds
    // presets.
    if (!std::filesystem::is_directory(MainFolder, error))
        return;
    LoadParamsPresets();
    // Pictures must be numbered without a gap; the first missing number ends the list. Index is
    // number minus one: "27.png" is index 26, the last entry of the table in
    // SelectActualPresetIndex.
    for (int i = 1;; ++i) {
        const std::string path = MainFolder + std::to_string(i) + ".png";
        if (!FileExists(path))
            break;
        // Both lists grow together to keep their indexes equal; a picture that cannot be decoded
        // still gets an empty strip.
        TextureFiles.push_back(path);
        TexturePreviews.push_back(SnowPicturePreview(QImage(QString::fromStdString(path))));
    }
}

// The two files are never merged: the user's replaces the shipped one, which is why
// SaveParamsPresets writes the complete list.
void TSnowGroup::LoadParamsPresets() {
    ParamsPresets.clear();
    const std::string user = AppDataFolder + "Params.data";
    const std::string shipped = MainFolder + "Params.data";
    if (FileExists(user))
        ParamsPresets = LoadSnowParamsFile(user);
    else if (FileExists(shipped))
        ParamsPresets = LoadSnowParamsFile(shipped);
}

bool TSnowGroup::SaveParamsPresets() const {
    if (AppDataFolder.empty() || !ForceFolders(AppDataFolder))
        return false;
    return SaveSnowParamsFile(AppDataFolder + "Params.data", ParamsPresets);
}

void TSnowGroup::AddLayerParams(const TSnowLayerParams *Params) {
    if (!Params)
        return;
    const int found = IsFoundParams(Params->Name);
    if (found >= 0) {
        // Keeps the existing spelling: saving "SNOW" over "Snow" changes the values and leaves the
        // name "Snow". The object itself stays, so its index and address remain valid.
        const std::string name = ParamsPresets[found]->Name;
        ParamsPresets[found]->Assign(Params);
        ParamsPresets[found]->Name = name;
        return;
    }
    ParamsPresets.push_back(std::make_unique<TSnowLayerParams>(*Params));
}

// Matches by address, not by name or value, so a copy of a preset removes nothing. The pointer is
// dead after a hit.
void TSnowGroup::DelLayerParams(const TSnowLayerParams *Params) {
    std::erase_if(ParamsPresets, [&](const auto &item) { return item.get() == Params; });
}

int TSnowGroup::IsFoundParams(const std::string &Name) const {
    for (size_t i = 0; i < ParamsPresets.size(); ++i)
        if (SameText(ParamsPresets[i]->Name, Name))
            return int(i);
    return -1;
}

// Compares after rounding, so float noise in the layer does not matter, and with the special
// picture's count already divided by 3.
int TSnowGroup::FindParamsForLayer(const TLayerSnow *Layer) const {
    if (!Layer)
        return -1;
    TSnowLayerParams read;
    read.LoadFromLayer(Layer);
    for (size_t i = 0; i < ParamsPresets.size(); ++i)
        if (ParamsPresets[i]->EqualsParams(&read))
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------

QImage SnowPicturePreview(const QImage &Picture) {
    QImage strip(290, 28, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    strip.fill(Qt::transparent);
    if (Picture.isNull() || Picture.width() <= 0 || Picture.height() <= 0)
        return strip;
    // The smaller ratio makes both sides fit: a 512 x 128 picture is scaled by 0.21875 to 112 x
    // 28.
    const double scale = std::min(double(strip.width()) / Picture.width(),
                                  double(strip.height()) / Picture.height());
    // A very flat picture would otherwise vanish: 10000 x 20 scales to 290 x 0.58 and is drawn one
    // pixel high.
    const int w = std::max(1, int(Picture.width() * scale));
    const int h = std::max(1, int(Picture.height() * scale));
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, (strip.height() - h) / 2, w, h), Picture);
    return strip;
}

// For 50 and 40 the result is 40, 40 while the lower edit has the focus and 50, 50 otherwise, so a
// Lower above Upper is never returned.
std::pair<int, int> ReadSnowPair(int Lower, int Upper, bool LowerFocused) {
    if (LowerFocused)
        return {std::min(Lower, Upper), Upper};
    return {Lower, std::max(Lower, Upper)};
}

int SelectActualPresetIndex(int Category, int PictureIndex, bool FromCategoryChange,
                            int PresetCount) {
    int index = -1;
    if (Category == 0 && FromCategoryChange)
        index = 7;
    else if ((Category == 1 || Category == 2) && FromCategoryChange)
        index = 3;
    else if (Category == 3) {
        // Preset of each picture of the "other" category.
        static const int table[27] = {0, 4,  4,  4,  8,  23, 12, 12, 12, 12, 30, 16, 13, 22,
                                      6, 19, 25, 26, 26, 26, 26, 28, 28, 28, 19, 18, 31};
        // Guards the 27 table entries; pictures added beyond them select no preset. Picture index
        // 5 gives preset index 23, or -1 when the list has only 20 presets.
        if (PictureIndex >= 0 && PictureIndex < 27)
            index = table[PictureIndex];
    }
    return index >= 0 && index < PresetCount ? index : -1;
}

// The partner takes up the change first, and the edited value is cut back only if the partner runs
// out. From 33, 33, 34 with the first set to 50, the third becomes 17. With the first set to 80,
// the third would be -13, stops at 0, and the first falls back to 67.
void BalanceSnowChances(std::array<int, 3> &Chances, int Changed) {
    auto set = [&](int i, int value) { Chances[i] = std::clamp(value, 0, 100); };
    auto rest = [&](int i) {
        int sum = 100;
        for (int k = 0; k < 3; ++k)
            if (k != i)
                sum -= Chances[k];
        return sum;
    };
    if (Changed < 0 || Changed > 2)
        return;
    // The third absorbs a change of the first two; the first absorbs a change of the third.
    const int partner = Changed == 2 ? 0 : 2;
    set(partner, rest(partner));
    set(Changed, rest(Changed));
}

int SnowPictureSquares(int Width, int Height) {
    if (Width <= 0 || Height <= 0)
        return 0;
    // The comparisons are strict: 64 x 64 holds one square, 128 x 64 two, and 192 x 64 three.
    return 1 + (Width > Height ? 1 : 0) + (Width > 2 * Height ? 1 : 0);
}

std::string SnowTemplateNameError(const std::string &Name, const std::string &Folder) {
    std::string error = TemplateNameError(Name);
    if (!error.empty())
        return error;
    // A template's name is taken if either file exists. Folder needs its trailing "/", as the name
    // is appended directly.
    if (FileExists(Folder + Name + ".stf") || FileExists(Folder + Name + ".jpg"))
        return "Шаблон с таким именем уже существует.";
    return {};
}
