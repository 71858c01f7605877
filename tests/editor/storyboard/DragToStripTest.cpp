// A transition and an effect dragged from their pages onto strip cells with the mouse, as Qt
// Test drives it in a shown window.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <filesystem>

#include "editor/storyboard/SlideTemplateFile.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "widgets/ThumbnailView.h"
#include "tests/editor/storyboard/StoryBoardFixture.h"
#include "tests/editor/storyboard/StoryBoardTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Plays a whole drag with the mouse, from a thumbnail on the transitions or effects page to a cell
// of the strip, and checks which slide changed. SetUp puts the transition pictures on disk, builds
// both pages and the strip inside one shown window and adds three slides. drag() finds the target
// through cellCentre(), which asks the strip itself where a cell lies, and then sends the events
// to the thumbnail view. The tests read the outcome from SlideContainer and the strip's frame
// list, and finish with the fixture's paired() check.
class DragToStripTest : public StoryBoardFixture {
protected:
    void SetUp() override {
        StoryBoardFixture::SetUp();
        if (!storyboard_test::TextureCachesReady())
            GTEST_SKIP() << "no off-screen OpenGL context";
        // The pictures must be on disk before FillTransitionGroups runs. These four are the
        // thumbnails that the transition test later counts on page 2.
        for (int n = 1; n <= 4; ++n) {
            const fs::path file = fs::path(path("program")) / "Resources/Transitions/3D" /
                                  (std::to_string(n) + ".png");
            fs::create_directories(file.parent_path());
            storyboard_test::WritePicture(file.string(), 40, 30, Qt::darkCyan);
        }
        transitions->FillTransitionGroups();
        // The areas don't overlap: the pages cover x 0 to 440 and 450 to 890 down to y 300, and
        // the strip lies below them from y 330 to 490. A point on the strip is therefore never on
        // a page.
        window->resize(900, 520);
        transitionsPage = new QWidget(window.get());
        transitionsPage->setGeometry(0, 0, 440, 300);
        transitions->BuildPage(transitionsPage);
        effectsPage = new QWidget(window.get());
        effectsPage->setGeometry(450, 0, 440, 300);
        effects->BuildPage(effectsPage);
        strip->setGeometry(0, 330, 880, 160);
        for (const char *name : {"a.png", "b.png", "c.png"})
            storyboard_test::WritePicture(path(name), 64, 48, Qt::red);
        sb.AddImages({path("a.png"), path("b.png"), path("c.png")});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The middle of cell i on the strip, in the strip's coordinates.
    QPoint cellCentre(int i) {
        // Uses StartMoving and StopMoving as a hit test at each x along the middle row, and keeps
        // the first and last x that answer with cell i. If these were 100 and 179, the centre
        // would be 139. A cell that is never hit leaves both at -1 and fails the expectation
        // below.
        int first = -1, last = -1;
        for (int x = 0; x < strip->width(); ++x) {
            strip->StartMoving(mmFrameWithBorder, QPoint(x, strip->height() / 2));
            if (strip->StopMoving() == i) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        EXPECT_GE(first, 0) << "cell " << i << " is on the strip";
        return QPoint((first + last) / 2, strip->height() / 2);
    }
    // Presses on a thumbnail, moves in two steps onto the strip's cell and lets go there.
    void drag(TThumbnailView *view, int thumbnail, int cell) {
        QWidget *viewport = view->viewport();
        const QPoint from = view->ThumbnailRect(thumbnail).center();
        // All the events go to the viewport, even those beyond its edges, so the cell's point is
        // taken through global coordinates into the viewport's own.
        const QPoint to = viewport->mapFromGlobal(strip->mapToGlobal(cellCentre(cell)));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // A short move with the button down comes first, so that the view sees the pointer travel
        // before it jumps to the cell.
        QTest::mouseMove(viewport, from + QPoint(8, 8));
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    QWidget *transitionsPage = nullptr, *effectsPage = nullptr;
};

TEST_F(DragToStripTest, ATransitionDroppedOnACellIsApplied) {
    transitions->ShowPage(2, -1, nullptr);
    TThumbnailView *view = transitions->ActiveBrowser();
    ASSERT_EQ(view->Count(), 4);
    // Both numbers count from 0: the second thumbnail goes to the third cell. The frame must then
    // record group 2, the page shown, and index 1, the thumbnail.
    drag(view, 1, 2);
    EXPECT_EQ(SlideContainer->GetItems(2)->mAnimation, saRulonRight);
    EXPECT_EQ(strip->FrameList().GetItem(2)->EffectGroup(), 2);
    EXPECT_EQ(strip->FrameList().GetItem(2)->EffectIndex(), 1);
    EXPECT_EQ(strip->FrameIndex(), 2);
    EXPECT_NE(SlideContainer->GetItems(1)->mAnimation, saRulonRight) << "only the cell dropped on";
    EXPECT_FALSE(transitions->DragDropForm->isVisible());
    EXPECT_TRUE(paired());
}

TEST_F(DragToStripTest, AnEffectDroppedOnACellRebuildsItsSlide) {
    const std::string folder = path("program") + "/Templates/Effects/Category 1/Zoom/";
    fs::create_directories(folder);
    storyboard_test::WritePicture(folder + "Preview.jpg", 40, 30, Qt::gray);
    // The template is put together in a local slide and written to its folder before ShowEffects,
    // which has to find it there to list one thumbnail.
    TSlide effect;
    effect.mTimeLength = 6;
    auto *photo = dynamic_cast<TZelLayerImage *>(
        AddImageLayer(0, &effect, path("a.png"), fpmFit, nullptr, 1));
    ASSERT_TRUE(photo);
    photo->GroupID = 1;
    WriteSlideTemplate(effect, folder + "Template.tmpfs");
    effects->ShowEffects(0);
    ASSERT_EQ(effects->BrowserEffects->Count(), 1);
    drag(effects->BrowserEffects, 0, 1);
    EXPECT_TRUE(SlideContainer->GetItems(1)->mIsEffectApply);
    // The slides on both sides of the target must stay untouched.
    EXPECT_FALSE(SlideContainer->GetItems(0)->mIsEffectApply);
    EXPECT_FALSE(SlideContainer->GetItems(2)->mIsEffectApply);
    EXPECT_TRUE(paired());
}

} // namespace
