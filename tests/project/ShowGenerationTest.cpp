/*
 * Fills a small template show with photos through GenerateSlides and checks which photo lands on
 * which slide. The fixture builds the template once per test, usePhotos writes the numbered
 * picture files, generate runs into the emptied global show, and photosOn translates the file
 * names found there back into photo indexes. The photos must be set before generating, since both
 * the run and the translation read the same input list.
 */
#include "project/ShowGeneration.h"

#include <gtest/gtest.h>

#include "engine/base/Numbers.h"
#include "engine/transitions/TransitionKinds.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "tests/project/ShowFixture.h"

namespace {

// A template of a title slide (2 groups), two middle slides (3 and 1 groups) and a final slide
// (2 groups), the photos it is filled with and the show it builds.
class ShowGenerationTest : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Group numbers may have gaps: 2 and 7 on the title slide are two groups and take two
        // photos, just as 1 and 2 do on the final slide.
        for (const auto &groups : std::vector<std::vector<int>>{{2, 7}, {1, 2, 3}, {5}, {1, 2}}) {
            auto slide = std::make_unique<TSlide>();
            for (int group : groups) {
                auto *layer = static_cast<TZelLayerImage *>(
                    AddImageLayer(0, slide.get(), picture, fpmFit, nullptr, 1));
                ASSERT_NE(layer, nullptr);
                layer->GroupID = group;
            }
            templateShow.AddSlide(std::move(slide));
        }
        // Removed only after the four slides are added, so they move down to indexes 0 to 3 and
        // the container is not empty in between.
        templateShow.DeleteSlide(0); // the container's own first slide
        settings.SaveFirstSlide = true;
        settings.SaveLastSlide = true;
        // The input only points to the template and the settings; both are members and outlive
        // each run.
        input.Template = &templateShow;
        input.Settings = &settings;
    }

    void usePhotos(int count) {
        input.Photos.clear();
        for (int i = 0; i < count; ++i) {
            input.Photos.push_back(path(std::string("p").append(std::to_string(i)).append(".png")));
            writePicture(input.Photos.back(), 4, 4);
        }
    }

    // Returns the number of slides made. The callback appends an empty slide and hands back a
    // pointer to it, while the show keeps ownership.
    int generate() {
        show->Clear();
        return GenerateSlides(show, input, [&] {
            show->AddSlide(std::make_unique<TSlide>());
            return show->GetItems(show->Count() - 1);
        });
    }

    // The photo index each placeholder of slide i shows, in layer order; -2 for another file.
    std::vector<int> photosOn(int i) const {
        std::vector<int> photos;
        const TSlide *slide = show->GetItems(i);
        for (int k = 0; k < slide->Count(); ++k) {
            auto *image = dynamic_cast<TZelLayerImage *>(slide->GetItems(k));
            if (!image)
                continue;
            const auto &file = image->EffectsAndCropData.FileName;
            auto found = std::find(input.Photos.begin(), input.Photos.end(), file);
            // The position in input.Photos is the index, so p3.png gives 3, and the template's own
            // photo.png, if left in place, gives -2.
            photos.push_back(found == input.Photos.end() ? -2 : int(found - input.Photos.begin()));
        }
        return photos;
    }

    TSlideContainer templateShow;
    TSlideShowSettings settings;
    TGenerationInput input;
};

TEST_F(ShowGenerationTest, TenPhotosFillFiveSlides) {
    // The title takes 2 photos, the middle slides 3 and 1, the first middle slide 3 again, and the
    // final slide gets the last one, index 9. Its second group has no photo left and is filled at
    // random.
    usePhotos(10);
    RandSeed(11);
    ASSERT_EQ(generate(), 5);
    EXPECT_EQ(photosOn(0), (std::vector<int>{0, 1}));
    EXPECT_EQ(photosOn(1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(photosOn(2), (std::vector<int>{5}));
    EXPECT_EQ(photosOn(3), (std::vector<int>{6, 7, 8}));
    const std::vector<int> final = photosOn(4);
    ASSERT_EQ(final.size(), 2u);
    EXPECT_EQ(final[0], 9);
    EXPECT_GE(final[1], 0); // a random one of the photos

    // The same seed before the second run must lead to the same random photo.
    RandSeed(11);
    generate();
    EXPECT_EQ(photosOn(4), final);
}

TEST_F(ShowGenerationTest, ThreePhotosGiveTitleAndFinalSlideOnly) {
    usePhotos(3);
    // After the title one photo is left, which fits the final slide, so no middle slide is used.
    ASSERT_EQ(generate(), 2);
    EXPECT_EQ(photosOn(0), (std::vector<int>{0, 1}));
    const std::vector<int> final = photosOn(1);
    ASSERT_EQ(final.size(), 2u);
    EXPECT_EQ(final[0], 2);
    EXPECT_GE(final[1], 0);
}

TEST_F(ShowGenerationTest, CropTextsGoWithTheirPhotosAndStopEndsTheRun) {
    usePhotos(10);
    input.CropData.assign(10, "");
    // Crop texts run parallel to the photos by index. Only photo 1 has one, and its first field,
    // 0.1, is the left edge checked below.
    input.CropData[1] = "0.1||0.2||0.7||0.9||0||-1||0";
    int steps = 0;
    show->Clear();
    const int made = GenerateSlides(
        show, input,
        [&] {
            show->AddSlide(std::make_unique<TSlide>());
            return show->GetItems(show->Count() - 1);
        },
        [&](double) { return ++steps < 2; });
    // The progress callback answers 1 < 2, true, and then 2 < 2, false, so the run ends with the
    // second slide, which still counts.
    EXPECT_EQ(made, 2);
    auto *second = dynamic_cast<TZelLayerImage *>(show->GetItems(0)->GetItems(1));
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->EffectsAndCropData.ImageCrop.Left, 0.1, 1e-6);
}

// A template slide's mask is loaded into the new show, where its number differs.
TEST_F(ShowGenerationTest, GeneratedSlidesGetTheTemplateSlidesGradientMask) {
    const std::string mask = path("mask.png"), other = path("other.png");
    writePicture(mask, 8, 8);
    writePicture(other, 8, 8);
    TSlide *masked = templateShow.GetItems(1);
    masked->mAnimation = saGradientMask;
    templateShow.loadGradientMaskEx(masked, mask);
    ASSERT_EQ(masked->mGradientNum, 0);
    usePhotos(10);
    // generate() is not used here, because it would clear away the slide that occupies mask number
    // 0.
    show->Clear();
    auto first = std::make_unique<TSlide>();
    show->loadGradientMaskEx(first.get(), other); // the new show's mask 0 is another picture
    show->AddSlide(std::move(first));
    GenerateSlides(show, input, [&] {
        show->AddSlide(std::make_unique<TSlide>());
        return show->GetItems(show->Count() - 1);
    });
    int withMask = 0;
    // Slide 0 is the one added by hand with the other mask, so the check starts behind it.
    for (int i = 1; i < show->Count(); ++i) {
        TSlide *slide = show->GetItems(i);
        if (slide->mAnimation != saGradientMask)
            continue;
        ++withMask;
        EXPECT_EQ(GradientMaskSource(*slide, 0), mask) << "slide " << i;
    }
    // Without this count the loop would also pass if no generated slide had a gradient mask.
    EXPECT_GE(withMask, 1);
}

} // namespace
