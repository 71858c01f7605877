#pragma once
// The picture of a photo layer: source file, crop, rotation, photo filters and the processed
// copy on disk; its key string ("*IMAGEDATA*") and its element "EffectsCropData".

#include "engine/base/FloatRect.h"
#include "layers/LayerKeys.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TProjectFile;
class TElementDocXML;

class TEffectsAndCropData {
public:
    TEffectsAndCropData() { Clear(); }

    bool UseAsClipart;
    std::string FileName;
    std::string CropFileName; // processed copy (a temporary file), or empty
    int32_t ImageAngle;       // 0, 90, 180 or 270
    TFloatRect ImageCrop;     // fractions of the picture
    float ImageProportions;   // width : height kept by the crop, -1 for free
    int32_t ImageCropSaveProportions;
    std::string EffectsData; // the filter string

    void Clear();
    void Assign(const TEffectsAndCropData &source) { *this = source; }

    std::string SaveToString() const;
    void LoadFromString(const std::string &key);
    void SaveToXML(TProjectFile *file, TElementDocXML *element, bool OnlyStrings) const;
    void LoadFromXML(TProjectFile *file, TElementDocXML *element, bool OnlyStrings);

    // The crop cuts something off, or a filter is switched on.
    bool IsActive() const;
    // Writes the cropped and filtered picture to a new temporary file, or clears the name.
    void UpdateCropFileName();
    void GetEffectsAndCropBitmap(TBitmap32 *Dst, bool OnlyCrop) const;
    void ReplaceImageFileName(const std::string &NewFileName, const std::string &NewCropData,
                              bool ResetCrop);

    // The texture's size and depth without decoding its pixels. A file missing where it is named
    // is looked for in ProjectFolder (the project's own folder, ending in "/"; may be empty).
    bool GetImageInfo(int MaxSize, bool IsVideoMode, const std::string &ProjectFolder, int &W,
                      int &H, int &ColorNum) const;
    // The texture picture (the placeholder with the missing name when the file is gone), or
    // nullptr without even the placeholder.
    std::unique_ptr<TKeyBitmap> GetImage(int MaxSize, bool IsVideoMode,
                                         const std::string &ProjectFolder) const;
    // The same picture as PNG bytes, without caption; empty when no file is found.
    std::vector<uint8_t> GetPngImage(int MaxSize, bool IsVideoMode,
                                     const std::string &ProjectFolder) const;
};

// The crop dialog's description: four fractions, save-proportions, proportions, angle, joined
// by "||". Fewer than seven values give the defaults.
struct TCropInfo {
    TFloatRect Rect{0, 0, 1, 1};
    int SaveProportions = 0;
    float Proportions = -1;
    int Angle = 0;
};
TCropInfo StringToCropInfo(const std::string &text);
