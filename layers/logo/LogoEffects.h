#pragma once
// The picture effects of a logo picture layer, applied in this order: colour correction, mask,
// outline, picture frame, shadow. Each works on the bitmap it is given.

#include "platform/bitmap32/Bitmap32.h"

struct TFitSize {
    double W = 0, H = 0;
};

// The largest size with the proportions w : h inside a box boxW x boxH; the box itself when any
// size is 0 or less.
TFitSize FitSize(double w, double h, double boxW, double boxH);

// Brightness, contrast and saturation in percent (-100..100); all 0 leaves the colours alone.
void ApplyColorCorrection(TBitmap32 &bitmap, int brightness, int contrast, int saturation);
// Every alpha becomes at most the intensity of the mask (stretched to the bitmap's size).
void ApplyMask(TBitmap32 &bitmap, const TBitmap32 &mask);
// Grows the bitmap by a solid frame of `color`, size percent of the mean side.
void AddOutline(TBitmap32 &bitmap, int sizePercent, TColor32 color);
// Grows the bitmap by a frame tiled from `framePicture`, size percent of the mean side.
void AddPictureFrame(TBitmap32 &bitmap, int sizePercent, const TBitmap32 &framePicture);
// A soft black shadow to the right and down, its offset and blur taken from the height.
void AddSoftShadow(TBitmap32 &bitmap);
// A box blur of the alpha channel, run twice (close to a Gaussian), radius in pixels.
void BlurAlpha(TBitmap32 &bitmap, int radius);
