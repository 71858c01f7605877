#pragma once
// The snow effect's parameter sets, its template files (".stf") and its effect categories with
// their pictures and preset lists ("Params.data"), plus the small rules the snow panel and its
// dialog follow (pair ordering, edit text normalisation, preset choice, chance balancing).
//
// Threads: the user-interface thread. ApplyToLayer writes the layer's settings: the caller holds
// the show lock; the layer hands the change to the render threads through EffectUpdate.

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class TElementDocXML;
class TLayerSnow;
class TProjectFile;

// The effect categories: button captions and folders below "Resources/SnowEffects/".
inline constexpr int kSnowCategoryCount = 4;
extern const std::array<const char *, kSnowCategoryCount> kSnowCategoryCaptions;
// "Category 1" .. "Category 4".
std::string SnowCategoryFolderName(int Category);
// The caption of a template named after its preview's file: the default template keeps the file
// name the program looks for ("Default") and is shown by what it is.
std::string SnowTemplateCaption(const std::string &PreviewName);
// The shipped "Resources/SnowEffects/" with a trailing "/" (below Resources unless given).
std::string SnowEffectsFolder(const std::string &ResourcesFolder = {});

// The picture whose objects are three times as many and swing with the wind.
bool IsSpecialSnowPicture(const std::string &Path);
// The texture file of the layer in the slide editor's render context, empty without one.
std::string SnowLayerTexturePath(const TLayerSnow &Layer);

class TSnowLayerParams {
public:
    void Clear();
    // Clear, then every field; nullptr leaves the defaults.
    void Assign(const TSnowLayerParams *Params);
    // Every field but the name; false for nullptr.
    bool EqualsParams(const TSnowLayerParams *Params) const;
    // Writes the layer's settings and asks for a rebuild; Special: the special picture.
    void ApplyToLayer(TLayerSnow *Layer, bool Special) const;
    void ApplyToLayer(TLayerSnow *Layer) const;
    // The inverse, rounded; nullptr changes nothing.
    void LoadFromLayer(const TLayerSnow *Layer, bool Special);
    void LoadFromLayer(const TLayerSnow *Layer);
    void SaveToXML(TProjectFile *ProjectFile, TElementDocXML *Element) const;
    // Keys compared ignoring case; a missing or invalid key keeps its default.
    void LoadFromXML(TProjectFile *ProjectFile, TElementDocXML *Element);

    std::string Name;
    int Count = 100;
    int Size = 50;
    int SpeedMin = 10, SpeedMax = 13;
    int AngleSpeedMin = 1, AngleSpeedMax = 4;  // spinning, revolutions
    int VibrAngleMin = -30, VibrAngleMax = 30; // swing angle, degrees
    int VibrSpeedMin = 1, VibrSpeedMax = 2;
    bool VibrEnabled = false; // swinging instead of spinning
    int WindAngle = 30;
    int AmplitudeMin = 10, AmplitudeMax = 20;
    int PeriodMin = 12, PeriodMax = 20;
    int AlphaHeight = 30; // melting height, percent
    int Chance1 = 33, Chance2 = 33, Chance3 = 34;
};

// A snow template: a picture of the template's folder and a parameter set.
class TSnowLayerPreset {
public:
    // Defaults ("1.png", cleared set) first; a missing or unreadable file keeps them.
    void LoadFromFile(const std::string &FileName);
    // False when the file could not be written.
    bool SaveToFile(const std::string &FileName) const;

    TSnowLayerParams LayerParams;
    std::string TextureName;
};

// One effect category: its shipped folder of pictures, templates and presets, and the user's
// folder where changed presets go.
class TSnowGroup {
public:
    // Folders with a trailing "/"; loads the group.
    TSnowGroup(std::string AMainFolder, std::string AAppDataFolder);

    void LoadGroup();
    void UnloadGroup();
    // The user's "Params.data" when it exists (even empty), else the shipped one.
    void LoadParamsPresets();
    // Into the user's folder only; false when the folder or file cannot be written.
    bool SaveParamsPresets() const;
    // Replaces the values of a preset of that name (any case), else appends a copy.
    void AddLayerParams(const TSnowLayerParams *Params);
    void DelLayerParams(const TSnowLayerParams *Params);
    int IsFoundParams(const std::string &Name) const;
    // The first preset equal to the layer's values, -1 for none or nullptr.
    int FindParamsForLayer(const TLayerSnow *Layer) const;

    std::string MainFolder, AppDataFolder;
    std::vector<std::unique_ptr<TSnowLayerParams>> ParamsPresets;
    std::vector<std::string> TextureFiles; // "1.png", "2.png", ... of MainFolder
    std::vector<QImage> TexturePreviews;   // one 290 x 28 strip per picture
};

// "Params.data": root "ParamsPresets" with "Preset1" .. "PresetN"; the first missing number
// ends the list. Read errors keep what was read.
std::vector<std::unique_ptr<TSnowLayerParams>> LoadSnowParamsFile(const std::string &FileName);
bool SaveSnowParamsFile(const std::string &FileName,
                        const std::vector<std::unique_ptr<TSnowLayerParams>> &Presets);

// The list strip of a picture: drawn into the largest rectangle of its proportions, left,
// vertically centred; an empty strip for an empty picture.
QImage SnowPicturePreview(const QImage &Picture);

// Pair rule: the edit without the focus wins and limits the one being typed.
std::pair<int, int> ReadSnowPair(int Lower, int Upper, bool LowerFocused);

// The preset to select after a picture change, -1 for none new. Category 3 follows a table by
// picture index; the others pick a fixed preset only after a category change. Indexes past
// PresetCount select nothing.
int SelectActualPresetIndex(int Category, int PictureIndex, bool FromCategoryChange,
                            int PresetCount);

// Balances the three chances after chance Changed (0..2) was edited; each value clamped to
// 0..100, so they add up to 100.
void BalanceSnowChances(std::array<int, 3> &Chances, int Changed);

// How many square object pictures a strip of this size holds (0 to 3).
int SnowPictureSquares(int Width, int Height);

// Why a snow template of this name cannot be made in Folder (empty when it can).
std::string SnowTemplateNameError(const std::string &Name, const std::string &Folder);
