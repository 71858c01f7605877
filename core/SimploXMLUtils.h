#pragma once
// The tag splitter behind TSimploXML: turns a text into tag and character-data tokens.

#include <string>
#include <string_view>
#include <vector>

struct TTagRecord {
    bool IsTag = false; // what stood between "<" and ">"; false for character data
    std::string Text;
};

using TTagList = std::vector<TTagRecord>;

// Splits XMLText (UTF-8) into kept tokens: blank tokens and tokens beginning "?xml" are
// dropped, "&lt;" and "&gt;" are turned back into "<" and ">". CDATA sections join the
// surrounding character data.
TTagList SplitTags(std::string_view XMLText);

// "<" -> "&lt;", then ">" -> "&gt;"; nothing else is escaped.
std::string EscapeXMLText(std::string_view text);
// "&lt;" -> "<", then "&gt;" -> ">"; no other entity is decoded.
std::string UnescapeXMLText(std::string_view text);
