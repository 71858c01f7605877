#pragma once
// The value rules of the project settings dialog, apart from its widgets: the easing and quality
// combos both ways, the ratio buttons, the time fields and the heights of the background option
// rows.

#include <QString>

#include <optional>

#include "engine/base/OrvEasing.h"
#include "layers/BackgroundData.h"

// "Постоянная скорость", "Плавное движение", "Плавное ускорение", "Плавное замедление".
inline constexpr TOrvEasingMode AnimationComboModes[] = {em_Linear, em_SineInOut, em_CubicOut,
                                                         em_CubicInOut};
// The item of a stored mode; -1 (no selection) for a mode outside the four.
int AnimationComboIndex(TOrvEasingMode mode);
// The mode saved for an item; em_SineInOut when none is selected.
TOrvEasingMode AnimationModeOfIndex(int index);

// "OpenGLMaxTextureType" 0 and 2 are their own items; any other value is item 1, "Высокое".
int QualityComboIndex(int stored);
// The texture size class saved for an item.
int QualityOfIndex(int index);

struct TRatioButtons {
    bool Wide = false;     // "16:9" down: aspect type 2
    bool Standard = false; // "4:3" down: aspect type 0
};
TRatioButtons RatioButtonsOfAspect(int aspectType);

inline constexpr double MinSlideTime = 0.5, MaxSlideTime = 99999;
inline constexpr double MinTransitionTime = 0.3, MaxTransitionTime = 999;

// A time field's text with "." or "," as the separator; nothing for an empty or broken text.
std::optional<double> ParseTimeField(const QString &text);
// The value in the locale's notation ("1,5" where the decimal point is a comma).
QString FormatTimeField(double value);
// Whether a typed character may enter a time field: digits and the two separators.
bool TimeFieldAcceptsCharacter(QChar c);

struct TShowTimes {
    double Slide = 7;
    double Transition = 2;
};
// Leaving the transition field: an empty field takes the saved default, else the value is kept
// in range; then the slide is at least twice the transition.
TShowTimes LeaveTransitionField(std::optional<double> typed, double savedDefault, double slide);
// Leaving the slide field: likewise, then the transition is at most half the slide.
TShowTimes LeaveSlideField(std::optional<double> typed, double savedDefault, double transition);

// Heights of the gradient, texture and picture rows for the current background type.
struct TOptionRowHeights {
    int Gradient, Texture, Picture;
    bool operator==(const TOptionRowHeights &) const = default;
};
TOptionRowHeights BackgroundRowHeights(TBackgroundType type);
