#include "widgets/DialogFilters.h"

#include <vector>

namespace {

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

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string_view WithoutShownPatterns(std::string_view name) {
    name = Trimmed(name);
    if (!name.empty() && name.back() == ')') {
        const size_t open = name.rfind('(');
        if (open != std::string_view::npos)
            name = Trimmed(name.substr(0, open));
    }
    return name;
}

std::string BlankSeparated(std::string_view patterns) {
    std::string out;
    size_t start = 0;
    while (start <= patterns.size()) {
        const size_t semi = patterns.find(';', start);
        const std::string_view one =
            Trimmed(patterns.substr(start, semi == std::string_view::npos ? semi : semi - start));
        if (!one.empty()) {
            if (!out.empty())
                out += ' ';
            out += CaseFreePattern(one);
        }
        if (semi == std::string_view::npos)
            break;
        start = semi + 1;
    }
    return out.empty() ? std::string("*") : out;
}

} // namespace

std::string FilterToQt(std::string_view filter) {
    if (Trimmed(filter).empty())
        return {};
    const std::vector<std::string_view> parts = SplitBars(filter);
    std::string out;
    for (size_t i = 0; i < parts.size(); i += 2) {
        const std::string_view patterns = i + 1 < parts.size() ? parts[i + 1] : std::string_view();
        if (!out.empty())
            out += ";;";
        const std::string_view name = WithoutShownPatterns(parts[i]);
        out += name;
        if (!name.empty())
            out += ' ';
        out += '(' + BlankSeparated(patterns) + ')';
    }
    return out;
}

std::string CaseFreePattern(std::string_view pattern) {
    if (pattern.find('[') != std::string_view::npos)
        return std::string(pattern);
    std::string out;
    for (const char c : pattern) {
        const char lower = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower >= 'a' && lower <= 'z')
            out += {'[', lower, char(lower - 'a' + 'A'), ']'};
        else
            out += c;
    }
    return out;
}
