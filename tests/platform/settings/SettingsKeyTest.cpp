/*
 * Checks the settings store by writing values through one key object, letting it go out of scope
 * and reading them back through a second one, so that the compared values have come from the file.
 * Tests that open keys first create a TempSettingsFile, which redirects the settings into a
 * temporary folder. It is declared before the keys, so it is destroyed after them and the
 * redirection outlasts their last write.
 */
#include "platform/settings/SettingsKey.h"
#include "tests/platform/settings/TempSettingsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::settings::TSettingsKey;

namespace {

TEST(SettingsKeyTest, StandardFileIsPerUserUnderTheConfigFolder) {
    const std::string name = platform::settings::SettingsFileName();
    EXPECT_NE(name.find("Zel Software/KalvarisPRO"), std::string::npos) << name;
}

TEST(SettingsKeyTest, ValuesSurviveClosingAndReopening) {
    TempSettingsFile file;
    {
        TSettingsKey key;
        ASSERT_TRUE(key.OpenKey("", true));
        // This number needs more than 32 bits, so a narrower integer anywhere on the way would
        // change it.
        key.WriteInteger("MainForm_W", -1234567890123);
        key.WriteString("Colors", "FFFFFF||00FF00,=x ;y||");
        key.WriteBool("SkinBlack", true);
    }
    TSettingsKey key;
    ASSERT_TRUE(key.OpenKey("", false));
    EXPECT_EQ(key.ReadInteger("MainForm_W"), -1234567890123);
    EXPECT_EQ(key.ReadString("Colors"), "FFFFFF||00FF00,=x ;y||");
    EXPECT_EQ(key.ReadBool("SkinBlack"), true);
    EXPECT_FALSE(key.ReadInteger("Colors")) << "a text is no integer";
    EXPECT_FALSE(key.ValueExists("Missing"));
    EXPECT_TRUE(key.DeleteValue("SkinBlack"));
    EXPECT_FALSE(key.ValueExists("SkinBlack"));
}

TEST(SettingsKeyTest, SubKeysWithEitherSeparatorNameTheSameGroup) {
    TempSettingsFile file;
    {
        TSettingsKey key;
        ASSERT_TRUE(key.OpenKey("Presets\\Video", true));
        key.WriteInteger("Last", 3);
    }
    TSettingsKey key;
    // Written with a backslash, read with a slash and one more at the end: both must lead to the
    // same group.
    ASSERT_TRUE(key.OpenKey("Presets/Video/", false));
    EXPECT_EQ(key.ReadInteger("Last"), 3);
    TSettingsKey root;
    ASSERT_TRUE(root.OpenKey("", false));
    EXPECT_FALSE(root.ValueExists("Last"));
}

TEST(SettingsKeyTest, MissingKeyOpensOnlyWhenCreating) {
    TempSettingsFile file;
    TSettingsKey key;
    EXPECT_FALSE(key.OpenKey("", false));
    EXPECT_FALSE(key.WriteInteger("A", 1)) << "nothing is open";
    EXPECT_TRUE(key.OpenKey("", true));
    EXPECT_TRUE(key.WriteInteger("A", 1));
}

TEST(SettingsKeyTest, UnreadableFileGivesNoValuesAndIsKeptAsItWas) {
    TempSettingsFile file;
    std::filesystem::create_directories(std::filesystem::path(file.FileName).parent_path());
    // A folder where the file should be: nothing can read it, nothing may replace it.
    std::filesystem::create_directory(file.FileName);
    // The content keeps the folder from being replaced by a rename, and shows at the end that
    // nothing was deleted.
    std::ofstream(file.FileName + "/keep.txt") << "user data";
    TSettingsKey key;
    ASSERT_TRUE(key.OpenKey("", true));
    EXPECT_EQ(key.Status(), TSettingsKey::TStatus::Unreadable);
    EXPECT_FALSE(key.ReadInteger("MainForm_W"));
    key.WriteInteger("MainForm_W", 5);
    key.CloseKey();
    EXPECT_TRUE(std::filesystem::exists(file.FileName + "/keep.txt"));
}

} // namespace
