/*
 * Checks how slide-show settings travel to and from a project's XML: the key order and defaults
 * the saver writes, the ranges the loader enforces, media paths on export, copying, and the
 * transition background passed to a slide container. The tests that save or load share one
 * in-memory document, where a single Settings element takes what is written and is then read back.
 */
#include "tests/project/MediaFoldersFixture.h"

#include "engine/show/SlideContainer.h"
#include "engine/transitions/SlideAnimation.h"
#include "layers/LayerBackground.h"
#include "core/ProjectFile.h"
#include "project/SlideShowSettings.h"

namespace {

class SlideShowSettings : public MediaFoldersTest {
protected:
    TProjectFile file;
    // Has to stay below file, because members are initialised in declaration order and this
    // initialiser already calls into it. The inner call, with a null parent, makes Root; the outer
    // one hangs Settings under it.
    TElementDocXML *settings = file.AddElementXML("Settings", file.AddElementXML("Root", nullptr));
};

std::vector<std::string> childNames(const TElementDocXML *element) {
    std::vector<std::string> names;
    for (const TElementDocXML *child : element->Elements())
        names.push_back(child->Name);
    return names;
}

TEST_F(SlideShowSettings, WritesKeysInOrderWithDefaults) {
    TSlideShowSettings defaults;
    SaveSlideShowSettings(&file, settings, &defaults, nullptr, nullptr, false);
    EXPECT_EQ(childNames(settings),
              (std::vector<std::string>{"SaveFirstSlide", "SaveLastSlide", "DefAnimMode",
                                        "DefSecondKey", "DefTime", "DefAnimTime", "WatermarkData",
                                        "BackgroundData", "BgDataTrans"}));
    // The list ends at WatermarkData, so the two background entries after it are checked by name
    // only.
    const std::vector<std::string> values = {"0", "0", "0", "80", "7", "2", ""};
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(settings->Element(static_cast<int>(i))->Text, values[i]) << i;
    const TElementDocXML *transition = file.GetElementXML("BgDataTrans", settings);
    EXPECT_EQ(childNames(transition),
              (std::vector<std::string>{"BgDataTransEnabled", "BackgroundData"}));
}

TEST_F(SlideShowSettings, MissingKeysGiveDefaultsAndValuesAreKeptInRange) {
    // Two rules for bad values: a second key frame outside 0 to 100 is moved to the nearer end, so
    // -5 gives 0 and 250 gives 100, while a mode that is out of range is replaced by em_Linear.
    const struct {
        const char *key, *text;
        int secondKey, mode;
    } cases[] = {
        {nullptr, nullptr, 80, em_Linear},    {"DefSecondKey", "40", 40, em_Linear},
        {"DefSecondKey", "-5", 0, em_Linear}, {"DefSecondKey", "250", 100, em_Linear},
        {"DefAnimMode", "3", 80, 3},          {"DefAnimMode", "9999", 80, em_Linear},
        {"DefAnimMode", "-1", 80, em_Linear},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(empty)");
        // Without this the key written by the previous case would still be there and spoil the
        // next one.
        settings->Clear();
        if (c.key)
            file.WriteString(settings, c.key, c.text);
        TSlideShowSettings loaded;
        // Preset to something other than the default, so that the 7 expected below proves the
        // loader assigns a missing value and does not merely leave the field alone.
        loaded.DefaultTimeLength = 1;
        LoadSlideShowSettings(&file, settings, &loaded, false, base(""));
        EXPECT_EQ(loaded.DefaultSecondKeyFrame, c.secondKey);
        EXPECT_EQ(loaded.DefaultAnimationMode, c.mode);
        EXPECT_FLOAT_EQ(loaded.DefaultTimeLength, 7);
        EXPECT_FLOAT_EQ(loaded.DefaultAnimationLength, 2);
        EXPECT_FALSE(loaded.BackgroundDataTransEnabled);
    }
}

TEST_F(SlideShowSettings, ExportedBackgroundTextureIsFoundBesideTheMovedProject) {
    const std::string texture = make(user("Textures/wood.jpg"));
    TSlideShowSettings saved;
    saved.SaveLastSlide = true;
    saved.DefaultTimeLength = 4.5f;
    saved.DefaultBackgroundData.BackgroundType = btTexture;
    saved.DefaultBackgroundData.TextureFile = texture;
    saved.BackgroundDataTransEnabled = true;
    saved.DefaultBackgroundDataTrans.BackgroundType = btColor;
    saved.DefaultBackgroundDataTrans.SingleColor = 0xFF;
    TMediaList sources, names;
    SaveSlideShowSettings(&file, settings, &saved, &names, &sources, true);
    EXPECT_EQ(sources, TMediaList{texture});
    EXPECT_EQ(names, TMediaList{"Images/wood.jpg"});

    // The second file appears only after saving, and the first is not removed. The load therefore
    // has to settle on Images/wood.jpg beside the project, even though the picture at the saved
    // place can still be found.
    const std::string moved = make(base("Images/wood.jpg"));
    TSlideShowSettings loaded;
    LoadSlideShowSettings(&file, settings, &loaded, false, base(""));
    EXPECT_TRUE(loaded.SaveLastSlide);
    EXPECT_FALSE(loaded.SaveFirstSlide);
    EXPECT_FLOAT_EQ(loaded.DefaultTimeLength, 4.5f);
    EXPECT_EQ(loaded.DefaultBackgroundData.BackgroundType, btTexture);
    EXPECT_EQ(loaded.DefaultBackgroundData.TextureFile, moved);
    EXPECT_TRUE(loaded.BackgroundDataTransEnabled);
    EXPECT_EQ(loaded.DefaultBackgroundDataTrans.SingleColor, 0xFF);
}

TEST_F(SlideShowSettings, AssignOfNothingGivesDefaults) {
    TSlideShowSettings changed;
    changed.DefaultSecondKeyFrame = 10;
    changed.WatermarkData = "logo";
    TSlideShowSettings copy;
    copy.Assign(&changed);
    EXPECT_EQ(copy.DefaultSecondKeyFrame, 10);
    EXPECT_EQ(copy.WatermarkData, "logo");
    // Null is a valid argument and means a reset: 10 goes back to 80 and the watermark is emptied.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.DefaultSecondKeyFrame, 80);
    EXPECT_TRUE(copy.WatermarkData.empty());
}

TEST_F(SlideShowSettings, TransitionBackgroundOfBlackIsKeptButNotDrawn) {
    // Colour 0 counts as nothing to draw only for btColor: the layer is made but stays unused. The
    // gradient case has colour 0 as well and is used, so the type must be tested before the
    // colour.
    const struct {
        bool enabled;
        TBackgroundType type;
        int32_t color;
        bool use, hasLayer;
    } cases[] = {
        {false, btColor, 0xFF, false, false},
        {true, btColor, 0, false, true},
        {true, btColor, 0xFF, true, true},
        {true, btGradient, 0, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << int(c.type) << " " << c.color);
        // A new container for each case, since a layer made by an earlier case would stay and
        // falsify hasLayer.
        TSlideContainer container;
        TSlidesAnimation *renderer = container.mSlideAnimation[0]->slidesAnimation();
        ASSERT_NE(renderer, nullptr);
        TSlideShowSettings s;
        s.BackgroundDataTransEnabled = c.enabled;
        s.DefaultBackgroundDataTrans.BackgroundType = c.type;
        s.DefaultBackgroundDataTrans.SingleColor = c.color;
        ApplyTransitionBackground(&container, &s);
        EXPECT_EQ(renderer->mBackgroundUse, c.use);
        EXPECT_EQ(renderer->backgroundLayer() != nullptr, c.hasLayer);

        // Switched off again, the layer keeps the data but is not used.
        s.BackgroundDataTransEnabled = false;
        ApplyTransitionBackground(&container, &s);
        EXPECT_FALSE(renderer->mBackgroundUse);
        EXPECT_EQ(renderer->backgroundLayer() != nullptr, c.hasLayer);
    }
}

} // namespace
