#pragma once
// Saved particle settings: parameter presets and colour presets kept as named lists in
// "Params.data" and "Colors.presets", and whole-layer presets (parameters, particle picture, mask,
// angle and scale) one per file. Each applies to a particle layer and reads back from one.
//
// Threads: the editor's thread, under the show lock while a layer is touched; the layer hands
// the change to the render threads through its EffectUpdate flag.

#include <memory>
#include <string>
#include <vector>

#include "layers/LayerParticles.h"

class TProjectFile;
class TElementDocXML;

class TFireLayerParams {
public:
    TFireLayerParams();
    virtual ~TFireLayerParams() = default;

    // The cleared values; the name stays.
    void Clear();
    // Clear, then every value of Params but its name.
    void Assign(const TFireLayerParams *Params);
    // The dispersions are applied to this preset's own Properties first (it keeps the result).
    virtual bool ApplyToLayer(TZelLayerParticles *Layer);
    virtual void LoadFromLayer(TZelLayerParticles *Layer);
    bool EqualsParams(const TFireLayerParams *Params, bool CheckColors) const;
    void SaveToXML(TProjectFile *ProjectFile, TElementDocXML *Element) const;
    void LoadFromXML(TProjectFile *ProjectFile, TElementDocXML *Element);

    int ParticlesNum = 300;
    std::vector<float> Properties; // indexed by TLayerParticlesProperties
    TLayerParticlesOptions Options = poDirectionSingle;
    float DirectionAngle = 0; // degrees
    bool SpeedUseOtherParams = true;
    int SpeedDispersion = -1;
    int SizeDispersion = -1;
    std::string Name;
};

// A whole-layer preset of the gallery of particle effects.
class TFirePreset : public TFireLayerParams {
public:
    TFirePreset();
    bool ApplyToLayer(TZelLayerParticles *Layer) override;
    void LoadFromLayer(TZelLayerParticles *Layer) override;
    void SaveToFile(const std::string &FileName) const;
    // An empty string, or what was wrong with the file (the values read so far stay).
    std::string LoadFromFile(const std::string &FileName);

    float Angle = 0;
    float ScaleX = 1, ScaleY = 1;
    std::string TexturePath;
    std::string MaskPath;
};

class TFireColorsParams {
public:
    TFireColorsParams();
    void Clear();
    void Assign(const TFireColorsParams *Params);
    void ApplyToLayer(TZelLayerParticles *Layer) const;
    void LoadFromLayer(const TZelLayerParticles *Layer);
    // Equal to the hundredth.
    bool EqualsParams(const TZelLayerParticles *Layer) const;
    void SaveToXML(TProjectFile *ProjectFile, TElementDocXML *Element) const;
    void LoadFromXML(TProjectFile *ProjectFile, TElementDocXML *Element);

    std::string Name;
    float ColorMinRed = 1, ColorMaxRed = 1;
    float ColorMinBlue = 0.05f, ColorMaxBlue = 0.1f;
    float ColorMinGreen = 0.3f, ColorMaxGreen = 0.4f;
};

// A named list of presets in one file under the application-data folder, or, when the user has
// none there, the one shipped beside the program. Saving always goes to the application-data
// folder, so the user's list shadows the shipped one.
template <typename Item> class TPresetList {
public:
    TPresetList(std::string RelativeFolder, std::string FileName, std::string RootName);

    int GetCount() const { return int(ParamsList.size()); }
    // Null outside 0 .. Count - 1.
    Item *GetParams(int Index) const;
    // Replaces the values of an item of the same name (any letter case), else appends a copy.
    void AddParams(const Item *Params);
    void DelParams(int Index);
    void ClearParams() { ParamsList.clear(); }
    int IsFoundParams(const std::string &Name) const;
    // An empty string, or what was wrong with the file; the items read so far stay.
    std::string LoadParams();
    // An empty string, or why the list could not be written.
    std::string SaveParams() const;
    // The file read: the user's when present, else the shipped one; empty when neither exists.
    std::string ListFile() const;

    std::vector<std::unique_ptr<Item>> ParamsList;
    // Where the list is looked for, each with a trailing "/"; set from the program's folders.
    std::string AppFolder, ProgramFolder;

private:
    std::string mRelativeFolder, mFileName, mRootName;
};

class TGroupPresets : public TPresetList<TFireLayerParams> {
public:
    TGroupPresets();
};

class TGroupColorsPresets : public TPresetList<TFireColorsParams> {
public:
    TGroupColorsPresets();
};
