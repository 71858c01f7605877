#pragma once
// The file browser of the add page ("Фотографии"): a folder tree with "/" as its root, the
// thumbnail view of the current folder, back and forward through the folder history, the add
// buttons, the view's context menu (the window's file commands), drags of thumbnails onto the show
// strip, the favourite folders, and the files dropped on the main window from outside. What it
// asks of the rest of the editor (the story board, the project, the soundtrack, the preview)
// goes through TBrowserHost.
//
// User-interface thread only; the thumbnails come from TThreadPreview.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/browser/BrowserFolders.h"
#include "editor/browser/Favorites.h"

class QAction;
class QFileSystemModel;
class QBoxLayout;
class QMenu;
class QMimeData;
class QToolButton;
class QTreeView;
class QWidget;
class TThreadPreview;
class TThumbnailView;
class TTimeLine;
class TUserDialogs;

// The editor's parts the browser calls into.
class TBrowserHost {
public:
    virtual ~TBrowserHost() = default;

    // The story board: slides from picture and video files, appended or inserted at an index.
    virtual void AddImages(const std::vector<std::string> &files) = 0;
    virtual void InsertImages(int index, const std::vector<std::string> &files) = 0;
    virtual bool FirstSlideEmpty() = 0;
    virtual int SlideCount() = 0;
    virtual void UpdateAttachSlides() = 0;
    // The project: "Новый проект", loading a project file, whether a file is the one open.
    virtual void NewProject() = 0;
    virtual bool LoadProject(const std::string &path) = 0;
    virtual bool ThisProjectIsOpen(const std::string &path) = 0;
    // The soundtrack: sound files to the music (true) or voice list, and the music page shown.
    virtual bool AddMusic(const std::vector<std::string> &files, bool isMusic) = 0;
    virtual void ShowMusicPage(bool isMusic) = 0;
    // Whether the music page shows its voice list and a screen point lies on that list.
    virtual bool PointInVoiceList(QPoint global) = 0;
    // The main window: its main panel (hidden under the start page), whether it takes input.
    virtual bool MainPanelVisible() = 0;
    virtual bool WindowEnabled() = 0;
    // Files the show uses (the player's texture cache), for the "added" marks.
    virtual std::vector<std::string> UsedFiles() = 0;
    // The main window's reaction to a new pick (its preview timer).
    virtual void SelectionChanged() = 0;
    virtual void ShowStatus(const std::string &text) = 0;
    // The preview of the picked file; a null picture clears it. videoButton shows the play button.
    virtual void ShowPreview(const QImage &picture, bool videoButton) = 0;
    // Hides the preview so that the player shows; shows the cleared preview in its place.
    virtual void HidePreview() = 0;
    virtual void ShowPreviewPanel() = 0;
    // The clip viewer "Просмотр видео": true when the user asked to add the clip.
    virtual bool ViewVideo(const std::string &file) = 0;
    // Opens a file or folder with the desktop's handler.
    virtual bool OpenInShell(const std::string &path) = 0;
};

// What the browser's buttons and menu items depend on.
struct TBrowserFacts {
    bool PictureSelected = false, VideoSelected = false, ParentSelected = false;
    bool CanBack = false, CanNext = false;
    bool LastItemIsFile = false; // the view's last item is a file
    bool HasItems = false, HasSelection = false;
};
struct TBrowserButtonStates {
    bool Add = false; // ButtonAdd, "Добавить", "Открыть файл", "Изменить файл"
    bool AddAll = false; // ButtonAddAll, "Добавить все..."
    bool Back = false, Next = false;
    bool Rotate = false;
    bool SelectAll = false;
    bool Deselect = false, Delete = false, Properties = false;
    bool operator==(const TBrowserButtonStates &) const = default;
};
TBrowserButtonStates BrowserButtonStates(const TBrowserFacts &f);

// What a drop on the main window does.
struct TDropFacts {
    bool MainPanelVisible = true;
    bool OverVoiceList = false; // the point lies on the shown voice list of the music page
};
struct TDropPlan {
    std::string Project; // a project to open; then nothing else happens
    bool NewProject = false;
    std::vector<std::string> Media, Sounds;
    bool SoundsAsVoice = false;
};
TDropPlan PlanDrop(const TDroppedFiles &files, const TDropFacts &facts);
// The local files of a drag's "text/uri-list"; other addresses are left out.
std::vector<std::string> GetDroppedFileNames(const QMimeData *data);

// The rows of the "Свойства" dialog: name, folder, size, date and, for pictures, the picture size.
std::vector<std::pair<std::string, std::string>> FilePropertiesRows(const std::string &path);

class TActionsBrowser : public QObject {
    Q_OBJECT
public:
    // Builds the page into Parent, loads the favourites and starts the thumbnail worker.
    // Decode replaces the worker's decoder (tests).
    TActionsBrowser(QWidget *Parent, TBrowserHost &Host, TUserDialogs &Dialogs,
                    TTimeLine *TimeLine = nullptr,
                    std::function<QImage(const std::string &, int)> Decode = {});
    ~TActionsBrowser() override;

    TBrowserHost &Host;
    TUserDialogs &Dialogs;
    TTimeLine *TimeLine = nullptr;

    // The page's controls.
    QWidget *Page = nullptr;
    QTreeView *ShellTreeView = nullptr;
    QFileSystemModel *ShellModel = nullptr;
    TThumbnailView *ImageBrowser = nullptr;
    QToolButton *ButtonBack = nullptr, *ButtonNext = nullptr, *ButtonAdd = nullptr,
                *ButtonAddAll = nullptr, *ButtonFavorites = nullptr;
    // "Удалить фото" and "Удалить все фото из проекта": slides of the strip, run by the main
    // window's commands.
    QToolButton *ButtonDel = nullptr, *ButtonDelAll = nullptr;
    // The view's menu of file commands and the favourites' menu: the window puts its commands in
    // them; the favourites' menu lists the favourite folders after its separator.
    QMenu *PopupBrowser = nullptr, *PopupFavorites = nullptr;

    QImage FolderImage;
    bool WorkShell = false;
    TFolderHistory Navigation;
    std::string CurrentFolder; // with a trailing "/"
    std::vector<std::string> CurrentFolderList;
    std::vector<bool> VideosList;
    bool DragDropProcess = false, DragDropBegin = false;
    QPoint MouseDxDy;
    int LastSelectIndex = -1; // the item last pressed, which the file commands act on
    bool IsMainPanelVisible = true, IsDragPhotosOrVideos = false;
    TFavorites Favorites;
    std::unique_ptr<TThreadPreview> Thread;

    // The width of the folder tree's panel, which the window keeps across runs; the view beside
    // it takes what is left.
    int TreeWidth() const;
    void SetTreeWidth(int Width);

    // --- folders
    void OpenBrowserFolder(const std::string &Path, bool FromTree);
    // Moves the tree to a folder, which opens it through the tree's change event.
    void SetTreePath(const std::string &Path);
    void ShellTreeViewChange();
    void ImageBrowserDblClick(int Index);
    void Back();
    void Next();

    // --- adding to the show
    // The selected files in the order the user picked them.
    std::vector<std::string> SelectedFiles() const;
    std::vector<QString> SelectionOrder; // captions of the selected files, first picked first
    void AddSelected();
    void InsertSelected(int Index);
    void SelectAll();
    void DeselectAll();
    void AddAll();

    // --- file commands on LastSelectIndex
    std::string TargetPath() const;
    std::string GetItemFileName(int Index) const;
    void OpenSelectImage();
    void EditSelectImage();
    void DeleteSelectImage();
    void PropertiesSelectImage();
    void RotateSelectImage(bool CCW);

    // --- preview and marks
    void OnSelectImage();
    void ClearImagePreview();
    // Only while the show has slides, for the player to show.
    void HideImagePreview();
    void ShowClearPreview();
    void ShowVideoPlayer();
    TBrowserFacts Facts() const;
    void UpdateButtons();
    void UpdateVideosList();
    void UpdateBrowserAddedImage();

    // --- drags of thumbnails onto the strip
    void BrowserImageMouseDown(int Index, QPoint Offset, bool CanDrag);
    void BrowserImageMouseMove(QPoint Global);
    void BrowserImageMouseUp(QPoint Global);

    // --- the main window's drop calls; true accepts
    bool DragEnter(const QMimeData *Data);
    void DragOver(QPoint Global);
    void DragLeave();
    bool Drop(const QMimeData *Data, QPoint Global);

    // --- favourites
    void GenerateFavoritesMenu();
    void ShowFavorites();
    void FavoritesMenuClick(int Index);
    void AddCurrentFolderToFavorites();
    void ShowFavoritesEditor();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage(QWidget *parent);
    void buildMenus();
    void drawItemMarks(QPainter &painter, int index, const QRect &picture) const;
    bool pointInTimeLine(QPoint global) const;
    void showDragWindow(QPoint global);
    void hideDragWindow();
    void removeVanishedItem();
    void followSelectionOrder();
    // The buttons over the thumbnails show their pictures alone when their captions do not fit.
    void fitButtonCaptions();
    QPointer<QWidget> FPage; // the page goes with the browser
    QWidget *FViewport = nullptr;
    QWidget *FButtonPanel = nullptr;
    QBoxLayout *FButtonRow = nullptr;
    QAction *FFavoritesSeparator = nullptr;
};
