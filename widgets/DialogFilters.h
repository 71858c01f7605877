#pragma once
// File-dialog filters are kept in the "name|pattern|name|pattern" form ("Files (*.a)|*.a;*.b");
// Qt's dialogs want "name (pattern pattern);;...". One conversion serves every dialog.

#include <QStringList>

#include <string>
#include <string_view>

// One Qt filter per name. Each name keeps its text but loses a trailing "(...)" it carries,
// because Qt reads the patterns from the last parentheses; the real patterns follow in new
// parentheses, blank-separated, each once and matching in any case. A name without a pattern
// (odd count, or an empty pattern list) gets "*".
QStringList DialogNameFilters(std::string_view filter);
// The filters for a dialog that hides each filter's last parentheses: the name shows its
// patterns as written ("Файлы проектов (*.qlvp)"), the hidden list after it matches in any case.
QStringList DialogShownFilters(std::string_view filter);
// The same filters joined with ";;" as one text.
std::string FilterToQt(std::string_view filter);

// A glob pattern whose letters match in either case, as file names on Linux come in any case:
// "*.Mp4" gives "*.[mM][pP]4". A pattern that already has a bracket set stays as it is.
std::string CaseFreePattern(std::string_view pattern);

// The open dialogs' video filter: "Все форматы видео" with every video container, then one entry
// per container.
std::string OpenVideoFilter();
