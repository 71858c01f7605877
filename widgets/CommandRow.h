#pragma once
// A row of a window's command table: the command's name, caption, keys and parameter, the work it
// does or the command it is a second item of, and the state it takes from what the window reads
// before its menus open. The tables of every window are made of these rows, and each window
// builds its command registry from its table.
//
// User-interface thread only.

#include "widgets/CommandRegistry.h"

#include <QAction>
#include <QString>

#include <map>
#include <optional>
#include <string>

// The facts of a window whose rows take no state from a table.
struct TNoCommandFacts {};

template <class TWindow, class TFacts = TNoCommandFacts> struct TCommandRowOf {
    using THandler = void (*)(TWindow &Window, const TCommandRowOf &Row);
    // The row's state from the facts and its parameter; none leaves its items as they are.
    using TCondition = std::optional<TCommandState> (*)(const TFacts &Facts, int Param);

    const char *Name;      // the action's object name
    const char *Menu = ""; // the title of the menu-bar menu that shows it; "" none
    const char *Caption = "";
    int Param = 0;             // the handler's parameter: a video kind, a look, a category ...
    const char *Shortcut = ""; // QKeySequence text, or ""
    THandler Handler = nullptr;
    const char *WebLink = ""; // a link name: hidden while its address is empty
    bool SubmenuParent = false;
    const char *Runs = ""; // an alias: the command whose handler and parameter it runs
    TCondition When = nullptr;
    // An item of a pop-up only: the window does not hold it, so its keys act only through the
    // pop-up, and an alias shows its command's keys.
    bool PopupOnly = false;
    bool Checkable = false; // the item carries a check mark
};

// Row's action in Registry: a submenu parent, an alias of the command it runs, or a command
// running its handler on Window. Row lives as long as the registry (a static table's row).
template <class TWindow, class TFacts>
QAction *AddCommandRow(TCommandRegistry &Registry, TWindow &Window,
                       const TCommandRowOf<TWindow, TFacts> &Row) {
    const QString caption = QString::fromUtf8(Row.Caption);
    QAction *action = nullptr;
    if (Row.SubmenuParent)
        action = Registry.AddSubmenu(Row.Name, caption);
    else if (*Row.Runs)
        action = Registry.AddAlias(Row.Name, caption, Row.Runs);
    else
        action = Registry.Add(Row.Name, caption, [&Window, &Row] { Row.Handler(Window, Row); });
    if (Row.Checkable)
        action->setCheckable(true);
    return action;
}

// The state of every row whose condition gives one on Facts, by the row's name.
template <class TRows, class TFacts>
std::map<std::string, TCommandState> CommandRowStates(const TRows &Rows, const TFacts &Facts) {
    std::map<std::string, TCommandState> states;
    for (const auto &row : Rows)
        if (row.When)
            if (const std::optional<TCommandState> state = row.When(Facts, row.Param))
                states[row.Name] = *state;
    return states;
}
