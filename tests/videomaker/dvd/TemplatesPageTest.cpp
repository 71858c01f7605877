// The templates page over the shipped templates and the user's own: listing, going on with or
// without a menu, deleting; and every shipped template loading into the menu editor.
#include "DvdFixture.h"
#include "core/AppDataManager.h"
#include "core/ZelUtils.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/dvd/FormSelectDvdPreview.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "widgets/ThumbnailView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// Kept as a set, so tests compare the names without relying on the order of the list. A template
// added to or removed from the shipped folder has to be changed here too.
const std::set<std::string> ShippedNames{"Вечер", "Закат", "Зима", "Праздник", "Море"};

std::string ShippedTemplates() { return GetProgramDataFolder() + "Templates/DVD/"; }

// Sets up the page over an empty user folder in the scratch directory. The page is built on
// references to mDvd and mAppData, so it is declared after them and destroyed before them.
class TemplatesPageTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        mAppData = std::make_unique<TAppDataManager>("KalvarisTest", path("user") + "/");
        // AppDirectory is read just below for the template and temporary folders, so it has to be
        // brought up to date first.
        mAppData->UpdateAppDirectory();
        mDvd.TemplatesFolder = mAppData->AppDirectory + "Templates/DVD/";
        mDvd.TempFolder = mAppData->AppDirectory + "Temp/";
        // The file name without folder and extension, "Holiday", is what the menu's chapter layer
        // is later expected to show.
        mDvd.ProjectName = "/home/u/Holiday.qlvp";
        mPage = std::make_unique<TFrameDvdTemplates>(mDvd, *mAppData);
        mPage->resize(760, 520);
    }
    void TearDown() override {
        // The page is destroyed before the base class tears down the folder that its templates and
        // thumbnails come from.
        mPage.reset();
        ScratchFolderTest::TearDown();
    }
    // ThumbnailRect counts from the top of the whole list, while mouse events count from the top
    // of the viewport. With ViewTop at 100, a centre at y 300 is clicked at y 200. An item
    // scrolled out of view gives a point outside the viewport, so it has to be in view for a click
    // to reach it.
    QPoint ItemPoint(int index) const {
        return mPage->Browser->ThumbnailRect(index).center() - QPoint(0, mPage->Browser->ViewTop());
    }
    void Click(int index) {
        QTest::mouseClick(mPage->Browser->viewport(), Qt::LeftButton, {}, ItemPoint(index));
    }
    void DoubleClick(int index) {
        QTest::mouseDClick(mPage->Browser->viewport(), Qt::LeftButton, {}, ItemPoint(index));
    }
    // Starts at 1 because item 0 is the choice without a menu. Gives -1 for a name that is not
    // listed, which the deletion test uses as its proof.
    int IndexOf(const std::string &name) const {
        for (int i = 1; i < mPage->Browser->Count(); ++i)
            if (mPage->Browser->Caption(i).toStdString() == name)
                return i;
        return -1;
    }

    // The comma expression calls WidgetTestApp for its effect and stores true. Members are built
    // in declaration order, so the application exists before the members below and before any
    // widget.
    bool mApp = (WidgetTestApp(Platform::XServer), true);
    TempSettingsFile mSettings;
    TTestDvdHost mHost;
    TActionsDVD mDvd{mHost};
    std::unique_ptr<TAppDataManager> mAppData;
    std::unique_ptr<TFrameDvdTemplates> mPage;
};

} // namespace

// DvdCommand is not called, so nothing has been copied into the user's folder and only item 0
// remains. It can be selected but not deleted.
TEST_F(TemplatesPageTest, WithoutTemplatesOnlyTheNoMenuItemIsShown) {
    mPage->ShowTemplateList();
    ASSERT_EQ(mPage->Browser->Count(), 1);
    EXPECT_EQ(mPage->Browser->Caption(0), "");
    EXPECT_EQ(mPage->Browser->ThumbnailState(0), TThumbnailView::TThumbnailState::Ready)
        << "the no-menu picture is shipped";
    mPage->Browser->SetSelectedIndex(0);
    EXPECT_FALSE(mPage->ButtonDeleteTemplate->isEnabled());
}

TEST_F(TemplatesPageTest, ShippedTemplatesAreCopiedAndListedWithTheirThumbnails) {
    mPage->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mPage.get()));
    mPage->DvdCommand(ShippedTemplates());
    std::set<std::string> listed;
    for (int i = 1; i < mPage->Browser->Count(); ++i)
        listed.insert(mPage->Browser->Caption(i).toStdString());
    EXPECT_EQ(listed, ShippedNames);
    // Thumbnails finish while events are processed, so the test waits up to 20 seconds for all of
    // them before it looks at their states. Reading the states at once would depend on timing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return mPage->Browser->FinishedCount() == mPage->Browser->Count(); }, 20000));
    for (int i = 0; i < mPage->Browser->Count(); ++i)
        EXPECT_EQ(mPage->Browser->ThumbnailState(i), TThumbnailView::TThumbnailState::Ready) << i;

    // Deleting is allowed for a template and refused again as soon as the choice without a menu is
    // selected.
    Click(1);
    EXPECT_TRUE(mPage->ButtonDeleteTemplate->isEnabled());
    Click(0);
    EXPECT_FALSE(mPage->ButtonDeleteTemplate->isEnabled());
    mPage->grab().save(
        QString::fromStdString(GetProgramFolder() + "dvd-templates-page-gallery.png"));
}

TEST_F(TemplatesPageTest, DoubleClickGoesOnWithOrWithoutAMenu) {
    mPage->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mPage.get()));
    mPage->DvdCommand(ShippedTemplates());
    DoubleClick(0);
    EXPECT_FALSE(mDvd.EnabledMenu);
    EXPECT_EQ(mHost.Pages, std::vector<TDvdPage>{TDvdPage::SelectDVD});

    // Cleared because the host appends pages, and the second double click is to be checked alone.
    // It goes to the menu editor, where the first one skipped the menu and went to the disc page.
    mHost.Pages.clear();
    DoubleClick(IndexOf("Зима"));
    EXPECT_TRUE(mDvd.EnabledMenu);
    EXPECT_EQ(mHost.Pages, std::vector<TDvdPage>{TDvdPage::EditMenu});
    ASSERT_NE(mDvd.TitleLayer, nullptr);
    // The title comes with the template, while the chapter text is taken from the project's name
    // set in SetUp.
    EXPECT_EQ(mDvd.TitleLayer->OriginalText, "Зимняя сказка");
    EXPECT_EQ(mDvd.ChapterLayer->OriginalText, "Holiday");
}

TEST_F(TemplatesPageTest, DeletedTemplateLeavesTheListAfterTheQuestion) {
    mPage->DvdCommand(ShippedTemplates());
    const int count = mPage->Browser->Count();
    // The host answers No first. The template must stay selected after that, since the second
    // click on the button deletes it without selecting it again.
    mHost.Yes = false;
    mPage->Browser->SetSelectedIndex(IndexOf("Закат"));
    mPage->ButtonDeleteTemplate->click();
    EXPECT_EQ(mHost.Questions, std::vector<std::string>{"Удалить выбранный шаблон DVD?"});
    EXPECT_EQ(mPage->Browser->Count(), count);

    mHost.Yes = true;
    mPage->ButtonDeleteTemplate->click();
    EXPECT_EQ(mPage->Browser->Count(), count - 1);
    EXPECT_EQ(IndexOf("Закат"), -1);
    EXPECT_FALSE(mPage->ButtonDeleteTemplate->isEnabled());
    // Runs the same copying step as at the start, with the shipped folder still holding the
    // template, so the deletion has to be remembered somewhere other than in the list.
    mPage->DvdCommand(ShippedTemplates());
    EXPECT_EQ(IndexOf("Закат"), -1) << "a deleted template is not copied back";
}

TEST_F(TemplatesPageTest, BrokenTemplateStaysOnThePage) {
    const fs::path broken = fs::path(mDvd.TemplatesFolder) / "Broken";
    fs::create_directories(broken);
    // The folder holds both a template file and a picture, so it is listed like a good template
    // and fails only when it is loaded. The failure keeps the user on the page: ConfirmSelection
    // returns false and no page is requested.
    std::ofstream(broken / "Template.qvtf") << "not a template";
    WritePicture(broken / "Template.jpg", 20, 20, 0xFF808080);
    mPage->ShowTemplateList();
    mPage->Browser->SetSelectedIndex(IndexOf("Broken"));
    EXPECT_FALSE(mPage->ConfirmSelection());
    EXPECT_TRUE(mHost.Pages.empty());
    EXPECT_EQ(mHost.Messages, std::vector<std::string>{"Не удалось загрузить шаблон для DVD. "
                                                       "Возможно файл имеет неверный формат."});
}

// Loads the templates directly, without the page. One TActionsDVD is used for all of them, so each
// load also has to replace what the one before it left.
TEST_F(TemplatesPageTest, EveryShippedTemplateLoadsIntoTheMenuEditor) {
    mDvd.CopyTemplatesToAppData(*mAppData, ShippedTemplates());
    for (const std::string &name : ShippedNames) {
        ASSERT_TRUE(mDvd.LoadDvdTemplate(name)) << name;
        EXPECT_NE(mDvd.TitleLayer, nullptr) << name;
        EXPECT_NE(mDvd.ChapterLayer, nullptr) << name;
        ASSERT_NE(mDvd.PreviewLayer, nullptr) << name;
        // The show's first slide became the preview.
        const TBitmap32 &preview = mDvd.PreviewLayer->SourceBitmap;
        EXPECT_EQ(preview.Pixel(preview.Width() / 2, preview.Height() / 2),
                  TTestDvdHost::SlideColor(0))
            << name;
        // Looks at a point four pixels in from the right edge at half height. Opaque black there
        // would mean that no background was drawn.
        const TBitmap32 &menu = mDvd.MenuView.Bitmap;
        EXPECT_NE(menu.Pixel(menu.Width() - 4, menu.Height() / 2), 0xFF000000u)
            << name << ": the background picture loads";
        EXPECT_TRUE(mHost.Messages.empty()) << name;
    }
    ASSERT_TRUE(mDvd.LoadDvdTemplate("Праздник"));
    EXPECT_EQ(fs::path(mDvd.DvdOptions->FMusicFileName).filename(), "MenuLoop.wav");
    // The length is in milliseconds, so the loop is about four seconds, give or take 50 ms.
    EXPECT_NEAR(double(mDvd.DvdOptions->FMusicFileDuration), 4000, 50);

    TFrameDvdMenuEdit editor(mDvd);
    editor.resize(820, 640);
    editor.MenuToComponents();
    editor.grab().save(
        QString::fromStdString(GetProgramFolder() + "dvd-menu-editor-shipped-gallery.png"));
}
