/*
 * Checks how the sounds of a slide show are laid out on playlists: which playlist a sound lands
 * on, the silence before it, its cut, its fades and its volume. Show() builds slides in seconds,
 * Sound() makes tracks in milliseconds, the function under test fills the playlists, and Placed()
 * flattens them into plain values to compare. Some tests fill the same fixture playlists again for
 * each case, so a fill has to replace what the last one left. No samples are compared here.
 */
#include "videomaker/SoundtrackMixLayout.h"
#include "tests/platform/media/MediaProbe.h"
#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Times are in milliseconds. The silence counts from the end of the previous track on the same
// playlist, not from the start of the show. Placed() and the expected tables fill the fields by
// position, so their order matters.
struct TPlaced {
    int64_t silence, cutBegin, cutEnd, fadeIn, fadeOut;
    int volume;
    bool operator==(const TPlaced &) const = default;
};

// Lets GoogleTest print readable values when a comparison fails, instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const TPlaced &p) {
    return out << "{" << p.silence << ", " << p.cutBegin << ", " << p.cutEnd << ", " << p.fadeIn
               << ", " << p.fadeOut << ", " << p.volume << "}";
}

std::vector<TPlaced> Placed(const TBassPlaylist &playlist) {
    std::vector<TPlaced> placed;
    for (int i = 0; i < playlist.Count(); ++i) {
        const TBassTrack &t = *playlist.GetTrack(i);
        placed.push_back(
            {t.BeforeSilent, t.CutBegin, t.CutEnd, t.FaderIn, t.FaderOut, t.VolumeTrack});
    }
    return placed;
}

class SoundtrackMixLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir);
        // 200 interleaved values are 100 stereo frames, about 2 ms of sound, so the seconds-long
        // pieces expected below follow from the tracks' cut fields and not from the file's length.
        media_test::writeWav(sound, 44100, 2, 16, std::vector<int>(200, 1000));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Slides one after the other, each overlapping the previous by its transition.
    TSoundtrackShow Show(const std::vector<std::pair<double, double>> &lengthsAndTransitions) {
        TSoundtrackShow show;
        double begin = 0;
        for (const auto &[length, transition] : lengthsAndTransitions) {
            TSoundtrackSlide slide;
            slide.Begin = begin;
            slide.Length = length;
            slide.TransitionLength = transition;
            show.Slides.push_back(slide);
            begin += length - transition;
            // begin already stands at the next slide, so adding the transition back gives the end
            // of this one. With {9, 2}, {5, 2}, {5, 2} it finishes at 13 and the total is 15 s.
            show.TotalTime = begin + transition;
        }
        return show;
    }
    TBassTrack Sound(int64_t cutEnd, int volume = 100) {
        TBassTrack t;
        t.FileName = sound;
        t.CutEnd = cutEnd;
        t.VolumeTrack = volume;
        return t;
    }

    // The players of the playlists below need the application.
    bool withApplication = (WidgetTestApp(), true);
    // Must stay above sound, which is built from it. The process id keeps parallel runs apart.
    fs::path dir = fs::temp_directory_path() / ("soundtrack-layout-" + std::to_string(getpid()));
    std::string sound = (dir / "sound.wav").string();
    // Declared before the playlists that are given its address, so it is also destroyed after
    // them.
    platform::audio::Mixer mixer;
    TBassPlaylist even{&mixer}, odd{&mixer}, transitions{&mixer};
};

// Slides 0 and 2 go to the even playlist and slide 1 to the odd one, so overlapping neighbours
// never share a playlist. In the first case slide 2 begins at 10 s and slide 0's sound ends at 9
// s, hence its silence of 1000. Starting after the 2 s transition moves it to 12 s: silence 3000,
// and only 3000 left to play. Starting at 1500 gives 11.5 s: silence 2500 and 3500 to play.
TEST_F(SoundtrackMixLayoutTest, SlideSoundsAlternateAndStartByTheirType) {
    struct Case {
        const char *name;
        int startType, startTime;
        std::vector<TPlaced> even, odd;
    };
    // Slides of 9 s, 5 s and 5 s with 2 s transitions: they begin at 0, 7 and 10 s.
    const Case cases[] = {
        {"with the slide",
         0,
         0,
         {{0, 0, 9000, 3000, 2000, 100}, {1000, 0, 5000, 2000, 2000, 100}},
         {{7000, 0, 5000, 2000, 2000, 100}}},
        {"after the incoming transition",
         1,
         0,
         {{0, 0, 9000, 3000, 2000, 100}, {3000, 0, 3000, 2000, 2000, 100}},
         {{9000, 0, 3000, 2000, 2000, 100}}},
        {"at a given time",
         2,
         1500,
         {{1500, 0, 7500, 3000, 2000, 100}, {2500, 0, 3500, 2000, 2000, 100}},
         {{8500, 0, 3500, 2000, 2000, 100}}},
    };
    for (const Case &c : cases) {
        TSoundtrackShow show = Show({{9, 2}, {5, 2}, {5, 2}});
        for (TSoundtrackSlide &slide : show.Slides) {
            // 20 s outlasts every slide, so the expected cut ends come from the slides and not
            // from the sound.
            slide.Audio.SlideTrack = Sound(20000);
            slide.Audio.SlideTrackStartType = c.startType;
            slide.Audio.SlideTrackStartTime = c.startTime;
        }
        FillSlideSounds(even, odd, show);
        EXPECT_EQ(Placed(even), c.even) << c.name;
        EXPECT_EQ(Placed(odd), c.odd) << c.name;
    }
}

// The slides begin at 0, 4 and 8 s. The too short sound and the missing file leave no track at
// all, while the muted one keeps its place with volume 0 instead of 70. Its silence is the full
// 8000 because nothing precedes it on the even playlist.
TEST_F(SoundtrackMixLayoutTest, SilentOrEmptySlideSoundsContributeNothingOrZeroVolume) {
    TSoundtrackShow show = Show({{5, 1}, {5, 1}, {5, 1}});
    show.Slides[0].Audio.SlideTrack = Sound(3); // 3 ms: empty
    show.Slides[1].Audio.SlideTrack = Sound(1000);
    show.Slides[1].Audio.SlideTrack.FileName = (dir / "missing.wav").string();
    show.Slides[2].Audio.SlideTrack = Sound(1000, 70);
    show.Slides[2].Audio.SlideTrack.Mute = true;
    FillSlideSounds(even, odd, show);
    EXPECT_EQ(odd.Count(), 0);
    ASSERT_EQ(even.Count(), 1);
    EXPECT_EQ(even.GetTrack(0)->VolumeTrack, 0);
    EXPECT_EQ(even.GetTrack(0)->BeforeSilent, 8000);
}

// The transition runs from 4 to 6 s, so a 1000 ms sound is centred at 4000 + (2000 - 1000) / 2 =
// 4500. A long sound starts 300 ms early, at 3700, and its cut depends on the time the next slide
// has between its own two transitions: its length less 4 s, that is 6, 0.5, 0.05 and -1 s in the
// table. The less there is, the shorter the cut and the fade-out; when the transitions overlap,
// the sound stays whole and unfaded.
TEST_F(SoundtrackMixLayoutTest, TransitionSoundsAreCentredOrCutAndFaded) {
    struct Case {
        const char *name;
        int64_t soundMs;
        double nextLength;
        TPlaced expected;
    };
    // The first slide: 6 s with a 2 s transition, which begins at 4 s.
    const Case cases[] = {
        {"a short sound is centred", 1000, 10, {4500, 0, 1000, 0, 0, 100}},
        {"a long sound before a long slide", 5000, 10, {3700, 0, 3000, 0, 1000, 100}},
        {"a long sound before a short slide", 5000, 4.5, {3700, 0, 2400, 0, 400, 100}},
        {"a long sound before a slide of no free time", 5000, 4.05, {3700, 0, 2000, 0, 200, 100}},
        {"a long sound before overlapping transitions", 5000, 3, {3700, 0, 5000, 0, 0, 100}},
    };
    for (const Case &c : cases) {
        TSoundtrackShow show = Show({{6, 2}, {c.nextLength, 2}});
        show.Slides[0].Audio.TransitionTrack = Sound(c.soundMs);
        FillTransitionSounds(transitions, show);
        EXPECT_EQ(Placed(transitions), std::vector<TPlaced>{c.expected}) << c.name;
    }
}

TEST_F(SoundtrackMixLayoutTest, VolumeEnvelopesFollowTheSlidesInTimeOrder) {
    TSoundtrackShow show = Show({{5, 1}, {0.5, 0}, {4, 1}});
    show.Slides[0].Audio.MusicVolume = 40;
    show.Slides[1].Audio.RecordsMute = true;
    show.Slides[2].Audio.MusicMute = true;
    TVolumeMapControl music, voice;
    FillVolumeEnvelopes(music, voice, show);
    // Each tuple is time, music volume, voice volume. Both maps are read with the same index, so
    // the voice map must have at least as many points as the music map.
    std::vector<std::tuple<int64_t, int, int>> points;
    for (int i = 0; i < music.GetCount(); ++i)
        points.emplace_back(music.Points()[i].Time, music.Points()[i].Volume,
                            voice.Points()[i].Volume);
    // The half-second slide's end point would lie before its start: it is held at the start.
    const std::vector<std::tuple<int64_t, int, int>> expected = {
        {0, 40, 100},   {4000, 40, 100}, {5000, 100, 0}, {5000, 100, 0},
        {6000, 0, 100}, {7500, 0, 100},  {8500, 0, 100}};
    EXPECT_EQ(points, expected);
}

// The first clip plays 4 s from its position 1 s, which is the cut 1000 to 5000. The slide lasts
// 10 s, so it plays 4 + 4 + 2 s and the last cut ends at 3000. The repeats follow each other
// without a gap, hence their silence of 0. In the second case the start is 4 + 2.5 = 6.5 s.
TEST_F(SoundtrackMixLayoutTest, ClipSoundsRepeatUntilTheSlideEnds) {
    // The clip's fields but its file, which every case shares.
    struct Clip {
        double startPosition, playLength, begin;
        bool repeat;
    };
    struct Case {
        const char *name;
        Clip clip;
        std::vector<TPlaced> expected;
    };
    // The clip layer sits on the second slide, which runs from 4 s to 14 s.
    const Case cases[] = {
        {"repeated three times, the last cut",
         {1, 4, 0, true},
         {{4000, 1000, 5000, 0, 0, 100}, {0, 1000, 5000, 0, 0, 100}, {0, 1000, 3000, 0, 0, 100}}},
        {"once, starting late", {0, 4, 2.5, false}, {{6500, 0, 4000, 0, 0, 100}}},
        {"once, cut at the slide's end", {0, 12, 0, false}, {{4000, 0, 10000, 0, 0, 100}}},
    };
    for (const Case &c : cases) {
        TSoundtrackShow show = Show({{5, 1}, {10, 0}});
        const Clip &clip = c.clip;
        show.Slides[1].Clips = {
            {sound, clip.startPosition, clip.playLength, clip.begin, clip.repeat}};
        // A new list for each case, so that the count of one shows that all repeats of a clip
        // share a single playlist.
        TAllBassPlaylists all;
        AddClipSoundPlaylists(all, show, &mixer);
        ASSERT_EQ(all.Count(), 1) << c.name;
        EXPECT_EQ(Placed(*all.List[0]), c.expected) << c.name;
    }
}

// Three clips on top of the five fixed playlists make eight, as each clip gets a playlist of its
// own even when two sit on the same slide.
TEST_F(SoundtrackMixLayoutTest, ConverterKeepsFivePlaylistsThenTheClips) {
    TSoundtrackShow show = Show({{5, 1}, {5, 1}, {5, 1}});
    show.Slides[0].Clips = {{sound, 0, 2, 0, false}, {sound, 0, 2, 1, false}};
    show.Slides[1].Clips = {{sound, 0, 2, 0, false}};
    TSoundtrackLane music;
    music.Tracks = {{sound, 0, 3000, 500}};
    music.FadersEnabled = false;
    TAudioConverter converter;
    // The second pass shows that filling again replaces the playlists; if it added to them, the
    // count would exceed 8.
    for (int pass = 0; pass < 2; ++pass)
        converter.FillPlayLists(show, music, {});
    ASSERT_EQ(converter.AllPlayLists.Count(), 8);
    EXPECT_EQ(converter.AllPlayLists.List[0].get(), converter.PlayerForMusic);
    EXPECT_EQ(Placed(*converter.PlayerForMusic), (std::vector<TPlaced>{{500, 0, 3000, 0, 0, 80}}));
    // The show's length: slides of 5 s beginning at 0, 4 and 8 s end at 13 s.
    EXPECT_EQ(converter.PlayerForMusic->MaxDurationPlayList, 13000);
    // One music track and three clip tracks; the other four playlists are present but empty.
    EXPECT_EQ(converter.AllPlayLists.GetCountTracks(), 4);
    EXPECT_EQ(converter.AllPlayLists.List[7]->GetTrack(0)->BeforeSilent, 4000); // odd slide
}

} // namespace
