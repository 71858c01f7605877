/*
 * Drives the clip player and the cut and preview windows with real clips whose frames carry their
 * number as a colour, so a test can read from the picture which frame is on show. Dialog tests
 * queue their actions with WhileModal, then call ShowModalEx or Ask, which blocks until the queued
 * code closes the window. Results come back through the return value and the begin and end
 * variables. Times are in microseconds, and at 25 frames per second one frame lasts 40,000. The
 * clips are made once and shared by the fixture's tests.
 */
#include "dialogs/DlgCutVideo.h"
#include "dialogs/QtUserDialogs.h"
#include "widgets/ImageButton.h"
#include "widgets/PositionControls.h"
#include "widgets/ZelFFPlayer.h"

#include "testkit/NumberedClips.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace numbered_clips;
namespace fs = std::filesystem;

namespace {

int FrameShown(const QImage &frame) {
    // -1 stands for no picture yet and matches no frame number, so waiting checks can simply poll.
    if (frame.isNull())
        return -1;
    // Read in the middle of the picture, away from the edges.
    const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    return frameOfColour(c.red(), c.green(), c.blue());
}

// Runs `inside` once the dialog's modal loop has started.
void WhileModal(std::function<void()> inside) {
    // The zero timer fires only when an event loop runs, so this has to be called before the
    // dialog is opened. The queued code usually refers to locals of the test and must close the
    // dialog itself, or the modal call does not return.
    QTimer::singleShot(0, [inside = std::move(inside)] { inside(); });
}

// Fixture that owns a folder of generated clips for the whole suite and supplies the dialogs
// object through which the windows are run.
class CutVideoTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Silences the libav messages that would otherwise mix with the test output.
        av_log_set_level(AV_LOG_QUIET);
        // The process id keeps test programs running at the same time out of each other's folder.
        sFolder = fs::temp_directory_path() / ("kalvaris-cutvideo-" + std::to_string(::getpid()));
        fs::create_directories(sFolder);
        // 250 frames at 25 per second make 10 s; the second clip has 19 frames, 0.76 s, and sound.
        makeNumberedClip(clip("ten-seconds.mp4"), {.frames = 250, .fps = 25});
        makeNumberedClip(clip("nineteen.mkv"), {.frames = 19, .fps = 25, .sound = true});
        // Same content under a name that differs only in case, which needs a file system that
        // tells the two apart.
        fs::copy_file(clip("nineteen.mkv"), clip("Nineteen.mkv"));
    }
    static void TearDownTestSuite() { fs::remove_all(sFolder); }
    static std::string clip(const std::string &name) { return (sFolder / name).string(); }
    // The application object is requested before the test body, since Qt widgets cannot be created
    // without one.
    void SetUp() override { WidgetTestApp(); }
    static inline fs::path sFolder;
    TQtUserDialogs Dialogs; // the windows run as the program runs them
};

TEST(CutEditTime, ReadsTheEditText) {
    // Minutes and seconds above 59 are held at 59, so 00:75:99 reads as 3599 s. Milliseconds count
    // only from 12 characters on and use three digits, which turns .1234 into 123 ms. Text under 8
    // characters gives 0 as a whole, while a part that is no number gives 0 for that part alone:
    // ab:01:02.xyz is 62 s.
    struct Case {
        const char *text;
        int64_t us;
    } cases[] = {
        {"00:00:05.250", 5'250'000},
        {"00:75:99.1234", (59 * 60 + 59) * 1'000'000LL + 123'000},
        {"01:02:03.004", (3723) * 1'000'000LL + 4'000},
        {"00:00:07", 7'000'000},    // 8 characters: no milliseconds
        {"00:00:07.12", 7'000'000}, // 11 characters: still none
        {"00:00:7", 0},             // under 8 characters
        {"", 0},
        {"ab:01:02.xyz", 62'000'000}, // parts that are no number read 0
        {"  :  :  .   ", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutEditTimeToUs(c.text), c.us) << c.text;
}

TEST_F(CutVideoTest, PlayerOpensPausedSeeksAndSteps) {
    QWidget panel;
    panel.resize(160, 120);
    TMyFFPlayer player(&panel);
    ASSERT_TRUE(player.OpenFile(clip("ten-seconds.mp4"), false));
    EXPECT_TRUE(player.Paused());
    EXPECT_FALSE(player.Playing());
    EXPECT_TRUE(player.Opening());
    EXPECT_EQ(player.FrameSize(), QPoint(64, 48));
    // The first picture may arrive after OpenFile has returned, hence the polling.
    QTRY_COMPARE(FrameShown(player.CurrentFrame()), 0);
    // The tolerance of 50 ms is slightly more than one frame.
    EXPECT_NEAR(double(player.Duration()), 10e6, 50e3);
    // The same path again does nothing.
    EXPECT_FALSE(player.OpenFile(clip("ten-seconds.mp4"), true));
    // The repeated call asked for playback, yet the player is still paused, so the request was
    // ignored as a whole.
    EXPECT_TRUE(player.Paused());

    player.Seek(2'000'000, true);
    // 2 s at 25 frames per second is frame 50. The picture is read without waiting, so this seek
    // has to be finished when it returns.
    EXPECT_EQ(FrameShown(player.CurrentFrame()), 50);
    EXPECT_EQ(player.Time(), 2'000'000);
    player.NextFrame();
    EXPECT_EQ(FrameShown(player.CurrentFrame()), 51);
    player.BackFrame();
    player.BackFrame();
    // From 51, two steps back lead to 49.
    EXPECT_EQ(FrameShown(player.CurrentFrame()), 49);
    player.Seek(7'321'000, true); // within one frame
    // 7.321 s x 25 = 183.025, a time that falls inside a frame and not on its start, so a
    // neighbouring frame is accepted.
    EXPECT_NEAR(FrameShown(player.CurrentFrame()), 183, 1);
}

TEST_F(CutVideoTest, PathsDifferingInCaseAreTwoClips) {
    TMyFFPlayer player;
    ASSERT_TRUE(player.OpenFile(clip("nineteen.mkv"), false));
    // Opening the path already loaded returns false, so true here shows that the paths are
    // compared with case.
    EXPECT_TRUE(player.OpenFile(clip("Nineteen.mkv"), false));
    EXPECT_EQ(player.FileName(), clip("Nineteen.mkv"));
}

TEST_F(CutVideoTest, PlayAfterTheEndRestartsFromTheBeginning) {
    TMyFFPlayer player;
    ASSERT_TRUE(player.OpenFile(clip("nineteen.mkv"), true));
    QTRY_VERIFY_WITH_TIMEOUT(player.Ended(), 10000);
    // Frames count from 0, so the last of 19 is number 18, and it stays on show after the end.
    EXPECT_EQ(FrameShown(player.CurrentFrame()), 18);
    // On an ended clip this does not resume but reopens the file and leaves the start of playback
    // to BugRemoveTimer.
    player.PlayPause();
    // Reopened paused at the start; the restart timer then plays it.
    EXPECT_TRUE(player.Paused() || player.Playing());
    EXPECT_EQ(player.BugRemoveTimer.interval(), 55);
    EXPECT_TRUE(player.BugRemoveTimer.isActive());
    // The clip lasts only 0.76 s and may already be over between two polls, so having ended counts
    // as having played.
    QTRY_VERIFY(player.Playing() || player.Ended());
    EXPECT_FALSE(player.BugRemoveTimer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(player.Ended(), 10000);
    EXPECT_GE(player.FFMpegPlayer()->framesShown(), 19); // every frame again
}

TEST_F(CutVideoTest, MuteAndVolume) {
    TMyFFPlayer player;
    ASSERT_TRUE(player.OpenFile(clip("nineteen.mkv"), false));
    player.SetMute(true);
    EXPECT_TRUE(player.Mute());
    // Checked on the inner player as well, to show that the setting is passed on and not just
    // remembered by the wrapper.
    EXPECT_TRUE(player.FFMpegPlayer()->mute());
    player.SetVolume(64);
    EXPECT_EQ(player.Volume(), 64);
    EXPECT_FALSE(player.Mute()); // a new volume lifts the mute
    EXPECT_EQ(player.FFMpegPlayer()->volume(), 64);
}

TEST_F(CutVideoTest, MissingClipIsToldThroughTheWindowsDialogs) {
    TMyFFPlayer player;
    EXPECT_FALSE(player.OpenFile(clip("missing.mp4"), false));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the player asks nothing itself";
    // After a failed open no file name is kept, so a later attempt is not mistaken for a repeat of
    // the same path.
    EXPECT_TRUE(player.FileName().empty());
    ASSERT_TRUE(player.OpenFile(clip("ten-seconds.mp4"), false));
    EXPECT_EQ(player.OpenError(), "") << "a later open clears the failure";

    // Both ways into the window have to report the failure once through the dialogs object they
    // are given: the preview while it is being prepared, the cut window while it is shown.
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        TScriptedUserDialogs scripted;
        TFormCutVideo dialog;
        int64_t begin = 0, end = 0;
        if (preview)
            dialog.PrepareViewer(scripted, "Просмотр", clip("missing.mp4"));
        else
            EXPECT_EQ(
                dialog.ShowModalEx(scripted, "Обрезка", clip("missing.mp4"), begin, end, -1, false),
                QDialog::Rejected);
        ASSERT_EQ(scripted.Messages.size(), 1u);
        // Searching backwards from position 0 makes this a test for the beginning only, so
        // whatever follows the fixed sentence is left open.
        EXPECT_EQ(
            scripted.Messages[0].rfind("Не удалось загрузить файл, возможно он поврежден.\r\n", 0),
            0u)
            << scripted.Messages[0];
        EXPECT_EQ(scripted.MessageFlags[0], TMsgFlags::IconInformation);
        // Preparing a preview runs no window. The cut window is still run once, even though its
        // clip could not be loaded.
        EXPECT_EQ(scripted.ExecCount, preview ? 0 : 1) << "the cut window runs through them too";
    }
}

TEST_F(CutVideoTest, CutBarTakesTheCallersRange) {
    // A maximum of 0 or less means the clip's own duration, and an end of 0 or less means the end
    // of the bar. A begin below 40, including 0 and negative values, is raised to 40.
    struct Case {
        int64_t maxDuration, cutBegin, cutEnd;
        int64_t barMax, barBegin, barEnd; // -1: the clip's duration
    } cases[] = {
        {6'000'000, 1'000'000, 5'000'000, 6'000'000, 1'000'000, 5'000'000},
        {0, 2'000'000, 0, -1, 2'000'000, -1},
        {-1, 0, 3'000'000, -1, 40, 3'000'000}, // the bar's minimum is 40 us
        {-1, -7, -1, -1, 40, -1},
    };
    for (const Case &c : cases) {
        TFormCutVideo dialog;
        int64_t begin = c.cutBegin, end = c.cutEnd;
        int64_t seenMax = 0, seenBegin = 0, seenEnd = 0, duration = 0;
        // Bar and player are read while the window is open, and the copies are compared after it
        // has closed.
        WhileModal([&] {
            seenMax = dialog.ProgressBar->Max();
            seenBegin = dialog.ProgressBar->CutBegin();
            seenEnd = dialog.ProgressBar->CutEnd();
            duration = dialog.Player->Duration();
            dialog.ButtonCancel1->click();
        });
        EXPECT_EQ(dialog.ShowModalEx(Dialogs, "Обрезка", clip("ten-seconds.mp4"), begin, end,
                                     c.maxDuration, false),
                  QDialog::Rejected);
        SCOPED_TRACE(c.maxDuration);
        EXPECT_EQ(seenMax, c.barMax < 0 ? duration : c.barMax);
        EXPECT_EQ(seenBegin, c.barBegin);
        EXPECT_EQ(seenEnd, c.barEnd < 0 ? duration : c.barEnd);
        // The bar had already raised some begins to 40, so unchanged variables prove that
        // cancelling writes nothing back.
        EXPECT_EQ(begin, c.cutBegin); // cancelled: nothing written back
        EXPECT_EQ(end, c.cutEnd);
    }
}

TEST_F(CutVideoTest, ConfirmedCutIsWrittenBackFromFortyMicroseconds) {
    struct Case {
        // Moving the end by 30 us is too little to count, and the caller keeps 8,000,000. From 40
        // on the new end is written: 8,000,000 - 40 = 7,999,960.
        int64_t moveBy;
        int64_t expectedEnd;
    } cases[] = {{30, 8'000'000}, {40, 7'999'960}, {500'000, 7'500'000}};
    for (const Case &c : cases) {
        TFormCutVideo dialog;
        int64_t begin = 1'000'000, end = 8'000'000;
        WhileModal([&] {
            // The lambda refers to the caller's end, which still holds 8,000,000 here because the
            // result is written back only on saving.
            dialog.ProgressBar->SetCutEnd(end - c.moveBy);
            // The test sets the flag itself, along with the bar's value, in place of a user's
            // edit.
            dialog.CutModified = true;
            dialog.ButtonSave->click();
        });
        EXPECT_EQ(
            dialog.ShowModalEx(Dialogs, "Обрезка", clip("ten-seconds.mp4"), begin, end, -1, true),
            QDialog::Accepted);
        EXPECT_EQ(end, c.expectedEnd) << c.moveBy;
        EXPECT_EQ(begin, 1'000'000);
        // The last argument of ShowModalEx was true here, and it opens the player muted.
        EXPECT_TRUE(dialog.Player->Mute());
    }
}

TEST_F(CutVideoTest, TypedTimesMoveTheCutAndTheButtonsTakeThePlayersTime) {
    TFormCutVideo dialog;
    int64_t begin = 0, end = 0;
    WhileModal([&] {
        // Setting the text takes effect at once, with no need for Enter or a change of focus.
        dialog.CutBeginEdit->setText("00:00:05.250");
        EXPECT_EQ(dialog.ProgressBar->CutBegin(), 5'250'000);
        EXPECT_TRUE(dialog.CutModified);
        // The seek has to come before the click, because the button copies the player's current
        // time into the bar and the edit.
        dialog.Player->Seek(7'000'000, true);
        QTest::mouseClick(dialog.CutEndButton, Qt::LeftButton);
        EXPECT_EQ(dialog.ProgressBar->CutEnd(), 7'000'000);
        EXPECT_EQ(dialog.CutEndEdit->text(), "00:00:07.000");
        // 7.000 - 5.250 = 1.75 s is kept, and the label drops the fraction and does not round up
        // to 2.
        EXPECT_EQ(dialog.DurationLabel2->text(), "После обрезки:   0:00:01");
        dialog.ButtonSave->click();
    });
    ASSERT_EQ(
        dialog.ShowModalEx(Dialogs, "Обрезка", clip("ten-seconds.mp4"), begin, end, -1, false),
        QDialog::Accepted);
    EXPECT_EQ(begin, 5'250'000);
    EXPECT_EQ(end, 7'000'000);
}

// The number of pixels in Area of Shot drawn in the program's blue (handles, the thumb's ring).
int bluePixels(const QImage &Shot, const QRect &Area) {
    int count = 0;
    // QRect's bottom and right are the last row and column inside the area, so the loops include
    // them. Points outside the picture are skipped, which lets callers pass areas that reach over
    // an edge.
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Shot.valid(x, y)) {
                const QColor c = Shot.pixelColor(x, y);
                count += c.blue() > 200 && c.red() < 80 && c.green() < 180 ? 1 : 0;
            }
    return count;
}

// The bar shows the kept range with its two handles and the play position with its thumb, the
// thumb follows the player, a handle drags the cut, and the kept length is read whole.
TEST_F(CutVideoTest, TheBarShowsHandlesAndThumbThatFollowThePlayerAndTheCut) {
    TFormCutVideo dialog;
    int64_t begin = 0, end = 4'000'000;
    WhileModal([&] {
        TPosbar &bar = *dialog.ProgressBar;
        // The window must be laid out and on screen first, as the positions below are derived from
        // the bar's actual size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.DurationLabel2->text(), "После обрезки:   0:00:04");
        // Top edge of a track 3 pixels high, centred in the bar. The handles hang below it, from
        // top + 3.
        const int top = (bar.height() - 3) / 2;
        // Converts a time on the bar to a horizontal pixel in widget coordinates, which is what
        // both the screenshots and the mouse events use.
        const auto x = [&bar](int64_t value) {
            return bar.TrackOffset() + int(bar.ValueToPixel(value));
        };
        QImage shot = bar.grab().toImage();
        // The begin handle lies to the left of its time and the end handle to the right, each
        // within 16 x 16 pixels, so neither covers the kept range.
        EXPECT_GT(bluePixels(shot, QRect(x(bar.CutBegin()) - 16, top + 3, 16, 16)), 60)
            << "the begin handle";
        EXPECT_GT(bluePixels(shot, QRect(x(bar.CutEnd()), top + 3, 16, 16)), 60)
            << "the end handle";

        dialog.Player->Seek(7'000'000, true);
        // The thumb does not move together with the seek but follows it through the event loop, so
        // the test waits until the bar has caught up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar.Position() > 6'000'000; }));
        shot = bar.grab().toImage();
        // A square of 15 pixels centred on the position: 7 to the left, the middle one and 7 to
        // the right.
        const QRect thumb(x(bar.Position()) - 7, (bar.height() - 15) / 2, 15, 15);
        EXPECT_GT(bluePixels(shot, thumb), 15) << "the thumb at the player's time";

        // Grabs the handle 8 pixels inside its left edge. The target carries the same 8 pixels, so
        // the edge itself, which marks the cut, lands on 2 s.
        const QPoint handle(x(bar.CutEnd()) + 8, top + 3 + 10);
        const QPoint to(x(2'000'000) + 8, handle.y());
        QTest::mousePress(&bar, Qt::LeftButton, {}, handle);
        QTest::mouseMove(&bar, to);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, to);
        // Ten pixels of tolerance: the clip of 1e7 us divided by the track length is the time
        // covered by one pixel.
        EXPECT_NEAR(double(bar.CutEnd()), 2'000'000, 10.0 * 1e7 / bar.TrackLength());
        dialog.ButtonSave->click();
    });
    ASSERT_EQ(
        dialog.ShowModalEx(Dialogs, "Обрезка", clip("ten-seconds.mp4"), begin, end, -1, false),
        QDialog::Accepted);
    // The same ten pixels after closing, now with a fixed track length of 300, which allows about
    // 333,333 us.
    EXPECT_NEAR(double(end), 2'000'000, 10.0 * 1e7 / 300);
}

// Pixels of a shot that pass a test of their colour.
int pixelsWhere(const QImage &Shot, const std::function<bool(const QColor &)> &Test) {
    int count = 0;
    for (int y = 0; y < Shot.height(); ++y)
        for (int x = 0; x < Shot.width(); ++x)
            count += Test(Shot.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The player's small buttons are round pictures, and the sound button shows when it is muted.
TEST_F(CutVideoTest, TheSmallButtonsArePicturesAndTheSoundButtonShowsTheMute) {
    TFormCutVideo dialog;
    int64_t begin = 0, end = 0;
    // A dark colour with some blue left in it; the lower bound on blue keeps pure black from
    // counting as the button's face.
    const auto face = [](const QColor &c) {
        return c.red() < 100 && c.blue() < 100 && c.blue() > 40;
    };
    const auto white = [](const QColor &c) { return c.lightness() > 230; };
    // Strong red with little green or blue, so neither the white glyph nor the dark face matches.
    const auto red = [](const QColor &c) {
        return c.red() > 200 && c.green() < 140 && c.blue() < 140;
    };
    WhileModal([&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        struct Case {
            TImageButton *button;
            const char *name;
        } cases[] = {{dialog.ButtonStop, "stop"},
                     {dialog.SoundButton, "sound"},
                     {dialog.CutBeginButton, "cut begin"},
                     {dialog.CutEndButton, "cut end"}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const QImage shot = c.button->grab().toImage();
            EXPECT_GT(pixelsWhere(shot, face), 300) << "the round face";
            // Only a square of 16 x 16 inside the button is searched, so light pixels around the
            // round face are not taken for the glyph.
            EXPECT_GT(pixelsWhere(shot.copy(10, 8, 16, 16), white), 30) << "the glyph on it";
        }
        // No red at all before the click, so red pixels found afterwards must come from the mute
        // sign.
        EXPECT_EQ(pixelsWhere(dialog.SoundButton->grab().toImage(), red), 0);
        QTest::mouseClick(dialog.SoundButton, Qt::LeftButton);
        ASSERT_TRUE(dialog.Player->Mute());
        EXPECT_GT(pixelsWhere(dialog.SoundButton->grab().toImage(), red), 10) << "muted";
        QTest::mouseClick(dialog.SoundButton, Qt::LeftButton);
        ASSERT_FALSE(dialog.Player->Mute());
        EXPECT_EQ(pixelsWhere(dialog.SoundButton->grab().toImage(), red), 0) << "sounding again";
        dialog.ButtonCancel1->click();
    });
    dialog.ShowModalEx(Dialogs, "Обрезка", clip("ten-seconds.mp4"), begin, end, -1, false);
}

TEST_F(CutVideoTest, PreviewPlaysByItselfAndAddsToTheShow) {
    TFormCutVideo dialog;
    bool played = false;
    WhileModal([&] {
        // The preview swaps the panels: the one for cutting is hidden and the bottom one is shown.
        EXPECT_TRUE(dialog.PanelCut->isHidden());
        EXPECT_FALSE(dialog.PanelBottom->isHidden());
        EXPECT_EQ(dialog.TimerAutoPlay.interval(), 400);
        EXPECT_TRUE(dialog.TimerAutoPlay.isActive());
        // Playback is started by the timer after 400 ms and not by the test. The limit of 5 s
        // leaves room for a slow machine.
        played = QTest::qWaitFor([&] { return dialog.Player->Playing(); }, 5000);
        QTest::mouseClick(dialog.ButtonAddToShow, Qt::LeftButton);
    });
    // Asked as the program asks it: through the user's dialogs, answering whether the clip goes
    // into the show.
    dialog.PrepareViewer(Dialogs, "Просмотр", clip("ten-seconds.mp4"));
    EXPECT_TRUE(Dialogs.Ask(dialog));
    EXPECT_TRUE(played);
    // The click on ButtonAddToShow came while the clip was playing, so the pause has to come from
    // closing the window.
    EXPECT_FALSE(dialog.Player->Playing()); // closing pauses
    EXPECT_EQ(dialog.PanelPlayer->height(), 92);

    TFormCutVideo closing;
    // The counterpart of the case above: leaving through the cancel button has to make Ask answer
    // false.
    WhileModal([&] { closing.ButtonCancel2->click(); });
    closing.PrepareViewer(Dialogs, "Просмотр", clip("ten-seconds.mp4"));
    EXPECT_FALSE(Dialogs.Ask(closing));
}

TEST_F(CutVideoTest, GalleryPictures) {
    // Pictures to look at: build/bin/cutvideo-gallery-*.png.
    for (bool preview : {false, true}) {
        TFormCutVideo dialog;
        // Used by the cut window only; the preview takes no range.
        int64_t begin = 1'000'000, end = 6'000'000;
        QImage picture;
        WhileModal([&] {
            dialog.Player->Seek(3'000'000, true);
            // The frame at the new place is on show.
            (void)QTest::qWaitFor(
                [&] {
                    // Half a second of leeway, because the preview may have started to play by
                    // itself and moved on from 3 s. The picture must also be there, or the
                    // screenshot would show an empty player.
                    return std::llabs(dialog.Player->Time() - 3'000'000) < 500'000 &&
                           !dialog.Player->CurrentFrame().isNull();
                },
                5000);
            picture = dialog.grab().toImage();
            // Ends the modal loop in both modes, after the screenshot has been taken.
            dialog.reject();
        });
        if (preview) {
            dialog.PrepareViewer(Dialogs, "Просмотр", clip("ten-seconds.mp4"));
            dialog.exec();
        } else {
            dialog.ShowModalEx(Dialogs, "Обрезка", clip("ten-seconds.mp4"), begin, end, -1, false);
        }
        ASSERT_FALSE(picture.isNull());
        // Saved beside the test program and not in the clip folder, which is deleted at the end of
        // the suite. The fixed names mean that each run overwrites the pictures of the last.
        const QString name =
            QCoreApplication::applicationDirPath() +
            (preview ? "/cutvideo-gallery-preview.png" : "/cutvideo-gallery-cut.png");
        EXPECT_TRUE(picture.save(name)) << name.toStdString();
    }
}

} // namespace
