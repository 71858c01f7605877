// A photo the program cannot read when the project is opened (its drive unplugged, its file
// damaged) is still the slide's photo: saving the project keeps its name, and once the file is
// readable again the next open shows it.

#include "tests/editor/StripWindowFixture.h"

#include <filesystem>
#include <fstream>

#include "core/ProjectFile.h"
#include "core/ZelFormUtils.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/ProjectDocument.h"

namespace {

// Saves a show of two photos, makes the second photo unreadable, opens the project and saves it
// again, then compares the second photo's key from before and after. The keys are read straight
// from the saved project's XML, so the comparison does not go through the slides the program built
// from it. After that the photo is put back and the project opened once more, to see that the
// slide's image layer has a texture again. Each case must take its reference key before the photo
// is spoiled.
class UnreadablePhotoTest : public StripWindowTest {
protected:
    // The picture keys of the photo layer of the slide Slide in the saved Project: its
    // "Texture" and the source its photo data names.
    static std::string savedPhotoKey(const std::string &Project, int Slide) {
        TProjectFile saved;
        TElementDocXML *root = OpenDocumentRoot(saved, Project, "MontaryPRO", false);
        TElementDocXML *slide = saved.GetElementXML("Slide" + std::to_string(Slide), root);
        for (int i = 0; i < 4; ++i) {
            // The photo layer is recognised by having an "EffectsCropData" element, so its place
            // among the first four layers does not matter.
            TElementDocXML *layer = saved.GetElementXML("Layer" + std::to_string(i), slide);
            TElementDocXML *data = layer ? saved.GetElementXML("EffectsCropData", layer) : nullptr;
            if (data)
                return saved.ReadString(layer, "Texture", "") + " | " +
                       saved.ReadString(data, "FN", "");
        }
        return "no photo layer";
    }
    void open(TMainForm &Window, const std::string &Project) {
        Window.ActionsProject->SetModified(false);
        Window.Action("ItemNewProject")->trigger();
        // The answer is queued first because the open command asks for the file while it is being
        // triggered.
        dialogs.OpenAnswers.push_back({Project});
        Window.Action("ItemOpenProject")->trigger();
        // A fatal check here leaves just this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(Window.ActionsProject->ProjectFile, Project);
    }
};

TEST_F(UnreadablePhotoTest, SavingKeepsThePhotoThatCouldNotBeRead) {
    TMainForm &window = started();
    struct Case {
        const char *name;
        void (*spoil)(const std::string &);
    };
    const Case cases[] = {
        {"missing", [](const std::string &file) { std::filesystem::remove(file); }},
        {"damaged", [](const std::string &file) { std::ofstream(file) << "not a picture"; }},
        {"wider than any texture",
         [](const std::string &file) {
             // This is a valid picture, PNG data under a .jpg name, whose trouble is its width of
             // 40000 pixels.
             QImage wide(40000, 4, QImage::Format_RGB32);
             wide.fill(Qt::red);
             wide.save(QString::fromStdString(file), "PNG");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name is part of the file name, which lets the key be searched for it below.
        const std::string photo = (root / (std::string(c.name) + ".jpg")).string();
        std::filesystem::copy_file(photos[1], photo);
        window.ActionsProject->SetModified(false);
        window.Action("ItemNewProject")->trigger();
        window.ActionsStoryBoard->AddImages({photos[0], photo});
        const std::string project = (root / (std::string(c.name) + ".qlvp")).string();
        TShowWriteOptions options;
        options.Gpu = kPlayerContext;
        options.Settings = &window.ActionsProject->Settings;
        ASSERT_TRUE(SaveSlideShowToFile(project, options));
        const std::string key = savedPhotoKey(project, 1);
        // Without this check two reads that both ended in "no photo layer" would compare equal
        // further down.
        ASSERT_NE(key.find(c.name), std::string::npos) << "[" << key << "]";

        c.spoil(photo);
        ASSERT_NO_FATAL_FAILURE(open(window, project));
        ASSERT_EQ(SlideContainer->Count(), 2);
        // Marked as modified so that the cleared mark after the command shows that the save went
        // through.
        window.ActionsProject->SetModified(true);
        window.Action("ItemSaveProject")->trigger();
        EXPECT_FALSE(window.ActionsProject->IsModified()) << "the save failed";
        EXPECT_EQ(savedPhotoKey(project, 1), key);
        EXPECT_NE(savedPhotoKey(project, 0), "");

        // The file comes back: the photo shows again.
        std::filesystem::remove(photo);
        // copy_file throws when the target exists, hence the removal before it; in the "missing"
        // case there is nothing to remove.
        std::filesystem::copy_file(photos[1], photo);
        ASSERT_NO_FATAL_FAILURE(open(window, project));
        const TZelLayerImage *layer = nullptr;
        for (int i = 0; i < SlideContainer->GetItems(1)->Count() && !layer; ++i)
            layer = dynamic_cast<const TZelLayerImage *>(SlideContainer->GetItems(1)->GetItems(i));
        ASSERT_NE(layer, nullptr);
        EXPECT_FALSE(layer->mTextureId.empty());
        EXPECT_NE(TextureContainerGroups[kPlayerContext].getPath(layer->mTextureId).find(photo),
                  std::string::npos);
    }
}

} // namespace
