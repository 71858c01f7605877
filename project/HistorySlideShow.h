#pragma once
// Undo and redo over the whole show: each record is a snapshot of the show (or only of its music
// and voice tracks) in the project format, kept in memory, plus the time line's state around it.
// Restoring reuses every slide whose XML did not change, so its GPU resources and story-board
// cell survive. At most ten records are kept; a lock counter makes one command one step.
//
// Threads: user-interface thread only. Snapshots and restores hold the show lock (re-entrant).

#include <QByteArray>

#include <memory>
#include <vector>

class TSlideContainer;
class TSlideShowSettings;
class TTrackList;

enum THistorySlideShowRecordType { thssrtStandard = 0, hssrtOnlyTracks = 1 };

// What a snapshot holds besides the slides: the project's settings and its two track lists.
// The show must be the global SlideContainer, whose writer the snapshot uses.
struct THistoryDocument {
    TSlideContainer *Show = nullptr;
    TSlideShowSettings *Settings = nullptr;
    TTrackList *MusicTracks = nullptr;
    TTrackList *VoiceTracks = nullptr;
};

// The main window's side of a record: the time line, story board and player it fills from and
// gives back. Records are filled and applied only with one.
class THistoryWindow {
public:
    virtual ~THistoryWindow() = default;
    virtual bool FirstSlideEmpty() const = 0;
    virtual void SetFirstSlideEmpty(bool Value) = 0;
    virtual int FrameIndex() const = 0;
    virtual void SetFrameIndex(int Value) = 0;
    // The select flag of every story-board cell, in order.
    virtual std::vector<bool> CellSelection() const = 0;
    // Sets the cells' flags without running selection handlers; without cells, deselects all
    // and clears the browser's preview.
    virtual void SetCellSelection(const std::vector<bool> &Flags) = 0;
    virtual int TrackIndex() const = 0;
    virtual int RecordIndex() const = 0;
    virtual void SelectTrack(int Index) = 0;
    virtual void SelectRecord(int Index) = 0;
    virtual int ScrollPosition() const = 0;
    virtual int ScrollMaximum() const = 0;
    virtual void SetScrollPosition(int Value) = 0;
    // The time line block at Milliseconds and the position bar at Seconds of the show.
    virtual void SetPlayPosition(int Milliseconds, double Seconds) = 0;
    // Story-board cells follow the restored slides (history mode).
    virtual void SyncCellsWithShow() = 0;
    // Renderer rebuild, used files, time line, buttons, player panel, proportions, music lists,
    // and the cell pictures of the slides marked modified by the restore.
    virtual void RefreshAfterRestore() = 0;
    // The steps changed (one added, undone, redone, or all cleared): the undo and redo buttons
    // follow here rather than by asking the manager over and over.
    virtual void HistoryChanged() = 0;
};

// The stored scroll position on a scroll bar whose maximum may have changed since.
int ScaledScrollPosition(int StoredPosition, int StoredMaximum, int CurrentMaximum);
// The position bar's value at Seconds of a show Length seconds long, the fraction cut off.
int64_t PositionBarValue(int64_t Minimum, int64_t Maximum, double Seconds, double Length);

class THistorySlideShowRecord {
public:
    void FillFromSlideShow(const THistoryDocument &Document, THistoryWindow *Window);
    // Restores the snapshot; SlidesFrom (a later whole-show record) gives the slides of a
    // tracks-only record.
    void PasteToSlideShow(const THistoryDocument &Document, THistoryWindow *Window,
                          const THistorySlideShowRecord *SlidesFrom = nullptr) const;

    THistorySlideShowRecordType RecordType = thssrtStandard;
    // A document container packed by qCompress; empty when the snapshot could not be written.
    QByteArray XMLData;
    bool FirstSlideEmpty = false;
    int FrameIndex = 0;
    double TimePosition = 0;
    std::vector<bool> SelectSlides;
    int TrackSelIndex = -1;
    int RecordsSelIndex = -1;
    int TimeLineScrollPos = 0;
    int TimeLineScrollMax = 0;
};

class THistorySlideShowManager {
public:
    static constexpr int kMaxRecords = 10;

    THistorySlideShowManager(const THistoryDocument &Document, THistoryWindow *Window);

    void Clear();
    void Lock() { ++LockCounter; }
    void Unlock() { LockCounter = LockCounter > 0 ? LockCounter - 1 : 0; }
    bool IsLocked() const { return LockCounter > 0; }

    void AddRecord(THistorySlideShowRecordType RecordType);
    // A record of the present state for the caller, or nullptr while locked.
    std::unique_ptr<THistorySlideShowRecord> CreateRecord(THistorySlideShowRecordType RecordType);
    // Commits a record made by CreateRecord; while locked it stays the caller's (returned).
    std::unique_ptr<THistorySlideShowRecord>
    AddRecord(std::unique_ptr<THistorySlideShowRecord> HistoryRecord);
    void Undo();
    void Redo();

    bool UndoActive() const { return !List.empty() && HistoryIndex >= 1; }
    bool RedoActive() const { return !List.empty() && HistoryIndex < int(List.size()) - 1; }
    int Count() const { return int(List.size()); }
    int Index() const { return HistoryIndex; }
    const THistorySlideShowRecord *Record(int Index) const { return List.at(size_t(Index)).get(); }
    void SetWindow(THistoryWindow *Window) { FOwnerForm = Window; }

private:
    void changed();
    void dropRedoPart();
    void append(std::unique_ptr<THistorySlideShowRecord> Record);
    void restore(int Index);

    std::vector<std::unique_ptr<THistorySlideShowRecord>> List; // oldest first
    THistoryDocument FSlideShow;
    THistoryWindow *FOwnerForm = nullptr;
    int LockCounter = 0;
    int HistoryIndex = -1;
    bool LastRedoFound = false;
};
