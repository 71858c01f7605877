#pragma once
// The music and voice track lists of a show: each track a file with its kept part and the silence
// before it, the list with its volume and fades. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TTrackList;

// One music or voice track.
class TMusicTrack {
public:
    explicit TMusicTrack(TTrackList *parent) : FParent(parent) {}

    bool Select() const { return FSelect; }
    // At most one selected track per list.
    void SetSelect(bool value);
    void Assign(const TMusicTrack *track);
    TTrackList *Parent() const { return FParent; }
    int64_t KeptLength() const { return CutEnd - CutBegin; }

    std::string FileName;
    int64_t Duration = 0;        // whole file, ms
    int64_t CutBegin = 0;        // start of the used part, ms
    int64_t CutEnd = 0;          // end of the used part, ms
    int64_t SilenceDuration = 0; // silence before the track, ms
    double PaintX = 0;           // place in the story-board music bar, pixels
    double PaintW = 0;
    bool IsFullShow = false; // the slides reach at least to the end of the track

private:
    TTrackList *FParent;
    bool FSelect = false;
};

class TTrackList {
public:
    ~TTrackList() { Clear(false, false); }

    int LastSelectIndex() const { return FLastSelectIndex; }
    void SetLastSelectIndex(int value);
    int Count() const { return static_cast<int>(FList.size()); }
    TMusicTrack *GetItem(int index) const;
    int IndexOf(const TMusicTrack *track) const;

    int AddTrack(std::unique_ptr<TMusicTrack> track);
    bool InsertTrack(int index, std::unique_ptr<TMusicTrack> track);
    // newIndex must lie inside the list.
    bool MoveTrack(int oldIndex, int newIndex);
    bool DelTrack(int index);
    bool DelTrack(TMusicTrack *track) { return DelTrack(IndexOf(track)); }
    void Clear(bool clearParams, bool clearParamsForRecords);
    void Assign(const TTrackList *trackList);
    int64_t GetAllTimeLength(bool withSilence) const;
    // Takes a track out without freeing it (for the drop rules).
    std::unique_ptr<TMusicTrack> TakeTrack(int index);

    uint8_t Volume = 80; // percent
    bool FadersEnabled = true;
    int FadersStart = 3000; // fade-in, ms
    int FadersEnd = 3000;   // fade-out, ms

    std::function<void(TTrackList *)> OnChangeSelectIndex;
    std::function<void(TTrackList *)> OnInvalidateComponent;

private:
    void Invalidate() {
        if (OnInvalidateComponent)
            OnInvalidateComponent(this);
    }

    std::vector<std::unique_ptr<TMusicTrack>> FList;
    int FLastSelectIndex = -1;
};
