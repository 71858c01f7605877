// The player host's 1 ms tick, play, stop and seek, driven by a clock the test sets by hand; the
// render thread draws off screen meanwhile.

#include "editor/ActionsOpenGL.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/MyTimer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "tests/support/FakePlayerHost.h"
#include "tests/support/FakeStripOwner.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/PositionControls.h"

namespace {

// Runs a real TActionsOpenGL on plain widgets, a fake host and a clock that moves only when nowMs
// does. The tests call UpdateTimer themselves for each pass they need, and then read the labels,
// bar, strip and recorded host calls. The widgets belong to window, so the raw pointers below stay
// valid as long as it does.
class PlayerHostTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        window.resize(800, 600);
        auto *right = new QWidget(&window);
        right->setGeometry(0, 0, 640, 400);
        TPlayerControls c;
        c.Window = &window;
        c.PanelRight = right;
        c.PanelPlayer = new QWidget(right);
        c.LabelTime1 = time1 = new QLabel(&window);
        c.LabelTime2 = time2 = new QLabel(&window);
        c.ShowLengthLabels = {length = new QLabel(&window)};
        c.TrackBar = bar = new TPosbar(&window);
        c.ButtonPlay = play = new QToolButton(&window);
        // QAbstractButton ignores setChecked on a button that is not checkable, so the play state
        // could not be read back from isChecked.
        play->setCheckable(true);
        c.TimeLine = strip = new TTimeLine(stripOwner, &window);
        c.TimerOpenGL = timer = new QTimer(&window);
        gl = std::make_unique<TActionsOpenGL>(c, host, clock);
        gl->CreateOpenGL(0);
    }
    void TearDown() override {
        // The player goes first, while the widgets, host and clock it was given still exist.
        gl.reset();
        SlideContainer->beginLock();
        // SlideContainer outlives the fixture, so a mode left on here would change how the next
        // test's show ends.
        SlideContainer->mKeys = SlideContainer->mRepeat = false;
        SlideContainer->endLock();
    }
    // A show of slides of these lengths (s), with a strip cell each.
    void makeShow(std::initializer_list<double> lengths) {
        // The lock is held from the clearing to the selection, so that the render thread does not
        // meet a half-built show.
        SlideContainer->beginLock();
        SlideContainer->Clear();
        for (double length : lengths) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = length;
            // With no animation length the expected times are plain sums: {4, 4, 2} is a 10 s show
            // whose second slide runs from 4 to 8 s.
            slide->mAnimationLength = 0;
            SlideContainer->AddSlide(std::move(slide));
        }
        SlideContainer->SetSelectedSlide(0);
        SlideContainer->endLock();
        strip->Clear();
        // Cells and slides must match in number and order, since the tests compare FrameIndex with
        // slide indexes.
        for (size_t i = 0; i < lengths.size(); ++i)
            strip->AddEmptyFrame();
        // The flag is set before the pass, which then takes in the new show: mAllTime and the
        // length label are up to date when makeShow returns.
        gl->mUpdateSlides.store(1);
        gl->UpdateTimer();
    }
    // Plays from time t (s) and lets the clock run to `at`, then ticks once.
    void playAndTickAt(double from, double at) {
        // The clock is set before playing starts, because the music starts from the time it finds
        // there.
        clock.SetTime(from);
        gl->PlayPause(true, false, false);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(gl->IsPlaying());
        // From 3 to 6.5 this adds 3500 ms. The cast drops fractions, so 6.1 - 5 can come to 1099
        // ms; times meant to pass a slide's end need some room.
        nowMs += static_cast<int64_t>((at - from) * 1000);
        gl->UpdateTimer();
    }

    QApplication &application = WidgetTestApp(Platform::XServer); // before the widgets below
    int64_t nowMs = 1000;
    // The lambda reads nowMs at each call, so nowMs is declared, and thus initialised, before the
    // clock.
    TMyTimer clock{[this] { return nowMs; }, 1000};
    TFakeStripOwner stripOwner; // outlives the window's strip
    QMainWindow window;
    QLabel *time1 = nullptr, *time2 = nullptr, *length = nullptr;
    TPosbar *bar = nullptr;
    QToolButton *play = nullptr;
    TTimeLine *strip = nullptr;
    QTimer *timer = nullptr;
    TFakePlayerHost host;
    // Declared after all it refers to, so it is destroyed before them even if TearDown did not
    // reset it.
    std::unique_ptr<TActionsOpenGL> gl;
    int statusRefreshes() const { return host.Count("UpdateStatusBar"); }
    int historyRefreshes() const { return host.Count("UpdateHistoryItems"); }
    int musicPauses() const { return host.Count("MusicPause"); }
    // Where the music was last started, -1: never.
    int64_t musicStartedAt() const {
        return host.MusicPlayedAt.empty() ? -1 : host.MusicPlayedAt.back();
    }
};

} // namespace

TEST_F(PlayerHostTest, LabelsShowHoursOnlyForShowsLongerThanAnHour) {
    struct Case {
        double length, at;
        const char *elapsed, *total, *music;
    };
    // The show's length picks the format for both labels, not the time reached: at 0 s a 3600 s
    // show already reads "0:00:00.000". 3661.25 s is 1 h, 1 min and 1.25 s.
    const Case cases[] = {
        {3540, 61.5, "01:01.500", "59:00.000", "Общая длительность слайд-шоу: 0:59:00"},
        // Without hours the minutes would wrap to "00:00.000".
        {3600, 0, "0:00:00.000", "1:00:00.000", "Общая длительность слайд-шоу: 1:00:00"},
        {3700, 3661.25, "1:01:01.250", "1:01:40.000", "Общая длительность слайд-шоу: 1:01:40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        makeShow({c.length});
        clock.SetTime(c.at);
        gl->UpdateTimer();
        EXPECT_EQ(time1->text().toStdString(), c.elapsed);
        EXPECT_EQ(time2->text().toStdString(), c.total);
        EXPECT_EQ(length->text().toStdString(), c.music);
    }
}

TEST_F(PlayerHostTest, PlayingMovesTheBarAndTheStripWithTheClock) {
    makeShow({4, 4, 2});
    playAndTickAt(0, 5);
    // The music starts where playing began, not at the 5 s the tick finds.
    EXPECT_EQ(musicStartedAt(), 0);
    EXPECT_EQ(bar->Position(), TActionsOpenGL::BarMax / 2);
    EXPECT_TRUE(play->isChecked());
    EXPECT_EQ(time1->text().toStdString(), "00:05.000");
    // The strip follows the slide the player drew, at the render thread's own clock.
    MyTimers[kPlayerContext].SetTime(5);
    // Drawing happens on another thread, so the strip follows some passes later; 5 s lies in the
    // second slide, index 1.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            gl->UpdateTimer();
            return strip->FrameIndex() == 1;
        },
        10000));
    // This timer is shared beyond the fixture and must not run on into other tests.
    MyTimers[kPlayerContext].Stop();
}

TEST_F(PlayerHostTest, EndOfShowStopsOrStartsAgain) {
    struct Case {
        const char *what;
        bool repeat;
        bool playingAfter;
        double clockAfter;
    };
    const Case cases[] = {
        {"without repeat: back to where playing began, paused", false, false, 3},
        {"with repeat: from 0 at the first slide, still playing", true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeShow({2, 2, 2});
        SlideContainer->mRepeat = c.repeat;
        SlideContainer->SetSelectedSlide(1);
        strip->SelectFrame(1, false, false);
        // The show ends at 6 s, so 6.5 is past it; the start at 3 s lies in the second slide, the
        // one selected above.
        playAndTickAt(3, 6.5);
        EXPECT_EQ(gl->IsPlaying(), c.playingAfter);
        EXPECT_DOUBLE_EQ(clock.Get(), c.clockAfter + (c.playingAfter ? 0 : 3.5));
        if (c.repeat) {
            EXPECT_EQ(SlideContainer->GetSelectedSlide(), 0);
        } else {
            EXPECT_EQ(strip->FrameIndex(), 1);
            EXPECT_EQ(SlideContainer->GetSelectedSlide(), 1);
        }
        // With repeat the player is still running and would carry on into the next case.
        gl->PauseIfPlaying();
    }
}

TEST_F(PlayerHostTest, SlideBySlidePausesAtEachEndAndWrapsAfterTheLast) {
    makeShow({2, 3, 1});
    SlideContainer->mKeys = true;
    struct Case {
        int selected;
        double from, at;
        int next;
    };
    // The slides end at 2, 5 and 6 s. The second case stops exactly at 5.0: reaching the end is
    // enough, it need not be passed.
    const Case cases[] = {{0, 0, 2.2, 1}, {1, 2, 5.0, 2}, {2, 5, 6.1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected);
        SlideContainer->SetSelectedSlide(c.selected);
        // Wait until the player draws that slide: the slide-by-slide end is the drawn one's.
        ASSERT_TRUE(gl->RenderThread->renderOneFrameAndWait());
        playAndTickAt(c.from, c.at);
        EXPECT_FALSE(gl->IsPlaying());
        EXPECT_EQ(SlideContainer->GetSelectedSlide(), c.next);
    }
}

TEST_F(PlayerHostTest, PausedPassesFollowChangesAndPlayingTicksRefreshEveryFifth) {
    makeShow({2});
    // The frame the new show asked for is drawn: the passes below find the picture up to date.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        gl->UpdateTimer();
        return gl->RenderThread->isStopped();
    }));
    // Drops the calls made while waiting, whose number varies, so that the counts cover just the
    // three passes below.
    host.Calls.clear();
    for (int i = 0; i < 3; ++i)
        gl->UpdateTimer();
    EXPECT_EQ(statusRefreshes(), 3) << "paused: each pass follows a change and refreshes all";
    EXPECT_EQ(historyRefreshes(), 3);
    EXPECT_FALSE(timer->isActive()) << "a paused player's tick waits for the next change";
    gl->RequestTick();
    EXPECT_TRUE(timer->isActive()) << "a change asks for a pass";

    playAndTickAt(0, 0.5);
    EXPECT_TRUE(timer->isActive()) << "the tick runs on while playing";
    host.Calls.clear();
    // Starts the count of five afresh after the tick in playAndTickAt, so ten ticks hold exactly
    // two refreshes.
    gl->TickTag = 0;
    for (int i = 0; i < 10; ++i)
        gl->UpdateTimer();
    EXPECT_EQ(statusRefreshes(), 2) << "playing: the heavy refreshes once in five ticks";
    EXPECT_EQ(historyRefreshes(), 0) << "not while playing";
    gl->PauseIfPlaying();
}

TEST_F(PlayerHostTest, AnEmptyShowKeepsTheBarAtZero) {
    // The host reports an empty show although the container gets a 5 s slide. The whole length is
    // then 0, and the bar, a share of that length, must still come out at 0.
    host.Empty = true;
    makeShow({5});
    EXPECT_EQ(gl->mAllTime, 0);
    EXPECT_EQ(length->text().toStdString(), "Общая длительность слайд-шоу: 0:00:00");
    playAndTickAt(0, 1);
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(PlayerHostTest, SeekingSetsTheClockAndTheSlideAndStopRewinds) {
    makeShow({4, 4, 2});
    bar->SetPosition(TActionsOpenGL::BarMax * 6 / 10); // 6 s: the second slide
    gl->ChangeTrackBar(true);
    EXPECT_DOUBLE_EQ(clock.Get(), 6);
    EXPECT_EQ(strip->FrameIndex(), 1);

    // Only the difference counts, since the calls before this may have paused the music already.
    const int pausesBefore = musicPauses();
    gl->Stop(false);
    EXPECT_EQ(musicPauses(), pausesBefore) << "nothing plays: Stop changes nothing";
    EXPECT_DOUBLE_EQ(clock.Get(), 6);

    // Dragging while playing pauses, seeks, and plays again on release.
    gl->LastSlideIndex = -1;
    playAndTickAt(6, 6.5);
    gl->ChangeTrackBarBegin();
    EXPECT_FALSE(gl->IsPlaying());
    // A tenth of the 10 s show is 1 s, back in the first slide.
    bar->SetPosition(TActionsOpenGL::BarMax / 10);
    gl->ChangeTrackBar(true);
    EXPECT_DOUBLE_EQ(clock.Get(), 1);
    EXPECT_EQ(strip->FrameIndex(), 0);
    gl->ChangeTrackBarEnd();
    EXPECT_TRUE(gl->IsPlaying());

    gl->LastSlideIndex = -1;
    // Unlike the Stop above, this one finds the player playing. It rewinds to 0, not to the 1 s
    // where playing resumed.
    gl->Stop(false);
    EXPECT_FALSE(gl->IsPlaying());
    EXPECT_DOUBLE_EQ(clock.Get(), 0);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(SlideContainer->GetSelectedSlide(), 0);
    EXPECT_EQ(strip->FrameIndex(), 0);
}
