#pragma once
// The values the main window keeps in the program settings key: read when the window is made,
// written when it is destroyed. A settings key that cannot be opened leaves the defaults; no
// message.

#include <cstdint>
#include <optional>
#include <string>

struct TMainFormSettings {
    bool IsFirstRun = false; // "MainForm_PageW" was missing
    int PageW = 648;
    std::optional<int> ShellW;
    std::string ShellPath;
    int TmpIdx = 1;    // slide-template category, kept whatever its value
    int TitlesIdx = 0; // titles category
    int PreviewCount = 0;
    bool AfterCollage = true, AfterTitles = true;
    int FitMode = 0;
    std::optional<int> MaxTextureType;
    int TimeLineMode = 0; // low byte of the strip's mode
    double TimeLineScale = 1;
};

constexpr int MaxPreviewCount = 4;
// The category button a stored category presses: 1, 2 and 3 press their own, anything else the
// tag-0 button.
int CategoryButtonTag(int storedCategory);

// Reads every value that exists; a missing "MainForm_PageW" marks the first run and is written at
// once with currentPageWidth. "MainForm_LastHandle" is written with windowId.
void LoadMainFormSettings(TMainFormSettings &s, int currentPageWidth, int64_t windowId);
// Writes the values in the order the window keeps them and deletes "MainForm_LastHandle".
void SaveMainFormSettings(const TMainFormSettings &s);
