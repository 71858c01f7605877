#include "slideeditor/VideoLessons.h"

#include "core/WebLinks.h"
#include "widgets/UserDialogs.h"

#include <QWidget>

std::string VideoLessonAddress(std::string_view Page) { return WebLinkPage("Lessons", Page); }

bool OpenVideoLesson(TUserDialogs &Dialogs, std::string_view Page) {
    const std::string address = VideoLessonAddress(Page);
    return !address.empty() && Dialogs.OpenAddress(address);
}

void ShowWhenLessonsLink(QWidget &Button) {
    // Hidden only: a button not yet in its window would show as a window of its own.
    if (WebLinkAddress("Lessons").empty())
        Button.hide();
}
