// A photo's processed copy stored in a project, through the main window's own open and save,
// twice over: every saved project stores the copy byte for byte, and the photo shows that copy.
// "Новый проект" deletes the copies the closed project took out.

#include "KalvarisPaths.h"
#include "editor/MainForm.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ProjectFile.h"
#include "core/ZelFormUtils.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "tests/support/ProjectWindowTest.h"

namespace {

std::string fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The processed copy that tests/data/processed-copy.qlvp stores: an 80-byte PNG right after its
// counted name "processed.png".
std::string storedProcessedCopy() {
    return fileBytes(std::string(KALVARIS_TEST_DATA_DIR) + "/processed-copy.qlvp")
        .substr(4 + 2 * 13 + 8, 80);
}

// What the saved project File stores as the processed copy of its first photo.
std::string savedProcessedCopy(const std::string &file) {
    TProjectFile saved;
    TElementDocXML *root = OpenDocumentRoot(saved, file, "MontaryPRO", false);
    TElementDocXML *layer = saved.GetElementXML("Layer0", saved.GetElementXML("Slide0", root));
    TElementDocXML *data = saved.GetElementXML("EffectsCropData", layer);
    if (data == nullptr)
        return "no EffectsCropData in the saved project";
    return fileBytes(saved.ReadFile(data, "CFN", ""));
}

class ProcessedCopyRoundTrip : public ProjectWindowTest {};

TEST_F(ProcessedCopyRoundTrip, EverySaveKeepsTheStoredCopyAndThePhotoShowsIt) {
    const std::string stored = storedProcessedCopy();
    ASSERT_EQ(stored.substr(1, 3), "PNG");
    const std::string file = path("processed-copy.qlvp");
    std::filesystem::copy_file(std::string(KALVARIS_TEST_DATA_DIR) + "/processed-copy.qlvp", file);
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::green);
    ASSERT_TRUE(photo.save(QString::fromStdString(path("photo.png"))));

    for (const char *round : {"first open and save", "second open and save"}) {
        SCOPED_TRACE(round);
        auto form = opened(file);
        ASSERT_EQ(form->ActionsProject->ProjectFile, file);
        ASSERT_EQ(SlideContainer->Count(), 1);
        const auto *image =
            dynamic_cast<const TZelLayerImage *>(SlideContainer->GetItems(0)->GetItems(0));
        ASSERT_NE(image, nullptr);
        const std::string copy = image->EffectsAndCropData.CropFileName;
        EXPECT_EQ(fileBytes(copy), stored) << copy;
        // The photo's picture is drawn from the copy, not from its source.
        const std::string key = TextureContainerGroups[0].getPath(image->mTextureId);
        EXPECT_EQ(key.rfind("*IMAGEDATA*", 0), 0u) << key;
        EXPECT_NE(key.find(copy), std::string::npos) << key;

        form->ActionsProject->SetModified(true);
        form->Action("ItemSaveProject")->trigger();
        EXPECT_FALSE(form->ActionsProject->IsModified()) << "the save failed";
        EXPECT_TRUE(dialogs.Messages.empty());
        EXPECT_EQ(savedProcessedCopy(file), stored);
        form->close();
    }
}

TEST_F(ProcessedCopyRoundTrip, ANewProjectDeletesTheCopiesOfTheClosedOne) {
    const std::string file = path("processed-copy.qlvp");
    std::filesystem::copy_file(std::string(KALVARIS_TEST_DATA_DIR) + "/processed-copy.qlvp", file);
    auto form = opened(file);
    ASSERT_EQ(SlideContainer->Count(), 1);
    const auto *image =
        dynamic_cast<const TZelLayerImage *>(SlideContainer->GetItems(0)->GetItems(0));
    ASSERT_NE(image, nullptr);
    const std::string copy = image->EffectsAndCropData.CropFileName;
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    form->Action("ItemNewProject")->trigger();
    EXPECT_TRUE(form->ActionsProject->ProjectFile.empty()) << "a new project is open";
    EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
    form->close();
}

} // namespace
