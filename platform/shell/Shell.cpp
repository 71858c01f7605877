/*
 * Connects the programs to the desktop: opens documents, starts other programs, moves files to the
 * trash and registers a file type for the user. Registration builds the two texts in memory with
 * each field escaped for its format, writes them below the data folder, and refreshes a desktop
 * database only when its file was rewritten. Failures come back as false or a result code, and the
 * trash also gives a reason.
 */
#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform::shell {

// Existence is tested first, so a file whose name could pass for an address, such as "report.com",
// opens as the file when it is there.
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
    // The explicit vector selects the other overload. An empty parameter still reaches the program
    // as one empty argument.
    return runProgram(exePath, std::vector<std::string>{parameter}, workingFolder);
}

int runProgram(const std::string &exePath, const std::vector<std::string> &arguments,
               const std::string &workingFolder) {
    const QFileInfo exe(QString::fromStdString(exePath));
    if (!exe.exists())
        return runFileNotFound;
    if (!exe.isFile() || !exe.isExecutable())
        return runAccessDenied;
    // The argument list goes to the program as it is: no shell splits or expands it.
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    // The absolute path ties the start to the file just checked: a relative path counts from the
    // current folder, not from workingFolder, and a bare name is not searched for in PATH. The
    // call does not wait for the program to end, so its exit code is not reported.
    const bool ok = QProcess::startDetached(exe.absoluteFilePath(), list,
                                            QString::fromStdString(workingFolder));
    return ok ? runStarted : runOtherFailure;
}

namespace {

// Works in one pass, so the ampersand of an entity it has just added is not escaped again.
// Apostrophes stay as they are, because mimePackageText puts its attributes in double quotes.
std::string xmlEscaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A value of a desktop entry's string keys: no line breaks, backslashes doubled.
std::string desktopValue(const std::string &text) {
    std::string out;
    for (char c : text) {
        // A carriage return is dropped, so a Windows line end becomes the same two characters,
        // backslash and n, as a plain line feed.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

// The program path as one quoted argument of Exec: the characters special inside the quotes get
// a backslash, and the escape level of the file format doubles each backslash again.
std::string execArgument(const std::string &path) {
    // For the path /a$b the loop gives "/a\$b" with its quotes, and desktopValue then makes it
    // "/a\\$b". A backslash in the path ends up as four. Reading the entry undoes the two levels
    // in the opposite order, so the file format's level has to be applied last.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c == '%' ? std::string("%%") : std::string(1, c); // field codes start with %
    }
    quoted += '"';
    return desktopValue(quoted);
}

// A file that cannot be opened gives empty text, which writeIfChanged then sees as different from
// the text it wants to write.
std::string fileText(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sets changed only after a successful commit and never clears it, so the caller must start it at
// false. An error from the existence test counts as a missing file, and a folder that could not be
// made shows up when the file is opened.
bool writeIfChanged(const std::filesystem::path &file, const std::string &text, bool &changed) {
    std::error_code error;
    if (std::filesystem::exists(file, error) && fileText(file) == text)
        return true;
    std::filesystem::create_directories(file.parent_path(), error);
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.data(), qint64(text.size()));
    // QSaveFile writes to a temporary file and puts it in place here, so a reader never meets half
    // a text. An earlier failed write also makes the commit fail, which is why the result of write
    // is not looked at.
    if (!out.commit())
        return false;
    changed = true;
    return true;
}

// A tool that is not installed is skipped, and its exit code is not passed on, so the
// registration's result does not depend on it. Blocks the caller for up to 30 seconds; a tool
// still running then is ended with the QProcess object.
void runTool(const char *name, const std::filesystem::path &folder) {
    const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.start(tool, {QString::fromStdString(folder.string())});
    process.waitForFinished(30000);
}

} // namespace

std::string mimePackageText(const TFileAssociation &a) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           xmlEscaped(a.MimeType) + "\">\n    <comment>" + xmlEscaped(a.Comment) +
           "</comment>\n    <glob pattern=\"" + xmlEscaped(a.Pattern) +
           "\"/>\n  </mime-type>\n</mime-info>\n";
}

std::string desktopEntryText(const TFileAssociation &a) {
    // The %f is added after the escaping and outside the quotes, so it remains a field code that
    // the desktop replaces with the opened file, while a percent sign in the program path is
    // doubled. The semicolon closes the MimeType list.
    return "[Desktop Entry]\nType=Application\nName=" + desktopValue(a.ProgramTitle) +
           "\nExec=" + execArgument(a.ProgramPath) + " %f\nIcon=" + desktopValue(a.IconPath) +
           "\nMimeType=" + desktopValue(a.MimeType) + ";\nTerminal=false\n";
}

bool registerFileAssociation(const TFileAssociation &a) {
    namespace fs = std::filesystem;
    const fs::path data =
        a.DataFolder.empty()
            ? fs::path(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           .toStdString())
            : fs::path(a.DataFolder);
    if (data.empty())
        return false;
    bool mimeChanged = false, entryChanged = false;
    // The slash of the type would start a subfolder, so "application/x-kalvaris-project" is
    // written as application-x-kalvaris-project.xml.
    std::string package = a.MimeType;
    for (char &c : package)
        if (c == '/')
            c = '-';
    // The package goes first, and if it fails the entry is not attempted.
    if (!writeIfChanged(data / "mime" / "packages" / (package + ".xml"), mimePackageText(a),
                        mimeChanged) ||
        !writeIfChanged(data / "applications" / a.DesktopName, desktopEntryText(a), entryChanged))
        return false;
    if (mimeChanged)
        runTool("update-mime-database", data / "mime");
    if (entryChanged)
        runTool("update-desktop-database", data / "applications");
    return true;
}

bool moveToTrash(const std::string &path, std::string &error) {
    const QString source = QString::fromStdString(path);
    // The toolkit's trash only makes its folder when the data folder above it exists, and when it
    // cannot make one it moves the file below the working folder instead: the trash is made here
    // first, and a move to a relative place is undone.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data + "/Trash/files") ||
        !QDir().mkpath(data + "/Trash/info")) {
        error = "no trash folder can be made in " + data.toStdString();
        return false;
    }
    QString inTrash;
    if (!QFile::moveToTrash(source, &inTrash)) {
        error = "the trash did not take " + path;
        return false;
    }
    // The information file sits beside the files folder under the same name: for "x/files/a.txt"
    // it is "x/files/../info/a.txt.trashinfo". It is removed so that no trash record remains for
    // the returned file.
    if (QDir::isRelativePath(inTrash)) {
        QFile::rename(inTrash, source);
        QFile::remove(QFileInfo(inTrash).path() + "/../info/" + QFileInfo(inTrash).fileName() +
                      ".trashinfo");
        error = "the trash did not take " + path;
        return false;
    }
    return true;
}

} // namespace platform::shell
