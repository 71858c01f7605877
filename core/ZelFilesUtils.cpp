/*
 * Classifies file names by extension, orders and lists them, finds unused names and swaps known
 * folders in paths for macros. Listings pass through ListFolder, which filters by the extension
 * tables and then sorts with SortNaturalNames on top of CompareNaturalNames. EncodePathMacros and
 * ExpandPathMacros are a pair: both strip the folder's trailing separator, so the separator stays
 * with the rest of the path. They share the global AppDataPathFolder, which has to be set before
 * application-data paths are encoded or expanded.
 */
#include "core/ZelFilesUtils.h"

#include "core/ZelUtils.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string AppDataPathFolder;

namespace {

// Entries are compared with a lower-cased extension, so they must be lower case and start with a
// dot. The array size must equal the number of entries: surplus elements would be empty and match
// an empty extension.
constexpr std::array<std::string_view, 25> imageExtensions = {
    ".jpg", ".jpeg", ".tif", ".gif", ".pcx", ".bmp",  ".ico", ".cur", ".png",
    ".dcm", ".wmf",  ".emf", ".tga", ".pxm", ".wbmp", ".jp2", ".j2k", ".dcx",
    ".crw", ".psd",  ".iev", ".lyr", ".all", ".tiff", ".ani"};
constexpr std::array<std::string_view, 26> videoExtensions = {
    ".3gp",  ".asf", ".avi",  ".avm", ".avs", ".flv",  ".mkv", ".mov", ".mp4",
    ".mpeg", ".mpg", ".nsv",  ".ogm", ".rm",  ".rmvb", ".tp",  ".ts",  ".vob",
    ".wmv",  ".mts", ".m2ts", ".vro", ".dv",  ".f4v",  ".3g2", ".m2t"};
constexpr std::array<std::string_view, 5> audioExtensions = {".mp3", ".wma", ".wav", ".wave",
                                                             ".flac"};

std::string lowerExtension(std::string_view name) { return ToLower(ExtractFileExt(name)); }

template <size_t N>
bool hasExtension(std::string_view name, const std::array<std::string_view, N> &list) {
    const std::string ext = lowerExtension(name);
    return std::find(list.begin(), list.end(), ext) != list.end();
}

// ASCII digits only, which keeps the subtraction of u'0' in digitRun within 0 to 9.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A run of digits as a 64-bit number; -1 when it does not fit.
int64_t digitRun(const QString &text, qsizetype from, qsizetype &length) {
    length = 0;
    int64_t value = 0;
    bool fits = true;
    while (from + length < text.size() && isDigit(text[from + length].unicode())) {
        const int digit = text[from + length].unicode() - u'0';
        // Tested before multiplying, so value * 10 + digit cannot overflow. Counting goes on after
        // a misfit, so length still covers the whole run.
        if (value > (INT64_MAX - digit) / 10)
            fits = false;
        else
            value = value * 10 + digit;
        ++length;
    }
    // As -1, an oversized run sorts before every number that fits, and two oversized runs count as
    // equal here.
    return fits ? value : -1;
}

// Blanks and control characters off both ends, as names are compared.
QString trimBlanks(const QString &text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

char16_t unitAt(const QString &text, qsizetype i) {
    // The 0 past the end is below other characters, so "a" comes before "ab".
    return i < text.size() ? text[i].unicode() : 0;
}

// Unlike WithTrailingSlash, this turns an empty folder into "/" and accepts a closing "\" as it
// is.
std::string withTrailingSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

bool fileExists(const std::string &path) {
    std::error_code error;
    return fs::exists(NormalizeStoredPath(path), error);
}

// Whole folder names only: the folder itself, or the folder followed by a separator.
bool insideFolder(const std::string &path, const std::string &folder) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    // "/data/app" holds "/data/app/x" but not "/data/apple". The size test comes first, so the
    // index after it stays inside path.
    return path.size() == folder.size() || path[folder.size()] == '/' ||
           path[folder.size()] == '\\';
}

std::string withoutTrailingSeparator(std::string folder) {
    // Stopping at one character keeps the root "/" from becoming empty.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

} // namespace

std::string WithTrailingSlash(const std::string &path) {
    if (path.empty() || path.back() == '/')
        return path;
    return path + '/';
}

bool IsImageFile(std::string_view name) { return hasExtension(name, imageExtensions); }
bool IsVideoFile(std::string_view name) { return hasExtension(name, videoExtensions); }
bool IsAudioFile(std::string_view name) { return hasExtension(name, audioExtensions); }

int CompareNaturalNames(std::string_view a, std::string_view b) {
    QString left = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())).toLower();
    QString right = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())).toLower();
    // Tested before "_" is replaced, so " a" equals "a", while "_a" and "a" go on to the character
    // loop.
    if (trimBlanks(left) == trimBlanks(right))
        return 0;
    if (left.isEmpty())
        return -1;
    if (right.isEmpty())
        return 1;
    left.replace(u'_', u' ');
    right.replace(u'_', u' ');
    const qsizetype longest = std::max(left.size(), right.size());
    qsizetype i = 0;
    while (i < longest) {
        const char16_t x = unitAt(left, i);
        const char16_t y = unitAt(right, i);
        // "img2" against "img10" compares 2 with 10 and gives -1, where plain characters would put
        // "img10" first.
        if (isDigit(x) && isDigit(y)) {
            qsizetype leftLength = 0, rightLength = 0;
            const int64_t leftNumber = digitRun(left, i, leftLength);
            const int64_t rightNumber = digitRun(right, i, rightLength);
            if (leftNumber != rightNumber)
                return leftNumber < rightNumber ? -1 : 1;
            // Equal numbers can differ in length through leading zeros. For "img007" and "img7"
            // the step is 1; then "0" meets the end of the shorter name, and "img7" comes first.
            i += std::min(leftLength, rightLength);
            continue;
        }
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
    }
    return 0;
}

void SortNaturalNames(std::vector<std::string> &names) {
    // Bottom-up merge: a right-hand name goes first only when it compares strictly smaller,
    // which keeps every adjacent pair in order whatever the comparison's transitivity.
    std::vector<std::string> merged(names.size());
    // Each pass merges neighbouring sorted runs of width names into runs twice as long: five names
    // take passes of width 1, 2 and 4. Lists of none or one skip the loop.
    for (size_t width = 1; width < names.size(); width *= 2) {
        for (size_t start = 0; start < names.size(); start += 2 * width) {
            const size_t middle = std::min(start + width, names.size());
            const size_t end = std::min(start + 2 * width, names.size());
            size_t l = start, r = middle, out = start;
            while (l < middle && r < end)
                merged[out++] = std::move(CompareNaturalNames(names[r], names[l]) < 0 ? names[r++]
                                                                                      : names[l++]);
            while (l < middle)
                merged[out++] = std::move(names[l++]);
            while (r < end)
                merged[out++] = std::move(names[r++]);
        }
        // The pass has filled every slot of merged, so it becomes the source of the next pass and
        // the emptied strings become its target.
        names.swap(merged);
    }
}

bool ListFolder(const std::string &folder, std::vector<std::string> *folders,
                std::vector<std::string> *files, bool videos, bool images, int maxFiles) {
    const fs::path local(NormalizeStoredPath(folder));
    std::error_code error;
    if (!fs::is_directory(local, error))
        return false;
    if (folders)
        folders->clear();
    if (files)
        files->clear();
    // The error_code forms do not throw: a failure while opening or stepping ends the loop, and
    // the names read so far are still sorted and returned.
    for (fs::directory_iterator it(local, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if ((videos || images) && !((videos && IsVideoFile(name)) || (images && IsImageFile(name))))
            continue;
        std::error_code kindError;
        if (folders && it->is_directory(kindError)) {
            folders->push_back(name);
            continue;
        }
        // The limit applies in directory order, before sorting, so the names kept need not be the
        // first ones in natural order.
        if (files && (maxFiles == -1 || static_cast<int>(files->size()) < maxFiles))
            files->push_back(name);
    }
    if (folders)
        SortNaturalNames(*folders);
    if (files)
        SortNaturalNames(*files);
    return true;
}

void ListSubFolders(const std::string &folder, std::vector<std::string> &list) {
    // Cleared here because ListFolder leaves its lists alone when the folder does not exist, and
    // old names would remain.
    list.clear();
    ListFolder(folder, &list, nullptr);
}

std::string MakeUniqueFileName(const std::string &folder, const std::string &name,
                               const std::string &ext) {
    const std::string base = withTrailingSeparator(folder);
    std::string candidate = base + name + ext;
    // With "photo.jpg" and "photo_0.jpg" present the result is "photo_1.jpg". ext must bring its
    // own dot, as none is added.
    for (int i = 0; fileExists(candidate); ++i)
        candidate = base + name + "_" + std::to_string(i) + ext;
    return candidate;
}

std::string EncodePathMacros(const std::string &path) {
    const std::string local = NormalizeStoredPath(path);
    // With "/opt/app/" as program data folder, "/opt/app/pics/a.png" becomes
    // "%ExePath%/pics/a.png". This folder is tried first, so it wins when it lies inside the
    // application-data folder.
    const std::string program = withoutTrailingSeparator(GetProgramDataFolder());
    if (insideFolder(local, program))
        return "%ExePath%" + path.substr(program.size());
    const std::string appData = withoutTrailingSeparator(NormalizeStoredPath(AppDataPathFolder));
    if (!AppDataPathFolder.empty() && insideFolder(local, appData))
        return "%AppDataPath%" + path.substr(appData.size());
    return path;
}

std::string ExpandPathMacros(const std::string &path) {
    std::string result = path;
    static constexpr std::string_view exeMacro = "%ExePath%";
    static constexpr std::string_view appDataMacro = "%AppDataPath%";
    // The separator is stripped from the folder because the encoded remainder starts with its own;
    // otherwise the two would double.
    if (const size_t at = result.find(exeMacro); at != std::string::npos)
        result.replace(at, exeMacro.size(), withoutTrailingSeparator(GetProgramDataFolder()));
    if (!AppDataPathFolder.empty()) {
        if (const size_t at = result.find(appDataMacro); at != std::string::npos)
            result.replace(at, appDataMacro.size(),
                           withoutTrailingSeparator(NormalizeStoredPath(AppDataPathFolder)));
    }
    return NormalizeStoredPath(result);
}
