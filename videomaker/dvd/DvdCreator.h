#pragma once
// The DVD authoring driver: title videos (MPEG-2 program streams) and an optional menu video
// with buttons become a DVD-Video folder. spumux multiplexes the buttons' subpictures into the
// menu, then dvdauthor writes the structure; output lines beginning with "err" (any case) and a
// failing exit status are errors.
//
// Threads: the user-interface thread; the waiter's ProcessMessages runs between the tools' output
// reads.

#include "platform/bitmap32/Bitmap32.h"
#include "platform/dvd/DvdTools.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct TDvdButton {
    std::string Name;
    std::string Command; // a DVD virtual-machine command
    TRect32 Rect;        // menu pixels
    std::string NormalImage, HighlightImage, SelectImage;
};

struct TDvdTitle {
    std::string TitleFile;
    std::string TitleCommand = "call menu;"; // run after the title
    std::vector<int64_t> ChaptersMs;         // chapter starts; empty: one chapter
};

// What the driver asks of its caller while a tool runs.
class TDvdToolWaiter {
public:
    virtual ~TDvdToolWaiter() = default;
    // Keeps the window alive between the tools' output reads.
    virtual void ProcessMessages() = 0;
    // True once the user has stopped the chain: the running tool is ended.
    virtual bool ChainStopped() const = 0;
};

// What the user reads when an outside tool of the DVD chain fails: one Russian sentence naming
// the tool. The tool's own English words go to the log. A tool that failed while the disk of
// WrittenFolder (where it writes) is full is told as the full disk and that folder, with the
// tool's words after it.
std::string ToolFailureText(const platform::dvd::ToolResult &Result, const std::string &Tool,
                            const std::string &WrittenFolder);

class TDvdCreator {
public:
    // Throws std::runtime_error when dvdauthor or spumux cannot be found in ToolsFolder (PATH
    // when empty).
    explicit TDvdCreator(TDvdToolWaiter &Waiter, std::string ToolsFolder = {});

    const std::vector<std::string> &Log() const { return FLog; }
    std::vector<std::unique_ptr<TDvdButton>> FButtons;
    std::vector<std::unique_ptr<TDvdTitle>> FTitles;
    std::string Errors;
    int MenuW = 720, MenuH = 576;
    platform::dvd::VideoNorm Norm = platform::dvd::VideoNorm::Pal;
    std::string TempPath; // folder of the button pictures, deleted after generating
    std::string MenuSrc, MenuDst;
    std::string DvdPath;
    std::chrono::milliseconds TimeOut{std::chrono::minutes(30)}; // per tool run

    // Sets the norm and the menu size together.
    void SetNorm(platform::dvd::VideoNorm norm);
    // Writes the structure under DvdPath; throws std::runtime_error with the message to show.
    void Generate();

private:
    void MakeSubpictures();
    void Author();
    platform::dvd::ToolRun Run();
    // WrittenFolder: where the tool writes, named when its disk is full.
    void Check(const platform::dvd::ToolResult &result, const std::string &tool,
               const std::string &writtenFolder);

    TDvdToolWaiter &FWaiter;
    std::string FToolsFolder;
    std::vector<std::string> FLog;
};
