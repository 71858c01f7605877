#include "slideeditor/VideoLessons.h"

#include "core/ZelLocalization.h"
#include "widgets/UserDialogs.h"

std::string VideoLessonAddress(std::string_view Page) {
    return std::string(ZelLocalization::sSiteHost) + std::string(Page);
}

bool OpenVideoLesson(TUserDialogs &Dialogs, std::string_view Page) {
    return Dialogs.OpenAddress(VideoLessonAddress(Page));
}
