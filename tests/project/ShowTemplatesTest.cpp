/*
 * Checks the rules around template files and the arithmetic that turns a template into a show. The
 * first part writes tiny template files into a scratch folder and tests version checks, animation
 * detection, listings and names, without needing GL. The second part works on plain numbers: the
 * timing against music and the plan that deals photos out to slides. The last part repeats those
 * rules on real slides in the global show, where group numbers are first closed up and then
 * counted.
 */
#include "project/ShowTemplates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "core/ProjectFile.h"
#include "project/SlideShowSettings.h"
#include "tests/project/ShowFixture.h"

namespace {

// One row of the table: the two values as they stand in a template, and whether the template may
// be used.
struct VersionCase {
    const char *version, *date;
    bool allowed;
};

// A refusal needs a version above the limit together with a date. The limit shows in two rows:
// 11.0 passes and 11.01 does not. With either value empty, or a version that is no number, the
// template passes.
TEST(TemplateVersion, NewerVersionsNeedBothValuesToRefuse) {
    const VersionCase cases[] = {
        {"8.0", "08.08.2015", true},
        {"12.5", "01.01.2030", false},
        {"12.5", "", true},
        {"", "01.01.2030", true},
        {"11.0", "01.01.2030", true},
        {"11.01", "01.01.2030", false},
        {"7.1.2", "01.01.2030", true}, // two points are no number and count as 1
        {"abc", "01.01.2030", true},
    };
    for (const VersionCase &c : cases)
        EXPECT_EQ(TemplateVersionAllows(c.version, c.date), c.allowed) << c.version;
}

class TemplateFilesTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep the folders of parallel runs apart; what an aborted run
        // left behind is removed before the folder is made again.
        root = std::filesystem::temp_directory_path() /
               ("kalvaris-templates-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Creates the file with its parent folders and a single byte as content. That is enough for
    // listings, which look at names, and it also serves as a damaged template, since the byte is
    // no project file.
    std::string make(const std::string &relative) const {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path.string();
    }
    // Writes a real project file that holds nothing but the two version values under the template
    // root, and returns its full path.
    std::string writeTemplate(const std::string &relative, const std::string &version,
                              const std::string &date) const {
        const std::string path = (root / relative).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TProjectFile file;
        file.SetFileName(path);
        file.OpenFile(false);
        // A null parent makes this element the root of the document; the values are then written
        // below it.
        TElementDocXML *templateRoot = file.AddElementXML(kTemplateRootName, nullptr);
        file.WriteString(templateRoot, "MinAppVer", version);
        file.WriteString(templateRoot, "MinAppDate", date);
        // The XML is flushed into the file before it is closed, the same order as in the other
        // helpers that write projects.
        file.FlushXML();
        file.CloseFile();
        return path;
    }
    std::filesystem::path root;
};

TEST_F(TemplateFilesTest, VersionCheckReadsTheFileAndShowsTheNoticeOnlyOnRefusal) {
    // The counter is shared by all six checks. Only the template with 12.5 and a date is refused,
    // so it must end at 1; a notice shown for a blank, missing or unreadable file would raise it.
    int notices = 0;
    const auto notice = [&] { ++notices; };
    EXPECT_TRUE(
        CheckTemplateVersion(writeTemplate("a/Template.tmpfs", "8.0", "08.08.2015"), notice));
    EXPECT_FALSE(
        CheckTemplateVersion(writeTemplate("b/Template.tmpfs", "12.5", "1.1.2030"), notice));
    EXPECT_TRUE(CheckTemplateVersion(writeTemplate("c/Template.tmpfs", "12.5", ""), notice));
    EXPECT_TRUE(CheckTemplateVersion(make("d/Template.tmpfs"), notice)); // unreadable passes
    EXPECT_TRUE(CheckTemplateVersion("  ", notice));
    EXPECT_TRUE(CheckTemplateVersion((root / "missing.tmpfs").string(), notice));
    EXPECT_EQ(notices, 1);
}

// Key frames, snow and particles each make a template play; the story board's own check once
// missed particles.
TEST_F(TemplateFilesTest, AnimatedTemplatesAreThoseWithKeyFramesSnowOrParticles) {
    // Builds a template whose root has one child of the given element name, since that name is
    // what the cases differ in.
    const auto templateWith = [this](const std::string &name, const char *element) {
        const std::string path = (root / (name + ".tmpfs")).string();
        TProjectFile file;
        file.SetFileName(path);
        file.OpenFile(false);
        TElementDocXML *layer =
            file.AddElementXML(element, file.AddElementXML(kTemplateRootName, nullptr));
        file.WriteString(layer, "Name", name);
        file.FlushXML();
        file.CloseFile();
        return path;
    };
    // The files are written while this table is being filled. The last three rows cover input that
    // cannot be read, a damaged file, a missing one and an empty name, which all count as not
    // animated.
    const struct {
        std::string file;
        bool animated;
    } cases[] = {
        {templateWith("keyframes", "KeyFrame1"), true},
        {templateWith("snow", "TLayerSnow"), true},
        {templateWith("particles", "TZelLayerParticles"), true},
        {templateWith("still", "TZelLayerImage"), false},
        {make("damaged.tmpfs"), false},
        {(root / "missing.tmpfs").string(), false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsAnimatedTemplate(c.file), c.animated) << c.file;
}

TEST_F(TemplateFilesTest, ListingNeedsThePreviewAndTheTemplateFile) {
    // The numbers 9 and 10 test the order: compared as plain text, "Both 10" would come before
    // "Both 9", but the list must sort by the number.
    make("Slides/Both 10/Preview.jpg");
    make("Slides/Both 10/Template.tmpfs");
    make("Slides/Both 9/Preview.jpg");
    make("Slides/Both 9/Template.tmpfs");
    make("Slides/NoPreview/Template.tmpfs");
    make("Slides/NoTemplate/Preview.jpg");
    make("Slides/Empty/.keep");
    EXPECT_EQ(ListTemplateFolders((root / "Slides").string(), "Template.tmpfs"),
              (std::vector<std::string>{"Both 9", "Both 10"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListTemplateFolders((root / "Missing").string(), "Template.tmpfs").empty());
}

TEST_F(TemplateFilesTest, ShowTemplateCategoriesEndWithTheUsersOwn) {
    // By the alphabet User would stand before Wedding, so the expected order shows that it is
    // moved to the end on purpose.
    make("Shows/User/Mine/ShowTemplate.tmpfs");
    make("Shows/Wedding/One/ShowTemplate.tmpfs");
    make("Shows/Wedding/Two/ShowTemplate.tmpfs");
    make("Shows/Birthday/Cake/ShowTemplate.tmpfs");
    make("Shows/Birthday/Party/ShowTemplate.tmpfs");
    const std::string shows = (root / "Shows").string();
    EXPECT_EQ(ShowTemplateCategories(shows),
              (std::vector<std::string>{"Birthday", "Wedding", "User"}));
    EXPECT_EQ(ShowTemplateNames(shows, "Wedding"), (std::vector<std::string>{"One", "Two"}));
    // An empty category asks for the templates of all categories, each name preceded by its
    // category and a backslash, in the order of the category list.
    EXPECT_EQ(ShowTemplateNames(shows, ""),
              (std::vector<std::string>{"Birthday\\Cake", "Birthday\\Party", "Wedding\\One",
                                        "Wedding\\Two", "User\\Mine"}));
    // Without its folder the User category is not listed either.
    std::filesystem::remove_all(root / "Shows/User");
    EXPECT_EQ(ShowTemplateCategories(shows), (std::vector<std::string>{"Birthday", "Wedding"}));
}

TEST(TemplateName, RefusesWhatCannotBeOneFolderName) {
    // A single dot and two dots mean the folder itself and its parent, so they are refused, while
    // three dots are an ordinary name. Names of spaces only and control characters such as tab are
    // refused too.
    const struct {
        const char *name;
        bool ok;
    } cases[] = {
        {"Мой шаблон", true},    {"Summer - 2024", true},
        {"Summer: 2024", false}, {"a/b", false},
        {"a\\b", false},         {"why?", false},
        {"\"q\"", false},        {"it's", false},
        {"<>", false},           {"a|b", false},
        {"a*", false},           {"", false},
        {"   ", false},          {".", false},
        {"..", false},           {"...", true},
        {"tab\there", false},    {"line\nbreak", false},
    };
    // An empty message means that the name is accepted.
    for (const auto &c : cases)
        EXPECT_EQ(TemplateNameError(c.name).empty(), c.ok) << c.name;
    EXPECT_EQ(TemplateNameError("a:b"),
              "Имя шаблона не должно содержать следующих знаков:\n\\ / : * ? \" > < | '");
}

// Music length, slide length and transition are in milliseconds.
struct SyncCase {
    int64_t music;
    int slides;
    int64_t per, transition;
};

TEST(MusicSync, SlideLengthsFollowTheMusic) {
    // 60000 over 12 slides is 5000 each, and a fifth of that is 1000. 20000 over 10 is 2000, whose
    // fifth, 400, is raised to 500, with 1500 left for the slide. 900 keeps its fifth, 180. No
    // music or no slides gives zeros, so nothing is divided by zero.
    const SyncCase cases[] = {
        {60000, 12, 5000, 1000}, // plain fifth for the transition
        {20000, 10, 1500, 500},  // raised to half a second
        {9000, 10, 900, 180},    // too short a slide for the raise
        {0, 10, 0, 0},           {1000, 0, 0, 0},
    };
    for (const SyncCase &c : cases) {
        const TMusicSyncTiming timing = MusicSyncTiming(c.music, c.slides);
        EXPECT_EQ(timing.Per, c.per) << c.music << "/" << c.slides;
        EXPECT_EQ(timing.Transition, c.transition) << c.music << "/" << c.slides;
    }
}

// Reduces a plan to the photo indexes per slide, so that a whole plan can be compared with one
// literal.
std::vector<std::vector<int>> photosOf(const std::vector<TPlannedSlide> &plan) {
    std::vector<std::vector<int>> photos;
    for (const TPlannedSlide &slide : plan)
        photos.push_back(slide.GroupPhotos);
    return photos;
}
std::vector<int> templatesOf(const std::vector<TPlannedSlide> &plan) {
    std::vector<int> indexes;
    for (const TPlannedSlide &slide : plan)
        indexes.push_back(slide.TemplateIndex);
    return indexes;
}

TEST(GenerationPlan, TitleMiddleCycleAndFinalSlide) {
    // Ten photos: slide 0 takes 2, slide 1 takes 3, slide 2 takes 1, slide 1 again 3, and the
    // final slide gets the last. The -1 marks a group for which no photo was left.
    const std::vector<int> groups{2, 3, 1, 2};
    const auto ten = PlanGeneratedShow(groups, {true, true}, 10);
    EXPECT_EQ(templatesOf(ten), (std::vector<int>{0, 1, 2, 1, 3}));
    EXPECT_EQ(photosOf(ten),
              (std::vector<std::vector<int>>{{0, 1}, {2, 3, 4}, {5}, {6, 7, 8}, {9, -1}}));
    const auto three = PlanGeneratedShow(groups, {true, true}, 3);
    EXPECT_EQ(templatesOf(three), (std::vector<int>{0, 3}));
    EXPECT_EQ(photosOf(three), (std::vector<std::vector<int>>{{0, 1}, {2, -1}}));
}

TEST(GenerationPlan, WithoutRolesEverySlideCycles) {
    // Slides 0 and 1 take 1 and 2 photos, then 1 more, and the fourth slide gets photo 4 and one
    // empty group.
    const auto plan = PlanGeneratedShow({1, 2}, {}, 5);
    EXPECT_EQ(templatesOf(plan), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(photosOf(plan).back(), (std::vector<int>{4, -1}));
}

TEST(GenerationPlan, GuardsAgainstTemplatesThatNeverEnd) {
    // Middle slides without placeholders: one pass, then the final slide.
    EXPECT_EQ(templatesOf(PlanGeneratedShow({1, 0, 0, 1}, {true, true}, 10)),
              (std::vector<int>{0, 1, 2, 3}));
    // Title and final slide with nothing between them.
    EXPECT_TRUE(PlanGeneratedShow({1, 1}, {true, true}, 10).empty());
    // A title slide alone leaves nothing to cycle through either, so the plan is empty although
    // there are photos.
    EXPECT_TRUE(PlanGeneratedShow({1}, {true, false}, 10).empty());
    EXPECT_TRUE(PlanGeneratedShow({}, {}, 10).empty());
    // No photos: only the slides with roles.
    EXPECT_EQ(templatesOf(PlanGeneratedShow({1, 1, 1}, {true, true}, 0)), (std::vector<int>{0, 2}));
}

// Layers here carry only a group number and no picture, since counting and renumbering look at the
// groups.
class PlaceholderGroupsTest : public ShowFixture {
protected:
    TZelLayerImage *addPhoto(TSlide *slide, int group) {
        auto layer = std::make_unique<TZelLayerImage>();
        layer->GroupID = group;
        // The pointer is taken before the layer moves into the slide, which owns it from then on;
        // it is valid as long as the slide keeps the layer.
        TZelLayerImage *raw = layer.get();
        slide->Add(std::move(layer));
        return raw;
    }
    // A template show of slides with the given groups per photo layer and lengths of 4 s with
    // 1 s transitions.
    void makeTemplate(const std::vector<std::vector<int>> &slides) {
        show->Clear();
        for (const auto &groups : slides) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 4;
            slide->mAnimationLength = 1;
            TSlide *raw = slide.get();
            show->AddSlide(std::move(slide));
            for (int group : groups)
                addPhoto(raw, group);
        }
    }
    std::vector<int> groupsOf(const TSlide *slide) const {
        std::vector<int> groups;
        for (int i = 0; i < slide->Count(); ++i)
            if (auto *image = dynamic_cast<TLayerImage *>(slide->GetItems(i)))
                groups.push_back(image->GroupID);
        return groups;
    }
};

TEST_F(PlaceholderGroupsTest, RenumberingClosesGapsAndLeavesHighGroupsAlone) {
    TSlide *slide = show->GetItems(0);
    TZelLayerImage *a = addPhoto(slide, 2);
    TZelLayerImage *b = addPhoto(slide, 5);
    TZelLayerImage *c = addPhoto(slide, 5);
    TZelLayerImage *notPlaceholder = addPhoto(slide, 0);
    TZelLayerImage *high = addPhoto(slide, 99);
    slide->Add(std::make_unique<TZelLayerClipart>()); // a picture, but no photo layer
    // The groups 2 and 5 become 1 and 2, and both layers of group 5 stay together. 0 marks a layer
    // that is no placeholder; 99 is neither renumbered nor counted.
    RenumberPlaceholderGroups(slide);
    EXPECT_EQ(a->GroupID, 1);
    EXPECT_EQ(b->GroupID, 2);
    EXPECT_EQ(c->GroupID, 2);
    EXPECT_EQ(notPlaceholder->GroupID, 0);
    EXPECT_EQ(high->GroupID, 99);
    EXPECT_EQ(CountPlaceholderGroups(slide), 2);
}

TEST_F(PlaceholderGroupsTest, CountAndEstimateFollowTheWalk) {
    makeTemplate({{4, 4, 9}, {3, 7, 8}, {20}, {1, 1, 2}});
    TSlideShowSettings settings;
    settings.SaveFirstSlide = true;
    settings.SaveLastSlide = true;
    EXPECT_EQ(CountTemplatePhotos(show, &settings), 2 + 3 + 1 + 2);
    // Counting also renumbers the template it is given: 3, 7, 8 have become 1, 2, 3.
    EXPECT_EQ(groupsOf(show->GetItems(1)), (std::vector<int>{1, 2, 3}));

    // The slides ask for 2, 3, 1 and 2 photos, so ten photos make five slides. Neighbours overlap
    // by their transition: five times 4 s less four times 1 s is 16 s.
    const TShowEstimate estimate = EstimateGeneratedShow(show, &settings, 10);
    EXPECT_EQ(estimate.SlideCount, 5);
    EXPECT_DOUBLE_EQ(estimate.Duration, 5 * 4 - 4 * 1);

    const TShowEstimate none = EstimateGeneratedShow(nullptr, &settings, 10);
    EXPECT_EQ(none.SlideCount, 0);
    EXPECT_EQ(CountTemplatePhotos(show, nullptr), 0);
}

TEST_F(PlaceholderGroupsTest, TemplatesTooShortForTheirRolesAskForNoPhoto) {
    makeTemplate({{1}, {1}});
    TSlideShowSettings settings;
    settings.SaveFirstSlide = true;
    settings.SaveLastSlide = true;
    // With both roles taken there is no middle slide, so no show can be made. Once the last slide
    // loses its role it counts as a middle slide, and both photos are asked for.
    EXPECT_EQ(CountTemplatePhotos(show, &settings), 0);
    settings.SaveLastSlide = false;
    EXPECT_EQ(CountTemplatePhotos(show, &settings), 2);
}

TEST_F(PlaceholderGroupsTest, MusicSyncSetsEverySlide) {
    makeTemplate({{}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
    // 20 s over ten slides gives 1.5 s per slide and 0.5 s per transition. Later slides last 2.0 s
    // because they also cover the transition from the slide before; the first has none before it.
    ApplyMusicSync(show, 20000);
    EXPECT_DOUBLE_EQ(show->GetItems(0)->mTimeLength, 1.5);
    for (int i = 1; i < show->Count(); ++i)
        EXPECT_DOUBLE_EQ(show->GetItems(i)->mTimeLength, 2.0);
    double total = show->GetItems(0)->mTimeLength;
    for (int i = 0; i < show->Count(); ++i) {
        EXPECT_DOUBLE_EQ(show->GetItems(i)->mAnimationLength, 0.5);
        // Each later slide starts while the one before it is still fading, so that overlap is
        // taken off: 1.5 + 9 * (2.0 - 0.5) = 15.
        if (i > 0)
            total += show->GetItems(i)->mTimeLength - show->GetItems(i - 1)->mAnimationLength;
    }
    EXPECT_DOUBLE_EQ(total, 15.0);
}

} // namespace

namespace {

TEST_F(PlaceholderGroupsTest, OnlyJpegPhotosOrGroupedLayersCanBeReplaced) {
    TSlide *slide = show->GetItems(0);
    ASSERT_NE(AddImageLayer(0, slide, picture, fpmFit, nullptr, 1), nullptr); // a PNG
    // The slide has a picture layer, but a PNG does not count as a replaceable photo.
    EXPECT_EQ(TemplateModeMaxGroup(slide), 0);
    // The ending is in capitals to show that its case does not matter.
    const std::string jpeg = path("Beach.JPG");
    writePicture(jpeg, 4, 4);
    ASSERT_NE(AddImageLayer(0, slide, jpeg, fpmFit, nullptr, 1), nullptr);
    EXPECT_EQ(TemplateModeMaxGroup(slide), 1);
    EXPECT_EQ(TemplateModeMaxGroup(nullptr), 0);
}

} // namespace
