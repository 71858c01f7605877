#pragma once
// One outside tool run as a child process: an argument list (never a shell), its output read
// line by line while it runs, its exit status and a time-out checked.
//
// Threads: the calling thread only (the user-interface thread in the programs); the wait calls
// Idle between reads so that a window stays painted.

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::dvd {

struct ToolRun {
    std::string Program; // a path, or a name looked up in PATH
    std::vector<std::string> Arguments;
    std::string WorkingFolder;                                    // empty: the current one
    std::vector<std::pair<std::string, std::string>> Environment; // added to the process's own
    std::string InputFile;  // given on standard input when set
    std::string OutputFile; // standard output goes there when set (else it is read as lines)
    std::chrono::milliseconds TimeOut{std::chrono::minutes(30)};
    std::function<void(const std::string &line)> OnLine; // every output line, in order
    std::function<void()> Idle;                          // between reads
    std::function<bool()> Stopped;                       // true ends the run early
};

struct ToolResult {
    bool Started = false;
    bool TimedOut = false;
    bool Cancelled = false;
    int ExitCode = -1; // -1 when it crashed or was stopped
    std::vector<std::string> Lines;
    // Empty when the tool ran and exited with 0; else what went wrong, naming the tool.
    std::string Error;
    bool Ok() const { return Error.empty(); }
};

ToolResult runTool(const ToolRun &run);

// The last output line that begins with "err" in any case, or empty.
std::string lastErrorLine(const std::vector<std::string> &lines);

} // namespace platform::dvd
