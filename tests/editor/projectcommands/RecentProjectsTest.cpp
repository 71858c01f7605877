/*
 * Checks the list of recent projects: its order and length after additions, what survives saving
 * and loading, and which path an index gives. The newest project stands first, and the list stays
 * in memory until Save writes it to the program settings, where a second list object can load it.
 * Loading and opening depend on files that exist, so the fixture creates small ones in the
 * temporary settings folder.
 */
#include "editor/projectcommands/RecentProjects.h"

#include "tests/platform/settings/TempSettingsFile.h"

#include "platform/settings/SettingsKey.h"
#include "core/ZelFormUtils.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class RecentProjectsTest : public testing::Test {
protected:
    // Returns the full path. The stream is a temporary, so the file is written and closed before
    // the return.
    std::string project(const std::string &name) {
        const std::string path =
            settings.Folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << "project";
        return path;
    }
    TempSettingsFile settings;
    TRecentProjects recent;
};

TEST_F(RecentProjectsTest, AddsToTheTopAndTheTenthDrops) {
    struct Step {
        std::string add;
        std::vector<std::string> expected;
    };
    // All rows work on one list, so each result builds on the row before; the last row shows that
    // an empty path is ignored.
    const Step steps[] = {
        {"a", {"a"}},           {"b", {"b", "a"}}, {"a", {"a", "b"}}, // moved, not doubled
        {"A", {"A", "a", "b"}}, // another case is another project
        {"", {"A", "a", "b"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE("add " + step.add);
        recent.Add(step.add);
        std::vector<std::string> items;
        for (int i = 0; i < recent.Count(); ++i)
            items.push_back(recent.Item(i));
        EXPECT_EQ(items, step.expected);
    }
    // With A, a and b still in the list, ten more additions leave nine entries, from /p/9 down to
    // /p/1; /p/0 has dropped out too.
    for (int i = 0; i < 10; ++i)
        recent.Add("/p/" + std::to_string(i) + ".qlvp");
    ASSERT_EQ(recent.Count(), TRecentProjects::kMaxProjects);
    EXPECT_EQ(recent.Item(0), "/p/9.qlvp");
    EXPECT_EQ(recent.Item(8), "/p/1.qlvp");
    // Captions count from 1 and leave out the folder; an index past the end gives an empty text.
    EXPECT_EQ(recent.Caption(0), "1. 9.qlvp");
    EXPECT_EQ(recent.Caption(8), "9. 1.qlvp");
    EXPECT_EQ(recent.Caption(9), "");
}

TEST_F(RecentProjectsTest, SavedEntriesComeBackWhileTheirFilesExist) {
    const std::string kept = project("kept.qlvp");
    const std::string gone = project("gone.qlvp");
    recent.Add(gone);
    recent.Add(kept);
    recent.Save();
    // Deleted after Save, so the settings still name the file when Load looks for it.
    std::filesystem::remove(gone);
    {
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        EXPECT_EQ(key.ReadString("RecentFile_9"), std::string());
        key.WriteString("RecentFile_3", "kept.qlvp"); // no folder part
    }
    TRecentProjects read;
    read.Load();
    // The bare name stays out although the settings folder does hold a kept.qlvp.
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Item(0), kept);
}

TEST_F(RecentProjectsTest, WhatAnItemOpens) {
    const std::string a = project("a.qlvp");
    const std::string b = project("b.qlvp");
    recent.Add(a);
    recent.Add(b);
    recent.Add(settings.Folder.filePath("missing.qlvp").toStdString());
    struct Case {
        int index;
        std::string open, expected;
    };
    // From the top the list is missing, b, a. Index 0 has no file, index 1 gives nothing while b
    // is the open project, and 3 and -1 lie outside the list.
    for (const Case &c : {Case{0, "", ""}, Case{1, "", b}, Case{2, "", a}, Case{1, b, ""},
                          Case{2, b, a}, Case{3, "", ""}, Case{-1, "", ""}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(recent.PathToOpen(c.index, c.open), c.expected);
    }
}

} // namespace
