// The Qt side of the user's dialogs.

#include "widgets/UserDialogs.h"

#include "widgets/DialogFilters.h"
#include "widgets/ZelMessageDialog.h"

#include <QDialog>
#include <QFileDialog>

namespace {
QString qs(const std::string &text) { return QString::fromStdString(text); }
} // namespace

int TQtUserDialogs::Message(const std::string &Text, unsigned Flags) {
    return ZelMessageBox(Text, Flags);
}

// The static folder is shared by every call and lasts until the program ends. A call with its own
// Folder ignores it when opening, yet still updates it on acceptance, so the next call without one
// opens there.
std::vector<std::string> TQtUserDialogs::OpenFileNames(const std::string &Caption,
                                                       const std::string &Filter, bool Multiple,
                                                       const std::string &Folder) {
    // Without a folder of its own the dialog opens where the user last took files from.
    static QString lastFolder;
    QFileDialog dialog(Owner, qs(Caption), Folder.empty() ? lastFolder : qs(Folder));
    dialog.setFileMode(Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(DialogNameFilters(Filter));
    std::vector<std::string> files;
    // Cancelling skips this block: the list stays empty and the remembered folder is unchanged.
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString &file : dialog.selectedFiles())
            files.push_back(file.toStdString());
        lastFolder = dialog.directory().absolutePath();
    }
    return files;
}

std::string TQtUserDialogs::SaveFileName(const std::string &Caption, const std::string &Filter,
                                         const std::string &Proposed) {
    // A cancelled dialog gives a null QString, which turns into the empty string that stands for
    // no choice.
    return QFileDialog::getSaveFileName(Owner, qs(Caption), qs(Proposed), qs(FilterToQt(Filter)))
        .toStdString();
}

std::string TQtUserDialogs::FolderName(const std::string &Caption, const std::string &Start) {
    return QFileDialog::getExistingDirectory(Owner, qs(Caption), qs(Start)).toStdString();
}

// Blocks in the dialog's own event loop until it closes, then passes on its result code, 1 when
// accepted.
int TQtUserDialogs::Exec(QDialog &Dialog) { return Dialog.exec(); }
