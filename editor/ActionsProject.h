#pragma once
// The open project as the main window sees it: its file, whether it changed, the whole-show undo
// steps and the crash-recovery backup. Documents are read and written by the loader and saver,
// which Initialize sets to the project document routines (tests may give their own); LastError
// says why the last read or write failed.
//
// User-interface thread only.

#include <functional>
#include <string>

class TRenderThread;

class TActionsProject {
public:
    // Reads a project file into the show; false when it could not.
    std::function<bool(const std::string &path)> Loader;
    // Writes the show to a file; false when it could not.
    std::function<bool(const std::string &path)> Saver;
    // The file a "save as" writes to; empty when the user cancels.
    std::function<std::string()> AskSaveFileName;
    // Runs after the show was emptied or replaced (the story board and the player follow it).
    std::function<void()> OnShowChanged;

    // The player's render thread, which gives up its textures when the show is emptied.
    TRenderThread *RenderThread = nullptr;
    std::string LastError;
    std::string ProjectFileName;
    bool Modified = false;
    int FitPhotosMode = 0;
    int UndoSteps = 0, RedoSteps = 0;

    // Installs the project document routines as loader and saver where none is set.
    void Initialize();
    // An empty show with its one placeholder slide, no file, nothing to undo.
    void NewProject();
    bool LoadProject(const std::string &path, bool isBackup, bool isTemplate);
    // Saves to the project's file, or asks for one with saveAs or when there is none. True when
    // the file was written.
    bool SaveProject(bool saveAs, bool showErrors);

    // One whole-show undo step before a change; the history keeps at most ten. Nothing while the
    // history is locked: a command that calls others records one step for all.
    void CreateHistoryRecord();
    void LockHistory() { ++HistoryLock; }
    void UnlockHistory() { HistoryLock = HistoryLock > 0 ? HistoryLock - 1 : 0; }
    int HistoryLock = 0;
    void Undo();
    void Redo();
    void UpdateHistoryItems() {}

    // The crash-recovery backup in the application-data folder.
    std::string BackupFileName() const;
    void CreateBackupProject();
    // The backup's path when one exists, else empty.
    std::string FoundBackup() const;
    void DeleteBackupProject();

    void LoadRecentProjects() {}
    void SaveRecentProjects() {}
    void RegistryExt() {}
    void UpdateProportions() {}
    void UpdateProjectName() {}
};
