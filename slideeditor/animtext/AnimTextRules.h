#pragma once
// The animated-text panel's and dialogs' arithmetic apart from their widgets: the size shown and
// typed, the fifteen animation kinds with their bound edits, which kinds a key frame may still
// take, the preset editor's lists, and where a click on an entry row lands.

#include "layers/AnimTextPreset.h"

#include <optional>
#include <string>
#include <vector>

namespace animtext {

// The size list's value: round(FontSize × ScaleY / 3).
int ShownTextSize(unsigned FontSize, double ScaleY);
// The factor both key-frame scales take for a typed size, or nothing: the text is not a whole
// number of at least 1, the current size is 0, or the sizes differ by no more than 0.5.
std::optional<double> SizeChangeFactor(unsigned FontSize, double ScaleY, const std::string &Text);
// The duration edit shows the slide's length while the layer's duration is 0.
double ShownDuration(double DurationTime, double SlideLength);

// One animation kind (1..15) and its bound edits.
struct TAnimKind {
    int Kind;
    const char *Name;
    const char *Suffix;
    bool Limited; // the edits clamp to Low..High
    int Low, High;
    const char *InitialText; // what both edits show after choosing the kind
    int MaxLength;
};
const std::vector<TAnimKind> &AnimKinds();
// Null outside 1..15.
const TAnimKind *FindKind(int Kind);
// 0 for a name that is not a kind's.
int KindFromName(const std::string &Name);
// Kinds 1 to 4 move off the screen and take no bounds.
bool HasBounds(int Kind);

// The kinds a key frame may still take, in kind order.
std::vector<int> KindsOffered(const TAnimTextKeyFrame &KeyFrame);
// The kinds offered when an entry of that kind is changed.
std::vector<int> KindsForChange(int Kind);
// The entry of a kind with the two edits' values.
TAnimTextMinMax GetAnimValue(int Kind, int First, int Second);
// Whether a bound edit takes a typed character: digits and one minus; Backspace ('\b') is
// dropped like any other key.
bool AcceptBoundKey(const std::string &Text, char Key);
// The bound a bound edit's text stands for: its digits, negative when it holds a minus, within
// the kind's range; 0 without digits.
int BoundFromText(const std::string &Text, const TAnimKind &Kind);

// The right-hand text of an entry row ("10° - 20°", "0 - 255", "50% - 150%"); empty for kinds
// without bounds.
std::string EntryBoundsText(const TAnimTextMinMax &Entry);
enum class TRowZone { Text, Change, Delete };
// Where X falls in an entry row whose right edge is Right.
TRowZone EntryRowZone(int X, int Right);
// A key frame shows an add row below its entries while it has some and at most 10.
bool HasAddRow(const TAnimTextKeyFrame &KeyFrame);
inline constexpr int kMaxEntries = 11;

// The preset editor's five controls.
struct TPresetControls {
    int SymbolUpdate = 0;  // type list index
    int Symbols = 0;       // "1 символ" .. "10 символов"
    int Intersection = 0;  // "0%" .. "90%"
    int BeginDuration = 5; // percent
    int EndDuration = 5;   // percent
};
TPresetControls PresetToControls(const TAnimTextPreset &Preset);
void ControlsToPreset(const TPresetControls &Controls, TAnimTextPreset &Preset);
const std::vector<std::string> &SymbolUpdateNames();
const std::vector<std::string> &SymbolCountNames();
const std::vector<std::string> &IntersectionNames();

// The gradient styles of the text fill, in GradientType order.
const std::vector<std::string> &GradientNames();

} // namespace animtext
