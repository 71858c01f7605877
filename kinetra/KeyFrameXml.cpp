/*
 * Turns the key frames of an animated text into a small XML document and back, as a string or as a
 * file. Writing fills a property tree from the first character; reading checks the nesting depth,
 * parses, gathers the frames in a scratch list and only then hands them to the characters, so
 * refused text changes nothing. Both directions share elementName and one table of symbol members.
 * Drawn values are not stored: a successful read draws new ones.
 */
#include "kinetra/KeyFrameXml.h"

#include <boost/property_tree/xml_parser.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace IO {

bool BoostXmlFile::loadFromString(const std::string &text) {
    std::istringstream stream(text);
    try {
        boost::property_tree::read_xml(stream, tree);
    } catch (const boost::property_tree::ptree_error &) {
        return false;
    }
    return true;
}

std::string BoostXmlFile::saveToString() const {
    std::ostringstream stream;
    // An indent count of 0 also turns line breaks off.
    boost::property_tree::write_xml(
        stream, tree, boost::property_tree::xml_writer_settings<std::string>(' ', 0, "utf-8"));
    return stream.str();
}

} // namespace IO

namespace kinetra {
namespace {

using boost::property_tree::ptree;

// Key frames, a key frame, a bound and its members: four levels; the rest is headroom.
constexpr int maxKeyFrameDepth = 16;

// Where the tag that opens at text[at] ends, skipping quoted attribute values.
size_t tagEnd(std::string_view text, size_t at) {
    // Holds the quote character that opened the current attribute value, or 0 outside one, so the
    // ">" in b="1>2" does not end the tag.
    char quote = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Where a document type declaration that opens at text[at] ends: at the first ">" outside its
// (nested) square brackets.
size_t doctypeEnd(std::string_view text, size_t at) {
    // Each ">" of a declaration inside the brackets is passed over. A stray "]" is ignored, which
    // keeps the count from going negative.
    int brackets = 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] == '[')
            ++brackets;
        else if (text[i] == ']' && brackets > 0)
            --brackets;
        else if (text[i] == '>' && brackets == 0)
            return i;
    }
    return std::string_view::npos;
}

// The parser's own whitespace: a form feed or vertical tab after "<!DOCTYPE" makes it a plain "<!"
// declaration that ends at the first ">".
bool isParserSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when elements nest deeper than limit; comments, sections and declarations nest nothing.
// Each kind of markup ends where the parser ends it: quotes count inside an element's tag only,
// a "<?" ends at the first "?>" and any other "<!" at the first ">", whatever they hold.
bool nestsDeeperThan(std::string_view text, int limit) {
    // The scan jumps to the end of each piece of markup, then to the next "<". Opening a, opening
    // b and closing b take depth through 1, 2 and 1.
    int depth = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const std::string_view rest = text.substr(at);
        size_t end = std::string_view::npos;
        // The specific openers must be tested before the general "<!" branch, or a ">" inside a
        // comment would end it early and its text would count as tags.
        if (rest.starts_with("<!--")) {
            end = text.find("-->", at + 4);
        } else if (rest.starts_with("<![CDATA[")) {
            end = text.find("]]>", at + 9);
        } else if (rest.starts_with("<?")) {
            end = text.find("?>", at + 2);
        } else if (rest.starts_with("<!DOCTYPE") && rest.size() > 9 && isParserSpace(rest[9])) {
            end = doctypeEnd(text, at + 10);
        } else if (rest.starts_with("<!") || rest.starts_with("</")) {
            end = text.find('>', at + 2);
            if (end != std::string_view::npos && rest[1] == '/')
                --depth;
        } else {
            end = tagEnd(text, at);
            // The "/" test comes first and short-circuits, so a self-closing tag leaves depth
            // alone.
            if (end != std::string_view::npos && text[end - 1] != '/' && ++depth > limit)
                return true;
        }
        if (end == std::string_view::npos)
            return false; // the parser refuses it without going deeper
        at = end;
    }
    return false;
}

// The members of an AnimationSymbol as they appear in the document.
struct SymbolMember {
    const char *member;
    size_t first;
    size_t count;
    bool rounded;
};
// symbolTree and readSymbol both walk this table, so a new row extends the written document and
// also makes that element required on reading. Each row covers count consecutive parameters
// starting at first.
const SymbolMember symbolMembers[] = {
    {"position", ParamPositionX, 3, true},
    {"angles", ParamAngleX, 3, true},
    {"color", ParamColorR, 4, true},
    {"scale", ParamScale, 1, false},
};

// Rounding hides the error of a float widened to double: 0.1f is written as 0.1 when rounded, but
// as 0.1000000015 when not.
std::string formatComponent(float value, bool rounded) {
    return formatGeneral(rounded ? roundToThousandths(value) : value);
}

ptree symbolTree(const AnimationSymbol &symbol) {
    ptree tree;
    for (const SymbolMember &m : symbolMembers) {
        std::string text;
        for (size_t i = 0; i < m.count; ++i) {
            if (i > 0)
                text += ' ';
            text += formatComponent(symbol[m.first + i], m.rounded);
        }
        tree.add_child(elementName(m.member), ptree(text));
    }
    return tree;
}

// Numbers separated by white space; "," is taken as a decimal point too.
std::optional<std::vector<float>> parseNumbers(std::string text) {
    // from_chars ignores the locale and knows only the point. A comma therefore cannot separate
    // numbers: "1,2" is 1.2.
    for (char &c : text) {
        if (c == ',')
            c = '.';
    }
    std::vector<float> numbers;
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        if (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        if (*p == '+')
            ++p;
        double value = 0;
        const auto result = std::from_chars(p, end, value);
        // A number must run up to white space or the end, so "1.5x" is refused, not read as 1.5.
        // Blank text gives an empty list, which readNumbers rejects by its count.
        if (result.ec != std::errc() ||
            (result.ptr < end && !std::isspace(static_cast<unsigned char>(*result.ptr))))
            return std::nullopt;
        numbers.push_back(static_cast<float>(value));
        p = result.ptr;
    }
    return numbers;
}

// The two failures differ in readKeyFrames: Missing ends the list and keeps the frames before it,
// while Invalid refuses the whole document.
enum class ReadResult { Read, Missing, Invalid };

ReadResult readNumbers(const ptree &parent, const std::string &name, float *out, size_t count) {
    const auto child = parent.get_child_optional(name);
    if (!child)
        return ReadResult::Missing;
    const auto numbers = parseNumbers(child->data());
    // The count is checked before the copy, so out needs room for just count floats and is
    // untouched on failure.
    if (!numbers || numbers->size() != count)
        return ReadResult::Invalid;
    std::copy(numbers->begin(), numbers->end(), out);
    return ReadResult::Read;
}

ReadResult readSymbol(const ptree &parent, const char *member, AnimationSymbol &symbol) {
    const auto child = parent.get_child_optional(elementName(member));
    if (!child)
        return ReadResult::Missing;
    for (const SymbolMember &m : symbolMembers) {
        const ReadResult r = readNumbers(*child, elementName(m.member), &symbol[m.first], m.count);
        if (r != ReadResult::Read)
            return r;
    }
    return ReadResult::Read;
}

ReadResult readKeyFrame(const ptree &node, AnimationValue &keyFrame) {
    ReadResult r = readNumbers(node, elementName("_time"), &keyFrame._time, 1);
    if (r == ReadResult::Read)
        r = readSymbol(node, "_min_value", keyFrame._min_value);
    if (r == ReadResult::Read)
        r = readSymbol(node, "_max_value", keyFrame._max_value);
    return r;
}

} // namespace

std::string elementName(const std::string &member) {
    std::string name;
    bool upper = true;
    for (size_t i = 0; i < member.size(); ++i) {
        const char c = member[i];
        // An "m" is dropped before any "_", not just at the start: "item_count" gives "IteCount".
        // The "_" itself is handled on the next pass.
        if (c == 'm' && i + 1 < member.size() && member[i + 1] == '_')
            continue;
        if (c == '_' || c == '*') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

std::string formatGeneral(double value) {
    if (value == 0)
        return "0";
    char buffer[64];
    // Infinities and NaN have no exponent part, so they must leave before the search for "e"
    // below.
    if (!std::isfinite(value)) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, r.ptr);
    }
    // The exponent is taken from the rounded text, so a value that rounds up to the next power of
    // ten gets the right one. For 1234.5 it is 3, and the fixed form with 9 - 3 = 6 decimals,
    // 1234.500000, is stripped to 1234.5.
    const auto sci =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 9);
    const std::string scientific(buffer, sci.ptr);
    const size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const auto stripZeros = [](std::string digits) {
        // Without a point the zeros are significant: 1234567890 must keep its last one.
        if (digits.find('.') == std::string::npos)
            return digits;
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
        return digits;
    };
    // An exponent of 10 or more would make the precision below negative. 0.00000015 gives 1.5e-07.
    if (exponent < -5 || exponent >= 10)
        return stripZeros(scientific.substr(0, e)) + scientific.substr(e);
    const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value,
                                     std::chars_format::fixed, 9 - exponent);
    return stripZeros(std::string(buffer, fixed.ptr));
}

double roundToThousandths(double value) {
    const double whole = std::trunc(value);
    // The fraction carries the sign of value, so the shift must too: 0.0625 gives 62.5 + 0.5 = 63
    // and then 0.063, and -0.0625 gives -0.063.
    const double fraction = value - whole;
    const double shift = value >= 0 ? 0.5 : -0.5;
    return whole + std::trunc(fraction * 1000 + shift) / 1000;
}

std::string writeKeyFrames(const TextAnimation &animation) {
    IO::BoostXmlFile file;
    if (!animation.lines.empty() && !animation.lines.front().empty()) {
        const CAnimationSymbolGeometry &first = animation.lines.front().front();
        ptree keyFrames;
        // The names N0, N1 and so on must run without a gap, because readKeyFrames stops at the
        // first number it does not find. A character without key frames still gets the parent
        // element, which reads back as zero frames.
        for (size_t i = 0; i < first.key_frames.size(); ++i) {
            const AnimationValue &k = first.key_frames[i];
            ptree node;
            node.add_child(elementName("_time"), ptree(formatGeneral(k._time)));
            node.add_child(elementName("_min_value"), symbolTree(k._min_value));
            node.add_child(elementName("_max_value"), symbolTree(k._max_value));
            keyFrames.add_child(std::string("N").append(std::to_string(i)), node);
        }
        file.tree.add_child(elementName("key_frames"), keyFrames);
    }
    return file.saveToString();
}

bool readKeyFrames(TextAnimation &animation, const std::string &xml) {
    // The parser recurses once per level, and a stack overflow cannot be caught.
    if (nestsDeeperThan(xml, maxKeyFrameDepth))
        return false;
    IO::BoostXmlFile file;
    if (!file.loadFromString(xml))
        return false;
    const auto root = file.tree.get_child_optional(elementName("key_frames"));
    if (!root)
        return false;
    std::vector<AnimationValue> scratch;
    for (size_t i = 0;; ++i) {
        const auto node = root->get_child_optional(std::string("N").append(std::to_string(i)));
        if (!node)
            break;
        AnimationValue keyFrame;
        const ReadResult r = readKeyFrame(*node, keyFrame);
        if (r == ReadResult::Invalid)
            return false;
        if (r == ReadResult::Missing)
            break;
        scratch.push_back(keyFrame);
    }
    animation.forEachSymbol([&](CAnimationSymbolGeometry &s) {
        // Just the times and bounds are assigned, so a character's interpolation settings stay.
        // The values do not match the new bounds until drawAllValues has run.
        s.key_frames.resize(scratch.size());
        for (size_t i = 0; i < scratch.size(); ++i) {
            s.key_frames[i]._time = scratch[i]._time;
            s.key_frames[i]._min_value = scratch[i]._min_value;
            s.key_frames[i]._max_value = scratch[i]._max_value;
        }
    });
    drawAllValues(animation);
    return true;
}

bool readKeyFramesFromFile(TextAnimation &animation, const std::string &path) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string text, line;
    while (std::getline(in, line)) {
        // getline removes the line feed but leaves the carriage return of a Windows line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text += line;
    }
    return readKeyFrames(animation, text);
}

bool writeKeyFramesToFile(const TextAnimation &animation, const std::string &path) {
    const std::string text = writeKeyFrames(animation);
    // The temporary file sits beside the target, so the rename stays within one directory and the
    // old file is intact until then.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        // Closing flushes the buffer, so an error such as a full disk shows in the stream state
        // before the rename.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kinetra
