#pragma once
// Multi-line text drawn into a 32-bit bitmap: font with fall-back, height in pixels, style,
// scale, skew, rotation of the block, alignment, a solid, gradient or tiled-picture fill, an
// optional contour and an optional soft shadow.

#include "engine/base/FloatRect.h"
#include "layers/OrvGradient.h"

#include <cstdint>
#include <string>
#include <vector>

enum TGR32_TextFillMode : uint8_t { tfmSolid, tfmGradient, tfmTexture };
enum TGR32_TextHAlign : uint8_t { tahLeft, tahCenter, tahRight };
enum TGR32_TextVAlign : uint8_t { tavTop, tavCenter, tavBottom };

// Font style bits, as the text key stores them.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// Unit defaults, set once at start-up.
extern std::string GR32TextDefaultFontName; // "Arial"
extern float GR32TextDefaultFontHeight;     // 96

class TGR32_Text {
public:
    TGR32_Text();
    virtual ~TGR32_Text() = default;
    TGR32_Text(const TGR32_Text &) = delete;
    TGR32_Text &operator=(const TGR32_Text &) = delete;

    virtual void Assign(const TGR32_Text &source);
    bool EqualsEx(const TGR32_Text *source) const;

    const std::string &FontName() const { return FFontName; }
    float FontHeight() const { return FFontHeight; }
    TFontStyles FontStyle() const { return FFontStyle; }
    TFloatPoint FontScale() const { return FFontScale; }
    TFloatPoint FontSkew() const { return FFontSkew; }
    float CoreAngle() const { return FCoreAngle; }
    TGR32_TextHAlign CoreHAlign() const { return FCoreHAlign; }
    TGR32_TextVAlign CoreVAlign() const { return FCoreVAlign; }
    TGR32_TextFillMode FillMode() const { return FFillMode; }
    TColor32 FillSolid() const { return FFillSolid; }
    TGR32_Gradient &FillGradient() { return FFillGradient; }
    const TGR32_Gradient &FillGradient() const { return FFillGradient; }
    TBitmap32 &FillTexture() { return FFillTexture; }
    const std::string &FillTextureName() const { return FFillTextureName; }
    bool ContureEnable() const { return FContureEnable; }
    float ContureLength() const { return FContureLength; }
    TColor32 ContureColor() const { return FContureColor; }
    bool ShadowEnable() const { return FShadowEnable; }
    const std::string &Text() const { return FText; }
    const std::vector<std::string> &Lines() const { return FStringList; }

    void SetFontName(const std::string &value);
    void SetFontHeight(float value);
    void SetFontStyle(TFontStyles value);
    void SetFontScale(TFloatPoint value);
    void SetCoreAngle(float value);
    void SetCoreHAlign(TGR32_TextHAlign value);
    void SetCoreVAlign(TGR32_TextVAlign value);
    void SetFillMode(TGR32_TextFillMode value);
    void SetFillSolid(TColor32 value);
    void SetContureEnable(bool value);
    void SetContureLength(float value);
    void SetContureColor(TColor32 value);
    void SetShadowEnable(bool value);
    void SetText(const std::string &value);
    void SetFillTextureName(const std::string &value);

    // The text's extent: the widest line and the lines' heights without spacing; SpaceSize is
    // the width of one blank. Scaled applies FontScale.
    void CallSize(float &W, float &H, float &SpaceSize, bool Scaled) const;
    // CallSize with the contour, plus one pixel each way.
    void FullSize(float &W, float &H, bool Scaled) const;
    // Clears Buffer and draws the text into Rect of it. A rectangle with Right < Left mirrors
    // the glyphs; Bottom < Top turns them upside down. With the shadow, Buffer may grow.
    void Draw(TBitmap32 &Buffer, TFloatRect Rect);
    void AdaptiveFontHeight(float Scale);

protected:
    virtual void WriteFontName(const std::string &value);
    virtual void WriteFontHeight(float value);
    virtual void WriteFontStyle(TFontStyles value) { FFontStyle = value; }
    virtual void WriteFontScale(TFloatPoint value) { FFontScale = value; }
    virtual void WriteFontSkew(TFloatPoint value) { FFontSkew = value; }
    virtual void WriteCoreAngle(float value) { FCoreAngle = value; }
    virtual void WriteCoreHAlign(TGR32_TextHAlign value) { FCoreHAlign = value; }
    virtual void WriteCoreVAlign(TGR32_TextVAlign value) { FCoreVAlign = value; }
    virtual void WriteFillMode(TGR32_TextFillMode value) { FFillMode = value; }
    virtual void WriteFillSolid(TColor32 value) { FFillSolid = value; }
    virtual void WriteContureEnable(bool value) { FContureEnable = value; }
    virtual void WriteContureLength(float value) { FContureLength = value; }
    virtual void WriteContureColor(TColor32 value) { FContureColor = value; }
    virtual void WriteShadowEnable(bool value) { FShadowEnable = value; }
    virtual void WriteText(const std::string &value);
    virtual void WriteFillTextureName(const std::string &value);

private:
    bool makeFillPattern(TBitmap32 &pattern, const TBitmap32 &buffer);
    void addShadow(TBitmap32 &buffer, float lineHeight) const;

    std::string FFontName;
    float FFontHeight;
    TFontStyles FFontStyle = 0;
    TFloatPoint FFontScale{1, 1};
    TFloatPoint FFontSkew{0, 0};
    float FCoreAngle = 0;
    TGR32_TextHAlign FCoreHAlign = tahCenter;
    TGR32_TextVAlign FCoreVAlign = tavCenter;
    TGR32_TextFillMode FFillMode = tfmSolid;
    TColor32 FFillSolid = 0xFFFFFFFF;
    TGR32_Gradient FFillGradient;
    TBitmap32 FFillTexture;
    std::string FFillTextureName;
    bool FContureEnable = true;
    float FContureLength = 3;
    TColor32 FContureColor = 0xFF000000;
    bool FShadowEnable = false;
    std::string FText;
    std::vector<std::string> FStringList;
};
