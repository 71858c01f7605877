#pragma once
// The glow panel's arithmetic apart from its widgets: how its sliders and edits map to the
// particle layer's values, how the further parameters are scaled and ordered, which preset the
// panel shows for a layer, and the key string of a text used as emitter mask.

#include <array>
#include <optional>
#include <string>
#include <vector>

class TFireLayerParams;
class TFireColorsParams;
class TZelLayerParticles;

namespace glow {

// The panel's scales (v is the control's value 1..100).
float SizeToLayer(int v);
int SizeFromLayer(float MaxSizeX); // kept within 1..100, as the slider does
float SpeedToLayer(int v);
int SpeedFromLayer(float VelocityMax);
int NumberToLayer(int v);
int NumberFromLayer(int ParticlesNum);
// The number edit's text: a trailing non-digit dropped, 38 when it is not a number, 1..100.
int NumberFromText(const std::string &Text);

// The further-parameters dialog's values, as its edits show them.
struct TFurtherValues {
    enum Pair {
        Life,
        Hide,
        Acceleration,
        StartAngle,
        Direction,
        AngularSpeed,
        AngularAcceleration
    };
    static constexpr int PairCount = 7;
    std::array<std::array<int, 2>, PairCount> Pairs{}; // lower, upper
    bool LifeTicked = false;                           // not SpeedUseOtherParams
    int SizeDispersion = 0, SpeedDispersion = 0;       // percent of 95
    std::array<int, 3> Chances{};                      // of the three particle pictures
};
// The lower and upper limits of each pair's edits.
std::array<int, 2> PairRange(int PairIndex);
TFurtherValues FurtherFromParams(const TFireLayerParams &Params);
void FurtherToParams(const TFurtherValues &Values, TFireLayerParams &Params);
// "Применить": each pair's lower edit takes the smaller value, each kept within its range.
void OrderPairs(TFurtherValues &Values);
// The third chance after the first or second changed.
int BalancedThirdChance(int First, int Second);

// The six colour edits of a set in the colours dialog's row order (red, blue, green; lower then
// upper each), and back: bound = edit / 255.
std::array<int, 6> ColourEditsFromParams(const TFireLayerParams &Params);
void ColourEditsToParams(const std::array<int, 6> &Edits, TFireLayerParams &Params);

// The preset list's row for a set: the first preset equal in every value, else the first equal
// but for the colours, else Presets.size() (the "user parameters" row).
int ChoosePresetRow(const std::vector<const TFireLayerParams *> &Presets,
                    const TFireLayerParams &Active);
// The colour list's row for a layer: the first colour preset equal to its bounds, else
// Presets.size() (the "user colours" row).
int ChooseColourRow(const std::vector<const TFireColorsParams *> &Presets,
                    const TZelLayerParticles &Layer);

// A text drawn as emitter mask.
struct TTextMask {
    std::string Text;
    std::string Font = "Arial";
    bool Bold = false, Italic = false, Underline = false, Spaced = true;
};
inline constexpr const char *kTextMaskPrefix = "*TEXTMASK*";
// The key string; the text loses its leading blanks.
std::string TextMaskKey(const TTextMask &Mask);
// Nothing for a key that does not begin with "*" or has fewer than three parts; short flag parts
// leave the flags of Defaults.
std::optional<TTextMask> ParseTextMaskKey(const std::string &Key, const TTextMask &Defaults = {});
// The key has no escape: a text holding "|" would split wrongly on reload.
bool IsValidMaskText(const std::string &Text);

// Where the shipped glow files are, below the resources folder given.
std::string TexturePath(const std::string &ResourcesFolder, int Number); // ".../Textures/n.png"
std::string TexturePreviewPath(const std::string &ResourcesFolder, int Number);
std::string ColourPreviewPath(const std::string &ResourcesFolder, int Number);
// The texture number of a layer's particle texture file ("7.png" is 7), 1 when not a number.
int TextureNumber(const std::string &TextureFile);

// Why Name cannot be saved as Folder + Name + Extension, or empty: an empty, "." or ".." name, a
// character no file name may hold, an existing file (never overwritten), a folder that cannot be
// written.
std::string TemplateSaveError(const std::string &Folder, const std::string &Name,
                              const std::string &Extension);

} // namespace glow
