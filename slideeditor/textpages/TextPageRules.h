#pragma once
// The arithmetic of the text, 3D text and sounds pages of the slide editor, apart from their
// widgets: the on-screen text sizes, the box rescaling that keeps letters their height, the
// contour and colour conversions, and the sound volumes and start seconds.

#include "engine/base/FloatRect.h"

#include <cstdint>
#include <optional>
#include <string>

// The items of both size boxes.
inline constexpr int kTextSizeItems[] = {6, 8, 10, 11, 12, 14, 18, 20, 22, 24, 28, 32, 48, 72};

// The size a flat text shows: RectHeight x FontHeight / TextureHeight x 120, where RectHeight is
// the layer's current rectangle in the screen box and FontHeight the height at which the text
// fits its texture. Nothing while the texture height is unknown (0).
std::optional<double> FlatTextScreenSize(double RectHeight, double FontHeight,
                                         double TextureHeight);
// The factor both scales of the selected key frame are multiplied by when Typed is entered into
// the flat size box while Shown is displayed; nothing when Typed is no number above 1, when
// Shown is unknown or not positive, or when the two differ by half a point or less.
std::optional<double> FlatTextSizeFactor(std::optional<double> Shown, const std::string &Typed);

// The size a 3D text shows: High x ScaleY / 3.
double Text3DScreenSize(double High, double ScaleY);
// The factor for a typed 3D size (a text that is no number keeps the current size); nothing for
// a size of 0 or less, a current size of 0 or less, or a change of half a point or less.
std::optional<double> Text3DSizeFactor(double Current, const std::string &Typed);

// A key frame's rectangle after the text's natural size went from W0 x H0 to W1 x H1: the
// centre stays, width and height follow the change. Unchanged when either size has a zero side
// (an empty text has no natural size to scale by).
TFloatRect RescaleKeepingCentre(const TFloatRect &Rect, double W0, double H0, double W1, double H1);

// The contour bar (0..10) and the text's contour length; a disabled contour shows 0.
int ContourToBar(float Length, bool Enabled);
float BarToContourLength(int Position);

// Text colours are 0xAARRGGBB, swatches hold window colours 0x00BBGGRR.
uint32_t Color32ToWindowColor(uint32_t Color);
uint32_t WindowColorToColor32(uint32_t Color);
// A window colour as red, green and blue in 0..1, and back (rounded).
struct TRgb {
    double R = 0, G = 0, B = 0;
};
TRgb WindowColorToRgb(uint32_t Color);
uint32_t RgbToWindowColor(const TRgb &Rgb);

// The reflection boxes (whole percent) and the layer's values.
int ReflectionSizeToPercent(double Gradient);
double PercentToReflectionSize(int Percent);
int ReflectionAlphaToPercent(double Alpha);
double PercentToReflectionAlpha(int Percent);

// The 3D depth bar (0..40) and the layer's depth.
int DepthToBar(double Depth);
double BarToDepth(int Position);

// A vertical volume bar stands loud at its top: position 100 - volume, the bottom when muted.
int VolumeToBar(int Volume, bool Mute);
int BarToVolume(int Position);
// The start seconds of the slide sound as milliseconds; "." and "," both separate decimals.
// Nothing for a text that is no number; the value is kept within 0..999 seconds.
std::optional<int64_t> StartSecondsToMs(const std::string &Text);
// What a sound line shows: its length with hours and padded minutes, or "00:00" when empty.
std::string SoundLengthText(int64_t Ms, bool Empty);

// The 3D form buttons of the key-frame page ("Изгиб", "Волна", "Выпуклый", "По вертикали", 1..4):
// the layer's form, and the heights of the form panel and of the 3D key-frame panel, which hide
// the strength for "По вертикали" and show the wave count only for "Волна".
int FormButtonToForm(int Button);
int FormToFormButton(int Form);
struct TFormPanelHeights {
    int Form = 0, KeyFrame = 0;
    bool Strength = false, Waves = false;
};
TFormPanelHeights FormPanelHeights(int Button, bool LightVisible);
// Bend strength in percent and wave count as the key frame's form values.
double StrengthToFormValue(int Percent);
int FormValueToStrength(double Value);
double WavesToFormValue(int Waves);
int FormValueToWaves(double Value);
