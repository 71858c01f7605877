/*
 * Turns the bytes of a text file into UTF-8, then splits them into lines or looks up one INI
 * value. Decoding happens on the whole content before any splitting, so a single invalid sequence
 * makes the entire file read as code page 1251. The INI lookup works on the decoded lines and
 * rereads the file on each call. Nothing is kept between calls, and a file that cannot be opened
 * gives the same result as an empty one.
 */
#include "editor/storyboard/CatalogTextFiles.h"
#include "core/ZelUtils.h"

#include <QFile>

#include <array>
#include <cstdint>

namespace {

// Code page 1251 above 0x7F as Unicode code points (0 where the code page has no character).
constexpr std::array<char16_t, 64> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char16_t cp1251ToUnicode(unsigned char c) {
    if (c < 0x80)
        return c;
    // 0xC0 gives U+0410 and 0xFF gives U+044F; the table below covers just 0x80 to 0xBF, so this
    // test must come first.
    if (c >= 0xC0)
        return char16_t(0x0410 + (c - 0xC0)); // А..я in alphabet order
    return Cp1251High[c - 0x80];
}

// Three bytes are enough here: every code point passed in comes from a char16_t. U+0410 becomes D0
// 90.
void appendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        // Lead bytes C0 and C1 would encode ASCII in two bytes and are refused. The last test
        // catches a sequence cut off by the end: a final D0 has one byte left and needs one more,
        // so 1 <= 1 fails it.
        if (extra < 0 || (extra == 1 && c < 0xC2) || s.size() - i <= size_t(extra))
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + size_t(k)]) & 0xC0) != 0x80)
                return false;
        i += size_t(extra) + 1;
    }
    return true;
}

} // namespace

std::string DecodeTemplateText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    // A zero code point is skipped, which drops byte 0x98 and also any NUL byte.
    for (const char c : bytes)
        if (const char16_t cp = cp1251ToUnicode(static_cast<unsigned char>(c)))
            appendUtf8(out, cp);
    return out;
}

std::vector<std::string> ReadTemplateTextLines(const std::string &fileName) {
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const std::string text =
        DecodeTemplateText(std::string_view(bytes.constData(), size_t(bytes.size())));
    std::vector<std::string> lines;
    size_t start = 0;
    // Blank lines inside the text are kept, but a final line end adds none: "a\n\nb\n" gives "a",
    // "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> ReadIniValue(const std::string &fileName, std::string_view section,
                                        std::string_view key) {
    bool inSection = false;
    for (const std::string &raw : ReadTemplateTextLines(fileName)) {
        const std::string line = Trimmed(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Each header sets the flag anew, so a section that appears twice is searched in both
            // places and the first matching key wins.
            inSection = SameText(Trimmed(line.substr(1, line.size() - 2)), section);
            continue;
        }
        const size_t eq = line.find('=');
        // The split is at the first '=', so "Key=a=b" yields "a=b".
        if (inSection && eq != std::string_view::npos && SameText(Trimmed(line.substr(0, eq)), key))
            return std::string(Trimmed(line.substr(eq + 1)));
    }
    return std::nullopt;
}
