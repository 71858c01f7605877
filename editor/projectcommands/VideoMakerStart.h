#pragma once
// Starting the video maker on the saved project: its argument list, the guard against a double
// click, and the start itself through an exchangeable starter (tests watch the calls).
//
// Threads: user-interface thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// 0 the video, 1 a DVD, 2 a video for the web; any other value as 0.
std::vector<std::string> VideoMakerArguments(const std::string &ProjectFile, int Mode);

class TVideoMakerLauncher {
public:
    using TStarter =
        std::function<int(const std::string &Program, const std::vector<std::string> &Arguments,
                          const std::string &WorkingFolder)>;
    using TClock = std::function<int64_t()>; // milliseconds

    // The shell's starter and a steady clock unless given.
    explicit TVideoMakerLauncher(TStarter Starter = {}, TClock Clock = {});

    // False when it comes within 499 ms of the last accepted click or of the end of its work;
    // an accepted click counts from then.
    bool AcceptClick();
    // The accepted click's work (the save, the start) ended: presses that queued up meanwhile
    // came while it ran and count from now.
    void WorkDone();
    // Starts ProgramFolder + "QlvToVideo" in its folder; throws std::runtime_error
    // "Error OpenExe. Code: N" when the start failed.
    void Start(const std::string &ProgramFolder, const std::string &ProjectFile, int Mode);

private:
    TStarter FStarter;
    TClock FClock;
    bool FClicked = false;
    int64_t LastStartEncTime = 0;
};
