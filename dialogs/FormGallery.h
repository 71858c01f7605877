#pragma once
// The two picture pickers over the galleries shipped with the program: TFormGallery shows one
// folder, TFormGalleryCategory a folder whose sub-folders are categories, with a category list
// beside the thumbnails. Both are titled "Выбор изображения"; the caller sets GalleryFolderName
// and GalleryFile, runs the dialog and reads GalleryFile after OK.
// User-interface thread only (the thumbnails decode on the view's own threads).

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;
class TThumbnailView;

class TFormGalleryBase : public QDialog {
    Q_OBJECT
public:
    // The gallery folder relative to the program folder ("Images\Background"); the name is
    // compared exactly, "\" separators are accepted.
    QString GalleryFolderName;
    // In: the picture to pre-select (full path, case ignored). Out after OK: the chosen one,
    // empty when nothing was selected.
    QString GalleryFile;
    // The folder that GalleryFolderName is relative to (the program data folder by default).
    QString ProgramFolder;

    TThumbnailView *BrowserGallery = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QPushButton *ButtonOtherFile =
        nullptr; // "Выбрать другой файл", hidden unless a caller shows it
    // The file "Выбрать другой файл" picks (empty when cancelled): the program's own file dialog.
    std::function<QString()> ChooseOtherFile;

    // The gallery folder as a local path ending with "/".
    QString GalleryPath() const;

protected:
    explicit TFormGalleryBase(QWidget *parent);
    // Selects GalleryFile when the view holds it and scrolls it into view; false when it is
    // not there (an empty GalleryFile deselects all).
    bool SelectGalleryFile();
    // Fills the view on the first show.
    virtual void FillGallery() = 0;
    virtual void StoreResult();
    void showEvent(QShowEvent *event) override;
    // The grid is laid out again on every resize of the view.
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *FBody = nullptr; // where a subclass puts its controls beside the view

private:
    void OkClick();
    void OtherFileClick();
    bool FFilled = false;
};

class TFormGallery : public TFormGalleryBase {
    Q_OBJECT
public:
    explicit TFormGallery(QWidget *parent = nullptr);

protected:
    void FillGallery() override;
};

class TFormGalleryCategory : public TFormGalleryBase {
    Q_OBJECT
public:
    explicit TFormGalleryCategory(QWidget *parent = nullptr);

    // The category sub-folders in list order ("Misc" last); entry i + 1 of the list is
    // CategoryFolders[i].
    QStringList CategoryFolders;
    QListWidget *ListCategories = nullptr;

    // The background category chosen at the last OK; lives for the run of the program only.
    static int LastBackgroundCategory;

    // How a folder name is shown in the list of this gallery.
    QString DisplayName(const QString &folderName) const;
    // Empties the view and fills it with list entry `entry` (0: all categories in order).
    void SelectCategory(int entry);

protected:
    void FillGallery() override;
    void StoreResult() override;

private:
    void FillCategory(const QString &folderName);
};
