/*
 * Builds the row of buttons that closes a dialog; both buttons come from NamedButton, so each has
 * an object name to be found by.
 */
#include "slideeditor/DialogButtons.h"

#include <QBoxLayout>
#include <QPushButton>

QPushButton *NamedButton(QWidget *Parent, const char *Text, const char *Name) {
    auto *button = new QPushButton(QString::fromUtf8(Text), Parent);
    button->setObjectName(Name);
    return button;
}

TDialogButtons AddDialogButtons(QWidget *Dialog, QBoxLayout *Layout, const char *Text,
                                const char *Name, std::initializer_list<QWidget *> Left) {
    auto *row = new QHBoxLayout;
    Layout->addLayout(row);
    for (QWidget *widget : Left)
        row->addWidget(widget);
    // The stretch stands between the two groups, so Accept and Cancel keep to the right edge even
    // when Left is empty.
    row->addStretch();
    TDialogButtons buttons;
    buttons.Accept = NamedButton(Dialog, Text, Name);
    buttons.Accept->setDefault(true);
    buttons.Cancel = NamedButton(Dialog, "Отмена", "ButtonCancel");
    row->addWidget(buttons.Accept);
    row->addWidget(buttons.Cancel);
    return buttons;
}
