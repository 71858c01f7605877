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

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace wiring {

// A pointer to the protected member taken inside a derived class calls it on any object, with
// no downcast of an object that is not one.
struct SignalPeek : QObject {
    static bool IsConnected(const QObject *sender, const QMetaMethod &signal) {
        return (sender->*&SignalPeek::isSignalConnected)(signal);
    }
};

inline bool IsConnected(const QObject *sender, const QMetaMethod &signal) {
    return SignalPeek::IsConnected(sender, signal);
}

// A name a failure message can show: the object name, else the text.
inline std::string NameOf(const QAction *action) {
    return (action->objectName().isEmpty() ? action->text() : action->objectName()).toStdString();
}
inline std::string NameOf(const QAbstractButton *button) {
    return (button->objectName().isEmpty() ? button->text() : button->objectName()).toStdString();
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
    static const QMetaMethod buttonSignals[] = {QMetaMethod::fromSignal(&QAbstractButton::clicked),
                                                QMetaMethod::fromSignal(&QAbstractButton::pressed),
                                                QMetaMethod::fromSignal(&QAbstractButton::released),
                                                QMetaMethod::fromSignal(&QAbstractButton::toggled)};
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

} // namespace wiring
