#pragma once
// The small text files beside shipped templates ("Transitions.conf", "Names.dat", "Params.dat"):
// written on other systems in UTF-8 or in the Cyrillic single-byte code page, read here as UTF-8
// lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes as UTF-8: unchanged when they are valid UTF-8 (a leading byte-order mark dropped),
// else read as code page 1251.
std::string DecodeTemplateText(std::string_view bytes);
// The file's lines without their line ends ("\r\n" or "\n"); empty when it cannot be read.
std::vector<std::string> ReadTemplateTextLines(const std::string &fileName);
// The value of Key in [Section] of an INI file, names compared ignoring ASCII case; nothing when
// the file, the section or the key is missing.
std::optional<std::string> ReadIniValue(const std::string &fileName, std::string_view section,
                                        std::string_view key);
