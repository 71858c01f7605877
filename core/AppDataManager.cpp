/*
 * Keeps a folder of application data for the user, fills it from shipped folders and remembers
 * which files were deleted there, so that a copy with the deleted check on does not bring them
 * back. The manager reads that list when it sets its folder, adds to it on deletion, consults it
 * in AddFile and writes it back in its destructor. TActionsAppData works on the global manager,
 * which its constructor creates if needed: it first compares version files to flag the template
 * folders that need copying, then copies the flagged ones.
 */
#include "core/AppDataManager.h"

#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

std::unique_ptr<TAppDataManager> AppDataManager;

namespace {

constexpr const char *kDeletedListName = "DelList.txt";
constexpr const char *kVersionFileName = "Version.dat";

bool isBlank(const std::string &text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

// The trimmed content of a "Version.dat"; empty when missing or unreadable.
std::string readVersionText(const std::string &fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return Trimmed(text.str());
}

// A version number written with "."; 0 for anything that is not a whole number text.
double versionNumber(const std::string &text) {
    // The whole text must be consumed: "2.5" gives 2.5, but "2.5b" stops early and gives 0.
    // from_chars ignores the locale, so a decimal comma setting changes nothing, and the finite
    // check turns "inf" and "nan" into 0.
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || next != end || !std::isfinite(value))
        return 0;
    return value;
}

bool isLink(const fs::path &path) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

// A link whose target is gone still counts as existing, because the link itself is examined.
bool existsNoFollow(const fs::path &path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The path with its folders resolved but its last name kept as it is, so that a link at the end
// is judged by where it stands, not by where it points.
fs::path resolvedFolderOf(const fs::path &path) {
    // A path such as "a/b/" has an empty last name; dropping the slash makes "b" the name that is
    // kept.
    fs::path local = path;
    if (!local.has_filename())
        local = local.parent_path();
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(local.parent_path(), error);
    return (error ? local.parent_path() : folder) / local.filename();
}

} // namespace

std::string GetAppDataPath(const std::string &MakerFolder, const std::string &Product) {
    std::string path = GetUserDataFolder();
    if (!MakerFolder.empty() && !Product.empty())
        path += MakerFolder + "/" + Product + "/";
    return path;
}

TAppDataManager &EnsureAppDataManager() {
    if (!AppDataManager)
        AppDataManager = std::make_unique<TAppDataManager>("KalvarisPRO");
    return *AppDataManager;
}

TAppDataManager::TAppDataManager(const std::string &ProductName, std::string UserDataFolder)
    : AppName(isBlank(ProductName) ? "Unkown" : ProductName),
      FUserDataFolder(WithTrailingSlash(std::move(UserDataFolder))) {
    UpdateAppDirectory();
}

// Rewrites the list from memory, one name a line as UpdateAppDirectory reads it. If the folder no
// longer exists nothing is written, and the folder is not made again.
TAppDataManager::~TAppDataManager() {
    std::error_code error;
    if (!fs::is_directory(AppDirectory, error))
        return;
    std::ofstream out(AppDirectory + kDeletedListName, std::ios::binary | std::ios::trunc);
    for (const std::string &file : DeletingFiles)
        out << file << '\n';
}

// Works out the folder from AppName and replaces the list in memory with the one stored there;
// without a stored list it stays empty.
void TAppDataManager::UpdateAppDirectory() {
    AppDirectory = FUserDataFolder + "Zel Software/" + AppName + "/";
    DeletingFiles.clear();
    const std::string listName = AppDirectory + kDeletedListName;
    if (!ForceFolders(AppDirectory) || !FileExistsWithPath(listName))
        return;
    std::ifstream in(listName, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Binary reading keeps the "\r" of Windows line ends, which would stop the name from ever
        // matching in IsDeletedFile.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            DeletingFiles.push_back(line);
    }
}

// Falls back to the application folder when the subfolder cannot be made.
std::string TAppDataManager::AddPath(const std::string &AppPathName) {
    const std::string path = AppDirectory + AppPathName;
    return ForceFolders(path) ? path : AppDirectory;
}

// Only builds the target name and makes its folder; the file itself is left to the caller. An
// empty result means the folder could not be made or the file is on the deleted list. Path is
// joined as it is, so it needs its trailing slash.
std::string TAppDataManager::AddFile(const std::string &Path, const std::string &Name,
                                     bool CheckInDeletingFiles) {
    if (!ForceFolders(AppDirectory + Path))
        return {};
    const std::string file = AppDirectory + Path + Name;
    if (CheckInDeletingFiles && IsDeletedFile(file))
        return {};
    return file;
}

// Compares normalised text without touching the disk, so "a/./b" matches a recorded "a/b", even
// when the file is long gone.
bool TAppDataManager::IsDeletedFile(const std::string &FileName) const {
    const std::string name = fs::path(FileName).lexically_normal().string();
    return std::find(DeletingFiles.begin(), DeletingFiles.end(), name) != DeletingFiles.end();
}

void TAppDataManager::recordDeleted(const std::string &FileName) {
    if (!IsDeletedFile(FileName))
        DeletingFiles.push_back(fs::path(FileName).lexically_normal().string());
}

// Compares whole path components, not characters: with root /d/App, /d/App/x.txt is inside, while
// /d/App2/x.txt differs at the third component. /d/App itself gives false since nothing follows
// the root. If the application folder cannot be resolved, the answer is false and nothing gets
// deleted.
bool TAppDataManager::isInsideAppDirectory(const std::string &Path) const {
    std::error_code error;
    const fs::path root = fs::canonical(AppDirectory, error);
    if (error)
        return false;
    const fs::path target = resolvedFolderOf(Path).lexically_normal();
    const auto [rootEnd, targetAt] =
        std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return rootEnd == root.end() && targetAt != target.end();
}

// Refuses bare names without a folder, missing files, real folders and paths outside the
// application folder. A link is removed as a link.
bool TAppDataManager::DeleteAppFile(const std::string &FileName) {
    if (FileName.find('/') == std::string::npos || !existsNoFollow(FileName))
        return false;
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(FileName, error)) || !isInsideAppDirectory(FileName))
        return false;
    const bool deleted = fs::remove(FileName, error) && !error;
    recordDeleted(FileName);
    return deleted;
}

// A missing folder counts as success. Without DeleteAll files and links stay, so only subfolders
// that hold nothing but folders disappear. DeleteRoot decides about the top folder alone; the
// recursion passes true for subfolders.
bool TAppDataManager::DeleteAppPath(const std::string &Path, bool DeleteAll, bool StopIsFailed,
                                    bool DeleteRoot) {
    const std::string folder = WithTrailingSlash(Path);
    // With a trailing slash the system would follow a link to its folder, and the link test below
    // would miss it.
    const fs::path local(folder.substr(0, folder.size() - 1));
    if (!existsNoFollow(local))
        return true;
    if (!isInsideAppDirectory(local.string()))
        return false;
    std::error_code error;
    if (isLink(local)) // a link to a folder goes, what it points at stays
        return !DeleteRoot || (fs::remove(local, error) && !error);
    bool result = true;
    // The entries are gathered before anything is removed, since a directory iterator need not
    // reflect changes made while it runs. A listing error therefore ends the call with nothing
    // deleted at this level.
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(local, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    if (error)
        return false;
    for (const fs::directory_entry &entry : entries) {
        std::error_code kindError;
        const std::string name = folder + entry.path().filename().string();
        // is_directory follows links, so the second test is what keeps the recursion out of linked
        // folders; such a link is handled like a file below.
        if (entry.is_directory(kindError) && !entry.is_symlink(kindError)) {
            if (DeleteAll)
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add,
                                kindError);
            result = DeleteAppPath(name, DeleteAll, StopIsFailed, true);
            if (!result && StopIsFailed)
                return false;
            continue;
        }
        if (!DeleteAll)
            continue;
        std::error_code removeError;
        result = fs::remove(entry.path(), removeError) && !removeError;
        recordDeleted(name);
        if (!result && StopIsFailed)
            return false;
    }
    // fs::remove takes only an empty folder, so one that still holds files stays and gives false.
    if (result && DeleteRoot)
        result = fs::remove(local, error) && !error;
    return result;
}

// Counts one for each folder plus the files AddFile accepts: three files, one of them on the
// deleted list, and an empty subfolder give 1 + 2 + 1 = 4. The target folders are created on the
// way.
int TAppDataManager::GetCountElements(const std::string &AppPath, const std::string &Path,
                                      bool CheckInDeletingFiles) {
    if (!ForceFolders(AppDirectory + AppPath))
        return 1;
    std::vector<std::string> folders, files;
    ListFolder(Path, &folders, &files);
    int count = 1;
    for (const std::string &name : files)
        count += AddFile(AppPath, name, CheckInDeletingFiles).empty() ? 0 : 1;
    for (const std::string &sub : folders)
        count += GetCountElements(AppPath + sub + "/", Path + sub + "/", CheckInDeletingFiles);
    return count;
}

// Adds only what is absent: a target that exists, even as a broken link, is left alone. A failed
// copy is passed over and the rest continues. Step runs before each file and once after each
// folder's contents.
void TAppDataManager::AddPath(const std::string &AppPath, const std::string &Path,
                              bool CheckInDeletingFiles, const std::function<void()> &Step) {
    if (!ForceFolders(AppDirectory + AppPath))
        return;
    std::vector<std::string> folders, files;
    ListFolder(Path, &folders, &files);
    for (const std::string &name : files) {
        if (Step)
            Step();
        const std::string target = AddFile(AppPath, name, CheckInDeletingFiles);
        std::error_code error;
        if (!target.empty() && !existsNoFollow(target))
            fs::copy_file(Path + name, target, error);
    }
    for (const std::string &sub : folders)
        AddPath(AppPath + sub + "/", Path + sub + "/", CheckInDeletingFiles, Step);
    if (Step)
        Step();
}

// Unlike the manager's AddPath, this overwrites existing files, so a newer shipped version
// replaces the copies. Files found only in the target stay.
void CopyPathToAppData(TAppDataManager &Manager, const std::string &AppPath,
                       const std::string &Path, bool CheckInDeletingFiles,
                       const TProcessMessages &ProcessMessages) {
    if (!ForceFolders(Manager.AppDirectory + AppPath))
        return;
    std::vector<std::string> folders, files;
    ListFolder(Path, &folders, &files);
    for (const std::string &name : files) {
        if (ProcessMessages)
            ProcessMessages();
        const std::string target = Manager.AddFile(AppPath, name, CheckInDeletingFiles);
        // Writing through a link would change a file outside the folder.
        if (target.empty() || isLink(target))
            continue;
        std::error_code error;
        fs::copy_file(Path + name, target, fs::copy_options::overwrite_existing, error);
    }
    for (const std::string &sub : folders)
        CopyPathToAppData(Manager, AppPath + sub + "/", Path + sub + "/", CheckInDeletingFiles,
                          ProcessMessages);
    if (ProcessMessages)
        ProcessMessages();
}

// PathListIsReady takes its size from PathList, so PathList must be declared before it in the
// class.
TActionsAppData::TActionsAppData(std::string ProgramFolder)
    : PathList{"Templates/Slides/", "Templates/Titles/", "Templates/Collages/",
               "Templates/Transitions/", "Templates/Shows/"},
      PathListIsReady(PathList.size(), false),
      FProgramFolder(ProgramFolder.empty() ? GetProgramDataFolder()
                                           : WithTrailingSlash(std::move(ProgramFolder))) {
    EnsureAppDataManager();
}

// Equal version texts need a copy only if the folder is missing. Shipped 2.1 over copied 2.0 asks
// for one; shipped 2.0 under copied 2.1 does not, unless the folder is missing. Differing texts
// that both read as 0 also ask for one.
bool TActionsAppData::NeedCopyPath(const std::string &PathName) {
    const std::string copyFolder = AppDataManager->AppDirectory + PathName;
    std::error_code error;
    const bool missing = !fs::is_directory(copyFolder, error);
    const std::string shipped = readVersionText(FProgramFolder + PathName + kVersionFileName);
    const std::string copied = readVersionText(copyFolder + kVersionFileName);
    if (shipped == copied)
        return missing;
    const double shippedNumber = versionNumber(shipped);
    const double copiedNumber = versionNumber(copied);
    if (shippedNumber > copiedNumber || (shippedNumber == 0 && copiedNumber == 0)) {
        // With version 2 shipped, a check made before the new version file arrives compares 2 with
        // 0 and asks for the copy again.
        fs::remove(copyFolder + kVersionFileName, error);
        return true;
    }
    return missing;
}

bool TActionsAppData::CheckPathList() {
    bool any = false;
    for (size_t i = 0; i < PathList.size(); ++i) {
        // A true flag means the folder still has to be copied. The loop does not stop at the first
        // hit, because OnCopyEvent reads every flag.
        PathListIsReady[i] = NeedCopyPath(PathList[i]);
        any = any || PathListIsReady[i];
    }
    return any;
}

// Relies on the flags set by CheckPathList. Progress is reported before each folder, flagged or
// not: five folders give 20, 40, 60, 80 and 100, so 100 appears before the last copy starts.
void TActionsAppData::OnCopyEvent(const TSetProgress &SetProgress,
                                  const TProcessMessages &ProcessMessages) {
    const int count = static_cast<int>(PathList.size());
    for (int i = 1; i <= count; ++i) {
        if (SetProgress)
            SetProgress(static_cast<int>(std::lround(i * 100.0 / count)));
        if (ProcessMessages)
            ProcessMessages();
        if (PathListIsReady[i - 1])
            CopyPathToAppData(*AppDataManager, PathList[i - 1], FProgramFolder + PathList[i - 1],
                              true, ProcessMessages);
    }
}

// Returns false, without showing a window, when nothing needs copying. True means the job was run
// or handed to the window, not that each file was copied. The job holds this object's pointer, so
// the object must outlive it.
bool TActionsAppData::StartCopyFilesToAppData(const TShowProgressWindow &ShowProgressWindow) {
    if (!CheckPathList())
        return false;
    const TCopyJob job = [this](const TSetProgress &SetProgress) { OnCopyEvent(SetProgress); };
    if (ShowProgressWindow)
        ShowProgressWindow(job);
    else
        job({});
    return true;
}
