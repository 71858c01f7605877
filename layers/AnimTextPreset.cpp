/*
 * Holds an animated-text preset, made of a begin and an end key frame, and turns it into the
 * key-frame XML that animates a text layer. Loading starts from cleared defaults and reads the
 * preset from project-file XML; saving writes the same element names back. The file versions catch
 * exceptions, log them and return false. For output, a table maps each stored value to the text it
 * sets, neutral key frames are placed beside the filled ones, and ApplyToLayer passes the finished
 * XML on.
 */
#include "layers/AnimTextPreset.h"

#include "layers/LayerAnimationText.h"
#include "layers/TextAnimationWrapper.h"
#include "core/ProjectFile.h"
#include "core/AppLog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>

namespace {

// More values than any preset dialog makes; a larger count is a damaged file.
constexpr int64_t maxValuesPerKeyFrame = 1000;

// The texts of one key frame's eleven values, minimum and maximum.
struct KeyFrameTexts {
    std::array<std::string, 3> position{"0", "0", "0"};
    std::array<std::string, 3> angles{"0", "0", "0"};
    // Empty until neutralTexts fills it from the layer's colour.
    std::array<std::string, 4> color;
    std::string scale = "1";
};

std::string fixed4(double value) { return FormatFixed(value, 4, 4); }

// One row per kind: which text it sets and how a bound becomes that text.
struct ValueKind {
    // Stored in saved presets as Idx, so renumbering a kind would change the meaning of existing
    // files.
    int32_t idx;
    std::string &(*target)(KeyFrameTexts &);
    std::string (*text)(int32_t bound);
};

// For example, a bound of 50 for kind 5 gives 50 / 100 * 8.4, written as 4.2000, and 150 for kind
// 15 gives a scale of 1.5000. Several kinds share one target: 1, 2 and 5 all set the first
// position text.
const ValueKind valueKinds[] = {
    // 1..4 push the character off one edge of the screen, whatever the bounds.
    {1, [](KeyFrameTexts &t) -> std::string & { return t.position[0]; },
     [](int32_t) -> std::string { return "-100000"; }},
    {2, [](KeyFrameTexts &t) -> std::string & { return t.position[0]; },
     [](int32_t) -> std::string { return "100000"; }},
    {3, [](KeyFrameTexts &t) -> std::string & { return t.position[1]; },
     [](int32_t) -> std::string { return "100000"; }},
    {4, [](KeyFrameTexts &t) -> std::string & { return t.position[1]; },
     [](int32_t) -> std::string { return "-100000"; }},
    {5, [](KeyFrameTexts &t) -> std::string & { return t.position[0]; },
     [](int32_t v) { return fixed4(v / 100.0 * 8.4); }},
    {6, [](KeyFrameTexts &t) -> std::string & { return t.position[1]; },
     [](int32_t v) { return fixed4(v / 100.0 * 5); }},
    {7, [](KeyFrameTexts &t) -> std::string & { return t.position[2]; },
     [](int32_t v) { return fixed4(v / 100.0 * 8.4); }},
    {8, [](KeyFrameTexts &t) -> std::string & { return t.angles[0]; },
     [](int32_t v) { return std::to_string(v); }},
    {9, [](KeyFrameTexts &t) -> std::string & { return t.angles[1]; },
     [](int32_t v) { return std::to_string(v); }},
    {10, [](KeyFrameTexts &t) -> std::string & { return t.angles[2]; },
     [](int32_t v) { return std::to_string(v); }},
    {11, [](KeyFrameTexts &t) -> std::string & { return t.color[0]; },
     [](int32_t v) { return fixed4(v / 255.0); }},
    {12, [](KeyFrameTexts &t) -> std::string & { return t.color[1]; },
     [](int32_t v) { return fixed4(v / 255.0); }},
    {13, [](KeyFrameTexts &t) -> std::string & { return t.color[2]; },
     [](int32_t v) { return fixed4(v / 255.0); }},
    // Opacity is divided by 255 although the dialogs enter it as a percentage.
    {14, [](KeyFrameTexts &t) -> std::string & { return t.color[3]; },
     [](int32_t v) { return fixed4(v / 255.0); }},
    {15, [](KeyFrameTexts &t) -> std::string & { return t.scale; },
     [](int32_t v) { return fixed4(v / 100.0); }},
};

const ValueKind *findKind(int32_t idx) {
    for (const ValueKind &kind : valueKinds)
        if (kind.idx == idx)
            return &kind;
    return nullptr;
}

// The state of a character at rest: no offset, no rotation, scale 1, the given colour and full
// opacity.
KeyFrameTexts neutralTexts(const TVector3 &color) {
    KeyFrameTexts t;
    t.color = {FormatFixed(color.x, 4, 2), FormatFixed(color.y, 4, 2), FormatFixed(color.z, 4, 2),
               "1"};
    return t;
}

std::string joined(const KeyFrameTexts &t) {
    auto list = [](const auto &texts) {
        std::string text;
        for (const std::string &part : texts)
            text += (text.empty() ? "" : " ") + part;
        return text;
    };
    return "<Position>" + list(t.position) + "</Position>\r\n<Angles>" + list(t.angles) +
           "</Angles>\r\n<Color>" + list(t.color) + "</Color>\r\n<Scale>" + t.scale +
           "</Scale>\r\n";
}

// Minimum and maximum both start neutral, so whatever no value touches is equal in the two and
// does not vary. Kind 8 with Min -90 and Max 90 gives the angles "-90 0 0" and "90 0 0".
std::string keyFrameXML(const TAnimTextKeyFrame &source, int index, double time,
                        const TVector3 &color) {
    KeyFrameTexts minimum = neutralTexts(color), maximum = minimum;
    for (const TAnimTextMinMax &value : source.Values) {
        const ValueKind *kind = findKind(value.Idx);
        // An unknown kind is skipped and leaves the other values in force.
        if (kind == nullptr)
            continue;
        // Where two values set the same text, the later one in the list wins.
        kind->target(minimum) = kind->text(value.Min);
        kind->target(maximum) = kind->text(value.Max);
    }
    const std::string n = std::to_string(index);
    // Times keep two significant digits, so 0.125 is written as 0.1300.
    return "<N" + n + ">\r\n<Time>" + FormatFixed(time, 2, 4) + "</Time>\r\n<MinValue>\r\n" +
           joined(minimum) + "</MinValue>\r\n<MaxValue>\r\n" + joined(maximum) +
           "</MaxValue>\r\n</N" + n + ">\r\n";
}

// Reads in 64 bits and keeps the current value when the number does not fit into 32, instead of
// cutting it down to an unrelated one.
int32_t readInt32(const TProjectFile &file, TElementDocXML *element, const std::string &tag,
                  int32_t current) {
    const int64_t value = file.ReadInteger(element, tag, current);
    return value < INT32_MIN || value > INT32_MAX ? current : static_cast<int32_t>(value);
}

void loadKeyFrame(TProjectFile &file, TElementDocXML *element, TAnimTextKeyFrame &keyFrame) {
    keyFrame.Time = static_cast<float>(file.ReadDouble(element, "Time", keyFrame.Time));
    const int64_t count =
        file.ReadInteger(element, "Count", static_cast<int64_t>(keyFrame.Values.size()));
    // Checked before the resize, so that a damaged count cannot request a huge allocation.
    // LoadFromFile catches the exception; a direct caller of LoadFromXML receives it.
    if (count < 0 || count > maxValuesPerKeyFrame)
        throw std::runtime_error("the key frame holds " + std::to_string(count) + " values");
    keyFrame.Values.resize(static_cast<size_t>(count));
    // Values are numbered from 0 in the element names (Idx0, Min0, Max0, Idx1), and saveKeyFrame
    // has to use the same scheme.
    for (size_t j = 0; j < keyFrame.Values.size(); ++j) {
        TAnimTextMinMax &v = keyFrame.Values[j];
        const std::string n = std::to_string(j);
        v.Idx = readInt32(file, element, "Idx" + n, v.Idx);
        v.Min = readInt32(file, element, "Min" + n, v.Min);
        v.Max = readInt32(file, element, "Max" + n, v.Max);
    }
}

void saveKeyFrame(TProjectFile &file, TElementDocXML *parent, const std::string &name,
                  const TAnimTextKeyFrame &keyFrame) {
    TElementDocXML *element = file.AddElementXML(name, parent);
    file.WriteDouble(element, "Time", keyFrame.Time);
    file.WriteInteger(element, "Count", static_cast<int64_t>(keyFrame.Values.size()));
    for (size_t j = 0; j < keyFrame.Values.size(); ++j) {
        const std::string n = std::to_string(j);
        file.WriteInteger(element, "Idx" + n, keyFrame.Values[j].Idx);
        file.WriteInteger(element, "Min" + n, keyFrame.Values[j].Min);
        file.WriteInteger(element, "Max" + n, keyFrame.Values[j].Max);
    }
}

} // namespace

// Rounds to the significant digits first and then prints a fixed number of decimals. With 4 and 4,
// 12.3456 becomes 12.35 and is written as 12.3500. Values too large for the significant digits
// switch to scientific form: 12346 gives 1.235E+04.
std::string FormatFixed(double aValue, int significantDigits, int decimals) {
    // Infinity and NaN are written as zero.
    if (!std::isfinite(aValue))
        aValue = 0;
    std::array<char, 64> buffer{};
    char *const end = buffer.data() + buffer.size();
    // Zero needs its own path because its logarithm is not finite.
    if (aValue == 0) {
        const auto r = std::to_chars(buffer.data(), end, 0.0, std::chars_format::fixed, decimals);
        return std::string(buffer.data(), r.ptr);
    }
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(aValue))));
    // Moves the last significant digit to the units place: 12.3456 has exponent 1, so with 4
    // digits the scale is 100 and 1234.56 rounds to 1235.
    const double scale = std::pow(10.0, significantDigits - 1 - exponent);
    // Halves away from zero, as the decimal conversion of the format rounds.
    const double rounded = std::round(aValue * scale) / scale;
    // Taken again because rounding can carry into a new digit: 9999.6 has exponent 3, but rounds
    // to 10000 with exponent 4 and is written as 1.000E+04.
    const int roundedExponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    if (roundedExponent >= significantDigits) {
        auto r = std::to_chars(buffer.data(), end, rounded, std::chars_format::scientific,
                               significantDigits - 1);
        std::string text(buffer.data(), r.ptr);
        std::replace(text.begin(), text.end(), 'e', 'E');
        return text;
    }
    auto r = std::to_chars(buffer.data(), end, rounded, std::chars_format::fixed, decimals);
    std::string text(buffer.data(), r.ptr);
    // Only a text made up entirely of zeros loses its sign: -0.00001 with four decimals becomes
    // 0.0000, while -0.5000 stays as it is.
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
        text.erase(0, 1); // no "-0.0000"
    return text;
}

void TAnimTextKeyFrame::Clear() {
    Time = 0.1f;
    Values.clear();
}

bool TAnimTextKeyFrame::ContainsIndex(int32_t kind) const {
    return std::any_of(Values.begin(), Values.end(),
                       [kind](const TAnimTextMinMax &v) { return v.Idx == kind; });
}

void TAnimTextPreset::Clear() {
    FileNamePreset.clear();
    SymbolUpdate = SymbolUpdateSimple;
    NumSymbols = 1;
    PercentIntersections = 100;
    AnimTextKeyFrameBegin.Clear();
    AnimTextKeyFrameEnd.Clear();
}

// A null source leaves the preset at its defaults.
void TAnimTextPreset::Assign(const TAnimTextPreset *source) {
    Clear();
    if (source != nullptr)
        *this = *source;
}

void TAnimTextPreset::LoadFromXML(TProjectFile &file, TElementDocXML *element) {
    Clear();
    // Without an element the file's root is itself taken as the preset; otherwise the preset is
    // looked up by name inside the element. If there is none, the cleared defaults remain.
    TElementDocXML *root =
        element == nullptr ? file.GetRoot() : file.GetElementXML("AnimTextPreset", element);
    if (root == nullptr)
        return;
    FileNamePreset = file.ReadString(root, "Preset", "");
    const int32_t order = readInt32(file, root, "SU", SymbolUpdate);
    SymbolUpdate = static_cast<::SymbolUpdate>(order);
    NumSymbols = readInt32(file, root, "NS", NumSymbols);
    PercentIntersections = static_cast<float>(file.ReadDouble(root, "PI", PercentIntersections));
    // Elements beyond the second are dropped unread: reading them would change nothing.
    const int64_t count = file.ReadInteger(root, "KFCount", 2);
    TAnimTextKeyFrame *const keyFrames[] = {&AnimTextKeyFrameBegin, &AnimTextKeyFrameEnd};
    // A count of 1 reads only the begin key frame, and zero or less reads neither. The names in
    // the file start at 1, the array at 0.
    for (int64_t i = 0; i < std::min<int64_t>(count, 2); ++i) {
        TElementDocXML *k = file.GetElementXML("KeyFrame" + std::to_string(i + 1), root);
        // A missing element leaves its key frame cleared.
        if (k != nullptr)
            loadKeyFrame(file, k, *keyFrames[i]);
    }
}

void TAnimTextPreset::SaveToXML(TProjectFile &file, TElementDocXML *element) const {
    TElementDocXML *root = file.AddElementXML("AnimTextPreset", element);
    file.WriteString(root, "Preset", FileNamePreset);
    file.WriteInteger(root, "SU", SymbolUpdate);
    file.WriteInteger(root, "NS", NumSymbols);
    file.WriteDouble(root, "PI", PercentIntersections);
    // Both key frames are written even when empty, so the count is fixed.
    file.WriteInteger(root, "KFCount", 2);
    saveKeyFrame(file, root, "KeyFrame1", AnimTextKeyFrameBegin);
    saveKeyFrame(file, root, "KeyFrame2", AnimTextKeyFrameEnd);
}

// A missing file leaves the defaults. If reading fails part way, the members keep what had been
// read up to then.
bool TAnimTextPreset::LoadFromFile(const std::string &fileName) {
    Clear();
    std::error_code error;
    // With the error code this overload does not throw, and a failed check is treated like a
    // missing file.
    if (!std::filesystem::exists(fileName, error)) {
        AppLog().LogW("The animated-text preset " + fileName + " does not exist.");
        return false;
    }
    try {
        TProjectFile file;
        file.SetFileName(fileName);
        file.OpenFile(true);
        LoadFromXML(file, nullptr);
        file.CloseFile();
    } catch (const std::exception &e) {
        AppLog().LogW("The animated-text preset " + fileName + " could not be read: " + e.what());
        return false;
    }
    return true;
}

bool TAnimTextPreset::SaveToFile(const std::string &fileName) const {
    try {
        TProjectFile file;
        file.SetFileName(fileName);
        file.OpenFile(false);
        SaveToXML(file, nullptr);
        file.FlushXML();
        file.CloseFile();
    } catch (const std::exception &e) {
        AppLog().LogW("The animated-text preset " + fileName +
                      " could not be written: " + e.what());
        return false;
    }
    return true;
}

// Key-frame times are fractions of the whole animation. With both frames filled and both times
// 0.1, the rows lie at 0, 0.1, 0.9 and 1: the text moves from the begin values to neutral, rests,
// then moves to the end values. The rows stay in order only while the two times add up to no more
// than 1.
std::string TAnimTextPreset::KeyFrameXML(const TVector3 &color) const {
    // Holds no values, so its rows come out as the plain neutral texts.
    const TAnimTextKeyFrame neutral;
    const TAnimTextKeyFrame &begin = AnimTextKeyFrameBegin, &end = AnimTextKeyFrameEnd;
    struct Row {
        const TAnimTextKeyFrame *source;
        double time;
    };
    std::vector<Row> rows;
    if (!begin.IsEmpty() && !end.IsEmpty())
        rows = {{&begin, 0}, {&neutral, begin.Time}, {&neutral, 1 - end.Time}, {&end, 1}};
    else if (!begin.IsEmpty())
        rows = {{&begin, 0}, {&neutral, begin.Time}};
    else if (!end.IsEmpty())
        rows = {{&neutral, 0}, {&neutral, 1 - end.Time}, {&end, 1}};
    else
        rows = {{&neutral, 0}, {&neutral, 1}};
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<KeyFrames>\r\n";
    // The row number becomes the element name, from N0 upwards.
    for (size_t i = 0; i < rows.size(); ++i)
        xml += keyFrameXML(*rows[i].source, static_cast<int>(i), rows[i].time, color);
    return xml + "</KeyFrames>\r\n";
}

// The layer's own colour goes into the neutral texts, so colour channels the preset does not set
// keep it.
void TAnimTextPreset::ApplyToLayer(TLayerAnimationText *layer) const {
    if (layer == nullptr)
        return;
    TextAnimationReadFromString(layer->mID, KeyFrameXML(layer->mColor), nullptr);
}

// With only a begin frame, the last row of KeyFrameXML lies at its Time and not at 1, so the time
// is held there. From 10 to 20 with Time 0.1, times past 11 return 11. In the other cases the rows
// reach 1 and the time passes through unchanged.
float TAnimTextPreset::GetFixAnimationTime(float aTime, float aBeginTime, float aEndTime) const {
    if (AnimTextKeyFrameBegin.IsEmpty() || !AnimTextKeyFrameEnd.IsEmpty())
        return aTime;
    return std::min(aTime, aBeginTime + (aEndTime - aBeginTime) * AnimTextKeyFrameBegin.Time);
}
