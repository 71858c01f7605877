#pragma once
// The video lessons the slide editor and its panels link to: pages of the program's web site,
// opened by the desktop's browser.

#include <string>
#include <string_view>

class TUserDialogs;

// The full address of a lesson page ("/editing.php" gives the site's editing lesson).
std::string VideoLessonAddress(std::string_view Page);

// Opens a lesson page through the window's user dialogs; false when nothing opened it.
bool OpenVideoLesson(TUserDialogs &Dialogs, std::string_view Page);
