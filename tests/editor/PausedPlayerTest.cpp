// A paused player draws a frame when what it shows changes, and otherwise nothing: the main
// window's 1 ms tick must not keep the renderer busy while the user looks at a still picture.

#include "tests/editor/PlayerFrames.h"

#include "editor/ActionsStoryBoard.h"
#include "widgets/PanelEngine3D.h"

#include <QTimer>

namespace {

class PausedPlayerTest : public StripWindowTest {
protected:
    // Waits until the main window's timer has ticked count more times.
    bool waitTicks(TMainForm &window, int count) {
        int ticks = 0;
        const QMetaObject::Connection counting =
            QObject::connect(window.TimerOpenGL, &QTimer::timeout, [&] { ++ticks; });
        const bool ticked = QTest::qWaitFor([&] { return ticks >= count; }, 20000);
        QObject::disconnect(counting);
        return ticked;
    }
    // Paused, its one-frame request done with every picture in place.
    static bool settled(TActionsOpenGL &gl) {
        return !gl.IsPlaying() && gl.RenderThread->isStopped() && gl.RenderThread->wasAllLoaded();
    }
};

TEST_F(PausedPlayerTest, DrawsNothingWhileNothingChangesAndRedrawsOnASeek) {
    TMainForm &window = started();
    window.ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2]});
    TActionsOpenGL &gl = *window.ActionsOpenGL;
    // The player takes the show on its next ticks and draws it once its pictures are in.
    ASSERT_TRUE(waitTicks(window, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(gl); }, 10000));

    // Windows of other programs on the same screen uncover the player now and then: each
    // uncovered picture is drawn again, and only that.
    EventCounter paints(QEvent::Paint);
    window.PanelPlayer->installEventFilter(&paints);
    const int before = gl.RenderThread->drawnFrames();
    // Forty times the five ticks after which the paused player once asked for a frame.
    ASSERT_TRUE(waitTicks(window, 200));
    EXPECT_LE(gl.RenderThread->drawnFrames() - before, paints.Count)
        << "frames drawn while nothing changed";
    window.PanelPlayer->removeEventFilter(&paints);

    // Moving the position bar is a change: the player draws the new time.
    const TBitmap32 frame = PlayerFrameAt(window, SlideContainer->GetItems(2)->mBeginTime + 0.5,
                                          [](const TBitmap32 &f) { return photosSeen(f) >= 1; });
    EXPECT_GT(gl.RenderThread->drawnFrames(), before);
    EXPECT_GT(photoPixels(frame), sampledPixels(frame) / 2) << "the third photo fills the player";
}

} // namespace
