#pragma once
// Runs a piece of a test as a user without privileges, for the checks that root passes by
// (write protection, folder permissions). As root the piece runs in a forked child that has
// become "nobody"; the test process keeps its user. Otherwise it simply runs. The piece's answer
// is a small number (its exit status in the child); it may not use the test's assertions.

#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

// The user the child becomes; nullopt where there is none.
inline std::optional<std::pair<uid_t, gid_t>> UnprivilegedUser() {
    const passwd *user = ::getpwnam("nobody");
    if (!user)
        return std::nullopt;
    return std::pair{user->pw_uid, user->pw_gid};
}

// Gives Path (and all below it) to the user pieces run as, so that it may write there.
inline void HandToUnprivileged(const std::filesystem::path &Path) {
    const auto user = UnprivilegedUser();
    if (::geteuid() != 0 || !user)
        return;
    (void)!::lchown(Path.c_str(), user->first, user->second);
    if (std::filesystem::is_directory(Path))
        for (const auto &entry : std::filesystem::recursive_directory_iterator(Path))
            (void)!::lchown(entry.path().c_str(), user->first, user->second);
}

// Piece's answer, or nullopt when it could not run unprivileged or did not end by itself.
inline std::optional<int> RunUnprivileged(const std::function<int()> &Piece) {
    if (::geteuid() != 0)
        return Piece();
    const auto user = UnprivilegedUser();
    if (!user)
        return std::nullopt;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        int code = 125;
        if (::setgroups(0, nullptr) == 0 &&
            ::setresgid(user->second, user->second, user->second) == 0 &&
            ::setresuid(user->first, user->first, user->first) == 0)
            code = Piece();
        std::fflush(nullptr);
        ::_exit(code); // no exit handlers: they belong to the test process
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 125)
        return std::nullopt;
    return WEXITSTATUS(status);
}
