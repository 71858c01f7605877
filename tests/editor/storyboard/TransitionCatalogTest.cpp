// The transition catalogue over a temporary application-data tree: the built-in groups, the
// template categories, the lookups between a slide's transition and a catalogue position, random
// choices, the group buttons and the refused deletes.

#include "editor/storyboard/TransitionCatalog.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/AppDataManager.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "editor/storyboard/CatalogTextFiles.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "tests/editor/storyboard/StoryBoardTestSupport.h"
#include "tests/support/FakeProjectHost.h"
#include "tests/support/FakeStoryBoardHost.h"
#include "tests/support/FakeTransitionsHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/ThumbnailView.h"

#include <QWidget>

namespace fs = std::filesystem;

namespace {

// Builds the transition catalogue from a temporary folder tree and checks its groups, its lookups
// and the rules around them. Building takes a snapshot: folders added or deleted later show up
// only after a new build or an update of the group, and several tests rely on that gap. Catalogue
// positions count groups from 1 and entries from 0, while the vector of groups counts from 0, so
// group 3 is groups[2]. Tests that load gradient masks need the texture caches and are skipped
// without an off-screen context. The ones on shipped masks read the real program data instead of
// the temporary tree.
void write(const fs::path &file, const std::string &text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class TransitionCatalogTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        // Both paths end in a slash because file and folder names are appended to them directly.
        appDir = (folder / "app").string() + "/";
        program = (folder / "program").string() + "/";
        // This is a global that outlives the test, so TearDown clears it again.
        AppDataPathFolder = appDir;
        // The show is also global and is kept between tests. A test that depends on its slides
        // clears it first.
        if (!SlideContainer)
            SlideContainer = std::make_unique<TSlideContainer>();
    }
    void TearDown() override {
        AppDataPathFolder.clear();
        ScratchFolderTest::TearDown();
    }
    // A template transition folder with its template file (the file's content is not read here).
    std::string addTemplate(const std::string &category, const std::string &name) {
        // The trees are Templates/Transitions/category/name, and each name with a template file
        // becomes one entry of its category's group.
        const fs::path dir = fs::path(appDir) / "Templates/Transitions" / category / name;
        write(dir / "Template.tmpfs", "x");
        write(dir / "Preview.jpg", "x");
        return dir.string() + "/";
    }
    TTransitionGroups build() { return BuildTransitionGroups({program, appDir}); }

    std::string appDir, program;
    // What the transition actions stand on, without a window.
    TScriptedUserDialogs dialogs;
    // The order of these members matters: the project refers to the host, dialogs and files, and
    // the board to the project. Each is declared after what it refers to, so it is built later and
    // destroyed earlier.
    TFakeProjectHost projectHost;
    TFakeStoryBoardHost boardHost;
    TProjectDocumentFiles files;
    TActionsProject project{projectHost, dialogs, files};
    TActionsStoryBoard board{boardHost, dialogs, project};
};

TEST_F(TransitionCatalogTest, BuiltInGroupsHoldTheirEntriesInOrder) {
    // Neither folder has been created yet, so the four built-in groups and their entries do not
    // depend on files on disk.
    const TTransitionGroups groups = build();
    ASSERT_EQ(groups.size(), 4u);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Стандартные", 25}, {"3D-переходы", 24}, {"Градиенты", 60}, {"Двойные", 23}};
    for (size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(groups[g].UserName, expected[g].first);
        EXPECT_EQ(groups[g].Count(), expected[g].second);
        // Kinds and paths are parallel lists: the same index must be usable in both, also for
        // entries that need no file.
        EXPECT_EQ(groups[g].AnimationsPaths.size(), size_t(groups[g].Count()));
    }
    EXPECT_EQ(groups[0].Animations.front(), saAlphaNew);
    EXPECT_EQ(groups[0].Animations.back(), saEmpty);
    EXPECT_EQ(groups[1].Animations.front(), saRulonTop);
    EXPECT_EQ(groups[1].Animations[8], sa3DBarabanLeft);
    EXPECT_EQ(groups[1].Animations.back(), saExplosionVersion4);
    EXPECT_EQ(groups[3].Animations[4], saCircleBackground);
    EXPECT_EQ(groups[3].Animations.back(), saSdvigDownBackground);
    // The masks: 0-3, 44-47, 4-7, 52-55, 8-15, 48-51, 16-23, 56-59, 24-43.
    const std::vector<std::pair<int, int>> masks = {{0, 0},   {4, 44},  {8, 4},   {12, 52},
                                                    {16, 8},  {24, 48}, {28, 16}, {36, 56},
                                                    {40, 24}, {59, 43}};
    // The table takes the first entry of most runs and the very last one. The final run starts at
    // entry 40 with mask 24, so entry 59 is 24 + 19 = 43.
    for (auto [entry, number] : masks)
        EXPECT_EQ(MaskFileNumber(groups[2].AnimationsPaths[size_t(entry)], -1), number) << entry;
    // A mask used twice would shrink the set below 60, which the samples above could miss.
    std::set<int> all;
    for (const std::string &path : groups[2].AnimationsPaths)
        all.insert(MaskFileNumber(path, -1));
    EXPECT_EQ(all.size(), 60u);
    EXPECT_EQ(*all.rbegin(), 59);
}

TEST_F(TransitionCatalogTest, TemplateCategoriesFollowAndCategory001TakesGroupFour) {
    addTemplate("Category001", "Hearts");
    addTemplate("User", "Mine");
    addTemplate("Another", "Zoom");
    // A category without any template gives no group: the four built-in ones and the three filled
    // categories make seven.
    fs::create_directories(fs::path(appDir) / "Templates/Transitions/Empty");
    write(fs::path(appDir) / "Templates/Transitions/Category001/Transitions.conf",
          "[Russian]\r\nName=Любовь\r\n");
    // The file exists but has no Name key. That gives a different caption from having no file at
    // all, which the next test covers.
    write(fs::path(appDir) / "Templates/Transitions/User/Transitions.conf", "[Russian]\r\n");
    // Another installation wrote its caption in the single-byte Cyrillic code page.
    write(fs::path(appDir) / "Templates/Transitions/Another/Transitions.conf",
          "[Russian]\nName=\xCC\xEE\xE8\n");

    const TTransitionGroups groups = build();
    ASSERT_EQ(groups.size(), 7u);
    // Category001 is put before the dual group, which moves from group 4 to group 5. Code must
    // therefore not take a fixed number for the dual group.
    EXPECT_EQ(groups[3].UserName, "Любовь");
    EXPECT_EQ(groups[3].UserIconIndex, 10);
    EXPECT_EQ(groups[3].GroupType, tgtFromPath);
    EXPECT_EQ(groups[4].UserName, "Двойные");
    // This is the category Another: the bytes CC EE E8 are not valid UTF-8 and are read as these
    // three Cyrillic letters. It is not the User group, which comes next.
    EXPECT_EQ(groups[5].UserName, "Мои");
    EXPECT_EQ(groups[6].UserName, "Переходы"); // the key is missing
    // The index counts from 0, so 6 is the last of the seven groups.
    EXPECT_EQ(GetUserGroupIndex(groups, appDir), 6);
    // Entries from templates all have this one kind, so only the path tells them apart.
    EXPECT_EQ(groups[3].Animations, std::vector<TSlideAnimation>{saTransitionSlide});
    // The path is stored with the macro in front in place of the real folder. Searching backwards
    // from position 0 tests for a prefix.
    EXPECT_EQ(groups[3].AnimationsPaths[0].rfind("%AppDataPath%", 0), 0u);
}

TEST_F(TransitionCatalogTest, WithoutCategory001GroupFourIsTheDualGroup) {
    addTemplate("User", "Mine");
    const TTransitionGroups groups = build();
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[3].UserName, "Двойные");
    EXPECT_EQ(groups[4].UserName, "Мои переходы"); // the user's group has no caption file
}

TEST_F(TransitionCatalogTest, FindsSlideTransitions) {
    const std::string kept = addTemplate("User", "Mine");
    const std::string gone = addTemplate("User", "Gone");
    TTransitionGroups groups = build();
    TSlide empty;
    empty.mAnimation = saEmpty;
    empty.mAnimationLength = 2;
    const TCatalogPosition none = FindSlideTransition(groups, 0, &empty);
    // Group 1, entry 24 is the 25th and last entry of the standard group, saEmpty.
    EXPECT_EQ(none.Group, 1);
    EXPECT_EQ(none.Index, 24);
    // The slide's own 2 s are not reported: a slide without a transition has a transition length
    // of 0.
    EXPECT_EQ(none.Length, 0);

    TSlide push;
    push.mAnimation = sa3DOborotUp;
    push.mAnimationLength = 1.5;
    const TCatalogPosition turn = FindSlideTransition(groups, 0, &push);
    EXPECT_EQ(turn.Group, 2);
    EXPECT_EQ(turn.Index, 14);
    EXPECT_EQ(turn.Length, 1.5);

    TSlide byTemplate;
    byTemplate.mAnimation = saTransitionSlide;
    // The slide holds the path in the same macro form as the catalogue.
    byTemplate.mTransitionSlidePath = EncodePathMacros(kept);
    EXPECT_EQ(FindSlideTransition(groups, 0, &byTemplate).Group, 5);
    // Both templates are in the User group, number 5 after the four built-in ones. Gone comes
    // first with entry 0, so Mine is entry 1.
    EXPECT_EQ(FindSlideTransition(groups, 0, &byTemplate).Index, 1);
    // A template whose folder was deleted is not found.
    fs::remove_all(gone);
    // Deleting the folder does not change groups that were built earlier. The group has to be read
    // again before the entry disappears.
    UpdateTransitionGroup(groups[4]);
    byTemplate.mTransitionSlidePath = EncodePathMacros(gone);
    const TCatalogPosition missing = FindSlideTransition(groups, 0, &byTemplate);
    EXPECT_EQ(missing.Group, -1);
    EXPECT_EQ(missing.Index, -1);
    EXPECT_EQ(FindSlideTransition(groups, 0, nullptr).Group, -1);
}

// The mask file of another installation is found under this one.
TEST_F(TransitionCatalogTest, FindsAMaskOfAnotherInstallation) {
    if (!storyboard_test::TextureCachesReady())
        GTEST_SKIP() << "no off-screen OpenGL context";
    // This folder belongs to the program, not to the scratch folder, so nothing removes the file
    // at the end unless the test does.
    const fs::path mask = fs::path(GetResourcesPath()) / "Transitions" / "44.jpg";
    const bool made = !fs::exists(mask);
    if (made) {
        fs::create_directories(mask.parent_path());
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ASSERT_TRUE(picture.save(QString::fromStdString(mask.string()), "JPEG"));
    }
    // The destructor removes the file however the test ends from here on, a failed check included.
    // A mask that was there before is left alone.
    struct TRemove {
        fs::path file;
        bool made;
        ~TRemove() {
            if (made)
                fs::remove(file);
        }
    } remove{mask, made};
    const std::string other = "C:\\Program Files\\Other\\Resources\\Transitions\\44.jpg";
    // Only the part from Resources on is kept: the foreign program folder becomes the macro and
    // the backslashes become slashes.
    EXPECT_EQ(TransitionPathOfThisInstallation(other, appDir),
              "%ExePath%/Resources/Transitions/44.jpg");
    EXPECT_EQ(TransitionPathOfThisInstallation("C:\\Other\\Resources\\Transitions\\99.jpg", appDir),
              "C:\\Other\\Resources\\Transitions\\99.jpg"); // not here: unchanged
    // The mask as this installation loads it is found at its place in the gradient group.
    const TTransitionGroups groups = build();
    TSlideContainer &show = *SlideContainer;
    // Clearing and refilling the show is bracketed by the lock. After Clear the added slide is
    // number 0, the number given to loadGradientMask.
    show.beginLock();
    show.Clear();
    show.AddSlide(std::make_unique<TSlide>());
    TSlide *slide = show.GetItems(0);
    slide->mAnimation = saGradientMask;
    show.loadGradientMask(0, mask.string());
    show.endLock();
    const TCatalogPosition position = FindSlideTransition(groups, 0, slide);
    EXPECT_EQ(position.Group, 3);
    // Mask 44 is not entry 44: the group lists masks 0 to 3 first and then 44 to 47, so it is
    // entry 4.
    EXPECT_EQ(position.Index, 4);
}

TEST_F(TransitionCatalogTest, AMissingTemplateBecomesTheCrossFadeForTheFollowingSlides) {
    const std::string gone = addTemplate("User", "Gone");
    // Built before the folder is deleted, so the catalogue still lists an entry whose template is
    // gone.
    const TTransitionGroups groups = build();
    fs::remove_all(gone);
    TSlide first, second;
    int group = 5, index = 0;
    // Index and group are passed as variables because the call changes them: 5 and 0 become 1 and
    // 0. The next slide then gets the cross-fade straight from the catalogue instead of trying the
    // missing template again.
    ApplyCatalogTransition(groups, nullptr, &first, index, group);
    EXPECT_EQ(first.mAnimation, saAlphaNew);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(index, 0);
    ApplyCatalogTransition(groups, nullptr, &second, index, group);
    EXPECT_EQ(second.mAnimation, saAlphaNew);
    // Positions outside the catalogue change nothing.
    TSlide untouched;
    untouched.mAnimation = saBlur;
    // The pairs are group and index, the reverse of the argument order below. Group 0 lies before
    // the first and 9 after the last; in group 1 the valid entries end at 24.
    for (auto [g, i] : std::vector<std::pair<int, int>>{{0, 0}, {9, 0}, {1, 25}, {1, -1}}) {
        ApplyCatalogTransition(groups, nullptr, &untouched, i, g);
        EXPECT_EQ(untouched.mAnimation, saBlur);
    }
}

TEST_F(TransitionCatalogTest, RandomChoicesStayInsideTheirGroups) {
    const TTransitionGroups groups = build(); // four groups: group 5 is missing
    // A fixed seed makes the 300 rounds the same in every run.
    RandSeed(1234);
    TSlide slide;
    for (int round = 0; round < 300; ++round) {
        SetRandomTransition(groups, &slide, 1);
        // saEmpty is an entry of group 1, but a random choice must not leave the slide without a
        // transition.
        EXPECT_NE(slide.mAnimation, saEmpty);
        EXPECT_EQ(FindSlideTransition(groups, 0, &slide).Group, 1);
        // None of these numbers is used as given: -1, 5 and 9 name no group here and 4 is the dual
        // group. Each falls back to a choice among groups 1 to 3.
        for (int group : {-1, 4, 5, 9}) {
            // The round stands in for the clock, which makes the choice between the gradients and
            // the other two groups predictable.
            const uint64_t tick = uint64_t(round);
            SetRandomTransition(groups, &slide, group, [tick] { return tick; });
            // A gradient entry whose mask is not shipped here is known by its kind.
            const int found = slide.mAnimation == saGradientMask
                                  ? 3
                                  : FindSlideTransition(groups, 0, &slide).Group;
            EXPECT_TRUE(found == 1 || found == 2 || found == 3) << found;
            // An odd tick gives the gradient group, an even one group 1 or 2: round 0 never yields
            // a mask, round 1 always does.
            EXPECT_EQ(found == 3, round % 2 == 1);
        }
    }
    SetRandomTransition(groups, nullptr, 1); // no slide: nothing
}

// The gradient group as shipped: every entry has its numbered mask, its thumbnail on the page
// and its strip icon.
TEST_F(TransitionCatalogTest, ShippedGradientEntriesHaveMasksAndPreviews) {
    // This test reads the program's real data folder, so it fails when a mask or a preview picture
    // is missing there.
    const std::string shipped = GetProgramDataFolder();
    TFakeTransitionsHost host;
    TActionsTransitions transitions(TCatalogFolders{shipped, appDir}, host, board, project);
    transitions.FillTransitionGroups();
    // Index 2 in the vector is the group that the calls below address as 3.
    const TTransitionGroup &masks = transitions.TransitionGroups[2];
    ASSERT_EQ(masks.Count(), 60);
    for (int i = 0; i < masks.Count(); ++i) {
        const std::string mask = ExpandPathMacros(masks.AnimationsPaths[size_t(i)]);
        EXPECT_TRUE(FileExists(mask)) << mask;
        // A missing picture is recognised by its address: the lookup then returns the shared
        // picture for unknown transitions.
        EXPECT_NE(transitions.TimeLineGetTransitionBitmap32(3, i),
                  &transitions.ImageUnkownTransition)
            << "entry " << i;
    }
    QWidget page;
    transitions.BuildPage(&page);
    // Opens the gradient group with entry 5 selected, which the view must then report.
    transitions.ShowPage(3, 5, nullptr);
    EXPECT_EQ(transitions.ActiveBrowser()->Count(), 60);
    EXPECT_EQ(transitions.ActiveBrowser()->SelectedIndex(), 5);
}

// A random gradient transition loads its shipped mask, so the slide is found where it came from.
TEST_F(TransitionCatalogTest, ARandomGradientEntryGetsItsMask) {
    if (!storyboard_test::TextureCachesReady())
        GTEST_SKIP() << "no off-screen OpenGL context";
    const TTransitionGroups groups = BuildTransitionGroups({GetProgramDataFolder(), appDir});
    TSlideContainer &show = *SlideContainer;
    show.beginLock();
    show.Clear();
    show.AddSlide(std::make_unique<TSlide>());
    show.endLock();
    TSlide *slide = show.GetItems(0);
    // The seed keeps the check for more than three different entries from depending on chance.
    RandSeed(99);
    std::set<int> entries;
    for (int round = 0; round < 12; ++round) {
        SetRandomTransition(groups, slide, 3);
        ASSERT_EQ(slide->mAnimation, saGradientMask);
        EXPECT_GE(slide->mGradientNum, 0) << "a mask was loaded";
        // The lookup goes from the loaded mask back to its entry, so a slide whose mask failed to
        // load could not be placed.
        const TCatalogPosition position = FindSlideTransition(groups, 0, slide);
        EXPECT_EQ(position.Group, 3);
        entries.insert(position.Index);
    }
    EXPECT_GT(entries.size(), 3u) << "different entries were chosen";
}

TEST(TransitionGroupButtons, ThreeButtonsWithSixGroups) {
    TTransitionGroups groups(6);
    for (size_t i = 0; i < groups.size(); ++i) {
        groups[i].UserName = std::string("G").append(std::to_string(i + 1));
        groups[i].UserIconIndex = int(i) + 4;
    }
    groups[0].UserName = "Стандартные";
    groups[1].UserName = "3D-переходы";
    // Room for two buttons of 69 and a last one of 63, three in all. With six groups the third
    // becomes the overflow button, so only groups 1 and 2 keep their own.
    const TGroupButtons buttons = GroupButtonsLayout(groups, 2 * 69 + 63);
    const std::vector<std::tuple<bool, int, std::string>> expected = {
        {true, 1, "Стандартные"}, {true, 2, "3D-переходы"}, {true, OverflowButtonTag, "Другие"},
        {false, 0, ""},           {false, 0, ""},           {false, 0, ""}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(buttons[i].Visible, std::get<0>(expected[i])) << i;
        EXPECT_EQ(buttons[i].Tag, std::get<1>(expected[i])) << i;
        EXPECT_EQ(buttons[i].Caption, std::get<2>(expected[i])) << i;
    }
    // The groups without a button, 3 to 6, go into the popup list. The -1 before the last one is
    // not a group number.
    EXPECT_EQ(GroupPopupItems(buttons, 6), (std::vector<int>{3, 4, 5, -1, 6}));
    // Room for all six: every group has its own button; with a seventh the last overflows.
    const TGroupButtons tall = GroupButtonsLayout(groups, 6 * 69);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(tall[i].Tag, int(i) + 1);
    // The sixth button gives up group 6 to become the overflow, so groups 6 and 7 are then reached
    // through it.
    groups.emplace_back();
    EXPECT_EQ(GroupButtonsLayout(groups, 6 * 69)[5].Tag, OverflowButtonTag);
    // Fewer groups than buttons: the extra buttons stay hidden.
    groups.resize(3);
    const TGroupButtons few = GroupButtonsLayout(groups, 6 * 69);
    EXPECT_FALSE(few[4].Visible);
    EXPECT_EQ(few[2].Tag, 3);
}

TEST_F(TransitionCatalogTest, OnlyDirectUserFoldersMayBeDeleted) {
    const std::string mine = addTemplate("User", "Mine");
    const std::string other = addTemplate("Category001", "Hearts");
    // The folder exists, so the refusals below are due to where it lies and not to its absence.
    fs::create_directories(folder / "outside");
    // Only an existing folder directly inside the User folder is accepted, with or without the
    // closing slash. The path with four steps up starts with the User folder as text but leads to
    // the outside folder, so comparing the beginning of the path would not be enough.
    const std::vector<std::pair<std::string, bool>> cases = {
        {mine, true},
        {mine.substr(0, mine.size() - 1), true},
        {"", false},
        {appDir + UserTransitionsFolder, false},
        {other, false},
        {(folder / "outside").string(), false},
        {appDir + UserTransitionsFolder + "../../../../outside", false},
        {appDir + UserTransitionsFolder + "Missing/", false}};
    for (const auto &[path, allowed] : cases)
        EXPECT_EQ(IsUserTransitionFolder(path, appDir), allowed) << path;
}

TEST_F(TransitionCatalogTest, RefusedDeletesLeaveFoldersInPlace) {
    const std::string mine = addTemplate("User", "Mine");
    // The view names a transition whose template file went missing: an empty path, refused.
    AppDataManager =
        std::make_unique<TAppDataManager>("KalvarisPRO", (folder / "data").string() + "/");
    TFakeTransitionsHost host;
    TActionsTransitions transitions({program, appDir}, host, board, project);
    transitions.FillTransitionGroups();
    EXPECT_TRUE(fs::exists(mine));
    // The manager is a global and points into this test's scratch folder, so it must not stay for
    // the next test.
    AppDataManager.reset();
}

TEST(CatalogTextFiles, DecodesUtf8AndTheCyrillicCodePage) {
    // The three leading bytes are the UTF-8 byte order mark. It is dropped and does not become
    // part of the first word.
    EXPECT_EQ(DecodeTemplateText("\xEF\xBB\xBFИмя"), "Имя");
    // C8 followed by EC is not valid UTF-8, so the whole text is read in the code page. There ё
    // and Ё, bytes B8 and A8, lie apart from the other letters.
    EXPECT_EQ(DecodeTemplateText("\xC8\xEC\xFF \xB8\xA8"), "Имя ёЁ");
    EXPECT_EQ(DecodeTemplateText("plain"), "plain");
}

} // namespace
