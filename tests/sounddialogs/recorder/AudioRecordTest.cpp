/*
 * Drives the audio recording form through its own buttons and boxes, with SDL's disk driver
 * feeding it a generated tone and a scripted dialog choosing the file names. The fixture writes
 * that tone and points SDL and the settings at the scratch folder before a test makes a form.
 * Tests then check the stored format choice, the output options, the course of a recording up to
 * listening to it, the failure messages and the look of the form. Finished takes are probed as
 * media files, so what reached the disk is checked as well as what the form says.
 */
#include "sounddialogs/DlgAudioRecord.h"

#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"
#include "sound/BassPlayer.h"
#include "tests/platform/media/MediaProbe.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/skins/ActionsSkins.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// The picture a button shows beside its caption; a null image when it shows none.
QImage pictureOf(const QPushButton *button) {
    // The fixed size and pixel format let two buttons' pictures be compared with ==, which the
    // recording test does to tell pause, resume and stop apart.
    if (button->icon().isNull())
        return {};
    return button->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The colour of a label's letters as shown: the pixel that stands farthest from its ground.
QColor letterColour(QLabel &label) {
    const QImage shot = label.grab().toImage();
    // The pixel near the corner is taken as the ground, so the label's text must not reach it.
    const QColor ground = shot.pixelColor(1, 1);
    QColor letters = ground;
    int farthest = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The distance is the sum of the three channel differences. Smoothed edges are a mix
            // of letter and ground and so score lower than a solid stroke: white on black gives
            // 765 for a full pixel and about half of that for a half-covered one. A label without
            // letters gives back its ground colour.
            const int off = std::abs(c.red() - ground.red()) +
                            std::abs(c.green() - ground.green()) +
                            std::abs(c.blue() - ground.blue());
            if (off > farthest) {
                farthest = off;
                letters = c;
            }
        }
    return letters;
}

// Whether two colours are the same but for the rounding of a drawn letter's edge.
bool sameColour(QColor a, QColor b) {
    // Six per channel is narrow enough to keep the dark look's two link colours apart: 255 and 238
    // differ by 17.
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

// One pixel more than half opaque is enough. A null image has no rows, so it falls through to
// false, which is how a button without an icon fails the check.
bool holdsAPicture(const QImage &picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 128)
                return true;
    return false;
}

// SDL's disk driver stands in for the sound card both ways: the microphone reads a tone file,
// the speaker writes into a file. The whole program uses it, so the order of tests is free.
class AudioRecordTest : public ScratchFolderTest {
protected:
    // The driver is named before the application exists and before a test opens a sound device,
    // since SDL reads the variable when its audio starts.
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        av_log_set_level(AV_LOG_QUIET);
        WidgetTestApp();
    }
    void SetUp() override {
        ScratchFolderTest::SetUp();
        mTone = path("microphone.raw");
        // Six seconds of a 440 Hz tone as raw 16-bit samples without a header. Each value is
        // written twice, for left and right, and the peak of 8000 stays well inside the 16-bit
        // range.
        std::ofstream out(mTone, std::ios::binary);
        for (int i = 0; i < 44100 * 6; ++i) {
            const auto v = int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / 44100));
            out.write(reinterpret_cast<const char *>(&v), 2);
            out.write(reinterpret_cast<const char *>(&v), 2);
        }
        // Closing flushes the stream, so the tone is whole on disk before a recording opens it.
        out.close();
        ::setenv("SDL_DISKAUDIOFILEIN", mTone.c_str(), 1);
        ::setenv("SDL_DISKAUDIOFILE", path("speaker.raw").c_str(), 1);
        // A settings file of its own: tests of this suite run at the same time in other processes.
        mSettingsBefore = platform::settings::SetSettingsFileName(path("settings.ini"));
        // Clears the stored choice, so a test starts from the form's defaults unless it stores its
        // own.
        StoreParams(std::nullopt);
    }
    void TearDown() override {
        // Puts the earlier settings name back while the base fixture is still up, so that the name
        // stops pointing into this test's folder first.
        platform::settings::SetSettingsFileName(mSettingsBefore);
        ScratchFolderTest::TearDown();
    }
    static void StoreParams(const std::optional<std::string> &text) {
        platform::settings::TSettingsKey key;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        if (text)
            key.WriteString("FormAudioParams", *text);
        else
            key.DeleteValue("FormAudioParams");
    }
    static std::string StoredParams() {
        platform::settings::TSettingsKey key;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A missing entry reads as an empty string.
        EXPECT_TRUE(OpenProgramSettingsKey(&key));
        return key.ReadString("FormAudioParams").value_or("");
    }
    // Path of the generated tone; the failure test also uses it as the input that works.
    std::string mTone;
    std::string mSettingsBefore;
    // The save dialog answers with the files queued in SaveAnswers.
    TScriptedUserDialogs dialogs;
};

// The stored text is codec, mode, sample rate, bit rate and panel, the first four as list indexes.
// Unusable items fall back one by one: in "x,1,9,2,maybe" the x and the 9 become 1 and "maybe"
// becomes a closed panel, while the mode 1 and the bit rate 2 are kept. A wrong number of items
// drops the whole text. An open panel is read from 1 or -1 and saved as -1, and the bit rate box
// is enabled for codec 1 only.
TEST_F(AudioRecordTest, StoredFormatChoiceIsReadAndWritten) {
    struct Case {
        std::optional<std::string> stored;
        int codec, mode, sample, bitrate;
        bool panel;
        bool bitrateEnabled;
        const char *saved;
    } cases[] = {
        {std::nullopt, 1, 0, 1, 3, false, true, "1,0,1,3,0"},
        {"2,1,0,7,-1", 2, 1, 0, 7, true, false, "2,1,0,7,-1"},
        {"2,1,0,7", 1, 0, 1, 3, false, true, "1,0,1,3,0"}, // four items: ignored
        {"x,1,9,2,maybe", 1, 1, 1, 2, false, true, "1,1,1,2,0"},
        {"0,0,3,0,1", 0, 0, 3, 0, true, false, "0,0,3,0,-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        // Stored before the form is made, because the checks below look at a form that was given
        // nothing else.
        StoreParams(c.stored);
        {
            TFormAudioRecord form(dialogs);
            EXPECT_EQ(form.ComboBoxCodec->currentIndex(), c.codec);
            EXPECT_EQ(form.ComboBoxMode->currentIndex(), c.mode);
            EXPECT_EQ(form.ComboBoxSample->currentIndex(), c.sample);
            EXPECT_EQ(form.ComboBoxBitrate->currentIndex(), c.bitrate);
            // The form is not shown here, so isVisible() would be false either way; isHidden()
            // tells the panel's own state.
            EXPECT_EQ(!form.PanelCodecInfo->isHidden(), c.panel);
            EXPECT_EQ(form.ComboBoxBitrate->isEnabled(), c.bitrateEnabled);
            EXPECT_EQ(form.height(), c.panel ? 344 : 273);
            EXPECT_EQ(form.DefaultFileName(), "Запись");
        }
        // Read after the inner block, when the form has been destroyed and its choice must be in
        // the settings.
        EXPECT_EQ(StoredParams(), c.saved);
    }
}

// The WAV bit rate follows from the format, 44100 * 16 bits * 1 channel = 705600, whatever the bit
// rate box says. MP3 takes the box's value, and FLAC gives -1 and leaves the bit rate out of its
// summary. One form serves all the rows, so each choice must also replace the one before it.
TEST_F(AudioRecordTest, OutputOptionsAndSummaryFollowTheChoice) {
    struct Case {
        int codec, mode, sample, bitrate;
        const char *audioCodec, *extension;
        int channels, rate;
        int64_t bitRate;
        const char *summary;
    } cases[] = {
        {0, 0, 1, 3, "pcm_s16le", ".wav", 1, 44100, 705600, "WAV (Моно), 44100 Гц"},
        {1, 1, 0, 6, "libmp3lame", ".mp3", 2, 48000, 256000, "MP3 (Стерео), 48000 Гц, 256 Кбит"},
        {1, 0, 3, 5, "libmp3lame", ".mp3", 1, 22050, 192000, "MP3 (Моно), 22050 Гц, 192 Кбит"},
        {2, 1, 2, 7, "flac", ".flac", 2, 32000, -1, "FLAC (Стерео), 32000 Гц"},
    };
    TFormAudioRecord form(dialogs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        form.ComboBoxCodec->setCurrentIndex(c.codec);
        form.ComboBoxMode->setCurrentIndex(c.mode);
        form.ComboBoxSample->setCurrentIndex(c.sample);
        form.ComboBoxBitrate->setCurrentIndex(c.bitrate);
        const TAudioRecordOptions options = form.BuildOutputOptions();
        EXPECT_EQ(options.AudioCodec, c.audioCodec);
        EXPECT_EQ(options.Extension, c.extension);
        EXPECT_EQ(options.Channels, c.channels);
        EXPECT_EQ(options.SampleRate, c.rate);
        EXPECT_EQ(options.BitRate, c.bitRate);
        EXPECT_EQ(form.LabelCodecInfo->text().toStdString(), c.summary);
    }
    // The summary opens and closes the format panel.
    form.show();
    // A real mouse click is sent because the summary is a label, which has no click() of its own.
    // Opening the panel adds 344 - 273 = 71 pixels of height, and closing it must take them away
    // again.
    QTest::mouseClick(form.LabelCodecInfo, Qt::LeftButton);
    EXPECT_FALSE(form.PanelCodecInfo->isHidden());
    EXPECT_EQ(form.PanelCodecInfo->y(), 140);
    EXPECT_EQ(form.height(), 344);
    form.ButtonCloseCodec->click();
    EXPECT_TRUE(form.PanelCodecInfo->isHidden());
    EXPECT_EQ(form.height(), 273);
}

TEST_F(AudioRecordTest, RecordsPausesStopsAndListens) {
    // Declared before the form, so it is destroyed after the form that keeps a pointer to it.
    TBassPlayer player;
    ASSERT_TRUE(player.Init());
    TFormAudioRecord form(dialogs);
    form.SetBassPlayer(&player);
    form.ComboBoxCodec->setCurrentIndex(0); // WAV, mono, 44100 Hz
    const std::string file = path("voice.wav");
    // Queued before the start button is clicked, since that click asks for the file.
    dialogs.SaveAnswers = {file};
    form.show();

    struct Buttons {
        bool start, pause, stop, play, restart, save;
    };
    // isVisible() is true only when the form itself is shown, so show() has to come before the
    // first call.
    auto expectButtons = [&](const char *when, Buttons b) {
        SCOPED_TRACE(when);
        EXPECT_EQ(form.ButtonStartRecord->isVisible(), b.start);
        EXPECT_EQ(form.ButtonPauseRecord->isVisible(), b.pause);
        EXPECT_EQ(form.ButtonStopRecord->isVisible(), b.stop);
        EXPECT_EQ(form.ButtonPlayRecord->isVisible(), b.play);
        EXPECT_EQ(form.ButtonRestartRecord->isVisible(), b.restart);
        EXPECT_EQ(form.ButtonSave->isEnabled(), b.save);
    };
    expectButtons("idle", {true, false, false, false, false, false});
    EXPECT_TRUE(holdsAPicture(pictureOf(form.ButtonStartRecord)));

    form.ButtonStartRecord->click();
    ASSERT_EQ(dialogs.SaveFilters.size(), 1u);
    EXPECT_EQ(dialogs.SaveFilters[0], "Аудио в формате WAV (*.wav)|*.wav");
    EXPECT_EQ(dialogs.SaveProposals[0], "Запись");
    ASSERT_TRUE(form.Recording());
    EXPECT_EQ(form.RecordFileName(), file);
    expectButtons("recording", {false, true, true, false, false, false});
    EXPECT_FALSE(form.ComboBoxCodec->isEnabled());
    // qWaitFor runs the event loop while it waits. The long limit is for loaded machines; the wait
    // ends as soon as 400 ms are taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.RecordedMs() >= 400; }, 20000));
    const QImage pausePicture = pictureOf(form.ButtonPauseRecord);
    const QImage stopPicture = pictureOf(form.ButtonStopRecord);
    EXPECT_TRUE(holdsAPicture(pausePicture));
    EXPECT_TRUE(holdsAPicture(stopPicture));
    EXPECT_NE(pausePicture, stopPicture);

    form.ButtonPauseRecord->click();
    EXPECT_EQ(form.ButtonPauseRecord->text(), "Возобновить");
    const QImage resumePicture = pictureOf(form.ButtonPauseRecord);
    EXPECT_TRUE(holdsAPicture(resumePicture));
    EXPECT_NE(resumePicture, pausePicture) << "resuming shows another picture than pausing";
    EXPECT_TRUE(form.Paused());
    // Taken after the pause click; both the standstill and the resumed recording are measured from
    // here.
    const int64_t beforePause = form.RecordedMs();
    // A second of the microphone goes by while paused, however busy the machine is.
    QElapsedTimer paused;
    paused.start();
    (void)QTest::qWaitFor([&] { return paused.elapsed() >= 1000; }, 5000);
    // The 150 ms of slack allow for sound already on its way, yet stay far below the second or
    // more that has passed.
    EXPECT_LT(form.RecordedMs(), beforePause + 150) << "nothing is taken while paused";
    form.ButtonPauseRecord->click();
    EXPECT_EQ(form.ButtonPauseRecord->text(), "Пауза");
    EXPECT_EQ(pictureOf(form.ButtonPauseRecord), pausePicture);
    // Growth past the paused value shows that recording really went on, not just that the caption
    // changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.RecordedMs() >= beforePause + 400; }, 20000));

    // Read before the stop click, as the measure for the length of the finished file.
    const int64_t recorded = form.RecordedMs();
    form.ButtonStopRecord->click();
    EXPECT_FALSE(form.Recording());
    expectButtons("stopped", {false, false, false, true, true, true});
    EXPECT_TRUE(form.ButtonPlayRecord->isEnabled());
    EXPECT_TRUE(form.ComboBoxCodec->isEnabled());
    // The player holds the take, and the paused second is not in it.
    EXPECT_EQ(player.FileName, file);
    EXPECT_GT(player.Length(), 400);
    // A file that held the paused second would be at least 1000 ms too long, well outside the 300
    // ms allowed.
    EXPECT_NEAR(double(player.Length()), double(recorded), 300.0);
    const media_test::ProbeResult probe = media_test::probeFile(file);
    ASSERT_EQ(probe.audio.size(), 1u);
    EXPECT_EQ(probe.audio[0].codec, "pcm_s16le");
    EXPECT_EQ(probe.audio[0].channels, 1);
    EXPECT_EQ(probe.audio[0].sampleRate, 44100);

    EXPECT_EQ(pictureOf(form.ButtonPlayRecord), resumePicture) << "listening plays";
    EXPECT_TRUE(holdsAPicture(pictureOf(form.ButtonRestartRecord)));
    // The same button starts and stops listening, so its caption and picture change with each
    // click; after stopping, the time is back at zero.
    form.ButtonPlayRecord->click();
    EXPECT_EQ(form.ButtonPlayRecord->text(), "Остановить");
    EXPECT_EQ(pictureOf(form.ButtonPlayRecord), stopPicture);
    EXPECT_TRUE(form.LabelTime->text().contains(" / "));
    form.ButtonPlayRecord->click();
    EXPECT_EQ(form.ButtonPlayRecord->text(), "Прослушать");
    EXPECT_EQ(pictureOf(form.ButtonPlayRecord), resumePicture);
    EXPECT_TRUE(form.LabelTime->text().startsWith("0:00:00 / "));
}

// Rejects the dialog without pressing stop. The file is probed only after the form is gone, and it
// must still be readable as FLAC.
TEST_F(AudioRecordTest, ClosingWhileRecordingFinishesTheFile) {
    const std::string file = path("closed.flac");
    {
        TFormAudioRecord form(dialogs);
        form.ComboBoxCodec->setCurrentIndex(2);
        dialogs.SaveAnswers = {file};
        form.show();
        form.ButtonStartRecord->click();
        ASSERT_TRUE(form.Recording());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.RecordedMs() >= 500; }, 20000));
        form.reject();
        EXPECT_FALSE(form.Recording());
    }
    const media_test::ProbeResult probe = media_test::probeFile(file);
    ASSERT_EQ(probe.audio.size(), 1u);
    EXPECT_EQ(probe.audio[0].codec, "flac");
    // How much was taken in half a second depends on the load of the machine; the file must hold
    // what was recorded and end properly.
    EXPECT_GT(probe.audio[0].seconds, 0.02);
}

// The wanted extension is added only to a name that has none, so "voice.wav" stays as it is even
// for MP3. An empty answer, a cancelled dialog, stays empty instead of turning into ".mp3". These
// paths need not exist, as only the name is worked out.
TEST_F(AudioRecordTest, TheTakeFileGetsTheFormatsExtension) {
    struct Case {
        std::string answer, file;
    } cases[] = {
        {"/takes/voice", "/takes/voice.mp3"},     // typed without an extension
        {"/takes/voice.mp3", "/takes/voice.mp3"}, // kept
        {"/takes/voice.wav", "/takes/voice.wav"}, // the user's own extension is kept
        {"", ""},                                 // cancelled
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs.SaveAnswers = {c.answer};
        EXPECT_EQ(RecordFileChoice(dialogs, ".mp3", "Запись"), c.file);
    }
    EXPECT_EQ(dialogs.SaveFilters.back(), "Аудио в формате MP3 (*.mp3)|*.mp3");
}

// Each row breaks one thing: the first names an input file that was not made but a writable
// target, the second has the good tone but a target in a folder that does not exist. Exactly one
// message is expected, and the form must be ready for another try.
TEST_F(AudioRecordTest, FailuresShowTheirMessages) {
    struct Case {
        const char *name;
        std::string file, input;
        const char *text;
    } cases[] = {
        {"no input", path("a.wav"), path("no-microphone.raw"),
         "Не удалось запустить запись с микрофона, возможно он не подключен."},
        {"unwritable", path("no-folder/a.wav"), mTone,
         "Запись в указанный файл недоступна. Возможно он открыт в другой программе, либо нет "
         "доступа на запись данных."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("SDL_DISKAUDIOFILEIN", c.input.c_str(), 1);
        TFormAudioRecord form(dialogs);
        form.ComboBoxCodec->setCurrentIndex(0);
        dialogs.SaveAnswers = {c.file};
        // The dialogs object is shared by the rows, so the first row's message has to go before
        // the second is checked.
        dialogs.Messages.clear();
        form.ButtonStartRecord->click();
        EXPECT_EQ(dialogs.Messages, std::vector<std::string>{c.text});
        EXPECT_FALSE(form.Recording());
        EXPECT_TRUE(form.RecordFileName().empty());
        EXPECT_TRUE(form.ButtonStartRecord->isEnabled()); // still usable
    }
}

// The format summary is a link: under the pointer and after it, its letters take the colours of
// the panel's look, blue on the light panel and white and near white on the dark one.
TEST_F(AudioRecordTest, TheFormatLinkTakesItsLooksColoursUnderThePointer) {
    struct Case {
        int look; // as the main window's menu selects it: 1 light, 2 dark
        QColor over, away;
    } cases[] = {
        {2, Qt::white, QColor(238, 238, 238)},
        {1, QColor(0, 64, 170), QColor(0, 128, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.look);
        QMainWindow owner;
        TActionsSkins skins(&owner);
        // The look is chosen before the form is made and shown.
        skins.SelectSkin(c.look, &owner);
        TFormAudioRecord form(dialogs, &owner);
        form.show(); // the look is taken at the first show
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // Enter and leave are sent straight to the label, so the result does not hang on where the
        // real pointer is.
        QApplication::sendEvent(form.LabelCodecInfo, &enter);
        QColor seen = letterColour(*form.LabelCodecInfo);
        EXPECT_TRUE(sameColour(seen, c.over)) << seen.name().toStdString();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form.LabelCodecInfo, &leave);
        seen = letterColour(*form.LabelCodecInfo);
        EXPECT_TRUE(sameColour(seen, c.away)) << seen.name().toStdString();
    }
}

// Saves the form with the format panel closed and then open. Only the saving is checked; the
// pictures themselves are for the eye.
TEST_F(AudioRecordTest, GalleryPictures) {
    // Pictures to look at: build/bin/recorder-gallery-*.png.
    for (bool formats : {false, true}) {
        TFormAudioRecord form(dialogs);
        form.show();
        if (formats)
            form.ToggleCodecPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QString name = QCoreApplication::applicationDirPath() +
                             (formats ? "/recorder-gallery-formats.png" : "/recorder-gallery.png");
        EXPECT_TRUE(form.grab().toImage().save(name)) << name.toStdString();
    }
}

} // namespace
