#pragma once
// What a wiring test asks of a real window: which of its actions and buttons nobody listens to.
// Qt keeps the receiver count protected; a derived view of QObject reads it without changing it.

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QWidget>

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
    static const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
    static const QMetaMethod toggled = QMetaMethod::fromSignal(&QAction::toggled);
    std::vector<std::string> names;
    for (const QAction *action : Root->findChildren<QAction *>()) {
        if (action->isSeparator() || action->menu() || action->text().isEmpty())
            continue;
        if (!IsConnected(action, triggered) && !IsConnected(action, toggled))
            names.push_back(NameOf(action));
    }
    return names;
}

// Buttons under Root with no receiver of clicked, pressed, released or toggled, and no menu.
inline std::vector<std::string> UnconnectedButtons(const QObject *Root) {
    static const QMetaMethod buttonSignals[] = {QMetaMethod::fromSignal(&QAbstractButton::clicked),
                                                QMetaMethod::fromSignal(&QAbstractButton::pressed),
                                                QMetaMethod::fromSignal(&QAbstractButton::released),
                                                QMetaMethod::fromSignal(&QAbstractButton::toggled)};
    std::vector<std::string> names;
    for (const QAbstractButton *button : Root->findChildren<QAbstractButton *>()) {
        bool connected = false;
        for (const QMetaMethod &signal : buttonSignals)
            connected = connected || IsConnected(button, signal);
        if (!connected)
            names.push_back(NameOf(button));
    }
    return names;
}

} // namespace wiring
