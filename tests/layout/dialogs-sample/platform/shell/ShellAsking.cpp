// A folder asked of the desktop directly.
#include <QFileDialog>

std::string AskFolder() {
    return QFileDialog::getExistingDirectory(nullptr, "Папка").toStdString();
}
