/*
 * Shows pictures from a program folder as thumbnails and hands the chosen one back in GalleryFile.
 * The base class sets the order of events: the first showEvent calls FillGallery, OK or a double
 * click calls StoreResult and accepts, and the other-file button takes a name from the
 * ChooseOtherFile callback instead. One derived dialog lists a single folder, the other adds a
 * category list whose rows stand for subfolders. GalleryFolderName, and GalleryFile for a
 * preselection, must be set before the first show, because filling happens once.
 */
#include "dialogs/FormGallery.h"

#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "widgets/FolderRowDelegate.h"
#include "widgets/ThumbnailView.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <map>

namespace {

// Compared as whole strings with GalleryFolderName, so a caller must use the same spelling,
// backslashes included, to get the matching names and sizes.
const QString BackgroundFolder = QStringLiteral("Images\\Background");
const QString SunlightFolder = QStringLiteral("Images\\Sunlight");
const QString TextAnimationsFolder = QStringLiteral("Resources\\Animations\\Text");

// How a category gallery is shown: the first list entry, the names of its folders, the cell
// and dialog sizes.
struct TGalleryPresentation {
    QString AllEntry = QStringLiteral("Все темы");
    std::map<QString, QString> Names;
    QSize Thumbnail{120, 120};
    QSize Dialog{640, 480};
};

// Used for lookup only: the order of the list comes from the folders found, and a folder without
// an entry appears under its own name.
const std::map<QString, QString> ClipartNames = {
    {"Animals", "Животные"}, {"Auto", "Авто"},
    {"Beauty", "Красота"},   {"Education", "Образование"},
    {"Flowers", "Цветы"},    {"Foods", "Еда"},
    {"Medical", "Медицина"}, {"Romantic", "Романтика"},
    {"Sport", "Спорт"},      {"Technical", "Техника"},
    {"Tourism", "Туризм"},   {"Winter", "Зима"},
    {"Misc", "Разное"}};

TGalleryPresentation PresentationOf(const QString &galleryFolder) {
    TGalleryPresentation p;
    if (galleryFolder == BackgroundFolder) {
        p.AllEntry = QStringLiteral("Все изображения");
        p.Names = {{"Category 1", "Современные"},
                   {"Category 2", "Необычные"},
                   {"Category 3", "Универсальные"},
                   {"Category 4", "Яркие"}};
        p.Thumbnail = {150, 100};
        p.Dialog = {760, 520};
    } else if (galleryFolder == SunlightFolder) {
        p.AllEntry = QStringLiteral("Все эффекты");
        p.Names = {
            {"Category 1", "Засветки"}, {"Category 2", "Цветные"}, {"Category 3", "Старинные"}};
        p.Thumbnail = {150, 100};
        p.Dialog = {760, 520};
    } else if (galleryFolder == TextAnimationsFolder) {
        // Names stays empty here, so the folder names themselves are listed.
        p.Thumbnail = {200, 150};
    } else {
        // Any other gallery folder gets the clipart names with the default sizes.
        p.Names = ClipartNames;
    }
    return p;
}

} // namespace

// ---- TFormGalleryBase

TFormGalleryBase::TFormGalleryBase(QWidget *parent)
    : QDialog(parent), ProgramFolder(QString::fromStdString(GetProgramDataFolder())) {
    setWindowTitle(QStringLiteral("Выбор изображения"));
    auto *layout = new QVBoxLayout(this);
    FBody = new QWidget(this);
    FBody->setObjectName("PanelBrowser");
    auto *body = new QHBoxLayout(FBody);
    body->setContentsMargins(0, 0, 0, 0);
    BrowserGallery = new TThumbnailView(FBody);
    BrowserGallery->setObjectName("BrowserGallery");
    BrowserGallery->SetShowCaptions(false);
    BrowserGallery->SetSoftShadow(true);
    BrowserGallery->SetEmptyText(QStringLiteral("(пусто)"));
    BrowserGallery->NoDrag = true;
    body->addWidget(BrowserGallery, 1);
    layout->addWidget(FBody, 1);

    auto *buttons = new QHBoxLayout;
    ButtonOtherFile = new QPushButton(QStringLiteral("Выбрать другой файл"), this);
    // A caller that offers this choice has to show the button and set ChooseOtherFile; without the
    // callback a click does nothing.
    ButtonOtherFile->hide();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(ButtonOtherFile);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, &TFormGalleryBase::OkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonOtherFile, &QPushButton::clicked, this, &TFormGalleryBase::OtherFileClick);
    connect(BrowserGallery, &TThumbnailView::thumbnailDoubleClicked, this, [this](int index) {
        // Selected first, because StoreResult reads the file from the selection.
        BrowserGallery->SetSelectedIndex(index);
        OkClick();
    });
    BrowserGallery->installEventFilter(this);
    resize(640, 480);
}

// Refits the grid when the thumbnail view changes size. The event is still passed on, so the view
// handles its own resize as usual.
bool TFormGalleryBase::eventFilter(QObject *watched, QEvent *event) {
    if (watched == BrowserGallery && event->type() == QEvent::Resize)
        FitThumbnailGrid(BrowserGallery, 0);
    return QDialog::eventFilter(watched, event);
}

// The result ends in a slash, which FillCategory needs because it appends the category name
// directly. Both checks avoid doubling a slash that is already there.
QString TFormGalleryBase::GalleryPath() const {
    QString folder = ProgramFolder;
    if (!folder.endsWith('/'))
        folder += '/';
    QString path =
        folder + QString::fromStdString(NormalizeStoredPath(GalleryFolderName.toStdString()));
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

// False has two cases: with no file wanted the selection is cleared, and with a file that is not
// among the thumbnails it stays as it was. The full name is compared, ignoring case.
bool TFormGalleryBase::SelectGalleryFile() {
    if (GalleryFile.isEmpty()) {
        BrowserGallery->DeselectAll();
        return false;
    }
    for (int i = 0; i < BrowserGallery->Count(); ++i) {
        if (BrowserGallery->FileName(i).compare(GalleryFile, Qt::CaseInsensitive) == 0) {
            BrowserGallery->SetSelectedIndex(i);
            BrowserGallery->EnsureVisible(i);
            return true;
        }
    }
    return false;
}

void TFormGalleryBase::StoreResult() {
    GalleryFile = BrowserGallery->FileName(BrowserGallery->SelectedIndex());
}

void TFormGalleryBase::OkClick() {
    StoreResult();
    accept();
}

void TFormGalleryBase::OtherFileClick() {
    const QString file = ChooseOtherFile ? ChooseOtherFile() : QString();
    // An empty name means no file was chosen, so the dialog stays open. Otherwise StoreResult is
    // skipped, since it would replace the chosen file with the selected thumbnail.
    if (file.isEmpty())
        return;
    GalleryFile = file;
    accept();
}

void TFormGalleryBase::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (FFilled)
        return;
    // Filling waits for the first show because the folder is set after construction, and a virtual
    // call from the base constructor would not reach the derived class. Later shows keep the
    // content and the selection.
    FFilled = true;
    FillGallery();
}

// ---- TFormGallery

TFormGallery::TFormGallery(QWidget *parent) : TFormGalleryBase(parent) {
    GalleryFolderName = QStringLiteral("Textures");
}

void TFormGallery::FillGallery() {
    BrowserGallery->Clear();
    BrowserGallery->FillFromFolder(GalleryPath());
    FitThumbnailGrid(BrowserGallery, 0);
    // Comes after the fit, so the wanted picture is scrolled into view in the final grid.
    SelectGalleryFile();
}

// ---- TFormGalleryCategory

int TFormGalleryCategory::LastBackgroundCategory = 0;

TFormGalleryCategory::TFormGalleryCategory(QWidget *parent) : TFormGalleryBase(parent) {
    ListCategories = new QListWidget(FBody);
    ListCategories->setObjectName("ListBoxCategory");
    FBody->setObjectName("PanelClient");
    ListCategories->setItemDelegate(new TFolderRowDelegate(ListCategories));
    ListCategories->setFixedWidth(200);
    // Position 0 puts the list to the left of the thumbnails the base class has already added. The
    // cast holds because the base class gives FBody a QHBoxLayout.
    static_cast<QHBoxLayout *>(FBody->layout())->insertWidget(0, ListCategories);
    // itemClicked answers the mouse only; setCurrentRow inside SelectCategory does not raise it,
    // so the gallery is not filled twice.
    connect(ListCategories, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { SelectCategory(ListCategories->row(item)); });
}

QString TFormGalleryCategory::DisplayName(const QString &folderName) const {
    const TGalleryPresentation p = PresentationOf(GalleryFolderName);
    const auto found = p.Names.find(folderName);
    return found != p.Names.end() ? found->second : folderName;
}

void TFormGalleryCategory::FillGallery() {
    const TGalleryPresentation p = PresentationOf(GalleryFolderName);
    BrowserGallery->SetThumbnailSize(p.Thumbnail.width(), p.Thumbnail.height());
    resize(p.Dialog);

    std::vector<std::string> folders;
    ListSubFolders(GalleryPath().toStdString(), folders);
    CategoryFolders.clear();
    for (const auto &name : folders)
        CategoryFolders << QString::fromStdString(name);
    // Moves the folder for the rest to the end, and only if it was there at all.
    if (CategoryFolders.removeAll(QStringLiteral("Misc")) > 0)
        CategoryFolders << QStringLiteral("Misc");

    ListCategories->clear();
    ListCategories->addItem(p.AllEntry);
    for (const QString &folder : CategoryFolders)
        ListCategories->addItem(DisplayName(folder));

    // Only the background gallery reopens at its last category. The count check covers a list that
    // has become shorter since.
    int entry = 0;
    if (GalleryFolderName == BackgroundFolder && LastBackgroundCategory < ListCategories->count())
        entry = LastBackgroundCategory;
    SelectCategory(entry);
    // SelectCategory has already selected the first picture, but SelectGalleryFile clears that
    // when no file is wanted, so it is selected again here.
    if (!SelectGalleryFile() && BrowserGallery->Count() > 0)
        BrowserGallery->SetSelectedIndex(0);
}

void TFormGalleryCategory::SelectCategory(int entry) {
    if (entry < 0 || entry >= ListCategories->count())
        return;
    ListCategories->setCurrentRow(entry);
    BrowserGallery->Clear();
    if (entry == 0) {
        for (const QString &folder : CategoryFolders)
            FillCategory(folder);
    } else {
        // Row 0 is the entry for everything, so row 3 shows CategoryFolders[2]. The list and
        // CategoryFolders must stay in the same order.
        FillCategory(CategoryFolders[entry - 1]);
    }
    FitThumbnailGrid(BrowserGallery, 0);
    if (BrowserGallery->Count() > 0)
        BrowserGallery->SetSelectedIndex(0);
}

void TFormGalleryCategory::FillCategory(const QString &folderName) {
    const QString gallery = GalleryPath();
    // Pictures named after the category beside its folder come first.
    for (int n = 1; n <= 20; ++n) {
        // All twenty numbers are tried, so a gap does not end the search: with (1) and (3)
        // present, both are added.
        const QString side = gallery + folderName + QStringLiteral(" (%1).png").arg(n);
        if (QFileInfo(side).isFile())
            BrowserGallery->AppendFile(side);
    }
    BrowserGallery->FillFromFolder(gallery + folderName);
}

void TFormGalleryCategory::StoreResult() {
    TFormGalleryBase::StoreResult();
    // Reached through OK or a double click, so a cancel keeps the old value. The field is static:
    // the next background gallery in this run opens at the same row. The max turns -1, no current
    // row, into 0.
    if (GalleryFolderName == BackgroundFolder)
        LastBackgroundCategory = std::max(0, ListCategories->currentRow());
}
