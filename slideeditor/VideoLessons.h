#pragma once
// The video lessons the slide editor and its panels link to: pages of the program's web site,
// opened by the desktop's browser.

#include <functional>
#include <string>
#include <string_view>

// The full address of a lesson page ("/editing.php" gives the site's editing lesson).
std::string VideoLessonAddress(std::string_view Page);

// Opens a lesson page; the desktop's handler unless a test replaces the opener.
bool OpenVideoLesson(std::string_view Page);
std::function<bool(const std::string &Address)> &VideoLessonOpener();
