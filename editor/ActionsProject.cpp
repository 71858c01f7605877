/*
 * Carries a slide show project through its life: creating, opening and saving it, editing whole
 * slides, stepping through undo, drawing the strip's pictures and keeping crash backups. The
 * methods work on the shared SlideContainer, on Settings and on the track lists that Initialize
 * ties together in mDocument, so Initialize has to run before a project is read or edited. An edit
 * records the history first, changes slides under the show lock, then sets FModified and refreshes
 * the buttons and the host. Saves and crash backups go through the same write, and FModified with
 * BackupFile decides what may be thrown away. Previews borrow the player's clock and render thread
 * and put the clock back afterwards.
 */
#include "editor/ActionsProject.h"

#include "core/ZelLocalization.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>

#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "editor/storyboard/CommandGuards.h"
#include "engine/RenderThread.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/base/RenderContextIds.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/PictureRoutines.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "platform/shell/Shell.h"
#include "project/ProjectDocument.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"
#include "widgets/DialogFilters.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// Pictures missing where a project names them are looked for beside the project as it is now
// named (a backup read in its place, or a save under a new name, moves it).
void rememberProjectFolder(const std::string &ProjectFile) {
    // "/p/show.qlvp" gives "/p/". A bare file name has no parent and gives an empty path; adding
    // the slash to it as well would turn it into the root folder.
    const std::filesystem::path folder = std::filesystem::path(ProjectFile).parent_path();
    SetLastPath(folder.empty() ? std::string() : folder.string() + "/");
}

std::string SaveQuestion() { return std::string(ZelLocalization::sMsg_ProektBylIzmenenSokhranit); }
const char *const SaveFailed = "Не удалось сохранить файл проекта. Возможно файл занят другой "
                               "программой или отсуствуют права на запись файлов.";
const char *const SaveFailedDiskFull =
    "Не удалось сохранить файл проекта: на диске недостаточно свободного места. Освободите место "
    "на диске или сохраните проект на другой диск.";
const char *const SaveFailedReadOnly =
    "Не удалось сохранить файл проекта: файл доступен только для чтения. Снимите с него защиту от "
    "записи или сохраните проект под другим именем.";
const char *const SaveFailedUnwritable =
    "Не удалось сохранить файл проекта: в проекте есть данные, "
    "которые невозможно записать.";
const char *const ProjectUnchangedNote = "Файл проекта остался прежним.";
const char *const ProjectDamagedNote = "Файл проекта поврежден при записи.";
const char *const KeptVersionNote = "Новая версия проекта сохранена в файле";
const char *const ProjectFilter = "Файлы проектов (*.qlvp)|*.qlvp|Все файлы (*.*)|*.*";

// Turns the writer's error into a message for the user. Only the unwritable case shows the error
// text itself, the other kinds get a fixed sentence, and an unrecognised error falls back to the
// general one.
std::string saveFailedText(const std::string &Error) {
    switch (SaveFailureOf(Error)) {
    case TSaveFailure::DiskFull:
        return SaveFailedDiskFull;
    case TSaveFailure::ReadOnly:
        return SaveFailedReadOnly;
    case TSaveFailure::UnwritableShow:
        // The cause is the writer's own text: the user learns what to change.
        return std::string(SaveFailedUnwritable) + "\n" + Error;
    default:
        return SaveFailed;
    }
}

// Where a failed save left its complete new version, and what became of the project itself.
std::string keptVersionNote(const TDocumentResult &Result) {
    // Empty when there is nothing to tell, so callers append the note to the failure message
    // without a test. Otherwise it starts with its own line break.
    if (Result.Ok || Result.KeptVersion.empty())
        return {};
    return std::string("\n") + (Result.ProjectDamaged ? ProjectDamagedNote : ProjectUnchangedNote) +
           "\n" + KeptVersionNote + " \"" + Result.KeptVersion + "\".";
}

// One command = one undo step: nested commands record nothing until it ends, also on failure.
class HistoryLock {
public:
    explicit HistoryLock(THistorySlideShowManager &history) : mHistory(history) { mHistory.Lock(); }
    ~HistoryLock() { mHistory.Unlock(); }
    HistoryLock(const HistoryLock &) = delete;
    HistoryLock &operator=(const HistoryLock &) = delete;

private:
    THistorySlideShowManager &mHistory;
};

// The error_code overload turns an unreadable or malformed path into false instead of an
// exception. A folder is false too, because only regular files count.
bool isExistingFile(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// folder + name without extension + ".backup"
std::string backupBeside(const std::string &project) {
    // "/p/show.qlvp" gives "/p/show.backup", and "/p/show.backup" gives "/p/show.backup.backup".
    // CreateBackupProject writes to this name and foundBackup looks for it, so both have to keep
    // using this one function.
    std::filesystem::path backup = std::filesystem::path(project).replace_extension(".backup");
    // A project named "x.backup" would be its own backup, overwritten and then deleted.
    if (backup == std::filesystem::path(project))
        backup += ".backup";
    return backup.string();
}

std::string newProjectBackup() { return GetAppDataFolder() + "LastProject.backup"; }

// A file that cannot be removed is left behind silently; callers get no result to act on.
void removeFile(const std::string &path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

// The argument must already be in lower case: only the resource path is lowered here, and the
// comparison is exact.
bool isPlaceholderPicture(const std::string &lowerName) {
    return lowerName == ToLower(GetResourcesPath() + "DoubleClick.jpg");
}

// The music and voice files a project names that are gone: the reader left their tracks out.
std::string MissingTracksText(const std::vector<std::string> &Files) {
    std::string text = "Эти файлы музыки не найдены, они убраны из проекта:";
    for (const std::string &file : Files)
        text += "\n" + file;
    return text;
}

} // namespace

// Rebuilds the strip's cells from the show. The selection is remembered by slide address, not by
// index, so it follows slides that moved. The old addresses are only compared and not
// dereferenced, because a slide may have been deleted from the show since its cell was made.
void SyncCellsWithShow(TTimeLine &TimeLine, bool FirstSlideEmpty) {
    TFrameList &cells = TimeLine.FrameList();
    std::vector<TSlide *> selected;
    for (int i = 0; i < cells.Count(); ++i)
        if (cells.GetItem(i)->Select())
            selected.push_back(cells.GetItem(i)->DataPointer);
    const int frameIndex = TimeLine.FrameIndex();
    TimeLine.LockOnChange();
    cells.Clear();
    // The untouched start slide exists in the show but gets no cell, so the strip looks empty
    // while SlideContainer holds one slide.
    const int count = FirstSlideEmpty && SlideContainer->Count() == 1 ? 0 : SlideContainer->Count();
    for (int i = 0; i < count; ++i) {
        TSlide *slide = SlideContainer->GetItems(i);
        TFrame *cell = TimeLine.AddEmptyFrame();
        cell->DataPointer = slide;
        // The strip counts in thousandths of the slide's unit: a length of 2.5 becomes 2500.
        cell->SetDuration(Round(slide->mTimeLength * 1000));
        cell->SetEffectDuration(Round(slide->mAnimationLength * 1000));
        // The cell gets the address of the slide's own bitmap. The slide therefore has to outlive
        // the cell, and a new picture must be stored in that same member for the cell to see it.
        cell->PreviewData = &slide->PreviewBitmap32;
        cell->EffectIconShow = !slide->AudioParams.TransitionTrack.FileName.empty();
        cell->TextEnabled = !slide->AudioParams.SlideTrack.FileName.empty() ||
                            !slide->AudioParams.TransitionTrack.FileName.empty();
        cell->SetSelectRaw(std::find(selected.begin(), selected.end(), slide) != selected.end());
    }
    // Keeps the current cell inside the shorter strip: index 4 with three slides left becomes 2.
    // With no cells it becomes -1, which means no current cell.
    TimeLine.SetFrameIndex(std::min(frameIndex, count - 1));
    TimeLine.UnlockOnChange();
    TimeLine.InvalidateComponent(true);
    TimeLine.UpdateScrollBar();
}

TActionsProject::TActionsProject(TProjectHost &Host, TUserDialogs &Dialogs, TProjectFiles &Files,
                                 TProjectControls Controls)
    : TimeLine(Controls.TimeLine), Window(Controls.Window),
      ButtonProportions(Controls.ButtonProportions), TimerBackup(Controls.TimerBackup),
      ItemRecentProjects(Controls.ItemRecentProjects),
      ItemRecentProject(std::move(Controls.ItemRecentProject)),
      HistoryWindow(Controls.HistoryWindow), Host(Host), Dialogs(Dialogs),
      ButtonUndo(Controls.ButtonUndo), ButtonRedo(Controls.ButtonRedo), ItemUndo(Controls.ItemUndo),
      ItemRedo(Controls.ItemRedo), PanelMain(Controls.PanelMain), mFiles(Files) {}

// The copied slides and the history are released here explicitly, while mDocument, on which the
// history was built, still exists.
TActionsProject::~TActionsProject() {
    ClearClipboard();
    HistoryManager.reset();
}

// Needs SlideContainer to exist already, because its raw pointer is stored. Without a strip the
// object's own track lists stand in for the strip's. newProject makes the same choice when it
// clears them, so the two places must agree.
void TActionsProject::Initialize() {
    mDocument.Show = SlideContainer.get();
    mDocument.Settings = &Settings;
    mDocument.MusicTracks = TimeLine ? &TimeLine->TrackList() : &mMusicTracks;
    mDocument.VoiceTracks = TimeLine ? &TimeLine->RecordsTrackList() : &mVoiceTracks;
    HistoryManager = std::make_unique<THistorySlideShowManager>(mDocument, HistoryWindow);
}

bool TActionsProject::firstSlideEmpty() const { return Host.FirstSlideEmpty(); }

void TActionsProject::setFirstSlideEmpty(bool Value) { Host.SetFirstSlideEmpty(Value); }

// ---- new, open, save

bool TActionsProject::NewProject() { return newProject(true); }

// Empties the show, the settings, the tracks and the history, and leaves an untitled, unmodified
// project. With DeleteBackup false, as after a failed load, only the name of the backup is
// forgotten and its file stays on disk.
bool TActionsProject::newProject(bool DeleteBackup) {
    bool result = false;
    // An exception in this block only makes the result false. The steps after it still run, so the
    // project name, history and strip are reset either way.
    try {
        result = ClearSlideContainer(renderThread());
        MyTimers[kPlayerContext].Stop();
        Settings.Clear();
        if (DeleteBackup)
            DeleteBackupProject();
        else
            BackupFile.clear(); // the file stays, to be offered again
        ApplyTransitionBackground(SlideContainer.get(), &Settings);
    } catch (const std::exception &) {
        result = false;
    }
    FModified = false;
    ProjectFile.clear();
    if (HistoryManager)
        HistoryManager->Clear();
    if (TimeLine) {
        TimeLine->Clear();
        TimeLine->TrackList().Clear(true, false);
        TimeLine->RecordsTrackList().Clear(true, true);
    } else {
        mMusicTracks.Clear(true, false);
        mVoiceTracks.Clear(true, true);
    }
    setFirstSlideEmpty(true);
    Host.UpdateRatio();
    UpdateProportions();
    ClearClipboard();
    UpdateProjectName();
    Host.OnShowChanged();
    UpdateHistoryItems();
    // The closed project's pictures go now, not when the program ends.
    Host.DeleteUnusedTempFiles();
    return result;
}

// True means the caller may go on and drop the open project: nothing was changed, the user
// answered No, or the answer was Yes and the save succeeded. Cancel and a failed or abandoned save
// both give false, so the changes are not lost.
bool TActionsProject::AskToSaveChanges(bool ShowFirstSave) {
    if (!FModified)
        return true;
    const int answer = Dialogs.Message(SaveQuestion(), TMsgFlags::YesNoCancelQuestion);
    if (answer == idYes)
        return SaveProject(false, ShowFirstSave);
    return answer == idNo;
}

// Asks for a file if none is given, then lets the progress dialog run LoadProjectEvent. That
// handler takes its input from LastFileName and LastIsAppDataBackup, and leaves the names of
// missing tracks in LastMissingTracks, which is shown once the dialog has closed.
bool TActionsProject::LoadProject(const std::string &FileName, bool IsAppDataBackup,
                                  bool CheckModified) {
    if (CheckModified && !AskToSaveChanges(true))
        return false;
    std::string path = FileName;
    if (path.empty()) {
        const std::vector<std::string> files = Dialogs.OpenFileNames({}, ProjectFilter, false, {});
        if (files.empty())
            return false;
        path = files.front();
    }
    bool result = false;
    if (!FileExistsWithPath(path)) {
        Dialogs.Message("Файл проекта не найден.", TMsgFlags::IconInformation);
    } else {
        LastFileName = path;
        LastIsAppDataBackup = IsAppDataBackup;
        LastMissingTracks.clear();
        TFormProgress progress(Window ? Window->window() : nullptr);
        progress.OnProgressEvent = [this](TFormProgress *sender) { LoadProjectEvent(sender); };
        result = Dialogs.Ask(progress);
        if (result && !LastMissingTracks.empty())
            Dialogs.Message(MissingTracksText(LastMissingTracks), TMsgFlags::IconInformation);
        if (result) {
            // LoadProjectEvent has just set ProjectFile to the backup's path. Clearing it makes
            // the next save ask for a name instead of writing over the backup.
            if (IsAppDataBackup && ToLower(ExtractFileExt(path)) != ".qlvp")
                ProjectFile.clear(); // a backup without its project opens untitled
            else
                AddRecentProject(path);
        }
    }
    // Runs after a failure too, because a load that breaks off halfway has already replaced the
    // open project with an empty one.
    UpdateProjectName();
    Host.OnShowChanged();
    if (TimeLine && TimeLine->FrameList().Count() > 0) {
        TimeLine->SelectFrame(0, false, true);
        // The player shows the opened show's first slide, not what stood there before.
        if (result)
            Host.ShowSelectedCell();
    }
    if (result && CheckModified)
        Host.HideStartPage();
    return result;
}

void TActionsProject::LoadProjectEvent(TFormProgress *Sender) {
    if (!Sender)
        return;
    // The open project goes only once the file is known to be readable: a refused file leaves
    // it as it was, its undo steps and its own crash backup with it.
    const std::string openProjectBackup = BackupFile;
    std::string file = LastFileName;
    // With LastIsAppDataBackup, "/p/a.qlvp" means its backup "/p/a.backup" is read, and a path
    // with another extension is read as it stands. An ordinary open asks the user if a backup lies
    // beside the project; passing false keeps that backup on disk when the answer is No.
    if (LastIsAppDataBackup) {
        if (ToLower(ExtractFileExt(LastFileName)) == ".qlvp")
            file = backupBeside(LastFileName);
    } else {
        file = foundBackup(LastFileName, false);
    }
    bool accepted = false;
    // Called from inside the read once the file is accepted. NewProject deletes whatever
    // BackupFile names, so the open project's backup is put there for that moment. If the open
    // project has backup A and the user chose B, A is deleted and B is put back afterwards. A load
    // of an application backup returns before this and deletes nothing.
    const auto letOpenProjectGo = [&] {
        accepted = true;
        HistoryManager->Clear();
        if (LastIsAppDataBackup)
            return;
        const std::string chosenBackup = std::exchange(BackupFile, openProjectBackup);
        // This also clears Settings and both track lists, which the reader fills through its
        // options, so anything it stored there before calling back would be lost.
        NewProject();
        BackupFile = chosenBackup;
    };
    std::atomic<bool> stop{false};
    TLoadProgress progress;
    progress.Cancel = &stop;
    // Runs during the read. processEvents lets a click on Cancel arrive, and Sender->Stop is then
    // copied to the flag the reader was given. A share of 0.37 shows as 37.
    progress.OnProgress = [Sender, &stop](double done) {
        Sender->ProgressBar->setValue(Round(done * 100));
        QCoreApplication::processEvents();
        stop.store(Sender->Stop);
    };
    const bool ok = read(file, &progress, letOpenProjectGo);
    if (!ok) {
        // The backup read in place of the project stays on disk for the next attempt.
        if (accepted)
            newProject(false);
        else
            BackupFile = openProjectBackup;
        // A load the user cancelled ends without the message about a damaged file.
        if (!Sender->Stop && !stop.load())
            Dialogs.Message(
                "Не удалось открыть файл как проект, возможно он имеет неверный формат или "
                "поврежден.",
                TMsgFlags::IconInformation);
        Sender->done(2);
        return;
    }
    // Only a show of one slide without layers is the untouched start slide.
    setFirstSlideEmpty(SlideContainer->Count() == 1 && SlideContainer->GetItems(0)->Count() == 0);
    afterLoad();
    // Reading a backup in place of the project counts as an unsaved change. Opening "/p/a.qlvp"
    // through "/p/a.backup" leaves ProjectFile at "/p/a.qlvp" with FModified set, so the next save
    // brings the project up to date.
    FModified = file != LastFileName;
    ProjectFile = LastFileName;
    rememberProjectFolder(ProjectFile);
    Sender->done(1);
}

void TActionsProject::afterLoad() {
    Host.UpdateAttachSlides(false);
    Host.UpdateRatio();
    Host.FitPlayer();
    if (TimeLine && TimeLine->FrameList().Count() > 0)
        TimeLine->SelectFrame(0, false, true);
    UpdateProportions();
}

void TActionsProject::CreateHistoryRecord() {
    HistoryManager->AddRecord(thssrtStandard);
    UpdateHistoryItems();
}

// A lock must be matched by UnlockHistory on every way out, or later commands leave no undo steps.
// Methods here use HistoryLock for that reason.
void TActionsProject::LockHistory() { HistoryManager->Lock(); }

void TActionsProject::UnlockHistory() { HistoryManager->Unlock(); }

// Reads into the live show and reports through members: LastError is replaced on success as well
// as failure, and LastMissingTracks is emptied first so that names from an earlier load do not
// show up again. OnAccepted runs within this call.
bool TActionsProject::read(const std::string &Path, TLoadProgress *Progress,
                           std::function<void()> OnAccepted) {
    TShowReadOptions options;
    options.OnAccepted = std::move(OnAccepted);
    options.MusicTracks = mDocument.MusicTracks;
    options.VoiceTracks = mDocument.VoiceTracks;
    options.Settings = &Settings;
    options.Progress = Progress;
    LastMissingTracks.clear();
    options.MissingTracks = &LastMissingTracks;
    const TDocumentResult result = mFiles.Load(Path, SlideContainer.get(), options);
    LastError = result.Error;
    return result.Ok;
}

// Serves both real saves and crash backups, so it leaves FModified, ProjectFile and BackupFile to
// the caller. LastSaveNote is rewritten too and comes out empty after a success.
bool TActionsProject::write(const std::string &Path) {
    TShowWriteOptions options;
    options.Gpu = kPlayerContext;
    options.MusicTracks = mDocument.MusicTracks;
    options.VoiceTracks = mDocument.VoiceTracks;
    options.Settings = &Settings;
    const TDocumentResult result = mFiles.Save(Path, options);
    LastError = result.Error;
    LastSaveNote = keptVersionNote(result);
    return result.Ok;
}

// A project that has a file is written there at once, and ShowFirstSave plays no part. Otherwise,
// or with SaveAs, the path is asked for first. The crash backup is deleted and FModified cleared
// only after a successful write, so a failed save leaves both as they were.
bool TActionsProject::SaveProject(bool SaveAs, bool ShowFirstSave) {
    if (!SaveAs && !ProjectFile.empty()) {
        const bool ok = write(ProjectFile);
        if (ok) {
            AddRecentProject(ProjectFile);
            DeleteBackupProject();
            FModified = false;
        } else {
            Dialogs.Message(saveFailedText(LastError) + LastSaveNote, TMsgFlags::IconInformation);
        }
        UpdateProjectName();
        return ok;
    }
    bool result = false;
    if (!ShowFirstSave || Host.AskFirstSave()) {
        const std::string path = askSaveFileName();
        if (!path.empty()) {
            if (write(path)) {
                DeleteBackupProject();
                AddRecentProject(path);
                // The name changes only once the file is written; a failed save under a new name
                // leaves the project tied to its old file.
                ProjectFile = path;
                rememberProjectFolder(ProjectFile);
                FModified = false;
                result = true;
            } else {
                Dialogs.Message(saveFailedText(LastError) + LastSaveNote,
                                TMsgFlags::IconInformation);
            }
        }
    }
    UpdateProjectName();
    return result;
}

std::string TActionsProject::askSaveFileName() {
    // A saved project is proposed in its own folder; a new one by its name alone.
    const std::string proposed =
        ProjectFile.empty()
            ? GetProjectName()
            : (std::filesystem::path(ProjectFile).parent_path() / GetProjectName()).string();
    std::string path = Dialogs.SaveFileName({}, ProjectFilter, proposed);
    // A name typed without an extension is a project file all the same.
    if (!path.empty() && std::filesystem::path(path).extension().empty())
        path += ".qlvp";
    return path;
}

std::string TActionsProject::GetProjectName() const {
    return ProjectFile.empty() ? std::string(UntitledProjectName)
                               : ExtractFileNameNoExt(ProjectFile);
}

void TActionsProject::UpdateProjectName() {
    if (Window)
        Window->setWindowTitle(
            QString::fromStdString(GetProjectName() + " - " + std::string(ProgramTitle)));
}

bool TActionsProject::ThisProjectIsOpen(const std::string &FileName) const {
    return FileName == ProjectFile;
}

// ---- proportions and photo placing

void TActionsProject::ShowSelectProportions() {
    TFormRatio form(Window);
    // Aspect 2 is 16:9 and 0 is 4:3, as in the table of UpdateProportions. For another aspect
    // neither button is checked, and the test further down leaves the show unchanged whatever is
    // chosen.
    const int aspect = SlideContainer->GetAspectType();
    form.ButtonRatio1->setChecked(aspect == 2);
    form.ButtonRatio2->setChecked(aspect == 0);
    const std::optional<bool> chosen = Dialogs.Ask(form);
    if (!chosen)
        return;
    const bool wide = *chosen;
    // Only a 16:9 or 4:3 show changes, and only to the other of the two.
    if (!((aspect == 2 && !wide) || (aspect == 0 && wide)))
        return;
    // The record comes before the change, so undo returns to the old proportions, and before the
    // lock, since a locked history takes no records.
    HistoryManager->AddRecord(thssrtStandard);
    HistoryLock lock(*HistoryManager);
    SlideContainer->SetAspect(wide ? 2 : 0);
    if (TimeLine) {
        TimeLine->SetStoryBoardRatioX(wide ? 16 : 4);
        TimeLine->SetStoryBoardRatioY(wide ? 9 : 3);
    }
    {
        // PreviewSlidesEvent redraws only slides marked Modified, and a new aspect affects every
        // picture. The show lock ends with this block, before the previews wait for frames of the
        // render thread and take the lock themselves.
        auto show = LockShow(SlideContainer.get());
        for (int i = 0; i < SlideContainer->Count(); ++i)
            SlideContainer->GetItems(i)->Modified = true;
    }
    FModified = true;
    if (TimeLine)
        TimeLine->InvalidateComponent(true);
    Host.FitPlayer();
    UpdateProportions();
    // The progress dialog appears from three slides on; one or two are redrawn under a wait
    // cursor.
    if (TimeLine && TimeLine->FrameList().Count() > 0)
        UpdatePreviewSlides(SlideContainer->Count() > 2);
    UpdateHistoryItems();
}

void TActionsProject::UpdateProportions() {
    static const char *const names[] = {"4:3", "5:4", "16:9", "16:10", "15:9", "15:10"};
    const int aspect = SlideContainer ? SlideContainer->GetAspectType() : 0;
    // A value outside 0 to 5 shows "4:3" instead of reading past the table.
    if (ButtonProportions)
        ButtonProportions->setText(aspect >= 0 && aspect <= 5 ? names[aspect] : names[0]);
}

void TActionsProject::ShowFormFitPhotosMode() {
    TFormFitSettings form(FitPhotosMode, Window);
    const TFormFitSettings::Answer chosen = Dialogs.Ask(form);
    if (!chosen)
        return;
    // The chosen mode is remembered in either case; slides already in the show change only when
    // the user asked for all of them.
    FitPhotosMode = chosen->Mode;
    if (chosen->AllSlides)
        Host.ApplyFitToAll(FitPhotosMode);
}

// ---- slide clipboard

void TActionsProject::ClearClipboard() { ClipboardSlides.clear(); }

// Without a strip the list is empty. Callers that return on an empty list may therefore use
// TimeLine afterwards without testing it.
std::vector<int> TActionsProject::selectedCells() const {
    return TimeLine ? TimeLine->SelectedFrames() : std::vector<int>{};
}

// The clipboard holds slides of its own, so editing or deleting the originals does not reach it.
// With nothing selected the earlier contents stay.
void TActionsProject::CopySlideToClipboard() {
    const std::vector<int> cells = selectedCells();
    if (cells.empty())
        return;
    ClearClipboard();
    auto show = LockShow(SlideContainer.get());
    for (int i : cells) {
        TSlide *slide = TimeLine->FrameList().GetItem(i)->DataPointer;
        if (!slide)
            continue;
        auto copy = std::make_unique<TSlide>();
        copy->Copy(*slide, true, true, false);
        ClipboardSlides.push_back(std::move(copy));
    }
}

namespace {

// A copy of Source put into the show at InsertIndex (-1 appends), its photos with crop files and
// textures of their own. The untouched start slide gives way to it.
TSlide *insertSlideCopy(const TSlide &Source, int InsertIndex, bool ReplaceFirstEmpty) {
    // The caller must hold the show lock. The copy is finished before the container changes,
    // because Source may itself be a slide of this show, as in DoublicateSlide. The returned slide
    // belongs to the show.
    auto copy = std::make_unique<TSlide>();
    copy->Copy(Source, true, true, false);
    TSlide *slide = copy.get();
    if (ReplaceFirstEmpty) {
        SlideContainer->DeleteSlide(0);
        SlideContainer->InsertSlide(0, std::move(copy));
    } else if (InsertIndex < 0 || InsertIndex >= SlideContainer->Count())
        SlideContainer->AddSlide(std::move(copy));
    else
        SlideContainer->InsertSlide(InsertIndex, std::move(copy));
    // The container already holds the slide here, and each photo gets its new crop file name
    // before its texture is renewed, so the texture work does not run under the source photo's
    // name.
    for (int i = 0; i < slide->Count(); ++i)
        if (auto *photo = dynamic_cast<TZelLayerImage *>(slide->GetItems(i))) {
            photo->EffectsAndCropData.UpdateCropFileName();
            photo->UpdateTexture(SlideContainer.get(), false, false);
        }
    slide->Modified = true;
    return slide;
}

} // namespace

void TActionsProject::PasteClipboardSlide() {
    if (ClipboardSlides.empty())
        return;
    // Slides go after the current cell, or after the current transition when no cell is current.
    // With cell 2 current, two slides land at 3 and 4. If neither is set, insert stays -1 and the
    // slides are appended in order.
    int insert = -1, remembered = -1;
    if (TimeLine) {
        remembered = TimeLine->FrameIndex();
        const int at = remembered >= 0 ? remembered : TimeLine->EffectIndex();
        if (at >= 0)
            insert = at + 1;
    }
    HistoryManager->AddRecord(thssrtStandard);
    HistoryLock lock(*HistoryManager);
    {
        auto show = LockShow(SlideContainer.get());
        // Only the first pasted slide may replace the start slide. A second replacement would
        // delete the slide just pasted.
        bool replaceFirst = firstSlideEmpty() && SlideContainer->Count() == 1;
        for (const auto &clip : ClipboardSlides) {
            insertSlideCopy(*clip, replaceFirst ? 0 : insert, replaceFirst);
            replaceFirst = false;
            if (insert >= 0)
                ++insert;
        }
        setFirstSlideEmpty(false);
    }
    Host.UpdateAttachSlides(false);
    if (TimeLine && TimeLine->FrameList().Count() > 0) {
        if (remembered < 0)
            remembered = 0;
        // Selects a cell only if the refresh left none selected: the one that was current before,
        // or the first if there was none.
        if (selectedCells().empty())
            TimeLine->SelectFrame(remembered, false, true);
    }
    FModified = true;
    Host.OnShowChanged();
    UpdateHistoryItems();
}

void TActionsProject::DoublicateSlide() {
    if (!TimeLine)
        return;
    int index = TimeLine->FrameIndex();
    if (index < 0)
        index = TimeLine->EffectIndex();
    if (index < 0 || index >= SlideContainer->Count())
        return;
    HistoryManager->AddRecord(thssrtStandard);
    HistoryLock lock(*HistoryManager);
    {
        auto show = LockShow(SlideContainer.get());
        insertSlideCopy(*SlideContainer->GetItems(index), index + 1, false);
    }
    Host.UpdateAttachSlides(false);
    FModified = true;
    Host.OnShowChanged();
    UpdateHistoryItems();
}

// ---- undo

void TActionsProject::Undo() { stepHistory(false); }

void TActionsProject::Redo() { stepHistory(true); }

// Does nothing when there is no step in that direction. A step marks the project as changed even
// when it arrives back at the state last saved.
void TActionsProject::stepHistory(bool Forward) {
    if (!(Forward ? HistoryManager->RedoActive() : HistoryManager->UndoActive()))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Forward ? HistoryManager->Redo() : HistoryManager->Undo();
    QApplication::restoreOverrideCursor();
    FModified = true;
    UpdateHistoryItems();
}

void TActionsProject::UpdateHistoryItems() {
    // Undo and redo are unavailable while the main panel is hidden. Without a panel it counts as
    // visible and the history alone decides.
    const bool visible = !PanelMain || PanelMain->isVisible();
    const bool undo = visible && HistoryManager && HistoryManager->UndoActive();
    const bool redo = visible && HistoryManager && HistoryManager->RedoActive();
    if (ItemUndo)
        ItemUndo->setEnabled(undo);
    if (ButtonUndo)
        ButtonUndo->setEnabled(undo);
    if (ItemRedo)
        ItemRedo->setEnabled(redo);
    if (ButtonRedo)
        ButtonRedo->setEnabled(redo);
}

// ---- previews

void TActionsProject::takePreview(int Index, TBitmap32 &Picture) {
    Picture = TBitmap32();
    TSlide *slide = SlideContainer->GetItems(Index);
    if (!renderThread() || !slide)
        return;
    MyTimers[kPlayerContext].SetTime(slide->mBeginTime + slide->mTimeLength / 2);
    renderThread()->saveFrame(Picture);
    // The first frame of the show may still show the previous state.
    if (Index == 0)
        renderThread()->saveFrame(Picture);
}

void TActionsProject::drawCellPicture(int Index) {
    TSlide *slide = SlideContainer->GetItems(Index);
    slide->Modified = false;
    TBitmap32 picture;
    takePreview(Index, picture);
    // Without a frame the slide still gets a plain picture of the usual 154 by 88, so its cell has
    // something to show.
    if (picture.Empty()) {
        picture.SetSize(154, 88);
        picture.Clear(0xFF000000);
    } else {
        ResizeBitmap32(&picture, 154, 88, true);
    }
    {
        // The lock covers only the exchange of the bitmap, not the wait for the frame. Moving into
        // the existing member keeps its address, so cells that already point to it stay valid.
        auto show = LockShow(SlideContainer.get());
        slide->PreviewBitmap32 = std::move(picture);
    }
    if (TimeLine)
        if (TFrame *cell = TimeLine->FrameList().GetItem(Index); cell && cell->DataPointer == slide)
            cell->PreviewData = &slide->PreviewBitmap32;
}

// Redraws the slides marked Modified. Sender may be null, in which case it runs without a dialog.
// The strip's count comes first, so a lone start slide, which has no cell, is not drawn.
void TActionsProject::PreviewSlidesEvent(TFormProgress *Sender) {
    if (Window)
        Window->setUpdatesEnabled(false);
    const double clock = MyTimers[kPlayerContext].Get();
    const int count = TimeLine ? TimeLine->FrameList().Count() : SlideContainer->Count();
    bool took = false;
    for (int i = 0; i < count && i < SlideContainer->Count(); ++i) {
        if (Sender) {
            // Events are handled at slides 0, 4, 8 and so on, which keeps the bar moving without
            // paying for it at every slide. The second of eight slides shows 25.
            Sender->ProgressBar->setValue(Round((i + 1) * 100.0 / count));
            if (i % 4 == 0)
                QCoreApplication::processEvents();
        }
        if (!SlideContainer->GetItems(i)->Modified)
            continue;
        drawCellPicture(i);
        took = took || renderThread();
    }
    // The clock was moved only if a render thread took a picture. It goes back to its earlier
    // time, and one more frame is drawn there.
    if (took) {
        MyTimers[kPlayerContext].SetTime(clock);
        renderThread()->renderOneFrameAndWait();
    }
    if (Window)
        Window->setUpdatesEnabled(true);
    if (Sender)
        Sender->done(1);
    if (TimeLine)
        TimeLine->InvalidateComponent(false);
}

// Gives a larger picture of one slide without touching its stored preview or its Modified flag. A
// picture with a side above 700 is resized with 640 as the target; one of exactly 700 is passed on
// as it is.
void TActionsProject::GetPreviewSlide(int Index, TBitmap32 &DstBitmap32) {
    DstBitmap32 = TBitmap32();
    if (!SlideContainer || !renderThread() || !SlideContainer->GetItems(Index))
        return;
    const double clock = MyTimers[kPlayerContext].Get();
    if (Window)
        Window->setUpdatesEnabled(false);
    TBitmap32 picture;
    takePreview(Index, picture);
    if (!picture.Empty() && (picture.Width() > 700 || picture.Height() > 700))
        ResizeBitmap32(&picture, 640, 640, true);
    DstBitmap32 = std::move(picture);
    MyTimers[kPlayerContext].SetTime(clock);
    renderThread()->renderOneFrameAndWait();
    if (Window)
        Window->setUpdatesEnabled(true);
}

// The player is paused first because the previews move the same clock it plays by. Buffer swapping
// is off meanwhile, so frames drawn for the previews are not presented in the player's window.
bool TActionsProject::UpdatePreviewSlides(bool ShowDialog) {
    Host.PausePlayer();
    if (renderThread())
        renderThread()->setSwapBufferEnabled(false);
    bool result = true;
    if (ShowDialog) {
        TFormProgress progress(Window ? Window->window() : nullptr);
        progress.setWindowTitle("Обновление превью слайдов");
        // PreviewSlidesEvent does not look at Stop, so Cancel would have no effect and is
        // disabled.
        progress.ButtonCancel->setEnabled(false);
        progress.OnProgressEvent = [this](TFormProgress *sender) {
            sender->ButtonCancel->setEnabled(false);
            PreviewSlidesEvent(sender);
        };
        result = Dialogs.Ask(progress);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PreviewSlidesEvent(nullptr);
        QApplication::restoreOverrideCursor();
    }
    if (renderThread())
        renderThread()->setSwapBufferEnabled(true);
    return result;
}

// ---- animation

void TActionsProject::ClearAnimation() {
    const std::vector<int> cells = selectedCells();
    if (cells.empty())
        return;
    const char *question =
        cells.size() == 1 ? "Вся анимация слоев на выделенном слайде будет очищена. Продолжить?"
                          : "Вся анимация слоев на выделенных слайдах будет очищена. "
                            "Продолжить?";
    if (Dialogs.Message(question, TMsgFlags::YesNoQuestion) != idYes)
        return;
    HistoryManager->AddRecord(thssrtStandard);
    HistoryLock lock(*HistoryManager);
    {
        auto show = LockShow(SlideContainer.get());
        for (int cell : cells) {
            TSlide *slide = TimeLine->FrameList().GetItem(cell)->DataPointer;
            if (!slide)
                continue;
            // Collects the different photos of the slide by file name, to tell whether an effect
            // was built from a single one. Layers a.jpg, a.jpg count as one photo; a.jpg, b.jpg as
            // two. Placeholder pictures count separately each time, since each stands for a place
            // of its own.
            std::vector<TZelLayerImage *> photos;
            std::vector<std::string> seen;
            for (int i = 0; i < slide->Count(); ++i) {
                TLayer *layer = slide->GetItems(i);
                if (auto *photo = dynamic_cast<TZelLayerImage *>(layer)) {
                    const std::string name = ToLower(photo->EffectsAndCropData.FileName);
                    if (isPlaceholderPicture(name) ||
                        std::find(seen.begin(), seen.end(), name) == seen.end()) {
                        photos.push_back(photo);
                        seen.push_back(name);
                    }
                }
                TKeyFrames &frames = layer->mKeyFrames;
                // The first key frame stays, as the layer's resting state; removing from the end
                // leaves the remaining indexes unchanged.
                while (frames.Count() > 1)
                    frames.Delete(frames.Count() - 1);
                if (slide->mIsEffectApply) {
                    if (TKeyFrame *first = frames.GetItems(0))
                        first->Assign(nullptr, false);
                    if (auto *picture = dynamic_cast<TLayerImage *>(layer);
                        picture && !picture->mMaskId.empty()) {
                        // The mask is released in the editor's and the player's texture groups.
                        // Its id is the key for both, so it is cleared only afterwards.
                        for (int g : {kSlideEditorContext, kPlayerContext})
                            TextureContainerGroups[g].Release(picture->mMaskId);
                        picture->mMaskId.clear();
                    }
                }
                if (auto *photo = dynamic_cast<TZelLayerImage *>(layer))
                    photo->EffectsAndCropData.EffectsData.clear();
                layer->createGeometry(false);
            }
            slide->Modified = true;
            if (!slide->mIsEffectApply || photos.size() != 1)
                continue;
            // An effect made of one photo goes back to that photo on the default background.
            TZelLayerImage *photo = photos.front();
            // Runs backwards so that deleting a layer does not shift those still to be visited.
            // Further layers with the same picture go too; only the first photo and the
            // backgrounds remain.
            for (int i = slide->Count() - 1; i >= 0; --i) {
                TLayer *layer = slide->GetItems(i);
                if (layer == photo)
                    continue;
                if (auto *background = dynamic_cast<TZelLayerBackground *>(layer)) {
                    background->BackgroundData = Settings.DefaultBackgroundData;
                    background->UpdateTexture(SlideContainer.get(), true);
                } else {
                    slide->DeleteLayer(i);
                }
            }
            photo->EffectsAndCropData.UpdateCropFileName();
            photo->UpdateTexture(SlideContainer.get(), true, true);
            FitLayerToScreen(kPlayerContext, photo, 1);
        }
    }
    // Called after the show lock is released. Only the slides marked above, or marked earlier and
    // not yet drawn, are redrawn.
    UpdatePreviewSlides(cells.size() > 2);
    FModified = true;
    UpdateHistoryItems();
}

void TActionsProject::ApplyDefaultAnimation(TSlide *Slide) const {
    if (!Slide)
        return;
    for (int i = 0; i < Slide->Count(); ++i)
        ApplyDefaultEasing(*Slide->GetItems(i), &Settings);
}

// ---- the video maker

void TActionsProject::StartVideoEncoding(int Mode) {
    if (!VideoMaker.AcceptClick())
        return;
    // Once the click is accepted, every return below must report the work as done; the scope exit
    // does that for refusals as well as for a start.
    TScopeExit workDone([this] { VideoMaker.WorkDone(); });
    if (SlideContainer->Count() == 0 || firstSlideEmpty())
        return;
    const std::string folder = GetProgramFolder();
    if (!isExistingFile(folder + "QlvToVideo")) {
        Dialogs.Message("Не найден файл для создания видео! Требуется переустановка программы!",
                        TMsgFlags::IconError);
        return;
    }
    // The question appears only if the project has no file on disk. An existing project is saved
    // without asking, because the video program is given a path and reads what the file holds, not
    // the open show.
    if (!isExistingFile(ProjectFile) &&
        Dialogs.Message(SaveQuestion(), TMsgFlags::YesNoQuestion) != idYes)
        return;
    if (!SaveProject(false, false))
        return;
    VideoMaker.Start(folder, ProjectFile, Mode);
}

bool TActionsProject::RegistryExt() const {
    platform::shell::TFileAssociation association;
    association.MimeType = "application/x-kalvaris-project";
    association.Pattern = "*.qlvp";
    association.Comment = std::string(ProgramTitle) + " Project";
    association.ProgramPath = GetProgramFolder() + "KalvarisPRO";
    association.IconPath = GetResourcesPath() + "Project.png";
    association.DesktopName = "kalvarispro.desktop";
    association.ProgramTitle = ProgramTitle;
    return platform::shell::registerFileAssociation(association);
}

// ---- crash backups

std::string TActionsProject::BackupFileName() const {
    return isExistingFile(ProjectFile) ? backupBeside(ProjectFile) : newProjectBackup();
}

void TActionsProject::CreateBackupProject() {
    if (TimerBackup)
        TimerBackup->stop();
    // Starts the timer again on every way out, with whatever interval was set by then. It is
    // stopped meanwhile so that a slow write is not followed at once by another tick.
    struct Restart {
        QTimer *timer;
        ~Restart() {
            if (timer)
                timer->start();
        }
    } restart{TimerBackup};
    if (!FModified)
        return;
    // The backup does not wait for the show: if it is locked or the host is busy, the timer tries
    // again after BusyBackupInterval. Once taken, the lock is held through the write so the slides
    // cannot change halfway.
    std::unique_lock show(*SlideContainer, std::try_to_lock);
    if (!show.owns_lock() || Host.IsBusy()) {
        if (TimerBackup)
            TimerBackup->setInterval(BusyBackupInterval);
        return;
    }
    const std::string path = BackupFileName();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const bool ok = write(path);
    show.unlock();
    // A failed write leaves BackupFile and the stored record as they were, and the timer tries
    // again. FModified stays set after a success too, since a backup does not replace a save.
    if (!ok)
        return;
    BackupFile = path;
    // The stored path is how a later run finds a backup that lies beside a project it was not told
    // about.
    platform::settings::TSettingsKey registry;
    if (OpenProgramSettingsKey(&registry))
        registry.WriteString("LastBackupFile", path);
    if (TimerBackup)
        TimerBackup->setInterval(BackupInterval);
}

void TActionsProject::DeleteBackupProject() {
    if (!BackupFile.empty()) {
        if (isExistingFile(BackupFile))
            removeFile(BackupFile);
        // Only this run's record goes: a crashed run's record waits to be offered at start-up,
        // which empties the show before it looks.
        platform::settings::TSettingsKey registry;
        if (OpenProgramSettingsKey(&registry) &&
            registry.ReadString("LastBackupFile").value_or("") == BackupFile)
            registry.DeleteValue("LastBackupFile");
    }
    BackupFile.clear();
    // Stopping and starting gives the next backup a full interval counted from now, and ends a
    // shortened one left by a busy attempt.
    if (TimerBackup) {
        TimerBackup->stop();
        TimerBackup->setInterval(BackupInterval);
        TimerBackup->start();
    }
}

std::string TActionsProject::FoundBackup(const std::string &ProjectFileName) {
    return foundBackup(ProjectFileName, !ProjectFile.empty());
}

// Returns the path to open: ProjectFileName, or the backup if the user accepts it, in which case
// BackupFile takes its name. The places are tried in order: beside the named project, the shared
// backup of an untitled project, then the stored path. If the settings cannot be opened, nothing
// is offered.
std::string TActionsProject::foundBackup(const std::string &ProjectFileName, bool ProjectStored) {
    platform::settings::TSettingsKey registry;
    if (!OpenProgramSettingsKey(&registry))
        return ProjectFileName;
    enum { Named, NewProjectBackup, Registered } kind;
    std::string candidate;
    if (FileExistsWithPath(ProjectFileName)) {
        kind = Named;
        candidate = backupBeside(ProjectFileName);
    } else if (isExistingFile(newProjectBackup())) {
        kind = NewProjectBackup;
        candidate = newProjectBackup();
    } else {
        kind = Registered;
        candidate = registry.ReadString("LastBackupFile").value_or("");
    }
    // This run's own backup is the open project's, not one left by a crash.
    if (!isExistingFile(candidate) || (!BackupFile.empty() && candidate == BackupFile))
        return ProjectFileName;
    const char *question =
        kind == Named ? "Для данного проекта была создана резервная копия. Загрузить ее?"
        : kind == NewProjectBackup
            ? "Предыдущий новый проект не был сохранен, загрузить его резервную копию?"
            : "Предыдущий проект не был сохранен, загрузить его резервную копию?";
    std::string result = ProjectFileName;
    if (Dialogs.Message(question, TMsgFlags::YesNoQuestion) == idYes) {
        BackupFile = candidate;
        result = candidate;
        // For "/p/a.backup" with "/p/a.qlvp" present, the project's path is returned so that the
        // project keeps its name, while BackupFile holds the backup. LoadProjectEvent turns the
        // path back into the backup when it is told the load is one.
        if (kind == Registered) {
            const std::string project =
                std::filesystem::path(candidate).replace_extension(".qlvp").string();
            if (isExistingFile(project))
                result = project;
        }
    } else if (kind == NewProjectBackup || ProjectStored) {
        removeFile(candidate);
    }
    // The stored path is dropped after either answer, so the same record does not raise the
    // question again.
    if (registry.ValueExists("LastBackupFile"))
        registry.DeleteValue("LastBackupFile");
    return result;
}

// ---- recent projects

void TActionsProject::LoadRecentProjects() {
    RecentProjects.Load();
    UpdateRecentProjects();
}

void TActionsProject::SaveRecentProjects() const { RecentProjects.Save(); }

void TActionsProject::AddRecentProject(const std::string &FileName) {
    RecentProjects.Add(FileName);
    UpdateRecentProjects();
}

void TActionsProject::UpdateRecentProjects() {
    if (ItemRecentProjects)
        ItemRecentProjects->setEnabled(RecentProjects.Count() > 0);
    // The menu has a fixed set of items and those beyond the list are hidden. Their captions are
    // requested as well, so Caption has to accept an index past the end.
    for (int i = 0; i < int(ItemRecentProject.size()); ++i) {
        QAction *item = ItemRecentProject[size_t(i)];
        item->setVisible(i < RecentProjects.Count());
        item->setText(QString::fromStdString(RecentProjects.Caption(i)));
    }
}

// The question about unsaved changes comes only after a path was found. LoadProject is then told
// not to ask again, and since that also stops it from hiding the start page, it is done here.
void TActionsProject::OpenRecentProject(int Index) {
    const std::string path = RecentProjects.PathToOpen(Index, ProjectFile);
    if (path.empty() || !AskToSaveChanges(true))
        return;
    if (LoadProject(path, false, false))
        Host.HideStartPage();
}
