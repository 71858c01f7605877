#pragma once
// The desktop around the programs: the desktop's handler for documents and addresses, and other
// programs started without a shell. The only layer that needs the desktop services; the
// libraries below the programs stay free of them.

#include <string>
#include <vector>

namespace platform::shell {

// Opens a document, folder or web address with the desktop's handler; nothing for empty text or
// without a QGuiApplication. True when the desktop accepted it.
bool openInShell(const std::string &pathOrAddress);

// Moves a file or folder to the user's freedesktop trash, where it can be restored from. False,
// with nothing moved and the reason in error, when no trash can take it.
bool moveToTrash(const std::string &path, std::string &error);

// What runProgram gives back, like the start call it stands in for: above 32 when started.
constexpr int runStarted = 42;
constexpr int runFileNotFound = 2;
constexpr int runAccessDenied = 5;
constexpr int runOtherFailure = 0;

// Starts a program detached with one argument, passed as it is (never through a shell), in the
// given working folder (the programs pass their own folder). runStarted when started,
// runFileNotFound when the program is missing, runAccessDenied when it is no executable file,
// runOtherFailure for any other failure.
int runProgram(const std::string &exePath, const std::string &parameter,
               const std::string &workingFolder);
// The same with any number of arguments, each passed as one argument.
int runProgram(const std::string &exePath, const std::vector<std::string> &arguments,
               const std::string &workingFolder);

// The project file type for the current user: a shared-MIME-info package and a desktop entry.
struct TFileAssociation {
    std::string DataFolder;  // the user's data folder (XDG_DATA_HOME); empty for the standard one
    std::string MimeType;    // "application/x-kalvaris-project"
    std::string Pattern;     // "*.qlvp"
    std::string Comment;     // the type's name shown by file managers
    std::string ProgramPath; // the editor
    std::string IconPath;
    std::string DesktopName;  // file name of the entry, "kalvarispro.desktop"
    std::string ProgramTitle; // the entry's Name
};
// Writes the package and the entry, rewriting only a file whose text changed, and then runs
// update-mime-database and update-desktop-database when they are installed. False when a file
// could not be written.
bool registerFileAssociation(const TFileAssociation &association);
// The texts registerFileAssociation writes.
std::string mimePackageText(const TFileAssociation &association);
std::string desktopEntryText(const TFileAssociation &association);

} // namespace platform::shell
