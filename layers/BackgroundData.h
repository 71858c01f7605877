#pragma once
// The fill of background, shape, 3D-text and animated-text layers, its key string ("*BGDATA*")
// and its element "BackgroundData".

#include "layers/LayerKeys.h"

#include <cstdint>
#include <memory>
#include <string>

class TProjectFile;
class TElementDocXML;

enum TBackgroundType : uint8_t { btColor, btGradient, btTexture, btPhoto };

class TBackgroundData {
public:
    TBackgroundData() { Clear(); }

    int32_t SingleColor;
    TBackgroundType BackgroundType;
    int32_t GradientType;
    int32_t GradientColor1;
    int32_t GradientColor2;
    std::string TextureFile;
    int32_t TextureSize; // tiles across 1024 pixels, at least 1
    std::string PhotoFile;
    std::string MaskFile;

    void Clear();
    void Assign(const TBackgroundData *source);
    bool EqualsData(const TBackgroundData &other) const;
    bool EqualsBackground(const TBackgroundData &other) const;

    std::string SaveToString() const;
    void LoadFromString(const std::string &key);

    // The fill as a new bitmap (nullptr for an unknown kind); OnlySize makes it at its size and
    // depth without reading or drawing anything. BigSize has no effect. A photo or texture is
    // drawn at ShowAspect (width : height of the show's frame).
    std::unique_ptr<TKeyBitmap> CreateBitmap(bool BigSize, bool OnlySize, double ShowAspect) const;
    // The fill over an existing bitmap; false for a missing or empty one.
    bool DrawToBitmap(TBitmap32 *bitmap) const;

    void SaveToXML(TProjectFile *file, TElementDocXML *element) const;
    void LoadFromXML(TProjectFile *file, TElementDocXML *element);

private:
    void repairPaths();
};
