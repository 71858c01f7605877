/*
 * Drives the show template wizard against templates saved to disk by the fixture, with scripted
 * answers in place of the user's dialogs. Some tests run it modally through StartWizard: the job
 * given to whenModal is queued first, acts on the open window and closes it, and only then does
 * the test body go on. The others build a TFormWizard themselves, connect it with SetActions and
 * call its methods directly. Answers for a dialog must be in place before the step that opens it,
 * and results are read from the wizard, the fake host, the recorded dialogs and the global show.
 */
#include "tests/editor/templates/TemplatesFixture.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

#include "editor/templates/FormWizard.h"
#include "layers/EffectsAndCropData.h"
#include "sounddialogs/DlgCutMusic.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// The longest run of light pixels along any row of a picture.
int LongestLightRun(const QImage &Picture) {
    // The run restarts at each row and at each pixel whose grey is 200 or less. Greys of 210, 220,
    // 90, 230 give runs of 1, 2, 0, 1, so the result is 2. An empty picture gives 0.
    int longest = 0;
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0, run = 0; x < Picture.width(); ++x) {
            run = qGray(Picture.pixel(x, y)) > 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

// Provides three categories with one template each, and a host whose pointers lead to the
// fixture's own track lists and settings. The tests rely on the order of the categories in the
// list: row 1 is "Универсальные", row 2 "Свадьба" and row 3 the user's.
class WizardTest : public TemplatesFixture {
protected:
    void SetUp() override {
        TemplatesFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked again before templates are built on a show that may not be ready.
        if (IsSkipped() || HasFailure())
            return;
        // Title slide (2 groups), middle slides (3 and 1), final slide (2).
        makeShowTemplate("Универсальные", "Classic", {{1, 2}, {1, 2, 3}, {5}, {1, 2}}, true, true);
        // Every call of makeShowTemplate leaves the global show with one empty slide, which the
        // cancel test counts on.
        makeShowTemplate("Свадьба", "White", {{1}}, false, false);
        makeShowTemplate("User", "Mine", {{1}, {1}}, false, false);
        host.Music = &music;
        host.Voices = &voices;
        host.ProjectSettings = &settings;
    }

    TTrackList music, voices;
    TSlideShowSettings settings;
    TFakeShowTemplatesHost host;
};

// Reads the captions as displayed, which may differ from the category's folder: templates saved
// under "User" are listed as "Пользовательские".
std::vector<std::string> rowsOf(QListWidget *list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

TEST_F(WizardTest, RunsToTheEndAndTheShowIsGenerated) {
    // Two more photos than the 8 placeholders of the Classic template, so the middle slides have
    // to be used beyond one pass.
    const std::vector<std::string> photos = makePhotos(10);
    const std::string tone = makeTone(2);
    TActionsShowTemplates actions(host, dialogs);
    // A failed ASSERT inside the job returns from the lambda only. This flag tells the test body
    // whether the job got to its last step.
    bool reachedEnd = false;
    std::vector<std::string> categoryRows;
    std::string recommended, musicTime;
    std::vector<QImage> headingPictures; // one per page, as shown
    // Must be queued before StartWizard, which does not return until the wizard is closed. The
    // captured locals stay alive because the job runs within that call.
    whenModal<TFormWizard>([&](TFormWizard *wizard) {
        const auto keepHeadingPicture = [&] {
            headingPictures.push_back(wizard->ImagePage->pixmap().toImage());
        };
        categoryRows = rowsOf(wizard->ListBoxFolders);
        keepHeadingPicture();
        wizard->ListBoxFolders->setCurrentRow(1); // "Универсальные"
        ASSERT_EQ(wizard->BrowserTemplates->Count(), 1);
        EXPECT_TRUE(DrawsAGlyph(wizard->ButtonNext)); // the arrow of "Далее"
        QTest::mouseClick(wizard->ButtonNext, Qt::LeftButton);
        ASSERT_EQ(wizard->PageControl->currentIndex(), TFormWizard::pgImages);
        // One per placeholder group over all slides of the template: 2 + 3 + 1 + 2 = 8.
        EXPECT_EQ(wizard->RecommendedCount, 8);
        EXPECT_FALSE(wizard->ButtonNext->isEnabled());
        keepHeadingPicture();
        // The click below asks for files at once, so the answer has to be waiting.
        dialogs.OpenAnswers.push_back(photos);
        QTest::mouseClick(wizard->ButtonAddPhotos1, Qt::LeftButton);
        recommended = wizard->LabelRecommended->text().toStdString();
        QTest::mouseClick(wizard->ButtonNext, Qt::LeftButton);
        ASSERT_EQ(wizard->PageControl->currentIndex(), TFormWizard::pgMusic);
        // The title and final slides take 2 photos each, leaving 6 of the 10. The middle slides of
        // 3 and 1 use 4 of them, and the last 2 need a third middle slide: 1 + 3 + 1 = 5.
        EXPECT_EQ(wizard->CountSlides, 5);
        keepHeadingPicture();
        dialogs.OpenAnswers.push_back({tone});
        wizard->AddMusicFiles(wizard->AskMusic());
        EXPECT_EQ(wizard->ListBoxMusic->count(), 1);
        musicTime = wizard->LabelMusicTime1->text().toStdString();
        EXPECT_EQ(wizard->ButtonNext->text(), "Готово");
        EXPECT_TRUE(wizard->ButtonNext->font().bold());
        EXPECT_TRUE(DrawsAGlyph(wizard->ButtonNext)); // the tick of "Готово"
        reachedEnd = true;
        QTest::mouseClick(wizard->ButtonNext, Qt::LeftButton);
    });
    actions.StartWizard();

    EXPECT_TRUE(reachedEnd);
    ASSERT_EQ(headingPictures.size(), 3u);
    for (const QImage &picture : headingPictures)
        EXPECT_FALSE(picture.isNull());
    // Only neighbouring pages are compared; the first and third pictures are not checked against
    // each other.
    EXPECT_NE(headingPictures[0], headingPictures[1]);
    EXPECT_NE(headingPictures[1], headingPictures[2]);
    // "Все" comes first although no template was saved under that name.
    EXPECT_EQ(categoryRows,
              (std::vector<std::string>{"Все", "Универсальные", "Свадьба", "Пользовательские"}));
    EXPECT_EQ(recommended, "Добавлено 10 фото (рекомендовано 8)");
    EXPECT_EQ(musicTime, "Общая длительность музыки: 0:00:02");
    ASSERT_EQ(show->Count(), 5);
    EXPECT_EQ(host.AfterGenerates, 1);
    ASSERT_EQ(music.Count(), 1);
    EXPECT_EQ(music.GetItem(0)->FileName, tone);
    EXPECT_TRUE(settings.SaveFirstSlide);
    // The first middle slide shows photos 2, 3 and 4.
    std::vector<std::string> shown;
    // The title slide used up photos 0 and 1, so slide 1 begins with photo 2. The cast passes over
    // layers that are not images.
    for (int i = 0; i < show->GetItems(1)->Count(); ++i)
        if (auto *image = dynamic_cast<TZelLayerImage *>(show->GetItems(1)->GetItems(i)))
            shown.push_back(image->EffectsAndCropData.FileName);
    EXPECT_EQ(shown, (std::vector<std::string>{photos[2], photos[3], photos[4]}));
}

TEST_F(WizardTest, CancelLeavesTheShowAlone) {
    TActionsShowTemplates actions(host, dialogs);
    whenModal<TFormWizard>([](TFormWizard *wizard) { wizard->ButtonCancel->click(); });
    actions.StartWizard();
    // The single slide is the empty one left behind when the templates were made.
    EXPECT_EQ(show->Count(), 1);
    EXPECT_EQ(host.AfterGenerates, 0);
}

TEST_F(WizardTest, TemplateWithoutPlaceholdersStaysOnTheFirstPage) {
    // Group 0 on both slides gives layers that do not count as placeholders. The template is saved
    // before the wizard is built so that its category is listed.
    makeShowTemplate("Простые", "Plain", {{0}, {0}}, false, false);
    TActionsShowTemplates actions(host, dialogs);
    TFormWizard wizard(dialogs);
    wizard.SetActions(&actions);
    wizard.show();
    const auto rows = rowsOf(wizard.ListBoxFolders);
    // Looks the row up by caption, so the test does not depend on where the added category is
    // sorted in.
    const int plain = int(std::find(rows.begin(), rows.end(), "Простые") - rows.begin());
    wizard.ListBoxFolders->setCurrentRow(plain);
    ASSERT_EQ(wizard.BrowserTemplates->Count(), 1);
    wizard.Next();
    EXPECT_EQ(wizard.PageControl->currentIndex(), TFormWizard::pgTemplates);
}

TEST_F(WizardTest, OnlyWebAddressesOfInfoFilesOpen) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // wizard reads it. The spaces and the CR LF around the address check that padding does not get
    // a file address through.
    std::ofstream(templateFolder("Свадьба", "White") + "Info.txt") << "  file:///bin/sh\r\n";
    std::ofstream(templateFolder("Универсальные", "Classic") + "Info.txt")
        << "https://example.org/classic\n";
    TActionsShowTemplates actions(host, dialogs);
    TFormWizard wizard(dialogs);
    wizard.SetActions(&actions);
    wizard.show();
    const auto rows = rowsOf(wizard.ListBoxFolders);
    wizard.ListBoxFolders->setCurrentRow(2); // "Свадьба"
    ASSERT_EQ(rows[2], "Свадьба");
    wizard.UpdateComponents();
    // The mark appears for this file address too; it is the click that must not open it.
    EXPECT_TRUE(wizard.ButtonPlayTemplate->isVisibleTo(&wizard));
    EXPECT_TRUE(DrawsAGlyph(wizard.ButtonPlayTemplate)); // the play picture before the words
    {
        // The words are underlined while the mouse is over them, as a link.
        QPushButton &mark = *wizard.ButtonPlayTemplate;
        // A line as long as most of the words: no letter has one.
        const int line = mark.fontMetrics().horizontalAdvance(mark.text()) * 3 / 4;
        // Kept as the reference: after the mouse leaves, the button must match it pixel for pixel.
        const QImage away = mark.grab().toImage();
        EXPECT_LT(LongestLightRun(away), line) << "not underlined";
        // The events are sent straight to the button, so the result does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(&mark, &enter);
        EXPECT_GT(LongestLightRun(mark.grab().toImage()), line) << "underlined under the mouse";
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&mark, &leave);
        EXPECT_EQ(mark.grab().toImage(), away);
    }
    wizard.ButtonPlayTemplate->click();
    EXPECT_TRUE(dialogs.Addresses.empty());
    wizard.ListBoxFolders->setCurrentRow(1);
    wizard.ButtonPlayTemplate->click();
    // Exactly one entry: the earlier click on the file address added none, and the line break
    // after this address has been removed.
    EXPECT_EQ(dialogs.Addresses, (std::vector<std::string>{"https://example.org/classic"}));
    // A template without an info file shows no mark.
    wizard.ListBoxFolders->setCurrentRow(3);
    EXPECT_FALSE(wizard.ButtonPlayTemplate->isVisibleTo(&wizard));
}

TEST_F(WizardTest, PhotoEditsKeepEachCropTextWithItsPhoto) {
    const auto photos = makePhotos(5);
    TActionsShowTemplates actions(host, dialogs);
    TFormWizard wizard(dialogs);
    wizard.SetActions(&actions);
    wizard.AddPhotoFiles(photos);
    wizard.TurnPhoto(1);
    // A copy of the text, so it can still be compared once the deletion has shifted the list.
    const std::string turned = wizard.PhotoList[1].CropInfo;
    EXPECT_FALSE(turned.empty());
    // DeletePhotos works on the browser's selection. Removing photo 0 moves the turned photo from
    // index 1 to index 0, and its crop text has to move along.
    wizard.BrowserPhotos->SetSelectedIndex(0);
    wizard.DeletePhotos();
    ASSERT_EQ(wizard.PhotoList.size(), 4u);
    EXPECT_EQ(wizard.PhotoList[0].FileName, photos[1]);
    EXPECT_EQ(wizard.PhotoList[0].CropInfo, turned);
    std::vector<std::string> files, crops;
    // The two vectors run in parallel: crops[i] belongs to files[i].
    wizard.GetSelectedPhotos(files, &crops);
    EXPECT_EQ(crops.front(), turned);
    std::filesystem::remove(photos[2]); // vanished photos are left out
    // Photos 1 to 4 were left and photo 2 is now gone from disk, which makes 3. The vectors still
    // held 4 entries from the previous call, so a size of 3 also shows that they are refilled and
    // not appended to.
    wizard.GetSelectedPhotos(files, &crops);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(crops.size(), 3u);
}

TEST_F(WizardTest, ACropKeepsItsFrameWithTheTurnAndShowsTheCroppedThumbnail) {
    const auto photos = makePhotos(2);
    TActionsShowTemplates actions(host, dialogs);
    TFormWizard wizard(dialogs);
    wizard.SetActions(&actions);
    wizard.AddPhotoFiles(photos);
    wizard.TurnPhoto(1);
    // The turn alone has already written a crop text. Its angle and frame are what the cancelled
    // and the accepted crop are measured against.
    const TCropInfo turned = StringToCropInfo(wizard.PhotoList[1].CropInfo);

    wizard.CropPhoto(1); // cancelled
    ASSERT_EQ(dialogs.Crops.size(), 1u);
    // Taken by value because the next CropPhoto records another request in the same list.
    const TCropRequest shown = dialogs.Crops[0];
    EXPECT_EQ(shown.FileName, photos[1]);
    EXPECT_EQ(shown.Angle, turned.Angle) << "the crop window shows the photo turned";
    EXPECT_FALSE(shown.OfferAutoCrop);
    EXPECT_GT(shown.PreviewSize, 0);
    EXPECT_EQ(StringToCropInfo(wizard.PhotoList[1].CropInfo).Rect.Right, turned.Rect.Right);

    // Starting from the request keeps the angle as the window received it; only the frame,
    // proportions and preview are changed.
    TCropRequest answer = shown;
    // The left half of the picture: the third value is the right edge and must come back as
    // Rect.Right 0.5.
    answer.Crop = {0, 0, 0.5f, 1};
    answer.Proportions = 2;
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    answer.Preview = TBitmap32::FromQImage(red);
    dialogs.CropAnswers = {answer};
    wizard.CropPhoto(1);
    const TCropInfo cropped = StringToCropInfo(wizard.PhotoList[1].CropInfo);
    EXPECT_FLOAT_EQ(cropped.Rect.Right, 0.5f);
    EXPECT_EQ(cropped.SaveProportions, 2);
    EXPECT_EQ(cropped.Angle, turned.Angle);
    const QImage thumbnail = wizard.BrowserPhotos->Thumbnail(1);
    ASSERT_FALSE(thumbnail.isNull());
    const QColor middle = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
    EXPECT_GT(middle.red(), 200) << "the browser shows the cropped picture";
    // This is the check that tells the pictures apart. Photo 1 was generated with hue 37, an
    // orange with red 220 and green about 154, so it would pass the red test above but not this
    // one.
    EXPECT_LT(middle.green(), 60);
}

// The crop and turn buttons float over the picked photo: both whole inside the view (the first
// photo's crop button was cut off at its left edge), and a click on each acts on that photo.
TEST_F(WizardTest, TheFloatingButtonsShowWholeOverThePickedPhoto) {
    const auto photos = makePhotos(3);
    TActionsShowTemplates actions(host, dialogs);
    bool checked = false;
    whenModal<TFormWizard>([&](TFormWizard *wizard) {
        wizard->ListBoxFolders->setCurrentRow(1);
        QTest::mouseClick(wizard->ButtonNext, Qt::LeftButton);
        ASSERT_EQ(wizard->PageControl->currentIndex(), TFormWizard::pgImages);
        dialogs.OpenAnswers.push_back(photos);
        QTest::mouseClick(wizard->ButtonAddPhotos1, Qt::LeftButton);
        QWidget *view = wizard->BrowserPhotos->viewport();
        for (int index : {0, 2}) {
            SCOPED_TRACE(index);
            // ThumbnailRect counts from the top of the whole content, while clicks and button
            // positions count from the top of the view. Subtracting ViewTop converts: a thumbnail
            // at 300 in a view scrolled by 120 lies at 180.
            const QRect thumbnail = wizard->BrowserPhotos->ThumbnailRect(index).translated(
                0, -wizard->BrowserPhotos->ViewTop());
            QTest::mouseClick(view, Qt::LeftButton, {}, thumbnail.topLeft() + QPoint(4, 4));
            ASSERT_EQ(wizard->BrowserPhotos->SelectedIndex(), index);
            for (QPushButton *button : {wizard->ButtonCrop, wizard->ButtonRotate}) {
                EXPECT_TRUE(button->isVisible());
                EXPECT_TRUE(view->rect().contains(button->geometry()))
                    << button->text().toStdString() << " is cut off by the view";
                EXPECT_TRUE(thumbnail.contains(button->geometry().center()))
                    << button->text().toStdString() << " lies off the photo";
            }
            EXPECT_FALSE(
                wizard->ButtonCrop->geometry().intersects(wizard->ButtonRotate->geometry()));
        }
        // The loop ended on index 2, so that photo is still picked and the buttons act on it.
        const std::string before = wizard->PhotoList[2].CropInfo;
        QTest::mouseClick(wizard->ButtonRotate, Qt::LeftButton);
        EXPECT_NE(wizard->PhotoList[2].CropInfo, before) << "the turn acts on the picked photo";
        EXPECT_EQ(wizard->PhotoList[0].CropInfo, "");
        // No crop answer is queued, so the window counts as cancelled, but the request is recorded
        // and names the photo.
        QTest::mouseClick(wizard->ButtonCrop, Qt::LeftButton);
        ASSERT_EQ(dialogs.Crops.size(), 1u);
        EXPECT_EQ(dialogs.Crops[0].FileName, photos[2]);

        // A right click on another photo picks it, and the menu's delete removes that one.
        const QPoint onFirst = wizard->BrowserPhotos->ThumbnailRect(1)
                                   .translated(0, -wizard->BrowserPhotos->ViewTop())
                                   .center();
        // Despite its name, the point is the centre of photo 1. Photo 2 is still picked at this
        // moment, so if the right click did not move the selection, the delete would remove the
        // wrong photo and the file names below would show it.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onFirst, view->mapToGlobal(onFirst));
        QApplication::sendEvent(view, &menuEvent);
        QMenu *menu = wizard->PopupBrowserPhotos;
        // The wait keeps the event loop running until the menu is up.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction *remove = nullptr;
        for (QAction *item : menu->actions())
            if (item->text() == "Удалить")
                remove = item;
        ASSERT_NE(remove, nullptr);
        EXPECT_TRUE(remove->isEnabled()) << "the photo under the click is picked";
        remove->trigger();
        // Triggering an action from code does not close its menu as a real click would, so it is
        // closed by hand.
        menu->close();
        ASSERT_EQ(wizard->PhotoList.size(), 2u);
        EXPECT_EQ(wizard->PhotoList[0].FileName, photos[0]);
        EXPECT_EQ(wizard->PhotoList[1].FileName, photos[2]);
        checked = true;
        // Ends the modal loop, so StartWizard can return to the test body.
        wizard->ButtonCancel->click();
    });
    actions.StartWizard();
    EXPECT_TRUE(checked);
}

TEST_F(WizardTest, MusicListEditsAndTheCutWindow) {
    TActionsShowTemplates actions(host, dialogs);
    TFormWizard wizard(dialogs);
    wizard.SetActions(&actions);
    // Questions the wizard asks in this test are answered Yes, including the one about fitting the
    // show to the music.
    dialogs.DefaultButton = idYes;
    const std::string tone = makeTone(1);
    const std::string broken = path("broken.mp3");
    std::ofstream(broken) << "not a sound";
    // The same tone is given twice on purpose. Duplicates are kept and the unreadable file in
    // between is reported and left out without stopping the rest, which makes 2 tracks and 1
    // message.
    wizard.AddMusicFiles({tone, broken, tone});
    EXPECT_EQ(wizard.TempTrackList->Count(), 2);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_NE(dialogs.Messages[0].find(broken), std::string::npos);
    // The last track added becomes the current one. As row 1 of 2 it is already at the bottom, so
    // it can only go up.
    EXPECT_EQ(wizard.ListBoxMusic->currentRow(), 1);
    EXPECT_FALSE(wizard.ButtonGoBottom->isEnabled());
    EXPECT_TRUE(wizard.ButtonGoTop->isEnabled());

    // The second argument is the horizontal position of the click. Ten pixels from the right edge
    // opens the cut window, which is not modal and is therefore found as a child of the wizard.
    wizard.MusicRowClick(0, wizard.ListBoxMusic->viewport()->width() - 10);
    auto *cut = wizard.findChild<TFormCutMusic *>();
    ASSERT_NE(cut, nullptr);
    cut->close();

    wizard.AskMusicSync();
    EXPECT_TRUE(wizard.SyncMusic);
    wizard.ClearMusic();
    EXPECT_EQ(wizard.TempTrackList->Count(), 0);
    // The wizard is never shown here, so isVisible would be false for any of its children.
    // isHidden tells whether the button itself was hidden.
    EXPECT_FALSE(wizard.ButtonAddMusic->isHidden()); // the big add button of an empty list
}

TEST_F(WizardTest, TheMusicSyncButtonAsksTheQuestionAsOneParagraph) {
    TActionsShowTemplates actions(host, dialogs);
    TFormWizard wizard(dialogs);
    wizard.SetActions(&actions);
    dialogs.DefaultButton = idNo;
    // One track is loaded first, since the sync button has to be enabled for the click to count.
    wizard.AddMusicFiles({makeTone(1)});
    ASSERT_TRUE(wizard.ButtonMusicSync->isEnabled());
    QTest::mouseClick(wizard.ButtonMusicSync, Qt::LeftButton);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0],
              "Данная функция позволяет синхронизировать Ваше слайд-шоу с музыкой. В результате "
              "длительность каждого слайда будет выставлена в соответствии с "
              "продолжительностью музыки.\n\nПродолжить?");
    EXPECT_FALSE(wizard.SyncMusic); // answered No
}

TEST_F(WizardTest, DeletingAUserTemplateRemovesItsFolder) {
    TActionsShowTemplates actions(host, dialogs);
    TFormWizard wizard(dialogs);
    wizard.SetActions(&actions);
    // Confirms the deletion.
    dialogs.DefaultButton = idYes;
    wizard.show();
    const auto rows = rowsOf(wizard.ListBoxFolders);
    ASSERT_EQ(rows.back(), "Пользовательские");
    wizard.ListBoxFolders->setCurrentRow(int(rows.size()) - 1);
    ASSERT_EQ(wizard.BrowserTemplates->Count(), 1);
    EXPECT_TRUE(wizard.PanelDelTemplates->isVisibleTo(&wizard));
    wizard.DeleteTemplate();
    // The folder carries the stored category name "User", not the caption shown in the list.
    EXPECT_FALSE(std::filesystem::exists(templateFolder("User", "Mine")));
    EXPECT_EQ(wizard.BrowserTemplates->Count(), 0);
    // Shipped categories offer no delete.
    wizard.ListBoxFolders->setCurrentRow(1);
    EXPECT_FALSE(wizard.PanelDelTemplates->isVisibleTo(&wizard));
}

} // namespace
