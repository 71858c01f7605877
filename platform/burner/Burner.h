#pragma once
// Disc drives and burning: drives are found, inspected and written through xorriso; DVD-Video
// images (VIDEO_TS first, with a UDF bridge, which set-top players read) are built with
// genisoimage. A drive is named by its device path ("/dev/sr0"); "stdio:" + a file path is a
// pseudo-drive writing into that file (used by the tests).
//
// Threads: the calling thread only; long runs call the ToolRun's Idle between output reads.

#include "platform/dvd/ToolProcess.h"

#include <string>
#include <vector>

namespace platform::burner {

struct Drive {
    std::string Device; // "/dev/sr0"
    std::string Name;   // vendor and model, for the recorder box
};

// The writable drives xorriso finds; empty when there are none or xorriso is missing.
std::vector<Drive> listDrives(const std::string &ToolsFolder = {});

struct MediaState {
    bool DriveOk = false;            // the drive answered
    bool CanWriteDvd = false;        // the drive writes some DVD kind (a pseudo-drive does)
    bool Present = false;            // a medium is inside
    bool Blank = false;              // blank or overwritable
    bool Writable = false;           // a DVD image can be written on it now
    bool IsDvd = false;              // a DVD kind of medium (a pseudo-drive counts as one)
    std::string MediaType;           // as xorriso names it: "DVD+R", "stdio file" ...
    std::vector<int> WriteSpeedsKBs; // offered write speeds, fastest first, kB/s
    std::string Error;
};
MediaState inspectDrive(const std::string &Device, const std::string &ToolsFolder = {});

// Parses what xorriso prints (kept apart so that it can be checked without a drive).
std::vector<Drive> parseDeviceList(const std::vector<std::string> &lines);
MediaState parseMediaState(const std::vector<std::string> &tocLines,
                           const std::vector<std::string> &speedLines,
                           const std::vector<std::string> &profileLines);

// Percent done from a tool's progress line (genisoimage "12.34% done", xorriso "3 of 7 MB
// written"), or -1.
int progressPercent(const std::string &line);

// Builds a DVD-Video image of Folder (which holds VIDEO_TS) into IsoFile, with the volume name;
// the image is padded to whole 32 KiB blocks, as a DVD is written.
dvd::ToolResult buildDvdVideoImage(const std::string &Folder, const std::string &IsoFile,
                                   const std::string &VolumeId, dvd::ToolRun run,
                                   const std::string &ToolsFolder = {});
// Writes an image onto the disc in Device and closes it; SpeedKBs 0 for the drive's best. A
// "stdio:" file afterwards holds exactly the image.
dvd::ToolResult burnImage(const std::string &Device, const std::string &IsoFile, int SpeedKBs,
                          dvd::ToolRun run, const std::string &ToolsFolder = {});
// Closes the drive's tray; false when the drive does not answer.
bool loadMedium(const std::string &Device, const std::string &ToolsFolder = {});

} // namespace platform::burner
