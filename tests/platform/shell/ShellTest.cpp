#include "platform/shell/Shell.h"

#include "tests/support/ScratchFolder.h"

#include <chrono>
#include <thread>

namespace {

namespace shell = platform::shell;

class Shell : public ScratchFolderTest {
protected:
    // A detached program finishes in its own time.
    static bool appears(const std::string &file) {
        for (int i = 0; i < 200 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::filesystem::exists(file);
    }
};

TEST_F(Shell, RunProgramPassesItsArgumentWithoutAShell) {
    EXPECT_EQ(shell::runProgram(path("missing"), "x", path("")), shell::runFileNotFound);
    touch("plain.txt");
    EXPECT_EQ(shell::runProgram(path("plain.txt"), "x", path("")), shell::runAccessDenied);
    EXPECT_EQ(shell::runProgram(folder.string(), "x", path("")), shell::runAccessDenied);

    // A shell would expand or split this; the program must get it as one literal name.
    const std::string literal = path("made $(echo no); by `touch` 'x'");
    ASSERT_GT(shell::runProgram("/usr/bin/touch", literal, path("")), 32);
    EXPECT_TRUE(appears(literal));
    EXPECT_FALSE(std::filesystem::exists(path("made no")));
}

TEST_F(Shell, RunProgramStartsInTheGivenWorkingFolder) {
    std::filesystem::create_directory(folder / "work");
    ASSERT_EQ(shell::runProgram("/usr/bin/touch", "relative.txt", path("work")), shell::runStarted);
    EXPECT_TRUE(appears(path("work/relative.txt")));
}

TEST(ShellWithoutApplication, NothingIsShownOrOpened) {
    // The programs make their application object first; without one nothing may happen.
    EXPECT_EQ(shell::selectFolder("Choose"), "");
    EXPECT_FALSE(shell::openInShell(""));
    EXPECT_FALSE(shell::openInShell("/tmp"));
}

} // namespace
