/*
 * Mixes playlists into a real audio file and checks single samples of it. Playlist() and
 * AddTrack() build the input in the shared list, Tone() writes constant sounds so that a sample's
 * value directly shows the gain applied to it, and Mixed() converts the list and decodes the left
 * channel, which At() reads by time. The last test goes through TAudioConverter instead, which
 * fills its own playlists, converts in the background and owns the temporary file it makes.
 */
#include "videomaker/SoundtrackMixer.h"
#include "platform/media/SoundDecoder.h"
#include "tests/platform/media/MediaProbe.h"
#include "tests/support/FadeTails.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/SoundtrackMixLayout.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Used for the input files and also by At() on the result, so the mix has to come out at this rate
// too.
constexpr int kRate = 44100;

class SoundtrackMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp();
        fs::create_directories(dir);
        options.AudioCodec = "pcm_s16le"; // exact samples to check
    }
    void TearDown() override { fs::remove_all(dir); }

    // A constant stereo sound of `ms` milliseconds.
    std::string Tone(const std::string &name, int ms, int value) {
        const std::string file = (dir / name).string();
        // Two values per frame: 300 ms gives 13230 frames and 26460 values. The cast comes before
        // the multiplication, which would overflow an int for sounds longer than about 48 s.
        media_test::writeWav(file, kRate, 2, 16,
                             std::vector<int>(static_cast<size_t>(ms) * kRate / 1000 * 2, value));
        return file;
    }
    // The reference stays valid while further playlists are added, since the list holds pointers
    // to them; all.Clear() ends it.
    TBassPlaylist &Playlist() {
        all.Add(std::make_unique<TBassPlaylist>(&mixer));
        return *all.List.back();
    }
    static TBassTrack &AddTrack(TBassPlaylist &playlist, const std::string &file, int64_t cutEnd,
                                int64_t silence, int volume = 100, int fadeIn = 0,
                                int fadeOut = 0) {
        auto track = std::make_unique<TBassTrack>();
        track->FileName = file;
        track->CutEnd = cutEnd;
        track->BeforeSilent = silence;
        track->VolumeTrack = volume;
        track->FaderIn = fadeIn;
        track->FaderOut = fadeOut;
        playlist.Add(std::move(track));
        // The playlist owns the track by now and the local pointer is empty, so the track is
        // looked up again as the last one.
        return *playlist.GetTrack(playlist.Count() - 1);
    }
    // The left channel of the mixed file.
    std::vector<int16_t> Mixed(int64_t showMs) {
        TBassPlaylistsConverter converter;
        const std::string out = (dir / "mix.wav").string();
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(converter.Convert(out, all, options, showMs)) << converter.LastError();
        platform::media::SoundDecoder decoder;
        decoder.open(out);
        // 2048 values hold the 1024 stereo frames asked for in each read; read() returns frames,
        // so the left sample of frame i is at i * 2.
        std::vector<int16_t> left, block(2048);
        for (int n; (n = decoder.read(block.data(), 1024)) > 0;)
            for (int i = 0; i < n; ++i)
                left.push_back(block[i * 2]);
        return left;
    }
    static int At(const std::vector<int16_t> &s, double seconds) {
        // at() throws past the end, so a mix that is too short fails the test instead of reading
        // stray memory.
        return s.at(static_cast<size_t>(seconds * kRate));
    }

    fs::path dir = fs::temp_directory_path() / ("soundtrack-mixer-" + std::to_string(getpid()));
    // Declared before all, so the playlists are destroyed while the mixer they point to still
    // exists.
    platform::audio::Mixer mixer;
    TAllBassPlaylists all;
    TOutputOptions options;
};

// Each playlist has its own timeline. The voice plays from 4 to 4.5 s at 50 % of 8000, which is
// 4000. The second music track starts at 1000 + 500 ms and its file gives out at 1.8 s, so 1.9 s
// is silent although its cut allows more. The last sound ends at 4.5 s, yet the file is filled
// with silence up to the 6 s of the show.
TEST_F(SoundtrackMixerTest, PlacesTracksAfterTheirSilencesAndScalesThem) {
    TBassPlaylist &voice = Playlist();
    AddTrack(voice, Tone("voice.wav", 500, 8000), 500, 4000, 50);
    TBassPlaylist &music = Playlist();
    AddTrack(music, Tone("music.wav", 1000, 3000), 1000, 0);
    AddTrack(music, Tone("short.wav", 300, 3000), 1000, 500); // the file ends after 300 ms
    const std::vector<int16_t> s = Mixed(6000);
    ASSERT_EQ(s.size(), 6u * kRate);
    struct Case {
        double seconds;
        int value;
    };
    const Case cases[] = {{0.01, 3000}, {0.99, 3000}, {1.2, 0},     {1.6, 3000}, {1.9, 0},
                          {3.99, 0},    {4.01, 4000}, {4.49, 4000}, {4.51, 0},   {5.9, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(At(s, c.seconds), c.value) << c.seconds << " s";
}

TEST_F(SoundtrackMixerTest, FadesEnvelopeAndClipping) {
    TBassPlaylist &faded = Playlist();
    AddTrack(faded, Tone("a.wav", 2000, 10000), 2000, 0, 100, 1000, 500);
    TBassPlaylist &envelope = Playlist();
    AddTrack(envelope, Tone("b.wav", 2000, 20000), 2000, 2000);
    // The points' times are those of the playlist and not of the track, which starts at 2000. At
    // 3.3 s the ramp from 50 to 100 stands at 65 %, giving 13000 of 20000.
    envelope.VolumeMapControl()->AddPoint({0, 0, 50});
    envelope.VolumeMapControl()->AddPoint({0, 3000, 50});
    envelope.VolumeMapControl()->AddPoint({0, 4000, 100});
    TBassPlaylist &loud = Playlist();
    AddTrack(loud, Tone("c.wav", 500, 30000), 500, 3500);
    const std::vector<int16_t> s = Mixed(4000);
    EXPECT_NEAR(At(s, 0.5), 5000, 20);  // halfway through the fade-in
    EXPECT_EQ(At(s, 1.2), 10000);       // full
    EXPECT_NEAR(At(s, 1.75), 5000, 20); // halfway through the fade-out
    EXPECT_EQ(At(s, 2.5), 10000);       // at 50 % of the envelope
    EXPECT_NEAR(At(s, 3.3), 13000, 50); // 30 % up the envelope's ramp
    // The envelope is at 87.5 % here, so 17500 + 30000 = 47500 exceeds the 16-bit maximum.
    EXPECT_EQ(At(s, 3.75), 32767);      // the sum is clipped
}

// The piece of a track that plays (its cut window, or what the show's end leaves of it) keeps
// its fades while they fit in it; longer together, both become half the piece, as the player
// plays it, so the middle is heard at the track's full level.
TEST_F(SoundtrackMixerTest, FadesLongerThanThePieceAreHalvedAsThePlayerDoes) {
    for (const TFadeTailCase &c : FadeTailCases) {
        SCOPED_TRACE(c.name);
        // The fixture's list outlives a pass of the loop, and a track left from the last case
        // would be added into this mix.
        all.Clear();
        AddTrack(Playlist(), Tone("tone.wav", c.trackMs, 10000), c.trackMs, 0, 100, c.fadeIn,
                 c.fadeOut);
        const std::vector<int16_t> s = Mixed(c.showMs);
        for (const double share : FadeTailSamples) {
            // The samples are shares of the piece that is heard, so they fall at the same relative
            // places whatever its length. heardShare() gives the part of the full 10000 expected
            // there.
            const double ms = c.pieceMs() * share;
            EXPECT_NEAR(At(s, ms / 1000), 10000 * c.heardShare(ms), 60) << ms << " ms";
        }
    }
}

TEST_F(SoundtrackMixerTest, TrackPassingTheShowsEndIsCut) {
    AddTrack(Playlist(), Tone("long.wav", 3000, 5000), 3000, 0);
    const std::vector<int16_t> s = Mixed(1000);
    ASSERT_EQ(s.size(), static_cast<size_t>(kRate));
    // The very last sample is still at full level: the cut at the show's end adds no fade of its
    // own.
    EXPECT_EQ(s.back(), 5000);
}

// The user chose to go on without the file: its place is silence, the other tracks play, and
// the file is named once however many tracks use it.
TEST_F(SoundtrackMixerTest, MissingFileIsSilenceAndNamed) {
    const std::string gone = (dir / "gone.mp3").string();
    TBassPlaylist &music = Playlist();
    AddTrack(music, gone, 1000, 0);
    AddTrack(music, Tone("after.wav", 1000, 3000), 1000, 0);
    AddTrack(Playlist(), gone, 500, 1500);
    // Mixed() is not used here because the converter itself is asked for the silenced files
    // afterwards.
    TBassPlaylistsConverter converter;
    const std::string out = (dir / "mix.wav").string();
    ASSERT_TRUE(converter.Convert(out, all, options, 2000)) << converter.LastError();
    EXPECT_EQ(converter.SilencedFiles(), std::vector<std::string>{gone});
    platform::media::SoundDecoder decoder;
    decoder.open(out);
    std::vector<int16_t> left, block(2048);
    for (int n; (n = decoder.read(block.data(), 1024)) > 0;)
        for (int i = 0; i < n; ++i)
            left.push_back(block[i * 2]);
    ASSERT_EQ(left.size(), 2u * kRate);
    EXPECT_EQ(At(left, 0.5), 0);
    // The missing file still takes up its 1000 ms, so the next track plays from 1 to 2 s and not
    // from the start.
    EXPECT_EQ(At(left, 1.5), 3000);
}

// A playlist without tracks counts as success. A caller has to look at OutputFile(), not at the
// result alone, to learn whether there is a file.
TEST_F(SoundtrackMixerTest, NoTrackWritesNothing) {
    Playlist();
    TBassPlaylistsConverter converter;
    const std::string out = (dir / "mix.wav").string();
    EXPECT_TRUE(converter.Convert(out, all, options, 2000));
    EXPECT_TRUE(converter.OutputFile().empty());
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(SoundtrackMixerTest, ConverterWritesTheAudioFileBesideTheVideo) {
    struct Case {
        const char *codec;
        const char *extension;
    };
    // AMR-NB cannot be encoded here: the soundtrack is AAC.
    const Case cases[] = {{"pcm_s16le", ".wav"}, {"libopencore_amrnb", ".m4a"}, {"", ".wav"}};
    for (const Case &c : cases) {
        TSoundtrackLane music;
        music.Tracks = {{Tone("music.wav", 1000, 4000), 0, 1000, 0}};
        TSoundtrackShow show;
        show.TotalTime = 1;
        show.Slides.resize(1);
        show.Slides[0].Length = 1;
        std::string finished;
        {
            // The inner scope ends the converter's life before the last check, and finished is a
            // copy of the path that can still be read after it.
            TAudioConverter converter;
            converter.FillPlayLists(show, music, {});
            int finishes = 0;
            options.AudioCodec = c.codec;
            converter.StartConvert((dir / "show.mp4").string(), options, 1000,
                                   [&](TAudioConverter *) { ++finishes; });
            // The callback writes to the local finishes, so the count and the output path are read
            // once the conversion is over.
            converter.Wait();
            EXPECT_EQ(finishes, 1) << c.codec;
            finished = converter.OutputAudioFile;
            EXPECT_EQ(finished, (dir / (std::string("TempAudio") + c.extension)).string())
                << converter.BassPlaylistsConverter().LastError();
            EXPECT_TRUE(fs::exists(finished));
            EXPECT_EQ(converter.BassPlaylistsConverter().EncodeProgress(), 100);
        }
        EXPECT_FALSE(fs::exists(finished)) << "deleted with the converter";
    }
}

} // namespace
