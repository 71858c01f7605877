/*
 * Checks natural name ordering, media kinds by extension, folder listing, unique names, path
 * macros and the program log. Pure text rules are laid out as tables, while listing and log tests
 * work on real files in a scratch folder. Two pieces of state outlive a single call and are put
 * back by the tests that change them: the AppDataPathFolder global and the XDG_DATA_HOME
 * environment variable. The observer set on the shared log must likewise be removed before the
 * test that installed it ends.
 */
#include "tests/support/ScratchFolder.h"

#include "core/AppLog.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

TEST(NaturalNames, CompareTable) {
    struct Case {
        const char *a, *b;
        int result;
    };
    // Results are exactly -1, 0 or 1. Case, outer blanks and the choice of underscore or space
    // make no difference, and digit runs compare as numbers, so img9 precedes img10. Equal values
    // with different digits still differ: a05 comes after a5. The run of twenty nines exceeds 64
    // bits and is expected before x1, so such a run is not ordered by its size.
    const Case cases[] = {
        {"Photo_2", "photo 2", 0},
        {"img9", "img10", -1},
        {"img10", "img9", 1},
        {"abc", "abcd", -1},
        {" name ", "name", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"a1", "a10", -1},
        {"a2", "a10", -1},
        {"a05", "a5", 1},
        {"Ёлка", "ёлка", 0},
        {"x99999999999999999999", "x1", -1},
        {"B", "a", 1},
        {"file_1", "file 2", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareNaturalNames(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(NaturalNames, SortToleratesNamesEqualOnlyAfterTrimming) {
    // "a" = "a " = "a_" by trimming, yet "a" < "a_": no ordering std::sort could rely on.
    std::vector<std::string> names = {"b",   "a_", "a ", "a",   "a10", "_a", " a", "a__", "a2",
                                      "a_ ", "A",  "a1", "a  ", "b_",  "b ", "",   "_",   " "};
    // Rotating by five gives the 18 names a different starting order in each of the four rounds,
    // so the result cannot hinge on one lucky input order.
    for (int round = 0; round < 4; ++round) {
        std::vector<std::string> sorted = names;
        SortNaturalNames(sorted);
        // Plain byte sorting of input and output makes them comparable as multisets: they match
        // only if the natural sort kept each name exactly as often as it came in.
        std::vector<std::string> a = sorted, b = names;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b) << "the sort lost or duplicated a name";
        // Neighbours are compared and not all pairs, because the comparison is not transitive and
        // distant names may contradict each other.
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_GE(CompareNaturalNames(sorted[i], sorted[i - 1]), 0)
                << "\"" << sorted[i - 1] << "\" before \"" << sorted[i] << "\"";
        std::rotate(names.begin(), names.begin() + 5, names.end());
    }
    std::vector<std::string> plain = {"img10", "img9", "img1"};
    SortNaturalNames(plain);
    EXPECT_EQ(plain, (std::vector<std::string>{"img1", "img9", "img10"}));
}

TEST(MediaKinds, ByLowerCasedExtension) {
    struct Case {
        const char *name;
        bool image, video, audio;
    };
    // Only the text after the last dot of the file name counts: i.mp3.bak is no audio file, the
    // dot in the folder /x.y is ignored, and a bare "jpg" has no extension at all.
    const Case cases[] = {
        {"a.JPG", true, false, false},  {"/x.y/b.tiff", true, false, false},
        {"c.M2TS", false, true, false}, {"d.mp4", false, true, false},
        {"e.Flac", false, false, true}, {"f.wave", false, false, true},
        {"g.txt", false, false, false}, {"jpg", false, false, false},
        {"h.emf", true, false, false},  {"i.mp3.bak", false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsImageFile(c.name), c.image) << c.name;
        EXPECT_EQ(IsVideoFile(c.name), c.video) << c.name;
        EXPECT_EQ(IsAudioFile(c.name), c.audio) << c.name;
    }
}

class FolderListing : public ScratchFolderTest {};

TEST_F(FolderListing, ImagesOnlyInNaturalOrder) {
    touch("10.jpg");
    touch("9.jpg");
    touch("notes.txt");
    touch(".hidden.png");
    std::filesystem::create_directory(folder / "sub");
    // The old entry must be gone afterwards, which shows that a successful listing replaces the
    // list and does not append to it.
    std::vector<std::string> files = {"stale"};
    ASSERT_TRUE(ListFolder(folder.string(), nullptr, &files, false, true));
    // Hidden files are listed too, and 9 comes before 10 because the order is natural and not
    // alphabetical.
    EXPECT_EQ(files, (std::vector<std::string>{".hidden.png", "9.jpg", "10.jpg"}));

    std::vector<std::string> folders, all;
    ASSERT_TRUE(ListFolder(folder.string() + "/", &folders, &all));
    EXPECT_EQ(folders, std::vector<std::string>{"sub"});
    // With a folder list supplied, "sub" goes there and the four plain files remain, notes.txt
    // included now that images are no longer singled out.
    EXPECT_EQ(all.size(), 4u);

    // The last argument caps the number of entries, and the four entries left from the previous
    // call are replaced by two.
    ASSERT_TRUE(ListFolder(folder.string(), nullptr, &all, false, false, 2));
    EXPECT_EQ(all.size(), 2u);
    std::vector<std::string> withFolders;
    ASSERT_TRUE(ListFolder(folder.string(), nullptr, &withFolders));
    EXPECT_EQ(withFolders.size(), 5u) << "without a folder list, folders go to the file list";
}

TEST_F(FolderListing, MissingFolderLeavesListsAlone) {
    // The two functions differ on failure: ListFolder returns false and keeps the caller's list,
    // while ListSubFolders empties it.
    std::vector<std::string> files = {"kept"};
    EXPECT_FALSE(ListFolder(path("missing"), nullptr, &files));
    EXPECT_EQ(files, std::vector<std::string>{"kept"});
    std::vector<std::string> subs = {"old"};
    ListSubFolders(path("missing"), subs);
    EXPECT_TRUE(subs.empty());
}

TEST_F(FolderListing, UniqueNamesCountFromZero) {
    EXPECT_EQ(MakeUniqueFileName(folder.string(), "a", ".jpg"), path("a.jpg"));
    touch("a.jpg");
    touch("a_0.jpg");
    // Both a.jpg and a_0.jpg are taken, so the next free suffix is 1. The slash after the folder
    // must not be doubled in the result.
    EXPECT_EQ(MakeUniqueFileName(folder.string() + "/", "a", ".jpg"), path("a_1.jpg"));
}

TEST(PathMacros, EncodeAndExpandWholeFolders) {
    std::string program = GetProgramDataFolder();
    // Drops the closing slash so that the folder can be joined both with "/Resources" and, further
    // down, with "Other" as a mere name prefix.
    program.pop_back();
    AppDataPathFolder = "/home/u/.local/share/Zel Software/KalvarisPRO/";
    const std::string inResources = program + "/Resources/Frames/a.png";
    EXPECT_EQ(EncodePathMacros(inResources), "%ExePath%/Resources/Frames/a.png");
    EXPECT_EQ(ExpandPathMacros(EncodePathMacros(inResources)), inResources);
    // Backslashes in a stored path come out as forward slashes on expansion.
    EXPECT_EQ(ExpandPathMacros("%ExePath%\\Resources\\a.png"), program + "/Resources/a.png");

    const std::string inData = "/home/u/.local/share/Zel Software/KalvarisPRO/Templates/t.tmpfs";
    EXPECT_EQ(EncodePathMacros(inData), "%AppDataPath%/Templates/t.tmpfs");
    EXPECT_EQ(ExpandPathMacros("%AppDataPath%/Templates/t.tmpfs"), inData);

    // The text starts with the program folder's name, yet it names a different folder beside it,
    // so it must stay unencoded. The next check does the same for the data folder.
    EXPECT_EQ(EncodePathMacros(program + "Other/a.png"), program + "Other/a.png");
    EXPECT_EQ(EncodePathMacros("/home/u/.local/share/Zel Software/KalvarisPROX/a"),
              "/home/u/.local/share/Zel Software/KalvarisPROX/a");
    EXPECT_EQ(ExpandPathMacros("%exepath%/a"), "%exepath%/a"); // matched with case

    // An empty data folder switches its macro off in both directions, and clearing it also undoes
    // the assignment made above for later tests.
    AppDataPathFolder.clear();
    EXPECT_EQ(EncodePathMacros(inData), inData);
    EXPECT_EQ(ExpandPathMacros("%AppDataPath%/x"), "%AppDataPath%/x");
}

class ProgramLog : public ScratchFolderTest {};

TEST_F(ProgramLog, CreatesTheDataFolderAndWritesNothing) {
    const char *previous = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer returned by getenv.
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    {
        TAppLog log;
        EXPECT_EQ(log.AppDataPath(), folder.string() + "/Zel Software/KalvarisPRO/");
        EXPECT_TRUE(std::filesystem::is_directory(log.AppDataPath()));
        // Ten thousand entries go in, and afterwards neither the string list nor the data folder
        // holds anything: only LogToStrings keeps text.
        for (int i = 0; i < 5000; ++i) {
            log.LogI("entry " + std::to_string(i));
            log.LogW("warning");
        }
        log.LogE(std::runtime_error("boom"));
        EXPECT_TRUE(log.Strings().empty());
        log.LogToStrings("kept");
        ASSERT_EQ(log.Strings().size(), 1u);
        // Searching for the tail leaves open what the log puts in front of the colon.
        EXPECT_NE(log.Strings()[0].find(": kept"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(log.AppDataPath()));
    }
    // An unset variable and an empty one are different states, so the pointer and not the saved
    // text decides which to restore.
    if (previous)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(ProgramLogObserver, SeesEveryEntryUntilItIsRemoved) {
    TAppLog &log = AppLog();
    std::vector<std::string> seen;
    log.SetEntryObserver([&](const std::string &entry) { seen.push_back(entry); });
    log.LogI("info");
    log.LogW("warning");
    log.LogE(std::runtime_error("boom"));
    // The observer holds a reference to the local vector, so it has to be detached before the
    // vector is destroyed.
    log.SetEntryObserver(nullptr);
    log.LogI("unseen");
    EXPECT_EQ(seen,
              (std::vector<std::string>{"I: info", "W: warning", "E: std::runtime_error - boom"}));
}

} // namespace
