#pragma once
// Qt's own texts (file dialogs, standard buttons) in the program's language: the translations
// Qt ships for Russian, installed on the application. Call once the application exists.

#include <string>

// The folder searched when Folder is empty: Qt's own translation folder. False when no
// translation was found there; the dialogs then stay in English.
bool LoadQtTranslations(const std::string &Folder = {});
