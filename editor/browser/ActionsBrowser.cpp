/*
 * Runs the browser page: a folder tree beside a thumbnail view, with commands that add, delete,
 * rotate and preview the files shown. A choice in the tree opens the folder in the view and enters
 * it in the history; double clicks and favourites go through the tree for the same reason, while
 * Back and Next open the folder directly. The view's items, CurrentFolderList and VideosList are
 * matched by index and must change together. Files reach the show through the host, by button, by
 * dragging a thumbnail or by a drop from outside.
 */
#include "editor/browser/ActionsBrowser.h"

#include "widgets/UserDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "core/AppLog.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "editor/browser/BrowserPictures.h"
#include "editor/browser/FolderView.h"
#include "editor/browser/ThreadPreview.h"
#include "layers/PictureRoutines.h"
#include "platform/imaging/Imaging.h"
#include "platform/media/GrabVideoFrame.h"
#include "platform/shell/Shell.h"
#include "timeline/StretchDrawer.h"
#include "timeline/TimeLine.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// The box for the worker's thumbnails and for the one reloaded after a rotation; it is a little
// larger than the 120 x 100 cells.
constexpr int ThumbnailBox = 128;

// The error_code form makes an unreadable path count as missing instead of throwing.
bool exists(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// The size test keeps the root: "/a/b//" becomes "/a/b", but "/" stays "/".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder picture of the view: "Folder.bmp" of the resources, or the same drawn here when the
// program was shipped without it.
QImage loadFolderImage() {
    QImage image(QString::fromStdString(GetResourcesPath() + "Folder.bmp"));
    return image.isNull() ? DrawFolderPicture() : image;
}

// Divides by 1024 until the value is below it or the units run out: 1536 gives "1.5 КБ", and 2048
// gigabytes stay "2048.0 ГБ". Plain bytes are written as a whole number without a decimal.
std::string sizeText(uintmax_t bytes) {
    const char *units[] = {"байт", "КБ", "МБ", "ГБ"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return unit == 0 ? std::to_string(bytes) + " " + units[0]
                     : QString::number(value, 'f', 1).toStdString() + " " + units[unit];
}

} // namespace

// Turns the facts into enabled states without touching a widget, so the rules can be read and
// tried apart from the page.
TBrowserButtonStates BrowserButtonStates(const TBrowserFacts &f) {
    TBrowserButtonStates s;
    const bool media = f.PictureSelected || f.VideoSelected;
    s.Add = media;
    // Adding everything needs a file as the last item and either selected media or the selected
    // parent entry. A view that ends with a folder doesn't offer it.
    s.AddAll = f.LastItemIsFile && (media || f.ParentSelected);
    s.Back = f.CanBack;
    s.Next = f.CanNext;
    s.Rotate = f.PictureSelected;
    s.SelectAll = f.HasItems;
    s.Deselect = s.Delete = s.Properties = f.HasSelection;
    return s;
}

// Decides what a drop does before anything is changed. A project file wins: the first one is
// opened, and media, sounds and further projects in the same drop are ignored.
TDropPlan PlanDrop(const TDroppedFiles &files, const TDropFacts &facts) {
    TDropPlan plan;
    if (!files.Projects.empty()) {
        plan.Project = files.Projects.front();
        return plan;
    }
    // With the main panel hidden the files go into a new project. Sounds become voice only if the
    // panel is visible and the pointer is over the voice list; otherwise they are music.
    plan.NewProject = !facts.MainPanelVisible;
    plan.Media = files.Media;
    plan.Sounds = files.Sounds;
    plan.SoundsAsVoice = facts.MainPanelVisible && facts.OverVoiceList;
    return plan;
}

// Web addresses in the data are skipped. Null data or data without URLs gives an empty list, which
// the callers treat as nothing dropped.
std::vector<std::string> GetDroppedFileNames(const QMimeData *data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    return files;
}

// Builds label and value pairs for the properties dialog. A folder gets no size row, and the
// picture size appears only for image files that can be probed.
std::vector<std::pair<std::string, std::string>> FilePropertiesRows(const std::string &path) {
    const QFileInfo info(QString::fromStdString(path));
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("Имя:", info.fileName().toStdString());
    rows.emplace_back("Папка:", WithTrailingSlash(info.absolutePath().toStdString()));
    if (info.isFile())
        rows.emplace_back("Размер:", sizeText(uintmax_t(info.size())));
    rows.emplace_back("Изменен:",
                      info.lastModified().toString("dd.MM.yyyy HH:mm:ss").toStdString());
    if (info.isFile() && IsImageFile(path)) {
        try {
            const auto probed = platform::imaging::probeFile(path);
            rows.emplace_back("Размер изображения:", std::to_string(probed.orientedWidth()) +
                                                         " x " +
                                                         std::to_string(probed.orientedHeight()));
        } catch (const std::exception &) {
            // a picture that cannot be read shows no picture size
        }
    }
    return rows;
}

// The page comes before the menus, which are attached to its view and favourites button, and
// UpdateButtons comes last because it reads the view and sets the buttons.
TActionsBrowser::TActionsBrowser(QWidget *Parent, TBrowserHost &Host_, TUserDialogs &Dialogs_,
                                 TTimeLine *TimeLine_,
                                 std::function<QImage(const std::string &, int)> Decode)
    : Host(Host_), Dialogs(Dialogs_), TimeLine(TimeLine_) {
    FolderImage = loadFolderImage();
    Thread = std::make_unique<TThreadPreview>(std::move(Decode));
    Thread->Box = ThumbnailBox;
    buildPage(Parent);
    buildMenus();
    LoadFavorites(Favorites);
    UpdateButtons();
}

// The worker is stopped and destroyed before the page, since it works on the page's view. The page
// may already be gone with its Qt parent, hence the test of FPage.
TActionsBrowser::~TActionsBrowser() {
    SaveFavorites(Favorites);
    Thread->StopLoad();
    Thread.reset();
    if (FPage) {
        // Deleting the page can still send events to its widgets; with the filters and the drawing
        // callback taken off, none of them reaches this half-destroyed object.
        FViewport->removeEventFilter(this);
        FButtonPanel->removeEventFilter(this);
        ImageBrowser->OnDrawItem = nullptr;
    }
    delete FPage.data();
}

namespace {

// "Добавить все": the add button's arrow twice, side by side.
QIcon addAllIcon(const QIcon &arrow) {
    const QPixmap one = arrow.pixmap(16, 16);
    // The second arrow starts at 8 and is 16 wide, so the two overlap by half and fill 24 pixels.
    QPixmap both(24, 16);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, one);
    painter.drawPixmap(8, 0, one);
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(both);
}

// The delete buttons' pictures: a red cross over one slide, or over a stack of them.
QIcon deleteSlidesIcon(int slides) {
    QPixmap picture(24, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(235, 235, 235));
    // Counts down so that the front slide is painted last: for two slides the rear one goes to
    // (6.5, 4.5), then the front one to (2.5, 2.5).
    for (int i = slides - 1; i >= 0; --i)
        painter.drawRect(QRectF(2.5 + 4 * i, 2.5 + 2 * i, 12, 9));
    painter.setPen(QPen(QColor(210, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(12, 5), QPointF(21, 14));
    painter.drawLine(QPointF(21, 5), QPointF(12, 14));
    painter.end();
    return QIcon(picture);
}

} // namespace

// The tree's pane is the splitter's first. The cast is valid because buildPage makes Page as a
// QSplitter.
int TActionsBrowser::TreeWidth() const {
    const QList<int> sizes = static_cast<QSplitter *>(Page)->sizes();
    return sizes.isEmpty() ? 0 : sizes.front();
}

// Moves the divider while keeping the total: with panes of 180 and 420, a width of 250 gives 250
// and 350. A negative width becomes 0, and the view is asked for at least one pixel.
void TActionsBrowser::SetTreeWidth(int Width) {
    auto *splitter = static_cast<QSplitter *>(Page);
    const QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    const int tree = std::max(Width, 0);
    splitter->setSizes({tree, std::max(total - tree, 1)});
}

// Builds both panes first and connects the signals last, so nothing done to the widgets while they
// are set up calls the handlers.
void TActionsBrowser::buildPage(QWidget *parent) {
    Page = new QSplitter(Qt::Horizontal, parent);
    Page->setObjectName("PageBrowser");
    FPage = Page;
    auto *left = new QWidget(Page);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    ShellModel = new QFileSystemModel(this);
    // Folders only, without "." and ".."; the files are shown by the thumbnail view.
    ShellModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    ShellModel->setRootPath("/");
    ShellTreeView = new QTreeView(left);
    ShellTreeView->setObjectName("ShellTreeView");
    ShellTreeView->setModel(ShellModel);
    // Column 0 is the name; the model's other columns are hidden.
    for (int column = 1; column < ShellModel->columnCount(); ++column)
        ShellTreeView->hideColumn(column);
    ShellTreeView->header()->hide();
    leftLayout->addWidget(ShellTreeView, 1);
    ButtonFavorites = new QToolButton(left);
    ButtonFavorites->setObjectName("ButtonFavorites");
    ButtonFavorites->setText("Избранные папки");
    ButtonFavorites->setToolButtonStyle(Qt::ToolButtonTextOnly);
    leftLayout->addWidget(ButtonFavorites);

    auto *right = new QWidget(Page);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    // Makes a button, stores it through the reference into the member given and appends it to the
    // row, so the order of the calls is the order on screen.
    auto tool = [right, buttons](QToolButton *&target, const char *name, const char *caption) {
        target = new QToolButton(right);
        target->setObjectName(name);
        target->setText(QString::fromUtf8(caption));
        target->setToolTip(QString::fromUtf8(caption));
        buttons->addWidget(target);
    };
    tool(ButtonBack, "ButtonBack", "Назад");
    tool(ButtonNext, "ButtonNext", "Вперед");
    buttons->addStretch();
    tool(ButtonAdd, "ButtonAdd", "Добавить");
    tool(ButtonDel, "ButtonDel", "Удалить фото");
    tool(ButtonDelAll, "ButtonDelAll", "Удалить все фото из проекта");
    tool(ButtonAddAll, "ButtonAddAll", "Добавить все");
    rightLayout->addLayout(buttons);
    // The strip's delete buttons are pictures with their caption as hint, whatever the width.
    ButtonDel->setIcon(deleteSlidesIcon(1));
    ButtonDelAll->setIcon(deleteSlidesIcon(2));
    for (QToolButton *button : {ButtonDel, ButtonDelAll})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ButtonBack->setIcon(right->style()->standardIcon(QStyle::SP_ArrowBack));
    ButtonNext->setIcon(right->style()->standardIcon(QStyle::SP_ArrowForward));
    ButtonAdd->setIcon(right->style()->standardIcon(QStyle::SP_ArrowDown));
    ButtonAddAll->setIcon(addAllIcon(right->style()->standardIcon(QStyle::SP_ArrowDown)));
    FButtonPanel = right;
    FButtonRow = buttons;
    // Resizes of this panel lead to fitButtonCaptions through eventFilter.
    right->installEventFilter(this);
    ImageBrowser = new TThumbnailView(right);
    ImageBrowser->setObjectName("ImageBrowser");
    ImageBrowser->SetThumbnailSize(120, 100);
    ImageBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    ImageBrowser->OnDrawItem = [this](QPainter &painter, int index, const QRect &picture) {
        drawItemMarks(painter, index, picture);
    };
    FViewport = ImageBrowser->viewport();
    // A scroll area's mouse events arrive at its viewport, so the drag code listens there and not
    // on the view.
    FViewport->installEventFilter(this);
    rightLayout->addWidget(ImageBrowser, 1);
    // The page gets as narrow as its buttons without captions, also while it is hidden and its
    // captions were last fitted to a wider panel: captions must not hold the left panel wide.
    for (QToolButton *button : {ButtonBack, ButtonNext, ButtonAdd, ButtonAddAll})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Drops the layout's cached sizes, so that the minimum on the next line is worked out from the
    // buttons without captions. Only then are the captions fitted to the real width.
    rightLayout->invalidate();
    right->setMinimumWidth(rightLayout->minimumSize().width());
    fitButtonCaptions();
    auto *splitter = static_cast<QSplitter *>(Page);
    splitter->setSizes({180, 420});
    // A wider window widens the view; the tree keeps the width the user gave it.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    // Fires for clicks, keys and setCurrentIndex alike; this is how SetTreePath gets a folder
    // opened.
    connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ShellTreeViewChange(); });
    connect(ImageBrowser, &TThumbnailView::thumbnailDoubleClicked, this,
            [this](int index) { ImageBrowserDblClick(index); });
    connect(ImageBrowser, &TThumbnailView::thumbnailPressed, this,
            [this](int index, QPoint offset, bool canDrag) {
                BrowserImageMouseDown(index, offset, canDrag);
            });
    connect(ImageBrowser, &TThumbnailView::selectionChanged, this, [this] {
        // The order list is renewed before the host hears of the change, so a call to
        // SelectedFiles from there already sees the new selection.
        followSelectionOrder();
        UpdateButtons();
        Host.SelectionChanged();
    });
    connect(ButtonBack, &QToolButton::clicked, this, [this] { Back(); });
    connect(ButtonNext, &QToolButton::clicked, this, [this] { Next(); });
    connect(ButtonAdd, &QToolButton::clicked, this, [this] { AddSelected(); });
    connect(ButtonAddAll, &QToolButton::clicked, this, [this] { AddAll(); });
    connect(ButtonFavorites, &QToolButton::clicked, this, [this] { ShowFavorites(); });
}

void TActionsBrowser::buildMenus() {
    PopupBrowser = new QMenu(ImageBrowser);
    PopupBrowser->setObjectName("PopupBrowser");
    connect(ImageBrowser, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // The item under the right button is the one the commands act on; empty space means
        // the browsed folder.
        const int index =
            ImageBrowser->ImageAt(ImageBrowser->viewport()->mapFrom(ImageBrowser, at));
        // A right click inside a selection of several items keeps it; elsewhere the clicked item
        // becomes the selection.
        if (index >= 0 && !ImageBrowser->IsSelected(index))
            ImageBrowser->SetSelectedIndex(index);
        LastSelectIndex = index;
        UpdateButtons();
        PopupBrowser->popup(ImageBrowser->viewport()->mapToGlobal(at));
    });

    PopupFavorites = new QMenu(ButtonFavorites);
    PopupFavorites->setObjectName("PopupFavorites");
    // The items below this separator are the favourites, which GenerateFavoritesMenu replaces;
    // whatever stands above it is kept.
    FFavoritesSeparator = PopupFavorites->addSeparator();
}

// --- folders

void TActionsBrowser::SetTreePath(const std::string &Path) {
    // Selecting the folder in the tree is what opens it: the change of the current item calls
    // ShellTreeViewChange, unless WorkShell is set. A path unknown to the model changes nothing,
    // and neither does the folder that is already current, as no signal comes then.
    const QModelIndex index =
        ShellModel->index(QString::fromStdString(withoutTrailingSlash(ResolveLibraryFolder(Path))));
    if (!index.isValid())
        return;
    ShellTreeView->setCurrentIndex(index);
    ShellTreeView->scrollTo(index);
}

// WorkShell is set while OpenBrowserFolder runs. A tree change during that time is its own doing
// and must not open the folder a second time.
void TActionsBrowser::ShellTreeViewChange() {
    if (WorkShell)
        return;
    const QModelIndex index = ShellTreeView->currentIndex();
    if (index.isValid())
        OpenBrowserFolder(ShellModel->filePath(index).toStdString(), true);
}

// Shows a folder in the view. FromTree is true for a move made in the tree, which goes into the
// history; Back and Next pass false, so the tree is moved to match and the history gets no new
// entry.
void TActionsBrowser::OpenBrowserFolder(const std::string &Path, bool FromTree) {
    WorkShell = true;
    // The destructor clears the flag however the function is left. If it stayed set, the tree
    // would no longer open folders.
    struct TEndWork {
        TActionsBrowser *b;
        ~TEndWork() {
            b->WorkShell = false;
            b->UpdateButtons();
        }
    } endWork{this};
    if (!FromTree)
        SetTreePath(Path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // File names are later made by joining this folder and a caption with nothing between them, so
    // the value returned here must end in a slash.
    CurrentFolder = OpenFolderInView(Path, ImageBrowser, FolderImage, CurrentFolderList, *Thread);
    // The view holds new items now; the video marks and the bold captions belong to item indexes
    // and are worked out again.
    UpdateVideosList();
    UpdateBrowserAddedImage();
    QApplication::restoreOverrideCursor();
    Host.SelectionChanged();
    if (FromTree)
        Navigation.Add(CurrentFolder);
    Host.ShowStatus(CurrentFolder);
}

// The parent entry and folders lead to another folder, a file is added to the show. Folders are
// opened through SetTreePath, not directly, so that the move is entered in the history.
void TActionsBrowser::ImageBrowserDblClick(int Index) {
    const int kind = ImageBrowser->Tag(Index);
    std::string folder;
    if (kind == bikParent) {
        folder = ParentFolderOf(CurrentFolder);
    } else if (kind == bikFolder || kind == bikFolderPreview) {
        // An item's index isn't its index in CurrentFolderList, because a parent entry at 0 has no
        // folder there. A negative result means no folder, and nothing is opened.
        const bool hasParent = ImageBrowser->Count() > 0 && ImageBrowser->Tag(0) == bikParent;
        const int i = FolderListIndex(Index, hasParent, int(CurrentFolderList.size()));
        if (i >= 0)
            folder = CurrentFolderList[i];
    } else if (kind == bikFile) {
        Host.AddImages({GetItemFileName(Index)});
        UpdateBrowserAddedImage();
    }
    if (!folder.empty())
        SetTreePath(folder);
    UpdateButtons();
}

// An empty answer from the history means there is nowhere to go, and the view stays. Next works
// the same way in the other direction.
void TActionsBrowser::Back() {
    const std::string folder = Navigation.Back();
    if (!folder.empty())
        OpenBrowserFolder(folder, false);
    UpdateButtons();
}

void TActionsBrowser::Next() {
    const std::string folder = Navigation.Next();
    if (!folder.empty())
        OpenBrowserFolder(folder, false);
    UpdateButtons();
}

// --- adding to the show

void TActionsBrowser::followSelectionOrder() {
    // Keeps the files in the order the user picked them, not the order of the view. With the list
    // at b, a and the selection now a, c, first b is erased and then c is appended, which gives a,
    // c. Folders and the parent entry don't enter the list.
    std::vector<QString> selected;
    for (int index : ImageBrowser->MultiSelectedIndexes())
        if (ImageBrowser->Tag(index) == bikFile)
            selected.push_back(ImageBrowser->Caption(index));
    const auto isSelected = [&selected](const QString &caption) {
        return std::find(selected.begin(), selected.end(), caption) != selected.end();
    };
    std::erase_if(SelectionOrder, [&](const QString &caption) { return !isSelected(caption); });
    for (const QString &caption : selected)
        if (std::find(SelectionOrder.begin(), SelectionOrder.end(), caption) ==
            SelectionOrder.end())
            SelectionOrder.push_back(caption);
}

// The pick order becomes the order of the slides, since the list is passed to the host as it
// stands.
std::vector<std::string> TActionsBrowser::SelectedFiles() const {
    std::vector<std::string> files;
    for (const QString &caption : SelectionOrder)
        files.push_back(CurrentFolder + caption.toStdString());
    return files;
}

void TActionsBrowser::AddSelected() {
    const std::vector<std::string> files = SelectedFiles();
    if (!files.empty())
        Host.AddImages(files);
    UpdateBrowserAddedImage();
}

// Like AddSelected, but the files go in at Index instead of the end. The marks are refreshed in
// both, even if nothing was selected.
void TActionsBrowser::InsertSelected(int Index) {
    const std::vector<std::string> files = SelectedFiles();
    if (!files.empty())
        Host.InsertImages(Index, files);
    UpdateBrowserAddedImage();
}

void TActionsBrowser::SelectAll() {
    // Cleared first because toggling would switch off files already selected.
    ImageBrowser->DeselectAll();
    for (int i = 0; i < ImageBrowser->Count(); ++i)
        if (ImageBrowser->Tag(i) == bikFile)
            ImageBrowser->ToggleSelected(i);
    UpdateButtons();
}

void TActionsBrowser::DeselectAll() {
    ImageBrowser->DeselectAll();
    UpdateButtons();
}

// AddSelected reads SelectionOrder, which is filled when the view reports a changed selection. The
// view has to report it during SelectAll, or the new files would be missed.
void TActionsBrowser::AddAll() {
    SelectAll();
    AddSelected();
}

// --- file commands

std::string TActionsBrowser::GetItemFileName(int Index) const {
    // Folders and the parent entry give an empty name, which callers take as "no file".
    if (ImageBrowser->Tag(Index) != bikFile)
        return {};
    return CurrentFolder + ImageBrowser->Caption(Index).toStdString();
}

// Finds what the file commands act on: the item last pressed, or the browsed folder when there is
// none, when the index is out of range or when it is the parent entry. An empty result means a
// folder item without a match in CurrentFolderList.
std::string TActionsBrowser::TargetPath() const {
    if (LastSelectIndex < 0 || LastSelectIndex >= ImageBrowser->Count())
        return CurrentFolder;
    const int kind = ImageBrowser->Tag(LastSelectIndex);
    if (kind == bikFile)
        return GetItemFileName(LastSelectIndex);
    if (kind == bikFolder || kind == bikFolderPreview) {
        const bool hasParent = ImageBrowser->Tag(0) == bikParent;
        const int i = FolderListIndex(LastSelectIndex, hasParent, int(CurrentFolderList.size()));
        return i >= 0 ? CurrentFolderList[i] : std::string();
    }
    return CurrentFolder;
}

void TActionsBrowser::OpenSelectImage() {
    // A folder path shorter than two characters is either unset or the root, where the command
    // does nothing.
    if (CurrentFolder.size() < 2 || LastSelectIndex < 0 || LastSelectIndex >= ImageBrowser->Count())
        return;
    const std::string target = TargetPath();
    Host.OpenInShell(target);
}

// The desktop has one handler per file type; editing opens the file with it too.
void TActionsBrowser::EditSelectImage() { OpenSelectImage(); }

void TActionsBrowser::DeleteSelectImage() {
    const std::string target = TargetPath();
    // Checked before the question, so the user isn't asked about something that has already gone.
    if (target.empty() || !exists(target))
        return;
    const QString shown = QString::fromStdString(withoutTrailingSlash(target));
    if (Dialogs.Message(QString("Переместить «%1» в корзину?").arg(shown).toStdString(),
                        TMsgFlags::YesNoQuestion) != idYes)
        return;
    std::string reason;
    if (!platform::shell::moveToTrash(shown.toStdString(), reason)) {
        // The technical reason goes to the log; the user gets a fixed message that nothing was
        // deleted.
        AppLog().LogW("Delete: " + reason);
        Dialogs.Message(QString("Не удалось переместить «%1» в корзину. Ничего не удалено.")
                            .arg(shown)
                            .toStdString(),
                        TMsgFlags::IconWarning);
        return;
    }
    // The item leaves the view only when its file is really gone from the disk.
    if (!exists(target))
        removeVanishedItem();
    UpdateButtons();
}

// Takes the deleted item out of the view and the lists. It relies on LastSelectIndex still
// pointing to that item, so nothing may change the index between the deletion and this call.
void TActionsBrowser::removeVanishedItem() {
    const std::string target = TargetPath();
    if (target == CurrentFolder) {
        // The browsed folder itself went to the trash: its parent takes its place.
        const std::string parent = ParentFolderOf(CurrentFolder);
        // Selecting the parent in the tree reopens the view, so the lists below need no repair in
        // this case.
        if (!parent.empty())
            SetTreePath(parent);
        return;
    }
    const int index = LastSelectIndex;
    const int kind = ImageBrowser->Tag(index);
    // Only folders have an entry in CurrentFolderList; deleting a file leaves that list alone.
    if (kind == bikFolder || kind == bikFolderPreview) {
        const bool hasParent = ImageBrowser->Tag(0) == bikParent;
        const int i = FolderListIndex(index, hasParent, int(CurrentFolderList.size()));
        if (i >= 0)
            CurrentFolderList.erase(CurrentFolderList.begin() + i);
    }
    // The worker maps items to sub-folders by index: it gets the shortened list.
    Thread->PauseLoad();
    // Done while the worker is paused, and the worker gets the view and list again before it goes
    // on; otherwise it could put a picture on the wrong item.
    ImageBrowser->RemoveItem(index);
    Thread->SetView(ImageBrowser, FolderImage, CurrentFolderList);
    Thread->ResumeLoad();
    // The old index would now name the next item, and a second delete would hit it. With -1 the
    // commands fall back to the browsed folder.
    LastSelectIndex = -1;
    // Later items have moved down by one, so the video flags are rebuilt.
    UpdateVideosList();
    Host.SelectionChanged();
}

void TActionsBrowser::PropertiesSelectImage() {
    const std::string target = TargetPath();
    // Also stops on an empty target.
    if (!exists(target))
        return;
    QDialog dialog(Page);
    dialog.setObjectName("FormFileProperties");
    dialog.setWindowTitle("Свойства");
    auto *layout = new QFormLayout(&dialog);
    for (const auto &[label, value] : FilePropertiesRows(withoutTrailingSlash(target)))
        layout->addRow(QString::fromStdString(label), new QLabel(QString::fromStdString(value)));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addRow(buttons);
    Dialogs.Ask(dialog);
}

// Turns the picture file itself, not just its thumbnail. CCW chooses the direction, and videos and
// missing files are left alone.
void TActionsBrowser::RotateSelectImage(bool CCW) {
    if (CurrentFolder.size() < 2 || LastSelectIndex < 0 || LastSelectIndex >= ImageBrowser->Count())
        return;
    const std::string target = TargetPath();
    if (!IsImageFile(target) || IsVideoFile(target) || !exists(target))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string error = RotateImageFile(target, uint8_t(RotationTurnCode(CCW)));
    QApplication::restoreOverrideCursor();
    // An empty text means success; on failure the view keeps the old thumbnail.
    if (!error.empty()) {
        Dialogs.Message(error, TMsgFlags::IconWarning);
        return;
    }
    // The picture itself, not its embedded thumbnail, which the turn leaves as it was.
    TBitmap32 bitmap;
    // Here too an empty result means the picture was loaded. If it wasn't, the old thumbnail
    // stays, but the host is still told below, because the file has changed.
    if (LoadPictureToBitmap32(&bitmap, target, ThumbnailBox, ThumbnailBox).empty() &&
        !bitmap.Empty())
        ImageBrowser->SetThumbnail(LastSelectIndex, bitmap.ToQImage());
    Host.SelectionChanged();
}

// --- preview and marks

void TActionsBrowser::OnSelectImage() {
    // Shows the selected file in the preview: a frame for a video, otherwise the picture loaded
    // within a box of 1024 by 1024. A selection that isn't a file clears the preview.
    const std::string file = GetItemFileName(ImageBrowser->SelectedIndex());
    if (file.empty()) {
        Host.ShowPreview(QImage(), false);
        return;
    }
    QImage picture;
    bool video = false;
    if (IsVideoFile(file)) {
        int64_t duration = 0;
        video = GrabVideoFrame(true, file, -1, &picture, duration);
    } else {
        TBitmap32 bitmap;
        if (LoadPictureToBitmap32(&bitmap, file, 1024, 1024).empty())
            picture = bitmap.ToQImage();
    }
    // A picture that couldn't be loaded goes out as a null image. The video flag is set only if a
    // frame was really grabbed.
    Host.ShowPreview(picture, video && !picture.isNull());
}

void TActionsBrowser::ClearImagePreview() { Host.ShowPreview(QImage(), false); }

// With no slides in the show the preview is left as it is.
void TActionsBrowser::HideImagePreview() {
    if (Host.SlideCount() > 0)
        Host.HidePreview();
}

void TActionsBrowser::ShowClearPreview() {
    ClearImagePreview();
    Host.ShowPreviewPanel();
}

void TActionsBrowser::ShowVideoPlayer() {
    const std::string file = GetItemFileName(ImageBrowser->SelectedIndex());
    if (!IsVideoFile(file))
        return;
    // The video is added only if the viewer returns true.
    if (Host.ViewVideo(file))
        Host.AddImages({file});
}

// Collects what BrowserButtonStates needs from the selection, the history and the view. The kind
// of file is judged by the caption, so no file is opened here.
TBrowserFacts TActionsBrowser::Facts() const {
    TBrowserFacts f;
    for (int index : ImageBrowser->MultiSelectedIndexes()) {
        const int kind = ImageBrowser->Tag(index);
        if (kind == bikFile) {
            const std::string name = ImageBrowser->Caption(index).toStdString();
            f.PictureSelected = f.PictureSelected || IsImageFile(name);
            f.VideoSelected = f.VideoSelected || IsVideoFile(name);
        } else if (kind == bikParent && !f.PictureSelected && !f.VideoSelected) {
            // Counts only while no media was found before it. A parent entry met first keeps its
            // flag, which does no harm, as AddAll accepts either.
            f.ParentSelected = true;
        }
    }
    f.CanBack = Navigation.CanBack();
    f.CanNext = Navigation.CanNext();
    const int count = ImageBrowser->Count();
    f.LastItemIsFile = count > 0 && ImageBrowser->Tag(count - 1) == bikFile;
    f.HasItems = count > 0;
    f.HasSelection = ImageBrowser->SelectedIndex() >= 0;
    return f;
}

// Call it after a change of the selection, folder, history or strip; it works the states out
// afresh and keeps none.
void TActionsBrowser::UpdateButtons() {
    const TBrowserButtonStates s = BrowserButtonStates(Facts());
    ButtonAdd->setEnabled(s.Add);
    ButtonBack->setEnabled(s.Back);
    ButtonNext->setEnabled(s.Next);
    ButtonAddAll->setEnabled(s.AddAll);
    // The delete buttons act on the strip, so they follow its selection and slide count, not the
    // browser's. Without a strip both are off.
    ButtonDel->setEnabled(TimeLine && TimeLine->IsSelect() > 0);
    ButtonDelAll->setEnabled(TimeLine && TimeLine->FrameList().Count() > 0);
}

// Holds one flag per item, so that painting doesn't test the names again. It has to be rebuilt
// whenever items are added, removed or replaced.
void TActionsBrowser::UpdateVideosList() {
    VideosList.assign(size_t(ImageBrowser->Count()), false);
    for (int i = 0; i < ImageBrowser->Count(); ++i)
        VideosList[size_t(i)] =
            ImageBrowser->Tag(i) == bikFile && IsVideoFile(ImageBrowser->Caption(i).toStdString());
}

// Marks the files already in the show. Paths are compared as exact text, so a used file must be
// spelled as folder plus caption to be found. The bold caption is also the flag that drawItemMarks
// reads for its green tick.
void TActionsBrowser::UpdateBrowserAddedImage() {
    const std::vector<std::string> used = Host.UsedFiles();
    for (int i = 0; i < ImageBrowser->Count(); ++i) {
        if (ImageBrowser->Tag(i) != bikFile)
            continue;
        const std::string file = GetItemFileName(i);
        ImageBrowser->SetCaptionBold(i, std::find(used.begin(), used.end(), file) != used.end());
    }
    ImageBrowser->viewport()->update();
}

// Draws one mark at most: a play sign for videos, an arrow for the parent entry, else a tick for
// used files. A used video thus shows only the play sign, though its caption is bold.
void TActionsBrowser::drawItemMarks(QPainter &painter, int index, const QRect &picture) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const int kind = ImageBrowser->Tag(index);
    // The view can be painted while a folder is being filled, before VideosList has caught up; the
    // size test covers that moment.
    if (kind == bikFile && size_t(index) < VideosList.size() && VideosList[size_t(index)]) {
        QRect mark(0, 0, 32, 32);
        mark.moveCenter(picture.center());
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(0, 0, 0, 140));
        painter.drawEllipse(mark);
        QPainterPath triangle;
        // For a mark at (0, 0) the corners are (12, 9), (24, 15) and (12, 23).
        triangle.moveTo(mark.left() + 12, mark.top() + 9);
        triangle.lineTo(mark.left() + 24, mark.center().y());
        triangle.lineTo(mark.left() + 12, mark.bottom() - 8);
        triangle.closeSubpath();
        painter.fillPath(triangle, Qt::white);
    } else if (kind == bikParent) {
        QRect mark(0, 0, 32, 32);
        mark.moveCenter(picture.center());
        painter.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(mark.center().x(), mark.top() + 4, mark.center().x(), mark.bottom() - 4);
        painter.drawLine(mark.center().x(), mark.top() + 4, mark.left() + 6, mark.top() + 14);
        painter.drawLine(mark.center().x(), mark.top() + 4, mark.right() - 6, mark.top() + 14);
    } else if (ImageBrowser->CaptionBold(index)) {
        // A 16-pixel disc in the lower right corner: in a picture of 120 by 100 it covers x 101 to
        // 116 and y 81 to 96.
        const QRect mark(picture.right() - 18, picture.bottom() - 18, 16, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 160, 60));
        painter.drawEllipse(mark);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(mark.left() + 4, mark.center().y(), mark.center().x() - 1,
                         mark.bottom() - 4);
        painter.drawLine(mark.center().x() - 1, mark.bottom() - 4, mark.right() - 3,
                         mark.top() + 4);
    }
    painter.restore();
}

// --- drags of thumbnails onto the strip

void TActionsBrowser::BrowserImageMouseDown(int Index, QPoint Offset, bool CanDrag) {
    // Prepares a possible drag, which starts only if files are selected; pressing a folder alone
    // doesn't begin one. Offset is kept for the distance test and for placing the drag window.
    LastSelectIndex = Index;
    MouseDxDy = Offset;
    DragDropProcess = false;
    DragDropBegin = CanDrag && !SelectedFiles().empty();
    UpdateButtons();
}

// A hidden strip takes no drops, even if the point lies within its rectangle.
bool TActionsBrowser::pointInTimeLine(QPoint global) const {
    return TimeLine && TimeLine->isVisible() &&
           TimeLine->rect().contains(TimeLine->mapFromGlobal(global));
}

// Becomes a drag once the mouse has moved far enough, then moves the picture and the strip's
// insertion place with each step.
void TActionsBrowser::BrowserImageMouseMove(QPoint Global) {
    if (!DragDropBegin)
        return;
    if (!DragDropProcess) {
        // Rebuilds the point of the press: the thumbnail's corner, less the scrolled height, plus
        // the offset within it. With a corner at (130, 400), a view scrolled by 300 and an offset
        // of (10, 20) that is (140, 120) in the viewport.
        const QPoint press = ImageBrowser->viewport()->mapToGlobal(
            ImageBrowser->ThumbnailRect(LastSelectIndex).topLeft() -
            QPoint(0, ImageBrowser->ViewTop()) + MouseDxDy);
        // A shorter move is still a click, so a shaky double click doesn't turn into a drag.
        if ((Global - press).manhattanLength() < QApplication::startDragDistance())
            return;
        DragDropProcess = true;
    }
    if (!TimeLine)
        return;
    showDragWindow(Global);
    if (pointInTimeLine(Global))
        TimeLine->StartMoving(mmFrame, TimeLine->mapFromGlobal(Global));
    else
        TimeLine->StopMoving();
}

void TActionsBrowser::BrowserImageMouseUp(QPoint Global) {
    // Must be read before the next line clears the flag it depends on.
    const bool dropped = DragDropProcess && TimeLine && pointInTimeLine(Global);
    DragDropBegin = DragDropProcess = false;
    hideDragWindow();
    if (!dropped) {
        if (TimeLine)
            TimeLine->StopMoving();
        UpdateButtons();
        return;
    }
    // The place is set again from the point of release, and StopMoving then gives the slide index
    // there.
    TimeLine->StartMoving(mmFrame, TimeLine->mapFromGlobal(Global));
    const int index = TimeLine->StopMoving();
    const int slides = Host.SlideCount();
    const bool firstEmpty = Host.FirstSlideEmpty();
    // The files go to the end when no place was found, when it lies past the last slide or when
    // the show has only its empty first slide. With five slides, index 2 inserts and index 5
    // appends.
    if (index == -1 || index >= slides || firstEmpty)
        AddSelected();
    else
        InsertSelected(index);
    Host.UpdateAttachSlides();
    UpdateButtons();
}

// The pressed thumbnail follows the mouse while it is dragged.
void TActionsBrowser::showDragWindow(QPoint global) {
    TFormTimeLineMoving *window = TimeLine->DragWindow();
    // The picture is taken once, when the window first appears; later moves only shift it. Without
    // a thumbnail there is no window, but the drag itself goes on.
    if (!window->isVisible()) {
        const QImage picture = ImageBrowser->Thumbnail(LastSelectIndex);
        if (picture.isNull())
            return;
        window->Image32 = TBitmap32::FromQImage(picture);
        window->ParentForm = ImageBrowser->window();
        window->TakePictureSize();
        window->show();
    }
    // Subtracting the offset keeps the point where the thumbnail was grabbed under the pointer.
    window->move(global - MouseDxDy);
}

void TActionsBrowser::hideDragWindow() {
    if (!TimeLine)
        return;
    TFormTimeLineMoving *window = TimeLine->DragWindow();
    window->hide();
    // The picture is cleared so that the next drag starts without the old one.
    window->ClearPicture();
}

// Tries captions first and stops if the row fits the panel; otherwise the second round leaves the
// icons, even if those are too wide as well. The layout must be invalidated after each change of
// style, or it would answer with the previous width.
void TActionsBrowser::fitButtonCaptions() {
    QToolButton *const buttons[] = {ButtonBack, ButtonNext, ButtonAdd, ButtonAddAll};
    for (const Qt::ToolButtonStyle style : {Qt::ToolButtonTextOnly, Qt::ToolButtonIconOnly}) {
        for (QToolButton *button : buttons)
            button->setToolButtonStyle(style);
        FButtonRow->invalidate();
        if (FButtonRow->minimumSize().width() <= FButtonPanel->width())
            return;
    }
}

bool TActionsBrowser::eventFilter(QObject *watched, QEvent *event) {
    if (watched == FButtonPanel && event->type() == QEvent::Resize)
        fitButtonCaptions();
    if (watched == FViewport) {
        // Qt keeps sending moves to the widget where the button was pressed, so the drag is
        // followed here even when the pointer is already over the strip.
        if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->buttons() & Qt::LeftButton)
                BrowserImageMouseMove(mouse->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                BrowserImageMouseUp(mouse->globalPosition().toPoint());
        }
    }
    // The events go on to the widgets, so selecting and scrolling work as usual.
    return QObject::eventFilter(watched, event);
}

// --- the main window's drop calls

bool TActionsBrowser::DragEnter(const QMimeData *Data) {
    // Cleared before the early returns, so a refused drag can't leave the flag of an earlier one.
    // Both members are read by the later drag calls, which don't look at the files again until the
    // drop.
    IsDragPhotosOrVideos = false;
    IsMainPanelVisible = Host.MainPanelVisible();
    if (!Host.WindowEnabled())
        return false;
    const TDroppedFiles files = SortDroppedFiles(GetDroppedFileNames(Data));
    if (files.Empty())
        return false;
    IsDragPhotosOrVideos = !files.Media.empty();
    return true;
}

// Only drags with pictures or videos show a place on the strip; sounds and projects have none
// there.
void TActionsBrowser::DragOver(QPoint Global) {
    if (!TimeLine || !IsDragPhotosOrVideos || !IsMainPanelVisible)
        return;
    if (pointInTimeLine(Global))
        TimeLine->StartMoving(mmFrame, TimeLine->mapFromGlobal(Global));
    else
        TimeLine->StopMoving();
}

void TActionsBrowser::DragLeave() {
    // Takes the insertion place away when the drag leaves the window.
    if (TimeLine && IsDragPhotosOrVideos)
        TimeLine->StopMoving();
}

bool TActionsBrowser::Drop(const QMimeData *Data, QPoint Global) {
    if (!Host.WindowEnabled())
        return false;
    try {
        TDropFacts facts;
        // The state noted when the drag came in, not the present one.
        facts.MainPanelVisible = IsMainPanelVisible;
        facts.OverVoiceList = Host.PointInVoiceList(Global);
        const TDropPlan plan = PlanDrop(SortDroppedFiles(GetDroppedFileNames(Data)), facts);
        if (!plan.Project.empty()) {
            // A project that is already open isn't loaded again, but the drop still counts as
            // handled.
            if (!Host.ThisProjectIsOpen(plan.Project))
                Host.LoadProject(plan.Project);
            return true;
        }
        // The new project has to come before the files, which are meant for it.
        if (plan.NewProject)
            Host.NewProject();
        if (!plan.Media.empty()) {
            // StopMoving ends the mark on the strip and gives the index in one call. The choice
            // between adding and inserting below is the same as for dragged thumbnails.
            const int index = TimeLine && IsDragPhotosOrVideos ? TimeLine->StopMoving() : -1;
            const int slides = Host.SlideCount();
            const bool firstEmpty = Host.FirstSlideEmpty();
            if (index == -1 || index >= slides || firstEmpty) {
                Host.AddImages(plan.Media);
            } else {
                Host.InsertImages(index, plan.Media);
            }
            UpdateBrowserAddedImage();
        }
        if (!plan.Sounds.empty()) {
            const bool isMusic = !plan.SoundsAsVoice;
            // The page is switched before the sounds are added, music or voice by the same flag.
            Host.ShowMusicPage(isMusic);
            Host.AddMusic(plan.Sounds, isMusic);
        }
    } catch (const std::exception &e) {
        // An error ends the rest of the drop and is logged. Steps already done stay, and the drop
        // is reported as accepted.
        AppLog().LogE(e);
    }
    return true;
}

// --- favourites

void TActionsBrowser::GenerateFavoritesMenu() {
    // The list is a copy, so removing actions from the menu doesn't shift the indexes of this
    // loop.
    const QList<QAction *> actions = PopupFavorites->actions();
    for (qsizetype i = actions.indexOf(FFavoritesSeparator) + 1; i < actions.size(); ++i) {
        PopupFavorites->removeAction(actions[i]);
        delete actions[i];
    }
    FFavoritesSeparator->setVisible(Favorites.Count() > 0);
    const QIcon folderIcon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    for (int i = 0; i < Favorites.Count(); ++i) {
        QAction *action =
            PopupFavorites->addAction(folderIcon, QString::fromStdString(Favorites.Names[i]));
        // The action remembers a position in the list, which is valid because the menu is rebuilt
        // each time it is shown.
        connect(action, &QAction::triggered, this, [this, i] { FavoritesMenuClick(i); });
    }
}

void TActionsBrowser::ShowFavorites() {
    GenerateFavoritesMenu();
    PopupFavorites->popup(ButtonFavorites->mapToGlobal(QPoint(0, ButtonFavorites->height())));
}

void TActionsBrowser::FavoritesMenuClick(int Index) {
    // A favourite whose folder no longer exists is ignored and stays in the list.
    if (Index < 0 || Index >= Favorites.Count())
        return;
    std::error_code error;
    const std::string &folder = Favorites.Paths[size_t(Index)];
    if (!std::filesystem::is_directory(folder, error))
        return;
    // Goes through the tree, so the move is entered in the history.
    SetTreePath(folder);
    UpdateButtons();
}

void TActionsBrowser::AddCurrentFolderToFavorites() {
    TFormEditFavorites editor(Dialogs, Page);
    editor.SetEntry(ProposedFavoriteName(CurrentFolder), CurrentFolder);
    editor.SetEditMode(false);
    const TFormEditFavorites::Answer entry = Dialogs.Ask(editor);
    // No entry means the user cancelled.
    if (!entry)
        return;
    // Names and Paths are matched by index, so both must grow together. They are saved at once and
    // don't wait for the destructor.
    Favorites.Names.push_back(entry->Name);
    Favorites.Paths.push_back(entry->Path);
    SaveFavorites(Favorites);
}

// The menu needs no update after the form closes, since ShowFavorites builds it anew at the next
// opening.
void TActionsBrowser::ShowFavoritesEditor() {
    TFormFavorites form(Favorites, Dialogs, Page);
    Dialogs.Ask(form);
}
