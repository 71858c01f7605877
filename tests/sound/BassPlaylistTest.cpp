/*
 * Checks how a playlist turns tracks, each a cut of a file after some silence, into one continuous
 * line of show time. Tests add tracks, call SeekToTime() to choose the track and the place in it,
 * call Play() and pull the mixer's output. The samples are then reduced to stretches of sound in
 * ms, which are compared with the times the cuts and silences add up to. The last test only edits
 * and copies the list, so its files need not exist.
 */
#include "sound/BassPlaylist.h"
#include "tests/sound/SoundFixtures.h"

using namespace sound_test;

namespace {

class PlaylistTest : public SoundTest {
protected:
    // The playlist takes ownership of the track; the returned reference is good only while the
    // track stays in the list.
    TBassTrack &add(const std::string &file, int64_t cutBegin, int64_t cutEnd, int64_t silence) {
        auto track = std::make_unique<TBassTrack>();
        track->FileName = file;
        track->CutBegin = cutBegin;
        track->CutEnd = cutEnd;
        track->BeforeSilent = silence;
        TBassTrack &added = *track;
        playlist.Add(std::move(track));
        return added;
    }
    // Start and end (ms) of each stretch of sound in the output, gaps of 5 ms or less joined.
    static std::vector<std::pair<int64_t, int64_t>>
    soundingStretches(const std::vector<int16_t> &s) {
        std::vector<std::pair<int64_t, int64_t>> stretches;
        // Far enough in the past that the first loud sample opens a stretch, so back() below is
        // never called on an empty list.
        int64_t lastLoud = -1000000;
        for (size_t i = 0; i < s.size() / 2; ++i) {
            // Samples are interleaved stereo and only the first channel is looked at. A tone also
            // drops under 50 around each zero crossing, which is why short gaps are joined.
            if (std::abs(s[2 * i]) < 50)
                continue;
            const auto ms = static_cast<int64_t>(i) * 1000 / kRate;
            if (ms - lastLoud > 5)
                stretches.push_back({ms, ms});
            stretches.back().second = ms;
            lastLoud = ms;
        }
        return stretches;
    }

    TBassPlaylist playlist{&mixer};
};

struct SeekCase {
    int64_t time;
    int index;        // -1: nothing found
    int64_t position; // in the file, ms
    int64_t silence;  // left before the sound
};

} // namespace

// Each track sounds for 1000 ms, so the show runs 200 + 1000 + 300 + 1000 = 2500 ms.
TEST_F(PlaylistTest, SeeksByShowTimeIntoSilenceOrSound) {
    const std::string file = wavTone("a.wav", 1.5);
    add(file, 200, 1200, 200);
    add(file, 200, 1200, 300);
    EXPECT_EQ(playlist.GetDuration(), 2500);
    // The second track's silence covers 1200 to 1500. At 1250, 250 ms of it are left and the file
    // waits at its cut's start, 200; at 1600 the sound is 100 ms in, at 300. The end, 2500,
    // already belongs to no track.
    const SeekCase cases[] = {{100, 0, 200, 100},
                              {1250, 1, 200, 250},
                              {1600, 1, 300, 0},
                              {2500, -1, 0, 0},
                              {-1, -1, 0, 0}};
    for (const SeekCase &c : cases) {
        playlist.SeekToTime(c.time);
        EXPECT_EQ(playlist.IndexTrack(), c.index) << c.time;
        if (c.index < 0) {
            EXPECT_EQ(playlist.BassPlayer()->Mode(), bsmClose) << c.time;
            continue;
        }
        EXPECT_EQ(playlist.BassPlayer()->Position(), c.position) << c.time;
        EXPECT_EQ(playlist.SilentForPlay(), c.silence) << c.time;
    }
}

TEST_F(PlaylistTest, PlaysTracksAfterTheirSilencesWithinTheLimit) {
    const std::string file = wavTone("a.wav", 0.5);
    // Each track takes 200 ms of silence and 300 ms of sound, so starts lie 500 ms apart. A limit
    // of 0 means none; 1400 cuts the third track 200 ms into its sound.
    struct Case {
        int64_t limit;
        std::vector<std::pair<int64_t, int64_t>> stretches;
    } cases[] = {{0, {{200, 500}, {700, 1000}, {1200, 1500}}},
                 {1400, {{200, 500}, {700, 1000}, {1200, 1400}}}};
    for (const Case &c : cases) {
        playlist.Clear();
        for (int i = 0; i < 3; ++i)
            add(file, 100, 400, 200);
        playlist.MaxDurationPlayList = c.limit;
        playlist.SeekToTime(0);
        playlist.Play();
        const auto stretches = soundingStretches(pull(kRate * 2));
        ASSERT_EQ(stretches.size(), c.stretches.size()) << c.limit;
        for (size_t i = 0; i < stretches.size(); ++i) {
            EXPECT_NEAR(stretches[i].first, c.stretches[i].first, 3) << c.limit << " " << i;
            EXPECT_NEAR(stretches[i].second, c.stretches[i].second, 3) << c.limit << " " << i;
        }
        EXPECT_FALSE(playlist.IsPlaying());
    }
}

TEST_F(PlaylistTest, TheShowClockPlacesTheFourthTrack) {
    const std::string file = wavTone("a.wav", 0.5);
    for (int i = 0; i < 5; ++i)
        add(file, 0, 200, 0);
    std::vector<int> endedBeforeFix;
    // Called when the third track ends, while IndexTrack() is still 2. The tracks last 200 ms
    // each, so the returned 950 lies in the fifth, 800 to 1000, and the fourth is skipped.
    playlist.OnFixTime = [&](TBassPlaylist *) {
        endedBeforeFix.push_back(playlist.IndexTrack());
        return int64_t{950}; // 150 ms into the fifth track
    };
    playlist.SeekToTime(0);
    playlist.Play();
    pull(kRate * 62 / 100); // the third track ends at 600 ms
    // One entry only: the ends of the first two tracks did not ask for the time.
    ASSERT_EQ(endedBeforeFix, std::vector<int>{2});
    EXPECT_EQ(playlist.IndexTrack(), 4);
    // 620 ms were pulled, so the fifth track has played about 20 ms since it was placed at 150.
    EXPECT_NEAR(playlist.BassPlayer()->Position(), 150 + 20, 25);
}

TEST_F(PlaylistTest, PauseCancelsAStartWaitingOutItsSilence) {
    add(wavTone("a.wav", 0.5), 0, 300, 300);
    playlist.SeekToTime(0);
    playlist.Play();
    // Stops 100 ms into the 300 ms silence. The second pulled after the pause would cover the rest
    // and the whole track, so a start still pending would be heard.
    pull(kRate / 10);
    playlist.Pause();
    const auto stretches = soundingStretches(pull(kRate));
    EXPECT_TRUE(stretches.empty());
    EXPECT_FALSE(playlist.IsPlaying());
}

TEST_F(PlaylistTest, JoinsFilesOfOtherRatesWithoutAGap) {
    // 400 Hz ends a 500 ms tone on a whole cycle, so the join continues the wave.
    ASSERT_TRUE(writeTone(path("mono48.wav"), {"pcm_s16le", 48000, 1}, 0.5));
    add(path("mono48.wav"), 0, 500, 0);
    add(wavTone("stereo44.wav", 0.5), 0, 500, 0);
    playlist.SeekToTime(0);
    playlist.Play();
    const std::vector<int16_t> sound = pull(kRate * 12 / 10);
    const auto stretches = soundingStretches(sound);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(stretches[0].second, 1000, 3);
    // No click: no step between neighbouring samples beyond the tone's own steepest one.
    const double steepest = 2 * M_PI * 400 / kRate * kAmplitude;
    int largest = 0;
    // Compares neighbouring frames of the first channel up to 1 s, where the second file ends.
    // That takes in the join at 500 ms and leaves out the first ten frames.
    for (size_t i = 2 * 10; i + 2 < 2 * kRate; i += 2)
        largest = std::max(largest, std::abs(sound[i + 2] - sound[i]));
    EXPECT_LT(largest, steepest * 1.2);
}

TEST_F(PlaylistTest, ATrackThatCannotBeOpenedSilencesThePlaylist) {
    std::ofstream(path("bad.mp3")) << std::string(3000, 'z');
    add(wavTone("a.wav", 0.5), 0, 200, 0);
    add(path("bad.mp3"), 0, 200, 0);
    add(wavTone("b.wav", 0.5), 0, 200, 0);
    playlist.SeekToTime(0);
    playlist.Play();
    // One second would have room for all three tracks, but the sound stops at 200 ms: the playlist
    // ends at the bad track and does not skip to the next.
    const auto stretches = soundingStretches(pull(kRate));
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(stretches[0].second, 200, 3);
    EXPECT_FALSE(playlist.IsPlaying());
    playlist.SeekToTime(250); // straight into the bad track
    // A failed open leaves the same index as a time outside the show.
    EXPECT_EQ(playlist.IndexTrack(), -1);
}

TEST_F(PlaylistTest, CopiesAndEditsItsTracks) {
    add("x.wav", 0, 1000, 500);
    add("y.wav", 0, 2000, 0);
    TBassPlaylist copy(&mixer);
    copy.Assign(&playlist);
    EXPECT_EQ(copy.Count(), 2);
    // 500 + 1000 for the first track and 2000 for the second.
    EXPECT_EQ(copy.GetDuration(), 3500);
    // Bad arguments change nothing: a null track is refused with -1 and an index out of range is
    // ignored.
    EXPECT_EQ(copy.Add(nullptr), -1);
    copy.Delete(5);
    EXPECT_EQ(copy.Count(), 2);
    copy.Delete(copy.GetTrack(0));
    EXPECT_EQ(copy.GetTrack(0)->FileName, "y.wav");
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 0);
}
