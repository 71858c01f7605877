#pragma once
// The key frames of an animated text as a small XML document.

#include "kinetra/TextAnimation.h"

#include <boost/property_tree/ptree.hpp>

#include <optional>
#include <string>

namespace IO {

// The document object: a property tree loaded from, or saved to, text.
class BoostXmlFile {
public:
    boost::property_tree::ptree tree;

    // False when the text is not well-formed XML.
    bool loadFromString(const std::string &text);
    std::string saveToString() const;
};

} // namespace IO

namespace kinetra {

// Element names from member names: "m_" and every "_" or "*" dropped, the first character
// and each one after a dropped "_" or "*" upper-cased ("_min_value" gives "MinValue").
std::string elementName(const std::string &member);

// General notation with 10 significant digits, "." as the decimal point.
std::string formatGeneral(double value);
// To three decimals, halves away from zero.
double roundToThousandths(double value);

// The document of the first character's key frames; the declaration alone without one.
std::string writeKeyFrames(const TextAnimation &animation);
// Replaces every character's key-frame times and bounds and draws new values.
// False, with nothing changed, for text that is not a key-frame document.
bool readKeyFrames(TextAnimation &animation, const std::string &xml);

bool readKeyFramesFromFile(TextAnimation &animation, const std::string &path);
// Written to a temporary name and renamed over the file; false when that fails.
bool writeKeyFramesToFile(const TextAnimation &animation, const std::string &path);

} // namespace kinetra
