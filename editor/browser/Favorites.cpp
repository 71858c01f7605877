/*
 * Keeps the list of favourite folders in the program settings and lets the user edit it in two
 * dialogs. The list dialog changes its own copy; every change goes to that copy first, then the
 * view is rebuilt from it and a row selected again, so a row number is also the index into both
 * vectors. The entry dialog only collects and checks a name and a path, and the list dialog puts
 * the answer into the copy. Settings are written when the list dialog is saved, not at each edit.
 */
#include "editor/browser/Favorites.h"

#include "widgets/UserDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "core/ZelFormUtils.h"
#include "editor/browser/BrowserFolders.h"
#include "widgets/ZelMessageDialog.h"

namespace {

std::string nameKey(int i) { return "FavoritesN" + std::to_string(i); }
std::string pathKey(int i) { return "FavoritesP" + std::to_string(i); }

} // namespace

// Appends without clearing, so loading twice into the same list would double the entries.
void LoadFavorites(TFavorites &Favorites) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    const auto count = key.ReadInteger("FavoritesCount");
    if (!count)
        return;
    // The stored count may claim millions: the entries, written without gaps, end the loop.
    for (int64_t i = 1; i <= *count; ++i) {
        const auto name = key.ReadString(nameKey(int(i)));
        const auto path = key.ReadString(pathKey(int(i)));
        // Both values absent marks the end of the entries, whatever the count says.
        if (!name && !path)
            break;
        // Half an entry is skipped as a whole to keep Names and Paths the same length. If entry 2
        // of 3 has no path, entries 1 and 3 are loaded and become indexes 0 and 1.
        if (!name || !path)
            continue;
        Favorites.Names.push_back(*name);
        Favorites.Paths.push_back(*path);
    }
}

void SaveFavorites(const TFavorites &Favorites) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    key.WriteInteger("FavoritesCount", Favorites.Count());
    for (int i = 1; i <= Favorites.Count(); ++i) {
        key.WriteString(nameKey(i), Favorites.Names[i - 1]);
        key.WriteString(pathKey(i), Favorites.Paths[i - 1]);
    }
}

std::string ProposedFavoriteName(const std::string &Folder) {
    std::string path = Folder;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // "/home/photos/" has become "/home/photos" and gives "photos". Without any slash rfind
    // returns npos, and npos + 1 wraps to 0, so the whole text is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.empty() ? "Избранное" : name;
}

TFormEditFavorites::TFormEditFavorites(TUserDialogs &Dialogs, QWidget *parent)
    : QDialog(parent), FDialogs(Dialogs) {
    setObjectName("FormEditFavorites");
    setWindowTitle("Добавить");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Имя:", this));
    EditName = new QLineEdit(this);
    EditName->setObjectName("EditName");
    layout->addWidget(EditName);
    layout->addWidget(new QLabel("Расположение:", this));
    auto *pathRow = new QHBoxLayout;
    EditPath = new QLineEdit(this);
    EditPath->setObjectName("EditPath");
    ButtonBrowse = new QPushButton("...", this);
    pathRow->addWidget(EditPath, 1);
    pathRow->addWidget(ButtonBrowse);
    layout->addLayout(pathRow);
    auto *buttons = new QHBoxLayout;
    ButtonSave = new QPushButton("Сохранить", this);
    ButtonSave->setObjectName("ButtonSave");
    ButtonSave->setDefault(true);
    ButtonCancel = new QPushButton("Отмена", this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addStretch();
    buttons->addWidget(ButtonSave);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());
    // Connected only after ButtonSave exists, because the handler uses it. Text set from code, by
    // SetEntry or the browse button, also raises textChanged and so keeps the button's state
    // right.
    connect(EditName, &QLineEdit::textChanged, this, [this] { updateSaveButton(); });
    connect(EditPath, &QLineEdit::textChanged, this, [this] { updateSaveButton(); });
    connect(ButtonBrowse, &QPushButton::clicked, this, [this] {
        const std::string folder = FDialogs.FolderName({}, EditPath->text().toStdString());
        // An empty result leaves the path already typed as it is.
        if (!folder.empty())
            EditPath->setText(QString::fromStdString(WithTrailingSlash(folder)));
    });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { save(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // No text has changed yet, so the first state, disabled for two empty fields, has to be set
    // here.
    updateSaveButton();
}

void TFormEditFavorites::SetEditMode(bool editMode) {
    EditMode = editMode;
    setWindowTitle(editMode ? "Изменить" : "Добавить");
    updateSaveButton();
}

std::string TFormEditFavorites::Name() const { return EditName->text().toStdString(); }

std::string TFormEditFavorites::Path() const { return EditPath->text().toStdString(); }

void TFormEditFavorites::SetEntry(const std::string &name, const std::string &path) {
    EditName->setText(QString::fromStdString(name));
    EditPath->setText(QString::fromStdString(path));
}

void TFormEditFavorites::updateSaveButton() {
    ButtonSave->setEnabled(!EditName->text().isEmpty() && !EditPath->text().isEmpty());
}

// Accepts only a path that is an existing folder; otherwise the dialog stays open with its fields
// untouched. The error code overload makes a failed lookup count as "not a folder" instead of
// throwing. Nothing is stored here: the caller reads the name and path from the answer.
void TFormEditFavorites::save() {
    std::error_code error;
    if (!std::filesystem::is_directory(Path(), error)) {
        FDialogs.Message("Не удается найти указанную папку.", TMsgFlags::IconInformation);
        return;
    }
    accept();
}

// FTarget is a reference to the caller's list, so that list must outlive the dialog.
TFormFavorites::TFormFavorites(TFavorites &Favorites, TUserDialogs &Dialogs, QWidget *parent)
    : QDialog(parent), Working(Favorites), FTarget(Favorites), FDialogs(Dialogs) {
    setObjectName("FormFavorites");
    setWindowTitle("Избранные папки");
    auto *layout = new QHBoxLayout(this);
    ListView = new QTreeWidget(this);
    ListView->setObjectName("ListView");
    ListView->setRootIsDecorated(false);
    ListView->setHeaderLabels({"Имя", "Расположение"});
    ListView->header()->resizeSection(0, 160);
    layout->addWidget(ListView, 1);
    auto *column = new QVBoxLayout;
    auto button = [this, column](QPushButton *&target, const char *name, const char *caption) {
        target = new QPushButton(QString::fromUtf8(caption), this);
        target->setObjectName(name);
        // QDialog would otherwise let Enter press one of these buttons; this way it reaches
        // keyPressEvent, which edits the selected row when the list has the focus.
        target->setAutoDefault(false);
        target->setMinimumWidth(target->sizeHint().width() + 16);
        column->addWidget(target);
    };
    button(ButtonEdit, "ButtonEdit", "Изменить");
    button(ButtonDelete, "ButtonDelete", "Удалить из списка");
    button(ButtonUp, "ButtonUp", "Переместить выше");
    button(ButtonDown, "ButtonDown", "Переместить ниже");
    button(ButtonClear, "ButtonClear", "Очистить список");
    column->addStretch();
    button(ButtonSave, "ButtonSave", "Сохранить");
    button(ButtonCancel, "ButtonCancel", "Отмена");
    layout->addLayout(column);
    resize(620, 340);

    connect(ButtonEdit, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(ButtonUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ClearList(); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { save(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    fillList();
    SelectRow(0);
}

int TFormFavorites::SelectedRow() const {
    const QList<QTreeWidgetItem *> selected = ListView->selectedItems();
    // Items are all top level and in the order of Working, so this position indexes Names and
    // Paths directly; -1 means nothing is selected.
    return selected.isEmpty() ? -1 : ListView->indexOfTopLevelItem(selected.first());
}

// Any row may be passed: topLevelItem gives null outside the list, which leaves nothing selected.
// The buttons are updated explicitly because moving an entry or emptying the list can change what
// they allow without relying on a selection signal.
void TFormFavorites::SelectRow(int row) {
    ListView->clearSelection();
    if (QTreeWidgetItem *item = ListView->topLevelItem(row)) {
        item->setSelected(true);
        ListView->setCurrentItem(item);
    }
    UpdateButtons();
}

// Clearing the view loses the selection, so callers select a row or update the buttons afterwards.
void TFormFavorites::fillList() {
    ListView->clear();
    for (int i = 0; i < Working.Count(); ++i)
        new QTreeWidgetItem(ListView, {QString::fromStdString(Working.Names[i]),
                                       QString::fromStdString(Working.Paths[i])});
}

void TFormFavorites::UpdateButtons() {
    const int row = SelectedRow();
    ButtonEdit->setEnabled(row >= 0);
    ButtonDelete->setEnabled(row >= 0);
    ButtonUp->setEnabled(row > 0);
    // In a list of three, row 0 can only move down, row 2 only up, and row 1 both ways.
    ButtonDown->setEnabled(row >= 0 && row < Working.Count() - 1);
    ButtonClear->setEnabled(Working.Count() > 0);
}

void TFormFavorites::EditSelected() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    TFormEditFavorites editor(FDialogs, this);
    editor.SetEntry(Working.Names[row], Working.Paths[row]);
    editor.SetEditMode(true);
    const TFormEditFavorites::Answer entry = FDialogs.Ask(editor);
    // No answer means the editor was not saved, and the entry keeps its old values.
    if (!entry)
        return;
    Working.Names[row] = entry->Name;
    Working.Paths[row] = entry->Path;
    fillList();
    SelectRow(row);
}

void TFormFavorites::DeleteSelected() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    Working.Names.erase(Working.Names.begin() + row);
    Working.Paths.erase(Working.Paths.begin() + row);
    fillList();
    // The entry that moved into the gap is selected. Deleting row 2 of three leaves a count of 2
    // and selects row 1; deleting the only entry gives -1, which selects nothing.
    SelectRow(std::min(row, Working.Count() - 1));
}

void TFormFavorites::MoveSelected(int step) {
    const int row = SelectedRow();
    const int other = row + step;
    // The row needs its own test: with nothing selected, -1 plus a step of 1 is 0, which would
    // pass as a valid target.
    if (row < 0 || other < 0 || other >= Working.Count())
        return;
    std::swap(Working.Names[row], Working.Names[other]);
    std::swap(Working.Paths[row], Working.Paths[other]);
    fillList();
    // The selection follows the moved entry, so repeated presses carry the same entry further.
    SelectRow(other);
}

void TFormFavorites::ClearList() {
    if (FDialogs.Message("Очистить список избранных папок?", TMsgFlags::YesNoQuestion) != idYes)
        return;
    // Empties both vectors together, in the copy alone, so Cancel still leaves the caller's list
    // as it was.
    Working = TFavorites();
    fillList();
    UpdateButtons();
}

void TFormFavorites::save() {
    // The caller's list is replaced before storing, so the program and the settings receive the
    // same entries.
    FTarget = Working;
    SaveFavorites(FTarget);
    accept();
}

// Delete works whichever of the dialog's buttons has the focus, provided the key reaches the
// dialog; Enter edits only from the list. Other keys go to QDialog, which closes the dialog on
// Escape.
void TFormFavorites::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Delete) {
        DeleteSelected();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ListView->hasFocus()) {
        EditSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}
