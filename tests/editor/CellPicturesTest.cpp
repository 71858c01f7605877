// What the strip's cells show as a user works: the pictures after a step is undone, after a
// project without cell pictures opens, and what one click on the "+" cell and a cancelled wizard
// leave behind.

#include "tests/editor/StripWindowFixture.h"

#include <QCommandLinkButton>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <atomic>

#include "editor/projectcommands/ProjectDialogs.h"
#include "editor/settings/BackgroundEditor.h"
#include "editor/settings/FormSettings.h"
#include "editor/storyboard/CellPictures.h"
#include "engine/base/RenderContextIds.h"
#include "engine/show/Slide.h"
#include "project/ProjectDocument.h"
#include "testkit/TestClips.h"

namespace {

// Slides of the show that have their cell picture.
int cellsWithPictures() {
    int drawn = 0;
    for (int i = 0; i < SlideContainer->Count(); ++i)
        drawn += SlideContainer->GetItems(i)->PreviewBitmap32.Empty() ? 0 : 1;
    return drawn;
}

// The colours of two pictures differ by less than a JPEG and a scaling change them.
bool closeColours(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           60;
}

// Pixels of two pictures of one size that differ clearly, in hundredths of all pixels.
int differingShare(const QImage &a, const QImage &b) {
    if (a.size() != b.size() || a.isNull())
        return 100;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                    std::abs(p.blue() - q.blue()) >
                36)
                ++differing;
        }
    return differing * 100 / (a.width() * a.height());
}

// The middle of a picture shows one of the test clip's frames (each one colour), not a blank quad.
bool showsTheClip(const QColor &middle) {
    for (const test_clips::Rgb &frame : test_clips::ClipColours)
        if (test_clips::near(middle.red(), middle.green(), middle.blue(), frame, 40))
            return true;
    return false;
}

class CellPicturesTest : public StripWindowTest {
public:
    using StripWindowTest::execDialog;

protected:
    void paintStrip() {
        form->TimeLine->repaint();
        QCoreApplication::processEvents();
    }
    // Each cell's picture as the strip shows it, inside its frame.
    std::vector<QImage> seenCells() {
        paintStrip();
        const QImage strip = form->TimeLine->grab().toImage();
        std::vector<QImage> cells(size_t(form->TimeLine->FrameList().Count()));
        for (const TFrameImageInfo &info : form->TimeLine->CurrentFrames)
            if (info.Index >= 0 && info.Index < int(cells.size()))
                cells[size_t(info.Index)] = strip.copy(info.FrameRect.adjusted(2, 2, -2, -2));
        return cells;
    }
    // The show saved as another program writes it, without cell pictures, and opened again
    // through the window's open command after a new project.
    void reopenWithoutCellPictures(TMainForm &window) {
        const std::string project = (root / "bare.qlvp").string();
        TShowWriteOptions options;
        options.Gpu = kPlayerContext;
        options.Settings = &window.ActionsProject->Settings;
        options.WithPreviews = false;
        ASSERT_TRUE(SaveSlideShowToFile(project, options));
        window.ActionsProject->SetModified(false);
        window.Action("ItemNewProject")->trigger();
        ASSERT_EQ(window.TimeLine->FrameList().Count(), 0);
        dialogs.OpenAnswers.push_back({project});
        window.Action("ItemOpenProject")->trigger();
    }
    // Whether each of Cells (indexes into the strip) shows the photo of its slide in its middle:
    // photo Photos[k] for the k-th, or the photo of its index when none are given.
    bool cellsShowTheirPhotos(const std::vector<int> &Cells, const std::vector<int> &Photos = {}) {
        const std::vector<QImage> seen = seenCells();
        for (size_t k = 0; k < Cells.size(); ++k) {
            const QImage &cell = seen[size_t(Cells[k])];
            const int photo = Photos.empty() ? Cells[k] % 6 : Photos[k];
            if (cell.isNull() ||
                !closeColours(cell.pixelColor(cell.rect().center()), PhotoColours[photo]))
                return false;
        }
        return true;
    }
    void expectCellsShowTheirPhotos(const std::vector<int> &Cells,
                                    const std::vector<int> &Photos = {}) {
        const std::vector<QImage> seen = seenCells();
        for (size_t k = 0; k < Cells.size(); ++k) {
            SCOPED_TRACE("cell " + std::to_string(Cells[k]));
            const QImage &cell = seen[size_t(Cells[k])];
            ASSERT_FALSE(cell.isNull());
            const QColor middle = cell.pixelColor(cell.rect().center());
            const QColor &photo = PhotoColours[Photos.empty() ? Cells[k] % 6 : Photos[k]];
            EXPECT_TRUE(closeColours(middle, photo))
                << middle.name().toStdString() << " for " << photo.name().toStdString();
        }
    }
    // Every cell drawn, and every one like the same cell of Expected (Same) or unlike it.
    void expectCells(const std::vector<QImage> &Expected, bool Same) {
        const std::vector<QImage> seen = seenCells();
        ASSERT_EQ(seen.size(), Expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            ASSERT_FALSE(seen[i].isNull()) << "cell " << i << " was drawn";
            const int share = differingShare(seen[i], Expected[i]);
            if (Same)
                EXPECT_LT(share, 3) << "cell " << i;
            else
                EXPECT_GT(share, 10) << "cell " << i;
        }
    }
};

// The cells show the undone show again, not the pictures of the step taken back.
struct UndoCase {
    const char *name;
    std::function<void(TMainForm &)> prepare; // not part of the step undone
    std::function<void(CellPicturesTest &, TMainForm &)> step;
};

TEST_F(CellPicturesTest, UndoBringsBackTheCellsPictures) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    const UndoCase cases[] = {
        {"fit every photo (Ctrl+J)",
         // Stretched first, so fitting puts bars beside the photos.
         [](TMainForm &w) { w.ActionsStoryBoard->StretchSlides(true, false); },
         [](CellPicturesTest &, TMainForm &w) { w.Action("ItemFitAll")->trigger(); }},
        {"proportions 16:9 to 4:3", [](TMainForm &) {},
         [](CellPicturesTest &t, TMainForm &w) {
             t.execDialog = [](QDialog &dialog) {
                 auto *ratio = dynamic_cast<TFormRatio *>(&dialog);
                 if (!ratio)
                     return -1;
                 ratio->ButtonRatio2->click();
                 ratio->ButtonSave->click();
                 return ratio->result();
             };
             w.ButtonProportions->click();
             t.execDialog = nullptr;
             EXPECT_EQ(SlideContainer->GetAspectType(), 0);
         }},
    };
    for (const UndoCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SlideContainer->GetAspectType(), 2);
        window.TimeLine->SelectFrame(0, true, true);
        c.prepare(window);
        const std::vector<QImage> before = seenCells();
        c.step(*this, window);
        expectCells(before, false);
        window.Action("ItemUndo")->trigger();
        expectCells(before, true);
    }
}

// A project written without cell pictures shows every slide in its cell once it is open.
TEST_F(CellPicturesTest, OpenedProjectWithoutCellPicturesShowsItsSlides) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    ASSERT_NO_FATAL_FAILURE(reopenWithoutCellPictures(window));
    ASSERT_EQ(window.TimeLine->FrameList().Count(), 3);
    // The pictures come after the open, drawn beside the user's events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cellsShowTheirPhotos({0, 1, 2}); }, 60000));
    expectCellsShowTheirPhotos({0, 1, 2});
}

// A long show written without cell pictures is the user's as soon as it is open: the window
// takes a click and a cut while no picture is drawn on it, the cells in view get theirs, only
// the cells shown are drawn, and every cell shows its own slide once scrolled to.
TEST_F(CellPicturesTest, OpenedProjectWithoutCellPicturesIsTheUsersAtOnce) {
    TMainForm &window = started();
    constexpr int count = 36;
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i)
        files.push_back(photos[size_t(i % 6)]);
    window.ActionsStoryBoard->AddImages(files);
    ASSERT_EQ(window.TimeLine->FrameList().Count(), count);
    ASSERT_NO_FATAL_FAILURE(reopenWithoutCellPictures(window));
    ASSERT_EQ(window.TimeLine->FrameList().Count(), count);

    // The user looks at the end of the show and cuts the last slide but one.
    window.TimeLine->ScrollToFrame(count - 1);
    paintStrip();
    const TFrameImageInfo *cut = nullptr;
    for (const TFrameImageInfo &info : window.TimeLine->CurrentFrames)
        if (info.Index == count - 2)
            cut = &info;
    ASSERT_NE(cut, nullptr) << "the cell is in view";
    window.TimeLine->DeselectAll(-1);
    QTest::mouseClick(window.TimeLine, Qt::LeftButton, {}, cut->FrameRect.center());
    ASSERT_TRUE(window.TimeLine->FrameList().GetItem(count - 2)->Select());
    window.Action("ItemCutSlide")->trigger();
    ASSERT_EQ(SlideContainer->Count(), count - 1);
    EXPECT_TRUE(window.ActionsProject->IsModified());

    // The cells in view show their own photos, the one after the cut cell moved up.
    auto photoOf = [&](int index) { return (index < count - 2 ? index : index + 1) % 6; };
    paintStrip();
    std::vector<int> inView;
    for (const TFrameImageInfo &info : window.TimeLine->CurrentFrames)
        if (info.Index >= 0 && info.Index < count - 1)
            inView.push_back(info.Index);
    ASSERT_FALSE(inView.empty());
    ASSERT_EQ(std::count(inView.begin(), inView.end(), 0), 0) << "the show's start is out of view";
    auto shownAtTheEnd = [&] {
        std::vector<int> shown;
        for (int index : inView)
            shown.push_back(photoOf(index));
        return shown;
    };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return cellsShowTheirPhotos(inView, shownAtTheEnd()); }, 60000));
    expectCellsShowTheirPhotos(inView, shownAtTheEnd());

    // Nothing was drawn into the slides, and no more pictures are kept than cells were shown.
    EXPECT_EQ(cellsWithPictures(), 0) << "the slides keep no picture of the strip's";
    EXPECT_LT(window.CellPictures->Kept(), size_t(count - 1)) << "only cells shown were drawn";

    // Back at the start, those cells show their photos too.
    window.TimeLine->ScrollToFrame(0);
    paintStrip();
    std::vector<int> atStart;
    for (const TFrameImageInfo &info : window.TimeLine->CurrentFrames)
        if (info.Index >= 0)
            atStart.push_back(info.Index);
    ASSERT_EQ(std::count(atStart.begin(), atStart.end(), 0), 1);
    std::vector<int> startPhotos;
    for (int index : atStart)
        startPhotos.push_back(photoOf(index));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cellsShowTheirPhotos(atStart, startPhotos); }, 60000));
    expectCellsShowTheirPhotos(atStart, startPhotos);
}

// However many cells were shown, only the pictures of the last ones stay.
TEST(CellPictureKeeping, KeepsOnlyThePicturesOfTheCellsLastShown) {
    std::atomic<int> drawn{0};
    TCellPictures pictures([&] { ++drawn; });
    constexpr int slides = int(TCellPictures::KeptPictures) + 60;
    std::vector<int> keys(slides);
    TCellSource fill;
    fill.Fill = TBackgroundData();
    fill.Fill->SingleColor = 0x00FF00;
    // Each cell asked until its picture is there, as repaints ask.
    for (int &key : keys) {
        const TBitmap32 *picture = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (picture = pictures.Picture(&key, fill, 16, 9)) != nullptr; }, 20000));
        EXPECT_EQ(picture->Width(), 16);
        EXPECT_EQ(picture->Height(), 9);
        EXPECT_LE(pictures.Kept(), TCellPictures::KeptPictures);
    }
    EXPECT_EQ(pictures.Kept(), TCellPictures::KeptPictures);
    EXPECT_EQ(drawn.load(), slides) << "each picture drawn once";
    // The last cells shown are kept; the first are drawn again when they show.
    EXPECT_NE(pictures.Picture(&keys.back(), fill, 16, 9), nullptr);
    EXPECT_EQ(pictures.Picture(&keys.front(), fill, 16, 9), nullptr);
}

// One click on the big "+" cell of an empty show asks for photos and adds them.
TEST_F(CellPicturesTest, OneClickOnThePlusCellAddsPhotos) {
    TMainForm &window = started();
    paintStrip();
    const QRect plus = window.TimeLine->AddFrameRect;
    ASSERT_FALSE(plus.isEmpty()) << "the empty strip shows its + cell";
    dialogs.OpenAnswers.push_back({photos[0], photos[1]});
    QTest::mouseClick(window.TimeLine, Qt::LeftButton, {}, plus.center());
    EXPECT_EQ(dialogs.OpenCaptions.size(), 1u) << "one open dialog";
    EXPECT_TRUE(dialogs.OpenMultiple.empty() || dialogs.OpenMultiple.front());
    EXPECT_EQ(window.TimeLine->FrameList().Count(), 2);
}

// Closes the show's making window as soon as it shows, as a user pressing "Отмена".
class CancelMaking : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *progress = qobject_cast<TFormProgress *>(watched);
        if (event->type() != QEvent::Show || !progress)
            return false;
        // The wizard's own progress windows (reading a template) are not the making.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<TFormWizard *>(window) && window->isVisible())
                return false;
        if (progress->windowTitle() == QStringLiteral("Загрузка...")) {
            ++Cancelled;
            QTimer::singleShot(0, progress, [progress] { progress->ButtonCancel->click(); });
        }
        return false;
    }
    int Cancelled = 0;
};

// A wizard whose making is cancelled leaves the empty project as it was: nothing to save.
TEST_F(CellPicturesTest, CancelledWizardLeavesTheProjectUnmodified) {
    TMainForm &window = started();
    ASSERT_FALSE(window.ActionsProject->IsModified());
    CancelMaking cancel;
    qApp->installEventFilter(&cancel);
    makeWizardShow();
    qApp->removeEventFilter(&cancel);
    ASSERT_GE(cancel.Cancelled, 1);
    EXPECT_EQ(window.TimeLine->FrameList().Count(), 0);
    EXPECT_FALSE(window.ActionsProject->IsModified());
    // A new project asks nothing about saving.
    const size_t asked = dialogs.Messages.size();
    window.Action("ItemNewProject")->trigger();
    EXPECT_EQ(dialogs.Messages.size(), asked);
}

} // namespace

// Saving new project settings draws the cells again: a clip's cell shows its frame, every time,
// and the saved project keeps that picture.
TEST_F(CellPicturesTest, ClipCellKeepsItsFrameAfterTheProjectSettings) {
    TMainForm &window = started();
    const std::string clip = (root / "clip.mp4").string();
    test_clips::makeClip(clip, {.width = 64, .height = 48, .frames = 20, .fps = 10});
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return TextureContainerGroups[kPlayerContext].GetMaxTextureSize() > 0; }, 10000));
    window.ActionsStoryBoard->AddImages({clip, photos[0]});
    ASSERT_EQ(window.TimeLine->FrameList().Count(), 2);
    TSlide *clipSlide = window.TimeLine->FrameList().GetItem(0)->DataPointer;
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        // Another slide background each time: a gradient, then a plain colour again.
        execDialog = [attempt](QDialog &dialog) {
            auto *settings = dynamic_cast<TFormSettings *>(&dialog);
            if (!settings)
                return -1;
            QTimer::singleShot(0, settings, [settings, attempt] {
                QRadioButton *type = attempt % 2 == 0 ? settings->Background->RadioGradient
                                                      : settings->Background->RadioColour;
                QTest::mouseClick(type, Qt::LeftButton);
                QTest::mouseClick(settings->ButtonSave, Qt::LeftButton);
            });
            return settings->exec();
        };
        window.Action("ItemSettings2")->trigger();
        execDialog = nullptr;
        ASSERT_EQ(window.ActionsProject->Settings.DefaultBackgroundData.BackgroundType,
                  attempt % 2 == 0 ? btGradient : btColor);
        const TBitmap32 &picture = clipSlide->PreviewBitmap32;
        ASSERT_FALSE(picture.Empty());
        const QColor middle =
            QColor::fromRgba(picture.Pixel(picture.Width() / 2, picture.Height() / 2));
        EXPECT_TRUE(showsTheClip(middle)) << middle.name().toStdString();
        const std::vector<QImage> cells = seenCells();
        ASSERT_FALSE(cells[0].isNull());
        const QColor seen = cells[0].pixelColor(cells[0].rect().center());
        EXPECT_TRUE(showsTheClip(seen)) << seen.name().toStdString();
    }

    const std::string project = (root / "clip show.qlvp").string();
    dialogs.SaveAnswers.push_back(project);
    execDialog = [](QDialog &dialog) {
        return dynamic_cast<TFormFirstSave *>(&dialog) ? int(QDialog::Accepted) : -1;
    };
    window.Action("ItemSaveProjectAs")->trigger();
    execDialog = nullptr;
    ASSERT_TRUE(std::filesystem::exists(project));
    // Read as the editor opens it: the cell pictures come with the media, not without.
    TSlideContainer saved;
    ASSERT_TRUE(LoadSlideShowFromFile(project, &saved, {}).Ok);
    ASSERT_EQ(saved.Count(), 2);
    const TBitmap32 &kept = saved.GetItems(0)->PreviewBitmap32;
    ASSERT_FALSE(kept.Empty());
    const QColor middle = QColor::fromRgba(kept.Pixel(kept.Width() / 2, kept.Height() / 2));
    EXPECT_TRUE(showsTheClip(middle)) << middle.name().toStdString();
}
