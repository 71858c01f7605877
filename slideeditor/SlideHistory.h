#pragma once
// The slide editor's undo history of the one slide it edits: each record is the slide as XML
// text plus the editor's mode, selection, tab and bar position; undo and redo read a record back
// into the live slide with RestoreSlideFromXML, which keeps layers whose sources did not change,
// so a simple move reloads no picture. The transition and the preview are never restored here.
//
// Threads: user-interface thread only. Snapshots and restores hold the show lock (re-entrant).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSlide;
class TSlideContainer;

enum TEditorMode { emLayers, emCamera, emSnow };

// What the history needs of the editor window; calls up go through it.
class THistoryEditor {
public:
    virtual ~THistoryEditor() = default;
    virtual int64_t HistoryTimePos() const = 0;
    virtual int HistoryPageIndex() const = 0;
    // Background, sounds and key-frame controls, the strip and the panels follow the slide.
    // Runs under the show lock.
    virtual void ReloadAfterRestore() = 0;
    // The editor's mode switches, recording nothing. Run under the show lock.
    virtual void SetCameraMode(bool On) = 0;
    virtual void SetSnowMode(bool On) = 0;
    // After the lock: pages reloaded, one render tick, the bar at TimePos, tab PageIndex.
    virtual void FinishRestore(int TimePos, int PageIndex) = 0;
};

class THistoryRecord {
public:
    // Nothing without a slide or an editor.
    void FillFromSlide(int GpuNum, TSlide *Slide, THistoryEditor *Form);
    // Reads the record into Slide of Show; nothing without a slide or an editor. A record that
    // does not parse changes nothing.
    void PasteToSlide(TSlideContainer *Show, TSlide *Slide, THistoryEditor *Form) const;

    int TimePos = 0;
    TEditorMode EditorMode = emLayers;
    int SelectionID = -1;
    int PageControlIndex = 0;
    std::string XMLData;
};

class THistoryManager {
public:
    explicit THistoryManager(int GpuNum);

    void Clear();
    // The slide, its show and the editor; Clear forgets them.
    void Bind(TSlideContainer *Show, TSlide *Slide, THistoryEditor *Form);

    void AddRecord();
    void AddRecord(std::unique_ptr<THistoryRecord> Record);
    void Undo();
    void Redo();
    bool GetUndoActive() const { return !List.empty() && HistoryIndex > 0; }
    bool GetRedoActive() const { return !List.empty() && HistoryIndex < int(List.size()) - 1; }
    void Lock() { ++LockCounter; }
    void Unlock() { LockCounter = LockCounter > 0 ? LockCounter - 1 : 0; }
    bool IsLocked() const { return LockCounter > 0; }
    // nullptr outside the list.
    const THistoryRecord *GetRecord(int Index) const;
    int Count() const { return int(List.size()); }
    int Index() const { return HistoryIndex; }

    const int GpuNum;

private:
    void paste(int Index);

    std::vector<std::unique_ptr<THistoryRecord>> List; // oldest first
    int HistoryIndex = -1;
    bool LastRedoFound = false;
    int LockCounter = 0;
    TSlideContainer *FShow = nullptr;
    TSlide *FSlide = nullptr;
    THistoryEditor *FOwnerForm = nullptr;
};
