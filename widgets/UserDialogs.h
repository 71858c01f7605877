#pragma once
// Every question, message and file choice the actions put to the user goes through one
// interface: the program passes the Qt one, tests pass a scripted one. User-interface thread only.

#include "widgets/MessageFlags.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QDialog;
class QWidget;

// A file's size as the file dialogs show it: "512 байт", "4,9 КБ", "1,2 МБ".
QString FileSizeText(int64_t Bytes);

class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;

    // The program's message box (flags as ZelMessageBox's); the pressed button (1 OK, 2 Cancel,
    // 6 Yes, 7 No).
    virtual int Message(const std::string &Text, TMsgFlags Flags) = 0;
    // Existing files picked in an open dialog; empty when cancelled. Filter is in the
    // "name|pattern|name|pattern" form.
    virtual std::vector<std::string> OpenFileNames(const std::string &Caption,
                                                   const std::string &Filter, bool Multiple,
                                                   const std::string &Folder) = 0;
    // The file name picked in a save dialog, starting from Proposed; empty when cancelled.
    virtual std::string SaveFileName(const std::string &Caption, const std::string &Filter,
                                     const std::string &Proposed) = 0;
    // A folder picked in a folder dialog; empty when cancelled.
    virtual std::string FolderName(const std::string &Caption, const std::string &Start) = 0;
    // Runs a modal window the caller has built and returns its result code.
    virtual int Exec(QDialog &Dialog) = 0;
};

// The real dialogs, owned by Owner's window (nullptr: no owner).
class TQtUserDialogs : public TUserDialogs {
public:
    explicit TQtUserDialogs(QWidget *Owner = nullptr) : Owner(Owner) {}

    int Message(const std::string &Text, TMsgFlags Flags) override;
    std::vector<std::string> OpenFileNames(const std::string &Caption, const std::string &Filter,
                                           bool Multiple, const std::string &Folder) override;
    std::string SaveFileName(const std::string &Caption, const std::string &Filter,
                             const std::string &Proposed) override;
    std::string FolderName(const std::string &Caption, const std::string &Start) override;
    int Exec(QDialog &Dialog) override;

private:
    QWidget *Owner;
};
