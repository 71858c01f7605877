// The hidden save commands of the glow and animated-text dialogs: names that are no file name,
// existing names and folders that cannot be written are refused before anything is written.

#include "layers/AnimTextPreset.h"
#include "platform/imaging/Imaging.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/glow/GlowRules.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using HiddenSaveTest = ScratchFolderTest;

// A frame of one flat colour, 8 x 6 pixels, so any of its pixels can stand for the whole in a
// check.
TBitmap32 smallFrame() {
    TBitmap32 frame;
    frame.SetSize(8, 6);
    frame.Clear(Color32(200, 30, 30));
    return frame;
}

TEST_F(HiddenSaveTest, RefusedNamesAndFolders) {
    const std::string folder = path("");
    // The one file in the folder. It makes the name Taken exist and is also the single entry
    // counted at the end.
    touch("Taken.animtext");
    const struct {
        std::string folder, name;
    } refused[] = {
        {folder, ""},    {folder, "."},     {folder, ".."},     {folder, "a/b"},
        {folder, "   "}, {folder, "Taken"}, {"/proc/", "Fine"}, {folder + "missing/", "Fine"}};
    // The last two cases have a good name but a bad folder. /proc takes no new files, even from
    // root, and the other folder does not exist.
    for (const auto &c : refused)
        EXPECT_FALSE(glow::TemplateSaveError(c.folder, c.name, ".animtext").empty())
            << c.folder << " " << c.name;
    // An empty string means that the name may be used.
    EXPECT_EQ(glow::TemplateSaveError(folder, "Fine", ".animtext"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1)
        << "the probe leaves nothing behind";
}

// One save writes three files with the same base name, the preset, a PNG picture and a preview.
// The preview is a GIF in spite of its suffix, so it is recognised by its content.
TEST_F(HiddenSaveTest, AnimationPresetWritesPresetPictureAndPreview) {
    const std::string folder = path("");
    TAnimTextPreset preset;
    preset.NumSymbols = 3;
    bool written = false;
    const std::string file = SaveAnimTextPreset(folder, "Wave", preset, smallFrame(), written);
    ASSERT_TRUE(written) << file;
    TAnimTextPreset back;
    ASSERT_TRUE(back.LoadFromFile(file));
    EXPECT_EQ(back.NumSymbols, 3);
    EXPECT_TRUE(std::filesystem::exists(path("Wave.png")));
    const auto info = platform::imaging::probeFile(path("Wave.preview"));
    EXPECT_EQ(info.format, platform::imaging::ImageFormat::Gif);
    EXPECT_EQ(info.width, 8);

    // The second save uses the same arguments, so only the existing name can be the reason for its
    // refusal.
    const std::string again = SaveAnimTextPreset(folder, "Wave", preset, smallFrame(), written);
    EXPECT_FALSE(written) << "an existing name is never overwritten";
    EXPECT_FALSE(again.empty());
}

TEST_F(HiddenSaveTest, GifFramesKeepTheirColourAndCount) {
    TBitmap32 second = smallFrame();
    second.Clear(Color32(20, 20, 240));
    // The two frames differ clearly in colour, so they cannot be taken for a repeat of one
    // another.
    const auto bytes = platform::imaging::encodeGif({smallFrame(), second}, 200);
    const auto info = platform::imaging::probeMemory(bytes, "a.gif");
    EXPECT_EQ(info.frameCount, 2);
    const auto first = platform::imaging::decodeMemory(bytes, "a.gif");
    const TColor32 pixel = first.bitmap.ScanLine(2)[3];
    // GIF stores colours through a palette of at most 256 entries, so the value may shift a
    // little.
    EXPECT_NEAR(RedComponent(pixel), 200, 30);
    EXPECT_NEAR(BlueComponent(pixel), 30, 30);
    // An animation without frames is an error and not an empty file.
    EXPECT_THROW(platform::imaging::encodeGif({}, 100), std::runtime_error);
}

} // namespace
