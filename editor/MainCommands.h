#pragma once
// The main window's command table: one row per menu item, pop-up item and button action, with
// its caption, keys, parameters and the menu state it takes. The window builds its command
// registry from it (TMainForm::Commands); menus, pop-ups and buttons refer to the actions by
// name, and a second item of one command is an alias row that runs the command's own handler.
//
// User-interface thread only.

#include <map>
#include <string>
#include <vector>

#include "editor/browser/ActionsBrowser.h"
#include "widgets/CommandRow.h"

class TMainForm;

// Where the track pop-up of the music page and the strip's lanes opens.
struct TTrackMenuFacts {
    bool Music = true; // the music lane, else the voice comments
    int Count = 0;
    int Selected = -1;     // -1: none
    bool FromList = false; // on the music page's list, not on the strip
};

// What the menu states depend on, read from the strip and the window before a menu opens.
struct TMenuFacts {
    bool PanelVisible = true; // the main panel shows (not the start page)
    int Selected = 0;         // selected cells
    int Cells = 0;
    int SelectedCell = -1;       // -1: none
    int SelectedTransition = -1; // -1: none
    bool VideoInSelection = false;
    bool ClipboardFilled = false; // the slide clipboard holds slides
    bool SaveButtonsEnabled[3] = {true, true, true};
    // The transition views: an entry of the user's sheet selected; a transition of the user's
    // to edit (that entry, or the selected slide's own).
    bool UserTransitionSelected = false;
    bool TransitionEditable = false;
    // The browser's file commands take the states of its buttons.
    TBrowserButtonStates Browser{};
    // The track pop-up: the lane it opens on, that lane's tracks and selected track.
    TTrackMenuFacts TrackMenu{};
    // The volume level the selected slides share (1 maximum, 2 middle, 3 minimum); -1: none.
    int MusicVolumeId = -1;
};
// A row of the table: its menu-bar menu ("Файл", "Правка", "Проект", "Слайд", "Настройки",
// "Справка"), its handler's parameter (a video kind, a look, a category ...) and its menu state
// from the facts. A row is a command with a handler, an alias of a command (Runs) or the parent
// of a submenu the window fills; building the menus fails on anything else.
using TCommandRow = TCommandRowOf<TMainForm, TMenuFacts>;
using TCommandHandler = TCommandRow::THandler;
const std::vector<TCommandRow> &MainCommands();
// The row of a name; nullptr for none.
const TCommandRow *MainCommandRow(const std::string &Name);
// Throws std::logic_error for a row that is neither a command with a handler, nor an alias of
// one, nor a submenu parent.
void CheckCommandRow(const TCommandRow &Row);
// The state of every row with a menu condition, by its name.
std::map<std::string, TCommandState> MenuItemStates(const TMenuFacts &Facts);
// The open-files filter of pictures ("name|patterns").
extern const char *const PictureFilter;
