#pragma once
// The slide editor's key-frame rules that need no window: where a new key frame goes, which one
// is nearest or current, the numeric boxes and their units, the two-way value mapping, the
// easing choice and the paste of a key frame between layer kinds.
//
// Threads: pure functions; PasteKeyFrameValues runs where the caller holds the show lock.

#include "engine/base/OrvEasing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TKeyFrame;
class TLayer;

// The time of a key frame added after the selected one (Selected -1: none) and the times of
// the existing key frames afterwards. Without a selection the new key frame sits at BarFraction.
struct TNewKeyFrameTiming {
    double Time = 0;
    std::vector<double> Times;
};
TNewKeyFrameTiming NewKeyFrameTiming(std::vector<double> Times, int Selected,
                                     double DefaultSecondPercent, double BarFraction);

// The key frame nearest to the bar (Position / (Max - Min)); ties keep the earlier one.
int NearestKeyFrame(const std::vector<double> &Times, int64_t Position, int64_t Min, int64_t Max);
// The selected key frame, else the one in force at Position / Max; -1 without key frames.
int CurrentKeyFrame(const std::vector<double> &Times, int Selected, int64_t Position, int64_t Max);

struct TBoxRange {
    int MinValue = 0, MaxValue = 0;
    std::string Unit; // "%", "°" or empty
};

// The box's number: its text less a trailing non-digit character, Default when that is not a
// number, limited to the range when its ends differ.
int GetSpinEditInt(const std::string &Text, const TBoxRange &Range, int Default);
// A decimal box's number; Default when the text is not a number. Accepts "." and ",".
double GetDecimalBox(const std::string &Text, double Default);
// The number shown: rounded to the nearest integer, followed by the unit.
std::string BoxText(double Value, const std::string &Unit);
// The text after the up (+1) or down (-1) arrow; KeepsNegative lets the down arrow pass 0.
std::string StepBoxText(const std::string &Text, const TBoxRange &Range, int Step,
                        bool KeepsNegative);
// The text a box shows once the user leaves it or presses Enter: its number taken into the range
// with the unit; nothing when the text is not a number, already in range or the box has no range.
std::optional<std::string> ClampedBoxText(const std::string &Text, const TBoxRange &Range,
                                          bool Decimal);
// Whether a typed character reaches an integer box (decimal: a decimal box).
bool AcceptsBoxKey(char32_t Key, const TBoxRange &Range, bool Decimal);
// Unfinished input ("", "-", blanks) that the debounce ignores.
bool IsUnfinishedBoxText(const std::string &Text, bool Decimal);

double PositionXToBox(double TranslateX);
double BoxToPositionX(double Value);
double PositionYToBox(double TranslateY);
double BoxToPositionY(double Value);
double CameraZoomToBox(double TranslateZ);
double BoxToCameraZoom(double Value);
// Outline width in the box; 3D and animated text scale it by 8.
double BorderToBox(double Border, bool TextScale);
double BoxToBorder(int Value, bool TextScale);

struct TEasingChoice {
    const char *Caption;
    TOrvEasingMode Mode;
};
const std::vector<TEasingChoice> &EasingChoices();
// The item of Mode, or -1 for a mode the box does not offer.
int EasingItemOfMode(TOrvEasingMode Mode);

// Writes a clipboard key frame into the target's key frame P by the kinds of the two layers.
// True when the target's texture must be rebuilt.
bool PasteKeyFrameValues(TLayer &Target, TKeyFrame &P, const TKeyFrame &Clip, const TLayer &Source);

// The key-frame page's panels that belong to a layer: 3D and animated text have neither a shadow
// nor a mask panel, a nested slide has no mask panel.
struct TKeyFramePanels {
    bool Shadow, Mask;
};
TKeyFramePanels KeyFramePanelsOf(const TLayer *Layer);
