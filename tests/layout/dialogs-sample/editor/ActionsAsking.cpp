// A window's actions asking the user: the direct forms are refused, the forms through the
// window's dialogs pass.
#include "editor/ActionsAsking.h"

void TActionsAsking::About() {
    TFormAbout about(Owner);
    about.exec();
}

void TActionsAsking::Faders() {
    auto form = std::make_unique<TFormFaders>(Owner);
    if (form->exec() != QDialog::Accepted)
        return;
    // form.exec() in a comment is no call
    Dialogs.Ask(*form);
}

void TActionsAsking::Warn() {
    ZelMessageBox("Файл не найден.", TMsgFlags::IconWarning);
    Dialogs.Message("Файл не найден.", TMsgFlags::IconWarning);
}
