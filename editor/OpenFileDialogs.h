#pragma once
// The open-files dialog of the main window and the video filter it offers. Filters are written in
// the "name|p1;p2|name|p3" form (widgets/DialogFilters.h turns them into Qt's).

#include <string>
#include <string_view>
#include <vector>

class QWidget;

// The files chosen in an open dialog with those filters; none when it is cancelled.
std::vector<std::string> AskOpenFileNames(QWidget *Owner, std::string_view Filter, bool Multiple);
// "Все форматы видео" with every video container, then one entry per container.
std::string OpenVideoFilter();
