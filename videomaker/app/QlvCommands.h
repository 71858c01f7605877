#pragma once
// The video maker's command table: one row per button of its pages and of its navigation, with
// its caption, its parameter and the state the page shown gives it. The window builds its
// command registry from it (TQlvForm::Commands); the buttons trigger the actions by name.
//
// User-interface thread only.

#include "videomaker/app/QlvRules.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class TQlvForm;

// What the buttons' states depend on when a page shows.
struct TQlvCommandFacts {
    TQlvPage Page = TQlvPage::PageMain;
    int VideoType = 0;
    bool VideoMade = false; // the video file exists
    bool PageMade = false;  // the web page's file exists
    bool DvdPages = false;  // the DVD pages are made
    bool DvdStopped = false;
};
struct TQlvCommandState {
    bool Enabled = true;
    bool Visible = true;
    bool operator==(const TQlvCommandState &) const = default;
};
// A row's state on a page; nothing leaves the button as it is.
using TQlvCondition = std::optional<TQlvCommandState> (*)(const TQlvCommandFacts &Facts);

using TQlvCommandHandler = void (*)(TQlvForm &Form, int Param);

struct TQlvCommandRow {
    const char *Name; // the action's object name
    const char *Caption;
    TQlvCommandHandler Run;
    int Param = 0; // the handler's parameter: a video type, a presets category
    TQlvCondition When = nullptr;
};
const std::vector<TQlvCommandRow> &QlvCommands();
// The state of every row with a condition that sets one on Facts.Page, by its name.
std::map<std::string, TQlvCommandState> QlvCommandStates(const TQlvCommandFacts &Facts);
