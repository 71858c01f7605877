#pragma once
// The rectangle arithmetic that places pictures: fitting inside and filling bounds of another
// aspect, and turning a point about another. Pure functions, any thread.

#include "engine/base/FloatRect.h"
#include "platform/bitmap32/Bitmap32.h"

// Alignment codes of the fit routines: 0 left or top, 1 right or bottom, other values centre.
TRect32 GetFitRect(const TRect32 &Bounds, int W, int H, int HAlign = 2, int VAlign = 2);
TFloatRect GetFitRectF(const TFloatRect &Bounds, int W, int H, int HAlign = 2, int VAlign = 2);
// The smallest centred rectangle of aspect W:H covering Bounds.
TRect32 GetFillRect(const TRect32 &Bounds, int W, int H);
TFloatRect GetFillRectF(const TFloatRect &Bounds, int W, int H);
// P turned about C by Angle degrees.
TFloatPoint RotatePointAround(TFloatPoint P, TFloatPoint C, float Angle);
