#pragma once
// What a wiring test asks of a real window: which of its actions and buttons nobody listens to.
// Qt keeps the receiver count protected and connects some signals itself; both are allowed for.

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

#include <functional>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "widgets/CommandRegistry.h"

namespace wiring {

// Named through a derived class, the protected member is reachable as a pointer to a member of
// QObject, which any QObject may then be asked through; no object is cast to a type it is not.
struct SignalPeek : QObject {
    // How many connections a signal (a SIGNAL() text) of Sender has.
    static int Receivers(const QObject *sender, const char *signal) {
        return (sender->*(&SignalPeek::receivers))(signal);
    }
};

// A name a failure message can show: the object name, else the text.
inline std::string NameOf(const QAction *action) {
    return (action->objectName().isEmpty() ? action->text() : action->objectName()).toStdString();
}
inline std::string NameOf(const QAbstractButton *button) {
    return (button->objectName().isEmpty() ? button->text() : button->objectName()).toStdString();
}

// Whether anyone besides Qt listens to the action: every menu, menu bar and tool button that
// shows an action connects to its triggered signal itself.
inline bool HasReceiver(const QAction *action) {
    int shownBy = 0;
    for (const QObject *shower : action->associatedObjects())
        if (qobject_cast<const QMenu *>(shower) || qobject_cast<const QMenuBar *>(shower) ||
            qobject_cast<const QToolButton *>(shower))
            ++shownBy;
    return SignalPeek::Receivers(action, SIGNAL(triggered(bool))) > shownBy ||
           SignalPeek::Receivers(action, SIGNAL(toggled(bool))) > 0;
}

// Whether anyone besides Qt listens to the button: a tool button connects its own pressed and
// released; a tool button with a menu opens it; a button of a group is heard through the group's
// signals; a tool button showing an action is as wired as that action.
inline bool HasReceiver(const QAbstractButton *button) {
    const auto *tool = qobject_cast<const QToolButton *>(button);
    if (tool && tool->menu())
        return true;
    if (tool && tool->defaultAction())
        return HasReceiver(tool->defaultAction());
    const int own = tool ? 1 : 0;
    if (SignalPeek::Receivers(button, SIGNAL(clicked(bool))) > 0 ||
        SignalPeek::Receivers(button, SIGNAL(toggled(bool))) > 0 ||
        SignalPeek::Receivers(button, SIGNAL(pressed())) > own ||
        SignalPeek::Receivers(button, SIGNAL(released())) > own)
        return true;
    const QButtonGroup *group = button->group();
    if (!group)
        return false;
    for (const char *signal :
         {SIGNAL(buttonClicked(QAbstractButton *)), SIGNAL(idClicked(int)),
          SIGNAL(buttonToggled(QAbstractButton *, bool)), SIGNAL(idToggled(int, bool)),
          SIGNAL(buttonPressed(QAbstractButton *)), SIGNAL(idPressed(int)),
          SIGNAL(buttonReleased(QAbstractButton *)), SIGNAL(idReleased(int))})
        if (SignalPeek::Receivers(group, signal) > 0)
            return true;
    return false;
}

// Actions under Root (menus, pop-ups and tool bars included) that neither open a submenu, nor
// are separators, nor have a receiver of triggered or toggled.
inline std::vector<std::string> UnconnectedActions(const QObject *Root) {
    std::vector<std::string> names;
    for (const QAction *action : Root->findChildren<QAction *>()) {
        if (action->isSeparator() || action->menu() || action->text().isEmpty())
            continue;
        if (!HasReceiver(action))
            names.push_back(NameOf(action));
    }
    return names;
}

// Buttons under Root with no receiver of clicked, pressed, released or toggled, by themselves,
// through their group or through the action they show.
inline std::vector<std::string> UnconnectedButtons(const QObject *Root) {
    std::vector<std::string> names;
    for (const QAbstractButton *button : Root->findChildren<QAbstractButton *>())
        if (!HasReceiver(button))
            names.push_back(NameOf(button));
    return names;
}

// Submenu parents under Root whose submenu has nothing to choose yet.
inline std::vector<std::string> EmptySubmenus(const QObject *Root) {
    std::vector<std::string> names;
    for (const QAction *action : Root->findChildren<QAction *>())
        if (action->menu() && !action->text().isEmpty() && action->menu()->actions().isEmpty())
            names.push_back(NameOf(action));
    return names;
}

// A gap a wiring test knows of, and the work that will wire it.
struct TNotWiredYet {
    const char *Name; // an action, a button or an event
    const char *Work;
};

// What a wiring test reports: each gap found (name -> what it is) that is not listed, and each
// listed item that is wired now, so that its row leaves the list.
inline std::vector<std::string> ListMismatches(const std::map<std::string, std::string> &Found,
                                               std::span<const TNotWiredYet> List) {
    std::vector<std::string> failures;
    std::set<std::string> listed;
    for (const TNotWiredYet &row : List) {
        if (!listed.insert(row.Name).second)
            failures.push_back(std::string(row.Name) + " is listed twice");
        if (!Found.count(row.Name))
            failures.push_back(std::string(row.Name) + " is wired now: take its row (" + row.Work +
                               ") out of the list");
    }
    for (const auto &[name, kind] : Found)
        if (!listed.count(name))
            failures.push_back(name + ": " + kind);
    return failures;
}

// Items of Menu and its submenus that are not the registry's actions of their names ("menu:
// item"), leaving out the items Skip names (lists other objects fill) and submenu parents.
inline std::vector<std::string>
ItemsOutsideRegistry(const QMenu &Menu, const TCommandRegistry &Registry,
                     const std::function<bool(const QAction &)> &Skip = {}) {
    std::vector<std::string> names;
    std::function<void(const QMenu &)> walk = [&](const QMenu &menu) {
        for (const QAction *item : menu.actions()) {
            if (item->isSeparator() || (Skip && Skip(*item)))
                continue;
            if (item->menu())
                walk(*item->menu());
            else if (!Registry.Owns(item))
                names.push_back((menu.objectName() + ": " + NameOf(item).c_str()).toStdString());
        }
    };
    walk(Menu);
    return names;
}

// Buttons under Root bound by a command name ("command" property) whose name is no command of
// the registry or whose click nobody hears.
inline std::vector<std::string> ButtonsOffTheirCommand(const QObject &Root,
                                                       const TCommandRegistry &Registry) {
    std::vector<std::string> names;
    for (const QAbstractButton *button : Root.findChildren<QAbstractButton *>()) {
        const std::string command = button->property("command").toString().toStdString();
        if (!command.empty() && (!Registry.Action(command) || !HasReceiver(button)))
            names.push_back(NameOf(button) + " -> " + command);
    }
    return names;
}

// The command each button under Root is bound to, by the button's name.
inline std::map<std::string, std::string> BoundCommands(const QObject &Root) {
    std::map<std::string, std::string> bound;
    for (const QAbstractButton *button : Root.findChildren<QAbstractButton *>())
        if (const QString command = button->property("command").toString(); !command.isEmpty())
            bound[NameOf(button)] = command.toStdString();
    return bound;
}

// Actions of the registry that open no submenu and that no user reaches: shown in none of Menus
// (their submenus included) and bound to no button under Root.
inline std::vector<std::string> UnreachableCommands(const TCommandRegistry &Registry,
                                                    std::span<const QMenu *const> Menus,
                                                    const QObject &Root) {
    std::set<const QAction *> shown;
    std::function<void(const QMenu &)> walk = [&](const QMenu &menu) {
        for (const QAction *item : menu.actions()) {
            shown.insert(item);
            if (item->menu())
                walk(*item->menu());
        }
    };
    for (const QMenu *menu : Menus)
        walk(*menu);
    std::set<std::string> bound;
    for (const auto &[button, command] : BoundCommands(Root))
        bound.insert(command);
    std::vector<std::string> names;
    for (const QAction *action : Registry.Actions())
        if (!action->menu() && !shown.count(action) &&
            !bound.count(action->objectName().toStdString()))
            names.push_back(NameOf(action));
    return names;
}

} // namespace wiring
