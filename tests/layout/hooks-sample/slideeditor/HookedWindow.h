#pragma once
// A window with each kind of hook the check refuses, and the forms it lets pass.

#include <functional>
#include <string>

class QDialog;

class THookedWindow {
public:
    // How the window runs its dialog.
    static std::function<int(QDialog &)> RunModal;
    // Opens the help page; tests replace it.
    std::function<bool(const std::string &)> OpenHelp;
    // A member a caller sets is no hook: the window asks through what its constructor got.
    std::function<void()> OnClose;
};

extern std::function<bool(const std::string &address)> OpenAddressHook;
std::function<void()> &HelpOpener();
void RunWith(const std::function<int(QDialog &)> &Exec);
