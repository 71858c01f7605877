/*
 * Computes the slide editor's key-frame decisions from plain numbers and text, keeping no changing
 * state between calls. Key-frame times are fractions up to 1, expected in ascending order. Box
 * text travels one route: withoutUnit strips the unit, parseInteger or GetDecimalBox reads the
 * number, limited takes it into the range and BoxText writes it back. A range whose two ends are
 * equal means no range. Paired functions convert scene values to box percentages and back, and
 * PasteKeyFrameValues copies a clip before correcting it for the layer kinds involved.
 */
#include "slideeditor/KeyFrameRules.h"

#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "engine/show/KeyFrames.h"
#include "engine/show/Layer.h"
#include "layers/ZelOpenGLLayers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

// Times is taken by value, so the caller's list stays as it was and must be replaced with
// result.Times to keep the shifts.
TNewKeyFrameTiming NewKeyFrameTiming(std::vector<double> Times, int Selected,
                                     double DefaultSecondPercent, double BarFraction) {
    TNewKeyFrameTiming result;
    if (Selected < 0 || Selected >= int(Times.size())) {
        result.Time = BarFraction;
    } else if (Times.size() < 2) {
        // A lone key frame gives no spacing to follow, so the second one lands at the given
        // percentage: 40 becomes 0.4.
        result.Time = DefaultSecondPercent / 100;
    } else {
        // Each shifted time builds on its already shifted predecessor, so the order holds with
        // gaps of 0.01 or more below the cap. With {0, 0.5, 1.0} and the last one selected, the
        // new time is 1.0 and the others become {0, 0.42, 0.92}. The first key frame never moves.
        result.Time = std::min(Times[size_t(Selected)] + 0.1, 1.0);
        // No room after the last key frame: the others step back to make some.
        if (result.Time > 0.995)
            for (size_t i = 1; i < Times.size(); ++i)
                Times[i] = std::min(std::max(Times[i - 1] + 0.01, Times[i] - 0.08), 1.0);
    }
    result.Times = std::move(Times);
    return result;
}

int NearestKeyFrame(const std::vector<double> &Times, int64_t Position, int64_t Min, int64_t Max) {
    if (Times.empty())
        return -1;
    // An empty span gives 0 instead of a division by zero. Position 300 in a span of 1000 gives
    // 0.3, so of {0, 0.5, 1} the distances are 0.3, 0.2 and 0.7 and index 1 wins.
    const float t = Max != Min ? float(double(Position) / double(Max - Min)) : 0.0f;
    int best = 0;
    for (size_t i = 1; i < Times.size(); ++i)
        if (std::fabs(t - Times[i]) < std::fabs(t - Times[size_t(best)]))
            best = int(i);
    return best;
}

int CurrentKeyFrame(const std::vector<double> &Times, int Selected, int64_t Position, int64_t Max) {
    if (Selected >= 0 && Selected < int(Times.size()))
        return Selected;
    if (Times.empty())
        return -1;
    const double t = Max != 0 ? double(Position) / double(Max) : 0;
    // Finds the first time beyond t and returns the one before it: with {0, 0.4, 0.8} and t = 0.5
    // the search stops at index 2 and gives 1. Starting at 1 makes a bar ahead of the first key
    // frame yield 0, not -1.
    for (size_t i = 1; i < Times.size(); ++i)
        if (Times[i] > t)
            return int(i) - 1;
    return int(Times.size()) - 1;
}

namespace {

// The text without a trailing unit: one non-digit character, which may be a two-byte "°".
std::string withoutUnit(std::string text) {
    text = Trimmed(text);
    // The two-byte sign must be tested first, since removing a single byte would leave half of it
    // behind. The inner Trimmed also drops the blank in "50 °".
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "°") == 0)
        return Trimmed(text.substr(0, text.size() - 2));
    // isdigit is undefined for negative char values, hence the cast. One character goes at most,
    // so "12px" becomes "12p" and later fails to parse.
    if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return Trimmed(text);
}

std::optional<long long> parseInteger(const std::string &text) {
    long long value = 0;
    const char *end = text.data() + text.size();
    // The whole text must be consumed, so "12.5" and "1 000" are rejected. A number too large for
    // long long sets ec and also counts as no number.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

int limited(long long value, const TBoxRange &Range) {
    if (Range.MinValue != Range.MaxValue)
        value = std::clamp<long long>(value, Range.MinValue, Range.MaxValue);
    // Without a range the value may still exceed int; saturating here keeps the cast from changing
    // it.
    return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

int GetSpinEditInt(const std::string &Text, const TBoxRange &Range, int Default) {
    const std::optional<long long> value = parseInteger(withoutUnit(Text));
    // The default passes through the limit too, so one outside the range comes back as the nearest
    // end.
    return limited(value.value_or(Default), Range);
}

double GetDecimalBox(const std::string &Text, double Default) {
    std::string text = Trimmed(Text);
    // from_chars ignores the locale and knows only the period, so a comma has to be replaced
    // before parsing.
    std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty())
        return Default;
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan" as numbers; isfinite turns them into Default. A unit is
    // not stripped here, so "50%" gives Default as well.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return Default;
    return value;
}

std::string BoxText(double Value, const std::string &Unit) {
    return std::to_string(Round(Value)) + Unit;
}

std::string StepBoxText(const std::string &Text, const TBoxRange &Range, int Step,
                        bool KeepsNegative) {
    // Without a range, unreadable text counts as 0 and KeepsNegative is not consulted, so the down
    // arrow passes 0 freely.
    if (Range.MinValue == Range.MaxValue)
        return BoxText(double(GetSpinEditInt(Text, Range, 0)) + Step, Range.Unit);
    const std::optional<long long> parsed = parseInteger(withoutUnit(Text));
    // Unreadable text starts from the lower end: in 10..200 the up arrow turns it into 11.
    long long value = parsed.value_or(Range.MinValue) + Step;
    value = limited(value, Range);
    // In a range of -100..100 the down arrow holds "0" at 0 unless KeepsNegative is set.
    if (Step < 0 && !KeepsNegative && value < 0)
        value = 0;
    return std::to_string(value) + Range.Unit;
}

std::optional<std::string> ClampedBoxText(const std::string &Text, const TBoxRange &Range,
                                          bool Decimal) {
    if (Range.MinValue == Range.MaxValue)
        return std::nullopt;
    const std::string number = withoutUnit(Text);
    // NAN marks text that is no number. GetDecimalBox rejects a typed "nan", so the marker cannot
    // be confused with input.
    double value = NAN;
    if (Decimal)
        value = GetDecimalBox(number, NAN);
    else if (const std::optional<long long> whole = parseInteger(number))
        value = double(*whole);
    if (std::isnan(value) || (value >= Range.MinValue && value <= Range.MaxValue))
        return std::nullopt;
    // Only out-of-range values get here, so the result is one of the integer ends and rounding
    // loses nothing: 150.7 in 0..100 becomes 100.
    return BoxText(std::clamp<double>(value, Range.MinValue, Range.MaxValue), Range.Unit);
}

bool AcceptsBoxKey(char32_t Key, const TBoxRange &Range, bool Decimal) {
    // Backspace and the copy, paste and cut control characters.
    if (Key == 8 || Key == 3 || Key == 22 || Key == 24)
        return true;
    if (Key >= '0' && Key <= '9')
        return true;
    if (Decimal)
        return Key == '-' || Key == '.' || Key == ',';
    // A box without a range accepts a minus as well, because nothing limits it to positive
    // numbers.
    return Key == '-' && (Range.MinValue < 0 || Range.MinValue == Range.MaxValue);
}

bool IsUnfinishedBoxText(const std::string &Text, bool Decimal) {
    std::string rest;
    for (size_t i = 0; i < Text.size(); ++i) {
        // Skips both bytes of the sign; the extra increment steps over the second one.
        if (!Decimal && Text.compare(i, 2, "°") == 0) {
            ++i;
            continue;
        }
        const char c = Text[i];
        if (c == ' ' || (!Decimal && c == '%') || (Decimal && (c == '-' || c == '.')))
            continue;
        rest += c;
    }
    // In an integer box the minus is kept in rest, so "- %" is unfinished while "-5" is complete.
    // In a decimal box signs and periods are skipped, so "-." is unfinished too.
    return rest.empty() || rest == "-";
}

// The view is 8.4 units wide and 5 high; the boxes show percent of it.
double PositionXToBox(double TranslateX) { return TranslateX / 8.4 * 100; }
double BoxToPositionX(double Value) { return Value / 100 * 8.4; }
double PositionYToBox(double TranslateY) { return TranslateY / 5 * 100; }
double BoxToPositionY(double Value) { return Value / 100 * 5; }

// Zooming in moves the camera 4 units closer at 100 %, zooming out 16 units away at -100 %.
double CameraZoomToBox(double TranslateZ) {
    // Box and camera have opposite signs, so the sign picks the scale in both directions: -2 shows
    // as 50 and 8 as -50, and BoxToCameraZoom returns -2 and 8.
    return TranslateZ > 0 ? TranslateZ / 16 * -100 : TranslateZ / -4 * 100;
}
double BoxToCameraZoom(double Value) {
    const double z = Value / 100;
    return z >= 0 ? z * -4 : z * -16;
}

double BorderToBox(double Border, bool TextScale) {
    // A border of 1 shows as 0. A border of 5 on text gives 400 / 8 = 50, and BoxToBorder(50,
    // true) returns 5.
    const double value = (Border - 1) * 100;
    return TextScale ? value / 8 : value;
}
double BoxToBorder(int Value, bool TextScale) {
    const int n = std::clamp(Value, 0, 100);
    return TextScale ? n * 8.0 / 100 + 1 : n / 100.0 + 1;
}

const std::vector<TEasingChoice> &EasingChoices() {
    static const std::vector<TEasingChoice> choices = {
        {"Постоянная скорость", em_Linear}, {"Плавное движение", em_SineInOut},
        {"Выталкивание", em_BounceOut},     {"Отскакивание", em_BounceInOut},
        {"Плавное ускорение", em_CubicOut}, {"Плавное замедление", em_CubicInOut},
    };
    return choices;
}

// The index in EasingChoices is the item number, so reordering that list renumbers the items.
int EasingItemOfMode(TOrvEasingMode Mode) {
    const auto &choices = EasingChoices();
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].Mode == Mode)
            return int(i);
    return -1;
}

namespace {

// dynamic_cast also accepts classes derived from the one named, here and in the tests below.
bool isCamera(const TLayer &layer) { return dynamic_cast<const TLayerCamera *>(&layer) != nullptr; }
bool is3DText(const TLayer &layer) {
    return dynamic_cast<const TZelLayer3DText *>(&layer) != nullptr;
}
bool isAnimText(const TLayer &layer) {
    return dynamic_cast<const TZelLayerAnimText *>(&layer) != nullptr;
}
bool isFlatText(const TLayer &layer) {
    return dynamic_cast<const TZelLayerText *>(&layer) != nullptr;
}
bool isPictureShape(const TLayer &layer) {
    return dynamic_cast<const TZelLayerShape *>(&layer) != nullptr;
}
bool isShape(const TLayer &layer) {
    return dynamic_cast<const TLayerShape *>(&layer) != nullptr || isPictureShape(layer);
}

void scaleBy(TKeyFrame &P, double factor) {
    P.KeyFrameValue[KeyFrameValueScaleX] *= factor;
    P.KeyFrameValue[KeyFrameValueScaleY] *= factor;
}

} // namespace

bool PasteKeyFrameValues(TLayer &Target, TKeyFrame &P, const TKeyFrame &Clip,
                         const TLayer &Source) {
    // A camera clip gives another kind of layer only the values from AngleOXY to TranslateY. The
    // loop runs over enumeration order, so moving constants there changes what is pasted.
    if (isCamera(Source)) {
        if (isCamera(Target))
            P.Assign(&Clip, true);
        else
            for (int i = KeyFrameValueAngleOXY; i <= KeyFrameValueTranslateY; ++i)
                P.KeyFrameValue[size_t(i)] = Clip.KeyFrameValue[size_t(i)];
        return false;
    }
    // Must come first: the lines below replace individual values of the pasted clip.
    P.Assign(&Clip, true);
    auto &v = P.KeyFrameValue;
    const bool textTarget = is3DText(Target) || isAnimText(Target);
    bool rebuild = false;
    if (!textTarget) {
        v[KeyFrameValueFormValue2] = 0;
        v[KeyFrameValueFormValue1] = 6.283185307179586;
        v[KeyFrameValueLightDirPhi] = 30;
        v[KeyFrameValueLightDirTheta] = -50;
    }
    if (isShape(Target)) {
        v[KeyFrameValueMaskPosX] = v[KeyFrameValueMaskPosY] = 0.5;
        v[KeyFrameValueMaskScaleX] = v[KeyFrameValueMaskScaleY] = 1.0;
        if (isPictureShape(Target))
            v[KeyFrameValueBorder] = 1.0;
    }
    if (textTarget) {
        // KeyFramePanelsOf gives text no shadow panel, so a shadow carried over from the clip
        // could not be edited there.
        v[KeyFrameValueShadowColorX] = v[KeyFrameValueShadowColorY] = 0;
        v[KeyFrameValueShadowColorZ] = v[KeyFrameValueShadowColorW] = 0;
        v[KeyFrameValueShadowContur] = 1.2;
        if (isFlatText(Source))
            scaleBy(P, 0.5);
        // These settings belong to the layer, not to P, so the paste affects the layer's other key
        // frames too. They are copied only between layers of the same text kind.
        auto *target3D = dynamic_cast<TZelLayer3DText *>(&Target);
        auto *source3D = dynamic_cast<const TZelLayer3DText *>(&Source);
        if (target3D && source3D) {
            target3D->fUseLighting = source3D->fUseLighting;
            target3D->fForm = source3D->fForm;
        }
        auto *targetAnim = dynamic_cast<TZelLayerAnimText *>(&Target);
        auto *sourceAnim = dynamic_cast<const TZelLayerAnimText *>(&Source);
        if (targetAnim && sourceAnim)
            targetAnim->mForm = sourceAnim->mForm;
        // Set for every 3D or animated text target, even when the form stayed the same.
        rebuild = true;
    } else if (isFlatText(Target) && (is3DText(Source) || isAnimText(Source))) {
        // Reverses the 0.5 applied in the other direction: a scale of 1.6 becomes 0.8 on 3D text
        // and 1.6 again on flat text.
        scaleBy(P, 2.0);
    }
    if (dynamic_cast<const TLayerImage *>(&Source) != nullptr && !isCamera(Target)) {
        Target.mCenterPosX = Source.mCenterPosX;
        Target.mCenterPosY = Source.mCenterPosY;
    }
    return rebuild;
}

TKeyFramePanels KeyFramePanelsOf(const TLayer *Layer) {
    // A null Layer fails every cast, so it gets both panels.
    const bool text = dynamic_cast<const TZelLayer3DText *>(Layer) ||
                      dynamic_cast<const TZelLayerAnimText *>(Layer);
    return {!text, !text && !dynamic_cast<const TZelLayerSlide *>(Layer)};
}
