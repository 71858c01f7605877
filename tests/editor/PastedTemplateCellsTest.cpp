// A collage or a title added from its page gets a cell showing the slide as the player draws it,
// also when the user cancels the dialog that offers to put photos or texts in.

#include "tests/editor/PlayerFrames.h"
#include "tests/editor/StripWindowFixture.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

#include "editor/templates/ActionsTitles.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/TemplateDialogs.h"
#include "layers/PictureRoutines.h"
#include "widgets/ThumbnailView.h"

namespace {

// Mean difference of the colour channels of two pictures of the same size; 255 when they differ
// in size.
double meanDifference(const TBitmap32 &A, const TBitmap32 &B) {
    if (A.Width() != B.Width() || A.Height() != B.Height() || A.Empty())
        return 255;
    double sum = 0;
    for (int y = 0; y < A.Height(); ++y)
        for (int x = 0; x < A.Width(); ++x) {
            const TColor32 a = A.Pixel(x, y), b = B.Pixel(x, y);
            for (int shift : {0, 8, 16})
                sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        }
    return sum / (3.0 * A.Width() * A.Height());
}

class PastedTemplateCellsTest : public StripWindowTest {
protected:
    void SetUp() override {
        StripWindowTest::SetUp();
        const std::string titles = AppDataManager->AppDirectory + "Templates/Titles";
        std::filesystem::create_directories(titles);
        std::filesystem::copy(std::string(KALVARIS_BIN_DIR) + "/resources/Templates/Titles", titles,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(PastedTemplateCellsTest, ACancelledDialogLeavesACellPictureOfTheSlide) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0]});
    const TTemplateViews &views = window.ActionsTitles->Views();
    window.ActionsTitles->ShowCollages(views.ButtonAllCollages);
    window.ActionsTitles->ShowTitles(0);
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
        execDialog = [&asked](QDialog &dialog) {
            if (auto *collage = dynamic_cast<TFormAfterCollage *>(&dialog)) {
                asked = true;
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
        execDialog = nullptr;
        ASSERT_TRUE(asked) << "the dialog was offered";
        ASSERT_EQ(window.TimeLine->FrameList().Count(), cells + 1);
        const int index = cells;
        TSlide *slide = SlideContainer->GetItems(index);
        TBitmap32 frame = PlayerFrameAt(window, slide->mBeginTime + slide->mTimeLength / 2,
                                        [](const TBitmap32 &) { return true; });
        ASSERT_TRUE(ResizeBitmap32(&frame, 154, 88, true));
        double difference = 255;
        // The check below reports how far the cell is from the frame.
        (void)QTest::qWaitFor(
            [&] {
                const TBitmap32 *cell = window.TimeLine->FrameList().GetItem(index)->PreviewData;
                difference = cell ? meanDifference(*cell, frame) : 255;
                return difference < 20;
            },
            5000);
        EXPECT_LT(difference, 20) << "the cell shows the slide the player draws";
    }
}

} // namespace
