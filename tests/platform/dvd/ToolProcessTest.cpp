// The tool runner and the control files, with small shell scripts standing in for the tools.
#include "platform/dvd/ToolProcess.h"
#include "platform/dvd/DvdTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::dvd;

namespace {

// Gives each test a new, empty folder under the system's temporary folder. The process id in its
// name keeps two test programs running at the same time apart, and the removal in SetUp clears
// what an earlier process with the same id may have left.
class ToolProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = fs::temp_directory_path() / ("kalvaris-tool-" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }
    // Writes an executable shell script and returns its path. The stream is a temporary, so the
    // file is flushed and closed at the end of that statement; a script still open for writing
    // could not be started.
    std::string Script(const std::string &name, const std::string &body) {
        const fs::path path = mDir / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    fs::path mDir;
};

} // namespace

TEST_F(ToolProcessTest, LinesExitStatusAndErrorLines) {
    // The line counts take standard output and standard error together: "echo one; echo two 1>&2"
    // gives 2. A bare exit status is reported with the last line, as in "exit status 3: bad",
    // while a line starting with ERR is reported itself, even with "done" after it.
    struct Case {
        const char *body;
        bool ok;
        const char *errorPart;
        size_t lines;
    } cases[] = {
        {"echo one; echo two 1>&2; exit 0", true, "", 2},
        {"printf 'a\\r\\nb'; exit 0", true, "", 2}, // CR LF and a last line without end
        {"echo 'ERR: no such file'; echo done; exit 1", false, "ERR: no such file", 2},
        {"echo bad; exit 3", false, "exit status 3: bad", 1},
        {"kill -9 $$", false, "crashed", 0},
    };
    for (const Case &c : cases) {
        ToolRun run;
        run.Program = Script("tool", c.body);
        int seen = 0;
        // Counts the lines as they are handed over; the callback has to see as many as the result
        // holds at the end.
        run.OnLine = [&](const std::string &) { ++seen; };
        const ToolResult r = runTool(run);
        EXPECT_EQ(r.Ok(), c.ok) << c.body << ": " << r.Error;
        EXPECT_NE(r.Error.find(c.errorPart), std::string::npos) << c.body << ": " << r.Error;
        EXPECT_EQ(r.Lines.size(), c.lines) << c.body;
        EXPECT_EQ(size_t(seen), c.lines) << c.body;
    }
}

TEST_F(ToolProcessTest, ArgumentsReachTheToolAsTheyAreWithoutAShell) {
    ToolRun run;
    run.Program = Script("args", "for a in \"$@\"; do echo \"[$a]\"; done");
    // Blanks, quotes and a command substitution: text that a shell would split or run. The script
    // prints each argument in brackets on a line of its own, so splitting "a b" would change the
    // count of four.
    run.Arguments = {"a b", "$(touch pwned)", "'q'; rm -rf x", ""};
    run.WorkingFolder = mDir.string();
    const ToolResult r = runTool(run);
    ASSERT_TRUE(r.Ok()) << r.Error;
    ASSERT_EQ(r.Lines.size(), 4u);
    EXPECT_EQ(r.Lines[1], "[$(touch pwned)]");
    EXPECT_EQ(r.Lines[2], "['q'; rm -rf x]");
    // The script runs in mDir, so an expanded "touch pwned" would have left its file here.
    EXPECT_FALSE(fs::exists(mDir / "pwned"));
}

TEST_F(ToolProcessTest, MissingToolAndSilentToolAreReported) {
    ToolRun missing;
    missing.Program = (mDir / "no-such-tool").string();
    const ToolResult m = runTool(missing);
    EXPECT_FALSE(m.Started);
    EXPECT_NE(m.Error.find("could not be started"), std::string::npos);

    ToolRun silent;
    // With exec the sleep takes the place of the shell, so the process that gets ended is the
    // sleeping one and no child stays behind holding the output open.
    silent.Program = Script("hang", "exec sleep 60");
    silent.TimeOut = std::chrono::milliseconds(300);
    const ToolResult s = runTool(silent);
    EXPECT_TRUE(s.TimedOut);
    EXPECT_NE(s.Error.find("no end"), std::string::npos);

    ToolRun stopped;
    stopped.Program = Script("hang2", "exec sleep 60");
    // Asks for the stop from the first check on; no TimeOut is set here, so the run has to end as
    // Cancelled.
    stopped.Stopped = [] { return true; };
    EXPECT_TRUE(runTool(stopped).Cancelled);
}

TEST_F(ToolProcessTest, InputAndOutputFiles) {
    std::ofstream(mDir / "in.txt") << "payload";
    ToolRun run;
    run.Program = Script("cat", "cat; echo note 1>&2");
    run.InputFile = (mDir / "in.txt").string();
    run.OutputFile = (mDir / "out.txt").string();
    const ToolResult r = runTool(run);
    ASSERT_TRUE(r.Ok()) << r.Error;
    std::ifstream out(mDir / "out.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "payload");
    // Standard output went to the file, so the note from standard error is the one line left in
    // the result.
    ASSERT_EQ(r.Lines.size(), 1u);
    EXPECT_EQ(r.Lines[0], "note");
}

TEST(DvdControlFiles, LastErrorLineIgnoresCase) {
    EXPECT_EQ(lastErrorLine({"ERROR one", "fine", "err: two", "also fine"}), "err: two");
    // The word counts at the start of a line: "an error" has it later and is passed over, which
    // leaves no error line.
    EXPECT_EQ(lastErrorLine({"an error", "Warn"}), "");
}

TEST(DvdControlFiles, TimesAndEscapedNames) {
    EXPECT_EQ(dvdTime(0), "0:00:00.000");
    // 3723450 ms = 1 h (3600000) + 2 min (120000) + 3 s (3000) + 450 ms.
    EXPECT_EQ(dvdTime(3723450), "1:02:03.450");
    AuthorProject project;
    project.OutputFolder = "/tmp/a&b <c>";
    project.MenuFile = "/m.vob";
    project.Buttons = {{"button1", "g0 = 1; jump title 1;"}};
    project.Titles = {{"/t.vob", "call menu;", {0, 2000}}};
    const std::string xml = dvdauthorXml(project);
    EXPECT_NE(xml.find("dest=\"/tmp/a&amp;b &lt;c&gt;\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("chapters=\"0:00:00.000,0:00:02.000\""), std::string::npos);
    EXPECT_NE(xml.find("<post>call menu;</post>"), std::string::npos);
    EXPECT_NE(xml.find("<fpc>jump titleset 1 menu;</fpc>"), std::string::npos);

    project.MenuFile.clear(); // no menu: no menus, no subpicture buttons, no post command
    const std::string plain = dvdauthorXml(project);
    EXPECT_EQ(plain.find("<menus"), std::string::npos);
    EXPECT_EQ(plain.find("<post"), std::string::npos);
    EXPECT_EQ(plain.find("<fpc"), std::string::npos);
}
