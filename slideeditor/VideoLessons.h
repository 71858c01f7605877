#pragma once
// The video lessons the slide editor and its panels link to: pages under the "Lessons" web link,
// opened by the desktop's browser. With no address set the lesson buttons are hidden.

#include <string>
#include <string_view>

class QWidget;
class TUserDialogs;

// The full address of a lesson page ("/editing.php" gives the editing lesson); empty when no
// lesson address is set.
std::string VideoLessonAddress(std::string_view Page);

// Opens a lesson page through the window's user dialogs; false when nothing opened it.
bool OpenVideoLesson(TUserDialogs &Dialogs, std::string_view Page);

// Shows Button only when lessons have an address.
void ShowWhenLessonsLink(QWidget &Button);
