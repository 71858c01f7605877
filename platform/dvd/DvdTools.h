#pragma once
// The two DVD authoring tools: spumux multiplexes a menu's button subpictures into the menu
// video, dvdauthor writes the DVD-Video folder structure. Each gets an XML control file written
// here and runs through runTool.

#include "platform/dvd/ToolProcess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::dvd {

enum class VideoNorm { Pal, Ntsc };

struct SpuButton {
    std::string Name;
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0; // menu pixels, right and bottom inside
};

// One subpicture overlay shown from the start of the menu; black is transparent.
struct SpuStream {
    std::string ImageFile, HighlightFile, SelectFile; // PNG, at most four colours each
    std::vector<SpuButton> Buttons;
};

struct AuthorButton {
    std::string Name;
    std::string Command; // a DVD virtual-machine command, e.g. "g0 = 1; jump title 1;"
};

struct AuthorTitle {
    std::string File;                // an MPEG-2 program stream
    std::string PostCommand;         // run when the title ends; empty for none
    std::vector<int64_t> ChaptersMs; // chapter starts; empty: one chapter
};

struct AuthorProject {
    std::string OutputFolder;
    VideoNorm Norm = VideoNorm::Pal;
    std::string MenuFile; // the menu with its subpictures; empty: no menu
    std::vector<AuthorButton> Buttons;
    std::vector<AuthorTitle> Titles;
};

// The control files as text (for the tools and for tests).
std::string spumuxXml(const SpuStream &stream);
std::string dvdauthorXml(const AuthorProject &project);
// "1:02:03.450", the time form both tools read.
std::string dvdTime(int64_t ms);

// Runs the tool found in ToolsFolder (PATH when empty). `run` carries the time-out, the idle
// and stop callbacks and the line handler; its program, arguments and files are set here. The
// control file is written to ControlFile first; a failed write is the result's error.
ToolResult runSpumux(const std::string &ToolsFolder, const SpuStream &stream,
                     const std::string &ControlFile, const std::string &MenuSrc,
                     const std::string &MenuDst, VideoNorm norm, ToolRun run);
ToolResult runDvdauthor(const std::string &ToolsFolder, const AuthorProject &project,
                        const std::string &ControlFile, ToolRun run);

} // namespace platform::dvd
