// A paused player is still: while nothing changes the main window's tick does not run and no frame
// is drawn, and what the window shows (the picture, the time, the status line, the undo buttons)
// follows each change all the same.

#include "tests/editor/PlayerFrames.h"

#include "editor/ActionsProject.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/EditorRules.h"
#include "engine/base/MyTimer.h"
#include "project/HistorySlideShow.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/ZelMessageDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

#include <SDL.h>

#include <filesystem>
#include <fstream>

namespace {

class PausedPlayerTest : public StripWindowTest {
protected:
    // The window with a show of three photos, settled.
    TMainForm &threePhotos() {
        TMainForm &window = started();
        window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
        EXPECT_TRUE(waitIdle(window)) << "the tick still runs, or the player still draws";
        return window;
    }

    // What the window does on its own over a while: ticks of its timer, frames the player draws
    // and the paint events of the player (each uncovered picture is drawn again, and only that).
    struct TIdleCounts {
        int ticks = 0, frames = 0, paints = 0;
    };
    TIdleCounts leftAlone(TMainForm &window) {
        TIdleCounts counts;
        EventCounter paints(QEvent::Paint);
        window.PanelPlayer->installEventFilter(&paints);
        const QMetaObject::Connection counting =
            QObject::connect(window.TimerOpenGL, &QTimer::timeout, [&counts] { ++counts.ticks; });
        const int before = window.ActionsOpenGL->RenderThread->drawnFrames();
        QTest::qWait(2000);
        counts.frames = window.ActionsOpenGL->RenderThread->drawnFrames() - before;
        QObject::disconnect(counting);
        window.PanelPlayer->removeEventFilter(&paints);
        counts.paints = paints.Count;
        return counts;
    }
};

// The sound output threads of the process (SDL names them "SDLAudioP" and a number).
int soundOutputThreads() {
    int count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        count += name.starts_with("SDLAudioP") ? 1 : 0;
    }
    return count;
}

// Counts the ticks of every QTimer of the window's thread and names the timers that ticked.
class TimerTicks : public QObject {
public:
    TimerTicks() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerTicks() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::set<std::string> Ticked;
    bool eventFilter(QObject *Watched, QEvent *Event) override {
        if (Event->type() == QEvent::Timer && qobject_cast<QTimer *>(Watched)) {
            const QObject *owner = Watched->parent() ? Watched->parent() : Watched;
            Ticked.insert(Watched->objectName().toStdString() + " of " +
                          owner->metaObject()->className());
        }
        return QObject::eventFilter(Watched, Event);
    }
};

TEST_F(PausedPlayerTest, APausedShowWithMusicRunsNoSoundThreadAndNoTimer) {
    TMainForm &window = threePhotos();
    ASSERT_TRUE(window.ActionsStoryBoard->AddTracks({music}, true));
    TActionsOpenGL &gl = *window.ActionsOpenGL;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first play" : "played again");
        const double from = gl.Clock.Get();
        gl.PlayPause(true, false, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gl.Clock.Get() > from + 0.3; }, 20000));
        EXPECT_EQ(soundOutputThreads(), 1) << "the music plays through one sound thread";
        gl.PlayPause(true, true, false);
        ASSERT_TRUE(waitIdle(window));
        EXPECT_TRUE(QTest::qWaitFor([] { return soundOutputThreads() == 0; }, 10000))
            << "a sound thread runs with nothing to play";
        // The sound system's own device watch wakes ten times a second while it is up.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the sound system stays up with nothing to play";
        const TimerTicks ticks;
        QTest::qWait(1000);
        EXPECT_EQ(ticks.Ticked, std::set<std::string>{}) << "timers tick in a paused window";
    }
}

TEST_F(PausedPlayerTest, NeitherTicksNorDrawsWhileNothingChanges) {
    TMainForm &window = threePhotos();
    const TIdleCounts idle = leftAlone(window);
    EXPECT_EQ(idle.ticks, 0) << "the main window's tick ran while the show was paused";
    EXPECT_LE(idle.frames, idle.paints) << "frames drawn while nothing changed";
}

TEST_F(PausedPlayerTest, ASeekWhilePausedDrawsTheNewTimeAndShowsIt) {
    TMainForm &window = threePhotos();
    TActionsOpenGL &gl = *window.ActionsOpenGL;
    window.TimeLine->SelectFrame(0, true, true);
    ASSERT_TRUE(waitIdle(window));
    const int before = gl.RenderThread->drawnFrames();
    const TSlide *third = SlideContainer->GetItems(2);
    const double time = third->mBeginTime + third->mTimeLength / 2;
    window.TrackBar->SetPosition(static_cast<int64_t>(time / gl.mAllTime * TActionsOpenGL::BarMax));
    gl.ChangeTrackBar(true);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_GE(gl.RenderThread->drawnFrames(), before + 1) << "the seek drew no frame";
    EXPECT_EQ(window.LabelTime1->text().toStdString(), PlayerTimeText(gl.Clock.Get(), gl.mAllTime));
    EXPECT_EQ(window.StatusText->text().toStdString(), StatusBarText(3, 2));
    const TBitmap32 frame = gl.GrabFrame();
    EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 2) << "the third photo fills the player";
    EXPECT_EQ(leftAlone(window).ticks, 0) << "the tick went on after the seek";
}

TEST_F(PausedPlayerTest, StatusLineAndUndoButtonsFollowChangesWithoutATick) {
    TMainForm &window = threePhotos();
    window.ActionsProject->HistoryManager->Clear();
    EXPECT_FALSE(window.ActionsProject->ButtonUndo->isEnabled());

    window.TimeLine->SelectFrame(1, true, true);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_EQ(window.StatusText->text().toStdString(), StatusBarText(3, 1));

    dialogs.DefaultButton = idYes;
    window.Action("ItemDelete1")->trigger();
    ASSERT_EQ(SlideContainer->Count(), 2);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_TRUE(window.ActionsProject->ButtonUndo->isEnabled());
    EXPECT_FALSE(window.ActionsProject->ButtonRedo->isEnabled());
    EXPECT_EQ(window.StatusText->text().toStdString(),
              StatusBarText(2, window.TimeLine->FrameIndex()));
    EXPECT_EQ(window.LabelTime2->text().toStdString(),
              PlayerTimeText(SlideContainer->mAllTime, SlideContainer->mAllTime))
        << "the new length";

    window.ActionsProject->ButtonUndo->click();
    ASSERT_EQ(SlideContainer->Count(), 3);
    ASSERT_TRUE(waitIdle(window));
    EXPECT_TRUE(window.ActionsProject->ButtonRedo->isEnabled());
    EXPECT_EQ(window.StatusText->text().toStdString(),
              StatusBarText(3, window.TimeLine->FrameIndex()));
    EXPECT_EQ(leftAlone(window).ticks, 0);
}

} // namespace
