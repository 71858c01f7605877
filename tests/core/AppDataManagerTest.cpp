/*
 * Checks on real files how shipped template folders are copied into the user's data folder, when a
 * version file calls for a new copy, and what deletion may touch. In the scratch folder, program()
 * stands for the installation and userData() for the user's side. Tests of TActionsAppData hand it
 * only the program folder, so they first put a manager for userData() into the global
 * AppDataManager; the others talk to a manager of their own.
 */
#include "core/AppDataManager.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a comparison with expected text fails for
// a missing file too.
std::string readText(const fs::path &file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path &file, const std::string &text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The program's global manager, rooted in the scratch folder while the guard lives.
class GlobalManagerGuard {
public:
    explicit GlobalManagerGuard(const fs::path &userData) : previous(std::move(AppDataManager)) {
        AppDataManager = std::make_unique<TAppDataManager>("KalvarisPRO", userData.string());
    }
    // Assigning back destroys the scratch manager and restores whatever was there before, null
    // included.
    ~GlobalManagerGuard() { AppDataManager = std::move(previous); }
    GlobalManagerGuard(const GlobalManagerGuard &) = delete;
    GlobalManagerGuard &operator=(const GlobalManagerGuard &) = delete;

private:
    std::unique_ptr<TAppDataManager> previous;
};

class AppDataTest : public ScratchFolderTest {
protected:
    fs::path program() const { return folder / "program"; }
    fs::path userData() const { return folder / "data"; }
    fs::path appData() const { return userData() / "Zel Software" / "KalvarisPRO"; }

    // Five shipped template folders, each with "Version.dat" and a file, Slides with a sub-folder.
    void shipTemplates(const std::string &version) {
        // The version goes into the file contents as well, so a test can tell which shipment a
        // copied file came from.
        for (const char *kind : {"Slides", "Titles", "Collages", "Transitions", "Shows"}) {
            const fs::path shipped = program() / "Templates" / kind;
            writeText(shipped / "Version.dat", version + "\r\n");
            writeText(shipped / "a.tmpfs", std::string("shipped ") + version);
        }
        writeText(program() / "Templates/Slides/Sub/b.tmpfs", "shipped " + version);
    }
};

TEST_F(AppDataTest, FirstStartCopiesEveryTemplateFolderAndSecondCopiesNothing) {
    shipTemplates("1.0");
    GlobalManagerGuard guard(userData());
    TActionsAppData actions(program().string());
    std::vector<int> progress;
    bool shown = false;
    // The callback gets the copying as a job and runs it itself. Progress moves once per folder,
    // not per file: five folders give steps of 100 / 5 = 20.
    EXPECT_TRUE(actions.StartCopyFilesToAppData([&](const TActionsAppData::TCopyJob &job) {
        shown = true;
        job([&](int percent) { progress.push_back(percent); });
    }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80, 100}));
    for (const char *kind : {"Slides", "Titles", "Collages", "Transitions", "Shows"})
        EXPECT_EQ(readText(appData() / "Templates" / kind / "Version.dat"), "1.0\r\n") << kind;
    EXPECT_EQ(readText(appData() / "Templates/Slides/Sub/b.tmpfs"), "shipped 1.0");

    // The versions are now equal, so the callback must not be called at all.
    TActionsAppData second(program().string());
    EXPECT_FALSE(second.StartCopyFilesToAppData([](const auto &) { FAIL() << "no window"; }));
}

TEST_F(AppDataTest, VersionFilesDecideWhetherToCopy) {
    // Versions compare as numbers, with blanks around them ignored: 1.00 equals 1.0, and 1.1 over
    // 1.0 asks for a copy while 1.0 over 1.1 does not. Texts that are no numbers, as abc and xyz,
    // ask for one. With no version file on either side, only a missing folder does.
    const struct {
        const char *shipped, *copied; // nullptr: no such file
        bool copyFolderExists, needCopy, copiedVersionDeleted;
    } cases[] = {
        {"1.0", nullptr, false, true, false},   {"1.1", "1.0", true, true, true},
        {"1.0", "1.1", true, false, false},     {"abc", "xyz", true, true, true},
        {nullptr, nullptr, true, false, false}, {nullptr, nullptr, false, true, false},
        {" 2.5\n", "2.5", true, false, false},  {"1.0", "1.00", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.shipped ? c.shipped : "-") + " / " +
                     (c.copied ? c.copied : "-"));
        // Clearing comes before the guard, because making a manager creates its folder; a leftover
        // of the previous row would change the answer.
        fs::remove_all(program());
        fs::remove_all(userData());
        GlobalManagerGuard guard(userData());
        const fs::path shippedFolder = program() / "Templates/Slides";
        const fs::path copyFolder = appData() / "Templates/Slides";
        fs::create_directories(shippedFolder);
        if (c.shipped)
            writeText(shippedFolder / "Version.dat", c.shipped);
        if (c.copyFolderExists)
            fs::create_directories(copyFolder);
        if (c.copied)
            writeText(copyFolder / "Version.dat", c.copied);
        TActionsAppData actions(program().string());
        // The question has a side effect: when a copy is needed, an existing copied Version.dat is
        // deleted, so the check below has to come after it.
        EXPECT_EQ(actions.NeedCopyPath("Templates/Slides/"), c.needCopy);
        EXPECT_EQ(c.copied && !fs::exists(copyFolder / "Version.dat"), c.copiedVersionDeleted);
    }
}

TEST_F(AppDataTest, NewerVersionOverwritesButDeletedFilesStayDeleted) {
    shipTemplates("1.0");
    {
        // The guard ends with this block, so the second start gets a fresh manager and the
        // deletion must have survived on disk.
        GlobalManagerGuard guard(userData());
        TActionsAppData actions(program().string());
        actions.StartCopyFilesToAppData();
        writeText(appData() / "Templates/Titles/mine.tmpfs", "user's own");
        EXPECT_TRUE(
            AppDataManager->DeleteAppFile((appData() / "Templates/Titles/a.tmpfs").string()));
    } // the manager writes "DelList.txt" as it goes
    EXPECT_NE(readText(appData() / "DelList.txt").find("Templates/Titles/a.tmpfs"),
              std::string::npos);

    shipTemplates("1.1");
    GlobalManagerGuard guard(userData());
    TActionsAppData actions(program().string());
    EXPECT_TRUE(actions.StartCopyFilesToAppData());
    EXPECT_EQ(readText(appData() / "Templates/Slides/a.tmpfs"), "shipped 1.1");
    EXPECT_FALSE(fs::exists(appData() / "Templates/Titles/a.tmpfs"));
    EXPECT_EQ(readText(appData() / "Templates/Titles/mine.tmpfs"), "user's own");
}

TEST_F(AppDataTest, AddPathCopySkipsWhatExistsAndCountsSteps) {
    shipTemplates("1.0");
    TAppDataManager manager("KalvarisPRO", userData().string());
    writeText(appData() / "Copy/a.tmpfs", "kept");
    const std::string shipped = (program() / "Templates/Slides/").string();
    // 1 + Version.dat + a.tmpfs, plus the sub-folder's 1 + b.tmpfs.
    EXPECT_EQ(manager.GetCountElements("Copy/", shipped, true), 5);
    int steps = 0;
    // a.tmpfs is left alone yet still counts as a step, so the steps add up to the number computed
    // beforehand and a progress display can reach its end.
    manager.AddPath("Copy/", shipped, true, [&] { ++steps; });
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(readText(appData() / "Copy/a.tmpfs"), "kept");
    EXPECT_EQ(readText(appData() / "Copy/Sub/b.tmpfs"), "shipped 1.0");
}

TEST_F(AppDataTest, DeleteRemovesLinksNeverWhatTheyPointAt) {
    TAppDataManager manager("KalvarisPRO", userData().string());
    const fs::path outside = folder / "outside";
    writeText(outside / "precious.jpg", "photo");
    const fs::path mine = appData() / "Templates/Shows/Mine";
    writeText(mine / "ShowTemplate.tmpfs", "x");
    writeText(mine / "Deep/Info.txt", "x");
    fs::create_directory_symlink(outside, mine / "LinkToOutside");
    fs::create_symlink(outside / "precious.jpg", mine / "LinkToPhoto.jpg");

    EXPECT_TRUE(manager.DeleteAppPath(mine.string(), true, false, true));
    EXPECT_FALSE(fs::exists(fs::symlink_status(mine)));
    EXPECT_EQ(readText(outside / "precious.jpg"), "photo");
    // Entries below the folder are remembered as deleted under their own paths, a link among them.
    EXPECT_TRUE(manager.IsDeletedFile(mine.string() + "/Deep/Info.txt"));
    EXPECT_TRUE(manager.IsDeletedFile(mine.string() + "/LinkToOutside"));

    // A link standing for a whole template folder goes; its target stays.
    const fs::path link = appData() / "Templates/Shows/Linked";
    fs::create_directory_symlink(outside, link);
    EXPECT_TRUE(manager.DeleteAppPath(link.string(), true, false, true));
    // symlink_status looks at the link itself; plain exists would follow it to the target, which
    // is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(outside / "precious.jpg"));
}

TEST_F(AppDataTest, DeleteRefusesPathsOutsideTheFolder) {
    TAppDataManager manager("KalvarisPRO", userData().string());
    const fs::path outside = folder / "outside";
    writeText(outside / "precious.jpg", "photo");
    // The four parent steps climb out of Templates, the two folders below data, and data itself,
    // so this text begins inside the manager's folder but ends in outside.
    const std::string escapes = manager.AppDirectory + "Templates/../../../../outside";
    // Templates must exist, or the system could not resolve the parent steps through it and the
    // refusal would prove little.
    fs::create_directories(manager.AppDirectory + "Templates");
    for (const std::string &path : {outside.string(), escapes, manager.AppDirectory}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(manager.DeleteAppPath(path, true, false, true));
    }
    EXPECT_FALSE(manager.DeleteAppFile((outside / "precious.jpg").string()));
    EXPECT_FALSE(manager.DeleteAppFile(escapes + "/precious.jpg"));
    EXPECT_EQ(readText(outside / "precious.jpg"), "photo");
    // A refused deletion must leave no trace in the list of deleted files.
    EXPECT_TRUE(manager.DeletingFiles.empty());
}

TEST_F(AppDataTest, DeleteKeepsFilesWithoutDeleteAll) {
    TAppDataManager manager("KalvarisPRO", userData().string());
    const fs::path mine = appData() / "Presets";
    writeText(mine / "a.txt", "x");
    EXPECT_FALSE(manager.DeleteAppPath(mine.string(), false, false, true)) << "not empty";
    EXPECT_TRUE(fs::exists(mine / "a.txt"));
    EXPECT_TRUE(manager.DeleteAppPath((appData() / "Missing").string(), true, true, true));
}

TEST_F(AppDataTest, BlankProductNameGivesUnkownFolder) {
    TAppDataManager manager("  ", userData().string());
    // A name of blanks falls back to this fixed word, which becomes part of the path on disk.
    EXPECT_EQ(manager.AppName, "Unkown");
    EXPECT_EQ(manager.AppDirectory, (userData() / "Zel Software/Unkown/").string());
    EXPECT_TRUE(fs::is_directory(manager.AppDirectory));
    EXPECT_EQ(manager.AddFile("T/", "x.tmpfs", false), manager.AppDirectory + "T/x.tmpfs");
}

} // namespace
