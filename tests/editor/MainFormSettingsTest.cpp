/*
 * Checks how the main window's settings are loaded, limited and saved, reading the stored key
 * beside the loaded struct. Every test makes its TempSettingsFile before it opens the key or
 * loads, since both go to the program's settings.
 */
#include "editor/MainFormSettings.h"

#include <gtest/gtest.h>

#include "core/ZelFormUtils.h"
#include "tests/platform/settings/TempSettingsFile.h"

namespace {

// A failed assertion returns from this helper only; the calling test runs on.
void store(const char *name, int value) {
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    key.WriteInteger(name, value);
}

} // namespace

TEST(MainFormSettings, FirstRunWritesThePageWidth) {
    TempSettingsFile file;
    TMainFormSettings s;
    LoadMainFormSettings(s, 648, 77);
    EXPECT_TRUE(s.IsFirstRun);
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    EXPECT_EQ(key.ReadInteger("MainForm_PageW"), 648);
    EXPECT_EQ(key.ReadInteger("MainForm_LastHandle"), 77);

    TMainFormSettings again;
    // The stored 648 wins over the 500 offered here, which counts only while nothing is stored.
    LoadMainFormSettings(again, 500, 77);
    EXPECT_FALSE(again.IsFirstRun);
    EXPECT_EQ(again.PageW, 648);
}

TEST(MainFormSettings, StoredValuesLoadWithTheirLimits) {
    TempSettingsFile file;
    store("MainForm_PageW", 600);
    // 9 is above the limit and loads as 4. TmpIdx keeps its stored 7, and only CategoryButtonTag
    // turns it into 0.
    store("MainForm_PreviewCount", 9);
    store("MainForm_TmpIdx", 7);
    store("MainForm_TitlesIdx", 2);
    TMainFormSettings s;
    LoadMainFormSettings(s, 648, 1);
    EXPECT_EQ(s.PreviewCount, 4);
    EXPECT_EQ(s.TmpIdx, 7);
    EXPECT_EQ(CategoryButtonTag(s.TmpIdx), 0);
    EXPECT_EQ(CategoryButtonTag(s.TitlesIdx), 2);
    EXPECT_EQ(s.PageW, 600);
}

TEST(MainFormSettings, SaveRoundTripsAndDropsTheHandle) {
    TempSettingsFile file;
    TMainFormSettings s;
    LoadMainFormSettings(s, 648, 5);
    s.TimeLineScale = 2.5;
    // 0x101 is stored as 1, its low byte.
    s.TimeLineMode = 0x101;
    s.ShellPath = "/home/u/Фото";
    SaveMainFormSettings(s);
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    // The load above stored the handle on this first run, so its absence shows that saving removed
    // it.
    EXPECT_FALSE(key.ValueExists("MainForm_LastHandle"));
    EXPECT_EQ(key.ReadInteger("MainForm_TimeLine"), 1);
    TMainFormSettings loaded;
    LoadMainFormSettings(loaded, 648, 5);
    EXPECT_DOUBLE_EQ(loaded.TimeLineScale, 2.5);
    EXPECT_EQ(loaded.ShellPath, "/home/u/Фото");
}
