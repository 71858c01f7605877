// The soundtrack layout the preview and the export share, with the examples a user can check by
// ear: three overlapping slides, transition sounds around a 2 s transition, and per-slide
// music volumes.
#include "sound/SoundtrackLayout.h"
#include "tests/sound/SoundFixtures.h"

#include <gtest/gtest.h>

namespace {

// The part of a track that the layout decides, in ms. The defaulted comparison lets whole
// playlists be compared as vectors.
struct TPlaced {
    int64_t silence, cutBegin, cutEnd, fadeIn, fadeOut;
    bool operator==(const TPlaced &) const = default;
};

// Lets GoogleTest print the values when a comparison fails; it has to stand in the namespace of
// TPlaced to be found.
std::ostream &operator<<(std::ostream &out, const TPlaced &p) {
    return out << "{" << p.silence << ", " << p.cutBegin << ", " << p.cutEnd << ", " << p.fadeIn
               << ", " << p.fadeOut << "}";
}

std::vector<TPlaced> Placed(const TBassPlaylist &playlist) {
    std::vector<TPlaced> placed;
    for (int i = 0; i < playlist.Count(); ++i) {
        const TBassTrack &t = *playlist.GetTrack(i);
        placed.push_back({t.BeforeSilent, t.CutBegin, t.CutEnd, t.FaderIn, t.FaderOut});
    }
    return placed;
}

// Slides one after the other, each overlapping the previous by its transition; seconds.
TSoundtrackShow ShowOf(const std::vector<std::pair<double, double>> &lengthsAndTransitions) {
    // Three slides of 5 s with 2 s transitions begin at 0, 3 and 6 s and end at 11 s. The total is
    // taken before the transition is subtracted, so the last slide counts in full.
    TSoundtrackShow show;
    double begin = 0;
    for (const auto &[length, transition] : lengthsAndTransitions) {
        TSoundtrackSlide slide;
        slide.Begin = begin;
        slide.Length = length;
        slide.TransitionLength = transition;
        show.Slides.push_back(slide);
        show.TotalTime = begin + length;
        begin += length - transition;
    }
    return show;
}

class PreviewLayoutTest : public sound_test::SoundTest {
protected:
    // Only the cut is laid out; the file just has to exist.
    TBassTrack Sound(int64_t cutBegin, int64_t cutEnd) {
        TBassTrack t;
        t.FileName = path("sound.wav");
        touch("sound.wav");
        t.CutBegin = cutBegin;
        t.CutEnd = cutEnd;
        return t;
    }
    // Shared by the cases of a test, so each fill has to replace what the one before left in the
    // playlist.
    TBassPlaylist even{&mixer}, odd{&mixer}, transitions{&mixer};
};

TEST_F(PreviewLayoutTest, SlideSoundsOfNeighboursAlternateBetweenTwoPlaylists) {
    TSoundtrackShow show = ShowOf({{5, 2}, {5, 2}, {5, 2}});
    // The cut offers 10 s but a slide lasts 5, so each sound is trimmed to 1000 to 6000.
    // Neighbours overlap by 2 s and could not follow one another in a single playlist.
    for (TSoundtrackSlide &slide : show.Slides)
        slide.Audio.SlideTrack = Sound(1000, 11000);
    FillSlideSounds(even, odd, show);
    // Slide 2 waits 6000 ms minus the 5000 ms slide 0 already used on the even playlist.
    EXPECT_EQ(Placed(even),
              (std::vector<TPlaced>{{0, 1000, 6000, 1667, 2000}, {1000, 1000, 6000, 2000, 2000}}));
    EXPECT_EQ(Placed(odd), (std::vector<TPlaced>{{3000, 1000, 6000, 2000, 2000}}));
}

TEST_F(PreviewLayoutTest, SlideSoundStartTypes) {
    struct Case {
        const char *name;
        int type;
        int startMs;
        std::vector<TPlaced> odd;
    };
    // The second of two 5 s slides with 2 s transitions begins at 3 s.
    const Case cases[] = {
        {"with the slide", 0, 0, {{3000, 0, 5000, 2000, 2000}}},
        {"after the transition", 1, 0, {{5000, 0, 3000, 2000, 2000}}},
        {"at a time", 2, 1500, {{4500, 0, 3500, 2000, 2000}}},
        {"at the slide's end", 2, 5000, {}},
        {"past the slide", 2, 6000, {}},
    };
    for (const Case &c : cases) {
        TSoundtrackShow show = ShowOf({{5, 2}, {5, 2}});
        show.Slides[1].Audio.SlideTrack = Sound(0, 10000);
        show.Slides[1].Audio.SlideTrackStartType = c.type;
        show.Slides[1].Audio.SlideTrackStartTime = c.startMs;
        FillSlideSounds(even, odd, show);
        EXPECT_EQ(Placed(odd), c.odd) << c.name;
    }
}

TEST_F(PreviewLayoutTest, TransitionSoundsAreCentredOrCutWithinTheirOwnCut) {
    struct Case {
        const char *name;
        int64_t cutBegin, cutEnd;
        double nextLength;
        TPlaced expected;
    };
    // The first slide: 5 s with a 2 s transition from 3 s; the next slide has a 2 s transition.
    const Case cases[] = {
        {"1500 ms is centred", 0, 1500, 5, {3250, 0, 1500, 0, 0}},
        {"5000 ms before a 5 s slide", 500, 5500, 5, {2700, 500, 3400, 0, 900}},
        {"5000 ms before a 7 s slide", 500, 5500, 7, {2700, 500, 3500, 0, 1000}},
        {"2100 ms on 2 s stays within its cut", 0, 2100, 5, {2700, 0, 2100, 0, 900}},
    };
    for (const Case &c : cases) {
        TSoundtrackShow show = ShowOf({{5, 2}, {c.nextLength, 2}});
        show.Slides[0].Audio.TransitionTrack = Sound(c.cutBegin, c.cutEnd);
        FillTransitionSounds(transitions, show);
        EXPECT_EQ(Placed(transitions), std::vector<TPlaced>{c.expected}) << c.name;
    }
}

TEST_F(PreviewLayoutTest, MusicEnvelopeHoldsEachSlideAndRampsInItsLastSecond) {
    TSoundtrackShow show = ShowOf({{5, 2}, {5, 2}, {5, 2}});
    show.Slides[2].Audio.MusicVolume = 50;
    show.Slides[1].Audio.RecordsMute = true;
    struct Case {
        int firstSlide;
        std::vector<std::pair<int64_t, int>> music, voice;
    };
    // A slide's level holds until 1 s before its end, then ramps to the next slide's level,
    // reached at that end. Slide 1 ends at 8000, so the music falls from 100 at 7000 to 50 at
    // 8000, and the muted voice climbs from 0 to 100 over the same second. Starting from slide 2,
    // the envelope opens at that slide's begin, 6000, with its own level. A first slide past the
    // last gives no points.
    const Case cases[] = {
        {0,
         {{0, 100}, {4000, 100}, {5000, 100}, {7000, 100}, {8000, 50}, {10000, 50}, {11000, 50}},
         {{0, 100}, {4000, 100}, {5000, 0}, {7000, 0}, {8000, 100}, {10000, 100}, {11000, 100}}},
        {2, {{6000, 50}, {10000, 50}, {11000, 50}}, {{6000, 100}, {10000, 100}, {11000, 100}}},
        {3, {}, {}},
    };
    for (const Case &c : cases) {
        TVolumeMapControl music, voice;
        FillVolumeEnvelopes(music, voice, show, c.firstSlide);
        // IDs are left out, as only times and volumes are compared.
        auto points = [](const TVolumeMapControl &map) {
            std::vector<std::pair<int64_t, int>> list;
            for (const TVolumePoint &p : map.Points())
                list.emplace_back(p.Time, p.Volume);
            return list;
        };
        EXPECT_EQ(points(music), c.music) << c.firstSlide;
        EXPECT_EQ(points(voice), c.voice) << c.firstSlide;
    }
    TVolumeMapControl music, voice;
    FillVolumeEnvelopes(music, voice, show);
    // Half way down the ramp from 100 to 50, then inside the last slide's hold, then past the last
    // point at 11000, where an envelope gives 100 again.
    EXPECT_EQ(music.GetVolume(7500), 75);
    EXPECT_EQ(music.GetVolume(9000), 50);
    EXPECT_EQ(music.GetVolume(12000), 100);
}

} // namespace
