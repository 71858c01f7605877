/*
 * Drives the strip control with synthesized mouse, key and wheel events, then checks the strip's
 * own state, the slide and track data, and the reports a fake owner collects. One fixture builds a
 * shown strip of known slides and tracks on the story board; a second, derived from it, starts the
 * same strip in time line mode. Click points come from rectangles that painting records, so a test
 * that changes the layout repaints before it aims again. A clock held by the fixture replaces real
 * time for the repaint limits. The last test needs no strip and draws a stretched picture straight
 * into a bitmap.
 */
#include "tests/support/WidgetTestApp.h"

#include "timeline/StoryBoardBlock.h"
#include "timeline/StretchDrawer.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"

#include "widgets/PositionControls.h"
#include "widgets/WzSpinEdit.h"
#include "tests/support/FakeStripOwner.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A shown strip with six cells (slide lengths 4..9 s), two music tracks and one voice track.
class TimeLineTest : public testing::Test {
protected:
    // Builds the data before the strip is shown, so that the first exposed paint already has cells
    // to lay out. The closing Repaint fills the rectangles that the tests aim at.
    void SetUp() override {
        // Comes first because Qt cannot create a widget before the application object exists.
        WidgetTestApp();
        strip = std::make_unique<TTimeLine>(owner);
        strip->UseDefaultTexts();
        strip->UseDefaultSkin();
        // The strip reads its time from the fixture, so a test moves the clock by adding to now
        // and no real delay enters the result.
        strip->TickCount = [this] { return now; };
        strip->resize(900, 216);
        for (int i = 0; i < 6; ++i) {
            TFrame *cell = strip->AddEmptyFrame();
            cell->Name = std::to_string(i);
            // Lengths differ by one second, so a wrong index shows up as a wrong length: cell 1
            // has 5000 ms, cell 3 has 7000 ms and cell 5 has 9000 ms.
            cell->SetDuration(4000 + 1000 * i);
            // Only the address is stored here. The picture is assigned after the loop, into the
            // same member, so the pointer holds.
            cell->PreviewData = &preview;
        }
        preview = TBitmap32(160, 90, 0xFF3080C0);
        AddTrack(strip->TrackList(), "/music/first song.mp3", 0, 8000, 1000);
        AddTrack(strip->TrackList(), "/music/second.mp3", 1000, 9000, 2000);
        AddTrack(strip->RecordsTrackList(), "/voice/hello.wav", 0, 3000, 500);
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        Repaint();
    }
    // Destroys the strip while the preview picture and the owner still exist. Left to the members'
    // own order, the preview would go first, as it is declared after the strip.
    void TearDown() override { strip.reset(); }

    // Silence is the gap before the track. The sound file is made 5 s longer than its cut, which
    // leaves a later drag of the right handle room to lengthen it.
    static void AddTrack(TTrackList &list, const char *name, int64_t begin, int64_t end,
                         int64_t silence) {
        auto track = std::make_unique<TMusicTrack>(&list);
        track->FileName = name;
        track->CutBegin = begin;
        track->CutEnd = end;
        track->Duration = end + 5000;
        track->SilenceDuration = silence;
        list.AddTrack(std::move(track));
    }
    // Resize lays the strip out, and repaint paints at once instead of queueing, so the rectangles
    // are fresh when this returns.
    void Repaint() {
        strip->Resize();
        strip->repaint();
    }
    // Qt Test's double click ends pressed; the release leaves the mouse as the next test expects.
    void DoubleClick(QPoint at) {
        QTest::mouseDClick(strip.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, at);
    }
    // Finds a cell by its index among those the last paint drew, so a cell scrolled out of view is
    // reported as a failure. The reference points into the strip's own list: take the rectangle
    // out of it before changing the strip.
    const TFrameImageInfo &Cell(int index) {
        for (const TFrameImageInfo &info : strip->CurrentFrames)
            if (info.Index == index)
                return info;
        ADD_FAILURE() << "cell " << index << " not drawn";
        return strip->CurrentFrames.front();
    }
    // Joins the cell names in list order. The untouched strip gives "012345", and a moved cell
    // shows as a moved digit.
    std::string Order() {
        std::string order;
        for (int i = 0; i < strip->FrameList().Count(); ++i)
            order += strip->FrameList().GetItem(i)->Name;
        return order;
    }

    TFakeStripOwner owner; // outlives the strip
    std::unique_ptr<TTimeLine> strip;
    TBitmap32 preview;
    uint64_t now = 1000;
};

// Follows one selection through clicks and keys, each step starting from the state the last one
// left. IsSelect counts the selected cells: Shift from cell 2 to cell 0 gives 3, and Ctrl on cell
// 1 takes it out again, leaving 2.
TEST_F(TimeLineTest, StoryBoardClicksSelectAndKeysMove) {
    const QPoint cell2 = Cell(2).FrameRect.center();
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, cell2);
    EXPECT_EQ(strip->FrameIndex(), 2);
    EXPECT_EQ(owner.Selects, 1);
    QTest::mouseClick(strip.get(), Qt::LeftButton, Qt::ShiftModifier, Cell(0).FrameRect.center());
    EXPECT_EQ(strip->IsSelect(), 3);
    QTest::mouseClick(strip.get(), Qt::LeftButton, Qt::ControlModifier, Cell(1).FrameRect.center());
    EXPECT_EQ(strip->IsSelect(), 2);
    // Transition part of an unselected cell selects only its transition.
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, Cell(3).EffectRect.center());
    EXPECT_EQ(strip->EffectIndex(), 3);
    EXPECT_EQ(strip->IsSelect(), 1);
    strip->SelectFrame(5, true, true);
    Repaint();
    QTest::keyClick(strip.get(), Qt::Key_Right);
    EXPECT_EQ(strip->FrameIndex(), 5); // the last cell stays current
    QTest::keyClick(strip.get(), Qt::Key_Left);
    EXPECT_EQ(strip->FrameIndex(), 4);
    // With a track selected the arrow keys walk the tracks instead of the cells, and no cell
    // remains selected.
    strip->SelectMusic(0);
    QTest::keyClick(strip.get(), Qt::Key_Right);
    EXPECT_EQ(strip->TrackIndex(), 1);
    EXPECT_EQ(strip->IsSelect(), 0);
    int deletes = 0, keys = 0;
    strip->OnDeleteDown = [&](TTimeLine *) { ++deletes; };
    strip->OnKeyDown = [&](TTimeLine *, int key, Qt::KeyboardModifiers) {
        keys += key == Qt::Key_Delete ? 1 : 0;
    };
    // Delete is pressed twice, once with Ctrl, and each handler hears of it once. So one press
    // does not reach both handlers; the counts alone do not tell which press went where.
    QTest::keyClick(strip.get(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(strip.get(), Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(keys, 1);
}

// Selecting a transition from code differs from clicking it: the cell becomes current and
// selected, but EffectIndex stays at -1, where a click on the transition part sets it to the
// cell's index.
TEST_F(TimeLineTest, SelectEffectKeepsTheTransitionFlagClear) {
    strip->SelectEffect(2, true);
    EXPECT_EQ(strip->FrameIndex(), 2);
    EXPECT_TRUE(strip->FrameList().GetItem(2)->Select());
    EXPECT_FALSE(strip->FrameList().GetItem(2)->SelectEffect());
    EXPECT_EQ(strip->EffectIndex(), -1);
}

// The current index has to keep naming the same cell. With cell 5 current, deleting cell 2 moves
// it to 4; deleting the current cell itself gives -1; deleting a later cell changes nothing. Both
// forms of DelFrame, by index and by cell, must agree.
TEST_F(TimeLineTest, DeletingKeepsTheCurrentCell) {
    struct Case {
        int current, deleted, after;
        bool byCell;
    };
    for (const Case &c : std::vector<Case>{{5, 2, 4, false},
                                           {2, 2, -1, false},
                                           {1, 2, 1, false},
                                           {5, 2, 4, true},
                                           {2, 2, -1, true}}) {
        // Each case removes one cell, so the list is filled up to six again before the next case
        // uses index 5.
        while (strip->FrameList().Count() < 6)
            strip->AddEmptyFrame();
        strip->SetFrameIndex(c.current);
        if (c.byCell)
            strip->DelFrame(strip->FrameList().GetItem(c.deleted));
        else
            strip->DelFrame(c.deleted);
        EXPECT_EQ(strip->FrameIndex(), c.after) << c.current << " " << c.deleted << " " << c.byCell;
    }
    // Starts from an empty selection, so that ClearSelection has exactly the two cells marked
    // below to delete.
    strip->DeselectAll(-1);
    strip->FrameList().GetItem(1)->SetSelect(true);
    strip->FrameList().GetItem(3)->SetSelect(true);
    const int before = strip->FrameList().Count();
    EXPECT_TRUE(strip->ClearSelection());
    EXPECT_EQ(strip->FrameList().Count(), before - 2);
    EXPECT_EQ(strip->FrameIndex(), -1);
}

// The cases run in turn on cell 3 and each starts from the value the one before it stored. Typed
// seconds become milliseconds, with a comma as the decimal sign: "1,5" gives 1500. An empty or too
// small entry becomes the minimum, 1000 for a slide and 300 for a transition.
TEST_F(TimeLineTest, InlineEditorStoresClampsAndCancels) {
    struct Case {
        bool effect;
        QString typed;
        int key;
        int stored; // -1: unchanged
    };
    const std::vector<Case> cases = {
        {false, "7", Qt::Key_Return, 7000},     {false, "", Qt::Key_Return, 1000},
        {false, "0", Qt::Key_Return, 1000},     {true, "1,5", Qt::Key_Return, 1500},
        {true, "0", Qt::Key_Return, 300},       {false, "9", Qt::Key_Escape, -1},
        {false, "3:2a", Qt::Key_Return, 32000}, // ":" and letters are dropped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Emptied for each case, so that the check below sees only this case's report.
        owner.Changed.clear();
        TFrame *cell = strip->FrameList().GetItem(3);
        const int before = c.effect ? cell->EffectDuration() : cell->Duration();
        const QRect label = c.effect ? Cell(3).EffectTimeRect : Cell(3).FrameTimeRect;
        QTest::mouseClick(strip.get(), Qt::LeftButton, {}, label.center());
        TsDurationSpinEdit *editor = strip->Editor();
        ASSERT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->MinValue(), c.effect ? 300 : 1000);
        EXPECT_EQ(editor->Value(), before);
        editor->clear();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, static_cast<Qt::Key>(c.key));
        EXPECT_FALSE(editor->isVisible());
        const int after = c.effect ? cell->EffectDuration() : cell->Duration();
        if (c.stored < 0) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(owner.Changed.empty());
        } else {
            EXPECT_EQ(after, c.stored);
            // Enter reports the cell even when the value is the same: the first case types 7 into
            // a slide that already lasts 7000 ms. Escape reports nothing.
            EXPECT_EQ(owner.Changed, std::vector<int>{3});
        }
        // The stored value changes the label, so the next case must take its click point from a
        // new layout.
        Repaint();
    }
}

// Deleting any cell, here the last one, closes an open editor and drops its text. The typed 12 is
// not stored, and cell 1 keeps its 5000 ms.
TEST_F(TimeLineTest, EditorDroppedOnDeleteAndNoEditorForTheCutTransition) {
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, Cell(1).FrameTimeRect.center());
    strip->Editor()->setText("12");
    strip->DelFrame(5);
    EXPECT_FALSE(strip->Editor()->isVisible());
    EXPECT_EQ(strip->FrameList().GetItem(1)->Duration(), 5000);
    EXPECT_TRUE(owner.Changed.empty());
    Repaint();
    // A cell with this group and index takes no transition time: a click on its time label leaves
    // the editor hidden.
    strip->FrameList().GetItem(2)->SetEffectGroup(1);
    strip->FrameList().GetItem(2)->SetEffectIndex(48);
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, Cell(2).EffectTimeRect.center());
    EXPECT_FALSE(strip->Editor()->isVisible());
}

// The press must begin on a star button, but the release decides which cell is reported: pressed
// on cell 1 and let go on cell 2 gives 2. A press on the picture of cell 3 that ends on its star
// reports nothing.
TEST_F(TimeLineTest, StarAndTextButtonsFireOnRelease) {
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, Cell(1).FrameStarButtonRect.center());
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, Cell(2).FrameStarButtonRect.center());
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, Cell(3).FrameTextButtonRect.center());
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, Cell(3).FrameRect.center());
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, Cell(3).FrameStarButtonRect.center());
    EXPECT_EQ(owner.Stars, std::vector<int>{2});
    EXPECT_EQ(owner.Texts, std::vector<int>{3});
}

// A double click on the picture or on the transition part reports the cell's index. The empty drop
// cell has a report of its own and must not add to the cells' list.
TEST_F(TimeLineTest, DoubleClicksAndThePopUpGoToTheOwner) {
    DoubleClick(Cell(2).FrameRect.center());
    DoubleClick(Cell(3).EffectRect.center());
    EXPECT_EQ(owner.DblClicked, (std::vector<int>{2, 3}));
    EXPECT_EQ(owner.HintDblClicks, 0);
    // With two cells the "drop photos here" cell shows beside them.
    while (strip->FrameList().Count() > 2)
        strip->DelFrame(2);
    Repaint();
    ASSERT_TRUE(strip->AddFrameRect.isValid());
    DoubleClick(strip->AddFrameRect.center());
    EXPECT_EQ(owner.HintDblClicks, 1);
    EXPECT_EQ(owner.DblClicked.size(), 2u);
    // Over the cells the pop-up is the owner's.
    QMenu popup;
    owner.Popup = &popup;
    EXPECT_EQ(strip->GetPopupMenu(), &popup);
}

// CursorDragTag holds the index of the cell whose time label is under the mouse, and is -1 over
// the plain picture, where the hint title is empty too.
TEST_F(TimeLineTest, HintsFollowTheHotSpot) {
    QTest::mouseMove(strip.get(), Cell(1).FrameTimeRect.center());
    EXPECT_EQ(strip->CursorDragTag, 1);
    EXPECT_EQ(strip->HintTitle(), "Время слайда");
    QTest::mouseMove(strip.get(), Cell(1).EffectTimeRect.center());
    EXPECT_EQ(strip->HintTitle(), "Время перехода");
    QTest::mouseMove(strip.get(), Cell(1).FrameRect.center());
    EXPECT_EQ(strip->CursorDragTag, -1);
    EXPECT_TRUE(strip->HintTitle().isEmpty());
}

// A drop on the left half of a cell inserts before it, so cell 0 let go over cell 2 lands between
// 1 and 2: "102345". The owner gets the index the cell had at the start and whether it moved.
TEST_F(TimeLineTest, DraggingACellMovesItAndReportsTheDrop) {
    const QPoint from = Cell(0).FrameRect.center();
    const QPoint to = Cell(2).FrameRect.topLeft() + QPoint(2, 10); // left half of cell 2
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, from);
    // This first short move turns the press into a drag. The window that follows the mouse must
    // not take the focus from the strip.
    QTest::mouseMove(strip.get(), from + QPoint(20, 0));
    EXPECT_EQ(strip->StoryBoard()->MovingMode(), mmFrameFromComponent);
    EXPECT_TRUE(strip->DragWindow()->isVisible());
    EXPECT_FALSE(strip->DragWindow()->hasFocus());
    QTest::mouseMove(strip.get(), to);
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, to);
    EXPECT_EQ(Order(), "102345");
    EXPECT_EQ(owner.Moves, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_FALSE(strip->DragWindow()->isVisible());
    // Released below the strip: nothing moves.
    Repaint();
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, Cell(3).FrameRect.center());
    QTest::mouseMove(strip.get(), QPoint(300, 400));
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(300, 400));
    EXPECT_EQ(Order(), "102345");
    EXPECT_EQ(owner.Moves.back(), std::make_pair(3, false));
}

TEST_F(TimeLineTest, FileDropsAndAutoScroll) {
    strip->resize(500, 216);
    Repaint();
    ASSERT_TRUE(strip->ScrollBar()->isVisible());
    // Calling StartMoving again only moves the drag to a new point. Near the right edge it starts
    // the timer; the timer's handler is called directly, so one call is one step of 13 and nothing
    // depends on real ticks.
    strip->StartMoving(mmFrame, QPoint(strip->width() - 20, 50));
    EXPECT_TRUE(strip->TimerHelper().isActive());
    const int before = strip->ScrollBar()->Position();
    strip->TimerHelperTimer();
    EXPECT_EQ(strip->ScrollBar()->Position(), before + 13);
    strip->StartMoving(mmFrame, QPoint(strip->width() - 20, 400)); // below: no scrolling
    strip->TimerHelperTimer();
    EXPECT_EQ(strip->ScrollBar()->Position(), before + 13);
    strip->ScrollBar()->SetPosition(0);
    Repaint();
    // Two pixels left of the first cell still counts as a place, before cell 0. StopMoving returns
    // that place, or -1 when the last point has no target, and it also stops the timer.
    strip->StartMoving(mmFrame, Cell(0).FrameRect.topLeft() + QPoint(-2, 5));
    EXPECT_EQ(strip->StopMoving(), 0);
    EXPECT_FALSE(strip->TimerHelper().isActive());
    strip->StartMoving(mmEffect, QPoint(strip->width() / 2, 2)); // above the cells
    strip->StartMoving(mmEffect, QPoint(-500, 50));
    EXPECT_EQ(strip->StopMoving(), -1);
}

// The second hovering move comes 30 ms after the first, inside the 55 ms limit, and asks for no
// repaint. With the button held the same 30 ms gap no longer matters, so a dragged item does not
// lag behind the mouse.
TEST_F(TimeLineTest, RepaintsAreThrottled) {
    const int base = strip->RepaintRequests;
    QTest::mouseMove(strip.get(), QPoint(100, 50));
    now += 30;
    QTest::mouseMove(strip.get(), QPoint(110, 50));
    EXPECT_EQ(strip->RepaintRequests - base, 1); // hovering: one request per 55 ms
    now += 100;
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, Cell(1).FrameRect.center());
    const int pressed = strip->RepaintRequests;
    // Built by hand so that the event states the left button as held, which is what makes it a
    // drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 60), strip->mapToGlobal(QPointF(150, 60)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip.get(), &move);
    now += 30;
    QMouseEvent move2(QEvent::MouseMove, QPointF(170, 60), strip->mapToGlobal(QPointF(170, 60)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip.get(), &move2);
    EXPECT_EQ(strip->RepaintRequests - pressed, 2); // dragging: every move
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(170, 60));
}

// A zero is ignored and the old 4 stays. The width is read straight after the setters, with no
// Resize or repaint between, so the setters themselves must lay the cells out.
TEST_F(TimeLineTest, RatioZeroIsRefusedAndRatioRelaysAtOnce) {
    const int width = strip->StoryBoard()->GetCellWidth();
    strip->SetStoryBoardRatioX(0);
    EXPECT_EQ(strip->StoryBoardRatioX(), 4);
    strip->SetStoryBoardRatioX(16);
    strip->SetStoryBoardRatioY(9);
    EXPECT_GT(strip->StoryBoard()->GetCellWidth(), width);
}

// The board and the time line measure the one scroll bar in their own pixels: each mode comes
// back where it was left, not where the other one stood.
TEST_F(TimeLineTest, EachModeComesBackWhereItWasLeft) {
    TImageScrollBar &bar = *strip->ScrollBar();
    ASSERT_TRUE(bar.isVisible());
    bar.SetPosition(bar.Max() - bar.PageSize());
    const int board = bar.Position();
    // The board's position has to differ from the 40 used for the time line below, or a position
    // carried over from the other mode would pass unnoticed.
    ASSERT_GT(board, 40);
    strip->SetMode(tlmTimeLine);
    Repaint();
    ASSERT_TRUE(bar.isVisible());
    bar.SetPosition(40);
    strip->SetMode(tlmStoryBoard);
    Repaint();
    EXPECT_EQ(bar.Position(), board);
    strip->SetMode(tlmTimeLine);
    Repaint();
    EXPECT_EQ(bar.Position(), 40);
}

// The same strip and data in time line mode. At scale 1 a second is 32 pixels wide, which the drag
// distances in these tests rely on.
class TimeLineModeTest : public TimeLineTest {
protected:
    void SetUp() override {
        TimeLineTest::SetUp();
        strip->SetMode(tlmTimeLine);
        Repaint();
    }
    TTimeLineBlock &Block() { return *strip->TimeLineBlock(); }
};

// A wheel notch adds or takes 0.1, not a percentage: one up gives 1.1 and two down give 0.9.
// Scales outside 0.05 to 20 are brought to the nearer limit.
TEST_F(TimeLineModeTest, ZoomWithCtrlWheelAndScaleLimits) {
    QTest::mouseMove(strip.get(), QPoint(300, 100));
    QWheelEvent up(QPointF(300, 100), strip->mapToGlobal(QPointF(300, 100)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip.get(), &up);
    EXPECT_FLOAT_EQ(Block().Scale(), 1.1f);
    QWheelEvent down(QPointF(300, 100), strip->mapToGlobal(QPointF(300, 100)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip.get(), &down);
    QApplication::sendEvent(strip.get(), &down);
    EXPECT_FLOAT_EQ(Block().Scale(), 0.9f);
    Block().SetScale(0.01f);
    EXPECT_FLOAT_EQ(Block().Scale(), 0.05f);
    Block().SetScale(25);
    EXPECT_FLOAT_EQ(Block().Scale(), 20.0f);
    const int position = strip->ScrollBar()->Position();
    // Already at the upper limit, so the scale cannot grow and the view must not shift either.
    Block().ScaleUp();
    EXPECT_EQ(strip->ScrollBar()->Position(), position);
    // Zoomed far out the content fits and the scroll bar hides.
    Block().SetScale(0.05f);
    // The slides last 29 s together, 39 s less five shared transitions of 2 s. That is 928 pixels
    // at scale 1, but only about 46 at this scale.
    strip->Resize();
    EXPECT_FALSE(strip->ScrollBar()->isVisible());
}

// A bar loses half of each transition it shares with a neighbour. The first slide has one such
// neighbour, 4 - 1 = 3 s; the second has two, 5 - 1 - 1 = 3 s; the last has one, 9 - 1 = 8 s.
TEST_F(TimeLineModeTest, SlideBarsFollowTheLengths) {
    // 4 s and 5 s with 2 s transitions: 3 s then 3 s at 32 pixels per second.
    EXPECT_DOUBLE_EQ(Block().LayerSlides->BarTime(0), 3000);
    EXPECT_DOUBLE_EQ(Block().LayerSlides->BarTime(1), 3000);
    EXPECT_DOUBLE_EQ(Block().LayerSlides->BarTime(5), 8000);
    for (const TSlideDrawInfo &e : Block().LayerSlides->VisibleSlides())
        EXPECT_LE(e.TransitionRect.width(), 58);
}

TEST_F(TimeLineModeTest, DoubleClickOnASlideBarGoesToTheOwner) {
    const TSlideDrawInfo e = Block().LayerSlides->VisibleSlides()[1];
    DoubleClick(e.Rect.center());
    EXPECT_EQ(owner.DblClicked, std::vector<int>{1});
}

// Dragging the joint after a slide changes that slide's length: 64 pixels to the right are 2 s, so
// 5000 becomes 7000, and the owner hears of the slide once.
TEST_F(TimeLineModeTest, JointDragLengthensASlide) {
    const TSlideDrawInfo e = Block().LayerSlides->VisibleSlides()[1];
    // A QRect's right() is its last inner column, so the joint is taken one pixel further on.
    const QPoint joint(e.Rect.right() + 1, e.Rect.top() + 5);
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, joint);
    QMouseEvent move(QEvent::MouseMove, QPointF(joint + QPoint(64, 0)),
                     strip->mapToGlobal(QPointF(joint + QPoint(64, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip.get(), &move);
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, joint + QPoint(64, 0));
    EXPECT_EQ(strip->FrameList().GetItem(1)->Duration(), 7000);
    EXPECT_EQ(owner.Changed, std::vector<int>{1});
    // Never shorter than its own transition plus the previous one.
    Repaint();
    const TSlideDrawInfo e2 = Block().LayerSlides->VisibleSlides()[1];
    const QPoint joint2(e2.Rect.right() + 1, e2.Rect.top() + 5);
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, joint2);
    QMouseEvent back(QEvent::MouseMove, QPointF(joint2 - QPoint(400, 0)),
                     strip->mapToGlobal(QPointF(joint2 - QPoint(400, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip.get(), &back);
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, joint2 - QPoint(400, 0));
    // 400 pixels are 12.5 s, more than the slide has. It stops at 4000, the 2 s of its own
    // transition plus the 2 s of the previous one.
    EXPECT_EQ(strip->FrameList().GetItem(1)->Duration(), 4000);
}

// Time zero lies at x = 46 in an unscrolled view, so 64 pixels further on is 2000 ms. The owner
// must get at least one event between "begin" and "end".
TEST_F(TimeLineModeTest, RulerClickMovesThePlayHead) {
    const std::vector<std::string> &events = owner.TimeEvents;
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, QPoint(46 + 64, 10));
    EXPECT_EQ(Block().TimePosition(), 2000);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "begin");
    EXPECT_EQ(events.back(), "end");
    Block().SetTimePosition(60000); // off the right edge: the view recentres
    EXPECT_GT(strip->ScrollBar()->Position(), 0);
}

// Covers a trim by the handle and then a reorder by dragging. The two handlers count calls,
// because a whole trim must announce itself once before and once after the change.
TEST_F(TimeLineModeTest, TrimAndDragTracks) {
    int before = 0, after = 0;
    strip->OnBeforeChangeTracks = [&](TTimeLine *) { ++before; };
    strip->OnChangeTracks = [&](TTimeLine *) { ++after; };
    TTrackList &music = strip->TrackList();
    // Right handle of the first track; the next track has 1000 ms... 2000 ms of silence.
    const QRect bar = Block().LayerMusic->VisibleTracks()[0].Rect;
    const QPoint handle(bar.right() - 2, bar.center().y());
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, handle);
    QMouseEvent move(QEvent::MouseMove, QPointF(handle + QPoint(320, 0)),
                     strip->mapToGlobal(QPointF(handle + QPoint(320, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip.get(), &move);
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, handle + QPoint(320, 0));
    // 320 pixels ask for 10 s, but only the 2000 ms of silence before the next track are free:
    // 8000 grows to 10000 and the silence shrinks to 0. The next track keeps its place in time.
    EXPECT_EQ(music.GetItem(0)->CutEnd, 10000); // at most the next silence
    EXPECT_EQ(music.GetItem(1)->SilenceDuration, 0);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // Drag the second track onto the left half of the first: they swap, the voice lane stays.
    Repaint();
    const QRect second = Block().LayerMusic->VisibleTracks()[1].Rect;
    const QRect first = Block().LayerMusic->VisibleTracks()[0].Rect;
    const QPoint grab = second.center();
    const QPoint drop(first.left() + 10, first.center().y());
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, grab);
    // Two moves are needed: a short one that starts the drag, and one that carries the track to
    // the drop point. The mode stays mmTrack until the button is let go.
    for (QPoint p : {grab - QPoint(10, 0), drop}) {
        QMouseEvent step(QEvent::MouseMove, QPointF(p), strip->mapToGlobal(QPointF(p)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip.get(), &step);
    }
    EXPECT_EQ(Block().MovingMode, mmTrack);
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, drop);
    EXPECT_EQ(music.GetItem(0)->FileName, "/music/second.mp3");
    EXPECT_EQ(strip->RecordsTrackList().Count(), 1);
    EXPECT_EQ(Block().MovingMode, mmNone);
}

// Paints both modes with selections, marks and transition pictures and saves them as PNG files in
// the working directory for a person to look at. The test itself checks only that saving worked
// and that a cell differs from the background.
TEST_F(TimeLineModeTest, GalleryPictures) {
    strip->resize(1100, 216);
    for (int i = 0; i < strip->FrameList().Count(); ++i) {
        strip->FrameList().GetItem(i)->SetEffectGroup(0);
        strip->FrameList().GetItem(i)->SetEffectIndex(i);
    }
    TBitmap32 transition(58, 58, 0xFF80A040);
    // The strip gets the address of a local picture, so that picture must stay alive through each
    // Repaint below.
    owner.TransitionPicture = [&](int, int) { return &transition; };
    strip->FrameList().GetItem(1)->SetSelect(true);
    strip->FrameList().GetItem(2)->StarEnabled = true;
    strip->FrameList().GetItem(3)->EffectIconShow = true;
    strip->TrackList().GetItem(0)->SetSelect(true);
    Block().SetTimePosition(9000);
    Repaint();
    EXPECT_TRUE(strip->Buffer().ToQImage().save("timeline_gallery_time_line.png"));
    strip->SetMode(tlmStoryBoard);
    // The main window's layout.
    strip->StoryBoardLeftRight = 14;
    strip->StoryBoardTop = 24;
    strip->StoryBoardBottom = 38;
    strip->StoryBoardOutBorder = 5;
    strip->StoryboardMusicSize = 32;
    strip->StoryboardMusicBorder = 14;
    strip->KalvarisProMode = true;
    strip->SetStoryBoardRatioX(16);
    strip->SetStoryBoardRatioY(9);
    Repaint();
    EXPECT_TRUE(strip->Buffer().ToQImage().save("timeline_gallery_story_board.png"));
    // The story board draws its cells over the background.
    EXPECT_NE(strip->Buffer().Pixel(Cell(0).FrameRect.center().x(), Cell(0).FrameRect.center().y()),
              strip->Buffer().Pixel(5, 5));
}

// The pieces are plain red, green and blue, so a pixel's colour tells which piece was drawn there.
// A missing piece is skipped, and the space it would fill stays untouched.
TEST(StretchDrawer, PiecesAndStates) {
    TBitmap32 left(3, 4, 0xFFFF0000), center(1, 4, 0xFF00FF00), right(2, 4, 0xFF0000FF);
    TStretchDrawerEx drawer;
    drawer.NormalDrawer.BitmapLeft = &left;
    TBitmap32 target(20, 10, 0);
    drawer.Draw({5, 2, 18, 9}, target, 7); // an unknown state draws the normal pictures
    EXPECT_EQ(target.Pixel(5, 2), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(8, 2), 0u); // only the left picture, at its own size
    drawer.NormalDrawer.BitmapCenter = &center;
    drawer.NormalDrawer.BitmapRight = &right;
    // The left piece takes columns 0 to 2 and the right one 18 and 19, so the centre, one pixel
    // wide, is stretched over columns 3 to 17. All are 4 pixels high, so row 3 is the last one
    // painted.
    drawer.Draw({0, 0, 20, 10}, target, 0);
    EXPECT_EQ(target.Pixel(10, 3), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(19, 3), 0xFF0000FFu);
    EXPECT_EQ(target.Pixel(10, 4), 0u); // pieces keep their own height
}

} // namespace
