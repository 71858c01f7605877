// The music page's rules as tables: the examples of fitting slides to music, volume ids, take
// names, click zones and command states.
#include "editor/music/MusicPageRules.h"

#include <gtest/gtest.h>

namespace {

TEST(MusicPageRules, SyncMusicSpreadsTheMusicOverTheCells) {
    struct Case {
        int64_t music;
        int cells, length, transition;
    };
    // Length is music divided by cells and the transition a fifth of it: 12000 / 5 = 2400 and 2400
    // / 5 = 480. For 2000 over 2 the fifth of 1000 is just 200, so the transition becomes 300 and
    // the length 1000 - 300 = 700. A share of 500 is left as it is, with 100. Zero cells give
    // zeros instead of a division.
    const Case cases[] = {
        {95000, 10, 9500, 1900}, // 20 %
        {12000, 5, 2400, 480},   // no raise needed
        {2000, 2, 700, 300},     // raised to 300 ms, taken from the slide
        {1000, 2, 500, 100},     // too short to give 300 ms
        {5000, 0, 0, 0},         // no cells
    };
    for (const Case &c : cases) {
        const TSyncLengths lengths = SyncMusicLengths(c.music, c.cells);
        EXPECT_EQ(lengths.Length, c.length) << c.music << "/" << c.cells;
        EXPECT_EQ(lengths.Transition, c.transition) << c.music << "/" << c.cells;
    }
}

TEST(MusicPageRules, VolumeIds) {
    // The pairs stand on both sides of each border: 30 and 31, 74 and 75, 100 and 101. Values
    // outside 0 to 100 belong to no level and give -1.
    const std::pair<int, int> ids[] = {{0, 3},  {30, 3},  {31, 2},   {74, 2},
                                       {75, 1}, {100, 1}, {101, -1}, {-1, -1}};
    for (const auto &[volume, id] : ids)
        EXPECT_EQ(VolumeIdOf(volume), id) << volume;
    // The way back gives one fixed volume for each id, so a round trip does not keep the value: 74
    // has id 2, and id 2 gives 50. The id for no level gives full volume.
    EXPECT_EQ(VolumeOfId(1), 100);
    EXPECT_EQ(VolumeOfId(2), 50);
    EXPECT_EQ(VolumeOfId(3), 10);
    EXPECT_EQ(VolumeOfId(-1), 100);
}

TEST(MusicPageRules, VolumeIdOfTheSelectedSlides) {
    struct Case {
        const char *name;
        std::vector<TSlideVolumes> slides;
        bool music, records;
        int id;
    };
    // Each slide lists music first and voice second, and an id results only when all the volumes
    // that count fall in one level. 100 and 80 both lie in 75 to 100, so the id is 1, and the
    // voice's 10 is ignored because there are no records. Without music only 20 and 10 count, both
    // level 3. A muted slide or an empty selection gives -1.
    const Case cases[] = {
        {"100 and 80 % without voice", {{100, 10}, {80, 10}}, true, false, 1},
        {"100 and 50 %", {{100, 100}, {50, 50}}, true, false, -1},
        {"a muted slide", {{100, 100}, {100, 100, true}}, true, false, -1},
        {"music and voice agree", {{50, 40}}, true, true, 2},
        {"music and voice differ", {{50, 100}}, true, true, -1},
        {"only voice counts without music", {{100, 20}, {5, 10}}, false, true, 3},
        {"nothing selected", {}, true, true, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VolumeSlideId(c.slides, c.music, c.records), c.id) << c.name;
}

TEST(MusicPageRules, DefaultTakeNameIsTheFirstFreeNumber) {
    // Fills all the numbers from 1 to 999, for the case where no free one is left; the answer then
    // stays at 999 although that name is taken.
    std::vector<std::string> all;
    for (int n = 1; n <= 999; ++n)
        all.push_back("/rec/Запись" + std::to_string(n) + ".wav");
    struct Case {
        const char *name;
        std::vector<std::string> files;
        std::string take;
    };
    // Folder, extension and letter case play no part in the comparison: 1 as MP3 and 3 as WAV
    // leave 2 free. The name must match whole, so "Запись1x" does not take number 1.
    const Case cases[] = {
        {"empty list", {}, "Запись1"},
        {"a gap", {"/a/Запись1.mp3", "/b/запись3.wav"}, "Запись2"},
        {"case does not matter", {"/a/ЗАПИСЬ1.mp3"}, "Запись2"},
        {"other names", {"/a/Запись1x.mp3", "/a/song.mp3"}, "Запись1"},
        {"all taken", all, "Запись999"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DefaultTakeName(c.files), c.take) << c.name;
}

TEST(MusicPageRules, ClickZonesOfATrackRow) {
    // The right zone is measured from the right edge: it begins at 317, which is 83 before the end
    // of a row 400 wide. The play zone ends at 34 whatever lies to its right.
    const int width = 400;
    const std::pair<int, TAudioListZone> zones[] = {
        {20, TAudioListZone::Play},  {34, TAudioListZone::Play}, {35, TAudioListZone::None},
        {316, TAudioListZone::None}, {317, TAudioListZone::Cut}, {width - 50, TAudioListZone::Cut},
    };
    for (const auto &[x, zone] : zones)
        EXPECT_EQ(AudioListZoneAt(x, width), zone) << x;
}

TEST(MusicPageRules, ButtonAndMenuStates) {
    struct Case {
        int count, selected;
        TLaneButtons buttons;
    };
    // A selection of -1 means no row. Read by column, the flags hold for an empty list, a selected
    // row, a row with another above it, a row with another below it, and a list that is not empty.
    // Row 0 of 3 therefore has the third flag off and the fourth on, and the only row of 1 has
    // both off.
    const Case cases[] = {
        {0, -1, {true, false, false, false, false}}, {3, -1, {false, false, false, false, true}},
        {3, 0, {false, true, false, true, true}},    {3, 1, {false, true, true, true, true}},
        {3, 2, {false, true, true, false, true}},    {1, 0, {false, true, false, false, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LaneButtonsOf(c.count, c.selected), c.buttons) << c.count << "/" << c.selected;

    // Sync needs both numbers above zero, while for the faders a single one is enough.
    EXPECT_TRUE(SyncEnabled(1, 1));
    EXPECT_FALSE(SyncEnabled(1, 0));
    EXPECT_FALSE(SyncEnabled(0, 3));
    EXPECT_TRUE(FadersEnabled(0, 1));
    EXPECT_FALSE(FadersEnabled(0, 0));

    // Row 1 of 2 is the last row of the music lane; the second call takes the voice lane empty and
    // without a selection. The caption follows the lane even when there is nothing to clear.
    const TTrackMenuState music = TrackMenuStateOf(true, 2, 1);
    EXPECT_EQ(music, (TTrackMenuState{true, false, true, true, true, false,
                                      QStringLiteral("Очистить всю музыку")}));
    const TTrackMenuState voice = TrackMenuStateOf(false, 0, -1);
    EXPECT_EQ(voice, (TTrackMenuState{false, true, false, false, false, false,
                                      QStringLiteral("Очистить комментарии")}));
}

TEST(MusicPageRules, LaneTimeLabels) {
    // 205000 ms are 205 s, that is 3 min 25 s. An empty lane still shows a full zero time.
    EXPECT_EQ(LaneTimeLabel(true, 205000), QStringLiteral("Общая длительность музыки: 0:03:25"));
    EXPECT_EQ(LaneTimeLabel(false, 0), QStringLiteral("Общая длительность комментариев: 0:00:00"));
}

} // namespace
