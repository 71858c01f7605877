/*
 * Drives the custom Qt controls with synthetic mouse events and direct setter calls, then checks
 * positions, limits, callbacks and drawn pixels. Most tests size a control so that pixels convert
 * to values by simple arithmetic, which lets the expected numbers be worked out by hand. Tests
 * that send a press follow the path of a user action: press, optional move, release, with the
 * control's state read in between. The last test only collects the controls into pictures for a
 * person to look at.
 */
#include "tests/support/WidgetTestApp.h"

#include "widgets/CommonDialogs.h"
#include "widgets/ControlPictures.h"
#include "widgets/FontsBox.h"
#include "widgets/HintWindows.h"
#include "widgets/ImageButton.h"
#include "widgets/PositionControls.h"
#include "widgets/WzSpinEdit.h"
#include "widgets/ZelColorDialog.h"
#include "widgets/ZelMessageDialog.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ControlsTest : public testing::Test {
protected:
    // Qt aborts when a widget is constructed without a QApplication, so this has to run before the
    // test body. The scroll bar arithmetic below calls static functions only and does without the
    // fixture.
    void SetUp() override { WidgetTestApp(); }
};

TEST(ImageScrollBarMath, ThumbSizePlaceAndZeroDivisors) {
    using S = TImageScrollBar;
    // The thumb takes the same share of the bar as the page does of the whole range: 300 / 1200 of
    // 600 pixels is 150.
    EXPECT_EQ(S::ThumbWidth(300, 1200, 600, 10), 150);
    EXPECT_EQ(S::ThumbWidth(300, 1200, 600, 200), 200); // wider end pictures win
    // The thumb travels 600 - 150 = 450 pixels while the position runs over 1200 - 300 = 900, so
    // position 900 lies at pixel 450. The zero-divisor cases below have no travel or no range and
    // must give 0.
    EXPECT_EQ(S::ThumbLeft(900, 1200, 300, 600, 150), 450);
    EXPECT_EQ(S::ThumbLeft(5, 100, 100, 600, 150), 0);         // Max equal to PageSize
    EXPECT_EQ(S::DragPosition(50, 0, 150, 150, 1200, 300), 0); // Width equal to the thumb
    EXPECT_EQ(S::ThumbWidth(10, 0, 600, 12), 12);              // Max 0: the end pictures decide
}

TEST_F(ControlsTest, ScrollBarPositionBoundsAndThumbDrag) {
    TImageScrollBar bar;
    bar.resize(600, 14);
    bar.SetMax(1200);
    bar.SetPageSize(300);
    // Connected after the setup, so that only the SetPosition calls below are counted.
    QSignalSpy changes(&bar, &TImageScrollBar::changed);
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(changes.count(), 0); // already 0
    bar.SetPosition(5000);
    // The limit for SetPosition is Max itself, not Max minus PageSize.
    EXPECT_EQ(bar.Position(), 1200);
    bar.SetPosition(0);
    bar.show();
    // A press exactly on the thumb's right edge drags; moving by 90 pixels scrolls 90 * 900/450.
    QTest::mousePress(&bar, Qt::RightButton, {}, QPoint(150, 7));
    EXPECT_EQ(bar.DragMode(), sbdmThumb);
    // Built by hand to state that the right button is held while the pointer moves; the drag
    // belongs to that button and not to the left one.
    QMouseEvent move(QEvent::MouseMove, QPointF(240, 7), bar.mapToGlobal(QPointF(240, 7)),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    EXPECT_EQ(bar.Position(), 180);
    QTest::mouseRelease(&bar, Qt::RightButton, {}, QPoint(240, 7));
    EXPECT_EQ(bar.DragMode(), sbdmNone);
    // At position 180 the thumb covers pixels 90 to 240, so 590 lies in the track to its right.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(590, 7));
    EXPECT_EQ(bar.DragMode(), sbdmRight);
    EXPECT_EQ(bar.Position(), 180); // paging starts only after the repeat delay
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(590, 7));
}

// Paging repeats while the button is held, in steps of LargeChange div 4, stops once the thumb has
// passed the cursor and resumes when the cursor moves on. Waits on the position, never on a time.
TEST_F(ControlsTest, ScrollBarPagingRepeatsUntilTheThumbReachesTheCursor) {
    TImageScrollBar bar;
    bar.resize(600, 14);
    bar.SetMax(1200);
    bar.SetPageSize(300);
    bar.SetPosition(900); // thumb 450..600
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Records the position at every change signal, so the test sees each step and not only the
    // place where paging ends.
    std::vector<int> positions;
    QObject::connect(&bar, &TImageScrollBar::changed, [&] { positions.push_back(bar.Position()); });
    // The real cursor is placed as well, because a synthetic press does not move it and paging
    // goes on by where the cursor is.
    QCursor::setPos(bar.mapToGlobal(QPoint(400, 7)));
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(400, 7));
    // The thumb's left edge Round(p / 2) passes x 400 at p 798.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.Position() == 798; }, 20000));
    // At 800 the left edge is exactly 400, which does not count as passed, so one more step leads
    // to 798. The wait then gives a bar that has not stopped time to show it.
    QTest::qWait(200);
    EXPECT_EQ(bar.Position(), 798);
    // From 898 down to 798 in steps of 2 makes 100 / 2 + 1 = 51 signals. Checking every value also
    // catches a skipped or doubled step.
    ASSERT_EQ(positions.size(), 51u);
    for (size_t i = 0; i < positions.size(); ++i)
        EXPECT_EQ(positions[i], 898 - 2 * int(i));

    QCursor::setPos(bar.mapToGlobal(QPoint(300, 7))); // held and moved on: paging resumes
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.Position() == 598; }, 20000));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(300, 7));
    EXPECT_EQ(bar.DragMode(), sbdmNone);
    // Counting signals is stricter than comparing positions: a change that is undone again would
    // be noticed too.
    const size_t changes = positions.size();
    QTest::qWait(200);
    EXPECT_EQ(positions.size(), changes); // the release stops it

    bar.SetLargeChange(40); // a right-button press pages as well: steps of 10 toward x 590
    QCursor::setPos(bar.mapToGlobal(QPoint(590, 7)));
    QTest::mousePress(&bar, Qt::RightButton, {}, QPoint(590, 7));
    EXPECT_EQ(bar.DragMode(), sbdmRight);
    // Counting from 598 in tens, 878 puts the right edge at 439 + 150 = 589, one pixel short, so
    // 888 is the first position past the cursor.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.Position() == 888; }, 20000));
    QTest::qWait(200);
    EXPECT_EQ(bar.Position(), 888); // thumb right edge Round(888 / 2) + 150 = 594 passed x 590
    QTest::mouseRelease(&bar, Qt::RightButton, {}, QPoint(590, 7));
}

TEST_F(ControlsTest, PosbarGeometryAndClamps) {
    TPosbar bar;
    bar.SetThumbImage(ControlPictures::PositionThumb());
    bar.SetCutImages(ControlPictures::CutHandle(true), ControlPictures::CutHandle(false));
    bar.SetCutMode(true);
    bar.resize(328, 24);
    // Two handles of 16 pixels and a thumb of 15 leave 328 - 47 = 281 for the track. It begins
    // after one handle and half a thumb, 16 + 7 = 23.
    EXPECT_EQ(bar.TrackOffset(), 23);
    EXPECT_EQ(bar.TrackLength(), 281);
    // With the bar hidden nothing is reserved at the ends, so the track takes the whole width.
    bar.BarVisible = false;
    EXPECT_EQ(bar.TrackOffset(), 0);
    EXPECT_EQ(bar.TrackLength(), 328);

    TPosbar p;
    p.SetPosition(500);
    EXPECT_EQ(p.Position(), 100);
    p.SetMin(200); // Max below Min: Position ends at Min
    p.SetPosition(150);
    EXPECT_EQ(p.Position(), 200);
    p.SetMin(50);
    p.SetMax(40);
    // SetMax applies its own limit last: Position drops to 40 although Min is 50. In the earlier
    // inverted range it was SetPosition that ended at Min.
    EXPECT_EQ(p.Position(), 40);
}

TEST_F(ControlsTest, PosbarCutRangeKeepsItsMinimumSize) {
    TPosbar p;
    p.SetMax(1000);
    // Max has to be raised first, and CutEnd does not follow it by itself, so it is moved to the
    // new end here.
    p.SetCutEnd(1000);
    p.SetMinCutSize(100);
    // The begin may come no closer to the end than the minimum size: 1000 - 100 = 900.
    p.SetCutBegin(950);
    EXPECT_EQ(p.CutBegin(), 900);
    // Limited from the other side: the end may not drop below 900 + 100 = 1000, so the request for
    // 920 has no effect.
    p.SetCutEnd(920);
    EXPECT_EQ(p.CutEnd(), 1000);
    p.SetMinCutSize(5000); // cut to Max - Min, and the end moves up to keep it
    EXPECT_EQ(p.MinCutSize(), 1000);
    // The new size is added to the begin, 900 + 1000 = 1900, which puts the end beyond Max. The
    // size rule outranks the range here.
    EXPECT_EQ(p.CutEnd(), 1900);
    TPosbar q;
    q.SetMinCutSize(50);
    q.SetMin(80); // CutEnd 100 - MinCutSize 50 lies below Min: the size rule comes last
    q.SetCutBegin(90);
    EXPECT_EQ(q.CutBegin(), 50);
}

TEST_F(ControlsTest, PosbarZeroRangeAndMouseEvents) {
    TPosbar p;
    p.resize(150, 24);
    // Min and Max are both 0, so a plain conversion would divide by zero; both directions must
    // return 0 instead.
    p.SetMax(0);
    EXPECT_EQ(p.ValueToPixel(0), 0);
    EXPECT_EQ(p.PixelToValue(75), 0);
    // Without thumb or handles the track is the full 150 pixels wide, so with Max 150 one pixel
    // equals one unit and a click at x 75 reports 75.
    p.SetMax(150);
    std::vector<std::pair<TMovingState, int64_t>> begins, ends;
    p.OnChangePosBegin = [&](TPosbar *, TMovingState s, int64_t v) { begins.push_back({s, v}); };
    p.OnChangePosEnd = [&](TPosbar *, TMovingState s, int64_t v) { ends.push_back({s, v}); };
    p.show();
    // The right button moves nothing but is still reported, with msNone, through both callbacks.
    // Code that reacts to them has to look at the state first.
    QTest::mouseClick(&p, Qt::RightButton, {}, QPoint(70, 12));
    QTest::mouseClick(&p, Qt::LeftButton, {}, QPoint(75, 12));
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_EQ(begins[0].first, msNone);
    EXPECT_EQ(ends[0].first, msNone);
    EXPECT_EQ(begins[1], std::make_pair(msProgress, int64_t(75)));
    EXPECT_EQ(ends[1].first, msProgress);
}

// Turned a quarter: the track runs up from the bottom edge, handles sit right of the band.
TEST_F(ControlsTest, VerticalPosbarDrawsAndTakesPointerUpward) {
    TPosbar bar;
    bar.VerticalOrientation = true;
    bar.SetColors(QColor(255, 255, 255), QColor(0, 0, 255), QColor(0, 0, 0));
    // A band of 8 centred in a width of 24 covers x 8 to 15, so x 12 lies inside it and x 7 just
    // outside.
    bar.SetSize(8);
    bar.resize(24, 150);
    bar.SetMax(150);
    // 50 of 150 fills the lowest third, y 100 to 149, so the sample at y 140 is in the played part
    // and the one at y 60 is not.
    bar.SetPosition(50);
    EXPECT_EQ(bar.TrackOffset(), 0);
    EXPECT_EQ(bar.TrackLength(), 150);
    QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(12, 140), QColor(0, 0, 255));    // played part at the bottom
    EXPECT_EQ(shot.pixelColor(12, 60), QColor(255, 255, 255)); // the rest above
    EXPECT_NE(shot.pixelColor(7, 140), QColor(0, 0, 255));     // outside the band of 8

    bar.show();
    // Measured from the bottom edge: 150 - 30 = 120.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(12, 30));
    EXPECT_EQ(bar.Position(), 120);

    bar.SetThumbImage(ControlPictures::PositionThumb()); // 15 x 15; the height stays as set
    bar.resize(40, 328);                                 // band 16..24, handles 24..40
    bar.SetCutImages(ControlPictures::CutHandle(true), ControlPictures::CutHandle(false));
    bar.SetCutMode(true);
    bar.SetCutBegin(0);
    bar.SetCutEnd(150);
    EXPECT_EQ(bar.TrackOffset(), 23);
    EXPECT_EQ(bar.TrackLength(), 281);
    shot = bar.grab().toImage();
    // The begin handle hangs below the kept range at y 328 - 23 = 305, right of the band.
    const QImage handle = ControlPictures::CutHandle(true);
    EXPECT_EQ(shot.pixelColor(24 + 8, 305 + 8), handle.pixelColor(8, 8));
    std::vector<TMovingState> begins;
    bar.OnChangePosBegin = [&begins](TPosbar *, TMovingState s, int64_t) { begins.push_back(s); };
    // y 321 is one row past the handle's 16 rows, so this also fixes that the far edge still
    // counts as a hit, as it does for the scroll bar's thumb.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(39, 305 + 16)); // on its bottom edge
    EXPECT_EQ(bar.Moving(), msLeftCut);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(39, 305 + 16));
    // The end handle sits above the range's top at 328 - 23 - 281 = 24.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(24 + 4, 24 - 4));
    EXPECT_EQ(bar.Moving(), msRightCut);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(24 + 4, 24 - 4));
    EXPECT_EQ(begins, (std::vector<TMovingState>{msLeftCut, msRightCut}));
    // The thumb is centred across the bar at the position's height.
    const int thumbTop = 328 - 23 - int(bar.ValueToPixel(bar.Position())) - 7;
    // The thumb is 15 wide in a bar of 40, which puts its left edge at 12; 7 further on is its
    // centre.
    EXPECT_EQ(shot.pixelColor(12 + 7, thumbTop + 7),
              ControlPictures::PositionThumb().pixelColor(7, 7));
}

TEST_F(ControlsTest, CutBarNormalisesAndDrawsHandlesCentred) {
    TCutBar bar;
    bar.resize(243, 22);
    bar.SetCutImages(ControlPictures::CutHandle(true), ControlPictures::CutHandle(false));
    bar.SetMax(255);
    bar.SetCutEnd(255);
    bar.SetMinCutSize(16);
    // This bar has no thumb, so only half a handle is kept free at each end: 8 pixels, leaving 243
    // - 16 = 227.
    EXPECT_EQ(bar.TrackOffset(), 8);
    EXPECT_EQ(bar.TrackLength(), 227);
    bar.SetCutBegin(128);
    // 128 * 227 / 255 is about 113.95, rounded to 114. The track starts 8 pixels in and the
    // handle's corner lies 8 left of its centre, so the two offsets cancel.
    EXPECT_EQ(bar.LeftHandleCorner().x(), 114);
    bar.SetCutBegin(250);
    // 250 would leave less than the minimum of 16 before the end, so the begin stops at 255 - 16 =
    // 239.
    EXPECT_EQ(bar.CutBegin(), 239);
    bar.SetCutEnd(100);
    // The end cannot go below 239 + 16 = 255, so it stays where it was.
    EXPECT_EQ(bar.CutEnd(), 255);
    bar.SetMin(300); // above Max: swapped, cuts clamped into the new range
    EXPECT_EQ(bar.Min(), 255);
    EXPECT_EQ(bar.Max(), 300);
    EXPECT_EQ(bar.CutBegin(), 255);
}

TEST_F(ControlsTest, CutBarHandleFollowsThePointer) {
    TCutBar bar;
    bar.resize(243, 22);
    bar.SetCutImages(ControlPictures::CutHandle(true), ControlPictures::CutHandle(false));
    // Max equals the track length of 243 - 16 pixels, so a move by 40 pixels must change the cut
    // by exactly 40.
    bar.SetMax(227);
    bar.SetCutEnd(227);
    int changes = 0;
    bar.OnCutChange = [&changes](TCutBar *) { ++changes; };
    bar.show();
    // The distance between pointer and handle centre has to be kept during the drag. If the handle
    // jumped to the pointer, the press alone would already change CutBegin and fire the callback.
    const QPoint grab = bar.LeftHandleCorner() + QPoint(3, 4); // off the handle's centre
    QTest::mousePress(&bar, Qt::LeftButton, {}, grab);
    EXPECT_EQ(bar.CutBegin(), 0);
    EXPECT_EQ(changes, 0);
    QMouseEvent move(QEvent::MouseMove, grab + QPoint(40, 0), bar.mapToGlobal(grab + QPoint(40, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    EXPECT_EQ(bar.CutBegin(), 40);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, grab + QPoint(40, 0));
    // The press reported nothing, so both calls come from the move and the release.
    EXPECT_EQ(changes, 2);
}

TEST_F(ControlsTest, KnobAngleFromPointer) {
    // On a square of 62 the centre is (31, 31). Angles run clockwise from 0 at the top. The centre
    // itself has no direction and must still give a fixed result, 270.
    const std::pair<QPoint, int> cases[] = {
        {{31, 0}, 0}, {{62, 31}, 90}, {{31, 62}, 180}, {{0, 31}, 270}, {{31, 31}, 270}};
    for (const auto &[point, angle] : cases)
        EXPECT_EQ(TZelKnob::AngleFromPointer(point.x(), point.y(), 62, 62), angle) << angle;
    TZelKnob knob;
    int changes = 0;
    knob.OnChangeAngle = [&changes](TZelKnob *) { ++changes; };
    knob.show();
    QTest::mouseClick(&knob, Qt::LeftButton, {}, QPoint(62, 31));
    EXPECT_EQ(knob.Angle(), 90);
    EXPECT_EQ(changes, 0); // 90 was already the angle
    QTest::mouseClick(&knob, Qt::LeftButton, {}, QPoint(31, 60));
    EXPECT_EQ(knob.Angle(), 180);
    // Only a lower bound, since one click consists of several mouse events and the test does not
    // fix how many of them report.
    EXPECT_GE(changes, 1);
}

TEST_F(ControlsTest, ImageButtonLooksAndClicks) {
    TImageButton button;
    // The three pictures of the play button are stored under the states normal, hovered and
    // pressed, in the order of look.
    for (int look = 0; look < 3; ++look) {
        button.SetImage(0,
                        TImageButton::TState(look == 2   ? TImageButton::stDown
                                             : look == 1 ? TImageButton::stMove
                                                         : TImageButton::stNormal),
                        ControlPictures::PlayButton(look, false));
    }
    QSignalSpy clicks(&button, &TImageButton::clicked);
    button.show();
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(16, 16));
    EXPECT_FALSE(button.Pressed());
    QTest::mouseRelease(&button, Qt::RightButton, {}, QPoint(16, 16));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_TRUE(button.Pressed());
    // Moving off the button with the left button held lifts the pressed look at once, before the
    // release, and the release outside then does not count as a click.
    QMouseEvent out(QEvent::MouseMove, QPointF(60, 60), button.mapToGlobal(QPointF(60, 60)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &out);
    EXPECT_FALSE(button.Pressed());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(clicks.count(), 0); // released outside
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(button.Down()); // clicks never latch
}

TEST_F(ControlsTest, ImagePanelCentresTheMiddleUnscaled) {
    TImagePanel panel;
    panel.resize(145, 48);
    QImage end(1, 48, QImage::Format_ARGB32);
    end.fill(Qt::red);
    QImage middle(46, 48, QImage::Format_ARGB32);
    middle.fill(Qt::blue);
    panel.BackgroundL = panel.BackgroundR = end;
    panel.BackgroundC = middle;
    panel.NotStretchCenter = true;
    const QImage shot = panel.grab().toImage();
    // The middle is not scaled: (145 - 46) / 2 gives 49 in whole pixels, so it covers columns 49
    // to 94. The end pictures are one pixel wide and must be stretched to fill the rest, which is
    // why column 48 is already red.
    EXPECT_EQ(shot.pixelColor(48, 10), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(49, 10), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(94, 10), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(95, 10), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(144, 10), QColor(Qt::red));
}

// Draws every control and window at 100 % and 200 % into one picture, for a person to
// look at: build/bin/controls-gallery.png.
TEST_F(ControlsTest, WritesAGalleryOfEveryControl) {
    using namespace ControlPictures;
    std::vector<std::unique_ptr<QWidget>> widgets;
    // The list takes ownership at once and deletes the widgets at the end of the test. The widgets
    // are created without a parent, so no second owner exists. The plain QWidget pointer comes
    // back, hence the casts at the calls.
    auto add = [&widgets](QWidget *w) {
        widgets.emplace_back(w);
        return w;
    };
    auto *button = static_cast<TImageButton *>(add(new TImageButton));
    button->SetImage(0, TImageButton::stNormal, PlayButton(0, false));
    button->SetImage(1, TImageButton::stNormal, PlayButton(0, true));
    button->SetDown(true);
    auto *panel = static_cast<TImagePanel *>(add(new TImagePanel));
    panel->resize(145, 48);
    panel->BackgroundL = PanelPiece(1, 48, true);
    panel->BackgroundR = PanelPiece(1, 48, true);
    panel->BackgroundC = PanelPiece(46, 48, false);
    panel->NotStretchCenter = true;
    auto *spin = static_cast<TsWzSpinEdit *>(add(new TsWzSpinEdit));
    spin->SetAddChar(QStringLiteral("%"));
    spin->SetMaxValue(100);
    spin->SetValue(75);
    spin->resize(90, 24);
    auto *duration = static_cast<TsDurationSpinEdit *>(add(new TsDurationSpinEdit));
    duration->SetValue(61250);
    duration->resize(90, 24);
    auto *scroll = static_cast<TImageScrollBar *>(add(new TImageScrollBar));
    scroll->resize(300, 14);
    scroll->BackgroundC = ScrollTrackPiece(4);
    scroll->ThumbC[0] = ScrollThumbPiece(4, 0);
    scroll->SetMax(1200);
    scroll->SetPageSize(300);
    scroll->SetPosition(300);
    auto *pos = static_cast<TPosbar *>(add(new TPosbar));
    pos->resize(328, 24);
    pos->SetThumbImage(PositionThumb());
    pos->SetCutImages(CutHandle(true), CutHandle(false));
    pos->SetSize(3);
    // The range has to be set before the position: with the default Max of 100, the 400 below
    // would be cut to 100.
    pos->SetMax(1000);
    pos->SetPosition(400);
    pos->SetColors(Qt::gray, QColor(0x1C, 0x8C, 0xFF), Qt::gray);
    pos->SetCutMode(true);
    pos->resize(328, 40);
    pos->SetCutBegin(200);
    pos->SetCutEnd(700);
    auto *cut = static_cast<TCutBar *>(add(new TCutBar));
    cut->resize(243, 22);
    cut->SetCutImages(CutHandle(true), CutHandle(false));
    cut->SetBgImage(ChannelGradient());
    cut->SetMax(255);
    // CutBegin is limited by the current CutEnd, so the end is set first.
    cut->SetCutEnd(200);
    cut->SetCutBegin(60);
    auto *knob = static_cast<TZelKnob *>(add(new TZelKnob));
    knob->BitmapBackground = KnobBackground();
    knob->BitmapKnob = KnobPointer();
    knob->SetAngle(135);
    auto *box = static_cast<TZelMessageDialog *>(
        add(new TZelMessageDialog(QStringLiteral("Проект был изменен. Сохранить изменения?"),
                                  TMsgFlags::YesNoCancelQuestion, QStringLiteral("Вопрос"))));
    box->show();
    auto *vertical = static_cast<TPosbar *>(add(new TPosbar));
    vertical->VerticalOrientation = true;
    vertical->SetThumbImage(PositionThumb());
    vertical->SetSize(3);
    vertical->SetColors(Qt::gray, QColor(0x1C, 0x8C, 0xFF), Qt::gray);
    vertical->SetMax(1000);
    vertical->SetPosition(650);
    vertical->resize(24, 160);
    auto *colors = static_cast<TFormZelColorDialog *>(add(new TFormZelColorDialog));
    colors->SetCurrentColor(RGBColor(0x1C, 0x8C, 0xFF));
    auto *fonts = static_cast<TFontsBox *>(add(new TFontsBox));
    fonts->UpdateFonts();
    fonts->setCurrentIndex(0); // the test machine may have no Arial
    fonts->resize(220, 24);
    auto *shape = static_cast<TWZShape *>(add(new TWZShape));
    shape->SetShape(stRoundRect);
    shape->SetBrush(QColor(0xFF, 0x80, 0x00));
    shape->resize(40, 24);
    auto *greyShape = static_cast<TWZShape *>(add(new TWZShape));
    greyShape->SetBrush(QColor(0xFF, 0x80, 0x00));
    greyShape->resize(40, 24);
    greyShape->setEnabled(false);
    auto *progress = static_cast<TFormProgress *>(add(new TFormProgress));
    progress->show();
    progress->ProgressBar->setValue(40);
    auto *input = static_cast<TFormInput *>(add(new TFormInput));
    input->Edit->setText(QStringLiteral("Мой шаблон"));
    auto *report = static_cast<TFormException *>(add(new TFormException));
    // The exception is only built and described, never thrown.
    report->LoadFromException(FactsOf(std::runtime_error("example")));
    add(new TFormAbout);
    add(new TFormAfter3dText);
    add(new TFormAfterCutVideo);
    add(new TFormAfterSlideTime);
    add(new TFormAfterAddMusic);
    add(new TFormHelpRenderMode);
    auto *drag = static_cast<TDragDropForm *>(add(new TDragDropForm));
    drag->SetPictures(PlayButton(0, false), PlayButton(1, false));
    for (const auto &w : widgets)
        if (w->isWindow() && !w->isVisible()) { // lay the windows out at their own size
            w->show();
            w->adjustSize();
        }

    const int gap = 8;
    // The height starts with one gap and adds one below each widget, so there is space above the
    // first and under the last.
    int width = 0, height = gap;
    for (const auto &w : widgets) {
        width = std::max(width, w->width());
        height += w->height() + gap;
    }
    for (const int scale : {1, 2}) {
        // The fixed factor of 3 exceeds both scales, so the picture is wide enough in either pass;
        // only the height follows the scale.
        QImage gallery((width + 2 * gap) * 3, height * scale, QImage::Format_ARGB32);
        gallery.fill(QColor(0xF0, 0xF0, 0xF0));
        QPainter painter(&gallery);
        int y = gap * scale;
        for (const auto &w : widgets) {
            // More pixels combined with a matching device pixel ratio let the widget paint in its
            // usual coordinates at a finer resolution, instead of having a small picture enlarged.
            QPixmap shot(w->size() * scale);
            shot.setDevicePixelRatio(scale);
            // A new pixmap has undefined content, which would show wherever a widget does not
            // paint its background.
            shot.fill(Qt::transparent);
            w->render(&shot);
            EXPECT_FALSE(shot.isNull());
            painter.drawPixmap(gap * scale, y, shot);
            y += (w->height() + gap) * scale;
        }
        // The painter has to let go of the image before it is saved.
        painter.end();
        // The two passes write controls-gallery-100x.png and controls-gallery-200x.png to the
        // working directory.
        const QString name = QStringLiteral("controls-gallery-%1x.png").arg(scale * 100);
        ASSERT_TRUE(gallery.save(name)) << name.toStdString();
    }
}

} // namespace
