/*
 * Converts between animated-text data and what the panel and dialogs show, without touching a
 * widget. The table in AnimKinds drives the lookups by number and by name, the kinds still offered
 * and the range a typed bound is held to. Kinds 1 to 4 move a symbol off one side of the screen
 * and carry fixed bounds; the others take theirs from two edits. PresetToControls and
 * ControlsToPreset form a pair around list indexes and percents. Apart from constant tables built
 * on first use there is no state, so calls may come in any order.
 */
#include "slideeditor/animtext/AnimTextRules.h"

#include "core/GradientStyles.h"
#include "engine/base/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace animtext {

namespace {

// One past the 99999 a typed bound can reach, so a stored off-screen entry never equals a typed
// one.
constexpr int kOffScreen = 100000;

// Trims spaces and takes digits only: " 24 " gives 24, while "-5", "1.5" and "2 4" give nothing.
// At most nine characters pass, so std::stoi cannot overflow an int.
std::optional<int> parseWhole(const std::string &Text) {
    const size_t first = Text.find_first_not_of(' ');
    const size_t last = Text.find_last_not_of(' ');
    if (first == std::string::npos || last - first > 8)
        return std::nullopt;
    const std::string digits = Text.substr(first, last - first + 1);
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return std::stoi(digits);
}

bool holdsAny(const TAnimTextKeyFrame &KeyFrame, std::initializer_list<int> Kinds) {
    return std::any_of(Kinds.begin(), Kinds.end(),
                       [&](int kind) { return KeyFrame.ContainsIndex(kind); });
}

} // namespace

int ShownTextSize(unsigned FontSize, double ScaleY) { return Round(double(FontSize) * ScaleY / 3); }

// FontSize 60 at ScaleY 1.0 is size 20, so typing 30 gives 1.5. FontSize 61 is 20.33 and shows as
// 20; reading that 20 back differs by 0.33 and gives nothing, so an untouched box never rescales
// the layer.
std::optional<double> SizeChangeFactor(unsigned FontSize, double ScaleY, const std::string &Text) {
    const float old = float(double(FontSize) * ScaleY / 3);
    if (!(old > 0))
        return std::nullopt;
    // Unreadable text falls back to the rounded current size, which lies within 0.5 of it and so
    // ends as no change.
    const int typed = parseWhole(Text).value_or(Round(old));
    if (typed < 1 || std::abs(typed - old) <= 0.5f)
        return std::nullopt;
    return double(typed) / double(old);
}

double ShownDuration(double DurationTime, double SlideLength) {
    return DurationTime > 0 ? DurationTime : SlideLength;
}

// FindKind indexes this table with Kind - 1, so entries must stay in kind order without gaps.
// KindFromName searches by Name, so the names must stay distinct.
const std::vector<TAnimKind> &AnimKinds() {
    static const std::vector<TAnimKind> kinds{
        {1, "Переместить за пределы экрана влево", "", false, 0, 0, "", 5},
        {2, "Переместить за пределы экрана вправо", "", false, 0, 0, "", 5},
        {3, "Переместить за пределы экрана вверх", "", false, 0, 0, "", 5},
        {4, "Переместить за пределы экрана вниз", "", false, 0, 0, "", 5},
        {5, "Случайная позиция по X", "%", false, -99999, 99999, "0%", 5},
        {6, "Случайная позиция по Y", "%", false, -99999, 99999, "0%", 5},
        {7, "Случайная позиция по Z", "%", false, -99999, 99999, "0%", 5},
        {8, "Случайный угол по осям OYZ", "°", false, -99999, 99999, "0°", 5},
        {9, "Случайный угол по осям OXZ", "°", false, -99999, 99999, "0°", 5},
        {10, "Случайный угол по осям OXY", "°", false, -99999, 99999, "0°", 5},
        {11, "Случайный цвет (R-value)", "", true, 0, 255, "255", 3},
        {12, "Случайный цвет (G-value)", "", true, 0, 255, "255", 3},
        {13, "Случайный цвет (B-value)", "", true, 0, 255, "255", 3},
        {14, "Случайный уровень прозрачности", "%", true, 0, 100, "100%", 4},
        {15, "Случайный масштаб", "%", false, -99999, 99999, "100%", 5},
    };
    return kinds;
}

const TAnimKind *FindKind(int Kind) {
    const auto &kinds = AnimKinds();
    return Kind >= 1 && Kind <= int(kinds.size()) ? &kinds[size_t(Kind - 1)] : nullptr;
}

int KindFromName(const std::string &Name) {
    for (const TAnimKind &kind : AnimKinds())
        if (Name == kind.Name)
            return kind.Kind;
    return 0;
}

bool HasBounds(int Kind) { return Kind > 4; }

// Kinds 1, 2 and 5 all set X and 3, 4 and 6 all set Y, so one entry of a group rules out the whole
// group. A key frame holding only kind 1 is still offered 3, 4 and 6 to 15.
std::vector<int> KindsOffered(const TAnimTextKeyFrame &KeyFrame) {
    const bool freeX = !holdsAny(KeyFrame, {1, 2, 5});
    const bool freeY = !holdsAny(KeyFrame, {3, 4, 6});
    std::vector<int> kinds;
    for (const TAnimKind &kind : AnimKinds()) {
        const int k = kind.Kind;
        const bool offered = (k == 1 || k == 2 || k == 5)   ? freeX
                             : (k == 3 || k == 4 || k == 6) ? freeY
                                                            : !KeyFrame.ContainsIndex(k);
        if (offered)
            kinds.push_back(k);
    }
    return kinds;
}

// An off-screen entry may only flip to the opposite side of its axis; the remaining kinds keep
// their kind and change just their bounds.
std::vector<int> KindsForChange(int Kind) {
    if (Kind == 1 || Kind == 2)
        return {1, 2};
    if (Kind == 3 || Kind == 4)
        return {3, 4};
    return {Kind};
}

// Left and up store the negative distance, right and down the positive one, and both edits are
// ignored. For other kinds the order typed does not matter: 20 and 10 give Min 10, Max 20.
TAnimTextMinMax GetAnimValue(int Kind, int First, int Second) {
    if (Kind == 1 || Kind == 3)
        return {Kind, -kOffScreen, -kOffScreen};
    if (Kind == 2 || Kind == 4)
        return {Kind, kOffScreen, kOffScreen};
    return {Kind, std::min(First, Second), std::max(First, Second)};
}

// The minus is accepted at any position because BoundFromText only looks for its presence: "12-"
// reads as -12.
bool AcceptBoundKey(const std::string &Text, char Key) {
    if (std::isdigit(static_cast<unsigned char>(Key)))
        return true;
    return Key == '-' && Text.find('-') == std::string::npos;
}

int BoundFromText(const std::string &Text, const TAnimKind &Kind) {
    long long value = 0;
    // Capping at 2^40 on each digit keeps long input from overflowing before the clamp. For kind
    // 11, "300" becomes 255 and "-5" becomes 0.
    for (char c : Text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            value = std::min<long long>(value * 10 + (c - '0'), 1LL << 40);
    if (Text.find('-') != std::string::npos)
        value = -value;
    return int(std::clamp<long long>(value, Kind.Low, Kind.High));
}

std::string EntryBoundsText(const TAnimTextMinMax &Entry) {
    if (!HasBounds(Entry.Idx))
        return {};
    const std::string low = std::to_string(Entry.Min), high = std::to_string(Entry.Max);
    if (Entry.Idx >= 8 && Entry.Idx <= 10)
        return low + "° - " + high + "°";
    if (Entry.Idx >= 11 && Entry.Idx <= 13)
        return low + " - " + high;
    return low + "% - " + high + "%";
}

// With Right at 200, X from 178 to 200 is Delete and 156 to 177 is Change. An X beyond Right
// counts as Text.
TRowZone EntryRowZone(int X, int Right) {
    if (X >= Right - 22 && X <= Right)
        return TRowZone::Delete;
    if (X >= Right - 44 && X < Right - 22)
        return TRowZone::Change;
    return TRowZone::Text;
}

bool HasAddRow(const TAnimTextKeyFrame &KeyFrame) {
    return !KeyFrame.Values.empty() && KeyFrame.Values.size() <= 10;
}

// The clamps keep out-of-range preset values on a valid list index. NumSymbols 3 gives index 2, 37
// percent is cut down to index 3 ("30%"), and a Time of 0.05 shows as 5.
TPresetControls PresetToControls(const TAnimTextPreset &Preset) {
    TPresetControls controls;
    controls.SymbolUpdate = std::clamp(int(Preset.SymbolUpdate), 0, 3);
    controls.Symbols = std::clamp(Preset.NumSymbols - 1, 0, 9);
    controls.Intersection = std::clamp(Round(Preset.PercentIntersections) / 10, 0, 9);
    controls.BeginDuration = Round(Preset.AnimTextKeyFrameBegin.Time * 100.0);
    controls.EndDuration = Round(Preset.AnimTextKeyFrameEnd.Time * 100.0);
    return controls;
}

// Only SymbolUpdate is clamped here, so Symbols and Intersection must already be valid list
// indexes; -1 for no selection would store 0 symbols and -10 percent.
void ControlsToPreset(const TPresetControls &Controls, TAnimTextPreset &Preset) {
    Preset.SymbolUpdate = ::SymbolUpdate(std::clamp(Controls.SymbolUpdate, 0, 3));
    Preset.NumSymbols = Controls.Symbols + 1;
    Preset.PercentIntersections = float(Controls.Intersection * 10);
    Preset.AnimTextKeyFrameBegin.Time = float(Controls.BeginDuration / 100.0);
    Preset.AnimTextKeyFrameEnd.Time = float(Controls.EndDuration / 100.0);
}

// The position of a name is the numeric SymbolUpdate value stored in the preset, so the order must
// not change.
const std::vector<std::string> &SymbolUpdateNames() {
    static const std::vector<std::string> names{"Весь текст сразу", "По символам вперёд",
                                                "По символам назад",
                                                "По символам в случайном порядке"};
    return names;
}

const std::vector<std::string> &SymbolCountNames() {
    static const std::vector<std::string> names{
        "1 символ",   "2 символа",  "3 символа",  "4 символа",  "5 символов",
        "6 символов", "7 символов", "8 символов", "9 символов", "10 символов"};
    return names;
}

const std::vector<std::string> &IntersectionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (int i = 0; i < 10; ++i)
            list.push_back(std::to_string(i * 10) + "%");
        return list;
    }();
    return names;
}

const std::vector<std::string> &GradientNames() { return GradientStyleCaptions(); }

} // namespace animtext
