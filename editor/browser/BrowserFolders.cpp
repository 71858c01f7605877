/*
 * Rules of the file browser that work on plain paths, numbers and lists and need no widget.
 * Folders are handled as text, and the disk is asked only when the history takes a folder in. The
 * history is one list with a position: adding cuts off what lies ahead of the position, while
 * stepping back or forward only moves it.
 */
#include "editor/browser/BrowserFolders.h"

#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

#include "core/ZelFilesUtils.h"

std::string ResolveLibraryFolder(const std::string &path) {
    struct TLibrary {
        const char *Name;
        QStandardPaths::StandardLocation Location;
    };
    static const TLibrary libraries[] = {
        {"Видео", QStandardPaths::MoviesLocation},
        {"Документы", QStandardPaths::DocumentsLocation},
        {"Изображения", QStandardPaths::PicturesLocation},
        {"Музыка", QStandardPaths::MusicLocation},
    };
    for (const TLibrary &library : libraries)
        if (path == library.Name)
            return QStandardPaths::writableLocation(library.Location).toStdString();
    return path;
}

bool IsRootFolder(const std::string &folder) { return folder == "/"; }

std::string ParentFolderOf(const std::string &folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // A single component such as "/a" still has a parent: its last slash is at 0, so the result is
    // "/".
    if (path.empty() || path == "/")
        return {};
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

int FolderListIndex(int Item, bool HasParentItem, int Count) {
    // With the "<..>" item, item 0 gives -1 and item 1 gives folder 0; of 2 folders, item 3 gives
    // 2 and so -1.
    const int index = HasParentItem ? Item - 1 : Item;
    return index >= 0 && index < Count ? index : -1;
}

bool TFolderHistory::Add(const std::string &folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return false;
    // After this cut the last entry is the one at the position, which the duplicate test below
    // relies on. With A, B, C and the position on B, adding D leaves A, B, D; adding B again
    // leaves A, B.
    if (FIndex + 1 < int(FList.size()))
        FList.erase(FList.begin() + (FIndex + 1), FList.end());
    if (FList.empty() || FList.back() != folder)
        FList.push_back(folder);
    FIndex = int(FList.size()) - 1;
    return true;
}

std::string TFolderHistory::Back() {
    if (!CanBack())
        return {};
    return FList[--FIndex];
}

std::string TFolderHistory::Next() {
    if (!CanNext())
        return {};
    return FList[++FIndex];
}

TDroppedFiles SortDroppedFiles(const std::vector<std::string> &files) {
    TDroppedFiles sorted;
    for (const std::string &file : files) {
        std::string lower = file;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (IsImageFile(file) || IsVideoFile(file))
            sorted.Media.push_back(file);
        else if (lower.ends_with(".qlvp"))
            sorted.Projects.push_back(file);
        else if (IsAudioFile(file))
            sorted.Sounds.push_back(file);
    }
    return sorted;
}

int RotationTurnCode(bool CCW) { return CCW ? 6 : 8; }
