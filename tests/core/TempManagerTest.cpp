/*
 * Checks a temp folder manager against the real file system, with a base path two levels deep
 * inside a scratch folder. Constructing a manager claims a numbered run folder, AddFile hands out
 * numbered paths in it, and destruction removes the folder again. The tests write to those paths
 * themselves, because a name alone creates no file.
 */
#include "tests/project/ContainerTestSupport.h"

#include "core/TempManager.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class TempManagerTest : public ScratchFolderTest {
protected:
    std::string base() const { return (folder / "Zel Software" / "KalvarisPRO").string(); }
};

TEST_F(TempManagerTest, RunsNumberTheirFoldersAndSkipStaleOnes) {
    // Both managers stay alive to the end of the test, so their folders remain taken and the next
    // number has to move on.
    TTempManager first(base());
    TTempManager second(base());
    EXPECT_EQ(first.TempPath(), base() + "/Temp1/");
    EXPECT_EQ(second.TempPath(), base() + "/Temp2/");

    fs::create_directories(base() + "/Temp3"); // left behind by a crashed run
    TTempManager third(base());
    // Temp3 exists without a live manager, so the third one must pass over it to 4 and leave the
    // old folder untouched.
    EXPECT_EQ(third.TempPath(), base() + "/Temp4/");
    EXPECT_TRUE(fs::exists(base() + "/Temp3"));
}

TEST_F(TempManagerTest, RunFolderIsPrivate) {
    TTempManager manager(base());
    struct stat info {};
    ASSERT_EQ(::stat(manager.TempPath().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: full access for the
    // owner, none for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TempManagerTest, NamesAreNumberedAndNeverHandedOutTwice) {
    TTempManager manager(base());
    const std::string run = manager.TempPath();
    EXPECT_EQ(manager.AddFile(".jpg"), run + "1.jpg");
    EXPECT_EQ(manager.AddFile(".jpg"), run + "2.jpg");
    EXPECT_EQ(manager.AddFile(".jpg"), run + "3.jpg");
    // An empty extension still uses up a number.
    EXPECT_EQ(manager.AddFile(""), run + "4");
    EXPECT_EQ(manager.FilesList().size(), 4u);
    EXPECT_FALSE(fs::exists(run + "1.jpg")) << "names only: no file is created";

    writeBytes(run + "2.jpg", "x");
    manager.ClearFiles();
    EXPECT_FALSE(fs::exists(run + "2.jpg"));
    EXPECT_TRUE(manager.FilesList().empty());
    // Clearing empties the list and deletes the files but does not restart the count: 1 to 4 are
    // spent, so 5 follows.
    EXPECT_EQ(manager.AddFile(".jpg"), run + "5.jpg");
    EXPECT_EQ(manager.FilesList(), std::vector<std::string>{run + "5.jpg"});
}

TEST_F(TempManagerTest, ExtensionsKeepLettersAndDigitsOnly) {
    TTempManager manager(base());
    const std::string run = manager.TempPath();
    // One manager serves the whole table, so the expected numbers depend on row order: a row
    // inserted in the middle shifts those after it.
    const std::pair<const char *, const char *> cases[] = {{".png", "1.png"},
                                                           {"/../../x", "2.x"},
                                                           {".j/p?g", "3.jpg"},
                                                           {"./", "4"},
                                                           {".MP4", "5.MP4"}};
    for (const auto &[ext, name] : cases)
        EXPECT_EQ(manager.AddFile(ext), run + name) << ext;
}

TEST_F(TempManagerTest, VanishedFolderIsMadeAgain) {
    TTempManager manager(base());
    fs::remove_all(manager.TempPath());
    const std::string path = manager.AddFile(".txt");
    EXPECT_TRUE(fs::is_directory(manager.TempPath()));
    writeBytes(path, "x");
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(TempManagerTest, ExitRemovesFilesAndRunFolderButKeepsParents) {
    // Declared outside the block so that the path can still be checked once the manager has been
    // destroyed at the closing brace.
    std::string run;
    {
        TTempManager manager(base());
        run = manager.TempPath();
        writeBytes(manager.AddFile(".jpg"), "a");
        writeBytes(manager.AddFile(".png"), "b");
    }
    EXPECT_FALSE(fs::exists(run));
    EXPECT_TRUE(fs::is_directory(base()));
}

TEST_F(TempManagerTest, UnwritableBaseHandsOutNoNamesInASharedFolder) {
    // A plain file in the middle of the path makes folder creation fail whatever rights the user
    // running the test has.
    writeBytes(path("blocker"), "not a folder");
    TTempManager manager(path("blocker") + "/Zel Software/KalvarisPRO");
    EXPECT_TRUE(manager.TempPath().empty());
    EXPECT_THROW(manager.AddFile(".jpg"), std::runtime_error);
}

} // namespace
