#include "core/SimploXMLUtils.h"

namespace {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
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
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    }
    return true;
}

bool startsWithCData(std::string_view text, size_t at) {
    static constexpr std::string_view opener = "<![CDATA[";
    if (text.size() - at < opener.size())
        return false;
    for (size_t i = 0; i < opener.size(); ++i) {
        char c = text[at + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != opener[i])
            return false;
    }
    return true;
}

void keepToken(TTagList &tokens, bool isTag, std::string &gathered) {
    if (!isBlankToken(gathered) && gathered.compare(0, 4, "?xml") != 0)
        tokens.push_back({isTag, UnescapeXMLText(gathered)});
    gathered.clear();
}

} // namespace

std::string EscapeXMLText(std::string_view text) {
    if (text.find_first_of("<>") == std::string_view::npos)
        return std::string(text);
    return replaceAll(replaceAll(text, "<", "&lt;"), ">", "&gt;");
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
    std::string gathered;
    bool insideTag = false;
    size_t i = 0;
    while (i < XMLText.size()) {
        const char c = XMLText[i];
        if (insideTag) {
            if (c == '>') {
                keepToken(tokens, true, gathered);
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
            const size_t closer = XMLText.find(cdataCloser, dataStart);
            if (closer != std::string_view::npos) {
                gathered.append(XMLText.substr(dataStart, closer - dataStart));
                i = closer + cdataCloser.size();
            } else {
                i += 2; // an unclosed section: "<!" is dropped, "[CDATA[..." stays as data
            }
            continue;
        }
        keepToken(tokens, false, gathered);
        insideTag = true;
        ++i;
    }
    return tokens;
}
