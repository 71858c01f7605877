#pragma once
// The video maker's command table: one row per button of its pages and of its navigation, with
// its caption, its parameter and the state the page shown gives it. The window builds its
// command registry from it (TQlvForm::Commands); the buttons trigger the actions by name.
//
// User-interface thread only.

#include "videomaker/app/QlvRules.h"
#include "widgets/CommandRow.h"

#include <map>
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
// A row of the table: its handler's parameter is a video type or a presets category; its
// condition gives the state on a page, or none to leave the button as it is.
using TQlvCommandRow = TCommandRowOf<TQlvForm, TQlvCommandFacts>;
using TQlvCommandHandler = TQlvCommandRow::THandler;
const std::vector<TQlvCommandRow> &QlvCommands();
// The state of every row with a condition that sets one on Facts.Page, by its name.
std::map<std::string, TCommandState> QlvCommandStates(const TQlvCommandFacts &Facts);
