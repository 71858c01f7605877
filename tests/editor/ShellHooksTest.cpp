// The main window's links to the outside: dialog filters that match names of any case, and the
// transition editor launcher.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

#include "core/AppLog.h"
#include "editor/TransitionEditorLauncher.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/DialogFilters.h"

// Checks how filter strings of the form "name|patterns|name|patterns" become Qt name filters, and
// how the launcher runs an external editor and signals TransitionsChanged. The filter tests
// compare the produced text first, then turn the video patterns into regular expressions and try
// file names on them. The launcher tests work in a scratch folder, where a shell script can play
// the editor and leave its arguments in a file. Two of them count the signals, which they wait for
// with QTest::qWaitFor so that the event loop keeps turning.
TEST(DialogFilters, PatternsMatchInAnyCaseAndNamesLoseTheirOwnList) {
    struct Case {
        const char *filter;
        QStringList expected;
    };
    // Digits have no case and stay bare, an empty or absent pattern becomes "*", and "*.avi;*.AVI"
    // gives one pattern because both spell the same after expansion.
    const Case cases[] = {
        {"Видео|*.MP4;*.MOV", {"Видео (*.[mM][pP]4 *.[mM][oO][vV])"}},
        {"Файлы JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|Файлы PNG (*.png)|*.png",
         {"Файлы JPEG (*.[jJ][pP][gG] *.[jJ][pP][eE][gG])", "Файлы PNG (*.[pP][nN][gG])"}},
        {"Все|*.*", {"Все (*.*)"}},
        {"Три|*.3GP; *.M2TS", {"Три (*.3[gG][pP] *.[mM]2[tT][sS])"}},
        {"Пусто||Одна|*.avi", {"Пусто (*)", "Одна (*.[aA][vV][iI])"}},
        {"Дважды|*.avi;*.AVI", {"Дважды (*.[aA][vV][iI])"}},
        {"", {}},
        {"Без шаблона", {"Без шаблона (*)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(DialogNameFilters(c.filter), c.expected);
    }
}

TEST(DialogFilters, VideoFilterListsEveryContainerFirstThenEach) {
    const QStringList filters = DialogNameFilters(OpenVideoFilter());
    // The combined entry at index 0 plus 24 single containers, so index 24 is the last one.
    ASSERT_EQ(filters.size(), 25);
    EXPECT_TRUE(filters[0].startsWith("Все форматы видео (*.3[gG][pP] *.[aA][sS][fF]"));
    EXPECT_TRUE(filters[0].endsWith("*.[mM]2[tT])"));
    EXPECT_EQ(filters[1], "3GP (*.3[gG][pP])");
    EXPECT_EQ(filters[24], "M2T (*.[mM]2[tT])");
}

TEST(DialogFilters, FileNamesOfAnyCaseMatchAsTheDialogReadsThePatterns) {
    const QString all = DialogNameFilters(OpenVideoFilter()).first();
    // Keeps what stands between the first "(" and the closing one: "3GP (*.3[gG][pP])" would give
    // "*.3[gG][pP]". The split on spaces relies on no pattern holding a space.
    const QStringList patterns =
        all.mid(all.indexOf('(') + 1).chopped(1).split(' ', Qt::SkipEmptyParts);
    auto matches = [&](const QString &name) {
        // The converted expression is anchored at both ends, so "clip.mp4.txt" fails although it
        // contains ".mp4".
        for (const QString &pattern : patterns)
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                    .match(name)
                    .hasMatch())
                return true;
        return false;
    };
    const std::pair<const char *, bool> cases[] = {
        {"clip.mp4", true},   {"clip.MP4", true}, {"clip.Mp4", true},  {"clip.mP4", true},
        {"DAY 1.M2ts", true}, {"a.Vob", true},    {"clip.mp3", false}, {"clip.mp4.txt", false},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(matches(name), expected) << name;
}

class LauncherTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        program = QString::fromStdString(path("program"));
        user = QString::fromStdString(path("user/Templates/Transitions/User"));
        // Only the program folder is made here; the user folder is left for a test to create.
        QDir().mkpath(program);
    }
    // An editor that writes each argument on its own line.
    void installEditor() {
        const QString exe = QDir(program).filePath("Pelmara");
        // The quoted "$a" keeps an argument with spaces on one line, and the redirection replaces
        // the output of the previous run. The temporary stream closes the script at the end of the
        // statement, before it is run.
        std::ofstream(exe.toStdString()) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \""
                                         << path("args.txt") << "\"\n";
        // A file written by a stream has no execute permission, and without it the script could
        // not be started.
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList writtenArguments() const {
        QFile file(QString::fromStdString(path("args.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QString program, user;
};

TEST_F(LauncherTest, ArgumentsReachTheEditorAsTheyAreAndItsEndReloads) {
    installEditor();
    TTransitionEditorLauncher launcher(program, user);
    int reloads = 0;
    QObject::connect(&launcher, &TTransitionEditorLauncher::TransitionsChanged, [&] { ++reloads; });
    // Spaces, quotes and a semicolon would split or change this name if it passed through a shell;
    // it must arrive as one argument.
    const QString file = user + "/my \"best\" one; rm -rf x/Template.tmpfs";
    struct Case {
        std::function<bool()> start;
        QStringList arguments;
    };
    const Case cases[] = {
        {[&] { return launcher.EditTransition(4242, file); }, {"/edit", "4242", file}},
        {[&] { return launcher.NewTransition(7); }, {"/new", "7", user}},
    };
    for (const Case &c : cases) {
        // Taken before the start, so the reload of the previous case cannot end this wait.
        const int before = reloads;
        ASSERT_TRUE(c.start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return reloads > before; }, 10000));
        EXPECT_EQ(writtenArguments(), c.arguments);
        EXPECT_FALSE(launcher.Running());
    }
    EXPECT_FALSE(launcher.EditTransition(1, "")) << "no transition selected";
}

TEST_F(LauncherTest, MissingEditorStartsNothingAndIsLogged) {
    std::string logged;
    AppLog().SetEntryObserver([&](const std::string &entry) { logged += entry; });
    TTransitionEditorLauncher launcher(program, user);
    EXPECT_FALSE(launcher.Available());
    EXPECT_FALSE(launcher.NewTransition(1));
    // The observer holds a reference to the local string, so it is removed before that string goes
    // away.
    AppLog().SetEntryObserver({});
    EXPECT_NE(logged.find("Pelmara"), std::string::npos) << logged;
}

TEST_F(LauncherTest, ChangesInTheUserFolderReloadOnceAfterTheyStop) {
    TTransitionEditorLauncher launcher(program, user);
    int reloads = 0;
    QObject::connect(&launcher, &TTransitionEditorLauncher::TransitionsChanged, [&] { ++reloads; });
    EXPECT_EQ(launcher.ChangeTimer()->interval(), 400);
    // A new transition: its folder, then its files, written one after another.
    QDir(user).mkpath("Mine");
    std::ofstream((user + "/Mine/Template.tmpfs").toStdString()) << "x";
    std::ofstream((user + "/Mine/Preview.jpg").toStdString()) << "x";
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloads > 0; }, 10000));
    EXPECT_EQ(reloads, 1);
    // An idle timer means no second reload is pending after the one just counted.
    EXPECT_FALSE(launcher.ChangeTimer()->isActive());
    // The new transition's own folder is watched now: an edit inside it reloads too.
    std::ofstream((user + "/Mine/Template.tmpfs").toStdString()) << "changed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloads == 2; }, 10000));
}
