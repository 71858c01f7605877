#pragma once
// The open project as the editor sees it: whether it changed, where it is stored, its show
// settings, how new photos are placed, the slide clipboard, the whole-show undo history, the crash
// backups, the recent projects and the start of the video maker. It carries out the project
// commands of the main window (new, open, save, proportions, copy and paste of slides, undo and
// redo, clearing animation, preview refresh).
//
// The window pieces it steers come with its construction; each may stay null (tests without a
// window). Every talk with the user goes through the dialogs it is given.
//
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/projectcommands/ProjectFiles.h"
#include "editor/projectcommands/RecentProjects.h"
#include "editor/projectcommands/VideoMakerStart.h"
#include "project/HistorySlideShow.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"

class QAbstractButton;
class QAction;
class QDialog;
class QMenu;
class QTimer;
class QWidget;
class TBitmap32;
class TFormProgress;
class TRenderThread;
class TSlide;
class TTimeLine;
class TUserDialogs;

// The untitled project's name and the program title of captions.
inline constexpr const char *UntitledProjectName = "Проект 1";
inline constexpr const char *ProgramTitle = "Калварис PRO";

// What the project commands ask of the rest of the window.
class TProjectHost {
public:
    virtual ~TProjectHost() = default;
    // The preview plays, or a window that must not be disturbed (progress, drag) is active.
    virtual bool IsBusy() = 0;
    // Pauses the preview when it plays.
    virtual void PausePlayer() = 0;
    // After the show was emptied or replaced: the player rebuilds its slides and goes to 0.
    virtual void OnShowChanged() = 0;
    // Cells follow the show (count, slides, lengths, previews).
    virtual void UpdateAttachSlides(bool HistoryMode) = 0;
    virtual void HideStartPage() = 0;
    // The player panel follows the show's aspect.
    virtual void FitPlayer() = 0;
    // Refits every slide's photos after a placing mode was applied to all (0 fit, 1 stretch,
    // 2 stretch only wide ones).
    virtual void ApplyFitToAll(TFitPhotosMode Mode) = 0;
    // The first-save hint; false stops the save.
    virtual bool AskFirstSave() = 0;
    // The story board, made after the project: its placeholder state (the show holds only its
    // empty slide), the strip's proportions, and the selected cell shown in the player.
    virtual bool FirstSlideEmpty() = 0;
    virtual void SetFirstSlideEmpty(bool Value) = 0;
    virtual void UpdateRatio() = 0;
    virtual void ShowSelectedCell() = 0;
    // The player's render thread; null while there is none.
    virtual TRenderThread *RenderThread() = 0;
    // Deletes the temporary files no picture of the show uses any more (a closed project's).
    virtual void DeleteUnusedTempFiles() = 0;
};

// The window pieces the project commands steer; any may stay null.
struct TProjectControls {
    TTimeLine *TimeLine = nullptr; // the cells and the music and voice track lists
    QWidget *Window = nullptr;     // caption and owner of the dialogs
    QWidget *PanelMain = nullptr;
    QAbstractButton *ButtonProportions = nullptr, *ButtonUndo = nullptr, *ButtonRedo = nullptr;
    QAction *ItemUndo = nullptr, *ItemRedo = nullptr;
    QTimer *TimerBackup = nullptr;
    QMenu *ItemRecentProjects = nullptr;
    std::vector<QAction *> ItemRecentProject; // nine items, tags 0..8
    THistoryWindow *HistoryWindow = nullptr;
};

class TActionsProject {
public:
    // Files reads and writes the project document.
    TActionsProject(TProjectHost &Host, TUserDialogs &Dialogs, TProjectFiles &Files,
                    TProjectControls Controls = {});
    ~TActionsProject();
    TActionsProject(const TActionsProject &) = delete;
    TActionsProject &operator=(const TActionsProject &) = delete;

    // ---- what the main window gives
    TTimeLine *const TimeLine;
    QWidget *const Window;
    QAbstractButton *const ButtonProportions;
    QTimer *const TimerBackup;
    QMenu *const ItemRecentProjects;
    const std::vector<QAction *> ItemRecentProject;
    THistoryWindow *const HistoryWindow;

    TProjectHost &Host;
    // Every question, file choice and modal window (progress included) of the commands.
    TUserDialogs &Dialogs;

    // ---- the project
    TSlideShowSettings Settings;
    TFitPhotosMode FitPhotosMode = fpmFit;
    // Whether the show has changes the project file does not hold: the save question asks then.
    bool IsModified() const { return FModified; }
    void SetModified(bool Modified = true) { FModified = Modified; }
    std::string ProjectFile;
    bool LastIsAppDataBackup = false;
    std::string LastFileName;
    std::vector<std::unique_ptr<TSlide>> ClipboardSlides;
    TRecentProjects RecentProjects;
    std::string BackupFile;
    std::unique_ptr<THistorySlideShowManager> HistoryManager;
    TVideoMakerLauncher VideoMaker;
    std::string LastError;    // why the last read or write failed
    std::string LastSaveNote; // for the user: where a failed save kept its new version
    // Music and voice files the last read project names that were gone: left out of it.
    std::vector<std::string> LastMissingTracks;

    // Binds the history to the show and the window.
    void Initialize();

    bool NewProject();
    bool LoadProject(const std::string &FileName, bool IsAppDataBackup, bool CheckModified);
    void LoadProjectEvent(TFormProgress *Sender);
    bool SaveProject(bool SaveAs, bool ShowFirstSave);
    // The save question before a modified project is left: false stops the command.
    bool AskToSaveChanges(bool ShowFirstSave);
    std::string GetProjectName() const;
    void UpdateProjectName();
    bool ThisProjectIsOpen(const std::string &FileName) const;
    void ShowSelectProportions();
    void UpdateProportions();
    void ShowFormFitPhotosMode();

    void ClearClipboard();
    void CopySlideToClipboard();
    void PasteClipboardSlide();
    void DoublicateSlide();

    // One whole-show undo step before a change. Nothing while the history is locked: a command
    // that calls others records one step for all.
    void CreateHistoryRecord();
    void LockHistory();
    void UnlockHistory();

    void Undo();
    void Redo();
    void UpdateHistoryItems();
    QAbstractButton *const ButtonUndo, *const ButtonRedo;
    QAction *const ItemUndo, *const ItemRedo;
    QWidget *const PanelMain;

    // The previews of slides whose Modified flag is set, taken at their middle.
    bool UpdatePreviewSlides(bool ShowDialog);
    void PreviewSlidesEvent(TFormProgress *Sender);
    // Slide Index as the player draws it at its middle, fitted into 640 x 640 when larger than
    // 700 pixels: the cover of a show template. Empty when it cannot be rendered.
    void GetPreviewSlide(int Index, TBitmap32 &DstBitmap32);
    void ClearAnimation();
    void ApplyDefaultAnimation(TSlide *Slide) const;
    void StartVideoEncoding(int Mode);
    // The project file type for the user's desktop; false when it could not be written.
    bool RegistryExt() const;

    // ---- crash backups and recent projects
    // The backup file of the project as it stands: beside a stored project, else in the
    // application-data folder.
    std::string BackupFileName() const;
    void CreateBackupProject();
    void DeleteBackupProject();
    std::string FoundBackup(const std::string &ProjectFileName);
    void LoadRecentProjects();
    void SaveRecentProjects() const;
    void AddRecentProject(const std::string &FileName);
    void UpdateRecentProjects();
    void OpenRecentProject(int Index);

    static constexpr int BackupInterval = 240000, BusyBackupInterval = 15000;

private:
    bool FModified = false;
    TRenderThread *renderThread() const { return Host.RenderThread(); }
    bool newProject(bool DeleteBackup);
    // One step back (undo) or forward (redo) through the history.
    void stepHistory(bool Forward);
    // Reads Path into the show, noting why it failed and which tracks were gone.
    // OnAccepted runs once the file is known to be readable, before the show is replaced.
    bool read(const std::string &Path, TLoadProgress *Progress,
              std::function<void()> OnAccepted = {});
    // ProjectStored: a declined backup of a named project goes too.
    std::string foundBackup(const std::string &ProjectFileName, bool ProjectStored);
    bool write(const std::string &Path);
    // The save dialog of projects; a name without an extension gets ".qlvp".
    std::string askSaveFileName();
    void afterLoad();
    void drawCellPicture(int Index);
    std::vector<int> selectedCells() const;
    void takePreview(int Index, TBitmap32 &Picture);
    bool firstSlideEmpty() const;
    void setFirstSlideEmpty(bool Value);

    TProjectFiles &mFiles;
    THistoryDocument mDocument;
    TTrackList mMusicTracks, mVoiceTracks; // used without a time line
};

// The story-board cells made anew from the show, keeping the selection of every slide that
// already had a cell.
void SyncCellsWithShow(TTimeLine &TimeLine, bool FirstSlideEmpty);
