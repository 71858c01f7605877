#pragma once
// The main window's texts that are composed at run time (the file filters of its dialogs) and
// the "Язык" menu over the languages the program ships. The program ships its Russian texts
// only, so choosing a language rebuilds the same texts and lays the window out again.
// User-interface thread only.

#include <string>
#include <vector>

class QMenu;
class TMainForm;

class TActionsLocalization {
public:
    explicit TActionsLocalization(TMainForm &Form);

    struct TLanguage {
        int ID;
        const char *Caption; // the language's own name
    };
    static const std::vector<TLanguage> &ShippedLanguages();

    int ActiveLanguage = 0;
    // The filters of the music open dialog and of the frame-save dialog ("name|patterns|...").
    std::string MusicOpenDialogFilter;
    std::string SaveImageDialogFilter;

    // With the window's updates held: the texts, the menu's tick, then a new layout of the
    // window and its web-link parameters.
    void SetLanguage(int ID);
    void UpdateMainForm();
    // Ticks the active language in the "Язык" menu.
    void UpdateActiveLanguage();
    // Fills Menu with one checkable item per shipped language ("ItemLanguage" + ID).
    void BuildLanguageMenu(QMenu *Menu);

private:
    TMainForm &FForm;
    QMenu *FMenu = nullptr;
};
