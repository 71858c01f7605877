/*
 * Checks starting programs, opening targets and registering a file type, mostly by looking at what
 * appears on disk. A started program runs on by itself, so the tests let /usr/bin/touch create a
 * file and poll for it with appears. The registration tests fill a TFileAssociation that points
 * into a scratch folder, register it, and then examine the desktop entry and the MIME package,
 * their texts and their modification times.
 */
#include "platform/shell/Shell.h"

#include "tests/support/ScratchFolder.h"

#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <thread>

namespace {

namespace shell = platform::shell;

// A detached program finishes in its own time.
bool appears(const std::string &file) {
    // 200 rounds of 50 ms give the program about ten seconds; the loop ends as soon as the file is
    // there.
    for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Looks once more, because the file may have appeared during the last sleep.
    return std::filesystem::exists(file);
}

class Shell : public ScratchFolderTest {};

TEST_F(Shell, RunProgramPassesItsArgumentWithoutAShell) {
    EXPECT_EQ(shell::runProgram(path("missing"), "x", path("")), shell::runFileNotFound);
    touch("plain.txt");
    EXPECT_EQ(shell::runProgram(path("plain.txt"), "x", path("")), shell::runAccessDenied);
    EXPECT_EQ(shell::runProgram(folder.string(), "x", path("")), shell::runAccessDenied);

    // A shell would expand or split this; the program must get it as one literal name.
    const std::string literal = path("made $(echo no); by `touch` 'x'");
    // Results above 32 mean success, the same convention as the Windows ShellExecute.
    ASSERT_GT(shell::runProgram("/usr/bin/touch", literal, path("")), 32);
    EXPECT_TRUE(appears(literal));
    EXPECT_FALSE(std::filesystem::exists(path("made no")));
}

TEST_F(Shell, RunProgramStartsInTheGivenWorkingFolder) {
    std::filesystem::create_directory(folder / "work");
    // The argument is a bare name, so the file lands in the work folder only if the program really
    // starts there.
    ASSERT_EQ(shell::runProgram("/usr/bin/touch", "relative.txt", path("work")), shell::runStarted);
    EXPECT_TRUE(appears(path("work/relative.txt")));
}

TEST(ShellWithoutApplication, NothingIsShownOrOpened) {
    // The programs make their application object first; without one nothing may happen.
    EXPECT_FALSE(shell::openInShell(""));
    // /tmp exists, so the refusal cannot come from a missing target.
    EXPECT_FALSE(shell::openInShell("/tmp"));
}

} // namespace

namespace {

namespace shell = platform::shell;

// Keeps the data folder inside the scratch folder, so the tests never register anything for the
// real user.
class Association : public ScratchFolderTest {
protected:
    // Only the program path varies between calls. It goes into the desktop entry and not into the
    // MIME package, which RewritesOnlyWhatChanged depends on.
    shell::TFileAssociation association(const std::string &program) {
        shell::TFileAssociation a;
        a.DataFolder = path("data");
        a.MimeType = "application/x-kalvaris-project";
        a.Pattern = "*.qlvp";
        a.Comment = "Kalvaris project";
        a.ProgramPath = program;
        a.IconPath = path("Resources/Project.png");
        a.DesktopName = "kalvarispro.desktop";
        a.ProgramTitle = "KalvarisPRO";
        return a;
    }
    std::filesystem::path entry() const { return folder / "data/applications/kalvarispro.desktop"; }
    // The slash of the MIME type becomes a dash in the file name.
    std::filesystem::path package() const {
        return folder / "data/mime/packages/application-x-kalvaris-project.xml";
    }
};

TEST_F(Association, WritesAPackageAndAnEntryThatValidate) {
    const std::string program = path("my \"apps\" $HOME/50% kalvaris");
    ASSERT_TRUE(shell::registerFileAssociation(association(program)));
    ASSERT_TRUE(std::filesystem::exists(entry()));
    ASSERT_TRUE(std::filesystem::exists(package()));
    // The entry format escapes twice, once for the quoted argument and once for the string value,
    // so a quote or a dollar sign stands behind two backslashes. A percent sign is doubled,
    // because a single one would begin a field code such as %f.
    const std::string text = shell::desktopEntryText(association(program));
    // The path is one quoted argument; the document comes alone as %f.
    EXPECT_NE(
        text.find("Exec=\"" + path("my \\\\\"apps\\\\\" \\\\$HOME/50%% kalvaris") + "\" %f\n"),
        std::string::npos)
        << text;
    EXPECT_NE(shell::mimePackageText(association(program)).find("<glob pattern=\"*.qlvp\"/>"),
              std::string::npos);
    // The validator is an outside tool. Without it the test ends as skipped, but the checks above
    // have already run.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess check;
    check.start(validator, {QString::fromStdString(entry().string())});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

TEST_F(Association, RewritesOnlyWhatChanged) {
    ASSERT_TRUE(shell::registerFileAssociation(association("/opt/a/kalvaris")));
    const auto entryTime = std::filesystem::last_write_time(entry());
    const auto packageTime = std::filesystem::last_write_time(package());
    // Make any rewrite visible in the times.
    std::filesystem::last_write_time(entry(), entryTime - std::chrono::hours(1));
    std::filesystem::last_write_time(package(), packageTime - std::chrono::hours(1));
    ASSERT_TRUE(shell::registerFileAssociation(association("/opt/a/kalvaris")));
    // The times set back by an hour are still there, so registering equal contents wrote neither
    // file.
    EXPECT_EQ(std::filesystem::last_write_time(entry()), entryTime - std::chrono::hours(1));
    EXPECT_EQ(std::filesystem::last_write_time(package()), packageTime - std::chrono::hours(1));
    ASSERT_TRUE(shell::registerFileAssociation(association("/opt/b/kalvaris")));
    // A new program path changes the entry alone; the package must keep its old time.
    EXPECT_NE(std::filesystem::last_write_time(entry()), entryTime - std::chrono::hours(1));
    EXPECT_EQ(std::filesystem::last_write_time(package()), packageTime - std::chrono::hours(1));
}

TEST_F(Association, AnUnwritableDataFolderFails) {
    touch("file");
    auto a = association("/opt/a/kalvaris");
    a.DataFolder = path("file"); // a file where the folder should be
    EXPECT_FALSE(shell::registerFileAssociation(a));
}

TEST_F(Association, ArgumentListsReachTheProgramUnchanged) {
    // Each argument stays one, blanks and quotes included.
    const std::string first = path("a \"b\" c");
    const std::string second = path("dvd");
    // touch creates one file per argument, so two files with exactly these names show that the
    // list was neither joined nor split.
    ASSERT_EQ(shell::runProgram("/usr/bin/touch", {first, second}, path("")), shell::runStarted);
    EXPECT_TRUE(appears(first));
    EXPECT_TRUE(appears(second));
}

} // namespace
