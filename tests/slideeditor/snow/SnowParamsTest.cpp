/*
 * Checks that a set of snow settings survives the trips it makes: onto a layer and back, into a
 * template or preset file and back, and into a category group that takes its presets from the
 * shipped folder or the user's. Parameter sets hold whole numbers while the layer holds scaled
 * floats, so the tests pin both the scale factors and the way back. File tests work in a scratch
 * folder, where the group fixture lays out a small shipped category first. The rest are tables of
 * inputs and results for the selection and editing rules, and the last test runs the fixed preset
 * choices against the real shipped folders.
 */
#include "slideeditor/snow/SnowParams.h"
#include "KalvarisPaths.h"
#include "core/ProjectFile.h"
#include "layers/LayerSnow.h"
#include "tests/support/ScratchFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using SnowFiles = ScratchFolderTest;

TEST(SnowParams, DefaultsAndClear) {
    TSnowLayerParams p;
    p.Name = "x";
    p.Count = 7;
    p.VibrEnabled = true;
    p.Clear();
    EXPECT_EQ(p.Name, "");
    EXPECT_EQ(p.Count, 100);
    EXPECT_EQ(p.Size, 50);
    EXPECT_EQ(p.SpeedMin, 10);
    EXPECT_EQ(p.SpeedMax, 13);
    EXPECT_EQ(p.AngleSpeedMin, 1);
    EXPECT_EQ(p.AngleSpeedMax, 4);
    EXPECT_EQ(p.VibrAngleMin, -30);
    EXPECT_EQ(p.VibrAngleMax, 30);
    EXPECT_EQ(p.VibrSpeedMin, 1);
    EXPECT_EQ(p.VibrSpeedMax, 2);
    EXPECT_FALSE(p.VibrEnabled);
    EXPECT_EQ(p.WindAngle, 30);
    EXPECT_EQ(p.AmplitudeMin, 10);
    EXPECT_EQ(p.AmplitudeMax, 20);
    EXPECT_EQ(p.PeriodMin, 12);
    EXPECT_EQ(p.PeriodMax, 20);
    EXPECT_EQ(p.AlphaHeight, 30);
    // The third share is 34 rather than 33 so that the defaults add up to exactly 100; the first
    // two together make the other 66.
    EXPECT_EQ(p.Chance1 + p.Chance2 + p.Chance3, 100);
    EXPECT_EQ(p.Chance3, 34);

    TSnowLayerParams q;
    q.Name = "other name";
    EXPECT_TRUE(p.EqualsParams(&q)) << "the name is not compared";
    q.VibrEnabled = true;
    EXPECT_FALSE(p.EqualsParams(&q));
    EXPECT_FALSE(p.EqualsParams(nullptr));
    // Assigning null resets to the defaults: q still had VibrEnabled set, and afterwards it equals
    // the cleared p again.
    q.Assign(nullptr);
    EXPECT_TRUE(p.EqualsParams(&q));
}

// Apart from Count, the numbers here differ from the defaults, so a field forgotten while saving,
// loading or applying shows up as a mismatch. The three chances still add up to 100, as 50 + 20 +
// 30.
TSnowLayerParams oddValues() {
    TSnowLayerParams p;
    p.Name = "Метель";
    p.Count = 100;
    p.Size = 37;
    p.SpeedMin = 21;
    p.SpeedMax = 44;
    p.AngleSpeedMin = 2;
    p.AngleSpeedMax = 5;
    p.VibrAngleMin = -45;
    p.VibrAngleMax = 60;
    p.VibrSpeedMin = 3;
    p.VibrSpeedMax = 7;
    p.VibrEnabled = true;
    p.WindAngle = -15;
    p.AmplitudeMin = 5;
    p.AmplitudeMax = 65;
    p.PeriodMin = 9;
    p.PeriodMax = 31;
    p.AlphaHeight = 55;
    p.Chance1 = 50;
    p.Chance2 = 20;
    p.Chance3 = 30;
    return p;
}

TEST(SnowParams, ApplyToLayerWritesTheScaledSettingsAndReadsBack) {
    const TSnowLayerParams p = oddValues();
    TLayerSnow layer;
    // Zeroed so that the 1 checked below can only come from ApplyToLayer.
    layer.EffectUpdate = 0;
    p.ApplyToLayer(&layer, false);
    const TSnowSettings &s = layer.Settings;
    EXPECT_EQ(layer.EffectUpdate.load(), 1) << "the effect is rebuilt";
    EXPECT_EQ(s._NumParticles, 100);
    EXPECT_FLOAT_EQ(s._Size, 0.37f);
    // Speeds are percentages of 70, so 21 becomes 14.7 and 44 becomes 30.8.
    EXPECT_FLOAT_EQ(s._MinVelocity, 0.21f * 70);
    EXPECT_FLOAT_EQ(s._MaxVelocity, 0.44f * 70);
    EXPECT_FLOAT_EQ(s._WindAngle, -15);
    // Amplitudes are divided by 50: 5 gives 0.1 and 65 gives 1.3.
    EXPECT_FLOAT_EQ(s._MinAmplitude, 0.1f);
    EXPECT_FLOAT_EQ(s._MaxAmplitude, 1.3f);
    // Periods are multiplied by 0.08: 9 gives 0.72 and 31 gives 2.48.
    EXPECT_FLOAT_EQ(s._MinPeriod, 0.72f);
    EXPECT_FLOAT_EQ(s._MaxPeriod, 2.48f);
    EXPECT_FLOAT_EQ(s._MinAlphaY, 0.55f);
    EXPECT_FLOAT_EQ(s._Tex1Proc, 50);
    EXPECT_FLOAT_EQ(s._Tex2Proc, 20);
    // The layer keeps the spinning and the swinging speeds side by side, whichever mode is active.
    // Reading back depends on this, because the active settings below hold just one of the two
    // pairs.
    EXPECT_FLOAT_EQ(layer.mMinRotVelocityNotVibr, 8);
    EXPECT_FLOAT_EQ(layer.mMaxRotVelocityNotVibr, 20);
    EXPECT_FLOAT_EQ(layer.mMinRotVelocityVibr, 3);
    EXPECT_FLOAT_EQ(layer.mMaxRotVelocityVibr, 7);
    EXPECT_TRUE(s._UseMinMaxRot);
    EXPECT_FLOAT_EQ(s._MinRotVelocity, 3) << "swinging uses the oscillation speeds";
    EXPECT_FLOAT_EQ(s._MaxRotVelocity, 7);
    // Each swing limit becomes a range reaching ten percent further out: -45 gives -49.5 to -45,
    // and 60 gives 60 to 66.
    EXPECT_FLOAT_EQ(s._MinMinRotAngle, -49.5f);
    EXPECT_FLOAT_EQ(s._MinMaxRotAngle, -45);
    EXPECT_FLOAT_EQ(s._MaxMinRotAngle, 60);
    EXPECT_FLOAT_EQ(s._MaxMaxRotAngle, 66);

    // Starts from the defaults, so equality means the scaling was undone to the exact whole
    // numbers.
    TSnowLayerParams back;
    back.LoadFromLayer(&layer, false);
    EXPECT_TRUE(back.EqualsParams(&p));

    TSnowLayerParams spinning = p;
    spinning.VibrEnabled = false;
    spinning.ApplyToLayer(&layer, false);
    EXPECT_FLOAT_EQ(layer.Settings._MinRotVelocity, 8) << "spinning uses revolutions x 4";
    EXPECT_FLOAT_EQ(layer.Settings._MaxRotVelocity, 20);

    // Unlike Assign, loading from null keeps the values already held instead of resetting them.
    back.LoadFromLayer(nullptr, false);
    EXPECT_TRUE(back.EqualsParams(&p)) << "no layer changes nothing";
}

// The factor must be applied in both directions: 100 becomes 300 on the layer, and 300 reads back
// as 100. If the flag differed between the two calls, the count would be off by a factor of three.
TEST(SnowParams, TheSpecialPictureTriplesTheCount) {
    TSnowLayerParams p;
    TLayerSnow layer;
    p.ApplyToLayer(&layer, true);
    EXPECT_EQ(layer.Settings._NumParticles, 300);
    TSnowLayerParams back;
    // Moved off the default, since otherwise a load that skipped Count would still show 100.
    back.Count = 1;
    back.LoadFromLayer(&layer, true);
    EXPECT_EQ(back.Count, 100);

    struct Case {
        const char *path;
        bool special;
    };
    // The match ignores case and takes either slash, but it needs both the Category 4 folder and
    // the whole file name: 7.png in the right folder, 27.png in another folder and a bare 27.png
    // are all refused.
    const Case cases[] = {
        {"/usr/share/kalvaris/resources/Resources/SnowEffects/Category 4/27.png", true},
        {"C:\\Program\\Resources\\SnowEffects\\CATEGORY 4\\27.PNG", true},
        {"/x/SnowEffects/Category 4/7.png", false},
        {"/x/SnowEffects/Category 3/27.png", false},
        {"27.png", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSpecialSnowPicture(c.path), c.special) << c.path;
}

TEST_F(SnowFiles, TemplateRoundTripAndDefaults) {
    TSnowLayerPreset preset;
    preset.TextureName = "5.png";
    preset.LayerParams = oddValues();
    ASSERT_TRUE(preset.SaveToFile(path("Blizzard.stf")));

    TSnowLayerPreset read;
    read.LoadFromFile(path("Blizzard.stf"));
    EXPECT_EQ(read.TextureName, "5.png");
    EXPECT_EQ(read.LayerParams.Name, "Метель");
    EXPECT_TRUE(read.LayerParams.EqualsParams(&preset.LayerParams));

    // The object still holds the values of the previous load, so this shows that a failed load
    // puts back the defaults and does not leave old data behind.
    read.LoadFromFile(path("missing.stf"));
    EXPECT_EQ(read.TextureName, "1.png");
    const TSnowLayerParams defaults;
    EXPECT_TRUE(read.LayerParams.EqualsParams(&defaults));

    touch("broken.stf");
    // Set to something other than the default, so that 1.png afterwards proves the load reset it.
    read.TextureName = "9.png";
    read.LoadFromFile(path("broken.stf"));
    EXPECT_EQ(read.TextureName, "1.png");

    // Keys are read ignoring case; a bad value keeps the default.
    TProjectFile file;
    TElementDocXML *root = file.SimploXML().CreateRoot("SnowPreset");
    file.WriteString(root, "texture", "3.png");
    TElementDocXML *params = file.AddElementXML("params", root);
    file.WriteString(params, "COUNT", "250");
    file.WriteString(params, "Size", "big");
    // A value of -1 counts as true. VibrEnabled is off by default, so the true expected below has
    // to come from this entry.
    file.WriteString(params, "vibren", "-1");
    // The tree is built in memory first. Naming, opening, flushing and closing then put it on
    // disk, and this has to be finished before the load below.
    file.SetFileName(path("hand.stf"));
    file.OpenFile(false);
    file.FlushXML();
    file.CloseFile();
    read.LoadFromFile(path("hand.stf"));
    EXPECT_EQ(read.TextureName, "3.png");
    EXPECT_EQ(read.LayerParams.Count, 250);
    EXPECT_EQ(read.LayerParams.Size, 50);
    EXPECT_TRUE(read.LayerParams.VibrEnabled);

    // Saving a template reports failure when its folder does not exist.
    EXPECT_FALSE(preset.SaveToFile(path("no/such/folder/x.stf")));
}

// Writes one element per name and marks it with a Count of 200 plus the last digit of the name, so
// Preset4 carries 204 and a test can tell which elements were loaded. Names must therefore end in
// a digit.
void writeParamsFile(const std::string &fileName, const std::vector<std::string> &elements) {
    TProjectFile file;
    TElementDocXML *root = file.SimploXML().CreateRoot("ParamsPresets");
    for (const std::string &name : elements)
        file.WriteInteger(file.AddElementXML(name, root), "Count", 200 + int(name.back() - '0'));
    file.SetFileName(fileName);
    file.OpenFile(false);
    file.FlushXML();
    file.CloseFile();
}

// Elements are looked up as Preset1, Preset2 and so on until one is absent. Preset3 is absent
// here, so Preset4 is not reached, and a file that does not exist gives an empty list.
TEST_F(SnowFiles, ParamsFileEndsAtTheFirstMissingNumber) {
    writeParamsFile(path("Params.data"), {"Preset1", "Preset2", "Preset4"});
    const auto presets = LoadSnowParamsFile(path("Params.data"));
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0]->Count, 201);
    EXPECT_EQ(presets[1]->Count, 202);
    EXPECT_TRUE(LoadSnowParamsFile(path("missing.data")).empty());
}

// Lays out a shipped category with pictures 1 to 3, a stray picture 5 and two presets with Counts
// 201 and 202. The user's folder is named but not created here, so a new group starts with the
// shipped presets.
class SnowGroupTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // Both folder names end in a slash because file names are appended to them directly.
        shipped = path("shipped") + "/";
        user = path("user/Category 1") + "/";
        std::filesystem::create_directories(shipped);
        for (int i = 1; i <= 3; ++i) {
            // Widths of 20, 40 and 60 at a height of 20 give the proportions 1:1, 2:1 and 3:1 that
            // the preview checks rely on.
            QImage picture(20 * i, 20, QImage::Format_ARGB32);
            picture.fill(Qt::white);
            ASSERT_TRUE(picture.save(QString::fromStdString(shipped + std::to_string(i) + ".png")));
        }
        // There is no 4.png, so numbering stops before this picture. Only its name matters, and
        // its pixels are left unset.
        QImage gap(8, 8, QImage::Format_ARGB32);
        ASSERT_TRUE(gap.save(QString::fromStdString(shipped + "5.png")));
        writeParamsFile(shipped + "Params.data", {"Preset1", "Preset2"});
    }
    std::string shipped, user;
};

TEST_F(SnowGroupTest, PicturesAndShippedPresetsUntilTheUserSavesHisOwn) {
    TSnowGroup group(shipped, user);
    ASSERT_EQ(group.TextureFiles.size(), 3u) << "numbered without gaps";
    EXPECT_EQ(group.TextureFiles[2], shipped + "3.png");
    ASSERT_EQ(group.TexturePreviews.size(), 3u);
    EXPECT_EQ(group.TexturePreviews[0].size(), QSize(290, 28));
    // Pictures are scaled to the preview's height of 28, a factor of 1.4 here: the first becomes
    // 28 wide, leaving x = 40 transparent, and the third becomes 84 wide, so x = 80 is still
    // covered.
    EXPECT_GT(qAlpha(group.TexturePreviews[0].pixel(2, 14)), 200) << "drawn at the left";
    EXPECT_EQ(qAlpha(group.TexturePreviews[0].pixel(40, 14)), 0) << "square: 28 wide";
    EXPECT_GT(qAlpha(group.TexturePreviews[2].pixel(80, 14)), 200) << "3:1 is 84 wide";
    ASSERT_EQ(group.ParamsPresets.size(), 2u);

    // Taken before any edit, to be compared after the save.
    const auto shippedTime = std::filesystem::last_write_time(shipped + "Params.data");
    const auto shippedSize = std::filesystem::file_size(shipped + "Params.data");

    TSnowLayerParams mine;
    mine.Name = "Mine";
    mine.Count = 321;
    group.AddLayerParams(&mine);
    mine.Count = 322;
    mine.Name = "MINE";
    group.AddLayerParams(&mine);
    ASSERT_EQ(group.ParamsPresets.size(), 3u) << "a name in another case replaces";
    EXPECT_EQ(group.ParamsPresets[2]->Count, 322);
    // Returns the index, ignoring case: 2 is the entry after the two shipped presets.
    EXPECT_EQ(group.IsFoundParams("mine"), 2);
    EXPECT_EQ(group.IsFoundParams("none"), -1);
    ASSERT_TRUE(group.SaveParamsPresets());
    EXPECT_EQ(std::filesystem::file_size(shipped + "Params.data"), shippedSize);
    EXPECT_EQ(std::filesystem::last_write_time(shipped + "Params.data"), shippedTime)
        << "the shipped file is never written";

    // The user's file wins, even once it is empty.
    while (!group.ParamsPresets.empty())
        group.DelLayerParams(group.ParamsPresets.front().get());
    ASSERT_TRUE(group.SaveParamsPresets());
    // A fresh group has to read from disk. If the user's empty file did not count, the two shipped
    // presets would come back here.
    TSnowGroup again(shipped, user);
    EXPECT_TRUE(again.ParamsPresets.empty());

    TSnowGroup missing(path("nowhere") + "/", user);
    EXPECT_TRUE(missing.TextureFiles.empty());
    EXPECT_TRUE(missing.ParamsPresets.empty());
}

// The search compares the values on the layer, not a name, and returns the index in the list. The
// added preset follows the two shipped ones, hence 2.
TEST_F(SnowGroupTest, APresetIsFoundForALayerWithItsValues) {
    TSnowGroup group(shipped, user);
    TSnowLayerParams wanted = oddValues();
    group.AddLayerParams(&wanted);
    TLayerSnow layer;
    wanted.ApplyToLayer(&layer, false);
    EXPECT_EQ(group.FindParamsForLayer(&layer), 2);
    TSnowLayerParams other;
    // Only Count is moved off the defaults, to a value that none of the group's presets has (201,
    // 202 and 100).
    other.Count = 650;
    other.ApplyToLayer(&layer, false);
    EXPECT_EQ(group.FindParamsForLayer(&layer), -1);
    EXPECT_EQ(group.FindParamsForLayer(nullptr), -1);
}

TEST_F(SnowGroupTest, UnwritableUserFolderSavesNothing) {
    // A plain file stands where the user's folder would need a parent directory, so the folder
    // cannot be created and the save has to return false.
    touch("blocker");
    TSnowGroup group(shipped, path("blocker") + "/Category 1/");
    TSnowLayerParams p;
    group.AddLayerParams(&p);
    EXPECT_FALSE(group.SaveParamsPresets());
}

TEST(SnowRules, PairRuleLetsTheEditWithoutFocusWin) {
    struct Case {
        int lower, upper;
        bool lowerFocused;
        int wantLower, wantUpper;
    };
    // A pair in the right order passes unchanged. For a crossed pair such as 30 and 20, the value
    // of the edit without focus is copied to the other: the upper 20 if the lower edit has focus,
    // otherwise the lower 30.
    const Case cases[] = {
        {10, 20, false, 10, 20}, {30, 20, false, 30, 30}, {30, 20, true, 20, 20},
        {10, 20, true, 10, 20},  {-5, -9, true, -9, -9},
    };
    for (const Case &c : cases) {
        const auto [lo, hi] = ReadSnowPair(c.lower, c.upper, c.lowerFocused);
        EXPECT_EQ(lo, c.wantLower) << c.lower << " " << c.upper << " " << c.lowerFocused;
        EXPECT_EQ(hi, c.wantUpper) << c.lower << " " << c.upper << " " << c.lowerFocused;
    }
}

TEST(SnowRules, ActualPresetFollowsTheCategoryAndTheListShown) {
    struct Case {
        int category, picture;
        bool fromCategory;
        int count, want;
    };
    // Categories 0 to 2 give one fixed index (7, 3, 3), and only when fromCategory is set;
    // category 3 goes by the picture. An index must be below the count: 4 is accepted in a list of
    // 5, while 7 in a list of 7 gives -1.
    const Case cases[] = {
        {0, 3, true, 32, 7},
        {0, 3, false, 32, -1},
        {1, 0, true, 32, 3},
        {2, 5, true, 32, 3},
        {2, 5, false, 32, -1},
        {3, 0, false, 32, 0},
        {3, 2, false, 32, 4},
        {3, 4, true, 32, 8},
        {3, 5, false, 32, 23},
        {3, 9, false, 32, 12},
        {3, 10, false, 32, 30},
        {3, 15, false, 32, 19},
        {3, 24, false, 32, 19},
        {3, 25, false, 32, 18},
        {3, 26, false, 32, 31},
        {3, 27, false, 32, -1},
        {3, -1, false, 32, -1},
        // A user's short list: indexes past it select nothing new.
        {3, 26, false, 10, -1},
        {3, 1, false, 5, 4},
        {0, 0, true, 7, -1},
        {3, 0, false, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SelectActualPresetIndex(c.category, c.picture, c.fromCategory, c.count), c.want)
            << c.category << " " << c.picture << " " << c.count;
}

TEST(SnowRules, ChancesAlwaysAddUpToAHundred) {
    struct Case {
        std::array<int, 3> before;
        int changed;
        std::array<int, 3> after;
    };
    // After a change to the first or second share, the third takes the remainder: 40 and 33 leave
    // 27. After a change to the third, the first takes it: 33 and 10 leave 57. If nothing is left,
    // that share drops to 0 and the changed one is cut, so 80 beside 33 becomes 67.
    const Case cases[] = {
        {{80, 33, 34}, 0, {67, 33, 0}},  {{40, 33, 34}, 0, {40, 33, 27}},
        {{33, 90, 34}, 1, {33, 67, 0}},  {{33, 33, 10}, 2, {57, 33, 10}},
        {{33, 33, 100}, 2, {0, 33, 67}}, {{0, 0, 0}, 0, {0, 0, 100}},
    };
    for (const Case &c : cases) {
        std::array<int, 3> chances = c.before;
        BalanceSnowChances(chances, c.changed);
        EXPECT_EQ(chances, c.after) << c.before[0] << " " << c.before[1] << " " << c.before[2];
        EXPECT_EQ(chances[0] + chances[1] + chances[2], 100);
    }
}

TEST(SnowRules, PictureSquares) {
    struct Case {
        int w, h, squares;
    };
    // The result is width over height rounded up and capped at 3, so 65 by 64 already counts as 2
    // and 400 by 64 stays at 3. A zero side gives 0.
    const Case cases[] = {{64, 64, 1},  {128, 64, 2}, {129, 64, 3}, {192, 64, 3},
                          {400, 64, 3}, {0, 64, 0},   {64, 0, 0},   {65, 64, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(SnowPictureSquares(c.w, c.h), c.squares) << c.w << "x" << c.h;
}

TEST_F(SnowFiles, TemplateNamesRefuseBadAndExistingNames) {
    touch("Taken.stf");
    const std::string where = folder.string() + "/";
    for (const char *bad : {"", " ", ".", "..", "a/b", "a\\b", "q?"})
        EXPECT_FALSE(SnowTemplateNameError(bad, where).empty()) << bad;
    // The name is given without its extension, yet it collides with Taken.stf; an empty message
    // means the name is accepted.
    EXPECT_FALSE(SnowTemplateNameError("Taken", where).empty());
    EXPECT_TRUE(SnowTemplateNameError("Fresh", where).empty());
}

} // namespace

namespace {

// The shipped categories hold what the panel's fixed preset choices point at.
TEST(ShippedSnowEffects, CategoriesHoldTheirPicturesPresetsAndTemplates) {
    const std::string source =
        (std::filesystem::path(KALVARIS_TEST_DATA_DIR) / "../..").lexically_normal().string();
    const std::string folder = SnowEffectsFolder(source + "/resources/Resources/");
    struct Case {
        int pictures, presets;
    };
    // Expected picture and preset counts, indexed by category number, so a new category needs a
    // row here too.
    const Case cases[] = {{6, 10}, {5, 6}, {4, 5}, {27, 32}};
    for (int category = 0; category < kSnowCategoryCount; ++category) {
        // The user folder passed here is one that should not exist, so the presets counted are the
        // shipped ones.
        const TSnowGroup group(folder + SnowCategoryFolderName(category) + "/",
                               folder + "no-user-folder/");
        EXPECT_EQ(int(group.TextureFiles.size()), cases[category].pictures) << category;
        EXPECT_EQ(int(group.ParamsPresets.size()), cases[category].presets) << category;
        for (int picture = 0; picture < cases[category].pictures; ++picture) {
            const int preset =
                SelectActualPresetIndex(category, picture, true, cases[category].presets);
            EXPECT_LT(preset, cases[category].presets);
            // A choice past the end of the list comes back as -1, so this lower bound is the check
            // that catches a list too short for the fixed choices.
            EXPECT_GE(preset, category == 3 && picture > 26 ? -1 : 0) << category << " " << picture;
        }
        for (const auto &entry : std::filesystem::directory_iterator(group.MainFolder)) {
            if (entry.path().extension() != ".stf")
                continue;
            TSnowLayerPreset preset;
            preset.LoadFromFile(entry.path().string());
            // A template stores just the name of its picture, which is looked up in the template's
            // own category folder.
            EXPECT_TRUE(std::filesystem::exists(group.MainFolder + preset.TextureName))
                << entry.path();
            // A copy, because replace_extension changes the path in place. Each template needs a
            // .jpg of the same name beside it.
            std::filesystem::path preview = entry.path();
            EXPECT_TRUE(std::filesystem::exists(preview.replace_extension(".jpg"))) << preview;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "Category 1/Default.jpg"));
    // Ties the path rule to the real file: if the picture were renamed or moved, one of these two
    // checks would fail.
    EXPECT_TRUE(IsSpecialSnowPicture(folder + "Category 4/27.png"));
    EXPECT_TRUE(std::filesystem::exists(folder + "Category 4/27.png"));
}

} // namespace
