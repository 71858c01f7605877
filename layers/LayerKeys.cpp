/*
 * Keeps layer descriptions intact while they travel as strings inside other XML. Markup is swapped
 * for private escapes and back by plain text replacement. Typed values go through a second pair of
 * functions, before the key is escaped and after it is unescaped, so that text which merely looks
 * like an escape survives. A separate conversion turns stored colour numbers into opaque pixels.
 */
#include "layers/LayerKeys.h"

#include <array>
#include <initializer_list>

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty search text would be found at every position without end.
    if (from.empty())
        return text;
    // The search goes on behind the inserted text, so a replacement may contain what it replaces:
    // "a" to "aa" turns "ba" into "baa" and stops.
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

std::string EscapeKeyXML(std::string xml) {
    xml = ReplaceAll(std::move(xml), "<", "**ot**");
    xml = ReplaceAll(std::move(xml), ">", "**ct**");
    xml = ReplaceAll(std::move(xml), "&gt;", "&gmpt;");
    return ReplaceAll(std::move(xml), "&lt;", "&lmpt;");
}

std::string UnescapeTextKeyXML(std::string key) {
    key = ReplaceAll(std::move(key), "**ot**", "<");
    key = ReplaceAll(std::move(key), "**ct**", ">");
    key = ReplaceAll(std::move(key), "&gmpt;", "&gt;");
    return ReplaceAll(std::move(key), "&lmpt;", "&lt;");
}

// The order decides overlapping escapes: "**ot**ct**" gives "**ot>" here, but "<ct**" in
// UnescapeTextKeyXML.
std::string UnescapeImageKeyXML(std::string key) {
    key = ReplaceAll(std::move(key), "&lmpt;", "&lt;");
    key = ReplaceAll(std::move(key), "&gmpt;", "&gt;");
    key = ReplaceAll(std::move(key), "**ct**", ">");
    return ReplaceAll(std::move(key), "**ot**", "<");
}

namespace {

constexpr std::string_view kAmp = "&amp;";

bool startsAnyOf(std::string_view text, std::initializer_list<std::string_view> heads) {
    for (const std::string_view head : heads)
        if (text.starts_with(head))
            return true;
    return false;
}

} // namespace

std::string ProtectKeyEscapes(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string_view rest = value.substr(i);
        // For example "&lt;" becomes "&amp;lt;" and "**ot**" becomes "*&amp;*ot**", neither of
        // which the unescape functions recognise.
        if (startsAnyOf(rest, {"&amp;", "&lmpt;", "&gmpt;", "&lt;", "&gt;"})) {
            out += kAmp;
        } else if (startsAnyOf(rest, {"**ot**", "**ct**"})) {
            out += '*';
            out += kAmp;
            out += '*';
            // Both asterisks are already written; without this step the second would be copied
            // again.
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string RestoreKeyEscapes(std::string_view value) {
    if (value.find(kAmp) == std::string_view::npos)
        return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string_view rest = value.substr(i);
        if (rest.starts_with(kAmp)) {
            const std::string_view after = rest.substr(kAmp.size());
            // Before an asterisk the "&amp;" was only a separator and vanishes; before the rest of
            // an entity it stands for "&". Elsewhere it is copied unchanged.
            if (after.starts_with('*')) {
                i += kAmp.size() - 1; // the "*" follows as it is
                continue;
            }
            if (startsAnyOf(after, {"amp;", "lmpt;", "gmpt;", "lt;", "gt;"})) {
                out += '&';
                i += kAmp.size() - 1;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

TColor32 Color32FromTColor(int32_t color) {
    // System colours of a light desktop theme, by their index (the low byte of the value).
    static constexpr std::array<TColor32, 31> systemColours = {
        0xFFC8C8C8, 0xFF3A6EA5, 0xFF0A246A, 0xFF808080, 0xFFF0F0F0, 0xFFFFFFFF, 0xFF000000,
        0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFD4D0C8, 0xFFD4D0C8, 0xFF808080, 0xFF316AC5,
        0xFFFFFFFF, 0xFFF0F0F0, 0xFFA0A0A0, 0xFF6D6D6D, 0xFF000000, 0xFF434E54, 0xFFFFFFFF,
        0xFF404040, 0xFFE3E3E3, 0xFF000000, 0xFFFFFFE1, 0xFFB5B5B5, 0xFF0066CC, 0xFF99B4D1,
        0xFFBFCDDB, 0xFF3399FF, 0xFFF0F0F0,
    };
    if (color < 0) {
        // 0x8000000F, for example, gives entry 15, 0xFFF0F0F0. An index past the table gives
        // opaque black.
        uint32_t index = static_cast<uint32_t>(color) & 0xFF;
        return index < systemColours.size() ? systemColours[index] : 0xFF000000;
    }
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is
    // ignored.
    uint32_t c = static_cast<uint32_t>(color);
    return Color32(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
