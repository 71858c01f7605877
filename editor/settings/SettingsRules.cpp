/*
 * Converts stored settings to what the dialog shows and back, in functions without state that
 * answer unknown input with a fallback instead of failing. A typed time goes through
 * ParseTimeField into one of the two Leave functions, which return both times because changing one
 * can force the other to move.
 */
#include "editor/settings/SettingsRules.h"

#include <QLocale>

#include <algorithm>
#include <iterator>

int AnimationComboIndex(TOrvEasingMode mode) {
    const auto *found =
        std::find(std::begin(AnimationComboModes), std::end(AnimationComboModes), mode);
    return found == std::end(AnimationComboModes) ? -1
                                                  : int(found - std::begin(AnimationComboModes));
}

// Indexes the same array that AnimationComboIndex searches, so the array's order must stay the
// order of the combo's items.
TOrvEasingMode AnimationModeOfIndex(int index) {
    return index >= 0 && index < int(std::size(AnimationComboModes)) ? AnimationComboModes[index]
                                                                     : em_SineInOut;
}

int QualityComboIndex(int stored) { return stored == 0 || stored == 2 ? stored : 1; }

// No selection (-1) is saved as 1.
int QualityOfIndex(int index) { return index == 0 || index == 2 ? index : 1; }

// An aspect type other than 2 or 0 leaves both buttons up.
TRatioButtons RatioButtonsOfAspect(int aspectType) { return {aspectType == 2, aspectType == 0}; }

std::optional<double> ParseTimeField(const QString &text) {
    QString plain = text.trimmed();
    plain.replace(',', '.');
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString FormatTimeField(double value) {
    // No group separator: "3 636" or "3,636" would read back as no number or as 3.636.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

bool TimeFieldAcceptsCharacter(QChar c) { return c.isDigit() || c == '.' || c == ','; }

// With a slide of 7, typing 4 gives a transition of 4 and stretches the slide to 8; typing 2
// leaves the slide at 7.
TShowTimes LeaveTransitionField(std::optional<double> typed, double savedDefault, double slide) {
    const double transition =
        std::clamp(typed.value_or(savedDefault), MinTransitionTime, MaxTransitionTime);
    return {std::max(slide, transition * 2), transition};
}

// With a transition of 2, typing 3 gives a slide of 3 and cuts the transition to 1.5.
TShowTimes LeaveSlideField(std::optional<double> typed, double savedDefault, double transition) {
    const double slide = std::clamp(typed.value_or(savedDefault), MinSlideTime, MaxSlideTime);
    return {slide, std::min(transition, slide / 2)};
}

TOptionRowHeights BackgroundRowHeights(TBackgroundType type) {
    switch (type) {
    case btGradient:
        return {60, 30, 30};
    case btTexture:
        return {30, 61, 30};
    case btPhoto:
        return {30, 30, 68};
    default:
        return {30, 30, 30};
    }
}
