/*
 * Exercises the functions that write a slide or a whole show into a folder of its own with its
 * media: slide templates, show templates and project exports. Each test adds photos to the
 * fixture's show, calls one save function and then inspects the folder by its file names, file
 * bytes and document keys. The first test also loads the template back. The tests also fix what
 * happens to files already in the target folder and when saving is refused.
 */
#include "project/TemplateFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "layers/EffectsAndCropData.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "project/ShowTemplates.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "tests/project/ShowFixture.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so copies are compared byte for byte. A file that cannot be opened gives
// an empty string and no error.
std::string bytesOf(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// directory_iterator promises no order, hence the sort. It goes by character code, so capitals
// come before small letters and notes.txt is listed after Template.tmpfs. A missing folder throws.
std::vector<std::string> filesIn(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TemplateFoldersTest : public ShowFixture {
protected:
    // A null result stays null through the cast, so callers can test it with ASSERT_NE.
    TZelLayerImage *addPhoto(TSlide *slide, const std::string &file) {
        return static_cast<TZelLayerImage *>(AddImageLayer(0, slide, file, fpmFit, nullptr, 1));
    }
    std::string readValue(const std::string &document, const std::string &name) {
        TProjectFile file;
        file.SetFileName(document);
        file.OpenFile(true, 0, true);
        EXPECT_EQ(file.GetRoot()->Name, kTemplateRootName);
        return file.ReadString(file.GetRoot(), name, "<none>");
    }
    // The files the picture keys of a document name, in document order.
    static std::vector<std::string> pictureKeyFiles(const std::string &document) {
        TProjectFile file;
        file.SetFileName(document);
        file.OpenFile(true, 0, true);
        std::vector<std::string> named;
        // A std::function and not auto, because the lambda has to call itself by name for the
        // children. It captures by reference, so it is usable only inside this method.
        const std::function<void(const TElementDocXML &)> walk = [&](const TElementDocXML &e) {
            // Other elements may be named Texture too; only those whose text begins with this mark
            // are parsed as picture data.
            if (e.Name == "Texture" && e.Text.starts_with("*IMAGEDATA*")) {
                TEffectsAndCropData key;
                key.LoadFromString(e.Text);
                named.push_back(key.FileName);
            }
            for (const TElementDocXML *child : e.Elements())
                walk(*child);
        };
        walk(*file.GetRoot());
        return named;
    }
    // The options only point to the fixture's members, so they must not be kept beyond the test.
    TShowWriteOptions options() {
        TShowWriteOptions o;
        o.MusicTracks = &music;
        o.VoiceTracks = &voices;
        o.Settings = &settings;
        return o;
    }
    TTrackList music, voices;
    TSlideShowSettings settings;
};

TEST_F(TemplateFoldersTest, NewSlideTemplateKeepsTheUsersPhotosAsPhotos) {
    TSlide *slide = show->GetItems(0);
    // The upper-case extension is deliberate: the copy is renamed to its number but keeps the
    // extension as spelled, which gives 0.JPG.
    const std::string jpeg = path("Beach.JPG");
    writePicture(jpeg, 6, 4);
    ASSERT_NE(addPhoto(slide, jpeg), nullptr);
    ASSERT_NE(addPhoto(slide, picture), nullptr);
    TBitmap32 preview;
    preview.SetSize(8, 6);
    const std::string folder = path("User/Мой шаблон");

    ASSERT_TRUE(SaveSlideTemplate(0, slide, folder, &preview, "8.0", "08.08.2015"));
    EXPECT_EQ(filesIn(folder),
              (std::vector<std::string>{"0.JPG", "1.png", "Preview.jpg", "Template.tmpfs"}));
    // Identical bytes show that the photo was copied and not encoded again, which would lose
    // quality.
    EXPECT_EQ(bytesOf(folder + "/1.png"), bytesOf(picture));
    EXPECT_EQ(readValue(folder + "/Template.tmpfs", "MinAppVer"), "8.0");
    EXPECT_EQ(readValue(folder + "/Template.tmpfs", "MinAppDate"), "08.08.2015");
    // The picture keys name the copies too, so that no folder of this computer travels along.
    EXPECT_EQ(pictureKeyFiles(folder + "/Template.tmpfs"),
              (std::vector<std::string>{"0.JPG", "1.png"}));

    TSlide read;
    ASSERT_TRUE(
        LoadTemplateSlide(show, &read, folder + "/Template.tmpfs", false, false, false, true));
    int photos = 0;
    for (int i = 0; i < read.Count(); ++i)
        if (auto *image = dynamic_cast<TZelLayerImage *>(read.GetItems(i))) {
            ++photos;
            EXPECT_EQ(image->GroupID, 0);
            // The document names bare files such as 0.JPG; after loading, the layer must hold the
            // path inside the template's folder.
            EXPECT_EQ(fs::path(image->EffectsAndCropData.FileName).parent_path(), fs::path(folder));
        }
    EXPECT_EQ(photos, 2);
}

TEST_F(TemplateFoldersTest, SavingInPlaceKeepsOwnMediaAndDropsLeftoverNumbers) {
    const std::string folder = path("Edited");
    fs::create_directories(folder);
    // The photo already lies in the target folder under the very name it will get, so source and
    // destination are one file. Clearing the folder first, or opening the target for writing
    // before reading, would destroy it.
    const std::string own = folder + "/0.png";
    writePicture(own, 5, 5);
    const std::string ownBytes = bytesOf(own);
    // The new template has one photo, so numbers 1 and 2 belong to nothing any more and have to
    // go. notes.txt is not a numbered medium and must survive.
    std::ofstream(folder + "/1.png") << "left from a larger version";
    std::ofstream(folder + "/2.jpg") << "left as well";
    std::ofstream(folder + "/notes.txt") << "not a medium";
    std::ofstream(folder + "/Template.tmpfs") << "the old document";

    TSlide *slide = show->GetItems(0);
    ASSERT_NE(addPhoto(slide, own), nullptr);
    ASSERT_TRUE(SaveSlideTemplate(0, slide, folder, nullptr, "", ""));

    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"0.png", "Template.tmpfs", "notes.txt"}));
    EXPECT_EQ(bytesOf(own), ownBytes);
    EXPECT_EQ(readValue(folder + "/Template.tmpfs", "MinAppVer"), "");
}

TEST_F(TemplateFoldersTest, SlideTemplateNeedsASlideAndAFolder) {
    EXPECT_FALSE(SaveSlideTemplate(0, nullptr, path("x"), nullptr, "", ""));
    EXPECT_FALSE(SaveSlideTemplate(0, show->GetItems(0), "", nullptr, "", ""));
    // With a regular file in the place of the parent folder, file/inner cannot be created, and the
    // failure has to come back with an error text.
    std::ofstream(path("file")) << "a file where the folder should be";
    const TDocumentResult result =
        SaveSlideTemplate(0, show->GetItems(0), path("file/inner"), nullptr, "", "");
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.empty());
}

TEST_F(TemplateFoldersTest, ExportFindsAFreeFolderAndNeverOverwrites) {
    const std::string photo = path("HOLIDAY.JPG");
    writePicture(photo, 6, 4);
    ASSERT_NE(addPhoto(show->GetItems(0), photo), nullptr);
    const std::string parent = path("exports");
    // Trip and Trip (2) are taken, so the first export must go to Trip (3) and the next one to
    // Trip (4). Even an empty folder counts as taken.
    fs::create_directories(parent + "/Trip");
    fs::create_directories(parent + "/Trip (2)");

    std::string first;
    ASSERT_TRUE(ExportProjectFolder(parent, "Trip", options(), &first));
    EXPECT_EQ(first, parent + "/Trip (3)/");
    EXPECT_TRUE(fs::is_regular_file(first + "Trip.qlvp"));
    EXPECT_EQ(bytesOf(first + "Images/HOLIDAY.JPG"), bytesOf(photo));

    // Remembered before the second export, to show afterwards that this export left the first
    // project alone.
    const std::string firstProject = bytesOf(first + "Trip.qlvp");
    std::string second;
    ASSERT_TRUE(ExportProjectFolder(parent, "Trip", options(), &second));
    EXPECT_EQ(second, parent + "/Trip (4)/");
    EXPECT_EQ(bytesOf(first + "Trip.qlvp"), firstProject);
}

TEST_F(TemplateFoldersTest, ShowTemplateWritesDocumentCoverAndMedia) {
    const std::string photo = path("garden.jpg");
    writePicture(photo, 6, 4);
    ASSERT_NE(addPhoto(show->GetItems(0), photo), nullptr);
    const std::string folder = path("Shows/User/Garden");
    TBitmap32 cover;
    cover.SetSize(8, 6);
    // SaveShowTemplate expects an existing folder and does not make it, so the same call succeeds
    // once the folder is there.
    EXPECT_FALSE(SaveShowTemplate(folder, &cover, false, options())); // folder not made
    fs::create_directories(folder);
    ASSERT_TRUE(SaveShowTemplate(folder, &cover, false, options()));
    EXPECT_EQ(filesIn(folder),
              (std::vector<std::string>{"0.jpg", "Preview.jpg", "ShowTemplate.tmpfs"}));
    // A folder is listed for the document it contains, and by its name alone, without the path.
    EXPECT_EQ(ListTemplateFolders(path("Shows/User"), "ShowTemplate.tmpfs"),
              (std::vector<std::string>{"Garden"}));
}

// The wizard lists templates by their covers: one without a cover is not saved at all.
TEST_F(TemplateFoldersTest, ShowTemplateWithoutACoverIsNotSaved) {
    const std::string folder = path("Shows/User/Bare");
    fs::create_directories(folder);
    const TBitmap32 empty;
    // A null pointer and a bitmap without size both mean that there is no cover. The folder must
    // still be empty afterwards, so the check has to come before the first file is written.
    for (const TBitmap32 *cover : {static_cast<const TBitmap32 *>(nullptr), &empty}) {
        EXPECT_FALSE(SaveShowTemplate(folder, cover, false, options()));
        EXPECT_TRUE(filesIn(folder).empty());
    }
}

} // namespace
