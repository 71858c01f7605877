/*
 * Converts a particle layer's stored values to the whole numbers its edits and sliders show and
 * back, and builds, reads and checks the strings and file names that go with them. The two
 * directions of a conversion share a factor or table, so they stay inverse up to rounding. Further
 * parameters are read by FurtherFromParams, put in order by OrderPairs and stored as they stand by
 * FurtherToParams. The functions keep no state between calls; TemplateSaveError writes a
 * short-lived probe file to the disk.
 */
#include "slideeditor/glow/GlowRules.h"

#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "layers/ParticlesPresets.h"
#include "slideeditor/SlideEditorRules.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace glow {

namespace {

constexpr float kSizeFactor = 0.00014f;
constexpr double kNumberFactor = 0.08;

// Takes an optional minus and digits, with no blanks or plus sign. The limit of nine characters
// keeps std::stoi from overflowing, since 999999999 still fits an int.
std::optional<int> parseInt(const std::string &Text) {
    if (Text.empty() || Text.size() > 9)
        return std::nullopt;
    size_t i = Text[0] == '-' ? 1 : 0;
    if (i == Text.size())
        return std::nullopt;
    for (size_t k = i; k < Text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(Text[k])))
            return std::nullopt;
    return std::stoi(Text);
}

// One pair of the further parameters: the two layer values and the scale between them and the
// percent the edits show.
struct TPairRow {
    TLayerParticlesProperties Min, Max;
    double Scale;
    int Low, High;
};

// Row order follows TFurtherValues::Pair, because the index is shared with Values.Pairs. Scale is
// the layer value shown as 100 percent: with 0.8, an edit of 50 is stored as 0.4 and reads back as
// 50.
constexpr std::array<TPairRow, TFurtherValues::PairCount> kPairs{{
    {lpLifeTimeMin, lpLifeTimeMax, 0.8, 0, 999},
    {lpHideTimeMin, lpHideTimeMax, 1, 0, 999},
    {lpAccelirationMin, lpAccelirationMax, 1, 0, 999},
    {lpRotateAngleMin, lpRotateAngleMax, 1, -100, 100},
    {lpDirectionAngleMin, lpDirectionAngleMax, 1, -100, 100},
    {lpRotateVelocityMin, lpRotateVelocityMax, 1, -100, 100},
    {lpRotateAccelirationMin, lpRotateAccelirationMax, 1, 0, 999},
}};

constexpr std::array<TLayerParticlesProperties, 3> kChances{lpTexProc1, lpTexProc2, lpTexProc3};
constexpr std::array<TLayerParticlesProperties, 6> kColourEdits{
    lpColorRMin, lpColorRMax, lpColorBMin, lpColorBMax, lpColorGMin, lpColorGMax};

// Values beyond the end of a short Properties vector read as 0; setProperty grows the vector to
// lpNum and keeps what it held.
float property(const TFireLayerParams &Params, TLayerParticlesProperties Index) {
    return size_t(Index) < Params.Properties.size() ? Params.Properties[Index] : 0.0f;
}

void setProperty(TFireLayerParams &Params, TLayerParticlesProperties Index, float Value) {
    if (Params.Properties.size() < size_t(lpNum))
        Params.Properties.resize(lpNum, 0);
    Params.Properties[Index] = Value;
}

// 40 percent is stored as 38, and 38 reads back as 40. The 101 percent steps share 96 layer
// values, so some percents cannot come back exactly.
int dispersionToLayer(int v) { return std::min(95, Round(v / 100.0 * 95)); }
int dispersionFromLayer(int x) { return Round(x / 95.0 * 100); }

} // namespace

// The square makes the slider finer at small sizes: v = 1 gives 14 * 14 * 0.00014 = 0.02744, v =
// 100 about 1.788.
float SizeToLayer(int v) {
    const float base = float(v + 13);
    return base * base * kSizeFactor;
}

int SizeFromLayer(float MaxSizeX) {
    // The max keeps a negative size out of the square root, which would give NaN. A size of 0
    // yields -13 before the clamp and shows as 1.
    const int v = Round(std::sqrt(std::max(0.0f, MaxSizeX) / kSizeFactor)) - 13;
    return std::clamp(v, 1, 100);
}

// For v = 20, 24 / 10 / 120 is 0.02, and its square times 240 is 0.096. SpeedFromLayer undoes the
// two divisions with 1200.
float SpeedToLayer(int v) {
    const float base = float(v + 4) / 10.0f / 120.0f;
    return base * base * 240.0f;
}

int SpeedFromLayer(float VelocityMax) {
    return Round(std::sqrt(std::max(0.0f, VelocityMax) / 240.0f) * 1200.0) - 4;
}

int NumberToLayer(int v) { return Round(double(v + 3) * (v + 3) * kNumberFactor); }

// v = 38 is stored as 134 particles (41 * 41 * 0.08 = 134.48); the root of 134 / 0.08 is about
// 40.9, which rounds to 41 and gives 38 again. Nothing is clamped here, so 0 particles give -3.
int NumberFromLayer(int ParticlesNum) {
    return Round(std::sqrt(std::max(0, ParticlesNum) / kNumberFactor)) - 3;
}

int NumberFromText(const std::string &Text) {
    std::string digits = Text;
    // Only one character goes: "50%" becomes "50", while "50 %" keeps its blank, does not parse
    // and yields 38.
    if (!digits.empty() && !std::isdigit(static_cast<unsigned char>(digits.back())))
        digits.pop_back();
    return std::clamp(parseInt(digits).value_or(38), 1, 100);
}

std::array<int, 2> PairRange(int PairIndex) {
    // at() throws std::out_of_range for an index outside the table, including a negative one,
    // which the cast makes huge.
    const TPairRow &row = kPairs.at(size_t(PairIndex));
    return {row.Low, row.High};
}

TFurtherValues FurtherFromParams(const TFireLayerParams &Params) {
    TFurtherValues values;
    for (size_t i = 0; i < kPairs.size(); ++i) {
        const TPairRow &row = kPairs[i];
        values.Pairs[i] = {Round(property(Params, row.Min) / row.Scale * 100),
                           Round(property(Params, row.Max) / row.Scale * 100)};
    }
    values.LifeTicked = !Params.SpeedUseOtherParams;
    values.SizeDispersion = dispersionFromLayer(Params.SizeDispersion);
    values.SpeedDispersion = dispersionFromLayer(Params.SpeedDispersion);
    for (size_t i = 0; i < kChances.size(); ++i)
        values.Chances[i] = Round(property(Params, kChances[i]));
    return values;
}

void FurtherToParams(const TFurtherValues &Values, TFireLayerParams &Params) {
    for (size_t i = 0; i < kPairs.size(); ++i) {
        const TPairRow &row = kPairs[i];
        setProperty(Params, row.Min, float(Values.Pairs[i][0] / 100.0 * row.Scale));
        setProperty(Params, row.Max, float(Values.Pairs[i][1] / 100.0 * row.Scale));
    }
    Params.SpeedUseOtherParams = !Values.LifeTicked;
    Params.SizeDispersion = dispersionToLayer(Values.SizeDispersion);
    Params.SpeedDispersion = dispersionToLayer(Values.SpeedDispersion);
    for (size_t i = 0; i < kChances.size(); ++i)
        setProperty(Params, kChances[i], float(Values.Chances[i]));
}

void OrderPairs(TFurtherValues &Values) {
    for (size_t i = 0; i < kPairs.size(); ++i) {
        auto &[low, high] = Values.Pairs[i];
        // low and high refer into Values, so both results are computed before either is written.
        // Start angles of 150 and -20 become -20 and 100.
        const int a = std::clamp(std::min(low, high), kPairs[i].Low, kPairs[i].High);
        const int b = std::clamp(std::max(low, high), kPairs[i].Low, kPairs[i].High);
        low = a;
        high = b;
    }
}

// 30 and 50 leave 20. If the first two together exceed 100, the third is 0 and the sum stays above
// 100.
int BalancedThirdChance(int First, int Second) { return std::clamp(100 - First - Second, 0, 100); }

std::array<int, 6> ColourEditsFromParams(const TFireLayerParams &Params) {
    std::array<int, 6> edits{};
    for (size_t i = 0; i < kColourEdits.size(); ++i)
        edits[i] = Round(property(Params, kColourEdits[i]) * 255.0);
    return edits;
}

void ColourEditsToParams(const std::array<int, 6> &Edits, TFireLayerParams &Params) {
    for (size_t i = 0; i < kColourEdits.size(); ++i)
        setProperty(Params, kColourEdits[i], float(Edits[i]) / 255.0f);
}

int ChoosePresetRow(const std::vector<const TFireLayerParams *> &Presets,
                    const TFireLayerParams &Active) {
    // The pass without colours starts only after the exact pass has seen the whole list, so an
    // exact match in row 5 beats a looser one in row 2. Null entries are skipped but still count
    // as rows.
    for (bool checkColours : {true, false})
        for (size_t i = 0; i < Presets.size(); ++i)
            if (Presets[i] && Presets[i]->EqualsParams(&Active, checkColours))
                return int(i);
    return int(Presets.size());
}

int ChooseColourRow(const std::vector<const TFireColorsParams *> &Presets,
                    const TZelLayerParticles &Layer) {
    for (size_t i = 0; i < Presets.size(); ++i)
        if (Presets[i] && Presets[i]->EqualsParams(&Layer))
            return int(i);
    return int(Presets.size());
}

// "  Glow" in Arial with only Spaced set gives "*TEXTMASK*Glow||||Arial||||0001". ParseTextMaskKey
// reads the flags by position, so both functions must keep the same order.
std::string TextMaskKey(const TTextMask &Mask) {
    const size_t first = Mask.Text.find_first_not_of(" \t\r\n");
    const std::string text = first == std::string::npos ? std::string() : Mask.Text.substr(first);
    std::string flags;
    for (bool on : {Mask.Bold, Mask.Italic, Mask.Underline, Mask.Spaced})
        flags += on ? '1' : '0';
    return std::string(kTextMaskPrefix) + text + "||||" + Mask.Font + "||||" + flags;
}

std::optional<TTextMask> ParseTextMaskKey(const std::string &Key, const TTextMask &Defaults) {
    const std::string prefix = kTextMaskPrefix;
    // The length test also keeps the substr below from starting past the end, which would throw.
    if (Key.empty() || Key[0] != '*' || Key.size() < prefix.size())
        return std::nullopt;
    std::vector<std::string> parts;
    const std::string body = Key.substr(prefix.size());
    for (size_t from = 0;;) {
        const size_t at = body.find("||||", from);
        parts.push_back(body.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + 4;
    }
    if (parts.size() < 3)
        return std::nullopt;
    TTextMask mask = Defaults;
    if (!parts[0].empty())
        mask.Text = parts[0];
    if (!parts[1].empty())
        mask.Font = parts[1];
    if (parts[2].size() > 3) {
        mask.Bold = parts[2][0] == '1';
        mask.Italic = parts[2][1] == '1';
        mask.Underline = parts[2][2] == '1';
        mask.Spaced = parts[2][3] == '1';
    }
    return mask;
}

// Even a single bar matters: "a|" followed by the separator splits right after "a", and the font
// comes back as "|Arial".
bool IsValidMaskText(const std::string &Text) { return Text.find('|') == std::string::npos; }

std::string TexturePath(const std::string &ResourcesFolder, int Number) {
    return ResourcesFolder + "Particles/Textures/" + std::to_string(Number) + ".png";
}

std::string TexturePreviewPath(const std::string &ResourcesFolder, int Number) {
    return ResourcesFolder + "Particles/Textures/" + std::to_string(Number) + ".preview.png";
}

std::string ColourPreviewPath(const std::string &ResourcesFolder, int Number) {
    return ResourcesFolder + "Particles/Colors/" + std::to_string(Number) + ".preview.png";
}

int TextureNumber(const std::string &TextureFile) {
    const auto number = parseInt(ExtractFileNameNoExt(NormalizeStoredPath(TextureFile)));
    return number && *number > 0 ? *number : 1;
}

std::string TemplateSaveError(const std::string &Folder, const std::string &Name,
                              const std::string &Extension) {
    // The trimmed copy serves only the empty and dot tests; the path and the later checks use Name
    // as given.
    const size_t first = Name.find_first_not_of(' ');
    const std::string trimmed = first == std::string::npos ? std::string() : Name.substr(first);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return "Введите имя шаблона.";
    std::error_code error;
    const bool exists =
        std::filesystem::exists(std::filesystem::u8path(Folder + Name + Extension), error);
    if (std::string refused = TemplateNameError(Name, exists); !refused.empty())
        return refused;
    // A probe file tells a folder that cannot be written (the program's own, usually).
    const std::filesystem::path probe =
        std::filesystem::u8path(Folder + ".write-test-" + std::to_string(::getpid()));
    // Opening creates the file, which fails in a read-only or absent folder. This test comes last,
    // so a refused name writes nothing, and the process id keeps two running programs from using
    // the same probe.
    std::ofstream out(probe);
    const bool writable = out.good() && (out << 'x').good();
    out.close();
    std::filesystem::remove(probe, error);
    if (!writable)
        return "Нет доступа на запись в папку:\n" + Folder;
    return {};
}

} // namespace glow
