/*
 * Builds the video maker's argument list, filters double clicks and runs the program through a
 * replaceable starter. The click guard shares one flag and one time between AcceptClick and
 * WorkDone; Start doesn't touch them and reports failure by throwing.
 */
#include "editor/projectcommands/VideoMakerStart.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "platform/shell/Shell.h"

std::vector<std::string> VideoMakerArguments(const std::string &ProjectFile, int Mode) {
    // The path is one argument as it is: no quotes around it, no shell to split it.
    if (Mode == 1)
        return {ProjectFile, "dvd"};
    if (Mode == 2)
        return {ProjectFile, "web"};
    return {ProjectFile};
}

TVideoMakerLauncher::TVideoMakerLauncher(TStarter Starter, TClock Clock)
    : FStarter(std::move(Starter)), FClock(std::move(Clock)) {
    if (!FStarter)
        FStarter = [](const std::string &program, const std::vector<std::string> &arguments,
                      const std::string &folder) {
            return platform::shell::runProgram(program, arguments, folder);
        };
    if (!FClock)
        FClock = [] {
            return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
        };
}

bool TVideoMakerLauncher::AcceptClick() {
    const int64_t now = FClock();
    // The first click passes whatever the clock reads, since FClicked is still false. After one
    // accepted at 1000, a click at 1499 is refused and one at 1500 passes. A refused click leaves
    // the time alone, so repeated clicking doesn't lengthen the wait.
    if (FClicked && std::llabs(now - LastStartEncTime) <= 499)
        return false;
    FClicked = true;
    LastStartEncTime = now;
    return true;
}

void TVideoMakerLauncher::WorkDone() {
    if (FClicked)
        LastStartEncTime = FClock();
}

void TVideoMakerLauncher::Start(const std::string &ProgramFolder, const std::string &ProjectFile,
                                int Mode) {
    const int code = FStarter(ProgramFolder + "QlvToVideo", VideoMakerArguments(ProjectFile, Mode),
                              ProgramFolder);
    // As with the Windows ShellExecute convention, results 0 to 32 are errors.
    if (unsigned(code) <= 32)
        throw std::runtime_error("Error OpenExe. Code: " + std::to_string(code));
}
