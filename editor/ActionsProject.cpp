#include "editor/ActionsProject.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "project/ProjectDocument.h"
#include "services/AppDataManager.h"
#include "services/ZelUtils.h"

namespace {
constexpr int MaxHistorySteps = 10;
}

void TActionsProject::Initialize() {
    if (!Loader)
        Loader = [this](const std::string &path) {
            const TDocumentResult result = LoadSlideShowFromFile(path, SlideContainer.get(), {});
            LastError = result.Error;
            return result.Ok;
        };
    if (!Saver)
        Saver = [this](const std::string &path) {
            const TDocumentResult result = SaveSlideShowToFile(path, {});
            LastError = result.Error;
            return result.Ok;
        };
}

void TActionsProject::NewProject() {
    if (SlideContainer) {
        ClearSlideContainer(RenderThread);
        SlideContainer->beginLock();
        SlideContainer->SetSelectedSlide(0);
        SlideContainer->endLock();
    }
    ProjectFileName.clear();
    Modified = false;
    UndoSteps = RedoSteps = 0;
    if (OnShowChanged)
        OnShowChanged();
}

bool TActionsProject::LoadProject(const std::string &path, bool isBackup, bool /*isTemplate*/) {
    if (path.empty() || !FileExists(path) || !Loader || !Loader(path))
        return false;
    if (!isBackup)
        ProjectFileName = path;
    Modified = false;
    UndoSteps = RedoSteps = 0;
    if (OnShowChanged)
        OnShowChanged();
    return true;
}

bool TActionsProject::SaveProject(bool saveAs, bool /*showErrors*/) {
    std::string path = ProjectFileName;
    if ((saveAs || path.empty()) && AskSaveFileName)
        path = AskSaveFileName();
    if (path.empty() || !Saver || !Saver(path))
        return false;
    ProjectFileName = path;
    Modified = false;
    return true;
}

void TActionsProject::CreateHistoryRecord() {
    if (HistoryLock > 0)
        return;
    UndoSteps = std::min(UndoSteps + 1, MaxHistorySteps);
    RedoSteps = 0;
}

void TActionsProject::Undo() {
    if (UndoSteps == 0)
        return;
    --UndoSteps;
    ++RedoSteps;
}

void TActionsProject::Redo() {
    if (RedoSteps == 0)
        return;
    --RedoSteps;
    ++UndoSteps;
}

std::string TActionsProject::BackupFileName() const {
    return GetAppDataPath("Zel Software", "KalvarisPRO") + "Backup/Backup.qlvp";
}

void TActionsProject::CreateBackupProject() {
    if (!Modified || !Saver)
        return;
    const std::string path = BackupFileName();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    Saver(path);
}

std::string TActionsProject::FoundBackup() const {
    const std::string path = BackupFileName();
    return FileExists(path) ? path : std::string();
}

void TActionsProject::DeleteBackupProject() {
    std::error_code ec;
    std::filesystem::remove(BackupFileName(), ec);
}
