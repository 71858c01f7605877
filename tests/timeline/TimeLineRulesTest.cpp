/*
 * Checks the rules that turn a drag, a pointer position, a zoom step or a typed length into a
 * result. Cell moves and track drops run on real lists and are judged by the order and silences
 * they leave; the other rules are plain calls with numbers in and numbers or rectangles out.
 * Tracks lie end to end in time, each after its own silence, so moving one means correcting the
 * silences of its neighbours. Most drop tests therefore compare start times or silences as well as
 * order.
 */
#include "timeline/TimeLineRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Builds a list of cells named 0, 1, 2 and so on, marks the given ones and returns the names in
// their new order. The raw setter is used to mark several cells at once.
std::vector<int> MoveSelected(int count, std::vector<int> selected, int oldIndex, int newIndex) {
    TFrameList list;
    for (int i = 0; i < count; ++i)
        list.GetItem(list.AddEmptyFrame())->Name = std::to_string(i);
    for (int i : selected)
        list.GetItem(i)->SetSelectRaw(true);
    MoveSelectionInList(list, oldIndex, newIndex);
    std::vector<int> order;
    for (int i = 0; i < list.Count(); ++i)
        order.push_back(std::stoi(list.GetItem(i)->Name));
    return order;
}

TEST(MoveSelection, MovesTheSelectedCellsAsOneRun) {
    struct Case {
        std::vector<int> selected;
        // The cell being dragged, one of the selected ones, and the place it is dropped at.
        int oldIndex, newIndex;
        std::vector<int> order;
    };
    // Selected cells keep their relative order. Moving back, the run begins at newIndex; moving
    // forward, it ends there. With 1 and 2 dragged from 1 to 4, the rest is 0, 3, 4, 5 and the run
    // takes places 3 and 4.
    const std::vector<Case> cases = {
        {{1, 3}, 3, 0, {1, 3, 0, 2, 4, 5}},
        {{1, 2}, 1, 4, {0, 3, 4, 1, 2, 5}},
        {{0, 1, 2}, 1, 1, {0, 1, 2, 3, 4, 5}},
        {{0, 1, 2}, 1, 0, {0, 1, 2, 3, 4, 5}},
        {{0, 1, 2, 3, 4, 5}, 0, 5, {0, 1, 2, 3, 4, 5}},
        {{2}, 2, 9, {0, 1, 3, 4, 5, 2}},     // one cell: the list's clamped move
        {{0, 5}, 5, -2, {0, 5, 1, 2, 3, 4}}, // before the start: the run begins at 0
        {{0, 4}, 0, 99, {1, 2, 3, 5, 0, 4}}, // past the end: the run ends at the last cell
        {{1, 4}, 1, 2, {0, 1, 4, 2, 3, 5}},  // inside the closed-up run: stays there
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldIndex << " -> " << c.newIndex);
        EXPECT_EQ(MoveSelected(6, c.selected, c.oldIndex, c.newIndex), c.order);
    }
}

// Tracks named by their file name; start times by name.
struct Lane {
    TTrackList list;
    explicit Lane(const std::vector<std::pair<int64_t, int64_t>> &silenceAndLength) {
        int name = 0;
        for (auto [silence, length] : silenceAndLength) {
            auto track = std::make_unique<TMusicTrack>(&list);
            track->FileName = std::to_string(name++);
            track->SilenceDuration = silence;
            // Cutting off the first 500 ms makes the end of the cut differ from the kept length,
            // so a rule that mixed them up would give wrong times.
            track->CutBegin = 500;
            track->CutEnd = 500 + length;
            track->Duration = 100000;
            list.AddTrack(std::move(track));
        }
    }
    // Adds up silence and kept length in list order. Five tracks of 1000 with 5000 before each
    // start at 5000, 11000, 17000, 23000 and 29000.
    std::map<std::string, int64_t> Starts() const {
        std::map<std::string, int64_t> starts;
        int64_t t = 0;
        for (int i = 0; i < list.Count(); ++i) {
            t += list.GetItem(i)->SilenceDuration;
            starts[list.GetItem(i)->FileName] = t;
            t += list.GetItem(i)->KeptLength();
        }
        return starts;
    }
    // Names are joined without a separator, so the result is readable for up to ten tracks.
    std::string Order() const {
        std::string order;
        for (int i = 0; i < list.Count(); ++i)
            order += list.GetItem(i)->FileName;
        return order;
    }
};

TEST(TrackDrop, OntoATrackKeepsEveryOtherTrackInPlace) {
    struct Case {
        const char *name;
        // Index of the dropped track and of its target; they serve as names too, since a new lane
        // numbers its tracks by position.
        int p, t;
        bool right;
        std::string order;
        // With tracks of 1000 ms, 1000 means it starts where the target ends, and -1000 that it
        // ends where the target starts.
        int64_t droppedStartFromTarget; // relative to the target's start
    };
    // Five tracks of 1000 ms with 5000 ms of silence before each: room for the dropped track.
    const std::vector<Case> cases = {
        {"right half, target before", 3, 1, true, "01324", 1000},
        {"right half, target after", 1, 3, true, "02314", 1000},
        {"left half, target before", 3, 1, false, "03124", -1000},
        {"left half, target after", 1, 3, false, "02134", -1000},
        {"right half of the track before: order kept", 2, 1, true, "01234", 1000},
        {"left half of the track after: order kept", 2, 3, false, "01234", -1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Lane lane({{5000, 1000}, {5000, 1000}, {5000, 1000}, {5000, 1000}, {5000, 1000}});
        auto before = lane.Starts();
        const std::string dropped = std::to_string(c.p), target = std::to_string(c.t);
        // Dropping 3 on the right half of 1 puts it at 12000 to 13000. Track 2 stays at 17000 with
        // its silence cut to 4000, and track 4 stays at 29000 with its silence grown to 11000.
        DropTrackOnTrack(lane.list, c.p, c.t, c.right);
        EXPECT_EQ(lane.Order(), c.order);
        auto after = lane.Starts();
        for (auto [name, start] : before)
            if (name != dropped) {
                EXPECT_EQ(after[name], start) << "track " << name << " moved";
            }
        EXPECT_EQ(after[dropped] - after[target], c.droppedStartFromTarget);
    }
}

TEST(TrackDrop, NextToTheFollowerSumsBothSilences) {
    // Onto the left half of the track right after it: order unchanged, the dropped track gets
    // both silences and the next track none.
    Lane lane({{0, 1000}, {700, 1000}, {300, 1000}});
    // Track 2 starts at 3000 before and after. Track 1 slides from 1700 to 2000 and so ends
    // exactly there.
    DropTrackOnTrack(lane.list, 1, 2, false);
    EXPECT_EQ(lane.Order(), "012");
    EXPECT_EQ(lane.list.GetItem(1)->SilenceDuration, 1000);
    EXPECT_EQ(lane.list.GetItem(2)->SilenceDuration, 0);
}

TEST(TrackDrop, OnFreeSpace) {
    struct Case {
        const char *name;
        int p;
        // Time at which the dropped track would begin, and time under the pointer.
        int64_t start, pointer;
        std::string order;
        std::vector<int64_t> silences;
    };
    const std::vector<Case> cases = {
        // 0: [0,1000) 1: [3000,4000) 2: [4000,5000)
        {"after the last track", 0, 9000, 9500, "120", {3000, 0, 4000}},
        {"into the gap before a track", 2, 1500, 1800, "021", {0, 500, 500}},
        {"over the first track: after it", 1, 0, 100, "012", {0, 0, 2000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Lane lane({{0, 1000}, {2000, 1000}, {0, 1000}});
        // In the first row, track 1 takes over the 1000 ms that track 0 leaves free, so its
        // silence grows from 2000 to 3000, and track 0 gets 9000 - 5000 = 4000. In the last row,
        // track 0 is in the way, so track 1 starts at its end, 1000, and track 2 needs 2000 of
        // silence to stay at 4000.
        DropTrackAtTime(lane.list, c.p, c.start, c.pointer);
        EXPECT_EQ(lane.Order(), c.order);
        std::vector<int64_t> silences;
        for (int i = 0; i < lane.list.Count(); ++i)
            silences.push_back(lane.list.GetItem(i)->SilenceDuration);
        EXPECT_EQ(silences, c.silences);
    }
}

// With a step of 13, the speed is three steps at or beyond the edge, then two, one and half a step
// in bands 16 pixels wide on the left, and zero further in. Half of 13 comes out as 6 on both
// sides, and the sign gives the direction.
TEST(AutoScroll, Bands) {
    struct Case {
        int x, delta;
    };
    const int width = 800;
    for (const Case &c : std::vector<Case>{{-40, -39},
                                           {0, -39},
                                           {1, -26},
                                           {16, -26},
                                           {17, -13},
                                           {32, -13},
                                           {33, -6},
                                           {48, -6},
                                           {49, 0},
                                           {60, 0},
                                           {width - 60, 0},
                                           {width - 48, 6},
                                           {width - 20, 13},
                                           {width - 16, 26},
                                           {width - 1, 26},
                                           {width, 39},
                                           {width + 50, 39}})
        EXPECT_EQ(AutoScrollDelta(c.x, width, 13), c.delta) << "x = " << c.x;
}

TEST(Zoom, StepsAndClamps) {
    EXPECT_EQ(TimeLineScales.front(), 0.05f);
    EXPECT_EQ(TimeLineScales.back(), 20.0f);
    // The table must rise strictly, so that its ends are the smallest and largest scale, the
    // limits the steps and the clamp stop at.
    for (size_t i = 1; i < TimeLineScales.size(); ++i)
        EXPECT_LT(TimeLineScales[i - 1], TimeLineScales[i]);
    EXPECT_EQ(NextScaleUp(1.0f), 1.1f);
    EXPECT_EQ(NextScaleUp(20.0f), 20.0f);
    EXPECT_EQ(NextScaleUp(1.05f), 1.1f); // off the table: the next step above
    EXPECT_EQ(NextScaleDown(1.0f), 0.9f);
    EXPECT_EQ(NextScaleDown(0.05f), 0.05f);
    EXPECT_EQ(ClampScale(0.01f), 0.05f);
    EXPECT_EQ(ClampScale(25.0f), 20.0f);
}

TEST(Ruler, RangesAndLabels) {
    struct Case {
        float scale;
        TRulerRange range;
    };
    // The more the line is zoomed in, the shorter the range. 0.05 and 0.15 share the 30000 ms
    // range and differ only in the small divisions.
    for (const Case &c : std::vector<Case>{{0.05f, {30000, 5, 2}},
                                           {0.15f, {30000, 5, 4}},
                                           {0.3f, {15000, 4, 2}},
                                           {0.5f, {10000, 9, 2}},
                                           {1.0f, {5000, 4, 4}},
                                           {2.0f, {1000, 1, 4}},
                                           {10.0f, {500, 0, 4}},
                                           {20.0f, {250, 0, 4}}}) {
        const TRulerRange r = RulerRangeFor(c.scale);
        EXPECT_EQ(r.RangeInMs, c.range.RangeInMs) << c.scale;
        EXPECT_EQ(r.RangeCountMaxDiv, c.range.RangeCountMaxDiv) << c.scale;
        EXPECT_EQ(r.RangeCountMinDiv, c.range.RangeCountMinDiv) << c.scale;
    }
    // The second argument is the range: milliseconds appear with ranges of 500 and 250, not with
    // 5000. Hours appear once there is one: 3725250 is 1 h, 2 min, 5 s and 250 ms.
    EXPECT_EQ(RulerLabel(5000, 5000), "00:05");
    EXPECT_EQ(RulerLabel(500, 500), "00:00.500");
    EXPECT_EQ(RulerLabel(3600000, 5000), "1:00:00");
    EXPECT_EQ(RulerLabel(3725250, 250), "1:02:05.250");
}

TEST(DurationEditor, StoredLengthsAndPlacement) {
    // A positive length is kept, zero or less is replaced by the second argument, and a value too
    // big for a 32-bit int is capped at its maximum.
    EXPECT_EQ(StoredLength(7000, 1000), 7000);
    EXPECT_EQ(StoredLength(0, 1000), 1000);
    EXPECT_EQ(StoredLength(-5, 300), 300);
    EXPECT_EQ(StoredLength(3599999000LL, 1000), 2147483647);
    // A label 40 wide at 200..240 with the sound button ending at 150 and the edit button at
    // 120: the middle (175) gives 65 pixels, enough.
    EXPECT_EQ(SlideEditorRect(QRect(200, 80, 40, 16), 150, 120, 30, 20), QRect(179, 76, 65, 20));
    // Sound button close by: the middle and the button are too narrow, so the edit button.
    EXPECT_EQ(SlideEditorRect(QRect(200, 80, 40, 16), 194, 120, 30, 20).left(), 124);
    // Again the edit button: 188 plus a gap of 4.
    EXPECT_EQ(SlideEditorRect(QRect(200, 80, 40, 16), 199, 188, 30, 20).left(), 192);
    // From the middle, 190, only 50 pixels are left, too few; from the button's end at 180 there
    // are 60.
    EXPECT_EQ(SlideEditorRect(QRect(200, 80, 40, 16), 180, 120, 30, 20).left(), 184); // button
    // A wide optimal width wins and grows to the left.
    EXPECT_EQ(SlideEditorRect(QRect(200, 80, 60, 16), 150, 120, 90, 20).left(), 174);
    // The right and bottom edges of the label are kept, 350 and 114, so the wider and taller
    // editor grows to the left and upwards.
    EXPECT_EQ(EffectEditorRect(QRect(300, 100, 50, 14), 70, 20), QRect(280, 94, 70, 20));
    // At least one decimal is shown, and a second only when needed.
    EXPECT_EQ(SecondsText(2000), "2.0");
    EXPECT_EQ(SecondsText(2250), "2.25");
}

} // namespace
