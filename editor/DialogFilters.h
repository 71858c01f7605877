#pragma once
// File-dialog filters of the main window. Filters are written in the "name|p1;p2|name|p3" form;
// the dialogs take Qt's "name (p1 p2)" form. Patterns are written in one case while file names
// on Linux come in any, so every letter of a pattern matches in either case ("*.[mM][pP]4").

#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

class QWidget;

// The name filters of a "name|patterns|..." text, each pattern matching in any case.
QStringList DialogNameFilters(std::string_view filter);
// The files chosen in an open dialog with those filters; none when it is cancelled.
std::vector<std::string> AskOpenFileNames(QWidget *Owner, std::string_view Filter, bool Multiple);
// "Все форматы видео" with every video container, then one entry per container.
std::string OpenVideoFilter();
