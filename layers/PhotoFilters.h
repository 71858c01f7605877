#pragma once
// The pixel routines behind the photo filters. Each works in place on a whole TBitmap32 with
// integer tables, so that a filtered picture is the same on every machine.

#include "platform/bitmap32/Bitmap32.h"

#include <array>
#include <cstdint>

// Luminance weights of the filters: (61 R + 174 G + 21 B) >> 8.
constexpr int Luminance(TColor32 c) {
    return (61 * RedComponent(c) + 174 * GreenComponent(c) + 21 * BlueComponent(c)) >> 8;
}

struct TBCSCorrectLut {
    std::array<int32_t, 256> CLut{};  // contrast curve
    std::array<int32_t, 256> BCLut{}; // brightness, then contrast
    std::array<int32_t, 1024> SLut{}; // 0..767 by R + G + B, 768..1023 by 768 + channel
};

TBCSCorrectLut BuildBCSLut(int brightness, int contrast, int saturation);
void ApplyBCSLut(TBitmap32 &bitmap, const TBCSCorrectLut &lut);
void AdjustHSL(TBitmap32 &bitmap, int hue, int saturation, int lightness);
void BoxBlurBitmap32(TBitmap32 &bitmap, int radius);
void GrayScaleBitmap32(TBitmap32 &bitmap);
void OldPhotoToning(TBitmap32 &bitmap);
// Each texture pixel's luminance (or its inverse) takes that much of colour's alpha away;
// what is left blends colour over the picture pixel below it.
void BlendTextureLuminance(TBitmap32 &picture, const TBitmap32 &texture, TColor32 colour,
                           bool inverted);
TColor32 BlendPixelByLuminance(TColor32 pixel, TColor32 colour, int sub);
void PixelizeBitmap32(TBitmap32 &bitmap, int blockWidth, int blockHeight);
void NegativeBitmap32(TBitmap32 &bitmap);
