#include "core/ZelUtils.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t lastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string environmentFolder(const char *variable, const char *homeRelative) {
    const char *value = std::getenv(variable);
    if (value && *value == '/')
        return withTrailingSlash(value);
    const char *home = std::getenv("HOME");
    return withTrailingSlash(std::string(home ? home : "") + homeRelative);
}

std::string computeProgramFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return withTrailingSlash(fs::current_path(error).string());
    return withTrailingSlash(exe.parent_path().string());
}

} // namespace

std::string GetProgramFolder() {
    static const std::string folder = computeProgramFolder();
    return folder;
}

std::string GetProgramDataFolder() { return GetProgramFolder() + "resources/"; }

std::string GetResourcesPath() { return GetProgramDataFolder() + "Resources/"; }

std::string GetTempDirectory() { return withTrailingSlash(QDir::tempPath().toStdString()); }

std::string GetUserDataFolder() { return environmentFolder("XDG_DATA_HOME", "/.local/share"); }

std::string GetAppDataFolder() { return GetUserDataFolder() + "Zel Software/KalvarisPRO/"; }

std::string NormalizeStoredPath(std::string_view path) {
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

bool IsAbsoluteStoredPath(std::string_view path) {
    return (!path.empty() && path.front() == '/') || path.find(':') != std::string_view::npos;
}

std::string ResolveStoredPath(std::string_view stored) {
    if (stored.empty())
        return {};
    const std::string local = NormalizeStoredPath(stored);
    if (stored.front() == '\\') {
        std::string folder = GetProgramDataFolder();
        folder.pop_back();
        return folder + local;
    }
    if (IsAbsoluteStoredPath(stored))
        return local;
    return GetProgramDataFolder() + local;
}

std::string ProgramRelativeStoredPath(std::string_view path) {
    const std::string local = NormalizeStoredPath(path);
    const std::string folder = GetProgramDataFolder(); // ends with "/": whole folder names only
    if (local.size() <= folder.size() || local.compare(0, folder.size(), folder) != 0)
        return {};
    std::string relative = local.substr(folder.size() - 1);
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return relative;
}

std::string ExtractFileName(std::string_view path) {
    const size_t separator = lastSeparator(path);
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const std::string name = ExtractFileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ExtractFileNameNoExt(std::string_view path) {
    const std::string name = ExtractFileName(path);
    return name.substr(0, name.rfind('.'));
}

bool FileExists(const std::string &path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool FileExistsWithPath(std::string_view path) {
    if (lastSeparator(path) == std::string_view::npos)
        return false;
    std::error_code error;
    const fs::path local(NormalizeStoredPath(path));
    return fs::exists(local, error) && !fs::is_directory(local, error);
}

std::string ExtractParentFolder(std::string_view folderPath) {
    if (!folderPath.empty() && isSeparator(folderPath.back()))
        folderPath.remove_suffix(1);
    const size_t separator = lastSeparator(folderPath);
    if (separator == std::string_view::npos)
        return {};
    return std::string(folderPath.substr(0, separator + 1));
}

bool ForceFolders(std::string_view path) {
    if (path.empty())
        return false;
    const fs::path local(NormalizeStoredPath(path));
    std::error_code error;
    fs::create_directories(local, error);
    return fs::is_directory(local, error);
}

std::string ZeroPad(int64_t value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

std::string MsToTimeStr(int64_t ms, bool showMs, bool showHours, bool padMinutes) {
    const int64_t seconds = ms / 1000;
    const int64_t minutes = (seconds / 60) % 60;
    std::string text = (padMinutes ? ZeroPad(minutes, 2) : std::to_string(minutes)) + ":" +
                       ZeroPad(seconds % 60, 2);
    if (showHours)
        text = std::to_string(seconds / 3600) + ":" + text;
    if (showMs)
        text += "." + ZeroPad(ms % 1000, 3);
    return text;
}
