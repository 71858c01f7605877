#pragma once
// The per-user application-data folder ("Zel Software/KalvarisPRO/" under the user's data
// folder): copies of the shipped template folders, the user's own templates and presets, and the
// list of copied files the user deleted, so that a later copy never brings them back.
//
// Threads: the user-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The user's data folder with a trailing "/"; with both names given, followed by
// MakerFolder + "/" + Product + "/".
std::string GetAppDataPath(const std::string &MakerFolder, const std::string &Product);

// Called between files of a copy, so that a progress window stays painted.
using TProcessMessages = std::function<void()>;

class TAppDataManager {
public:
    // The folder is made below UserDataFolder (the user's data folder unless a test gives one).
    explicit TAppDataManager(const std::string &ProductName,
                             std::string UserDataFolder = GetAppDataPath("", ""));
    // Saves "DelList.txt" when the folder exists.
    ~TAppDataManager();
    TAppDataManager(const TAppDataManager &) = delete;
    TAppDataManager &operator=(const TAppDataManager &) = delete;

    std::string AppName;      // "Unkown" for an empty or blank product name
    std::string AppDirectory; // with a trailing "/"
    // Full paths of deleted application-data files; compared with case, as the file system does.
    std::vector<std::string> DeletingFiles;

    // Sets and creates AppDirectory, then reads "DelList.txt" from it (or clears the list).
    void UpdateAppDirectory();
    // AppDirectory + AppPathName, created; AppDirectory alone when it cannot be made.
    std::string AddPath(const std::string &AppPathName);
    // AppDirectory + Path + Name when that folder exists or can be made, else empty; empty as
    // well for a file the user deleted when CheckInDeletingFiles.
    std::string AddFile(const std::string &Path, const std::string &Name,
                        bool CheckInDeletingFiles);
    bool IsDeletedFile(const std::string &FileName) const;

    // Deletes one application-data file (a link is removed, never followed) and records it.
    // False for a missing file, a path outside the folder or a failed delete.
    bool DeleteAppFile(const std::string &FileName);
    // Deletes the content of a folder inside the application-data folder (files only with
    // DeleteAll), recording each deleted file, and the folder itself with DeleteRoot. Links are
    // removed, never followed; a path that does not lie inside the application-data folder is
    // refused (False). StopIsFailed stops at the first failure.
    bool DeleteAppPath(const std::string &Path, bool DeleteAll, bool StopIsFailed, bool DeleteRoot);

    // The steps a copy of the shipped folder Path into AppDirectory + AppPath takes (a progress
    // bar's range): 1, plus 1 per file with a target, plus the same for every sub-folder.
    int GetCountElements(const std::string &AppPath, const std::string &Path,
                         bool CheckInDeletingFiles);
    // Copies the shipped folder Path into AppDirectory + AppPath without overwriting anything;
    // Step runs before each file and after each folder.
    void AddPath(const std::string &AppPath, const std::string &Path, bool CheckInDeletingFiles,
                 const std::function<void()> &Step);

private:
    bool isInsideAppDirectory(const std::string &Path) const;
    void recordDeleted(const std::string &FileName);

    std::string FUserDataFolder;
};

// The program's one manager; made by the first action object that needs it.
extern std::unique_ptr<TAppDataManager> AppDataManager;
// Makes AppDataManager for the editor when there is none yet; returns it.
TAppDataManager &EnsureAppDataManager();

// Copies the shipped folder Path into Manager's AppDirectory + AppPath, overwriting older
// copies, except files the user deleted (CheckInDeletingFiles) and targets that are links.
void CopyPathToAppData(TAppDataManager &Manager, const std::string &AppPath,
                       const std::string &Path, bool CheckInDeletingFiles,
                       const TProcessMessages &ProcessMessages = {});

// The start-up copy of the shipped template folders into the application-data folder.
class TActionsAppData {
public:
    // Progress of the copy, 0..100, for the progress window.
    using TSetProgress = std::function<void(int Percent)>;
    // The copy job a progress window runs; it closes the window when it returns.
    using TCopyJob = std::function<void(const TSetProgress &SetProgress)>;
    // Shows the progress window modally and runs the job in it.
    using TShowProgressWindow = std::function<void(const TCopyJob &Job)>;

    // ProgramFolder holds the shipped folders (the program data folder unless a test gives one).
    explicit TActionsAppData(std::string ProgramFolder = {});

    std::vector<std::string> PathList; // relative to both the program and application folders
    std::vector<bool> PathListIsReady;

    // When a folder needs copying, runs the copy through ShowProgressWindow (directly without
    // one). True when something was copied.
    bool StartCopyFilesToAppData(const TShowProgressWindow &ShowProgressWindow = {});
    // The copy is missing, or the shipped "Version.dat" is newer (the old one is then deleted).
    bool NeedCopyPath(const std::string &PathName);
    bool CheckPathList();
    void OnCopyEvent(const TSetProgress &SetProgress, const TProcessMessages &ProcessMessages = {});

private:
    std::string FProgramFolder;
};
