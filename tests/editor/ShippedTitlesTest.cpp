// Every shipped title and collage pasted through the real window: a title's slide looks like its
// preview picture, a collage shows the user's photos, and the template's picture shown over the
// player while it was picked gives way to the pasted slide.

#include "tests/editor/PlayerFrames.h"
#include "tests/editor/StripWindowFixture.h"

#include <QAbstractButton>
#include <QLabel>

#include "editor/templates/ActionsTitles.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "widgets/ThumbnailView.h"

namespace {

// The mean difference of the colour channels of two pictures at the size of the second.
double meanDifference(const TBitmap32 &frame, const QImage &preview) {
    const QImage image =
        QImage(reinterpret_cast<const uchar *>(frame.Bits()), frame.Width(), frame.Height(),
               QImage::Format_RGB32)
            .scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage other = preview.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = other.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * other.width() * other.height());
}

// The template's picture was shown over the player once it was picked.
void pick(TMainForm &window, TThumbnailView &view, int index) {
    view.SetSelectedIndex(index);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.Image32Preview->isVisible(); }, 5000))
        << "the picked template's picture shows";
}

// The picture over the player is gone and no timer brings it back.
bool previewGone(TMainForm &window) {
    return !window.Image32Preview->isVisible() && !window.TimerUpdatePreview->isActive();
}

TEST_F(StripWindowTest, EveryPastedTitleLooksLikeItsPreview) {
    TMainForm &window = started();
    const TTemplateViews &views = window.ActionsTitles->Views();
    window.ActionsTitles->ShowTitles(0);
    TThumbnailView &titles = *views.BrowserTitles;
    ASSERT_GE(titles.Count(), 3);
    execDialog = [](QDialog &dialog) {
        return dynamic_cast<TFormAfterTitles *>(&dialog) ? int(QDialog::Accepted) : -1;
    };
    for (int i = 0; i < titles.Count(); ++i) {
        SCOPED_TRACE(titles.Caption(i).toStdString());
        const QImage preview(titles.FileName(i));
        ASSERT_FALSE(preview.isNull());
        pick(window, titles, i);
        views.ButtonTitleAdd->click();
        EXPECT_TRUE(previewGone(window)) << "the pasted slide shows, not the template's picture";
        const int slide = SlideContainer->Count() - 1;
        double difference = 255;
        // The text's texture loads on the load thread: the frame settles once it is in. The check
        // below reports how far it is from the preview.
        (void)QTest::qWaitFor(
            [&] {
                difference = meanDifference(frameOfSlide(window, slide), preview);
                return difference < 12;
            },
            10000);
        EXPECT_LT(difference, 12) << "mean colour difference from the preview";
    }
}

TEST_F(StripWindowTest, EveryPastedCollageShowsThePhotos) {
    TMainForm &window = started();
    const TTemplateViews &views = window.ActionsTitles->Views();
    window.ActionsTitles->ShowCollages(views.ButtonAllCollages);
    TThumbnailView &collages = *views.BrowserCollages;
    ASSERT_GE(collages.Count(), 3);
    execDialog = [this](QDialog &dialog) {
        auto *after = dynamic_cast<TFormAfterCollage *>(&dialog);
        if (!after)
            return -1;
        after->AddFiles(photos, TFormAfterCollage::skPhoto);
        return int(QDialog::Accepted);
    };
    for (int i = 0; i < collages.Count(); ++i) {
        SCOPED_TRACE(collages.Caption(i).toStdString());
        pick(window, collages, i);
        views.ButtonCollageAdd->click();
        EXPECT_TRUE(previewGone(window));
        const int slide = SlideContainer->Count() - 1;
        const TBitmap32 frame = frameOfSlide(window, slide);
        EXPECT_EQ(photosSeen(frame), int(photoFilesOf(*SlideContainer->GetItems(slide)).size()));
        EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 10);
        const TBitmap32 *cell = window.TimeLine->FrameList().GetItem(slide)->PreviewData;
        ASSERT_NE(cell, nullptr);
        EXPECT_GT(photoPixels(*cell), sampledPixels(*cell) / 10);
    }
}

} // namespace
