/*
 * Checks how slider positions, texture file names and other controls turn into picture filters and
 * back. The first tests pin the number conversions with tables. The mapping tests send one set of
 * non-default controls through ControlsToFilters, once also through the saved string, and compare
 * what comes out.
 */
#include "slideeditor/FilterControls.h"

#include "layers/Effects.h"

#include <gtest/gtest.h>

namespace {

// The cases fit two straight pieces that meet at position 128, value 60: position 1 gives 60/128,
// which rounds to 0, and 129 gives 60 + 195/127, about 61.5, so 62. Negative positions mirror
// this, and 300 passes unchanged.
TEST(BrightnessSlider, PositionToValue) {
    const struct {
        int position, value;
    } cases[] = {{0, 0},     {1, 0},       {-1, 0},     {128, 60},  {129, 62},
                 {255, 255}, {-200, -171}, {-128, -60}, {300, 300}, {-256, -256}};
    for (const auto &c : cases)
        EXPECT_EQ(TrackBarToValue(c.position), c.value) << "position " << c.position;
}

// The same bend read backwards: 100 lies 40 above it, 40 * 127/195 is about 26, so the position is
// 154.
TEST(BrightnessSlider, ValueToPosition) {
    const struct {
        int value, position;
    } cases[] = {{0, 0},     {60, 128},   {100, 154}, {-100, -154}, {1, 2},
                 {255, 255}, {-61, -129}, {256, 256}, {-999, -999}};
    for (const auto &c : cases)
        EXPECT_EQ(ValueToTrackBar(c.value), c.position) << "value " << c.value;
}

// The whole name before the extension must be a number: "3a" gives 0 just as "own" does, while a
// minus sign is kept.
TEST(FilterTextures, MaskNumberFromTheFileName) {
    const struct {
        const char *file;
        int number;
    } cases[] = {{"/res/Vignette/2.jpg", 2}, {"5.jpg", 5}, {"/x/12", 12},    {"/x/own.jpg", 0},
                 {"/x/3a.jpg", 0},           {"", 0},      {"/x/-1.jpg", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(MaskNumber(c.file), c.number) << c.file;
}

// Controls that differ from every default, so that a field lost on the way shows.
TFilterControls changedControls() {
    TFilterControls c;
    c.Checked = {true, false, true, true, true, true, false, true, true};
    // A slider position, not the filter's own value: 154 becomes brightness 100.
    c.Brightness = 154;
    c.Contrast = -30;
    c.Saturation = 77;
    c.Hue = -90;
    c.Lightness = 40;
    c.Blur = 35;
    c.OldPhotoPicture = 4;
    c.VignettePicture = 2;
    c.VignetteOpacity = 120;
    c.VignetteSize = 110;
    c.PixelizeBlock = 12;
    c.MosaicCell = 250;
    c.MosaicContour = 3;
    c.MosaicShape = 0;
    return c;
}

TEST(FilterControlsMapping, EveryControlSurvivesTheFilterString) {
    TEffectsManager edited;
    ControlsToFilters(changedControls(), edited);
    // A second manager, so that only what the string carries can come back.
    TEffectsManager reloaded;
    reloaded.LoadFromString(edited.SaveToString());
    EXPECT_EQ(FiltersToControls(reloaded), changedControls());
}

TEST(FilterControlsMapping, ControlsLandInTheFilters) {
    TEffectsManager filters;
    ControlsToFilters(changedControls(), filters);
    const auto &bcs = dynamic_cast<TBCSEffect &>(*filters.GetEffect(fsBrightnessContrast));
    EXPECT_EQ(bcs.Values().Brightness, 100);
    EXPECT_EQ(dynamic_cast<TMosaicEffect &>(*filters.GetEffect(fsMosaic)).LineWidth, 30);
    EXPECT_EQ(dynamic_cast<TVignetteEffect &>(*filters.GetEffect(fsVignette)).MaskFile,
              VignetteMaskFile(2));
    EXPECT_EQ(dynamic_cast<TOldPhotoEffect &>(*filters.GetEffect(fsOldPhoto)).MaskFile,
              OldPhotoMaskFile(4));
    EXPECT_FALSE(filters.GetEffect(fsHueLightness)->Enabled);
    EXPECT_TRUE(filters.GetEffect(fsNegative)->Enabled);
}

// A choice of -1 means that no picture or shape is picked; applying it must leave the earlier one
// in the filters.
TEST(FilterControlsMapping, NothingCheckedKeepsTexturesAndCellShape) {
    TEffectsManager filters;
    ControlsToFilters(changedControls(), filters);
    TFilterControls none = changedControls();
    none.OldPhotoPicture = none.VignettePicture = none.MosaicShape = -1;
    ControlsToFilters(none, filters);
    EXPECT_EQ(FiltersToControls(filters), changedControls());
}

TEST(FilterControlsMapping, ATextureOutsideThePicturesChecksNone) {
    TEffectsManager filters;
    auto &vignette = dynamic_cast<TVignetteEffect &>(*filters.GetEffect(fsVignette));
    vignette.MaskFile = "/somewhere/own.jpg"; // not a number: picture 0
    EXPECT_EQ(FiltersToControls(filters).VignettePicture, 0);
    // A numbered file without a picture of its own reads back as -1, unlike the 0 of a name that
    // is no number.
    vignette.MaskFile = VignetteMaskFile(7);
    EXPECT_EQ(FiltersToControls(filters).VignettePicture, -1);
}

} // namespace
