/*
 * Cuts an XML text into tag and character-data tokens in one pass, and holds the escaping that
 * goes with it. SplitTags gathers raw characters, decodes each run with UnescapeXMLText and hands
 * finished tokens to keepToken, which filters them and empties both buffers for the next one.
 * EscapeXMLText is the counterpart on the writing side: it relies on SplitTags decoding the runs
 * around a CDATA section separately.
 */
#include "core/SimploXMLUtils.h"

namespace {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    // The search resumes behind each match in the source, so inserted text is not scanned again.
    // from must not be empty, or start would stop advancing.
    for (size_t found = text.find(from); found != std::string_view::npos;
         found = text.find(from, start)) {
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

bool isBlankToken(std::string_view text) {
    for (char c : text) {
        // Without the cast, UTF-8 bytes from 0x80 up could be negative as char and count as blank.
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    }
    return true;
}

bool startsWithCData(std::string_view text, size_t at) {
    static constexpr std::string_view opener = "<![CDATA[";
    // at must not exceed text.size(), or the unsigned subtraction wraps round.
    if (text.size() - at < opener.size())
        return false;
    for (size_t i = 0; i < opener.size(); ++i) {
        // The input letter is upper-cased before the comparison, so "<![cdata[" opens a section
        // too.
        char c = text[at + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != opener[i])
            return false;
    }
    return true;
}

// Each run of character data is decoded on its own, so an escape split by a CDATA section
// stays as typed: the writer splits a literal "&lt;" that way.
void keepToken(TTagList &tokens, bool isTag, std::string &decoded, std::string &gathered) {
    decoded += UnescapeXMLText(gathered);
    if (!isBlankToken(decoded) && decoded.compare(0, 4, "?xml") != 0)
        tokens.push_back({isTag, std::move(decoded)});
    decoded.clear();
    gathered.clear();
}

constexpr std::string_view literalEscapeBreak = "<![CDATA[]]>";

bool startsLiteralEscape(std::string_view text, size_t at) {
    const std::string_view rest = text.substr(at + 1);
    return rest.starts_with("lt;") || rest.starts_with("gt;");
}

} // namespace

std::string EscapeXMLName(std::string_view name) {
    if (name.find_first_of("<>") == std::string_view::npos)
        return std::string(name);
    // The order is harmless: "&lt;" brings in no ">" for the second pass to escape again.
    return replaceAll(replaceAll(name, "<", "&lt;"), ">", "&gt;");
}

std::string EscapeXMLText(std::string_view text) {
    if (text.find_first_of("<>&") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
            if (c == '&' && startsLiteralEscape(text, i))
                out += literalEscapeBreak;
        }
    }
    return out;
}

std::string UnescapeXMLText(std::string_view text) {
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    return replaceAll(replaceAll(text, "&lt;", "<"), "&gt;", ">");
}

TTagList SplitTags(std::string_view XMLText) {
    static constexpr std::string_view cdataOpener = "<![CDATA[";
    static constexpr std::string_view cdataCloser = "]]>";
    TTagList tokens;
    std::string gathered, decoded;
    bool insideTag = false;
    size_t i = 0;
    while (i < XMLText.size()) {
        const char c = XMLText[i];
        if (insideTag) {
            if (c == '>') {
                keepToken(tokens, true, decoded, gathered);
                insideTag = false;
            } else {
                gathered += c;
            }
            ++i;
            continue;
        }
        if (c != '<') {
            gathered += c;
            ++i;
            continue;
        }
        if (startsWithCData(XMLText, i)) {
            const size_t dataStart = i + cdataOpener.size();
            // Searching from dataStart lets the empty section "<![CDATA[]]>" close at once.
            const size_t closer = XMLText.find(cdataCloser, dataStart);
            if (closer != std::string_view::npos) {
                // For "&<![CDATA[]]>lt;" this decodes "&" alone and the later "lt;" alone, so the
                // token reads "&lt;" and not "<".
                decoded += UnescapeXMLText(gathered);
                decoded += UnescapeXMLText(XMLText.substr(dataStart, closer - dataStart));
                gathered.clear();
                i = closer + cdataCloser.size();
            } else {
                i += 2; // an unclosed section: "<!" is dropped, "[CDATA[..." stays as data
            }
            continue;
        }
        keepToken(tokens, false, decoded, gathered);
        insideTag = true;
        ++i;
    }
    return tokens;
}
