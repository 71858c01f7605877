#pragma once
// The video filter the main window's open dialog offers. Filters are written in the
// "name|p1;p2|name|p3" form (widgets/DialogFilters.h turns them into Qt's).

#include <string>

// "Все форматы видео" with every video container, then one entry per container.
std::string OpenVideoFilter();
