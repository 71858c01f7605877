// The menu editor page driven as a user would, under a real window system.
#include "DvdFixture.h"
#include "core/ZelUtils.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/dvd/ActionsDVD.h"
#include "videomaker/dvd/FormSelectDvdPreview.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

// Types a title and clicks in the menu, then looks at the layers of the TActionsDVD, which the
// page changes and does not own. The template is loaded before the page is made, and
// MenuToComponents fills the edits from the layers before anything is typed.
TEST(MenuEditPage, EditsReachTheLayersAndClicksSelect) {
    WidgetTestApp(Platform::XServer);
    const fs::path dir = fs::current_path() / ("dvd-page-" + std::to_string(::getpid()));
    WriteMenuTemplate(dir / "Blue");

    TTestDvdHost host;
    TActionsDVD dvd(host);
    dvd.TempFolder = (dir / "Temp").string() + "/";
    dvd.TemplatesFolder = dir.string() + "/";
    // Set before the template is loaded: the chapter caption is taken from it without the
    // extension, so "Summer.qlvp" becomes "Summer".
    dvd.ProjectName = "Summer.qlvp";
    ASSERT_TRUE(dvd.LoadDvdTemplate("Blue"));
    TFrameDvdMenuEdit page(dvd);
    page.resize(820, 640);
    page.MenuToComponents();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.EditMenuChapter->text(), "Summer");

    // With the old text selected, the first key replaces it instead of adding to it.
    page.EditMenuTitle->selectAll();
    QTest::keyClicks(page.EditMenuTitle, "Our summer");
    ASSERT_TRUE(page.TextUpdateTimer.isActive());
    // Typing just starts the timer, and the layer gets the text when it runs out. The wait keeps
    // the event loop going, without which the timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.TextUpdateTimer.isActive(); }));
    EXPECT_EQ(dvd.TitleLayer->OriginalText, "Our summer");

    // A click on the chapter caption frames it and focuses its edit.
    const TFloatRect r = dvd.ChapterLayer->Location;
    // Layers are placed in menu coordinates and the mouse works in widget coordinates, so the
    // middle of the caption has to be converted before the click.
    const QPointF at =
        page.MenuEdit32->FromCanvas({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    QTest::mouseClick(page.MenuEdit32, Qt::LeftButton, {}, at.toPoint());
    ASSERT_NE(dvd.RubLayer, nullptr);
    EXPECT_EQ(dvd.RubLayer->ChildLayer, dvd.ChapterLayer);
    // A click on empty background removes the frame.
    const QPointF empty = page.MenuEdit32->FromCanvas({770, 5});
    QTest::mouseClick(page.MenuEdit32, Qt::LeftButton, {}, empty.toPoint());
    EXPECT_EQ(dvd.RubLayer, nullptr);
    QApplication::processEvents();
    page.grab().save(QString::fromStdString(GetProgramFolder() + "dvd-menu-editor-gallery.png"));
    fs::remove_all(dir);
}

namespace {

// A page over a loaded template, ready for its buttons to be pressed. It is not shown by SetUp; a
// test that sends mouse clicks to the menu shows it first.
class MenuEditButtonsTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        ScratchFolderTest::SetUp();
        mDvd.TemplatesFolder = (folder / "Templates").string() + "/";
        mDvd.TempFolder = (folder / "Temp").string() + "/";
        WriteMenuTemplate(folder / "Templates/Blue");
        ASSERT_TRUE(mDvd.LoadDvdTemplate("Blue"));
        mPage.resize(820, 640);
        // The edits are filled from the layers, so this has to follow the loading of the template.
        mPage.MenuToComponents();
    }
    // The result depends on the present size of the menu view, so it is to be asked after the page
    // has been shown and laid out.
    QPoint CentreOf(const TPositionedLayer *layer) const {
        const TFloatRect r = layer->Location;
        return mPage.MenuEdit32->FromCanvas({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2})
            .toPoint();
    }

    // A QWidget cannot be built without a QApplication, and members are built before SetUp runs.
    // The comma expression makes the call part of the member order, so it must stay above mPage.
    bool mApp = (WidgetTestApp(Platform::XServer), true); // before the page below
    TempSettingsFile mSettings;
    TTestDvdHost mHost;
    TActionsDVD mDvd{mHost};
    // Refers to mDvd, which in turn refers to mHost. Declared last, the page is destroyed first,
    // while both still exist.
    TFrameDvdMenuEdit mPage{mDvd};
};

} // namespace

TEST_F(MenuEditButtonsTest, BackgroundPictureCoversTheMenu) {
    mHost.Files[TDvdFileChoice::MenuBackground] = (folder / "missing.jpg").string();
    const TColor32 before = mDvd.MenuView.Bitmap.Pixel(5, 5);
    mPage.ButtonBackground->click();
    EXPECT_EQ(mDvd.MenuView.Bitmap.Pixel(5, 5), before) << "a missing file changes nothing";

    WritePicture(folder / "green.png", 32, 18, Color32(10, 220, 30));
    mHost.Files[TDvdFileChoice::MenuBackground] = (folder / "green.png").string();
    mPage.ButtonBackground->click();
    const TBitmap32 &menu = mDvd.MenuView.Bitmap;
    // Two opposite corners, each two pixels in from the edge, show that the 32 by 18 picture was
    // stretched over the whole menu. In a menu 780 wide the second x is 777.
    for (auto [x, y] : {std::pair{2, 2}, {menu.Width() - 3, menu.Height() - 3}})
        EXPECT_EQ(menu.Pixel(x, y), Color32(10, 220, 30)) << x << "," << y;
    // FindObject gives the index that GetObject takes. The cast relies on an otBackground object
    // being a TBackgroundObject.
    const auto *bg = static_cast<TBackgroundObject *>(
        mDvd.DvdMenu.GetObject(mDvd.DvdMenu.FindObject(otBackground)));
    EXPECT_EQ(bg->FFillStyle, fsPicture);
    EXPECT_EQ(bg->FPictureName, (folder / "green.png").string());
}

TEST_F(MenuEditButtonsTest, MusicTakesTheFileAndItsLength) {
    std::ofstream(folder / "noise.mp3") << "not music";
    mHost.Files[TDvdFileChoice::MenuMusic] = (folder / "noise.mp3").string();
    mPage.ButtonMusic->click();
    ASSERT_EQ(mHost.Messages.size(), 1u);
    EXPECT_EQ(mHost.Messages[0],
              "Не удалось открыть музыкальный файл.\n" + (folder / "noise.mp3").string());
    // The refused file must not stay behind as the menu's music.
    EXPECT_EQ(mDvd.DvdOptions->FMusicFileName, "");

    WriteToneWav(folder / "tone.wav");
    mHost.Files[TDvdFileChoice::MenuMusic] = (folder / "tone.wav").string();
    mPage.ButtonMusic->click();
    EXPECT_EQ(mDvd.DvdOptions->FMusicFileName, (folder / "tone.wav").string());
    // The tolerance accepts lengths from 470 to 530, as a measured length need not come out exact.
    EXPECT_NEAR(double(mDvd.DvdOptions->FMusicFileDuration), 500, 30);
}

// "Добавить в шаблоны" asks the name through the window's dialogs: a taken name is refused with
// its reason and the prompt stays for the next name, which is saved.
TEST_F(MenuEditButtonsTest, SavedTemplateTakesTheNameTheUserTyped) {
    // Each inner list answers one prompt, name after name. There is just one, so the second press
    // of the button below finds no answer and counts as cancelled.
    mHost.UserDialogs.NameAnswers = {{"Blue", "Mine"}};
    mPage.ButtonSaveTemplate->click();
    ASSERT_EQ(mHost.UserDialogs.Names.size(), 1u);
    EXPECT_EQ(mHost.UserDialogs.Names[0].Caption, "Добавить в шаблоны");
    EXPECT_EQ(mHost.UserDialogs.Names[0].Default, "Новый шаблон");
    EXPECT_EQ(mHost.UserDialogs.NamesTried, (std::vector<std::string>{"Blue", "Mine"}));
    EXPECT_EQ(mHost.Messages, (std::vector<std::string>{"Шаблон с таким именем уже существует.",
                                                        "Шаблон успешно сохранен."}));
    EXPECT_TRUE(fs::is_directory(folder / "Templates/Mine"));

    // Cleared so that the last check sees just what the cancelled prompt may have said.
    mHost.Messages.clear();
    mPage.ButtonSaveTemplate->click(); // cancelled: nothing saved, nothing said
    EXPECT_TRUE(mHost.Messages.empty());
}

TEST_F(MenuEditButtonsTest, DoubleClickOnThePreviewOpensThePictureChoice) {
    mPage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mPage));
    const QPoint at = CentreOf(mDvd.PreviewLayer);
    // The preview is selected by a single click first, so that the frame already lies over it when
    // the double click comes.
    QTest::mouseClick(mPage.MenuEdit32, Qt::LeftButton, {}, at);
    ASSERT_NE(mDvd.RubLayer, nullptr);
    ASSERT_EQ(mDvd.RubLayer->ChildLayer, mDvd.PreviewLayer);
    QString opened;
    // Set before the double click, because the dialog it opens is modal and waits to be closed.
    // The title is noted first and checked after the dialog has gone.
    QTimer::singleShot(300, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            opened = dialog->windowTitle();
            dialog->close();
        }
    });
    QTest::mouseDClick(mPage.MenuEdit32, Qt::LeftButton, {}, at);
    EXPECT_EQ(mDvd.RubLayer->ChildLayer, mDvd.PreviewLayer) << "the second press selects nothing";
    // The dialog may open after the double click has returned, so the test waits for its title.
    // The wait also keeps the local variable alive for the timer that writes to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000));
    EXPECT_EQ(opened, "Выбор картинки слайд-шоу");
}

TEST_F(MenuEditButtonsTest, ResizedCaptionFrameFitsItsText) {
    mDvd.SelectLayer(mDvd.ChapterLayer);
    ASSERT_NE(mDvd.RubLayer, nullptr);
    const int before = mDvd.ChapterLayer->Bitmap.Height();
    const TFloatRect r = mDvd.RubLayer->Location;
    mDvd.RubLayer->BeginDrag(TWzRubberbandLayer::hBottomRight, r.Right, r.Bottom);
    // Moves the corner by the frame's own width and height, which doubles both: a frame from 100
    // to 200 is dragged to 300.
    mDvd.RubLayer->DragTo(r.Right + (r.Right - r.Left), r.Bottom + (r.Bottom - r.Top));
    mDvd.RubLayer->EndDrag();
    // The drag was made on the layer itself and not with the mouse, so the view's end-of-drag step
    // is called by hand. It fits the caption to the new frame.
    mPage.MenuEdit32->OnFrameDragEnd();
    // Half as high again is asked for, not double, since the text need not fill the frame. From a
    // height of 20 it must grow beyond 30.
    EXPECT_GT(mDvd.ChapterLayer->Bitmap.Height(), before * 3 / 2)
        << "the font grows with the frame";
    // Both places are read after the fitting, when the frame has been set around the new text.
    const TFloatRect frame = mDvd.RubLayer->Location, text = mDvd.ChapterLayer->Location;
    EXPECT_NEAR(frame.Bottom - frame.Top, text.Bottom - text.Top, 12) << "the frame follows";
}
