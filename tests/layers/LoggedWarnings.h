#pragma once
// The warnings the program log receives while a LoggedWarnings lives, without their "W: ".

#include "core/AppLog.h"

#include <string>
#include <vector>

class LoggedWarnings {
public:
    LoggedWarnings() {
        AppLog().SetEntryObserver([this](const std::string &entry) {
            if (entry.rfind("W: ", 0) == 0)
                FEntries.push_back(entry.substr(3));
        });
    }
    ~LoggedWarnings() { AppLog().SetEntryObserver(nullptr); }
    LoggedWarnings(const LoggedWarnings &) = delete;
    LoggedWarnings &operator=(const LoggedWarnings &) = delete;
    const std::vector<std::string> &entries() const { return FEntries; }

private:
    std::vector<std::string> FEntries;
};
