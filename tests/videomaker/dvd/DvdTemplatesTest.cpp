// Menu templates: listing, names, saving, loading and deleting.
#include "core/AppDataManager.h"
#include "tests/support/FakeDvdMakerHost.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/dvd/ActionsDVD.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DvdTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        mDir = fs::current_path() / ("dvd-templates-" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir / "Templates/DVD");
        // The folder settings end in "/" because file names are appended to them directly. The
        // temporary folder is named here but not created, and the project file need not exist, as
        // its name alone is used.
        mDvd.TemplatesFolder = (mDir / "Templates/DVD").string() + "/";
        mDvd.TempFolder = (mDir / "Temp").string() + "/";
        mDvd.ProjectName = "/home/u/Holiday 2024.qlvp";
    }
    void TearDown() override { fs::remove_all(mDir); }
    // A menu with a coloured background, a picture placeholder and two texts.
    void MakeTemplate(const std::string &name) {
        TSimpleCollage doc;
        auto bg = std::make_unique<TBackgroundObject>();
        bg->FFillColor1 = 0x804020;
        doc.AddObject(std::move(bg));
        doc.AddObject(std::make_unique<TImageObject>());
        for (const char *text : {"Title", "Chapter"}) {
            auto t = std::make_unique<TTextObject>();
            t->FText = text;
            t->FLeft = 0.5f, t->FTop = 0.6f, t->FRight = 0.9f, t->FBottom = 0.7f;
            doc.AddObject(std::move(t));
        }
        doc.AddObject(std::make_unique<TDVDMenuObject>());
        const fs::path folder = mDir / "Templates/DVD" / name;
        fs::create_directories(folder);
        // A failed ASSERT leaves this helper only; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(doc.SaveToXML((folder / "Template.qvtf").string()));
        // Not a real JPEG: listing looks for the file and does not decode it.
        std::ofstream(folder / "Template.jpg") << "jpg";
    }
    fs::path mDir;
    TFakeDvdMakerHost mHost;
    TActionsDVD mDvd{mHost};
};

} // namespace

// A template needs both its XML and its thumbnail. NoThumbnail has just the first and is left out,
// and an empty templates folder gives an empty list.
TEST_F(DvdTemplatesTest, OnlyCompleteTemplatesAreListed) {
    EXPECT_TRUE(mDvd.ShowTemplateList().empty());
    MakeTemplate("Blue");
    fs::create_directories(mDir / "Templates/DVD/NoThumbnail");
    std::ofstream(mDir / "Templates/DVD/NoThumbnail/Template.qvtf") << "x";
    EXPECT_EQ(mDvd.ShowTemplateList(), std::vector<std::string>{"Blue"});
}

TEST_F(DvdTemplatesTest, TemplateNamesAreChecked) {
    MakeTemplate("Blue");
    struct Case {
        const char *name;
        bool ok;
        const char *message;
    } cases[] = {
        {"Mine", true, ""},
        {"Blue", false, "Шаблон с таким именем уже существует."},
        {"a:b", false, "Имя шаблона не должно содержать следующих знаков:"},
        {"a/b", false, "Имя шаблона не должно содержать следующих знаков:"},
        {".", false, "Недопустимое имя шаблона."},
        {"..", false, "Недопустимое имя шаблона."},
    };
    for (const Case &c : cases) {
        mHost.Messages.clear();
        EXPECT_EQ(mDvd.OnCheckTemplateName(c.name), c.ok) << c.name;
        if (!c.ok) {
            // An ASSERT, since the next line reads the first message and must not run on an empty
            // list.
            ASSERT_EQ(mHost.Messages.size(), 1u) << c.name;
            // rfind from position 0 tests for a prefix, so the message may go on after the colon
            // with the characters it forbids.
            EXPECT_EQ(mHost.Messages[0].rfind(c.message, 0), 0u) << mHost.Messages[0];
        }
    }
    // Saving refuses bad names by itself, without a prior call of OnCheckTemplateName. The name
    // becomes a folder, so ".." would lead out of Templates/DVD and "a/b" into a nested folder.
    EXPECT_FALSE(mDvd.SaveDvdTemplate(".."));
    EXPECT_FALSE(mDvd.SaveDvdTemplate("a/b"));
}

TEST_F(DvdTemplatesTest, LoadEditSaveAndLoadAgain) {
    MakeTemplate("Blue");
    ASSERT_TRUE(mDvd.LoadDvdTemplate("Blue"));
    ASSERT_NE(mDvd.TitleLayer, nullptr);
    ASSERT_NE(mDvd.ChapterLayer, nullptr);
    ASSERT_NE(mDvd.PreviewLayer, nullptr);
    ASSERT_NE(mDvd.DvdOptions, nullptr);
    // The caption is the project's file name without folder and extension: "/home/u/Holiday
    // 2024.qlvp" gives "Holiday 2024".
    EXPECT_EQ(mDvd.ChapterLayer->OriginalText, "Holiday 2024");
    EXPECT_EQ(mDvd.MenuView.Bitmap.Height(), 439); // 16:9
    mDvd.UpdateTextLayers("My trip", "Part one");
    // A preview taken into the temporary folder is not kept by the template.
    fs::create_directories(mDvd.TempFolder);
    // Only the name is set, no such picture is written. What counts on saving is that the path
    // lies in TempFolder: the template then stores an empty name, as a lasting template must not
    // point at a temporary file.
    mDvd.PreviewLayer->SetFileNameRaw(mDvd.TempFolder + "Preview.png");
    ASSERT_TRUE(mDvd.SaveDvdTemplate("Trip"));
    EXPECT_TRUE(fs::exists(mDir / "Templates/DVD/Trip/Template.jpg"));

    // Read into a separate document, so the check sees what is in the file and not the layers
    // still held by mDvd.
    TSimpleCollage saved;
    ASSERT_TRUE(saved.LoadFromXML((mDir / "Templates/DVD/Trip/Template.qvtf").string()));
    const auto *image = static_cast<TImageObject *>(saved.GetObject(saved.FindObject(otImage)));
    EXPECT_EQ(image->FFileName, "");
    // Loading again replaces the edited menu, so the title found here has made the whole way
    // through the file.
    ASSERT_TRUE(mDvd.LoadDvdTemplate("Trip"));
    EXPECT_EQ(mDvd.TitleLayer->OriginalText, "My trip");
}

TEST_F(DvdTemplatesTest, BrokenTemplateIsReported) {
    fs::create_directories(mDir / "Templates/DVD/Bad");
    std::ofstream(mDir / "Templates/DVD/Bad/Template.qvtf") << "not a template";
    EXPECT_FALSE(mDvd.LoadDvdTemplate("Bad"));
    ASSERT_EQ(mHost.Messages.size(), 1u);
    EXPECT_EQ(mHost.Messages[0],
              "Не удалось загрузить шаблон для DVD. Возможно файл имеет неверный формат.");
}

// The first copy brings the shipped template to the user's folder. After the removal the shipped
// folder still holds Gold, so the list stays empty after the second copy only if the deletion was
// remembered.
TEST_F(DvdTemplatesTest, DeletedTemplateIsNotCopiedBack) {
    const fs::path shipped = mDir / "shipped";
    fs::create_directories(shipped / "Gold");
    std::ofstream(shipped / "Gold/Template.qvtf") << "x";
    std::ofstream(shipped / "Gold/Template.jpg") << "x";
    TAppDataManager manager("KalvarisTest", (mDir / "user").string() + "/");
    manager.UpdateAppDirectory();
    // The job must list the very folder that the manager's copy fills, so its path is taken from
    // the manager and replaces the one from SetUp.
    mDvd.TemplatesFolder = manager.AppDirectory + "Templates/DVD/";
    mDvd.CopyTemplatesToAppData(manager, shipped.string() + "/");
    ASSERT_EQ(mDvd.ShowTemplateList(), std::vector<std::string>{"Gold"});
    EXPECT_TRUE(mDvd.RemoveTemplate(manager, "Gold"));
    mDvd.CopyTemplatesToAppData(manager, shipped.string() + "/");
    EXPECT_TRUE(mDvd.ShowTemplateList().empty());
}
