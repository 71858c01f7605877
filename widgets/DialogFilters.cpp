/*
 * Turns "name|pattern|name|pattern" text into filters for Qt's file dialogs. The text is cut at
 * its bars, taken two parts at a time, and each pair becomes a cleaned name followed by a pattern
 * list in parentheses. The three public conversions share that one path and differ in whether the
 * name shows its patterns and whether the result is a list or one joined text. The video filter is
 * built in the bar form, so it needs one of these conversions before Qt can read it.
 */
#include "widgets/DialogFilters.h"

#include <algorithm>
#include <vector>

#include "core/ZelUtils.h"

namespace {

// Empty parts are kept so that names and patterns stay paired: "a|" gives "a" and "". The parts
// are views into the text, which must outlive them.
std::vector<std::string_view> SplitBars(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos)
            return parts;
        start = bar + 1;
    }
}

std::string WithoutShownPatterns(std::string_view name) {
    std::string text = Trimmed(name);
    // Only parentheses that close the name are cut, from the last "(" on: "A (x) (*.a)" becomes "A
    // (x)", while "A (x) b" stays whole.
    if (!text.empty() && text.back() == ')') {
        const size_t open = text.rfind('(');
        if (open != std::string::npos)
            text = Trimmed(std::string_view(text).substr(0, open));
    }
    return text;
}

std::string BlankSeparated(std::string_view patterns, bool caseFree) {
    std::vector<std::string> seen;
    size_t start = 0;
    // A start equal to the size is still valid: after a closing ";" it yields one empty piece,
    // which is skipped, and the loop ends.
    while (start <= patterns.size()) {
        const size_t semi = patterns.find(';', start);
        const std::string one =
            Trimmed(patterns.substr(start, semi == std::string_view::npos ? semi : semi - start));
        if (!one.empty()) {
            std::string pattern = caseFree ? CaseFreePattern(one) : one;
            // Duplicates are compared after conversion, so "*.avi;*.AVI" gives one pattern when
            // case-free and two when kept as written.
            if (std::find(seen.begin(), seen.end(), pattern) == seen.end())
                seen.push_back(std::move(pattern));
        }
        if (semi == std::string_view::npos)
            break;
        start = semi + 1;
    }
    std::string out;
    for (const std::string &pattern : seen)
        out += (out.empty() ? "" : " ") + pattern;
    return out.empty() ? std::string("*") : out;
}

// Shown: each name followed by its patterns as written, then the list that matches.
std::vector<std::string> QtFilters(std::string_view filter, bool shown) {
    std::vector<std::string> out;
    if (Trimmed(filter).empty())
        return out;
    const std::vector<std::string_view> parts = SplitBars(filter);
    for (size_t i = 0; i < parts.size(); i += 2) {
        const std::string_view patterns = i + 1 < parts.size() ? parts[i + 1] : std::string_view();
        const std::string name = WithoutShownPatterns(parts[i]);
        std::string text = name;
        if (shown)
            text += (text.empty() ? "(" : " (") + BlankSeparated(patterns, false) + ')';
        // With shown set, "Files|*.a" gives "Files (*.a) (*.[aA])"; without it, "Files (*.[aA])".
        out.push_back(text + (text.empty() ? "" : " ") + '(' + BlankSeparated(patterns, true) +
                      ')');
    }
    return out;
}

} // namespace

QStringList DialogNameFilters(std::string_view filter) {
    QStringList out;
    for (const std::string &one : QtFilters(filter, false))
        out << QString::fromStdString(one);
    return out;
}

std::string FilterToQt(std::string_view filter) {
    std::string out;
    for (const std::string &one : QtFilters(filter, false))
        out += (out.empty() ? "" : ";;") + one;
    return out;
}

QStringList DialogShownFilters(std::string_view filter) {
    QStringList out;
    for (const std::string &one : QtFilters(filter, true))
        out << QString::fromStdString(one);
    return out;
}

std::string CaseFreePattern(std::string_view pattern) {
    if (pattern.find('[') != std::string_view::npos)
        return std::string(pattern);
    std::string out;
    for (const char c : pattern) {
        // Only the ASCII letters are widened; other characters, the bytes of UTF-8 text included,
        // pass unchanged.
        const char lower = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower >= 'a' && lower <= 'z')
            out += {'[', lower, char(lower - 'a' + 'A'), ']'};
        else
            out += c;
    }
    return out;
}

namespace {

constexpr const char *videoContainers[] = {
    "3GP", "ASF", "AVI", "AVM",  "AVS", "DAT", "FLV", "MKV", "MOV", "MP4", "MPEG", "MPG",
    "NSV", "OGM", "RM",  "RMVB", "TP",  "TS",  "VOB", "WMV", "VRO", "MTS", "M2TS", "M2T"};

} // namespace

std::string OpenVideoFilter() {
    std::string all;
    for (const char *ext : videoContainers)
        all += std::string(all.empty() ? "" : ";") + "*." + ext;
    std::string filter = "Все форматы видео|" + all;
    for (const char *ext : videoContainers)
        filter += std::string("|") + ext + "|*." + ext;
    return filter;
}
