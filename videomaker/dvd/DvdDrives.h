#pragma once
// The recorders as the DVD pages see them, and the write speeds the recorder box offers. The
// drives come from the burner layer; tests put a stand-in in its place.
//
// Threads: the user-interface thread only.

#include "platform/burner/Burner.h"

#include <QLocale>

#include <string>
#include <vector>

class TDvdDrives {
public:
    explicit TDvdDrives(std::string ToolsFolder = {}) : FToolsFolder(std::move(ToolsFolder)) {}
    virtual ~TDvdDrives() = default;
    // Whether drives can be reached at all (the burning tool runs).
    virtual bool Initialize();
    virtual std::vector<platform::burner::Drive> List();
    virtual platform::burner::MediaState Inspect(const std::string &Device);

private:
    std::string FToolsFolder;
};

// One kB/s step of the DVD speed scale ("1X").
constexpr int DvdSpeed1X = 1385;

// The speed a drive takes when asked for Wanted: the fastest it offers that is not above it,
// else its slowest. Speeds fastest first; 0 when it offers none.
int AcceptedWriteSpeed(const std::vector<int> &SpeedsKBs, int Wanted);
// The recorder box's speed entries, "8.0X (11,080 Kb/sec.)" in the locale's separators: asked
// for the fastest speed, then 700 kB/s less each time while above 1X, each accepted speed once.
std::vector<std::string> DvdSpeedEntries(const std::vector<int> &SpeedsKBs,
                                         const QLocale &Locale = QLocale());
// The speed an entry stands for, from its number before "X" (either decimal separator); 0, the
// drive's best, for "Max", an empty text or a text without a number.
int DvdSpeedFromText(const std::string &Text);
