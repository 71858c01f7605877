/*
 * Switches the thumbnail view to another folder: the worker is paused, the view and FolderList are
 * refilled from the listing, and the worker then gets both and is resumed to fill in the pictures.
 * The order matters, because the worker's searches read the folder, view and list that are set
 * here.
 */
#include "editor/browser/FolderView.h"

#include <algorithm>

#include "editor/browser/BrowserFolders.h"
#include "editor/browser/ThreadPreview.h"
#include "core/ZelFilesUtils.h"
#include "widgets/ThumbnailView.h"

namespace {

void dropHidden(std::vector<std::string> &names) {
    std::erase_if(names, [](const std::string &name) { return name.starts_with('.'); });
}

} // namespace

std::string OpenFolderInView(const std::string &Path, TThumbnailView *View,
                             const QImage &FolderImage, std::vector<std::string> &FolderList,
                             TThreadPreview &Thread) {
    const std::string folder = WithTrailingSlash(ResolveLibraryFolder(Path));
    if (Thread.Folder() == folder)
        return folder;
    Thread.PauseLoad();
    View->Clear();
    FolderList.clear();
    std::vector<std::string> files;
    if (ListFolder(folder, nullptr, &files, true, true)) {
        std::vector<std::string> folders;
        ListSubFolders(folder, folders);
        dropHidden(folders);
        dropHidden(files);
        if (!IsRootFolder(folder))
            View->AppendImage(FolderImage, ParentItemCaption, bikParent);
        for (const std::string &name : folders) {
            // One entry for each folder item, in the same order, since the worker finds a folder's
            // path by its position; the parent item has no entry.
            FolderList.push_back(folder + name);
            View->AppendImage(FolderImage, QString::fromStdString(name), bikFolder);
        }
        for (const std::string &name : files)
            View->AppendPending(QString::fromStdString(name), bikFile);
        View->SetSelectedIndex(0);
        Thread.SetFolder(folder);
        Thread.SetView(View, FolderImage, FolderList);
        Thread.ResumeLoad();
    }
    // After a failed listing the worker stays paused and only the folder is recorded; after a good
    // one the value is already equal and nothing changes.
    Thread.SetFolder(folder);
    return folder;
}
