// Opening a template for filling turns its placeholders into the shipped "DoubleClick"
// pictures, and the photos showing them become the groups the user fills.

#include "KalvarisPaths.h"
#include "project/SlideXML.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/imaging/Imaging.h"
#include "tests/project/ShowFixture.h"

namespace {

namespace fs = std::filesystem;

// Reaches the shipped resources from the test data folder, two levels up, so the source tree's
// layout has to keep that distance.
const fs::path shippedResources = fs::path(KALVARIS_TEST_DATA_DIR) / "../../resources/Resources";

TEST(PlaceholderPictures, TheFilledPlaceholdersAreShipped) {
    const platform::imaging::ImageInfo photo =
        platform::imaging::probeFile((shippedResources / "DoubleClick.jpg").string());
    EXPECT_GT(photo.width, 0);
    EXPECT_GT(fs::file_size(shippedResources / "DoubleClick.avi"), 1000u);
}

// Points the global program folder at a test folder, so the path of a replaced placeholder can be
// foretold. The old folders are put back before the base class cleans up, because later tests
// share the same global object.
class PlaceholderGroups : public ShowFixture {
protected:
    void SetUp() override {
        ShowFixture::SetUp();
        previous = MediaFolders();
        MediaFolders().ProgramFolder = path("program") + "/";
    }
    void TearDown() override {
        MediaFolders() = previous;
        ShowFixture::TearDown();
    }
    TMediaFolders previous;
};

// Two of the layers name the placeholder in different letter case and the third shows the
// fixture's ordinary picture. All three must become image layers with groups of their own.
TEST_F(PlaceholderGroups, PlaceholderPhotosGetGroupsWhateverTheCaseOfTheirNames) {
    std::string slide = "<LayerCount>3</LayerCount>";
    const char *textures[] = {"C:\\Templates\\gray_image_kalvaris_pro.jpg",
                              "C:\\Templates\\GRAY_IMAGE_KALVARIS_PRO.JPG", picture.c_str()};
    for (int j = 0; j < 3; ++j)
        slide += "<Layer" + std::to_string(j) + "><Class>TZelLayerImage</Class><Texture>" +
                 textures[j] + "</Texture></Layer" + std::to_string(j) + ">";
    TProjectFile file;
    ASSERT_TRUE(file.SimploXML().LoadFromString(std::string(TSimploXML::Declaration) + "<Slide>" +
                                                slide + "</Slide>"));
    TSlide loaded;
    TSlideReadOptions options;
    options.PlaceholderMode = true;
    LoadSlideFromXML(show, &loaded, file.GetRoot(), &file, options);
    ASSERT_EQ(loaded.Count(), 3);
    std::vector<int> groups;
    for (int j = 0; j < 3; ++j) {
        const auto *photo = dynamic_cast<TZelLayerImage *>(loaded.GetItems(j));
        ASSERT_NE(photo, nullptr);
        groups.push_back(photo->GroupID);
        // Only layers 0 and 1 are placeholders, so only their file name must have changed to the
        // shipped picture.
        if (j < 2) {
            EXPECT_EQ(photo->EffectsAndCropData.FileName,
                      MediaFolders().ProgramFolder + "Resources/DoubleClick.jpg");
        }
    }
    // Sorting leaves open which photo gets which number. The numbers must still be 0, 1 and 2
    // without gaps or repeats, so a shared group such as 0, 0, 1 fails.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<int>{0, 1, 2}));
}

} // namespace
