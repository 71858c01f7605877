// The player hands the selected slide to the slide editor and takes the show back: without a
// save the copy it kept comes back, after a save the edited slide stays.

#include "editor/ActionsOpenGL.h"

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/MyTimer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "tests/support/FakePlayerHost.h"
#include "tests/support/FakeStripOwner.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/PositionControls.h"

namespace {

// Builds a player from real widgets and fake owners around the global SlideContainer. The tests
// then go through one hand-over: PrepareEditor stops the player and keeps a copy, edit() stands in
// for the editor, and StartRender takes the show back.
class PlayerHandOverTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before the window, because Qt widgets need an application object.
        WidgetTestApp(Platform::XServer);
        window = std::make_unique<QMainWindow>();
        window->resize(640, 480);
        TPlayerControls c;
        c.Window = window.get();
        c.PanelRight = new QWidget(window.get());
        c.PanelPlayer = new QWidget(c.PanelRight);
        c.LabelTime1 = new QLabel(window.get());
        c.LabelTime2 = new QLabel(window.get());
        c.TrackBar = new TPosbar(window.get());
        c.ButtonPlay = new QToolButton(window.get());
        c.TimeLine = new TTimeLine(stripOwner, window.get());
        c.TimerOpenGL = timer = new QTimer(window.get());
        gl = std::make_unique<TActionsOpenGL>(c, host, clock);
        gl->CreateOpenGL(0);
        // The slide is changed under the container's lock, as edit() does too. The plain pointer
        // is kept for the tests, but the container owns the slide.
        SlideContainer->beginLock();
        slide = SlideContainer->getCurrentSlide();
        slide->Add(std::make_unique<TZelLayerEllipse>());
        slide->mTimeLength = 3;
        layers = slide->Count();
        SlideContainer->endLock();
    }
    void TearDown() override {
        // The player goes first because it works with widgets that the window deletes as their
        // parent.
        gl.reset();
        window.reset();
    }

    // What the editor does to the slide while it is open.
    void edit() {
        // Changes three things that can be told apart afterwards: one more layer, a length of 7
        // where it was 3, and the camera switched on.
        SlideContainer->beginLock();
        slide->Add(std::make_unique<TZelLayerStar>());
        slide->mTimeLength = 7;
        slide->UseCamera = true;
        SlideContainer->endLock();
    }

    TFakeStripOwner stripOwner; // outlives the window's strip
    std::unique_ptr<QMainWindow> window;
    QTimer *timer = nullptr;
    TMyTimer clock;
    TFakePlayerHost host;
    std::unique_ptr<TActionsOpenGL> gl;
    TSlide *slide = nullptr;
    int layers = 0; // with the frame layer the player adds
};

TEST_F(PlayerHandOverTest, PrepareStopsThePlayerAndKeepsACopy) {
    // Started here so that finding it inactive later proves PrepareEditor stopped it.
    timer->start(1);
    slide->UseCamera = true;
    gl->PrepareEditor();
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(gl->RenderThread->isStopped());
    ASSERT_NE(gl->SavedSlide, nullptr);
    EXPECT_EQ(gl->SavedSlide->Count(), layers);
    EXPECT_FALSE(slide->UseCamera) << "the editor opens in layer mode";
}

TEST_F(PlayerHandOverTest, RestoreBringsTheKeptSlideBackAndPlaysOn) {
    gl->PrepareEditor();
    edit();
    // The second argument asks for the kept copy to be put back; the first turns up in mUpdatePos.
    gl->StartRender(1, true, false);
    // Read through the pointer taken in SetUp, so the restored content has to be reachable through
    // that same slide object.
    EXPECT_EQ(slide->Count(), layers);
    EXPECT_DOUBLE_EQ(slide->mTimeLength, 3);
    EXPECT_EQ(gl->SavedSlide, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(gl->mUpdatePos.load(), 1);
}

TEST_F(PlayerHandOverTest, WithoutRestoreTheEditedSlideStays) {
    gl->PrepareEditor();
    edit();
    gl->StartRender(1, false, false);
    // The extra layer is the star. The kept copy is dropped in this case as well, so none is left
    // for the next hand-over.
    EXPECT_EQ(slide->Count(), layers + 1);
    EXPECT_DOUBLE_EQ(slide->mTimeLength, 7);
    EXPECT_EQ(gl->SavedSlide, nullptr);
}

} // namespace
