#pragma once
// A text style: the look of a text layer (font, style bits, alignment, fill, reflection, contour,
// shadow, 3D depth, form and light, animated-text form) read from a ".txtst" document with the
// root "StyleParams", and written into a flat, 3D or animated text layer.
//
// Threads: user-interface thread; ApplyToLayer takes the show lock itself.

#include "layers/BackgroundData.h"

#include <cstdint>
#include <string>

class TLayer;
class TSlideContainer;
class TProjectFile;
class TElementDocXML;

class TTextStyle {
public:
    TTextStyle() { Clear(); }

    std::string FontName;
    uint8_t FontStyles; // bit 0 bold, bit 1 italic, bit 2 underline
    uint8_t Align;      // 0 left, 1 right, 2 centre
    TBackgroundData Background;
    bool ReflectionUse;
    double ReflectionSize;  // the layer's mReflectionGradient
    double ReflectionTrans; // the layer's mReflectionAlpha
    uint32_t ContureColor;  // window colours are 0x00BBGGRR
    double ContureSize;     // 0: no contour
    uint32_t ShadowColor;
    double ShadowPosX, ShadowPosY, ShadowTrans, ShadowSoft;
    double DepthValue;
    uint32_t DepthColor;
    uint8_t Form3dText;
    double Form3dTextValue1, Form3dTextValue2;
    bool Light3dTextUse;
    double Light3dTextAngleX, Light3dTextAngleY;
    uint8_t FormAnimText;
    double FormAnimTextValue1, FormAnimTextValue2;

    void Clear();
    // Clears, then reads the file's values in order; the first value that cannot be read (or a
    // file that does not open) ends the reading silently, keeping what was read before. False
    // when the reading ended early.
    bool LoadFromFile(const std::string &FileName);
    // Writes every value (the generator of the shipped styles uses this).
    void SaveToFile(const std::string &FileName) const;
    // Writes the style into a flat, 3D or animated text layer and into all its key frames, then
    // rebuilds it, under the show lock of Show; other layers and nullptr are left alone.
    void ApplyToLayer(TLayer *Layer, TSlideContainer *Show) const;

private:
    void read(TProjectFile &File, TElementDocXML *Root);
};

// Reads a style file (".txtst") and applies it to Layer in the running show; false when there is
// no such file. A style read in part still applies what was read.
bool ApplyTextStyleFile(TLayer *Layer, const std::string &File);

// The alignment a style's value gives a layer: 0, 1, 2 are left, right, centre, where layers
// count 0 left, 1 centre, 2 right.
int StyleAlignToLayerAlign(int Align);
