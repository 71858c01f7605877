/*
 * Checks the command line the launcher builds, the error it raises when a start fails, and how it
 * ignores clicks that come too soon. The process start and the clock are passed in as functions,
 * so starts are recorded instead of run and time moves only when a test moves it. AcceptClick and
 * WorkDone work together: the half second counts from the last accepted click or from the end of
 * the work.
 */
#include "editor/projectcommands/VideoMakerStart.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Call {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
};

TEST(VideoMakerStart, ThreeArgumentListsForAPathWithBlanksAndAQuote) {
    std::vector<Call> calls;
    TVideoMakerLauncher launcher(
        [&](const std::string &p, const std::vector<std::string> &a, const std::string &f) {
            calls.push_back({p, a, f});
            // 42 passes as a successful start, while the 2 in the next test makes Start throw.
            return 42;
        },
        [] { return int64_t(0); });
    const std::string project = "/home/u/My \"best\" show.qlvp";
    // Modes 1 and 2 add a word; 0 and the unknown 7 pass the project alone. The path is one list
    // element, so its blanks and quotes stay unescaped.
    for (int mode : {0, 1, 2, 7})
        launcher.Start("/opt/k/", project, mode);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{project});
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{project, "dvd"}));
    EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{project, "web"}));
    EXPECT_EQ(calls[3].arguments, std::vector<std::string>{project});
    EXPECT_EQ(calls[0].program, "/opt/k/QlvToVideo");
    EXPECT_EQ(calls[0].folder, "/opt/k/");
}

TEST(VideoMakerStart, AFailedStartNamesItsCode) {
    TVideoMakerLauncher launcher([](const std::string &, const std::vector<std::string> &,
                                    const std::string &) { return 2; });
    try {
        launcher.Start("/opt/k/", "/p.qlvp", 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Error OpenExe. Code: 2");
    }
}

TEST(VideoMakerStart, ClicksWithin499MsStartOnce) {
    int64_t now = 1000;
    // An empty start function is enough, as Start is not called here.
    TVideoMakerLauncher launcher({}, [&] { return now; });
    struct Click {
        int64_t at;
        bool accepted;
    };
    // A refused click does not prolong the wait: 1499 is refused, yet 1500 passes, being 500 ms
    // after 1000. The 1600 following 2000 acts as a clock set back and is refused.
    for (const Click &c :
         {Click{1000, true}, Click{1499, false}, Click{1500, true}, Click{1999, false},
          Click{2000, true}, Click{1600, false}, Click{2600, true}}) {
        SCOPED_TRACE(c.at);
        now = c.at;
        EXPECT_EQ(launcher.AcceptClick(), c.accepted);
    }
}

// A start that saved for a second: a click queued meanwhile is handled at its end and counts as
// within it; half a second after the end a click starts again.
TEST(VideoMakerStart, ClicksQueuedWhileTheStartWorkedCountFromItsEnd) {
    int64_t now = 1000;
    TVideoMakerLauncher launcher({}, [&] { return now; });
    ASSERT_TRUE(launcher.AcceptClick());
    now += 1000;
    // Moves the reference from 1000 to 2000, so 2000 and 2499 are refused and 2500 passes. Without
    // it the click at 2000 would be a full second after the accepted one and would start again.
    launcher.WorkDone();
    EXPECT_FALSE(launcher.AcceptClick());
    now += 499;
    EXPECT_FALSE(launcher.AcceptClick());
    now += 1;
    EXPECT_TRUE(launcher.AcceptClick());
}

} // namespace
