// The browser's rules without windows: the folder history, which sub-folder an item stands for,
// the sorting and planning of dropped files, the button states, the favourites in the settings
// and the rotate commands' turn codes.

#include "editor/browser/ActionsBrowser.h"
#include "editor/browser/BrowserFolders.h"
#include "editor/browser/Favorites.h"

#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"

namespace {

// Tests that need folders on disk take them from the scratch folder, while tests of pure path
// rules further down use plain TEST.
class FolderHistoryTest : public ScratchFolderTest {
protected:
    // Creates the folder and returns it with a trailing slash. The folder must exist before Add is
    // called, and entries are compared as plain strings, so tests use this returned text for both
    // the call and the expectation.
    std::string dir(const std::string &name) {
        std::filesystem::create_directories(path(name));
        return path(name) + "/";
    }
};

TEST_F(FolderHistoryTest, MissingFolderIsNotAdded) {
    TFolderHistory history;
    EXPECT_FALSE(history.Add(path("missing") + "/"));
    EXPECT_FALSE(history.Add(""));
    // A refused folder leaves the history as it was built: the index stays at -1, which stands for
    // no current entry, and the list stays empty.
    EXPECT_EQ(history.Index(), -1);
    EXPECT_TRUE(history.List().empty());
}

TEST_F(FolderHistoryTest, SameFolderTwiceMakesOneEntry) {
    TFolderHistory history;
    const std::string a = dir("a");
    EXPECT_TRUE(history.Add(a));
    // Add answers true here although the list does not grow, so its result tells that the folder
    // was accepted, not that an entry was made. With a single entry there is nothing before it,
    // and Back returns an empty string.
    EXPECT_TRUE(history.Add(a));
    EXPECT_EQ(history.List(), std::vector<std::string>{a});
    EXPECT_FALSE(history.CanBack());
    EXPECT_EQ(history.Back(), "");
}

TEST_F(FolderHistoryTest, OpeningAfterGoingBackDropsTheForwardEntries) {
    TFolderHistory history;
    const std::string a = dir("a"), b = dir("b"), c = dir("c"), d = dir("d");
    for (const auto &f : {a, b, c})
        history.Add(f);
    EXPECT_EQ(history.Back(), b);
    EXPECT_EQ(history.Back(), a);
    EXPECT_TRUE(history.CanNext());
    EXPECT_EQ(history.Next(), b);
    // Three folders put the index at 2, two steps back bring it to 0 and Next to 1, which is b.
    // Adding d there cuts c off and puts d at index 2, the last entry, so Next has nowhere to go.
    history.Add(d);
    EXPECT_EQ(history.List(), (std::vector<std::string>{a, b, d}));
    EXPECT_EQ(history.Index(), 2);
    EXPECT_FALSE(history.CanNext());
}

TEST_F(FolderHistoryTest, PathsCompareExactly) {
    TFolderHistory history;
    const std::string lower = dir("photos"), upper = dir("Photos");
    history.Add(lower);
    // The strings differ in the case of one letter only. A comparison that ignored case would take
    // this for a repeat of the current folder and leave one entry.
    history.Add(upper);
    EXPECT_EQ(history.List().size(), 2u);
}

TEST(BrowserFolders, ItemToFolderMapping) {
    struct TCase {
        int item;
        bool hasParent;
        // The count is of sub-folders, without the parent item. With a parent and three
        // sub-folders, items 1 to 3 map to 0 to 2, and item 4 is already outside.
        int count, expected;
    };
    const TCase cases[] = {
        {0, false, 3, 0},  // at "/" item 0 is the first sub-folder
        {2, false, 3, 2},  //
        {3, false, 3, -1}, // past the list
        {0, true, 3, -1},  // the "<..>" item is no sub-folder
        {1, true, 3, 0},   // below "/" the list starts at item 1
        {3, true, 3, 2},   //
        {4, true, 3, -1},  //
    };
    for (const TCase &c : cases)
        EXPECT_EQ(FolderListIndex(c.item, c.hasParent, c.count), c.expected)
            << c.item << " " << c.hasParent;
}

TEST(BrowserFolders, ParentsAndRoot) {
    // A trailing slash on the input does not count as a level, so both spellings of b give the
    // same parent, and the result ends in a slash. The root has no parent and gives an empty
    // string.
    EXPECT_EQ(ParentFolderOf("/a/b/"), "/a/");
    EXPECT_EQ(ParentFolderOf("/a/b"), "/a/");
    EXPECT_EQ(ParentFolderOf("/a/"), "/");
    EXPECT_EQ(ParentFolderOf("/"), "");
    EXPECT_TRUE(IsRootFolder("/"));
    EXPECT_FALSE(IsRootFolder("/home/"));
}

TEST(BrowserFolders, LibraryNamesStandForTheUserFolders) {
    // The expected path is asked from Qt at run time because it depends on the user's own folder
    // settings. The result is that path as it stands, with no slash appended.
    EXPECT_EQ(ResolveLibraryFolder("Музыка"),
              QStandardPaths::writableLocation(QStandardPaths::MusicLocation).toStdString());
    EXPECT_EQ(ResolveLibraryFolder("Изображения"),
              QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString());
    EXPECT_EQ(ResolveLibraryFolder("музыка"), "музыка"); // exact names only
    // An ordinary path passes through unchanged, so a caller need not tell library names from
    // paths first.
    EXPECT_EQ(ResolveLibraryFolder("/tmp/"), "/tmp/");
}

TEST(BrowserFolders, SortDroppedFiles) {
    const TDroppedFiles sorted = SortDroppedFiles(
        {"/p/a.JPG", "/p/show.QLVP", "/p/song.mp3", "/p/clip.mp4", "/p/notes.txt", "/p/b.png"});
    // Extensions match in either case, while the names keep their spelling and, within each list,
    // the order they were dropped in. The text file fits no list and is left out.
    EXPECT_EQ(sorted.Media, (std::vector<std::string>{"/p/a.JPG", "/p/clip.mp4", "/p/b.png"}));
    EXPECT_EQ(sorted.Projects, std::vector<std::string>{"/p/show.QLVP"});
    EXPECT_EQ(sorted.Sounds, std::vector<std::string>{"/p/song.mp3"});
    // Empty speaks of the sorted lists, not of the drop: two files came in, but neither is of a
    // usable kind.
    EXPECT_TRUE(SortDroppedFiles({"/p/notes.txt", "/p/archive.zip"}).Empty());
}

TEST(BrowserFolders, RotationCodes) {
    // "Повернуть по часовой стрелке" passes true.
    EXPECT_EQ(RotationTurnCode(true), 6);
    EXPECT_EQ(RotationTurnCode(false), 8);
}

TEST(BrowserDrop, Plans) {
    // The braces fill Media, Projects and Sounds in that order, so this is three pictures, no
    // project and one sound.
    const TDroppedFiles pictures{{"/a.jpg", "/b.jpg", "/c.jpg"}, {}, {"/song.mp3"}};
    struct TCase {
        const char *name;
        TDroppedFiles files;
        // In the rows below the first fact is false while the start page shows, and the second is
        // true when the voice list is shown. Sounds become voice only when both are true.
        TDropFacts facts;
        bool newProject;
        std::string project;
        size_t media;
        bool voice;
    };
    const TCase cases[] = {
        {"start page makes a new project", pictures, {false, false}, true, "", 3, false},
        {"sounds over the shown voice list become voice",
         pictures,
         {true, true},
         false,
         "",
         3,
         true},
        {"sounds elsewhere become music", pictures, {true, false}, false, "", 3, false},
        {"voice list under the start page does not count",
         pictures,
         {false, true},
         true,
         "",
         3,
         false},
        {"a project wins over pictures",
         {{"/a.jpg"}, {"/one.qlvp", "/two.qlvp"}, {}},
         {false, false},
         false,
         "/one.qlvp",
         0,
         false},
    };
    for (const TCase &c : cases) {
        const TDropPlan plan = PlanDrop(c.files, c.facts);
        EXPECT_EQ(plan.NewProject, c.newProject) << c.name;
        EXPECT_EQ(plan.Project, c.project) << c.name;
        EXPECT_EQ(plan.Media.size(), c.media) << c.name;
        // A plan that opens a project carries no sounds, so there is nothing for the voice flag to
        // decide and the empty list is checked instead. In that row the first of two projects is
        // taken and the picture is left out.
        if (c.project.empty())
            EXPECT_EQ(plan.SoundsAsVoice, c.voice) << c.name;
        else
            EXPECT_TRUE(plan.Sounds.empty()) << c.name;
    }
}

TEST(BrowserDrop, OnlyLocalFilesAreTaken) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/home/u/a b.jpg"), QUrl("https://example.org/x.jpg"),
                  QUrl::fromLocalFile("/home/u/song.mp3")});
    // The web address is dropped, and the space in the first name comes back as a space, not in
    // its encoded URL form.
    EXPECT_EQ(GetDroppedFileNames(&data),
              (std::vector<std::string>{"/home/u/a b.jpg", "/home/u/song.mp3"}));
    QMimeData text;
    text.setText("/home/u/a.jpg");
    // Text that looks like a path is not a URL in the mime data, so it gives no files. A null
    // pointer is accepted too and gives an empty list.
    EXPECT_TRUE(GetDroppedFileNames(&text).empty());
    EXPECT_TRUE(GetDroppedFileNames(nullptr).empty());
}

TEST(BrowserButtons, States) {
    struct TCase {
        const char *name;
        TBrowserFacts facts;
        // The flags are positional and compared all at once. The rows show that the second needs a
        // file as the last item, the third follows CanBack, the fifth needs a selected picture,
        // and the sixth needs only items in the list.
        TBrowserButtonStates expected;
    };
    TBrowserFacts picture;
    picture.PictureSelected = picture.HasItems = picture.HasSelection = picture.LastItemIsFile =
        true;
    // Each variant starts as a copy and changes only what it is about, so a differing button state
    // can be traced to those facts.
    TBrowserFacts video = picture;
    video.PictureSelected = false;
    video.VideoSelected = true;
    TBrowserFacts parent;
    parent.ParentSelected = parent.HasItems = parent.HasSelection = parent.LastItemIsFile = true;
    TBrowserFacts parentNoFiles = parent;
    parentNoFiles.LastItemIsFile = false;
    TBrowserFacts history;
    history.CanBack = true;
    TBrowserFacts nothing;
    nothing.HasItems = true;

    const TCase cases[] = {
        {"picture", picture, {true, true, false, false, true, true, true, true, true}},
        {"video is not turned", video, {true, true, false, false, false, true, true, true, true}},
        {"parent item offers add all",
         parent,
         {false, true, false, false, false, true, true, true, true}},
        {"no files to add",
         parentNoFiles,
         {false, false, false, false, false, true, true, true, true}},
        {"back only", history, {false, false, true, false, false, false, false, false, false}},
        {"nothing selected",
         nothing,
         {false, false, false, false, false, true, false, false, false}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(BrowserButtonStates(c.facts), c.expected) << c.name;
}

class FavoritesSettingsTest : public testing::Test {
protected:
    // The count is passed apart from the values, so a test can store one that disagrees with the
    // entries. A failed ASSERT here leaves only this helper, not the calling test.
    void write(const std::vector<std::pair<std::string, std::string>> &values, int count) {
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteInteger("FavoritesCount", count);
        for (const auto &[name, value] : values)
            key.WriteString(name, value);
    }
    std::optional<std::string> read(const std::string &name) {
        platform::settings::TSettingsKey key;
        OpenProgramSettingsKey(&key);
        return key.ReadString(name);
    }
    TempSettingsFile settings;
};

TEST_F(FavoritesSettingsTest, EntryWithoutPathIsSkipped) {
    write({{"FavoritesN1", "A"},
           {"FavoritesP1", "/a/"},
           {"FavoritesN2", "B"},
           {"FavoritesN3", "C"},
           {"FavoritesP3", "/c/"}},
          3);
    // The count of 3 says how far to read, not how many entries are good. Entry 2 has a name but
    // no path and is passed over whole, so Names and Paths stay parallel and entry 3 is still
    // reached.
    TFavorites favorites;
    LoadFavorites(favorites);
    EXPECT_EQ(favorites.Names, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(favorites.Paths, (std::vector<std::string>{"/a/", "/c/"}));
}

TEST_F(FavoritesSettingsTest, SavingFewerEntriesLeavesTheRestUnread) {
    TFavorites five;
    for (int i = 1; i <= 5; ++i) {
        // Named: a literal put before a temporary string makes GCC 12 warn falsely.
        const std::string number = std::to_string(i);
        five.Names.push_back("N" + number);
        five.Paths.push_back("/p" + number + "/");
    }
    SaveFavorites(five);
    TFavorites two;
    two.Names = {"X", "Y"};
    two.Paths = {"/x/", "/y/"};
    SaveFavorites(two);

    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    EXPECT_EQ(key.ReadInteger("FavoritesCount"), 2);
    // Saving two entries over five rewrites numbers 1 and 2 and the count, but does not erase
    // numbers 3 to 5. The stored count alone keeps the old values from coming back on loading.
    EXPECT_EQ(key.ReadString("FavoritesN3"), "N3");
    EXPECT_EQ(key.ReadString("FavoritesP5"), "/p5/");
    TFavorites loaded;
    LoadFavorites(loaded);
    EXPECT_EQ(loaded, two);
}

TEST_F(FavoritesSettingsTest, NoCountLoadsNothing) {
    // The entry is complete, yet a count of 0 wins: loading takes the length from the count and
    // does not search for numbered names.
    write({{"FavoritesN1", "A"}, {"FavoritesP1", "/a/"}}, 0);
    TFavorites favorites;
    LoadFavorites(favorites);
    EXPECT_EQ(favorites.Count(), 0);
}

TEST(Favorites, ProposedNames) {
    // The root has no last name to offer, so a fixed word is proposed. Otherwise the last part of
    // the path is used, with or without a slash after it.
    EXPECT_EQ(ProposedFavoriteName("/"), "Избранное");
    EXPECT_EQ(ProposedFavoriteName("/home/u/Фото/"), "Фото");
    EXPECT_EQ(ProposedFavoriteName("/home/u/trip"), "trip");
}

} // namespace
