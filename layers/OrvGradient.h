#pragma once
// Two-colour gradient: a 256-entry colour table and a small pattern bitmap whose pixels index
// it, stretched over the target. Used by text fills, background and shape fills.

#include "platform/bitmap32/Bitmap32.h"

#include <array>
#include <cstdint>

enum TGR32_GradientStyle : uint8_t {
    gsCustom,
    gsRadialC,
    gsRadialT,
    gsRadialB,
    gsRadialL,
    gsRadialR,
    gsRadialTL,
    gsRadialTR,
    gsRadialBL,
    gsRadialBR,
    gsLinearH,
    gsLinearV,
    gsReflectedH,
    gsReflectedV,
    gsDiagonalLF,
    gsDiagonalLB,
    gsDiagonalRF,
    gsDiagonalRB,
    gsArrowL,
    gsArrowR,
    gsArrowU,
    gsArrowD,
    gsDiamond,
    gsButterfly,
};
constexpr int GradientStyleCount = 24;

using TGR32_GradientShift = int8_t;    // -100..100
using TGR32_GradientRotation = int8_t; // -100..100
using TGradientTable = std::array<TColor32, 256>;

// The colour table of a gradient (opaque colours), built with the integer steps that stored
// gradients were drawn with.
TGradientTable BuildGradientTable(TColor32 color1, TColor32 color2, int shift, int rotation,
                                  bool reverse);

class TGR32_Gradient {
public:
    TGR32_Gradient();
    virtual ~TGR32_Gradient() = default;
    TGR32_Gradient(const TGR32_Gradient &) = delete;
    TGR32_Gradient &operator=(const TGR32_Gradient &) = delete;

    virtual void Assign(const TGR32_Gradient &source);
    bool EqualsEx(const TGR32_Gradient *source) const;

    TColor32 Color1() const { return FColor1; }
    TColor32 Color2() const { return FColor2; }
    TGR32_GradientStyle Style() const { return FStyle; }
    int Shift() const { return FShift; }
    int Rotation() const { return FRotation; }
    bool Reverse() const { return FReverse; }
    TBitmap32 &Bitmap() { return FBitmap; }
    const TBitmap32 &Bitmap() const { return FBitmap; }

    void SetColor1(TColor32 value);
    void SetColor2(TColor32 value);
    void SetStyle(TGR32_GradientStyle value);
    void SetShift(int value);
    void SetRotation(int value);
    void SetReverse(bool value);

    // Builds the colour table and the pattern in Bitmap().
    void Draw();
    // Draw(), then resizes dest to the rectangle moved to the origin and stretches the pattern
    // over all of it (nearest neighbour, opaque).
    void Draw(TBitmap32 &dest, int left, int top, int right, int bottom);

protected:
    virtual void WriteColor1(TColor32 value) { FColor1 = value; }
    virtual void WriteColor2(TColor32 value) { FColor2 = value; }
    virtual void WriteStyle(TGR32_GradientStyle value) { FStyle = value; }
    virtual void WriteShift(int value) { FShift = static_cast<TGR32_GradientShift>(value); }
    virtual void WriteRotation(int value) {
        FRotation = static_cast<TGR32_GradientRotation>(value);
    }
    virtual void WriteReverse(bool value) { FReverse = value; }

private:
    TColor32 FColor1 = 0xFFFFFAAA;
    TColor32 FColor2 = 0xFFAAFAFF;
    TGR32_GradientStyle FStyle = gsLinearV;
    TGR32_GradientShift FShift = 0;
    TGR32_GradientRotation FRotation = 0;
    bool FReverse = false;
    TBitmap32 FBitmap;
};
