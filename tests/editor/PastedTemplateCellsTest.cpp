// A collage or a title added from its page gets a cell showing the slide as the player draws it,
// also when the user cancels the dialog that offers to put photos or texts in. A slide template
// added from its page shows the picture it stores, or the slide drawn when it stores none.

#include "KalvarisPaths.h"
#include "tests/editor/PlayerFrames.h"
#include "tests/editor/StripWindowFixture.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "editor/templates/ActionsTitles.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/TemplateDialogs.h"
#include "layers/PictureRoutines.h"
#include "widgets/ThumbnailView.h"

namespace {

// Mean difference of the colour channels of two pictures of the same size; 255 when they differ
// in size.
double meanDifference(const TBitmap32 &A, const TBitmap32 &B) {
    // Empty pictures also give 255, which avoids a division by zero below. No real mean can exceed
    // 255, so a mismatch fails every limit used in the tests.
    if (A.Width() != B.Width() || A.Height() != B.Height() || A.Empty())
        return 255;
    double sum = 0;
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x) {
            // The shifts pick the three low bytes; the top byte is not compared. The casts to int
            // come before the subtraction so that 10 - 20 gives -10 and not a huge unsigned
            // number.
            const TColor32 a = A.Pixel(x, y), b = B.Pixel(x, y);
            for (int shift : {0, 8, 16})
                sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        }
    // The mean is taken over three channels per pixel: pictures that differ by 30 in one channel
    // everywhere give 10. Starting with 3.0 keeps the whole product in floating point.
    return sum / (3.0 * A.Width() * A.Height());
}

// Puts the shipped title and slide templates where the tested program looks for its own, so that
// the template pages have entries to select.
class PastedTemplateCellsTest : public StripWindowTest {
protected:
    void SetUp() override {
        StripWindowTest::SetUp();
        for (const char *kind : {"Titles", "Slides"}) {
            // The path is joined without a separator, so AppDirectory has to end with one.
            const std::string target = AppDataManager->AppDirectory + "Templates/" + kind;
            std::filesystem::create_directories(target);
            // The target exists by now, so the contents of the source folder go straight into it.
            // Files already there are replaced; without overwrite_existing they would make the
            // copy throw.
            std::filesystem::copy(std::string(KALVARIS_BIN_DIR) + "/resources/Templates/" + kind,
                                  target,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
    }
};

TEST_F(PastedTemplateCellsTest, ACancelledDialogLeavesACellPictureOfTheSlide) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0]});
    const TTemplateViews &views = window.ActionsTitles->Views();
    window.ActionsTitles->ShowCollages(views.ButtonAllCollages);
    window.ActionsTitles->ShowTitles(0);
    // Each row cancels its dialog in its own way: the collage through ButtonCancel, the title
    // through the Escape key.
    const struct {
        const char *name;
        TThumbnailView *view;
        QAbstractButton *add;
    } sheets[] = {{"collage, Отмена", views.BrowserCollages, views.ButtonCollageAdd},
                  {"title, Escape", views.BrowserTitles, views.ButtonTitleAdd}};
    for (const auto &sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        ASSERT_GT(sheet.view->Count(), 0);
        sheet.view->SetSelectedIndex(0);
        bool asked = false;
        // The handler runs the two expected dialogs itself and returns -1 for others. It notes in
        // asked that a dialog came up, since a cell added without one would not test cancelling.
        execDialog = [&asked](QDialog &dialog) {
            if (auto *collage = dynamic_cast<TFormAfterCollage *>(&dialog)) {
                asked = true;
                // exec() blocks in its own event loop, so the click has to be queued beforehand;
                // the zero timer fires once that loop runs.
                QTimer::singleShot(0, collage, [collage] { collage->ButtonCancel->click(); });
                return collage->exec();
            }
            if (auto *titles = dynamic_cast<TFormAfterTitles *>(&dialog)) {
                asked = true;
                QTimer::singleShot(0, titles,
                                   [titles] { QTest::keyClick(titles, Qt::Key_Escape); });
                return titles->exec();
            }
            return -1;
        };
        const int cells = window.TimeLine->FrameList().Count();
        sheet.add->click();
        // The handler refers to asked, which lives for this pass of the loop only, so it must not
        // outlast the pass.
        execDialog = nullptr;
        ASSERT_TRUE(asked) << "the dialog was offered";
        ASSERT_EQ(window.TimeLine->FrameList().Count(), cells + 1);
        // The new cell is expected at the end, so the old count is its index: after 1 cell, the
        // new one has index 1.
        const int index = cells;
        TSlide *slide = SlideContainer->GetItems(index);
        // The middle of the slide's time: a slide that begins at 5 and lasts 4 is taken at 7. The
        // callback accepts whatever frame it is given.
        TBitmap32 frame = PlayerFrameAt(window, slide->mBeginTime + slide->mTimeLength / 2,
                                        [](const TBitmap32 &) { return true; });
        // Brought to the size of a cell picture, because meanDifference gives 255 for unequal
        // sizes.
        ASSERT_TRUE(ResizeBitmap32(&frame, 154, 88, true));
        double difference = 255;
        // The check below reports how far the cell is from the frame.
        (void)QTest::qWaitFor(
            [&] {
                // The cell is asked for its picture on every pass, so one that arrives or changes
                // during the wait is seen. No picture yet counts as 255.
                const TBitmap32 *cell = window.TimeLine->FrameList().GetItem(index)->PreviewData;
                difference = cell ? meanDifference(*cell, frame) : 255;
                return difference < 20;
            },
            5000);
        EXPECT_LT(difference, 20) << "the cell shows the slide the player draws";
    }
}

} // namespace

namespace {

TEST_F(PastedTemplateCellsTest, ASlideTemplateCellShowsItsStoredPictureOrTheSlide) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0]});
    // "Мои заставки" gets a template of the red photo's slide that stores a blue picture.
    TBitmap32 blue(154, 88);
    // A plain colour unlike the photo, so the difference tells the stored picture from the drawn
    // slide.
    blue.Clear(0xFF2040E0);
    {
        // The slide wears the blue preview only while the template is saved. It gets its own back
        // afterwards, so blue can reach the new cell only through the template.
        TSlide *photo = SlideContainer->GetItems(0);
        TBitmap32 kept = photo->PreviewBitmap32;
        photo->PreviewBitmap32 = blue;
        ASSERT_TRUE(window.ActionsTitles->SaveAsTemplate(0, photo, "Синяя", false, &blue, "", ""));
        photo->PreviewBitmap32 = kept;
    }
    const TTemplateViews &views = window.ActionsTitles->Views();
    // The two rows cover both sources of a cell picture, and the category decides which template
    // is first in the list.
    const struct {
        const char *name;
        int category;       // of the slide-template page
        bool storedPicture; // the cell shows the blue stored picture, else the slide drawn
    } rows[] = {{"shipped, no stored picture", 0, false}, {"the user's own", 2, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        window.ActionsTitles->ShowSlides(row.category);
        ASSERT_GT(views.BrowserSlides->Count(), 0);
        views.BrowserSlides->SetSelectedIndex(0);
        // The selection was made from code, so the buttons are refreshed by hand: click() on a
        // disabled button does nothing.
        window.ActionsTitles->UpdateButtons();
        const int cells = window.TimeLine->FrameList().Count();
        views.ButtonSlideAdd->click();
        ASSERT_EQ(window.TimeLine->FrameList().Count(), cells + 1);
        TSlide *slide = SlideContainer->GetItems(cells);
        // Blue already has the cell's size; the drawn frame that replaces it is resized to match.
        TBitmap32 expected = blue;
        if (!row.storedPicture) {
            expected = PlayerFrameAt(window, slide->mBeginTime + slide->mTimeLength / 2,
                                     [](const TBitmap32 &) { return true; });
            ASSERT_TRUE(ResizeBitmap32(&expected, 154, 88, true));
        }
        double difference = 255;
        (void)QTest::qWaitFor(
            [&] {
                const TBitmap32 *cell = window.TimeLine->FrameList().GetItem(cells)->PreviewData;
                difference = cell ? meanDifference(*cell, expected) : 255;
                // Ends the wait as soon as the cell is close enough. After 5 seconds without that,
                // the check below fails with the last difference measured.
                return difference < 20;
            },
            5000);
        EXPECT_LT(difference, 20) << "the cell shows "
                                  << (row.storedPicture ? "the stored picture" : "the slide drawn");
    }
}

} // namespace

namespace {

// The frame's outer columns: where a title too long for the slide runs off.
std::vector<TColor32> edgeColumns(const TBitmap32 &Frame) {
    // Six pixels per row, row after row, so the lists of two frames of one size match index by
    // index; a height of 100 gives 600 entries. The frame must be at least 3 pixels wide, or the
    // columns counted from the right become negative.
    std::vector<TColor32> edges;
    for (int y = 0; y < Frame.Height(); ++y)
        for (int x : {0, 1, 2, Frame.Width() - 3, Frame.Width() - 2, Frame.Width() - 1})
            edges.push_back(Frame.Pixel(x, y));
    return edges;
}

double meanDifference(const std::vector<TColor32> &A, const std::vector<TColor32> &B) {
    // As with whole pictures, lists of unequal length or without pixels count as entirely
    // different.
    if (A.size() != B.size() || A.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < A.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(int((A[i] >> shift) & 0xFF) - int((B[i] >> shift) & 0xFF));
    return sum / (3.0 * A.size());
}

// A title given a short text and a 31-character one through the dialog after "Титры": the long
// one is shrunk to stay within the slide, so the frame's edges show the same as with the short.
TEST_F(PastedTemplateCellsTest, ALongTitleStaysWithinTheSlide) {
    TMainForm &window = started();
    const TTemplateViews &views = window.ActionsTitles->Views();
    window.ActionsTitles->ShowTitles(0);
    ASSERT_GT(views.BrowserTitles->Count(), 0);
    // One entry per text in the order of the loop: the short text first, the long one second.
    std::vector<std::vector<TColor32>> edges;
    for (const QString &text : {QString("Лето"), QString("Наше большое летнее путешествие")}) {
        SCOPED_TRACE(text.toStdString());
        // Guards the lengths the comparison depends on: a text that does not have 4 characters
        // must have exactly 31.
        ASSERT_EQ(text.size() == 4 ? 4 : 31, text.size());
        views.BrowserTitles->SetSelectedIndex(0);
        execDialog = [text](QDialog &dialog) {
            auto *titles = dynamic_cast<TFormAfterTitles *>(&dialog);
            if (!titles)
                return -1;
            QTimer::singleShot(0, titles, [titles, text] {
                // Types into the memo when the dialog offers it, otherwise into the first edit
                // line. isVisibleTo asks whether the memo itself is hidden inside the dialog,
                // whatever the state of the dialog.
                QWidget *edit = titles->MemoEdit && titles->MemoEdit->isVisibleTo(titles)
                                    ? static_cast<QWidget *>(titles->MemoEdit)
                                    : titles->EditText[0];
                // With everything selected, the first letter typed replaces the text already
                // there; otherwise the title would be longer than the test means it to be.
                if (auto *line = qobject_cast<QLineEdit *>(edit))
                    line->selectAll();
                else
                    titles->MemoEdit->selectAll();
                // Key by key with the typed letter: Qt Test's own typing knows only ASCII.
                for (const QChar letter : text)
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter),
                                        Qt::NoModifier);
                // The key events are delivered directly, so the whole text is in place before the
                // dialog is confirmed.
                titles->ButtonOk->click();
            });
            return titles->exec();
        };
        const int cells = window.TimeLine->FrameList().Count();
        views.ButtonTitleAdd->click();
        execDialog = nullptr;
        ASSERT_EQ(window.TimeLine->FrameList().Count(), cells + 1);
        const TSlide *slide = SlideContainer->GetItems(window.TimeLine->FrameList().Count() - 1);
        // Both texts are taken at the same fraction of the slide's time, so an animated title is
        // compared at the same stage. A slide that begins at 2 and lasts 5 is taken at 5.
        const TBitmap32 frame = PlayerFrameAt(window, slide->mBeginTime + slide->mTimeLength * 0.6,
                                              [](const TBitmap32 &) { return true; });
        ASSERT_GT(frame.Width(), 0);
        edges.push_back(edgeColumns(frame));
    }
    // The limit is far lower than the 20 used for cells, since both frames come from the same
    // template and neither is resized.
    EXPECT_LT(meanDifference(edges[0], edges[1]), 3) << "nothing of the long title at the edges";
}

// "Удалить" on the slide-template page follows the selection in every category, the shipped ones
// too.
TEST_F(PastedTemplateCellsTest, DeleteFollowsTheSelectionInEverySlideTemplateCategory) {
    TMainForm &window = started();
    const TTemplateViews &views = window.ActionsTitles->Views();
    // findChild looks the tabs up by object name and returns null when there is no match, hence
    // the check before use.
    auto *add = window.PageControl->findChild<QTabWidget *>("PageControlAdd");
    ASSERT_NE(add, nullptr);
    window.PageControl->setCurrentIndex(0);
    // Brings forward the tab that contains the slide browser, found by ancestry so that the order
    // of the tabs does not matter. The list has to be on screen for the mouse click below.
    for (int i = 0; i < add->count(); ++i)
        if (add->widget(i)->isAncestorOf(views.BrowserSlides))
            add->setCurrentIndex(i);
    // Lets the change of page be handled before positions in the list are used.
    QCoreApplication::processEvents();
    // Category 2 holds the user's own templates in the test above; these rows are the others.
    const struct {
        const char *name;
        int category;
    } rows[] = {{"Статические", 0}, {"Анимированные", 1}, {"Светящиеся", 3}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        views.ButtonSlideCategory[row.category]->click();
        TThumbnailView &view = *views.BrowserSlides;
        ASSERT_GT(view.Count(), 0);
        // Clears the selection so that each category starts alike. As it is done from code,
        // UpdateButtons is called by hand.
        view.SetSelectedIndex(-1);
        window.ActionsTitles->UpdateButtons();
        EXPECT_FALSE(views.ButtonSlideDelete->isEnabled()) << "nothing is selected";
        // A real click on the first thumbnail, with no call of UpdateButtons after it: the delete
        // button has to follow the user's selection by itself.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, thumbnailCentre(view, 0));
        EXPECT_EQ(view.SelectedIndex(), 0);
        EXPECT_TRUE(views.ButtonSlideDelete->isEnabled());
    }
}

} // namespace
