#pragma once
// The program log. Entries are formatted and then dropped: nothing is written, so callers may
// log freely, from any thread.

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

// A type's name as the source spells it ("TLayerImage"), for log entries and messages.
std::string DemangledTypeName(const std::type_info &Type);

class TAppLog {
public:
    // Creates the application-data folder (see AppDataPath) and logs "APPBEGIN".
    TAppLog();
    // Logs "APPEND".
    ~TAppLog();
    TAppLog(const TAppLog &) = delete;
    TAppLog &operator=(const TAppLog &) = delete;

    void LogI(const std::string &Info);
    void LogW(const std::string &Warning);
    void LogE(const std::exception &E);
    // Adds the current date and time + ": " + Str to Strings, under the lock.
    void LogToStrings(const std::string &Str);
    // Shows every entry as it is formed ("I: ...", "W: ...", "E: <class> - <text>") to
    // Observer, which tests use to see what was logged; an empty function ends it. It is
    // called under the lock, from the logging thread, and must not log itself.
    void SetEntryObserver(std::function<void(const std::string &)> Observer);

    const std::string &LogFileName() const { return FLogFileName; }
    // The program's application-data folder, ending with "/".
    const std::string &AppDataPath() const { return FAppDataPath; }
    std::vector<std::string> Strings() const;

private:
    void WriteEntry(const std::string &Entry);

    std::string FLogFileName = "Log.txt"; // never written
    bool FirstLogStr = true;
    std::string FAppDataPath;
    mutable std::mutex FLock;
    std::vector<std::string> FStrings;
    std::function<void(const std::string &)> FEntryObserver;
};

// The run's one log, made on first use.
TAppLog &AppLog();
