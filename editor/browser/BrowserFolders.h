#pragma once
// The rules of the file browser that need no widget: the kinds of the folder view's items, the
// library names, the parent of a folder, which sub-folder an item stands for, the folder history,
// the sorting of dropped files and the turn codes of the rotate commands.
//
// Pure functions and a value class; any thread.

#include <string>
#include <vector>

#include "core/ZelFilesUtils.h"

// The kind of a folder view item, kept in its tag.
enum TBrowserItemKind {
    bikParent = 1,        // the "<..>" item
    bikFolder = 2,        // a sub-folder whose preview is not drawn yet
    bikFile = 3,          // a picture or video file
    bikFolderPreview = 4, // a sub-folder with its preview drawn
};

inline const char *const ParentItemCaption = "<..>";

// The folder that one of the library names "Видео", "Документы", "Изображения" and "Музыка"
// stands for (the user's XDG folders); the path itself for any other name.
std::string ResolveLibraryFolder(const std::string &path);
// The file system's root "/" has no parent, so its view has no "<..>" item.
bool IsRootFolder(const std::string &folder);
// "/a/b/" -> "/a/"; empty for the root or an empty path.
std::string ParentFolderOf(const std::string &folder);
// The index into the view's folder list of view item Item, or -1 when it falls outside a list
// of Count folders: item - 1 when the view has the "<..>" item, the item itself at the root.
int FolderListIndex(int Item, bool HasParentItem, int Count);

// The browser's folder history: full folder paths and the position in them (-1 when empty).
// Paths compare exactly.
class TFolderHistory {
public:
    // False, nothing changed, when the folder does not exist. Entries after the position are
    // dropped; the folder is appended unless it is the entry at the position.
    bool Add(const std::string &folder);
    bool CanBack() const { return FIndex > 0; }
    bool CanNext() const { return FIndex < int(FList.size()) - 1; }
    // The folder to open, or empty when there is no step that way.
    std::string Back();
    std::string Next();
    int Index() const { return FIndex; }
    const std::vector<std::string> &List() const { return FList; }

private:
    std::vector<std::string> FList;
    int FIndex = -1;
};

// Dropped files by what becomes of them; anything else is left out.
struct TDroppedFiles {
    std::vector<std::string> Media;    // pictures and videos, for slides
    std::vector<std::string> Projects; // ".qlvp"
    std::vector<std::string> Sounds;   // for the music or voice list
    bool Empty() const { return Media.empty() && Projects.empty() && Sounds.empty(); }
};
TDroppedFiles SortDroppedFiles(const std::vector<std::string> &files);

// The turn code of RotateImageFile for the rotate commands: "Повернуть по часовой стрелке" passes
// true and gives 6, the counter-clockwise item passes false and gives 8.
int RotationTurnCode(bool CCW);
