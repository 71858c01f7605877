/*
 * Turns frame sizes and numbers written as text into values and back, and weighs a frame by its
 * pixel count. Bad text raises no error: the readers fall back to 0 or to the caller's default, so
 * a caller has to check the value it gets.
 */
#include "videomaker/OutputOptions.h"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace {

// Blanks around the number are ignored, but the rest must be used up whole, so "640p" or a value
// too large for int gives nullopt. The plus sign is skipped by hand because from_chars does not
// accept one.
std::optional<int> ParseInteger(const std::string &text) {
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    int value = 0;
    const char *first = text.data() + b;
    const char *last = text.data() + e + 1;
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

} // namespace

TFrameSizePoint ParseFrameSize(const std::string &Text) {
    TFrameSizePoint result;
    std::string lower = Text;
    // Only ASCII letters change, so a byte position found in lower is also valid in Text.
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    size_t pos = lower.find('x');
    size_t length = 1;
    // Either kha takes two bytes in UTF-8, hence the length; "640*480" splits at 3 and its height
    // starts at 4.
    for (const char *separator : {"*", "\xD1\x85", "\xD0\xA5"}) { // "*", kha, capital kha
        if (pos != std::string::npos)
            break;
        pos = Text.find(separator);
        length = std::string(separator).size();
    }
    if (pos == std::string::npos) {
        result.X = ParseInteger(Text).value_or(0);
        return result;
    }
    result.X = ParseInteger(Text.substr(0, pos)).value_or(0);
    result.Y = ParseInteger(Text.substr(pos + length)).value_or(0);
    return result;
}

double ParseFloatText(const std::string &Text, double Default) {
    std::string text = Text;
    for (char &c : text)
        if (c == ',')
            c = '.';
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return Default;
    double value = 0;
    const char *first = text.data() + b;
    const char *last = text.data() + e + 1;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last)
        return Default;
    return value;
}

std::string FloatToShortText(double Value) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

double FrameSizeFactor(int W, int H) {
    // Unsigned multiplication wraps on overflow, where signed would be undefined. 640 x 480 gives
    // 307200 pixels and a factor of about 1.22.
    const int32_t pixels =
        static_cast<int32_t>(static_cast<uint32_t>(W) * static_cast<uint32_t>(H));
    return 1.0 + 0.8 * (static_cast<double>(pixels) - 75600.0) / (921600.0 - 75600.0);
}
