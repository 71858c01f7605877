#pragma once
// Counts how often files are opened, as the kernel tells it (inotify), whoever opens them. Closes
// are watched too: the kernel folds an event into an equal one still unread before it.

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

class FileOpenCounter {
public:
    explicit FileOpenCounter(const std::vector<std::string> &files)
        : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::string &file : files)
            if (mFd >= 0)
                mWatches[::inotify_add_watch(mFd, file.c_str(), IN_OPEN | IN_CLOSE)] = file;
    }
    ~FileOpenCounter() {
        if (mFd >= 0)
            ::close(mFd);
    }
    FileOpenCounter(const FileOpenCounter &) = delete;
    FileOpenCounter &operator=(const FileOpenCounter &) = delete;

    bool watching() const { return mFd >= 0 && !mWatches.contains(-1); }

    // The opens of each watched file since the last call.
    std::map<std::string, int> opens() {
        std::map<std::string, int> counted;
        for (const auto &[watch, file] : mWatches)
            counted[file] = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(mFd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++counted[mWatches[event->wd]];
                at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            }
        }
        return counted;
    }

private:
    int mFd;
    std::map<int, std::string> mWatches;
};
