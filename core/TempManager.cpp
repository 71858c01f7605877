#include "core/TempManager.h"

#include "core/ZelFilesUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr mode_t privateMode = 0700;
constexpr int maxRunFolders = 100000;

// Creates each missing level as a private folder; true when the whole path is a folder.
bool makePrivateFolders(const fs::path &path) {
    fs::path built;
    for (const fs::path &part : path) {
        built /= part;
        if (::mkdir(built.c_str(), privateMode) != 0 && errno != EEXIST)
            return false;
    }
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string keepLettersAndDigits(const std::string &ext) {
    std::string kept;
    for (char c : ext) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            kept += c;
    }
    return kept.empty() ? kept : "." + kept;
}

} // namespace

std::string TTempManager::DefaultBaseFolder() {
    const char *cache = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (cache && *cache == '/')
        base = WithTrailingSlash(cache);
    else if (home && *home == '/')
        base = WithTrailingSlash(home) + ".cache/";
    else if (runtime && *runtime == '/')
        base = WithTrailingSlash(runtime);
    else
        return {};
    return base + "Zel Software/KalvarisPRO/";
}

TTempManager::TTempManager(std::string baseFolder) : FBaseFolder(std::move(baseFolder)) {
    makeRunFolder();
}

TTempManager::~TTempManager() {
    ClearFiles();
    if (!FTempPath.empty())
        ::rmdir(FTempPath.c_str()); // only when empty; the parents stay
}

void TTempManager::makeRunFolder() {
    if (FBaseFolder.empty() || !makePrivateFolders(FBaseFolder))
        return;
    const std::string base = WithTrailingSlash(FBaseFolder);
    // mkdir is exclusive: a folder left by a crashed run or used by another instance is skipped.
    for (int n = 1; n <= maxRunFolders; ++n) {
        const std::string candidate = base + "Temp" + std::to_string(n);
        if (::mkdir(candidate.c_str(), privateMode) == 0) {
            FTempPath = candidate + "/";
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

std::string TTempManager::AddFile(const std::string &Ext) {
    if (FTempPath.empty())
        makeRunFolder();
    if (FTempPath.empty())
        throw std::runtime_error("Cannot create a private temporary folder in \"" + FBaseFolder +
                                 "\". Check that the folder can be written.");
    ::mkdir(FTempPath.c_str(), privateMode); // the folder vanished during the run
    ++Counter;
    FFilesList.push_back(FTempPath + std::to_string(Counter) + keepLettersAndDigits(Ext));
    return FFilesList.back();
}

void TTempManager::ClearFiles() {
    for (const std::string &path : FFilesList) {
        std::error_code error;
        fs::remove(path, error);
    }
    // Numbering goes on: an undo step that names a deleted file must not find another one there.
    FFilesList.clear();
}

TTempManager &TempManager() {
    static TTempManager manager;
    return manager;
}
