#pragma once
// Makes a write error happen in the middle of a save, for root too: while a FileSizeLimit lives,
// files of this process may grow to a given size only, and a write beyond it fails (EFBIG)
// instead of ending the process. Both are restored when it ends. Output to a file fails as
// well meanwhile, so checks belong after its scope.

#include <csignal>

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FSaved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit FSaved{};
    void (*FOldHandler)(int) = SIG_DFL;
};
