/*
 * Checks the particle preset lists and what their items do to a layer. The fixture gives each test
 * its own folder tree, in which a list saves under its AppFolder and loads from there or, when
 * nothing has been saved there, from its ProgramFolder. Some tests write Params.data by hand
 * through TProjectFile to get counts, orders and gaps that SaveParams would not produce. The last
 * tests need no files: they apply presets to a layer, read its properties and turn the layer back
 * into a preset.
 */
#include "layers/ParticlesPresets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/ProjectFile.h"

namespace {

namespace fs = std::filesystem;

class ParticlePresets : public ::testing::Test {
protected:
    // The folder name holds the line of the running test, which differs for each test here, so
    // they don't share files. It is emptied first because an interrupted run may have left its
    // files behind.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("particle-presets-" +
                  std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a file that
        // can't be deleted does not fail a finished test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // A template because layer presets and colour presets are kept in different list types that
    // both have these two folder members. The closing slash is added here, as a joined path has
    // none.
    template <typename List>
    void pointAt(List &list, const std::string &app, const std::string &program) {
        list.AppFolder = (folder / app).string() + "/";
        list.ProgramFolder = (folder / program).string() + "/";
    }
    fs::path folder;
};

TEST_F(ParticlePresets, ListsRoundTripThroughTheirFiles) {
    TGroupPresets saved;
    pointAt(saved, "app", "program");
    TFireLayerParams a, b;
    a.Name = "Fire";
    a.ParticlesNum = 512;
    a.Options = poDirectionOut;
    a.Properties[lpVelocityMax] = 0.75f;
    b.Name = "Glow";
    b.SpeedDispersion = 20;
    saved.AddParams(&a);
    saved.AddParams(&b);
    ASSERT_EQ(saved.SaveParams(), "");
    EXPECT_TRUE(fs::exists(folder / "app/Resources/Particles/Textures/Params.data"));

    // A second list with the same folders, so what it holds can only have come from the file.
    TGroupPresets loaded;
    pointAt(loaded, "app", "program");
    ASSERT_EQ(loaded.LoadParams(), "");
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetParams(0)->Name, "Fire");
    EXPECT_TRUE(loaded.GetParams(0)->EqualsParams(&a, true));
    EXPECT_EQ(loaded.GetParams(1)->Name, "Glow");
    EXPECT_TRUE(loaded.GetParams(1)->EqualsParams(&b, true));
    // Index 2 is one past the end of two items and gives null.
    EXPECT_EQ(loaded.GetParams(2), nullptr);

    // Colour presets are saved under the same app folder, again read by a fresh list.
    TGroupColorsPresets colours;
    pointAt(colours, "app", "program");
    TFireColorsParams ice;
    ice.Name = "Ice";
    ice.ColorMinBlue = 0.9f;
    colours.AddParams(&ice);
    ASSERT_EQ(colours.SaveParams(), "");
    TGroupColorsPresets colours2;
    pointAt(colours2, "app", "program");
    ASSERT_EQ(colours2.LoadParams(), "");
    ASSERT_EQ(colours2.GetCount(), 1);
    EXPECT_EQ(colours2.GetParams(0)->Name, "Ice");
    EXPECT_FLOAT_EQ(colours2.GetParams(0)->ColorMinBlue, 0.9f);
}

TEST_F(ParticlePresets, UserListShadowsTheShippedOneAndNamesMatchInAnyCase) {
    TGroupPresets shipped, user;
    // "none" is never created, so these two lists have no second place to read from. Each serves
    // only to write one file.
    pointAt(shipped, "program", "none"); // saving goes to AppFolder: make the shipped list
    pointAt(user, "app", "none");
    TFireLayerParams p;
    p.Name = "Shipped";
    shipped.AddParams(&p);
    // The same object is renamed and added to the other list. The names expected below hold only
    // if AddParams keeps a copy rather than the pointer.
    p.Name = "Mine";
    user.AddParams(&p);
    ASSERT_EQ(shipped.SaveParams(), "");
    TGroupPresets list;
    pointAt(list, "app", "program");
    ASSERT_EQ(list.LoadParams(), "");
    ASSERT_EQ(list.GetCount(), 1); // no user list yet: the shipped one
    EXPECT_EQ(list.GetParams(0)->Name, "Shipped");
    ASSERT_EQ(user.SaveParams(), "");
    // Loading again replaces the item from before: the count stays 1 and the user's list is not
    // merged with the shipped one.
    ASSERT_EQ(list.LoadParams(), "");
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetParams(0)->Name, "Mine");

    TFireLayerParams other;
    // Adding a name that differs only in case updates the item already there: the values are taken
    // over, the stored spelling "Mine" stays.
    other.Name = "MINE";
    other.ParticlesNum = 77;
    list.AddParams(&other);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetParams(0)->Name, "Mine");
    EXPECT_EQ(list.GetParams(0)->ParticlesNum, 77);
}

TEST_F(ParticlePresets, BrokenOrShortFilesGiveErrorsOrClearedItemsNeverACrash) {
    const fs::path file = folder / "app/Resources/Particles/Textures/Params.data";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "not a container";
    TGroupPresets list;
    pointAt(list, "app", "program");
    // The error text has to name the file, and the list stays empty.
    EXPECT_NE(list.LoadParams().find("Params.data"), std::string::npos);
    EXPECT_EQ(list.GetCount(), 0);

    // Count claims three items, one is there; a preset claims 500 values and a huge count.
    TProjectFile out;
    // Writes over the broken file, and the same list object then loads it, so a failed load must
    // not spoil the next one.
    out.SetFileName(file.string());
    out.OpenFile(false);
    TElementDocXML *root = out.AddElementXML("ParticlesPresets", nullptr);
    out.WriteInteger(root, "Count", 3);
    TElementDocXML *first = out.AddElementXML("Preset0", root);
    out.WriteString(first, "Name", "Big");
    out.WriteInteger(first, "Num", 10000000);
    out.WriteInteger(first, "Count", 500);
    out.FlushXML();
    out.CloseFile();
    // None of these wrong numbers counts as an error. The particle count is cut to MaxSlots, the
    // property array keeps its lpNum entries, and a claimed item without an element becomes a
    // cleared one with no name and 300 particles.
    ASSERT_EQ(list.LoadParams(), "");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetParams(0)->ParticlesNum, TLayerParticles::MaxSlots);
    EXPECT_EQ(list.GetParams(0)->Properties.size(), size_t(lpNum));
    EXPECT_EQ(list.GetParams(2)->Name, "");
    EXPECT_EQ(list.GetParams(2)->ParticlesNum, 300);
}

// A long list read in one pass over the file: each item is the preset of its own number wherever
// it stands in the file, a missing number gives a cleared item, and names that only look alike
// ("Preset007") are not taken for it.
TEST_F(ParticlePresets, LongListReadsEachPresetByItsNumberWhateverTheOrder) {
    constexpr int Count = 30000, Gap = 7;
    const fs::path file = folder / "app/Resources/Particles/Textures/Params.data";
    fs::create_directories(file.parent_path());
    TProjectFile out;
    out.SetFileName(file.string());
    out.OpenFile(false);
    TElementDocXML *root = out.AddElementXML("ParticlesPresets", nullptr);
    // Read as a number, "007" would be 7, exactly the preset left out below. Taking it would put
    // "decoy" where a cleared item is expected.
    out.WriteString(out.AddElementXML("Preset007", root), "Name", "decoy");
    // Written from the highest number down, so a reader that goes by position instead of by number
    // gets nearly every item wrong.
    for (int i = Count - 1; i >= 0; --i) {
        if (i == Gap)
            continue;
        const std::string number = std::to_string(i);
        TElementDocXML *preset = out.AddElementXML("Preset" + number, root);
        out.WriteString(preset, "Name", "p" + number);
        // Runs from 1 to 100, for example 46 for preset 12345. It never reaches 300, the count of
        // a cleared item, so a preset that was not read can't pass for one that was.
        out.WriteInteger(preset, "Num", 1 + i % 100);
    }
    out.WriteInteger(root, "Count", Count); // after the presets: the count is looked up by name
    out.FlushXML();
    out.CloseFile();

    TGroupPresets list;
    pointAt(list, "app", "program");
    ASSERT_EQ(list.LoadParams(), "");
    ASSERT_EQ(list.GetCount(), Count);
    int wrong = 0;
    for (int i = 0; i < Count; ++i) {
        const TFireLayerParams *item = list.GetParams(i);
        const bool ok = i == Gap ? item->Name.empty() && item->ParticlesNum == 300
                                 : item->Name == std::string("p").append(std::to_string(i)) &&
                                       item->ParticlesNum == 1 + i % 100;
        // Counts every wrong item but describes only the first three, which keeps a total failure
        // from printing thousands of lines.
        if (!ok && ++wrong <= 3)
            ADD_FAILURE() << "item " << i << " reads \"" << item->Name << "\", "
                          << item->ParticlesNum << " particles";
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ParticlePresetApply, DispersionsShapeTheLayerRangesAndReadBack) {
    const struct {
        int speedDisp, sizeDisp;
        bool useOther;
        float velocityMin, lifeMin, lifeMax, sizeMin;
    } cases[] = {
        {20, 50, true, 0.4f, 0.05f, 0.2f, 0.15f},
        {20, -1, false, 0.4f, 0.05f, 0.2f, 0.3f},
        {-1, -1, true, 0.5f, 0.05f, 0.2f, 0.3f},
    };
    // A dispersion is the percentage by which the minimum lies below the maximum. A speed of 0.5
    // with 20 gives a minimum of 0.5 * 0.8 = 0.4, a size of 0.3 with 50 gives 0.15. With -1 the
    // minimum expected is the maximum itself. The lifetime stays at 0.05 to 0.2 in each row,
    // whatever useOther says.
    for (const auto &c : cases) {
        TFireLayerParams p;
        p.SpeedDispersion = c.speedDisp;
        p.SizeDispersion = c.sizeDisp;
        p.SpeedUseOtherParams = c.useOther;
        p.Properties[lpLifeTimeMin] = 0.05f;
        TZelLayerParticles layer;
        ASSERT_TRUE(p.ApplyToLayer(&layer));
        EXPECT_EQ(layer.EffectUpdate.load(), 1);
        EXPECT_FLOAT_EQ(layer.GetProperty(lpVelocityMin), c.velocityMin);
        EXPECT_FLOAT_EQ(layer.GetProperty(lpLifeTimeMin), c.lifeMin);
        EXPECT_FLOAT_EQ(layer.GetProperty(lpLifeTimeMax), c.lifeMax);
        EXPECT_FLOAT_EQ(layer.GetProperty(lpMinSizeX), c.sizeMin);
        // Read back, -1 dispersions come from the ranges.
        layer.SpeedDispersion = layer.SizeDispersion = -1;
        // With the stored dispersions unset, LoadFromLayer has to work them out again: (0.5 - 0.4)
        // / 0.5 is 20 percent and (0.3 - 0.15) / 0.3 is 50. A preset that had -1 comes back as 0,
        // since its range has no width.
        TFireLayerParams back;
        back.LoadFromLayer(&layer);
        EXPECT_EQ(back.SpeedDispersion, c.speedDisp == -1 ? 0 : c.speedDisp);
        EXPECT_EQ(back.SizeDispersion, c.sizeDisp == -1 ? 0 : c.sizeDisp);
    }
    EXPECT_FALSE(TFireLayerParams().ApplyToLayer(nullptr));
    // A top speed of 0 reads back as no dispersion.
    TZelLayerParticles still;
    // The dispersion is a share of the top speed, so a top speed of 0 is a case of its own.
    still.SetProperty(lpVelocityMax, 0);
    TFireLayerParams back;
    back.LoadFromLayer(&still);
    EXPECT_EQ(back.SpeedDispersion, 0);
}

TEST(ParticlePresetApply, ColoursMatchToTheHundredth) {
    TZelLayerParticles layer;
    TFireColorsParams c;
    c.ColorMinGreen = 0.301f;
    c.ApplyToLayer(&layer);
    EXPECT_FLOAT_EQ(layer.GetProperty(lpColorGMin), 0.301f);
    // 0.309 still matches the applied 0.301, while 0.311 does not. Rounding to the nearest
    // hundredth would fail the first check, because 0.309 would become 0.31.
    c.ColorMinGreen = 0.309f;
    EXPECT_TRUE(c.EqualsParams(&layer));
    c.ColorMinGreen = 0.311f;
    EXPECT_FALSE(c.EqualsParams(&layer));
}

TEST(ParticlePresetApply, WholeLayerPresetWithoutItsTextureAppliesNothing) {
    TFirePreset preset;
    preset.TexturePath = "/nowhere/Sparks.png";
    preset.ParticlesNum = 55;
    TZelLayerParticles layer;
    EXPECT_FALSE(preset.ApplyToLayer(&layer));
    // Still the layer's own 300 and not the preset's 55: the missing texture is noticed before the
    // particle count is written.
    EXPECT_EQ(layer.mParticlesNum, 300);
}

} // namespace
