/*
 * Turns two colours, a shift, a rotation and a reverse flag into a 256-entry colour table, then
 * paints a small bitmap whose pixels are looked up in that table by the style's index formula. The
 * setters store a changed value through a virtual Write hook and draw nothing, so the bitmap
 * follows the fields only after Draw has run. The Draw with a target calls the plain one first and
 * then stretches its bitmap over dest.
 */
#include "layers/OrvGradient.h"

#include "engine/base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

struct Channels {
    int c[3]; // red, green, blue
};

Channels channelsOf(TColor32 color) {
    return {{static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
             static_cast<int>(color & 0xFF)}};
}

// Masks each channel to 8 bits, so a value outside 0..255 would wrap and not saturate. Alpha
// becomes 255 because channelsOf drops it.
TColor32 opaque(const Channels &ch) {
    return 0xFF000000u | (static_cast<TColor32>(ch.c[0] & 0xFF) << 16) |
           (static_cast<TColor32>(ch.c[1] & 0xFF) << 8) | static_cast<TColor32>(ch.c[2] & 0xFF);
}

// Distance from the corner of a radial quarter, as a table index (at most 255).
int radial(int a, int b) { return std::min(255, Round(std::sqrt(double(a * a + b * b)))); }
// The centre of a 362-wide radial pattern lies between its two middle columns.
int mirrored(int v) { return v <= 180 ? 180 - v : v - 181; }

using PatternIndex = int (*)(int x, int y);

struct PatternShape {
    // The sizes let the index span the table: in a 181 x 181 quarter the far corner gives sqrt(180
    // * 180 + 180 * 180) = 254.6, rounded to 255.
    int width;
    int height;
    PatternIndex index;
};

// One builder per style, in the order of TGR32_GradientStyle.
const PatternShape patternShapes[GradientStyleCount] = {
    {256, 256, [](int x, int y) { return std::abs(x - y); }}, // gsCustom draws as gsDiagonalRB
    {362, 362, [](int x, int y) { return radial(mirrored(x), mirrored(y)); }},
    {362, 181, [](int x, int y) { return radial(mirrored(x), y); }},
    {362, 181, [](int x, int y) { return radial(mirrored(x), 180 - y); }},
    {181, 362, [](int x, int y) { return radial(x, mirrored(y)); }},
    {181, 362, [](int x, int y) { return radial(180 - x, mirrored(y)); }},
    {181, 181, [](int x, int y) { return radial(x, y); }},
    {181, 181, [](int x, int y) { return radial(180 - x, y); }},
    {181, 181, [](int x, int y) { return radial(x, 180 - y); }},
    {181, 181, [](int x, int y) { return radial(180 - x, 180 - y); }},
    {256, 1, [](int x, int) { return x; }},
    {1, 256, [](int, int y) { return y; }},
    {1, 512, [](int, int y) { return y <= 255 ? 255 - y : y - 256; }},
    {512, 1, [](int x, int) { return x <= 255 ? 255 - x : x - 256; }},
    {128, 129, [](int x, int y) { return x + y; }},
    {128, 129, [](int x, int y) { return y - x + 127; }},
    {256, 256, [](int x, int y) { return x + y < 255 ? 255 - (x + y) : x + y - 255; }},
    {256, 256, [](int x, int y) { return std::abs(x - y); }},
    {129, 256, [](int x, int y) { return y <= 127 ? 255 - (x + y) : y - x; }},
    {129, 256, [](int x, int y) { return y <= 127 ? x - y + 127 : x + y - 128; }},
    {256, 129, [](int x, int y) { return x <= 127 ? 255 - (x + y) : x - y; }},
    {256, 129, [](int x, int y) { return x <= 127 ? y - x + 127 : x + y - 128; }},
    {256, 256,
     [](int x, int y) {
         // Adds the horizontal and vertical distance from the centre: 1 at (127, 127), 128 at
         // (127, 0) and 255 in the corners.
         if (y <= 127)
             return x <= 127 ? 255 - (x + y) : x - y;
         return x <= 127 ? y - x : x + y - 255;
     }},
    {256, 256,
     [](int x, int y) {
         // Peaks at the top and bottom middle and is lowest at the left and right middle: (127, 0)
         // gives 255, (0, 127) gives 1, the corner (0, 0) gives 128.
         if (y <= 127)
             return x <= 127 ? x - y + 128 : 383 - (x + y);
         return x <= 127 ? x + y - 128 : y - x + 128;
     }},
};

} // namespace

TGradientTable BuildGradientTable(TColor32 color1, TColor32 color2, int shift, int rotation,
                                  bool reverse) {
    Channels s = channelsOf(reverse ? color2 : color1);
    Channels e = channelsOf(reverse ? color1 : color2);
    for (int k = 0; k < 3; ++k) {
        // A positive shift moves the start colour towards the end, a negative one the end towards
        // the start. For a channel going from 0 to 200, shift 50 starts it at 100 and shift -50
        // ends it at 100; a full 100 either way leaves one flat colour.
        if (shift > 0)
            s.c[k] += MulDiv(e.c[k] - s.c[k], shift, 100);
        else if (shift < 0)
            e.c[k] += MulDiv(e.c[k] - s.c[k], shift, 100);
    }
    Channels d{};
    for (int k = 0; k < 3; ++k)
        d.c[k] = e.c[k] - s.c[k];
    int r = MulDiv(255, rotation, 100);

    TGradientTable table{};
    auto entry = [&](const Channels &base, int sign, int numerator, int divisor) {
        Channels out{};
        // Multiplying before the integer division keeps the steps fine; numerator 0 gives base
        // exactly, and numerator equal to divisor gives exactly the other end.
        for (int k = 0; k < 3; ++k)
            out.c[k] = base.c[k] + sign * (d.c[k] * numerator / divisor);
        return opaque(out);
    };
    if (r == 0) {
        for (int i = 0; i <= 255; ++i)
            table[i] = entry(s, 1, i, 255);
    } else if (r > 0) {
        // The peak moves in from the right: rotation 20 gives r = 51 and k = 204, so the table
        // climbs from s to e at entry 204 and falls back to s at 255. With r = 255, k is 0 and the
        // loop that divides by it does not run.
        int k = 255 - r;
        for (int i = 0; i < k; ++i)
            table[i] = entry(s, 1, i, k);
        for (int i = k; i <= 255; ++i)
            table[i] = entry(s, 1, 255 - i, r);
    } else {
        // The opposite case starts and ends at e and touches s at entry m; rotation -40 gives m =
        // 102. With m = 255 the second loop is skipped, and its division by 0 with it.
        int m = -r;
        for (int i = 0; i <= m; ++i)
            table[i] = entry(e, -1, i, m);
        for (int i = m + 1; i <= 255; ++i)
            table[i] = entry(e, -1, 255 - i, 255 - m);
    }
    return table;
}

TGR32_Gradient::TGR32_Gradient() = default;

// Uses the setters so that the Write hooks see the differing values. The bitmap is not copied and
// keeps its old pattern until the next Draw.
void TGR32_Gradient::Assign(const TGR32_Gradient &source) {
    SetColor1(source.Color1());
    SetColor2(source.Color2());
    SetStyle(source.Style());
    SetShift(source.Shift());
    SetRotation(source.Rotation());
    SetReverse(source.Reverse());
}

bool TGR32_Gradient::EqualsEx(const TGR32_Gradient *source) const {
    return source != nullptr && source->FColor1 == FColor1 && source->FColor2 == FColor2 &&
           source->FStyle == FStyle && source->FShift == FShift && source->FRotation == FRotation &&
           source->FReverse == FReverse;
}

void TGR32_Gradient::SetColor1(TColor32 value) {
    if (value != FColor1)
        WriteColor1(value);
}

void TGR32_Gradient::SetColor2(TColor32 value) {
    if (value != FColor2)
        WriteColor2(value);
}

void TGR32_Gradient::SetStyle(TGR32_GradientStyle value) {
    if (value != FStyle)
        WriteStyle(value);
}

void TGR32_Gradient::SetShift(int value) {
    // Clamped before the comparison, so 150 on a shift of 100 counts as no change, and the value
    // fits the 8-bit field.
    value = std::clamp(value, -100, 100);
    if (value != FShift)
        WriteShift(value);
}

void TGR32_Gradient::SetRotation(int value) {
    value = std::clamp(value, -100, 100);
    if (value != FRotation)
        WriteRotation(value);
}

void TGR32_Gradient::SetReverse(bool value) {
    if (value != FReverse)
        WriteReverse(value);
}

void TGR32_Gradient::Draw() {
    TGradientTable table = BuildGradientTable(FColor1, FColor2, FShift, FRotation, FReverse);
    // A style number from a damaged file draws the default linear pattern.
    const PatternShape &shape =
        FStyle < GradientStyleCount ? patternShapes[FStyle] : patternShapes[gsLinearV];
    FBitmap.SetSize(shape.width, shape.height);
    for (int y = 0; y < shape.height; ++y) {
        TColor32 *row = FBitmap.ScanLine(y);
        for (int x = 0; x < shape.width; ++x)
            row[x] = table[std::clamp(shape.index(x, y), 0, 255)];
    }
}

void TGR32_Gradient::Draw(TBitmap32 &dest, int left, int top, int right, int bottom) {
    Draw();
    // The rectangle is moved to the origin by growing its far side, as stored layouts expect.
    if (left != 0)
        right += std::abs(left);
    if (top != 0)
        bottom += std::abs(top);
    int width = std::max(0, right);
    int height = std::max(0, bottom);
    dest.SetSize(width, height);
    int pw = FBitmap.Width();
    int ph = FBitmap.Height();
    if (width == 0 || height == 0 || pw == 0 || ph == 0)
        return;
    for (int y = 0; y < height; ++y) {
        // Samples at pixel centres: a 256-row pattern on height 2 reads rows 64 and 192. Since 2 *
        // y + 1 stays below 2 * height, the row stays below ph.
        const TColor32 *src = FBitmap.ScanLine(int((int64_t(2 * y + 1) * ph) / (2 * height)));
        TColor32 *row = dest.ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = src[(int64_t(2 * x + 1) * pw) / (2 * width)];
    }
}
