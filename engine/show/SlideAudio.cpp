/*
 * Turns the sound settings of a slide into the project text and back. fieldsOf gives the one list
 * of values that both SaveToString and LoadFromString walk, and the type of each slot picks the
 * writeValue or readValue that handles it. The text has no way to escape its separator, so names
 * are checked in the setters, before saving and after loading. Loading starts from Clear, and a
 * value that cannot be read keeps what Clear gave it.
 */
#include "engine/show/SlideAudio.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

constexpr std::string_view separator = "***";
constexpr size_t valueCount = 20;
// Older projects stop after the start settings.
constexpr size_t olderValueCount = 14;

// The stored values in their stored order.
template <class Audio> auto fieldsOf(Audio &a) {
    // The pointers take over the constness of the audio object, so one list serves the const save
    // and the writing load.
    constexpr bool isConst = std::is_const_v<Audio>;
    using Text = std::conditional_t<isConst, const std::string, std::string>;
    using Wide = std::conditional_t<isConst, const int64_t, int64_t>;
    using Number = std::conditional_t<isConst, const int32_t, int32_t>;
    using Flag = std::conditional_t<isConst, const bool, bool>;
    using Slot = std::variant<Text *, Wide *, Number *, Flag *>;
    auto &slide = a.SlideTrack;
    auto &transition = a.TransitionTrack;
    // This order is the stored format. The first olderValueCount entries must keep their places
    // for older texts, so the later mutes of the tracks stand at the end and not beside their
    // tracks.
    return std::array<Slot, valueCount>{
        &slide.FileName,
        &slide.CutBegin,
        &slide.CutEnd,
        &slide.FaderIn,
        &slide.FaderOut,
        &slide.VolumeTrack,
        &transition.FileName,
        &transition.CutBegin,
        &transition.CutEnd,
        &transition.FaderIn,
        &transition.FaderOut,
        &transition.VolumeTrack,
        &a.SlideTrackStartType,
        &a.SlideTrackStartTime,
        &a.MusicVolume,
        &a.RecordsVolume,
        &a.MusicMute,
        &a.RecordsMute,
        &slide.Mute,
        &transition.Mute,
    };
}

// A decimal 32-bit number, nothing else.
bool parseNumber(std::string_view text, int32_t &value) {
    // std::from_chars does not accept a leading plus sign, so it is taken off here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // "12ms" stops before the end and "2147483648" is out of range; both are refused and value
    // keeps what it had.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    value = parsed;
    return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // std::tolower is undefined for negative values, which a plain char above 127 can be,
        // hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

void readValue(std::string_view text, std::string *field) { *field = std::string(text); }

void readValue(std::string_view text, int64_t *field) {
    int32_t value;
    if (parseNumber(text, value))
        *field = value;
}

void readValue(std::string_view text, int32_t *field) { parseNumber(text, *field); }

// Numbers are tried first, and each one but 0 means true, so -1 and 1 read alike. A text that is
// neither a number nor one of the two words leaves the field alone.
void readValue(std::string_view text, bool *field) {
    int32_t number;
    if (parseNumber(text, number))
        *field = number != 0;
    else if (equalsIgnoringCase(text, "True"))
        *field = true;
    else if (equalsIgnoringCase(text, "False"))
        *field = false;
}

std::string writeValue(const std::string *field) { return *field; }
std::string writeValue(const int64_t *field) { return std::to_string(*field); }
std::string writeValue(const int32_t *field) { return std::to_string(*field); }
std::string writeValue(const bool *field) { return *field ? "-1" : "0"; }

// Every "***" becomes a line break; lines end at CR, LF or CR LF, and a final break adds no
// empty line.
std::vector<std::string_view> splitLines(std::string_view text, std::string &buffer) {
    // The returned views point into buffer, which is why the caller owns it: it must outlive them
    // and stay unchanged.
    buffer.clear();
    for (size_t i = 0; i < text.size();) {
        // Matches from the left, so "a****b" gives "a" and "*b": the extra star moves to the next
        // value.
        if (text.substr(i, separator.size()) == separator) {
            buffer += '\n';
            i += separator.size();
        } else {
            buffer += text[i++];
        }
    }
    std::vector<std::string_view> lines;
    const std::string_view all = buffer;
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] != '\r' && all[i] != '\n')
            continue;
        // Empty lines are kept, because a value is known only by its position; an empty file name
        // must still take its place.
        lines.push_back(all.substr(start, i - start));
        if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < all.size())
        lines.push_back(all.substr(start));
    return lines;
}

} // namespace

void TSlideAudio::Clear() {
    SlideTrackStartType = 0;
    SlideTrackStartTime = 0;
    SlideTrack.Clear();
    TransitionTrack.Clear();
    MusicVolume = 100;
    RecordsVolume = 100;
    MusicMute = false;
    RecordsMute = false;
}

void TSlideAudio::CheckSoundFileName(const std::string &FileName) {
    // A trailing "*" would join the separator after it and move into the next value.
    if (FileName.find(separator) == std::string::npos &&
        FileName.find_first_of("\r\n") == std::string::npos &&
        (FileName.empty() || FileName.back() != '*'))
        return;
    throw std::invalid_argument("The sound file \"" + FileName +
                                "\" cannot be used: its name contains \"***\" or a line break, "
                                "or ends with \"*\". Rename the file and choose it again.");
}

void TSlideAudio::SetSlideTrackFileName(const std::string &FileName) {
    // The check throws before the assignment, so a refused name leaves the old one in place.
    CheckSoundFileName(FileName);
    SlideTrack.FileName = FileName;
}

void TSlideAudio::SetTransitionTrackFileName(const std::string &FileName) {
    CheckSoundFileName(FileName);
    TransitionTrack.FileName = FileName;
}

std::string TSlideAudio::SaveToString() const {
    // A name that slipped past the setters would shift every later value when read back.
    CheckSoundFileName(SlideTrack.FileName);
    CheckSoundFileName(TransitionTrack.FileName);
    std::string text;
    for (const auto &field : fieldsOf(*this)) {
        text += std::visit([](const auto *value) { return writeValue(value); }, field);
        text += separator;
    }
    return text;
}

void TSlideAudio::LoadFromString(const std::string &Str) {
    Clear();
    if (Str.empty())
        return;
    std::string buffer;
    const std::vector<std::string_view> lines = splitLines(Str, buffer);
    if (lines.size() < olderValueCount)
        return;
    // Anything between the two lengths counts as the older form: of 17 lines the first 14 are
    // read, and of 25 the first 20.
    const size_t count = lines.size() >= valueCount ? valueCount : olderValueCount;
    const auto fields = fieldsOf(*this);
    for (size_t i = 0; i < count; ++i)
        std::visit([&](auto *value) { readValue(lines[i], value); }, fields[i]);
    // What is read must be writable again: a name that ended in "*" before a line break loses
    // the stray stars (no file name the setters accept ends with one).
    for (TBassTrack *track : {&SlideTrack, &TransitionTrack}) {
        std::string &name = track->FileName;
        // For an empty name or one of stars only, find_last_not_of gives npos, and npos + 1 wraps
        // to 0, so the whole name is erased.
        name.erase(name.find_last_not_of('*') + 1);
        try {
            CheckSoundFileName(name);
        } catch (const std::invalid_argument &) {
            // A name that is still refused is emptied instead of failing the load, so the other
            // settings survive.
            name.clear();
        }
    }
}

void TSlideAudio::Assign(const TSlideAudio *SlideAudio) {
    if (SlideAudio == nullptr) {
        Clear();
        return;
    }
    // The text is complete before LoadFromString clears anything, so assigning an object to itself
    // works, and a name refused by SaveToString throws with this object unchanged.
    LoadFromString(SlideAudio->SaveToString());
}
