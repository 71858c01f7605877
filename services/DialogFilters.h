#pragma once
// File-dialog filters are kept in the "name|pattern|name|pattern" form ("Files (*.a)|*.a;*.b");
// Qt's dialogs want "name (pattern pattern);;...". One conversion serves every dialog.

#include <string>
#include <string_view>

// Each name keeps its text but loses a trailing "(...)" it carries, because Qt reads the patterns
// from the last parentheses; the real patterns follow in new parentheses, blank-separated. A name
// without a pattern (odd count) gets "*".
std::string FilterToQt(std::string_view filter);
