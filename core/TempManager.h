#pragma once
// Scratch files of one run: numbered names inside a private run folder, all deleted at exit.
// The manager hands out names only; it never creates a file itself.

#include <string>
#include <vector>

class TTempManager {
public:
    // Makes the run folder "Temp<N>" (mode 0700, the first N not taken) inside baseFolder.
    explicit TTempManager(std::string baseFolder = DefaultBaseFolder());
    ~TTempManager();
    TTempManager(const TTempManager &) = delete;
    TTempManager &operator=(const TTempManager &) = delete;

    // The user's cache folder ($XDG_CACHE_HOME, by default ~/.cache) + "Zel Software/KalvarisPRO/";
    // the user's runtime folder when there is no home.
    static std::string DefaultBaseFolder();

    // The run folder, ending with "/"; empty when it could not be made.
    const std::string &TempPath() const { return FTempPath; }
    // A new path: the next number followed by Ext (".jpg", or empty). Only letters and digits
    // of Ext are kept, so a name from a document cannot lead out of the folder.
    // Throws when there is no private folder to hand out names in.
    std::string AddFile(const std::string &Ext);
    // Deletes every recorded file that exists; numbering goes on, so no name comes twice in a run.
    void ClearFiles();
    // Every path handed out, in order; the renderer host prunes it directly.
    std::vector<std::string> &FilesList() { return FFilesList; }

private:
    void makeRunFolder();

    std::string FBaseFolder;
    std::string FTempPath;
    int Counter = 0;
    std::vector<std::string> FFilesList;
};

// The run's one manager, made on first use and destroyed at exit.
TTempManager &TempManager();
