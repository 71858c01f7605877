// The Qt side of the user's dialogs.

#include "dialogs/QtUserDialogs.h"

#include "core/ZelLocalization.h"
#include "dialogs/DlgCutVideo.h"
#include "dialogs/FormCrop.h"
#include "dialogs/FormGallery.h"
#include "platform/shell/Shell.h"
#include "widgets/ColorGlyph.h"
#include "widgets/CommonDialogs.h"
#include "widgets/DialogFilters.h"
#include "widgets/HintWindows.h"
#include "widgets/ZelColorDialog.h"
#include "widgets/ZelMessageDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

// The size, type and date columns of the file dialogs in Russian: Qt's own texts there
// ("Folder", "4.88 KiB") have no Russian translation, and its dates follow the system's locale
// ("17 Dec 2026" under a C locale).
class TFileDialogColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 3)
            return QLocale(QLocale::Russian, QLocale::Russia)
                .toString(files->lastModified(source), QLocale::ShortFormat);
        if (files->isDir(source))
            return index.column() == 2 ? QVariant(QStringLiteral("Папка")) : QVariant(QString());
        if (index.column() == 1)
            return FileSizeText(files->size(source));
        // The desktop's type names come in the system's language ("MPEG-4 video").
        const QString suffix = files->fileInfo(source).suffix();
        return suffix.isEmpty() ? QStringLiteral("Файл")
                                : QStringLiteral("Файл ") + suffix.toUpper();
    }
};

// The filter list as wide as this many characters at most: a long pattern list ("Все
// изображения (*.jpg *.jpeg ...)") widened the dialog past the screen. Its list opens wider.
constexpr int kFilterComboCharacters = 40;

// The program's own columns and filters on a file dialog drawn by Qt.
void prepare(QFileDialog &dialog, const std::string &Filter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setProxyModel(new TFileDialogColumns(&dialog));
    if (!Filter.empty())
        dialog.setNameFilters(DialogShownFilters(Filter));
    if (auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        types->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        types->setMinimumContentsLength(kFilterComboCharacters);
        types->view()->setTextElideMode(Qt::ElideNone);
        types->view()->setMinimumWidth(types->view()->sizeHintForColumn(0));
    }
}

// The extension of the filter's first pattern ("*.qlvp" gives "qlvp"); empty for patterns of
// many extensions or of none.
QString DefaultSaveSuffix(const std::string &Filter) {
    const QStringList parts = QString::fromStdString(Filter).split('|');
    if (parts.size() < 2)
        return {};
    const QString first = parts[1].split(';').first().trimmed();
    if (!first.startsWith("*.") || first.size() < 3)
        return {};
    const QString ext = first.mid(2);
    for (const QChar c : ext)
        if (!c.isLetterOrNumber())
            return {};
    return ext;
}

// Where a dialog without a folder of its own opens: where the user last took or put files with
// it, the first time the user's pictures or documents folder (or home); never the folder the
// program happened to be started from.
QString startFolder(const QString &Last, QStandardPaths::StandardLocation First) {
    if (!Last.isEmpty())
        return Last;
    const QString wanted = QStandardPaths::writableLocation(First);
    return QFileInfo(wanted).isDir() ? wanted : QDir::homePath();
}

// The kinds of files an open dialog lists, told by its filter's patterns: each kind starts where
// the user last took files of that kind, the first time in the desktop's folder for it.
struct TFileKind {
    std::vector<const char *> Patterns; // any of them marks the kind
    QStandardPaths::StandardLocation First;
};
const TFileKind kFileKinds[] = {
    {{"*.mp3", "*.ogg", "*.wav", "*.flac", "*.wma"}, QStandardPaths::MusicLocation},
    {{"*.jpg", "*.png", "*.bmp", "*.gif"}, QStandardPaths::PicturesLocation},
    {{"*.mp4", "*.avi", "*.mkv", "*.mov"}, QStandardPaths::MoviesLocation},
};

// The kind's row, or the filter itself for files of no kind; and where that kind starts first.
// Patterns match in any case: the main window's "*.JPG" and a collage's "*.jpg" are one kind.
std::pair<std::string, QStandardPaths::StandardLocation> kindOf(const std::string &Filter) {
    const std::string lower = QString::fromStdString(Filter).toLower().toStdString();
    for (size_t i = 0; i < std::size(kFileKinds); ++i)
        for (const char *pattern : kFileKinds[i].Patterns)
            if (lower.find(pattern) != std::string::npos)
                return {"kind " + std::to_string(i), kFileKinds[i].First};
    return {Filter, QStandardPaths::PicturesLocation};
}

// The filter of each kind of media file.
std::string mediaFilter(TMediaKind Kind) {
    switch (Kind) {
    case TMediaKind::Picture:
        return "Изображения (*.jpg *.jpeg *.png *.bmp *.gif *.webp *.tif *.tiff)|"
               "*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.webp;*.tif;*.tiff";
    case TMediaKind::Video:
        return OpenVideoFilter();
    case TMediaKind::Gif:
        return "GIF-анимация (*.gif)|*.gif";
    case TMediaKind::Sound:
        break;
    }
    return ZelLocalization::MusicOpenFilter(); // every music dialog shares it
}

} // namespace

QString FileSizeText(int64_t Bytes) {
    static const char *const units[] = {"байт", "КБ", "МБ", "ГБ", "ТБ"};
    double value = double(Bytes);
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString number = unit == 0 ? russian.toString(Bytes) : russian.toString(value, 'f', 1);
    return number + ' ' + QString::fromUtf8(units[unit]);
}

int TQtUserDialogs::Message(const std::string &Text, TMsgFlags Flags) {
    return ZelMessageBox(Text, Flags);
}

std::vector<std::string> TQtUserDialogs::OpenFileNames(const std::string &Caption,
                                                       const std::string &Filter, bool Multiple,
                                                       const std::string &Folder) {
    static std::map<std::string, QString> lastFolders;
    const auto [kind, first] = kindOf(Filter);
    QString &lastFolder = lastFolders[kind];
    QFileDialog dialog(parent(), qs(Caption),
                       Folder.empty() ? startFolder(lastFolder, first) : qs(Folder));
    dialog.setFileMode(Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    prepare(dialog, Filter);
    std::vector<std::string> files;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString &file : dialog.selectedFiles())
            files.push_back(file.toStdString());
        lastFolder = dialog.directory().absolutePath();
    }
    return files;
}

std::string TQtUserDialogs::SaveFileName(const std::string &Caption, const std::string &Filter,
                                         const std::string &Proposed) {
    // A bare name is proposed in the folder the user last saved to.
    static QString lastFolder;
    QString proposed = qs(Proposed);
    if (!proposed.isEmpty() && QFileInfo(proposed).isRelative())
        proposed =
            QDir(startFolder(lastFolder, QStandardPaths::DocumentsLocation)).filePath(proposed);
    QFileDialog dialog(parent(), qs(Caption), proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    prepare(dialog, Filter);
    // Setting the filters gives the proposed name the filter's first pattern as its extension,
    // which is the case-free one ("show.[mM][pP]4"): the name is proposed again after them.
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    // The dialog adds the extension to a name typed without one, so that it asks before
    // replacing the file that is really written, not only the one the user typed.
    const QString suffix = DefaultSaveSuffix(Filter);
    if (!suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    lastFolder = dialog.directory().absolutePath();
    return dialog.selectedFiles().first().toStdString();
}

std::string TQtUserDialogs::FolderName(const std::string &Caption, const std::string &Start) {
    static QString lastFolder;
    QFileDialog dialog(parent(), qs(Caption),
                       Start.empty() ? startFolder(lastFolder, QStandardPaths::PicturesLocation)
                                     : qs(Start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    prepare(dialog, {});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    lastFolder = dialog.selectedFiles().first();
    return lastFolder.toStdString();
}

std::optional<std::string> TQtUserDialogs::OpenMediaFile(TMediaKind Kind) {
    const std::vector<std::string> files = OpenFileNames({}, mediaFilter(Kind), false, {});
    if (files.empty())
        return std::nullopt;
    return files.front();
}

std::optional<uint32_t> TQtUserDialogs::PickColor(uint32_t Current) {
    TZelColorDialog dialog;
    dialog.Parent = parent();
    dialog.Color = Current;
    if (!ExecuteWithCustomColors(dialog))
        return std::nullopt;
    return dialog.Color;
}

std::optional<std::string> TQtUserDialogs::PickFromGallery(const TGalleryRequest &Request) {
    std::unique_ptr<TFormGalleryBase> gallery;
    if (Request.Categories)
        gallery = std::make_unique<TFormGalleryCategory>(parent());
    else
        gallery = std::make_unique<TFormGallery>(parent());
    // An empty folder keeps the picker's own default ("Textures" for the plain gallery).
    if (!Request.Folder.empty())
        gallery->GalleryFolderName = qs(Request.Folder);
    gallery->GalleryFile = qs(Request.Preset);
    gallery->ButtonOtherFile->setVisible(Request.ShowOpenFile);
    gallery->ChooseOtherFile = [this] {
        const std::optional<std::string> file = OpenMediaFile(TMediaKind::Picture);
        return file ? qs(*file) : QString();
    };
    if (gallery->exec() != QDialog::Accepted || gallery->GalleryFile.isEmpty())
        return std::nullopt;
    return gallery->GalleryFile.toStdString();
}

bool TQtUserDialogs::Crop(TCropRequest &Request) {
    TFormCropPhoto form(parent());
    form.LoadBitmap(Request.FileName, Request.Crop, Request.Angle);
    form.ComboBoxProportions->setCurrentIndex(Request.Proportions);
    form.CheckBoxAutoCrop->setChecked(Request.AutoCrop);
    if (!Request.OfferAutoCrop)
        form.CheckBoxAutoCrop->hide();
    if (form.exec() != QDialog::Accepted)
        return false;
    Request.Crop = form.ALayerLocation;
    Request.Proportions = form.ComboBoxProportions->currentIndex();
    Request.AutoCrop = form.CheckBoxAutoCrop->isChecked();
    Request.Preview = TBitmap32();
    if (Request.PreviewSize > 0)
        if (auto cropped = form.GetCropIEBitmap(Request.PreviewSize))
            Request.Preview = std::move(*cropped);
    return true;
}

bool TQtUserDialogs::CutClip(TCutRequest &Request) {
    TFormCutVideo form(parent());
    return form.ShowModalEx(*this, Request.Title, Request.FileName, Request.Begin, Request.End,
                            Request.Max, Request.Mute) == QDialog::Accepted;
}

std::optional<std::string> TQtUserDialogs::AskName(const TNameRequest &Request) {
    TFormInput input(parent());
    const auto check = [&Request](TFormInput *, const QString &text) {
        return !Request.Check || Request.Check(text.toStdString());
    };
    input.Prepare(qs(Request.Caption), qs(Request.Title), check, qs(Request.OkCaption),
                  qs(Request.Default));
    if (!Ask(input))
        return std::nullopt;
    return input.Edit->text().toStdString();
}

std::optional<TBitmap32> TQtUserDialogs::PickPreview(const TBitmap32 &Frame) {
    TFormCropBitmap32 crop(parent());
    crop.SetBitmap32(&Frame);
    if (crop.exec() != QDialog::Accepted)
        return std::nullopt;
    TBitmap32 picture;
    crop.GetCropBitmap32(&picture);
    return picture;
}

bool TQtUserDialogs::OpenAddress(const std::string &Address) {
    return platform::shell::openInShell(Address);
}

std::any TQtUserDialogs::RunDialog(QDialog &Dialog, std::type_index, const TReadAnswer &Read) {
    return Read(Dialog.exec());
}

THintSettings *TQtUserDialogs::HintSettings() {
    if (!FHintSettings)
        FHintSettings = MakeProgramHintSettings();
    return FHintSettings.get();
}

QWidget *TQtUserDialogs::parent() const {
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return Owner;
}
