#pragma once
// The favourite folders of the file browser: names and paths kept in the program settings
// ("FavoritesCount", "FavoritesN<i>", "FavoritesP<i>", numbered from 1), the list dialog
// "Избранные папки" and the dialog of one entry.
//
// User-interface thread only.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class TUserDialogs;

struct TFavorites {
    std::vector<std::string> Names, Paths; // of equal length, in the same order
    int Count() const { return int(Names.size()); }
    bool operator==(const TFavorites &) const = default;
};

// Appends every entry whose name and path are both stored; an unreadable key adds nothing.
void LoadFavorites(TFavorites &Favorites);
// Writes the count and the entries; values of a longer list saved before stay in the key and are
// never read.
void SaveFavorites(const TFavorites &Favorites);
// The name proposed for a folder: its last component, "Избранное" for the root.
std::string ProposedFavoriteName(const std::string &Folder);

class TFormEditFavorites : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditFavorites(TUserDialogs &Dialogs, QWidget *parent = nullptr);

    QLineEdit *EditName = nullptr, *EditPath = nullptr;
    QPushButton *ButtonBrowse = nullptr, *ButtonSave = nullptr, *ButtonCancel = nullptr;
    bool EditMode = false;

    // Captioned "Изменить" in edit mode, else "Добавить".
    void SetEditMode(bool editMode);
    std::string Name() const;
    std::string Path() const;
    // Asked through the user's dialogs: on Save, the name and the folder.
    struct TEntry {
        std::string Name, Path;
    };
    using Answer = std::optional<TEntry>;
    Answer TakeAnswer(int Result) const {
        return Result == Accepted ? Answer(TEntry{Name(), Path()}) : std::nullopt;
    }
    void SetEntry(const std::string &name, const std::string &path);

private:
    void updateSaveButton();
    void save();
    TUserDialogs &FDialogs;
};

class TFormFavorites : public QDialog {
    Q_OBJECT
public:
    // Works on a copy of Favorites; Save puts the copy back and stores it.
    TFormFavorites(TFavorites &Favorites, TUserDialogs &Dialogs, QWidget *parent = nullptr);

    TFavorites Working; // Names and Folders of the working copy
    QTreeWidget *ListView = nullptr;
    QPushButton *ButtonEdit = nullptr, *ButtonDelete = nullptr, *ButtonUp = nullptr,
                *ButtonDown = nullptr, *ButtonClear = nullptr, *ButtonSave = nullptr,
                *ButtonCancel = nullptr;

    int SelectedRow() const;
    void SelectRow(int row);
    void EditSelected();
    void DeleteSelected();
    void MoveSelected(int step);
    void ClearList();
    void UpdateButtons();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillList();
    void save();
    TFavorites &FTarget;
    TUserDialogs &FDialogs;
};
