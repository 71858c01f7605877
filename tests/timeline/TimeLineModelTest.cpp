/*
 * Drives the frame list and the track list with selects, inserts, moves and deletes, then reads
 * back the order, the current index and the events fired. Tests share no lists, so they can run in
 * any order. Cells are recognised by a number in their name, and most tracks by their silence
 * length. The two lists differ on one point: moving a cell leaves the current index as it was,
 * while moving the selected track takes the index along.
 */
#include "timeline/TimeLineModel.h"
#include "timeline/TimeLineRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Cells named by their index at creation, so that an order reads as a list of numbers.
std::vector<int> Order(const TFrameList &list) {
    // stoi throws on a name that does not begin with a number, so cells need their names before
    // the order is read.
    std::vector<int> order;
    for (int i = 0; i < list.Count(); ++i)
        order.push_back(std::stoi(list.GetItem(i)->Name));
    return order;
}

// Names match positions only when the list starts empty; a second call would begin again at 0 and
// give duplicates.
void FillCells(TFrameList &list, int count) {
    for (int i = 0; i < count; ++i)
        list.GetItem(list.AddEmptyFrame())->Name = std::to_string(i);
}

// The track knows its list from construction but joins it only when the caller hands the pointer
// to AddTrack or InsertTrack. Cuts of 1000 and 5000 keep 4000 ms of a 15000 ms recording.
std::unique_ptr<TMusicTrack> Track(TTrackList &list, int64_t cutBegin, int64_t cutEnd,
                                   int64_t silence) {
    auto track = std::make_unique<TMusicTrack>(&list);
    track->CutBegin = cutBegin;
    track->CutEnd = cutEnd;
    track->Duration = cutEnd + 10000;
    track->SilenceDuration = silence;
    return track;
}

TEST(FrameModel, NewCellDefaults) {
    TFrameList list;
    TFrame *cell = list.GetItem(list.AddEmptyFrame());
    EXPECT_EQ(cell->Duration(), 4000);
    EXPECT_EQ(cell->EffectDuration(), 2000);
    EXPECT_EQ(cell->EffectGroup(), -1);
    EXPECT_EQ(cell->EffectIndex(), -1);
    EXPECT_FALSE(cell->StarEnabled || cell->TextEnabled || cell->EffectIconShow);
    EXPECT_FALSE(cell->Select());
    EXPECT_EQ(cell->PreviewBitmap32(), nullptr);
    // Adding a cell does not make it current.
    EXPECT_EQ(list.LastSelectIndex(), -1);
}

TEST(FrameModel, SelectionEvents) {
    TFrameList list;
    FillCells(list, 3);
    int selects = 0, indexWrites = 0;
    // Set after the cells are filled in, so only the writes below are counted.
    list.OnChangeSelectIndex = [&](TFrameList *) { ++indexWrites; };
    TFrame *cell = list.GetItem(1);
    cell->OnSelect = [&](TFrame *sender) {
        EXPECT_EQ(sender, cell);
        ++selects;
    };
    cell->SetSelect(true);
    cell->SetSelect(true);
    EXPECT_EQ(selects, 1);     // only the change fires
    EXPECT_EQ(indexWrites, 2); // every write of the index reports, changed or not
    EXPECT_EQ(list.LastSelectIndex(), 1);
    cell->SetSelect(false);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(list.LastSelectIndex(), 1); // deselecting keeps the current cell

    TFrame *other = list.GetItem(2);
    // The flag is already false, so this shows that the call itself moves the index from 1 to 2.
    other->SetSelectEffect(false); // still makes the cell current
    EXPECT_EQ(list.LastSelectIndex(), 2);
    other->SetSelectEffect(true);
    EXPECT_TRUE(other->Select());
    EXPECT_TRUE(other->SelectEffect());
    other->SetSelect(true); // selecting the slide part clears the transition part
    EXPECT_FALSE(other->SelectEffect());
}

TEST(FrameModel, InsertMoveAndDeleteIndexes) {
    struct Case {
        const char *name;
        int op; // 0 insert at index, 1 move, 2 delete
        // Index to insert at, move from or delete; b is the target of a move and 0 otherwise.
        int a, b;
        // For an insert, the index where the cell ended up; for the others 1 for done and 0 for
        // refused.
        int result;
        std::vector<int> order;
    };
    const std::vector<Case> cases = {
        {"insert past the end appends", 0, 10, 0, 5, {0, 1, 2, 3, 4, 99}},
        {"insert inside", 0, 2, 0, 2, {0, 1, 99, 2, 3, 4}},
        {"move to same index refused", 1, 2, 2, 0, {0, 1, 2, 3, 4}},
        {"move beyond the end clamps", 1, 0, 99, 1, {1, 2, 3, 4, 0}},
        {"move below zero clamps", 1, 4, -3, 1, {4, 0, 1, 2, 3}},
        {"move from outside refused", 1, 5, 0, 0, {0, 1, 2, 3, 4}},
        {"delete outside refused", 2, 5, 0, 0, {0, 1, 2, 3, 4}},
        {"delete inside", 2, 1, 0, 1, {0, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrameList list;
        FillCells(list, 5);
        // Position 3, not a particular cell: after "delete inside" it points at cell 4 instead of
        // cell 3, so a caller who wants to keep the same cell current must set the index again.
        list.SetLastSelectIndex(3);
        int result = 0;
        if (c.op == 0) {
            auto frame = std::make_unique<TFrame>(&list);
            frame->Name = "99";
            result = list.InsertFrame(c.a, std::move(frame));
        } else if (c.op == 1) {
            result = list.MoveFrame(c.a, c.b) ? 1 : 0;
        } else {
            result = list.DelFrame(c.a) ? 1 : 0;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Order(list), c.order);
        EXPECT_EQ(list.LastSelectIndex(), 3); // the list never moves the current index
    }
    // A null frame is refused with -1 and leaves no empty slot behind, and reading past the end
    // gives null.
    TFrameList list;
    EXPECT_EQ(list.AddFrame(nullptr), -1);
    EXPECT_EQ(list.InsertFrame(0, nullptr), -1);
    EXPECT_EQ(list.GetItem(0), nullptr);
}

TEST(TrackModel, SelectionIsSinglePerListAndOtherLaneUntouched) {
    TTrackList music, voice;
    for (int i = 0; i < 3; ++i) {
        music.AddTrack(Track(music, 0, 1000, 0));
        voice.AddTrack(Track(voice, 0, 1000, 0));
    }
    // Selected before the music tracks, so that a selection reaching across lists would clear it
    // and show up below.
    voice.GetItem(0)->SetSelect(true);
    music.GetItem(0)->SetSelect(true);
    music.GetItem(2)->SetSelect(true);
    EXPECT_FALSE(music.GetItem(0)->Select());
    EXPECT_TRUE(music.GetItem(2)->Select());
    EXPECT_EQ(music.LastSelectIndex(), 2);
    EXPECT_TRUE(voice.GetItem(0)->Select());
    EXPECT_EQ(voice.LastSelectIndex(), 0);
}

TEST(TrackModel, DeletionSelectsTheNeighbour) {
    struct Case {
        // In the first two rows the selected track is not the deleted one, which shows that
        // deleting moves the selection even when the selected track survives.
        int count, selected, deleted, lastSelect, selectedTrackSilence;
    };
    // Silences name the tracks: track i has silence i.
    const std::vector<Case> cases = {
        {4, 0, 2, 2, 3},  // the former track 3 takes the place and the selection
        {4, 1, 3, 2, 2},  // deleting the last selects the new last
        {1, 0, 0, -1, -1} // the only track: nothing left to select
    };
    for (const Case &c : cases) {
        TTrackList list;
        int invalidations = 0;
        list.OnInvalidateComponent = [&](TTrackList *) { ++invalidations; };
        for (int i = 0; i < c.count; ++i)
            list.AddTrack(Track(list, 0, 1000, i));
        list.GetItem(c.selected)->SetSelect(true);
        // Starts the count again, so that the 1 expected below belongs to DelTrack alone.
        invalidations = 0;
        EXPECT_TRUE(list.DelTrack(c.deleted));
        EXPECT_EQ(invalidations, 1);
        EXPECT_EQ(list.LastSelectIndex(), c.lastSelect);
        if (c.lastSelect >= 0) {
            EXPECT_EQ(list.GetItem(c.lastSelect)->SilenceDuration, c.selectedTrackSilence);
            for (int i = 0; i < list.Count(); ++i)
                EXPECT_EQ(list.GetItem(i)->Select(), i == c.lastSelect);
        }
    }
    TTrackList list;
    EXPECT_FALSE(list.DelTrack(0));
}

TEST(TrackModel, ClearResetsParametersByLane) {
    struct Case {
        bool params, records;
        int volume, fades;
        bool fadersEnabled;
    };
    // The starting values 30, 500 and false differ from both sets of defaults, so a field that was
    // not reset shows. The first flag decides whether parameters are reset; the second then picks
    // fades of 1000 or 3000. The tracks go in all three rows.
    for (const Case &c : std::vector<Case>{{true, true, 80, 1000, true},
                                           {true, false, 80, 3000, true},
                                           {false, true, 30, 500, false}}) {
        TTrackList list;
        list.Volume = 30;
        list.FadersEnabled = false;
        list.FadersStart = list.FadersEnd = 500;
        list.AddTrack(Track(list, 0, 1000, 0));
        list.GetItem(0)->SetSelect(true);
        list.Clear(c.params, c.records);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.LastSelectIndex(), -1);
        EXPECT_EQ(list.Volume, c.volume);
        EXPECT_EQ(list.FadersStart, c.fades);
        EXPECT_EQ(list.FadersEnd, c.fades);
        EXPECT_EQ(list.FadersEnabled, c.fadersEnabled);
    }
}

TEST(TrackModel, AllTimeLengthAndAssign) {
    TTrackList list;
    EXPECT_EQ(list.GetAllTimeLength(true), 0);
    list.AddTrack(Track(list, 1000, 5000, 500));
    list.AddTrack(Track(list, 0, 2500, 0));
    // 500 of silence plus 4000 kept, then 0 plus 2500, makes 7000; passing false leaves out the
    // 500 before the first track.
    EXPECT_EQ(list.GetAllTimeLength(true), 7000);
    EXPECT_EQ(list.GetAllTimeLength(false), 6500);
    list.Volume = 55;
    list.GetItem(0)->FileName = "/music/a.mp3";
    TTrackList copy;
    // A track already in the target shows that Assign replaces the content: the count must be 2,
    // not 3.
    copy.AddTrack(Track(copy, 0, 1, 0));
    copy.Assign(&list);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Volume, 55);
    EXPECT_EQ(copy.GetItem(0)->FileName, "/music/a.mp3");
    // The copies must name their new list as parent, not the one they were copied from.
    EXPECT_EQ(copy.GetItem(0)->Parent(), &copy);
    EXPECT_EQ(copy.GetAllTimeLength(true), 7000);
}

TEST(TrackModel, MoveAndInsert) {
    TTrackList list;
    for (int i = 0; i < 3; ++i)
        list.AddTrack(Track(list, 0, 1000, i));
    list.GetItem(0)->SetSelect(true);
    EXPECT_TRUE(list.MoveTrack(0, 2));
    // The index follows the selected track from 0 to 2.
    EXPECT_EQ(list.LastSelectIndex(), 2);
    EXPECT_FALSE(list.MoveTrack(3, 0));
    // Insert positions are clamped: -4 becomes the front, and 99 on the then four tracks becomes
    // index 4, the end. Unlike InsertFrame, the result only tells success.
    EXPECT_TRUE(list.InsertTrack(-4, Track(list, 0, 1000, 9)));
    EXPECT_EQ(list.GetItem(0)->SilenceDuration, 9);
    EXPECT_TRUE(list.InsertTrack(99, Track(list, 0, 1000, 8)));
    EXPECT_EQ(list.GetItem(4)->SilenceDuration, 8);
    EXPECT_FALSE(list.InsertTrack(0, nullptr));
}

} // namespace
