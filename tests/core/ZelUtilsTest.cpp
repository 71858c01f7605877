/*
 * Checks the basic helpers for time text, file names, stored paths, program and user folders, and
 * UTF-8 text. Most are pure functions checked through tables of input and expected result. Stored
 * paths may use backslashes and be relative to the program's data folder, so their tests build
 * expectations from GetProgramDataFolder. Tests that change the working directory or the
 * environment restore it, since both belong to the whole process.
 */
#include "KalvarisPaths.h"
#include "tests/support/ScratchFolder.h"

#include "core/ZelUtils.h"

namespace {

TEST(ZelUtils, MsToTimeStrForms) {
    struct Case {
        int64_t ms;
        bool showMs, showHours, padMinutes;
        const char *text;
    };
    // 1 h 2 min 5 s is 3725 s, so t is 3,725,250 ms.
    const int64_t t = ((1 * 60 + 2) * 60 + 5) * 1000 + 250;
    // Leaving the hours out does not carry them into the minutes: 62 minutes show as 2. The last
    // flag pads minutes to two digits, which matters only where no hours are shown to its left, as
    // "0:01:05" and "2:05" both keep two-digit seconds.
    const Case cases[] = {
        {t, true, true, true, "1:02:05.250"},
        {t, false, true, true, "1:02:05"},
        {t, false, false, false, "2:05"},
        {65000, false, true, true, "0:01:05"},
        {65250, true, true, true, "0:01:05.250"},
        {0, true, false, true, "00:00.000"},
        {3 * 3600 * 1000LL, false, false, false, "0:00"}, // minutes are modulo 60
    };
    for (const Case &c : cases)
        EXPECT_EQ(MsToTimeStr(c.ms, c.showMs, c.showHours, c.padMinutes), c.text) << c.ms;
    EXPECT_EQ(ZeroPad(7, 3), "007");
    // The width is a minimum: longer numbers are not cut.
    EXPECT_EQ(ZeroPad(1234, 2), "1234");
}

TEST(ZelUtils, FileNamePieces) {
    // A closing separator is ignored first, so a folder and the same folder with a slash have the
    // same parent. A bare name and the root have none and give an empty text.
    const std::pair<const char *, const char *> parents[] = {
        {"/a/b/", "/a/"}, {"/a/b", "/a/"}, {"C:\\x\\y\\", "C:\\x\\"}, {"name", ""}, {"/", ""}};
    for (const auto &[path, parent] : parents)
        EXPECT_EQ(ExtractParentFolder(path), parent) << path;
    EXPECT_EQ(ExtractFileNameNoExt("/a/b.c/photo.big.jpg"), "photo.big");
    EXPECT_EQ(ExtractFileNameNoExt("C:\\Pics\\img.png"), "img");
    EXPECT_EQ(ExtractFileNameNoExt("/a/noext"), "noext");
    // The dot belongs to the folder, not to the name, so there is no extension.
    EXPECT_EQ(ExtractFileExt("/a.b/name"), "");
    EXPECT_EQ(ExtractFileName("\\Resources\\Frames\\a.png"), "a.png");
}

TEST(ZelUtils, StoredPathsResolve) {
    const std::string program = GetProgramDataFolder();
    ASSERT_EQ(program.back(), '/');
    // A leading backslash means relative to the program's data folder, whereas a leading slash or
    // a drive letter marks a path as absolute. The drive path only has its separators turned.
    const std::pair<std::string, std::string> cases[] = {
        {"\\Resources\\Frames\\a.png", program + "Resources/Frames/a.png"},
        {"/home/u/a.png", "/home/u/a.png"},
        {"C:\\Users\\u\\a.png", "C:/Users/u/a.png"},
        {"Textures\\x.jpg", program + "Textures/x.jpg"},
        {"", ""},
    };
    for (const auto &[stored, local] : cases)
        EXPECT_EQ(ResolveStoredPath(stored), local) << stored;
    // The reverse direction gives the stored form with backslashes, and an empty text for a path
    // outside the program's folder.
    EXPECT_EQ(ProgramRelativeStoredPath(program + "Textures/x.jpg"), "\\Textures\\x.jpg");
    EXPECT_EQ(ProgramRelativeStoredPath("/elsewhere/x.jpg"), "");
    // The program folder's name with a "2" after it, a folder beside it.
    const std::string sibling = program.substr(0, program.size() - 1).append("2/");
    EXPECT_EQ(ProgramRelativeStoredPath(sibling + "x.jpg"), "");
}

class ZelUtilsFiles : public ScratchFolderTest {};

TEST_F(ZelUtilsFiles, FileExistsWithPathNeedsAFolder) {
    touch("here.txt");
    EXPECT_TRUE(FileExistsWithPath(path("here.txt")));
    const auto previous = std::filesystem::current_path();
    // With the scratch folder current, the bare name does lead to an existing file, so the refusal
    // can only come from the missing folder part.
    std::filesystem::current_path(folder);
    EXPECT_FALSE(FileExistsWithPath("here.txt"));
    std::filesystem::current_path(previous);
    EXPECT_FALSE(FileExistsWithPath(folder.string())); // a folder is no file
}

TEST_F(ZelUtilsFiles, ForceFoldersMakesEveryLevel) {
    // Both kinds of separator split the path, so three nested folders appear and not one with a
    // backslash in its name.
    EXPECT_TRUE(ForceFolders(path("a\\b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "a" / "b" / "c"));
    EXPECT_FALSE(ForceFolders(""));
    touch("file");
    // A plain file cannot become a parent folder, so the call has to report failure.
    EXPECT_FALSE(ForceFolders(path("file/sub")));
}

TEST(ZelUtils, FoldersOfTheProgramAndTheUser) {
    // Canonical form resolves symbolic links, so the comparison holds when the build folder is
    // reached through one.
    const std::string bin = std::filesystem::canonical(KALVARIS_BIN_DIR).string() + "/";
    EXPECT_EQ(GetProgramFolder(), bin);
    EXPECT_EQ(GetProgramDataFolder(), bin + "resources/");
    EXPECT_EQ(GetResourcesPath(), bin + "resources/Resources/");

    const char *previous = std::getenv("XDG_DATA_HOME");
    // Copied first, because setenv may invalidate the pointer from getenv.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(GetAppDataFolder(), "/data/home/Zel Software/KalvarisPRO/");
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    // The relative value set above is passed over in favour of the default below HOME, which can
    // be checked only if HOME is set.
    if (const char *home = std::getenv("HOME")) {
        EXPECT_EQ(GetUserDataFolder(), std::string(home) + "/.local/share/");
    }
    if (previous)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace

// The text helpers on UTF-8: Cyrillic letters fold, a broken sequence stays as it was, and white
// space is cut by whole characters.
TEST(TextHelpers, FoldCaseAndTrimUtf8) {
    EXPECT_EQ(ToLower("Photo.JPG"), "photo.jpg");
    EXPECT_EQ(ToLower("Снег Зимой.PNG"), "снег зимой.png");
    // The literal is split because B is a hex digit and would otherwise be read as part of the \x
    // escape.
    EXPECT_EQ(ToLower("A\xFF"
                      "B"),
              "a\xFF"
              "b");
    EXPECT_TRUE(SameText("Универсальные", "УНИВЕРСАЛЬНЫЕ"));
    EXPECT_TRUE(SameText("User", "user"));
    EXPECT_FALSE(SameText("user", "users"));
    // Two different broken bytes must not compare equal, as they would if both were first replaced
    // by the same substitute character.
    EXPECT_FALSE(SameText("\xFF"
                          "a",
                          "\xFE"
                          "a"));
    EXPECT_EQ(Trimmed(" \t\r\nтекст \n"), "текст");
    // The blanks here are the no-break space (two bytes) and the ideographic space (three bytes);
    // the space between the letters stays.
    EXPECT_EQ(Trimmed("\xC2\xA0"
                      "a b"
                      "\xE3\x80\x80"),
              "a b");
    // A0 is also the second byte of the no-break space, so trimming byte by byte would cut this
    // letter in half.
    EXPECT_EQ(Trimmed("\xD0\xA0"), "\xD0\xA0"); // "Р" ends in a byte that no blank matches
    EXPECT_EQ(Trimmed("   "), "");
    EXPECT_TRUE(StartsWith("ot**1", "ot**"));
    EXPECT_FALSE(StartsWith("ot", "ot**"));
}
