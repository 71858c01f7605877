#include "platform/shell/Shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace platform::shell {

std::string selectFolder(const std::string &caption) {
    // A dialog is a widget: without the widget application there is nothing to show it in.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    const QString folder = QFileDialog::getExistingDirectory(
        nullptr, QString::fromStdString(caption), QString(), QFileDialog::ShowDirsOnly);
    std::string result = folder.toStdString();
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

bool openInShell(const std::string &pathOrAddress) {
    if (pathOrAddress.empty() || !QGuiApplication::instance())
        return false;
    const QString text = QString::fromStdString(pathOrAddress);
    // Local documents and folders as file addresses; anything else as the address it names.
    const QUrl url = QFileInfo::exists(text)
                         ? QUrl::fromLocalFile(text)
                         : QUrl::fromUserInput(text, QString(), QUrl::AssumeLocalFile);
    return QDesktopServices::openUrl(url);
}

int runProgram(const std::string &exePath, const std::string &parameter,
               const std::string &workingFolder) {
    const QFileInfo exe(QString::fromStdString(exePath));
    if (!exe.exists())
        return runFileNotFound;
    if (!exe.isFile() || !exe.isExecutable())
        return runAccessDenied;
    // The argument list goes to the program as it is: no shell splits or expands it.
    const bool ok =
        QProcess::startDetached(exe.absoluteFilePath(), {QString::fromStdString(parameter)},
                                QString::fromStdString(workingFolder));
    return ok ? runStarted : runOtherFailure;
}

} // namespace platform::shell
