// Effect templates applied to story-board slides: a slide with two photos is split, a video slide
// is rebuilt plain, "ReplaceTime" gives the template's length, photos keep their own path, and
// slides without photos are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/storyboard/SlideTemplateFile.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "core/ZelUtils.h"
#include "testkit/TestClips.h"
#include "tests/editor/storyboard/StoryBoardFixture.h"
#include "tests/editor/storyboard/StoryBoardTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Applies one template to slides of different content and checks the slides that come out. SetUp
// writes the template, a photo over a rectangle, and selects it, so each test only has to build
// its slides and call ApplyEffect. The tests that pass -1 choose cells with selectCells first, and
// those that pass 0 name the slide directly. Questions and refusals arrive in messages, and answer
// holds the reply given to a question. Two further tests call the helpers that collect a slide's
// photos and look up an effect's caption.
class EffectTemplatesTest : public StoryBoardFixture {
protected:
    void SetUp() override {
        StoryBoardFixture::SetUp();
        if (!storyboard_test::TextureCachesReady())
            GTEST_SKIP() << "no off-screen OpenGL context";
        templateFolder = path("program") + "/Templates/Effects/Category 1/Zoom/";
        fs::create_directories(templateFolder);
        storyboard_test::WritePicture(templateFolder + "Preview.jpg", 40, 30, Qt::gray);
        // The template: a placeholder photo over a rectangle, 9 s long.
        TSlide effect;
        // Differs from the 5 s of a new picture slide, so a slide's length shows whether the
        // template's time was taken over.
        effect.mTimeLength = 9;
        // The rectangle goes in first and becomes layer 0 with the photo at layer 1, which is
        // where the tests look for the rebuilt photo.
        AddRectangleLayer(0, &effect, nullptr);
        auto *photo = dynamic_cast<TZelLayerImage *>(
            AddImageLayer(0, &effect, picture("sample.png", Qt::gray), fpmFit, nullptr, 1));
        ASSERT_TRUE(photo);
        photo->GroupID = 1;
        WriteSlideTemplate(effect, templateFolder + "Template.tmpfs");
        effects->SelectedTemplate = templateFolder + "Template.tmpfs";
    }
    std::string picture(const std::string &name, QColor colour = Qt::red) {
        // A name may contain a folder, as "Holiday/Beach.PNG" does, so the parent is created
        // first.
        fs::create_directories(fs::path(path(name)).parent_path());
        EXPECT_TRUE(storyboard_test::WritePicture(path(name), 64, 48, colour));
        return path(name);
    }
    // The photo files of a slide's picture layers, in layer order.
    static std::vector<std::string> photosOf(TSlide *slide) {
        std::vector<std::string> files;
        for (int i = 0; i < slide->Count(); ++i)
            if (auto *photo = dynamic_cast<TZelLayerImage *>(slide->GetItems(i)))
                files.push_back(photo->EffectsAndCropData.FileName);
        return files;
    }
    std::string templateFolder;
};

TEST_F(EffectTemplatesTest, ATwoPhotoSlideIsSplitIntoTwoSlidesFromTheTemplate) {
    sb.AddImages({picture("a.png")});
    TSlide *two = SlideContainer->GetItems(0);
    AddImageLayer(0, two, picture("b.png", Qt::blue), fpmFit, nullptr, 1);
    // Layer 0 is the slide's background, so layer 1 is the photo a.png that the slide was made
    // from.
    auto *first = dynamic_cast<TZelLayerImage *>(two->GetItems(1));
    // A crop unlike that of an untouched photo, so it can be recognised on the rebuilt layer.
    first->EffectsAndCropData.ImageCrop = {0.1f, 0.1f, 0.9f, 0.9f};
    // A following slide that isn't selected. The split has to push it from index 1 to index 2
    // without changing its photo.
    sb.AddImages({picture("c.png")});
    selectCells({0});
    const int steps = undoSteps();
    effects->ApplyEffect(-1);
    ASSERT_EQ(messages.size(), 1u) << "the split question";
    // Two slides before, one of them split into two, gives three in the order a, b, c.
    ASSERT_EQ(SlideContainer->Count(), 3);
    EXPECT_TRUE(paired());
    EXPECT_EQ(photosOf(SlideContainer->GetItems(0)), std::vector<std::string>{path("a.png")});
    EXPECT_EQ(photosOf(SlideContainer->GetItems(1)), std::vector<std::string>{path("b.png")});
    EXPECT_EQ(photosOf(SlideContainer->GetItems(2)), std::vector<std::string>{path("c.png")});
    auto *rebuilt = dynamic_cast<TZelLayerImage *>(SlideContainer->GetItems(0)->GetItems(1));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->GroupID, 1);
    EXPECT_FLOAT_EQ(rebuilt->EffectsAndCropData.ImageCrop.Left, 0.1f) << "its former crop";
    for (int i : {0, 1}) {
        EXPECT_TRUE(SlideContainer->GetItems(i)->mIsEffectApply);
        EXPECT_EQ(SlideContainer->GetItems(i)->Count(), 2) << "rectangle and photo";
    }
    // The split and both rebuilt slides together make one undo step.
    EXPECT_EQ(undoSteps(), steps + 1);
    // No to the question changes nothing.
    AddImageLayer(0, SlideContainer->GetItems(2), picture("d.png"), fpmFit, nullptr, 1);
    selectCells({2});
    // This is the No. The slide now holds c.png and d.png, so going ahead would have split it and
    // raised the count to 4.
    answer = 7;
    effects->ApplyEffect(-1);
    EXPECT_EQ(SlideContainer->Count(), 3);
}

TEST_F(EffectTemplatesTest, AVideoSlideIsRebuiltAsAPlainVideoSlide) {
    test_clips::makeClip(path("clip.mp4"), {.width = 64, .height = 48, .frames = 30, .fps = 10});
    sb.AddImages({picture("a.png"), path("clip.mp4")});
    TSlide *video = SlideContainer->GetItems(1);
    auto *layer = dynamic_cast<TZelLayerVideo *>(video->GetItems(video->Count() - 1));
    ASSERT_TRUE(layer);
    // Set by hand so that the rebuilt layer can be seen to take over the parameters of the old
    // one.
    layer->mPovtor = true;
    selectCells({0, 1});
    effects->ApplyEffect(-1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Эффекты применятся только для слайдов с фото. Продолжить?");
    // The pointer from before ApplyEffect is still used here, so the video slide has to be rebuilt
    // in place and not replaced by a new object.
    EXPECT_FALSE(video->mIsEffectApply);
    // Background and video are all that remain. The template's rectangle and photo must not appear
    // on this slide, while the photo slide selected with it does get the effect.
    ASSERT_EQ(video->Count(), 2);
    EXPECT_EQ(video->GetItems(0)->name, "background");
    auto *rebuilt = dynamic_cast<TZelLayerVideo *>(video->GetItems(1));
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(rebuilt->mPovtor) << "its former parameters";
    EXPECT_TRUE(SlideContainer->GetItems(0)->mIsEffectApply);
}

TEST_F(EffectTemplatesTest, ReplaceTimeGivesTheTemplateLength) {
    // The value must match exactly apart from the line ending: a space after True already leaves
    // the slide at its own 5 s, as an empty file does.
    const std::pair<const char *, double> cases[] = {
        {"ReplaceTime=True\r\n", 9}, {"ReplaceTime=True \n", 5}, {"", 5}};
    for (auto [params, length] : cases) {
        SCOPED_TRACE(params);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before ApplyEffect reads it. Binary mode keeps the line endings as written in the cases.
        std::ofstream(templateFolder + "Params.dat", std::ios::binary) << params;
        // Container, strip and flag are reset together. They describe the same empty show, and the
        // next picture has to become slide 0 with one cell.
        SlideContainer = std::make_unique<TSlideContainer>();
        strip->Clear();
        sb.FirstSlideEmpty = true;
        sb.AddImages({picture("a.png")});
        effects->ApplyEffect(0);
        EXPECT_DOUBLE_EQ(SlideContainer->GetItems(0)->mTimeLength, length);
    }
}

TEST_F(EffectTemplatesTest, APhotoWhosePathHasCapitalsKeepsItAndShows) {
    const std::string photo = picture("Holiday/Beach.PNG");
    sb.AddImages({photo});
    effects->ApplyEffect(0);
    auto *rebuilt = dynamic_cast<TZelLayerImage *>(SlideContainer->GetItems(0)->GetItems(1));
    ASSERT_TRUE(rebuilt);
    // The path is compared letter for letter, since a lower-cased path would name no file on a
    // case-sensitive file system.
    EXPECT_EQ(rebuilt->EffectsAndCropData.FileName, photo);
    EXPECT_FALSE(rebuilt->mTextureId.empty()) << "the picture loads";
    EXPECT_NE(TextureContainerGroups[0].getPath(rebuilt->mTextureId).find("Beach.PNG"),
              std::string::npos);
}

TEST_F(EffectTemplatesTest, SlidesWithoutPhotosAreRefused) {
    makeShow(1); // a slide with only its background, as a title slide has
    selectCells({0});
    const int steps = undoSteps();
    effects->ApplyEffect(-1);
    // No selected slide has a photo, so there is nothing to continue with: the text is a plain
    // refusal, not the question asked for a mixed selection.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Эффекты применяются только для слайдов с фото.");
    EXPECT_EQ(SlideContainer->GetItems(0)->Count(), 1);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(EffectTemplatesTest, SourcesSkipProgramPicturesAndRepeats) {
    sb.AddImages({picture("a.png")});
    TSlide *slide = SlideContainer->GetItems(0);
    AddImageLayer(0, slide, path("a.png"), fpmFit, nullptr, 1); // the same photo again
    ASSERT_TRUE(AddImageLayer(0, slide, GetResourcesPath() + "NoImage.jpg", fpmFit, nullptr, 1))
        << "a picture the program ships";
    // Three picture layers, one a repeat and one from the resources folder, leave a single path.
    const TEffectSources sources = ExtractImagesPath(slide);
    EXPECT_EQ(sources.Paths, std::vector<std::string>{path("a.png")});
}

TEST(EffectTemplateFiles, CaptionsComeFromNamesDatInEitherEncoding) {
    const std::string folder = testing::TempDir() + "effect-names/";
    std::filesystem::create_directories(folder);
    // The first caption is written with one byte per letter, 11 bytes for 11 letters, which is not
    // valid UTF-8. It must still come out as the UTF-8 text expected below. Plain Latin text has
    // the same bytes in both encodings.
    std::ofstream(folder + "Names.dat", std::ios::binary)
        << "Zoom=\xCF\xF0\xE8\xE1\xEB\xE8\xE6\xE5\xED\xE8\xE5\r\nPan=Pan\r\n";
    EXPECT_EQ(EffectCaption(folder, "Zoom"), "Приближение");
    EXPECT_EQ(EffectCaption(folder, "Pan"), "Pan");
    // An effect that the file doesn't list is shown under its own name.
    EXPECT_EQ(EffectCaption(folder, "Other"), "Other");
    std::filesystem::remove_all(folder);
}

} // namespace
