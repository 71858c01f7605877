/*
 * Keeps a window's commands as named QActions owned by the window, so that menus, buttons and
 * state updates all reach a command through its name. Actions are created first; menus are then
 * filled and buttons bound by name, and an unknown name there throws std::logic_error. A button
 * click goes through the action, which runs the stored handler. State changes set the action and
 * then the buttons bound to follow it.
 */
#include "widgets/CommandRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

#include <stdexcept>

TCommandRegistry::TCommandRegistry(QWidget &Owner) : FOwner(Owner) {}

// The name also becomes the object name, which statedButtons and Owns use to get from an action
// back to its entry, so it must not change later.
QAction *TCommandRegistry::make(const std::string &Name, const QString &Caption) {
    if (FByName.count(Name))
        throw std::logic_error("command " + Name + " is made twice");
    auto *action = new QAction(Caption, &FOwner);
    action->setObjectName(QString::fromStdString(Name));
    FActions.push_back(action);
    FByName[Name] = action;
    return action;
}

QAction *TCommandRegistry::Add(const std::string &Name, const QString &Caption,
                               std::function<void()> Run) {
    if (!Run)
        throw std::logic_error("command " + Name + " has no handler");
    QAction *action = make(Name, Caption);
    // Stored as a copy before Run is moved into the connection below; AddAlias connects its own
    // action to this copy.
    FRuns[Name] = Run;
    FCommandOf[Name] = Name;
    QObject::connect(action, &QAction::triggered, &FOwner, std::move(Run));
    return action;
}

// Of must have been registered through Add. An alias has no handler entry of its own, so an alias
// of an alias throws; with "B" made an alias of "A", CommandOf("B") gives "A".
QAction *TCommandRegistry::AddAlias(const std::string &Name, const QString &Caption,
                                    const std::string &Of) {
    const auto run = FRuns.find(Of);
    if (run == FRuns.end())
        throw std::logic_error("command " + Name + " runs " + Of + ", which is no command");
    QAction *action = make(Name, Caption);
    FCommandOf[Name] = Of;
    QObject::connect(action, &QAction::triggered, &FOwner, run->second);
    return action;
}

QAction *TCommandRegistry::AddSubmenu(const std::string &Name, const QString &Caption) {
    QAction *action = make(Name, Caption);
    auto *menu = new QMenu(&FOwner);
    menu->setObjectName(QString::fromStdString(Name) + "Menu");
    action->setMenu(menu);
    return action;
}

QAction *TCommandRegistry::Action(const std::string &Name) const {
    const auto it = FByName.find(Name);
    return it == FByName.end() ? nullptr : it->second;
}

QAction &TCommandRegistry::Require(const std::string &Name) const {
    QAction *action = Action(Name);
    if (!action)
        throw std::logic_error("no command " + Name);
    return *action;
}

void TCommandRegistry::AddTo(QMenu &Menu, std::initializer_list<const char *> Names) const {
    for (const char *name : Names) {
        if (name)
            Menu.addAction(&Require(name));
        else
            Menu.addSeparator();
    }
}

void TCommandRegistry::Bind(QAbstractButton &Button, const std::string &Name,
                            TButtonStates States) {
    QAction &action = Require(Name);
    Button.setProperty("command", QString::fromStdString(Name));
    // Going through trigger means a disabled action ignores the click, even when the button itself
    // stays enabled because it does not follow the command's state.
    QObject::connect(&Button, &QAbstractButton::clicked, &action, &QAction::trigger);
    if (States == TButtonStates::Command)
        FStatedButtons.emplace(Name, &Button);
}

void TCommandRegistry::ApplyStates(const std::map<std::string, TCommandState> &States) const {
    // Every name is looked up before any state is set: a wrong one leaves the items as they were.
    for (const auto &entry : States)
        Require(entry.first);
    for (const auto &[name, state] : States) {
        QAction *action = Action(name);
        setEnabled(*action, state.Enabled);
        setVisible(*action, state.Visible);
        if (state.Checked) {
            // Qt ignores setChecked on an action that is not checkable, so this comes first.
            // Setting the check emits toggled, not triggered, so the handler does not run.
            action->setCheckable(true);
            action->setChecked(*state.Checked);
        }
    }
}

void TCommandRegistry::SetEnabled(const std::string &Name, bool Enabled) const {
    setEnabled(Require(Name), Enabled);
}

void TCommandRegistry::SetVisible(const std::string &Name, bool Visible) const {
    setVisible(Require(Name), Visible);
}

void TCommandRegistry::setEnabled(QAction &Action, bool Enabled) const {
    Action.setEnabled(Enabled);
    for (QAbstractButton *button : statedButtons(Action))
        button->setEnabled(Enabled);
}

void TCommandRegistry::setVisible(QAction &Action, bool Visible) const {
    Action.setVisible(Visible);
    for (QAbstractButton *button : statedButtons(Action))
        button->setVisible(Visible);
}

std::vector<QAbstractButton *> TCommandRegistry::statedButtons(const QAction &Action) const {
    std::vector<QAbstractButton *> buttons;
    // One command may have several buttons; entries whose pointer is null are skipped.
    for (auto [it, end] = FStatedButtons.equal_range(Action.objectName().toStdString()); it != end;
         ++it)
        if (it->second)
            buttons.push_back(it->second);
    return buttons;
}

// Comparing pointers rejects a foreign action that merely has the same object name.
bool TCommandRegistry::Owns(const QAction *Action) const {
    return Action && this->Action(Action->objectName().toStdString()) == Action;
}

// Gives an empty string for submenus and unknown names.
std::string TCommandRegistry::CommandOf(const std::string &Name) const {
    const auto it = FCommandOf.find(Name);
    return it == FCommandOf.end() ? std::string() : it->second;
}
