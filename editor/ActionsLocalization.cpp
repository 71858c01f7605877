/*
 * Builds the language menu and applies the choice made in it. Each item's command runs
 * SetLanguage, which refreshes the filters and the ticks before the window is laid out again.
 * Items are looked up by a name made from the language ID, so no action pointers are kept.
 */
#include "editor/ActionsLocalization.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTimer>

#include "core/ZelLocalization.h"
#include "editor/EditorStartup.h"
#include "editor/MainForm.h"
#include "timeline/TimeLine.h"

TActionsLocalization::TActionsLocalization(TMainForm &Form) : FForm(Form) {}

const std::vector<TActionsLocalization::TLanguage> &TActionsLocalization::ShippedLanguages() {
    static const std::vector<TLanguage> languages = {{0, "Русский"}};
    return languages;
}

void TActionsLocalization::SetLanguage(int ID) {
    FForm.setUpdatesEnabled(false);
    // An ID that is not shipped leaves ActiveLanguage as it was, yet everything below still runs.
    for (const TLanguage &language : ShippedLanguages())
        if (language.ID == ID)
            ActiveLanguage = ID;
    UpdateMainForm();
    UpdateActiveLanguage();
    FForm.PanelRightResize();
    FForm.PageControlResize();
    FForm.FormResize(false);
    if (FForm.TimeLine)
        FForm.TimeLine->InvalidateComponent(true);
    FForm.setUpdatesEnabled(true);
    InitWebLinkParams();
}

void TActionsLocalization::UpdateMainForm() {
    MusicOpenDialogFilter = ZelLocalization::MusicOpenFilter();
    SaveImageDialogFilter = ZelLocalization::SaveImageFilter();
}

namespace {

std::string languageCommand(int ID) { return "ItemLanguage" + std::to_string(ID); }

} // namespace

void TActionsLocalization::UpdateActiveLanguage() {
    if (!FMenu)
        return;
    // Qt toggles a checkable action when it is clicked, so picking the active language again would
    // clear its tick without this pass.
    for (const TLanguage &language : ShippedLanguages())
        if (QAction *item = FForm.Commands.Action(languageCommand(language.ID)))
            item->setChecked(language.ID == ActiveLanguage);
}

void TActionsLocalization::BuildLanguageMenu(QMenu *Menu) {
    // Must be set before the closing UpdateActiveLanguage call, which does nothing while FMenu is
    // null.
    FMenu = Menu;
    for (const TLanguage &language : ShippedLanguages()) {
        QAction *item =
            FForm.Commands.Add(languageCommand(language.ID), QString::fromUtf8(language.Caption),
                               [this, id = language.ID] { SetLanguage(id); });
        item->setCheckable(true);
        Menu->addAction(item);
    }
    UpdateActiveLanguage();
}
