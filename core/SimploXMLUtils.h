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
// surrounding character data; each run on either side of one is decoded on its own.
TTagList SplitTags(std::string_view XMLText);

// An element name: "<" -> "&lt;", then ">" -> "&gt;"; nothing else is escaped.
std::string EscapeXMLName(std::string_view name);
// A text: as a name, and a literal "&lt;" or "&gt;" gets an empty CDATA section after its "&"
// ("&<![CDATA[]]>lt;"), so that it reads back as it was. "&" is otherwise written as it is.
std::string EscapeXMLText(std::string_view text);
// "&lt;" -> "<", then "&gt;" -> ">"; no other entity is decoded.
std::string UnescapeXMLText(std::string_view text);
