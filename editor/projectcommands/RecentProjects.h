#pragma once
// The projects last opened or saved, most recent first, kept in the program's settings as
// "RecentFile_1" .. "RecentFile_9" and shown as numbered items of the file menu. Paths compare
// exactly: two paths differing in letter case are two projects.
//
// Threads: user-interface thread.

#include <string>
#include <vector>

class TRecentProjects {
public:
    static constexpr int kMaxProjects = 9;

    // Reads the stored entries that name an existing file with a folder part; a settings error
    // ends the reading with what was read.
    void Load();
    // Writes every place, empty text where the list is shorter; errors are ignored.
    void Save() const;
    // To the top, moving it when present; the tenth entry drops.
    void Add(const std::string &FileName);

    int Count() const { return int(FItems.size()); }
    const std::string &Item(int Index) const { return FItems.at(size_t(Index)); }
    // "1. name.qlvp": the number, a full stop, a blank and the file name without its folder.
    std::string Caption(int Index) const;
    // The project item Index opens: empty when outside the list, when the file is gone, or
    // when it is the project already open.
    std::string PathToOpen(int Index, const std::string &OpenProject) const;

private:
    std::vector<std::string> FItems;
};
