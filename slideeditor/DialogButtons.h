#pragma once
// The buttons under the slide editor's effect dialogs: named, so that tests and style sheets
// find them, and laid out alike in every dialog.
//
// Threads: the user-interface thread.

#include <initializer_list>

class QBoxLayout;
class QPushButton;
class QWidget;

// A push button with the caption Text (UTF-8) and the object name Name.
QPushButton *NamedButton(QWidget *Parent, const char *Text, const char *Name);

struct TDialogButtons {
    QPushButton *Accept = nullptr; // the default button
    QPushButton *Cancel = nullptr;
};

// A row added under Layout: the widgets of Left at the left, then the default button (Text,
// Name) and "Отмена" ("ButtonCancel") at the right.
TDialogButtons AddDialogButtons(QWidget *Dialog, QBoxLayout *Layout, const char *Text,
                                const char *Name, std::initializer_list<QWidget *> Left = {});
