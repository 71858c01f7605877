/*
 * Finds the program's folders, converts paths between their stored and local forms, takes file
 * names apart, and folds, trims and formats texts. The folder functions build on one another and
 * return a trailing "/", so a longer path is made by plain concatenation. The program folder is
 * worked out once and kept; the rest is computed on each call. File checks report failure through
 * their result, using the error-code forms of the filesystem calls.
 */
#include "core/ZelUtils.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t lastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

// Adds "/" only when it is not there yet, so a path can pass through twice unchanged. An empty
// path becomes "/".
std::string folderPath(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// An unset, empty or relative value of the variable is passed over in favour of the home folder.
// With HOME=/home/u the default is "/home/u/.local/share/"; without HOME it starts at the root.
std::string environmentFolder(const char *variable, const char *homeRelative) {
    const char *value = std::getenv(variable);
    if (value && *value == '/')
        return folderPath(value);
    const char *home = std::getenv("HOME");
    return folderPath(std::string(home ? home : "") + homeRelative);
}

// On Linux the link /proc/self/exe names the running executable whatever the working directory is.
// The working directory is just the fallback when the link cannot be read.
std::string computeProgramFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return folderPath(fs::current_path(error).string());
    return folderPath(exe.parent_path().string());
}

// The text as UTF-16, or nothing when it is not valid UTF-8.
bool decodeUtf8(std::string_view text, QString &out) {
    // fromUtf8 does not fail on bad bytes but puts replacement characters in their place, so
    // encoding the result again and comparing it with the input reveals them. out is overwritten
    // even when the answer is false.
    out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QByteArray back = out.toUtf8();
    return std::string_view(back.constData(), size_t(back.size())) == text;
}

bool isAscii(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The UTF-8 forms of the white space Trimmed cuts beyond ASCII's (what QChar::isSpace takes).
constexpr std::array<std::string_view, 19> kUnicodeSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// The length of the white space that opens (or, AtEnd, closes) text; 0 for none.
size_t spaceLength(std::string_view text, bool AtEnd) {
    if (text.empty())
        return 0;
    const char c = AtEnd ? text.back() : text.front();
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    // Whole sequences are compared, never single bytes: 0xA0 ends the no-break space (C2 A0) but
    // also the Cyrillic "Р" (D0 A0), which must stay.
    for (std::string_view space : kUnicodeSpaces)
        if (AtEnd ? text.ends_with(space) : text.starts_with(space))
            return space.size();
    return 0;
}

} // namespace

std::string GetProgramFolder() {
    // Set up on the first call and kept, so the fallback does not move when the working directory
    // changes later.
    static const std::string folder = computeProgramFolder();
    return folder;
}

std::string GetProgramDataFolder() { return GetProgramFolder() + "resources/"; }

std::string GetResourcesPath() { return GetProgramDataFolder() + "Resources/"; }

std::string GetTempDirectory() { return folderPath(QDir::tempPath().toStdString()); }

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
    // Tested on the stored text, before IsAbsoluteStoredPath: once normalized, a leading "\" looks
    // like the "/" of an absolute path.
    if (stored.front() == '\\') {
        std::string folder = GetProgramDataFolder();
        // local already starts with "/", so the folder gives up its own: "/opt/p/resources" and
        // "/Resources/a.png".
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
    // The folder itself, with nothing behind it, also gives the empty string.
    if (local.size() <= folder.size() || local.compare(0, folder.size(), folder) != 0)
        return {};
    // Starting one character early keeps the folder's final "/", which becomes the leading "\"
    // that ResolveStoredPath recognizes, so the two functions undo each other.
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
    // "a.tar.gz" gives ".gz", and a name such as ".config" is all extension.
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ExtractFileNameNoExt(std::string_view path) {
    const std::string name = ExtractFileName(path);
    // Without a dot rfind gives npos, and substr then returns the whole name.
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
    // Devices and FIFOs are no files to read: /dev/zero never ends, a FIFO waits for a writer.
    return fs::is_regular_file(local, error);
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
    // The folder is checked afterwards because create_directories also returns false when it
    // already existed.
    return fs::is_directory(local, error);
}

std::string ZeroPad(int64_t value, int width) {
    std::string text = std::to_string(value);
    // Longer values are not cut: ZeroPad(1234, 2) gives "1234".
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

// With every option on, 3725042 ms is 3725 s, so 1 hour, 62 % 60 = 2 minutes, 5 seconds and 42 ms:
// "1:02:05.042". Parts of a second are dropped, not rounded, when showMs is off.
std::string MsToTimeStr(int64_t ms, bool showMs, bool showHours, bool padMinutes) {
    const int64_t seconds = ms / 1000;
    const int64_t minutes = (seconds / 60) % 60;
    std::string text = (padMinutes ? ZeroPad(minutes, 2) : std::to_string(minutes)) + ":" +
                       ZeroPad(seconds % 60, 2);
    if (showHours)
        text = std::to_string(seconds / 3600) + ":" + text;
    if (showMs) {
        text += '.';
        text += ZeroPad(ms % 1000, 3);
    }
    return text;
}

std::string ToLower(std::string_view text) {
    QString wide;
    if (!isAscii(text) && decodeUtf8(text, wide))
        return wide.toLower().toStdString();
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

bool SameText(std::string_view a, std::string_view b) {
    QString wideA, wideB;
    // Both texts must decode; if either is not valid UTF-8, both are compared byte by byte below,
    // folding ASCII letters only.
    if ((!isAscii(a) || !isAscii(b)) && decodeUtf8(a, wideA) && decodeUtf8(b, wideB))
        return wideA.compare(wideB, Qt::CaseInsensitive) == 0;
    // The sizes are compared first because std::equal reads as many bytes of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

std::string Trimmed(std::string_view text) {
    // A text of nothing but white space is used up here, and the second loop then ends at once.
    while (const size_t n = spaceLength(text, false))
        text.remove_prefix(n);
    while (const size_t n = spaceLength(text, true))
        text.remove_suffix(n);
    return std::string(text);
}

bool StartsWith(std::string_view text, std::string_view head) { return text.starts_with(head); }
