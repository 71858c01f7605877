#pragma once
// A window's commands by name: one action per command, made once, which the window's menus,
// pop-ups, tool bars and buttons show and trigger by that name. A second item of one command
// (another caption, menu or state) is an alias: an action of its own that runs the command's
// work, so that no command's work is written twice.
//
// User-interface thread only.

#include <QAbstractButton>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

// How an item of a command shows when its menu opens. Checked: the check mark of an item that
// has one; none leaves the item as it is (an item without a check mark stays without one).
struct TCommandState {
    bool Enabled = true;
    bool Visible = true;
    std::optional<bool> Checked = std::nullopt;
    bool operator==(const TCommandState &) const = default;
};

// Where a part of a window (a page, a panel) registers the commands it owns into the window's
// registry; the window's menus and buttons reach them by name like its own.
class TCommandSink {
public:
    // The command Name, running Run when its action triggers; throws std::logic_error for a
    // name already taken.
    virtual QAction *Add(const std::string &Name, const QString &Caption,
                         std::function<void()> Run) = 0;
    // An item of its own (caption, keys, states) for the command Of, running Of's work whatever
    // Of's own state; throws std::logic_error when Of is no command.
    virtual QAction *AddAlias(const std::string &Name, const QString &Caption,
                              const std::string &Of) = 0;

protected:
    ~TCommandSink() = default;
};

class TCommandRegistry final : public TCommandSink {
public:
    // The actions are children of Owner and go with it.
    explicit TCommandRegistry(QWidget &Owner);

    QAction *Add(const std::string &Name, const QString &Caption,
                 std::function<void()> Run) override;
    QAction *AddAlias(const std::string &Name, const QString &Caption,
                      const std::string &Of) override;
    // The parent of a submenu the window fills; the menu is made here.
    QAction *AddSubmenu(const std::string &Name, const QString &Caption);

    // Name's action; nullptr for none.
    QAction *Action(const std::string &Name) const;
    // Name's action; throws std::logic_error for none, so that a binding by a wrong name fails
    // when the window is built.
    QAction &Require(const std::string &Name) const;
    // The actions of Names appended to Menu; nullptr makes a separator.
    void AddTo(QMenu &Menu, std::initializer_list<const char *> Names) const;
    // How a bound button shows: in its own states, or in the enabled and visible states its
    // command is given.
    enum class TButtonStates { Own, Command };
    // A click on Button triggers Name's action; the button keeps the name in its "command"
    // property.
    void Bind(QAbstractButton &Button, const std::string &Name,
              TButtonStates States = TButtonStates::Own);

    // The states of the named items and of the buttons that take their command's states; throws
    // std::logic_error for a name of no item, so that a misspelt state fails the window's tests.
    void ApplyStates(const std::map<std::string, TCommandState> &States) const;
    // One state of Name's item and of the buttons that take their command's states; throws
    // std::logic_error when Name is no item.
    void SetEnabled(const std::string &Name, bool Enabled) const;
    void SetVisible(const std::string &Name, bool Visible) const;

    // Whether Action is the one this registry made for its object name.
    bool Owns(const QAction *Action) const;
    // The command an item runs: its own name, or the command of an alias; "" for none.
    std::string CommandOf(const std::string &Name) const;
    // Every action, in the order made.
    const std::vector<QAction *> &Actions() const { return FActions; }

private:
    QAction *make(const std::string &Name, const QString &Caption);
    void setEnabled(QAction &Action, bool Enabled) const;
    void setVisible(QAction &Action, bool Visible) const;
    // The live buttons that take the states of Action's command.
    std::vector<QAbstractButton *> statedButtons(const QAction &Action) const;

    QWidget &FOwner;
    std::vector<QAction *> FActions;
    std::map<std::string, QAction *> FByName;
    std::map<std::string, std::string> FCommandOf;
    std::map<std::string, std::function<void()>> FRuns;
    std::multimap<std::string, QPointer<QAbstractButton>> FStatedButtons;
};
