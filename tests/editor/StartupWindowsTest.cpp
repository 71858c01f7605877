// The real main window's start with the informational windows: a local HTTPS server stands for
// the maker's sites and the clock is injected, so each window shows by its rules, the automatic
// update check by its timer, and without an answer nothing shows and nothing waits.

#include "editor/MainForm.h"
#include "tests/support/MainWindowStart.h"

#include <QAction>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ZelFormUtils.h"
#include "editor/online/FormUpdate.h"
#include "editor/online/OnlineEnvironment.h"
#include "editor/online/OnlineRules.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/Utf16Text.h"
#include "tests/support/WidgetTestApp.h"

using Answer = HttpsTestServer::Answer;

namespace {

// Dates here are day numbers with the time as a fraction, so .25 is a quarter of a day past day
// 45000. Tests go back in whole days: six days ago is 44994.25.
constexpr double kToday = 45000.25;

// SetUp() serves this as UTF-16 with a byte order mark. The lines end in CR LF, and the text of
// the news stands between the two block markers.
const QString kNews = QStringLiteral("Active=1\r\nNewsID=7\r\nTitle=Новые шаблоны\r\n"
                                     "ButtonCaption=Подробнее...\r\n>> BEGIN_NEWS_BLOCK\r\n"
                                     "Сорок новых шаблонов слайд-шоу.\r\n>> END_NEWS_BLOCK\r\n");

class StartupWindowsTest : public testing::Test {
protected:
    // Server answers and the hooks in Online must be in place before Start(), because the window's
    // start-up chain already uses them. A test that needs other answers changes them between
    // SetUp() and Start().
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        TOnlineEnvironment &env = Online;
        env.Now = [] { return kToday; };
        env.Open = [this](const std::string &address) {
            Opened.push_back(address);
            return true;
        };
        // No dialog really opens: its object name is noted and it counts as rejected, so no modal
        // loop can block the test. The names expected in Shown are therefore object names.
        env.ShowModal = [this](QDialog &dialog) {
            Shown.push_back(dialog.objectName().toStdString());
            return int(QDialog::Rejected);
        };
        env.Request.CaFile = Server.CaFile();
        env.Request.ConnectTimeoutMs = 2000;
        // Both limits lie well under the 20 seconds of ProcessUntil(), so a stuck request ends
        // before the wait for it does.
        env.Request.TotalTimeoutMs = 3000;
        Server.Set("/news/news.dat", Answer::Text(Utf16LeWithMark(kNews)));
        // The picture is missing on purpose; the news window is still expected to show without it.
        Server.Set("/news/news.png", Answer::Text("", 404));
        Server.Set("/updates.txt",
                   Answer::Text(Utf16LeWithMark("12.0\r\nfree\r\nNew transitions\r\n")));
    }
    // The hooks write into Shown and Opened, which are declared after the form and so are
    // destroyed before it. Dropping the window here keeps both lists alive until it is gone.
    void TearDown() override { form.reset(); }

    // The sites are settings of the program; the window reads them when it is made.
    void WriteSites(const std::string &Site) {
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("WebProductSite", Site);
        key.WriteString("WebCompanySite", Site);
        // Without a site the pages are stored empty too, not as a bare "/review" that would look
        // like a set address.
        key.WriteString("WebReviewPage", Site.empty() ? "" : Site + "/review");
        key.WriteString("WebSuggestionPage", Site.empty() ? "" : Site + "/idea");
    }
    // The window through its start-up chain, with the settings a test wrote before.
    void Start() {
        setenv("XDG_DATA_HOME", dataFolder.path().toStdString().c_str(), 1);
        form = std::make_unique<TMainForm>(
            QStringList{}, TMainFormOptions{.Dialogs = &dialogs,
                                            .PlayerWindow = PlayerWindowOfTheDisplay(),
                                            .Online = Online});
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        // The main panel becoming enabled marks the end of the start-up chain. A failure here
        // leaves only Start(), not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
    }
    // Running out of time is no failure in itself; the caller's next expectation decides. That
    // lets it serve conditions that may never come true.
    static void ProcessUntil(const std::function<bool()> &Done) {
        (void)QTest::qWaitFor(Done, 20000);
    }

    HttpsTestServer Server;
    QTemporaryDir dataFolder;
    TScriptedUserDialogs dialogs;
    TOnlineEnvironment Online; // what the window is given
    std::unique_ptr<TMainForm> form;
    std::vector<std::string> Shown;
    std::vector<std::string> Opened;
};

} // namespace

// The first two cases differ only in the review date, 6 days against 1, which shows that a due
// review comes before the e-book. The third and fourth differ only in the count of runs, 3 against
// 1.
TEST_F(StartupWindowsTest, AtMostOneInformationalWindowByItsRules) {
    struct Case {
        const char *name;
        bool firstRun;
        std::optional<int> reviewDaysAgo; // "LastReviewDate"
        bool abFlag;
        int newsRuns;
        std::vector<std::string> shown;
        bool newsFetched;
    } cases[] = {
        {"review after five days", false, 6, true, 3, {"FormReview"}, false},
        {"e-book with the A/B flag", false, 1, true, 3, {"FormTipsVolume"}, false},
        {"news without the flag", false, 1, false, 3, {"FormNews"}, true},
        {"news not before the third start", false, 1, false, 1, {}, false},
        {"first start: nothing after the review", true, std::nullopt, true, 3, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case: the news case leaves "ZelNewsLast" behind, and the next one
        // expects it to be absent.
        TempSettingsFile settings;
        WriteSites(Server.Url(""));
        {
            platform::settings::TSettingsKey key;
            ASSERT_TRUE(OpenProgramSettingsKey(&key));
            // A stored page width is what tells a later start from a first one.
            if (!c.firstRun)
                key.WriteInteger("MainForm_PageW", 648);
            if (c.reviewDaysAgo)
                WriteStoredDate(key, "LastReviewDate", kToday - *c.reviewDaysAgo);
            key.WriteBool("MainForm_AB", c.abFlag);
            key.WriteInteger("ZelNewsRuns", c.newsRuns);
            key.WriteString("CheckUpdates", "45000"); // not due
        }
        Shown.clear();
        Start();
        // News arrives by download after Start() has returned, so only that case waits. The other
        // windows must have been decided by then.
        if (c.newsFetched)
            ProcessUntil([&] { return !Shown.empty(); });
        EXPECT_EQ(Shown, c.shown);
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        EXPECT_EQ(key.ValueExists("ZelNewsLast"), c.newsFetched);
        // The first review question is only dated at the first start.
        EXPECT_TRUE(key.ValueExists("LastReviewDate"));
        // The form is a member and would outlive this pass, so it goes while the settings of its
        // own case still exist.
        form.reset();
    }
}

TEST_F(StartupWindowsTest, UpdateCheckRunsFromItsTimerAndShowsANewerVersion) {
    TempSettingsFile settings;
    WriteSites(Server.Url(""));
    Start();
    ASSERT_TRUE(form->TimerCheckUpdates->isActive());
    EXPECT_EQ(form->TimerCheckUpdates->interval(), 10000);
    // Restarting with a zero interval fires the timer at the next pass of the event loop.
    form->TimerCheckUpdates->start(0); // the ten seconds pass
    ProcessUntil([&] { return !Shown.empty(); });
    EXPECT_EQ(Shown, std::vector<std::string>{"FormUpdate"});
    EXPECT_FALSE(form->TimerCheckUpdates->isActive()); // one check per run
    // Nothing stored a page width, so this is a first start and no news request joins the list.
    EXPECT_EQ(Server.Requests(), std::vector<std::string>{"/updates.txt"});
}

TEST_F(StartupWindowsTest, WithoutAnswersNothingShowsAndTheStartDoesNotWait) {
    for (const char *path : {"/news/news.dat", "/news/news.png", "/updates.txt"})
        Server.Set(path, Answer::Silent());
    // Must be set before Start(). With the 3 seconds from SetUp() the requests could end by
    // themselves and the test would no longer see them hanging.
    Online.Request.TotalTimeoutMs = 0; // the server never answers
    TempSettingsFile settings;
    WriteSites(Server.Url(""));
    {
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        // The same conditions as in the news case above, so that a news request really goes out
        // and is left hanging.
        key.WriteInteger("MainForm_PageW", 648);
        key.WriteBool("MainForm_AB", false);
        key.WriteInteger("ZelNewsRuns", 3);
    }
    Start(); // the chain ended while the news request hangs
    form->TimerCheckUpdates->start(0);
    // One request is for the news and one for the update check; both must have reached the server
    // before the window is looked at.
    ProcessUntil([&] { return Server.Requests().size() >= 2; });
    EXPECT_TRUE(form->PanelMain->isEnabled());
    EXPECT_TRUE(Shown.empty());
    // The window goes with both downloads still open.
    form.reset();
    // Looked at again because closing the window ends the open requests, and that must not bring
    // up a dialog either.
    EXPECT_TRUE(Shown.empty());
}

TEST_F(StartupWindowsTest, HelpMenuChecksAndCourseOnlyWithAProductSite) {
    for (const bool withSite : {false, true}) {
        SCOPED_TRACE(withSite);
        TempSettingsFile settings;
        WriteSites(withSite ? Server.Url("") : "");
        Start();
        QAction *check = form->findChild<QAction *>("ItemCheckUpdates");
        QAction *course = form->findChild<QAction *>("ItemVideoCourse");
        ASSERT_NE(check, nullptr);
        ASSERT_NE(course, nullptr);
        EXPECT_EQ(check->isVisible(), withSite);
        EXPECT_EQ(course->isVisible(), withSite);
        if (withSite) {
            Opened.clear();
            course->trigger();
            ASSERT_EQ(Opened.size(), 1u);
            EXPECT_NE(Opened[0].find("/master-kalvaris-pro.php"), std::string::npos);
            // Drops whatever the start itself may have shown, so that only the menu's window
            // counts.
            Shown.clear();
            // Unlike the timed check, this one is not waited for: its window must have been shown
            // by the time trigger() returns.
            check->trigger();
            EXPECT_EQ(Shown, std::vector<std::string>{"FormUpdate"});
        }
        form.reset();
    }
}
