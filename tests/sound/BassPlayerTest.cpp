/*
 * Plays generated tones through the player and checks what comes out, after checking the volume
 * envelope by itself. In most player tests no clock runs: sound advances as pull() draws samples
 * from the fixture's mixer, so kRate / 10 frames stand for 100 ms and peak() measures the level
 * between two times in ms. The order is to set the file name, window and fades, then Open(), seek
 * and Play(), and then pull. Fades move only when UpdateVolume() runs, so the fade tests hand it
 * to pull() as a callback. The last test uses a sound device and the Qt event loop instead.
 */
#include "sound/BassPlayer.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/FadeTails.h"

#include <QElapsedTimer>

#include <fstream>

using namespace sound_test;

namespace {

// Points are (time, volume) pairs, added in the order they are listed.
struct EnvelopeCase {
    const char *name;
    std::vector<std::pair<int64_t, int32_t>> points;
    int64_t time;
    int32_t volume;
};

class PlayerTest : public SoundTest {
protected:
    // Creates and initialises the player on first use, because its operations throw before Init().
    // Resetting mPlayer makes the next call build a fresh one.
    TBassPlayer &player() {
        if (!mPlayer) {
            mPlayer = std::make_unique<TBassPlayer>(nullptr, &mixer);
            mPlayer->Init();
        }
        return *mPlayer;
    }
    std::unique_ptr<TBassPlayer> mPlayer;
};

} // namespace

TEST(VolumeMapControl, LooksUpTheEnvelope) {
    // Before the first point the volume runs from 100 at time 0, so 500 lies half way from 100 to
    // 50 and gives 75. Half way between 50 at 5000 and 10 at 6000 gives 30. Past the last point
    // the volume returns to 100 instead of holding 10, and of two points at one time the first
    // added answers.
    const EnvelopeCase cases[] = {
        {"no points", {}, 300, 100},
        {"ramp from 100 at time 0", {{1000, 50}, {5000, 50}, {6000, 10}}, 500, 75},
        {"between two points", {{1000, 50}, {5000, 50}, {6000, 10}}, 5500, 30},
        {"after the last point", {{1000, 50}, {5000, 50}, {6000, 10}}, 7000, 100},
        {"a point at time 0 looked up at 0", {{0, 40}, {1000, 60}}, 0, 40},
        {"two points at one time", {{1000, 30}, {1000, 70}}, 1000, 30},
    };
    for (const EnvelopeCase &c : cases) {
        TVolumeMapControl envelope;
        for (const auto &[time, volume] : c.points)
            envelope.AddPoint({0, time, volume});
        EXPECT_EQ(envelope.GetVolume(c.time), c.volume) << c.name;
    }
}

TEST(VolumeMapControl, RefusesNegativeTimesAndDeletesByID) {
    TVolumeMapControl envelope;
    // AddPoint() returns the point's index, or -1 when refused, while DelPoint() takes an ID. IDs
    // start at 1, so DelPoint(2) below removes the point at index 1.
    EXPECT_EQ(envelope.AddPoint({0, -1, 50}), -1);
    EXPECT_EQ(envelope.AddPoint({0, 10, 50}), 0);
    EXPECT_EQ(envelope.AddPoint({0, 20, 50}), 1);
    EXPECT_EQ(envelope.Points()[0].ID, 1); // the refused point handed out no ID
    EXPECT_FALSE(envelope.DelPoint(-1));
    EXPECT_FALSE(envelope.DelPoint(7));
    EXPECT_TRUE(envelope.DelPoint(2));
    EXPECT_EQ(envelope.GetCount(), 1);
}

TEST_F(PlayerTest, ProbesTheDurationOfEachFormat) {
    const ToneFile formats[] = {{"pcm_s16le"}, {"libmp3lame"}, {"flac"}, {"libvorbis"}};
    const char *extensions[] = {".wav", ".mp3", ".flac", ".ogg"};
    for (int i = 0; i < 4; ++i) {
        const std::string file = path(std::string("tone") + extensions[i]);
        // A missing encoder fails the test but lets the remaining formats run.
        if (!writeTone(file, formats[i], 1.0)) {
            ADD_FAILURE() << "no encoder " << formats[i].codec;
            continue;
        }
        player().FileName = file;
        ASSERT_NE(player().Open(), 0u) << file;
        // The tolerance leaves room for the padding that lossy formats such as MP3 add.
        EXPECT_NEAR(player().Length(), 1000, 60) << file;
        player().Play();
        // Half a second more than the tone lasts, so the player reaches the end of the file and
        // closes within this pull.
        const std::vector<int16_t> sound = pull(kRate * 3 / 2);
        EXPECT_GT(peak(sound, 200, 800), kAmplitude * 9 / 10) << file;
        EXPECT_EQ(player().Mode(), bsmClose) << file; // ended and closed
    }
}

TEST_F(PlayerTest, PositionFollowsSeekPlayAndPause) {
    player().FileName = wavTone("a.wav", 2.0);
    ASSERT_NE(player().Open(), 0u);
    player().SetPosition(500);
    EXPECT_EQ(player().Position(), 500);
    player().Play();
    pull(kRate / 10);
    // 500 ms from the seek plus 100 ms pulled.
    EXPECT_NEAR(player().Position(), 600, 2);
    player().Pause();
    pull(kRate / 10);
    // Pulling goes on while paused, yet the position must not move.
    EXPECT_NEAR(player().Position(), 600, 2);
    EXPECT_EQ(player().Mode(), bsmPause);
    // Seeks outside the file are clamped: below zero to 0, past the end to the length.
    player().SetPosition(-5);
    EXPECT_EQ(player().Position(), 0);
    player().SetPosition(99999);
    EXPECT_EQ(player().Position(), player().Length());
}

TEST_F(PlayerTest, FadesAtBothEndsOfTheCutWindow) {
    player().FileName = wavTone("a.wav", 4.0);
    // The window plays 2000 ms of the 4 s file, so output time 0 is file position 1000 and the
    // fade-out covers output 1500 to 2000.
    player().MinPosition = 1000;
    player().MaxPosition = 3000;
    player().FaderIn = 500;
    player().FaderOut = 500;
    player().MaxVolume = 80;
    ASSERT_NE(player().Open(), 0u);
    player().SetPosition(player().MinPosition);
    bool ended = false;
    player().OnEndPlaying = [&](TBassPlayer *) { ended = true; };
    player().Play();
    // The fade-in already holds at the start: the volume is 0 before any sound is drawn, so no
    // loud first block slips out.
    EXPECT_EQ(player().Volume(), 0);
    // The volume step every 55 ms of sound, as the player's timer would run it.
    const std::vector<int16_t> sound = pull(kRate * 5 / 2, [&] { player().UpdateVolume(); });
    EXPECT_LT(peak(sound, 0, 30), kAmplitude / 10);                  // fade-in starts silent
    // 250 ms is half of the 500 ms fade, and half of the ceiling of 80 is 40.
    EXPECT_NEAR(peak(sound, 230, 270), kAmplitude * 40 / 100, 700);  // half way: 40 %
    EXPECT_NEAR(peak(sound, 700, 1300), kAmplitude * 80 / 100, 300); // the ceiling
    // At 1970 ms the ramp has 30 of its 500 ms left, about 5 % of full level; the wider bound
    // allows for the volume moving in steps.
    EXPECT_LT(peak(sound, 1970, 2000), kAmplitude / 8);              // fade-out ends silent
    EXPECT_EQ(peak(sound, 2000, 2500), 0);                           // ends at MaxPosition
    EXPECT_TRUE(ended);
    EXPECT_EQ(player().Mode(), bsmClose);
}

TEST_F(PlayerTest, LongFadesAreHalvedToTheWindow) {
    player().FileName = wavTone("a.wav", 0.5);
    // The two fades need 6000 ms but the window has 4000, so Open() rewrites each to 2000. The
    // window counts here, not the 500 ms the file lasts.
    player().MaxPosition = 4000;
    player().FaderIn = 3000;
    player().FaderOut = 3000;
    ASSERT_NE(player().Open(), 0u);
    EXPECT_EQ(player().FaderIn, 2000);
    EXPECT_EQ(player().FaderOut, 2000);
}

// The same pieces as the video's mix plays them (its own test): what the player plays rises and
// falls with the fades it keeps or halves.
TEST_F(PlayerTest, PiecesShorterThanTheirFadesPlayWithHalvedFades) {
    for (const TFadeTailCase &c : FadeTailCases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so no position, volume or fade of the one before carries
        // over.
        mPlayer.reset();
        player().FileName = wavTone("tail.wav", c.trackMs / 1000.0);
        player().MaxPosition = c.pieceMs();
        player().FaderIn = c.fadeIn;
        player().FaderOut = c.fadeOut;
        ASSERT_NE(player().Open(), 0u);
        player().SetPosition(0);
        player().Play();
        // The frame count is the piece's length in ms times kRate / 1000, so the pull ends where
        // the piece does.
        const std::vector<int16_t> sound =
            pull(kRate * c.pieceMs() / 1000, [&] { player().UpdateVolume(); });
        for (const double share : FadeTailSamples) {
            const int ms = static_cast<int>(c.pieceMs() * share);
            // A volume step lasts a block of the mix: the level of the 40 ms around the point.
            EXPECT_NEAR(peak(sound, ms - 20, ms + 20), kAmplitude * c.heardShare(ms),
                        kAmplitude / 10)
                << ms << " ms";
        }
    }
}

TEST_F(PlayerTest, UnreadableFilesAreReportedNotPlayed) {
    const std::string good = wavTone("good.wav", 1.0);
    // Four kinds of bad input: bytes that are no audio, an empty file, a name that is never
    // created, and a WAV cut off after 60 bytes.
    std::ofstream(path("garbage.mp3")) << std::string(5000, 'x');
    std::ofstream(path("empty.wav"));
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(path("truncated.wav"), std::ios::binary) << bytes.substr(0, 60);
    for (const char *name : {"garbage.mp3", "empty.wav", "missing.wav", "truncated.wav"}) {
        player().FileName = path(name);
        // Either outcome is accepted. A refused file must leave the player closed, with length 0,
        // an error text and a Play() that returns false; a file that opens must play to its end
        // within the second pulled.
        if (player().Open() == 0) {
            EXPECT_EQ(player().Mode(), bsmClose) << name;
            EXPECT_EQ(player().Length(), 0) << name;
            EXPECT_FALSE(player().Play()) << name;
            EXPECT_FALSE(player().ErrorText().empty()) << name;
            continue;
        }
        player().Play(); // what opens must end cleanly
        pull(kRate);
        EXPECT_EQ(player().Mode(), bsmClose) << name;
    }
}

TEST_F(PlayerTest, EveryOperationNeedsInit) {
    // Built directly, since player() would call Init().
    TBassPlayer bare(nullptr, &mixer);
    EXPECT_EQ(bare.ErrorCode(), -17);
    EXPECT_THROW(bare.Open(), std::runtime_error);
    EXPECT_THROW(bare.Play(), std::runtime_error);
    EXPECT_THROW(bare.SetVolume(50), std::runtime_error);
}

TEST_F(PlayerTest, PlaysOnTheSoundDevice) {
    // Without a mixer argument the player opens a sound device, so its position advances in real
    // time and not by pull().
    TBassPlayer device;
    ASSERT_TRUE(device.Init()) << "the dummy SDL driver opens";
    device.FileName = wavTone("a.wav", 2.0);
    ASSERT_NE(device.Open(), 0u);
    device.Play();
    QElapsedTimer waited;
    waited.start();
    // Events are processed while waiting, and the 10 s limit turns a device that never advances
    // into a failure instead of a hang.
    while (device.Position() < 100 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(device.Position(), 100);
    device.Pause();
    const int64_t paused = device.Position();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(device.Position(), paused);
}
