#include "slideeditor/VideoLessons.h"

#include "platform/shell/Shell.h"
#include "core/ZelLocalization.h"

std::string VideoLessonAddress(std::string_view Page) {
    return std::string(ZelLocalization::sSiteHost) + std::string(Page);
}

std::function<bool(const std::string &)> &VideoLessonOpener() {
    static std::function<bool(const std::string &)> opener = [](const std::string &address) {
        return platform::shell::openInShell(address);
    };
    return opener;
}

bool OpenVideoLesson(std::string_view Page) {
    const auto &opener = VideoLessonOpener();
    return opener && opener(VideoLessonAddress(Page));
}
