#pragma once
// The main window's side of the whole-show undo as plain values, for the tests of the history and
// of the windows that record undo steps.

#include <vector>

#include "project/HistorySlideShow.h"

// The main window's time line, story board and player as plain values.
class FakeHistoryWindow : public THistoryWindow {
public:
    bool FirstSlideEmpty() const override { return firstEmpty; }
    void SetFirstSlideEmpty(bool Value) override { firstEmpty = Value; }
    int FrameIndex() const override { return frame; }
    void SetFrameIndex(int Value) override { frame = Value; }
    std::vector<bool> CellSelection() const override { return cells; }
    void SetCellSelection(const std::vector<bool> &Flags) override { cells = Flags; }
    int TrackIndex() const override { return track; }
    int RecordIndex() const override { return record; }
    void SelectTrack(int Index) override { track = Index; }
    void SelectRecord(int Index) override { record = Index; }
    int ScrollPosition() const override { return scrollPos; }
    int ScrollMaximum() const override { return scrollMax; }
    void SetScrollPosition(int Value) override { scrollPos = Value; }
    void SetPlayPosition(int Milliseconds, double) override { blockMs = Milliseconds; }
    void SyncCellsWithShow() override { ++syncs; }
    void RefreshAfterRestore() override { ++refreshes; }
    void HistoryChanged() override { ++historyChanges; }

    bool firstEmpty = false;
    int frame = -1;
    std::vector<bool> cells;
    int track = -1, record = -1;
    int scrollPos = 0, scrollMax = 100;
    int blockMs = 0;
    int syncs = 0, refreshes = 0, historyChanges = 0;
};
