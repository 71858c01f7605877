// The picture-choice and menu options dialogs of the DVD menu editor, driven through their
// controls under a real window system.
#include "DvdFixture.h"
#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/dvd/FormDVDOptions.h"
#include "videomaker/dvd/FormSelectDvdPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Holds one TActionsDVD over a test host and a scratch folder. Dialogs are made in the test bodies
// and not as members, since members are built before SetUp has created the application. What a
// dialog leaves behind in mDvd is what the next dialog in the same test starts from.
class MenuDialogsTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        // The base class provides the folder that the two paths below are built from, so it has to
        // run first.
        ScratchFolderTest::SetUp();
        mDvd.TemplatesFolder = (folder / "Templates").string() + "/";
        mDvd.TempFolder = (folder / "Temp").string() + "/";
    }
    // Loads the template "Blue" (its picture placeholder shows PictureFile).
    void LoadMenu(const std::string &PictureFile = {}) {
        // The template has to be on disk before it is loaded by its folder name. Loading also
        // takes the first slide as the preview, so after LoadMenu the Temp folder already holds a
        // file.
        WriteMenuTemplate(folder / "Templates/Blue", PictureFile);
        ASSERT_TRUE(mDvd.LoadDvdTemplate("Blue"));
        ASSERT_NE(mDvd.PreviewLayer, nullptr);
    }
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        // The names come in no fixed order, which is enough while the tests expect a single file.
        // A missing Temp folder throws here and fails the test.
        for (const auto &entry : fs::directory_iterator(folder / "Temp"))
            names.push_back(entry.path().filename().string());
        return names;
    }
    TColor32 ShownCentre(const TFormSelectDvdPreview &dialog) const {
        const TBitmap32 &shown = dialog.Picture.Bitmap;
        // The test pictures have one colour, so the middle pixel identifies them whatever size
        // they are shown at. With no picture the result is 0, and nothing is read outside the
        // bitmap.
        return shown.Empty() ? 0 : shown.Pixel(shown.Width() / 2, shown.Height() / 2);
    }

    TempSettingsFile mSettings; // the options dialog stores its custom colours
    TTestDvdHost mHost;
    // Keeps a reference to mHost, so it must be declared after it: members are built in this order
    // and destroyed in reverse.
    TActionsDVD mDvd{mHost};
};

} // namespace

TEST_F(MenuDialogsTest, FirstOpeningShowsTheFirstSlideAndSteps) {
    struct Case {
        int slides;
        bool nextEnabled;
    } cases[] = {{1, false}, {3, true}};
    for (const Case &c : cases) {
        // The choice lives in mDvd and outlasts a dialog. Without this reset the second case would
        // not be a first opening.
        mDvd.PreviewChoice = {};
        mHost.Slides = c.slides;
        TFormSelectDvdPreview dialog(mDvd);
        EXPECT_EQ(ShownCentre(dialog), TTestDvdHost::SlideColor(0)) << c.slides;
        EXPECT_FALSE(dialog.ButtonPrev->isEnabled()) << c.slides;
        EXPECT_EQ(dialog.BUttonNext->isEnabled(), c.nextEnabled) << c.slides;
        EXPECT_EQ(dialog.EditSlideNumber->text(), "1");
        EXPECT_EQ(dialog.LabelSlideCount->text(), "/" + QString::number(c.slides));
    }
    // The host still has 3 slides from the last case. Two steps lead from index 0 to index 2,
    // shown as number 3, where the next button must go grey.
    TFormSelectDvdPreview dialog(mDvd);
    dialog.BUttonNext->click();
    dialog.BUttonNext->click();
    EXPECT_EQ(ShownCentre(dialog), TTestDvdHost::SlideColor(2));
    EXPECT_EQ(dialog.EditSlideNumber->text(), "3");
    EXPECT_FALSE(dialog.BUttonNext->isEnabled());
    dialog.ButtonPrev->click();
    EXPECT_EQ(ShownCentre(dialog), TTestDvdHost::SlideColor(1));
    dialog.grab().save(
        QString::fromStdString(GetProgramFolder() + "dvd-preview-dialog-gallery.png"));
}

// Where a button's glyph is drawn, as a share of its width: the middle of the pixels that
// differ from the same button drawn without it; -1 when nothing differs.
double GlyphPlace(QPushButton &Button) {
    const QImage with = Button.grab().toImage();
    const QIcon icon = Button.icon();
    Button.setIcon({});
    const QImage without = Button.grab().toImage();
    // The icon is put back so that measuring leaves the button as it was.
    Button.setIcon(icon);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                sum += x, ++count;
    // The mean column of the differing pixels, divided by the picture's width. Pixels in columns
    // 10 to 14 of a 50 wide picture, equally many in each, give 12 / 50 = 0.24, which is the left
    // half.
    return count > 0 ? sum / count / with.width() : -1;
}

TEST_F(MenuDialogsTest, SlideButtonsShowTheirArrowsOnTheirOwnSides) {
    mHost.Slides = 3;
    TFormSelectDvdPreview dialog(mDvd);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const double previous = GlyphPlace(*dialog.ButtonPrev);
    // Needed beside the next check, because the -1 for a missing glyph is also below 0.5. For the
    // other button, being above 0.5 already rules it out.
    EXPECT_GE(previous, 0);
    EXPECT_LT(previous, 0.5);
    EXPECT_GT(GlyphPlace(*dialog.BUttonNext), 0.5);
}

TEST_F(MenuDialogsTest, TypedSlideNumberIsKeptWithinTheShow) {
    mHost.Slides = 12;
    TFormSelectDvdPreview dialog(mDvd);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    struct Case {
        const char *typed;
        int slide; // from 1
    } cases[] = {{"0", 1}, {"", 1}, {"9999", 12}, {"5", 5}};
    for (const Case &c : cases) {
        // For the empty case keyClicks types nothing, so Return is pressed in a field that is
        // really empty.
        dialog.EditSlideNumber->clear();
        QTest::keyClicks(dialog.EditSlideNumber, c.typed);
        QTest::keyClick(dialog.EditSlideNumber, Qt::Key_Return);
        // The field counts from 1 and the choice from 0. "9999" in a show of 12 is cut to 12 in
        // the field and 11 in the choice; "0" is raised to 1 and gives 0.
        EXPECT_EQ(mDvd.PreviewChoice.Slide, c.slide - 1) << c.typed;
        EXPECT_EQ(dialog.EditSlideNumber->text(), QString::number(c.slide)) << c.typed;
        EXPECT_EQ(ShownCentre(dialog), TTestDvdHost::SlideColor(c.slide - 1)) << c.typed;
    }
    // Return in a QDialog normally presses its default button, so the number field has to keep the
    // key to itself.
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the number must not close the dialog";
}

TEST_F(MenuDialogsTest, OpenedPictureIsShownAgainAtTheNextOpening) {
    LoadMenu();
    WritePicture(folder / "red.png", 40, 30, Color32(230, 20, 20));
    mHost.Files[TDvdFileChoice::PreviewPicture] = (folder / "red.png").string();
    {
        TFormSelectDvdPreview dialog(mDvd);
        dialog.ButtonOpen->click();
        // -1 means that the choice is a picture file and not a slide.
        EXPECT_EQ(mDvd.PreviewChoice.Slide, -1);
        EXPECT_EQ(ShownCentre(dialog), Color32(230, 20, 20));
        EXPECT_EQ(dialog.LabelImageFile->text(), "red.png");
        EXPECT_TRUE(dialog.BUttonNext->isEnabled());
        dialog.ButtonOK->click();
    }
    // The first dialog is gone by now, so the picture can come just from the choice kept in mDvd.
    TFormSelectDvdPreview again(mDvd);
    EXPECT_EQ(ShownCentre(again), Color32(230, 20, 20));
    // This dialog is never shown, so isVisible would be false for its children in any case.
    // isHidden tells whether the widget itself was hidden.
    EXPECT_FALSE(again.LabelImageFile->isHidden());
    EXPECT_TRUE(again.PanelSelectSlide->isHidden());
    // Stepping on from a picture file enters the show at its first slide, from -1 to 0.
    again.BUttonNext->click();
    EXPECT_EQ(mDvd.PreviewChoice.Slide, 0);
    EXPECT_EQ(ShownCentre(again), TTestDvdHost::SlideColor(0));
    EXPECT_TRUE(again.LabelImageFile->isHidden());
}

TEST_F(MenuDialogsTest, UnreadablePictureIsReportedAndTheChoiceStays) {
    std::ofstream(folder / "broken.jpg") << "not a picture";
    mHost.Files[TDvdFileChoice::PreviewPicture] = (folder / "broken.jpg").string();
    TFormSelectDvdPreview dialog(mDvd);
    dialog.ButtonOpen->click();
    ASSERT_EQ(mHost.Messages.size(), 1u);
    // What is wrong with it, then which file it was.
    EXPECT_EQ(mHost.Messages[0], "Не удалось загрузить файл, возможно он поврежден.\n"
                                 "Это не картинка или её формат не поддерживается.\n" +
                                     (folder / "broken.jpg").string());
    // Opening the dialog had chosen slide 0, and the failed load must leave both the choice and
    // the shown picture there.
    EXPECT_EQ(mDvd.PreviewChoice.Slide, 0);
    EXPECT_EQ(ShownCentre(dialog), TTestDvdHost::SlideColor(0));
}

TEST_F(MenuDialogsTest, LoadingATemplateTakesThePreviewAndOkReplacesIt) {
    LoadMenu();
    // Loading pressed OK once: the first slide is the preview.
    ASSERT_EQ(TempFiles(), std::vector<std::string>{"Preview.png"});
    EXPECT_EQ(mDvd.PreviewLayer->FileName(), mDvd.TempFolder + "Preview.png");
    // Each pass opens a new dialog that goes on from the stored choice, so the two steps lead from
    // slide 0 over 1 to 2.
    for (int i = 0; i < 2; ++i) {
        TFormSelectDvdPreview dialog(mDvd);
        dialog.BUttonNext->click();
        dialog.ButtonOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const std::vector<std::string> left = TempFiles();
    ASSERT_EQ(left.size(), 1u) << "each OK deletes the preview it replaces";
    // The new file's name is taken from the folder and not assumed, so the test does not depend on
    // how later previews are named.
    EXPECT_EQ(mDvd.PreviewLayer->FileName(), mDvd.TempFolder + left[0]);
    const TBitmap32 &shown = mDvd.PreviewLayer->SourceBitmap;
    EXPECT_EQ(shown.Pixel(shown.Width() / 2, shown.Height() / 2), TTestDvdHost::SlideColor(2));
}

TEST_F(MenuDialogsTest, TheTemplatesOwnPictureIsNeverDeleted) {
    fs::create_directories(folder / "Templates/Blue");
    WritePicture(folder / "Templates/Blue/photo.png", 40, 30, Color32(0, 0, 255));
    LoadMenu((folder / "Templates/Blue/photo.png").string());
    TFormSelectDvdPreview dialog(mDvd);
    // Loading has already put a slide in place of the template's picture, and this OK replaces the
    // preview once more. The photo in the template folder has to outlive both.
    dialog.ButtonOK->click();
    EXPECT_TRUE(fs::exists(folder / "Templates/Blue/photo.png"));
}

TEST_F(MenuDialogsTest, PreviewThatCannotBeSavedIsReportedAndTheOldOneKept) {
    LoadMenu();
    const std::string before = mDvd.PreviewLayer->FileName();
    mDvd.TempFolder = "/proc/self/"; // exists, takes no new files
    TFormSelectDvdPreview dialog(mDvd);
    dialog.ButtonOK->click();
    ASSERT_EQ(mHost.Messages.size(), 1u);
    EXPECT_EQ(mHost.Messages[0].rfind("Не удалось сохранить картинку для меню DVD:", 0), 0u);
    EXPECT_EQ(mDvd.PreviewLayer->FileName(), before);
    // The old preview may be deleted just after the new one has been saved. In the reverse order a
    // failed save would leave the layer naming a file that is gone.
    EXPECT_TRUE(fs::exists(before));
}

TEST_F(MenuDialogsTest, OptionsShowTheStoredMenuSettings) {
    LoadMenu();
    mDvd.DvdOptions->FDurationMenu = 45;
    mDvd.DvdOptions->FBorderChapterWidth = 4;
    mDvd.DvdOptions->FBorderChapter = false;
    mDvd.DvdOptions->FBorderChapterColor = 0x00FF00;
    TFormDVDOptions dialog(mDvd);
    EXPECT_EQ(dialog.EditDuration->value(), 45);
    // The bar runs in half steps of the width, so a stored width of 4 stands at 8.
    EXPECT_EQ(dialog.TrackBarBorder->value(), 8);
    EXPECT_FALSE(dialog.CheckBoxBorder->isChecked()) << "the stored switch wins over the bar";
    EXPECT_EQ(dialog.ShapeBorderColor->Color(), 0x00FF00u);
    dialog.grab().save(QString::fromStdString(GetProgramFolder() + "dvd-menu-options-gallery.png"));
}

TEST_F(MenuDialogsTest, OptionsOkReachesTheMenuAndThePreviewFrame) {
    LoadMenu();
    // Switched off first, so that the tick seen below can come just from moving the bar.
    mDvd.DvdOptions->FBorderChapter = false;
    TFormDVDOptions dialog(mDvd);
    dialog.EditDuration->setValue(12);
    dialog.TrackBarBorder->setValue(7);
    EXPECT_TRUE(dialog.CheckBoxBorder->isChecked()) << "moving the bar ticks the frame";
    dialog.ButtonOK->click();
    EXPECT_EQ(mDvd.DvdOptions->FDurationMenu, 12);
    // The bar's 7 is halved in whole numbers: 7 / 2 = 3.
    EXPECT_EQ(mDvd.DvdOptions->FBorderChapterWidth, 3);
    EXPECT_TRUE(mDvd.DvdOptions->FBorderChapter);
    EXPECT_TRUE(mDvd.PreviewLayer->ContureEnabled);
    // The frame has to reach the preview layer as well as the stored options, or the editor would
    // go on showing the old one.
    EXPECT_EQ(mDvd.PreviewLayer->ContureSize, 3);
}

TEST_F(MenuDialogsTest, OptionsCancelChangesNothing) {
    LoadMenu();
    const int width = mDvd.DvdOptions->FBorderChapterWidth;
    TFormDVDOptions dialog(mDvd);
    dialog.EditDuration->setValue(99);
    dialog.TrackBarBorder->setValue(20);
    dialog.ButtonCancel->click();
    // 30 is the duration the menu has after LoadMenu; the width is read beforehand instead.
    EXPECT_EQ(mDvd.DvdOptions->FDurationMenu, 30);
    EXPECT_EQ(mDvd.DvdOptions->FBorderChapterWidth, width);
}

TEST_F(MenuDialogsTest, ChosenColourTicksTheFrameAndColoursThePreview) {
    LoadMenu();
    mDvd.DvdOptions->FBorderChapter = false;
    TFormDVDOptions dialog(mDvd);
    // The picker is modal, so the click below does not return until it closes. The timer is set
    // first and fires inside the picker's own event loop, where it chooses the colour and presses
    // the button.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<TFormZelColorDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->SetCurrentColor(RGBColor(255, 0, 0));
        picker->sBitBtn1->click();
    });
    QTest::mouseClick(dialog.ShapeBorderColor, Qt::RightButton); // any button opens the picker
    EXPECT_EQ(dialog.ShapeBorderColor->Color(), RGBColor(255, 0, 0));
    EXPECT_TRUE(dialog.CheckBoxBorder->isChecked());
    dialog.ButtonOK->click();
    EXPECT_EQ(mDvd.PreviewLayer->ContureColor, Color32(255, 0, 0));
}

TEST_F(MenuDialogsTest, CustomColoursDefaultToWhiteAndAreStoredOnClose) {
    {
        // The inner block closes the dialog before the settings are read, as the colours are
        // written when it goes away.
        TFormDVDOptions dialog(mDvd);
        EXPECT_EQ(dialog.ColorDialog.CustomColors, std::vector<std::string>(16, "FFFFFF"));
    }
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    std::string expected;
    // A to P are 16 letters, one for each custom colour. The stored text starts
    // "ColorA=FFFFFF||ColorB=FFFFFF||" and ends with the separator too.
    for (char letter = 'A'; letter <= 'P'; ++letter)
        expected += std::string("Color") + letter + "=FFFFFF||";
    EXPECT_EQ(key.ReadString("Colors").value_or(""), expected);
    // Read back as the colours alone, here and by the editor.
    TFormDVDOptions again(mDvd);
    EXPECT_EQ(again.ColorDialog.CustomColors, std::vector<std::string>(16, "FFFFFF"));
}
