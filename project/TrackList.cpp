/*
 * Keeps an ordered list of tracks with at most one selected, and tells its listeners about changes
 * through two callbacks. The list owns its tracks, and a track points back to its list with a
 * plain pointer. Selection is held twice, as a flag in the track and as an index in the list, and
 * TMusicTrack::SetSelect updates both. Adding, inserting, deleting and clearing ask for a repaint;
 * MoveTrack and TakeTrack do not.
 */
#include "project/TrackList.h"

#include <algorithm>

// --- TMusicTrack

void TMusicTrack::SetSelect(bool value) {
    if (value != FSelect) {
        if (FParent != nullptr) {
            FParent->SetLastSelectIndex(-1);
            // The nested calls pass false, so they do not loop again. This track's own flag is
            // still false here, so the call on itself changes nothing.
            if (value)
                for (int i = 0; i < FParent->Count(); ++i)
                    FParent->GetItem(i)->SetSelect(false);
        }
        FSelect = value;
    }
    // Runs even when the flag did not change, so selecting a selected track again restores the
    // list's index. DelTrack relies on this after it has reset the index.
    if (FSelect && FParent != nullptr)
        FParent->SetLastSelectIndex(FParent->IndexOf(this));
}

void TMusicTrack::Assign(const TMusicTrack *track) {
    if (track == nullptr)
        return;
    FileName = track->FileName;
    Duration = track->Duration;
    CutBegin = track->CutBegin;
    CutEnd = track->CutEnd;
    SilenceDuration = track->SilenceDuration;
    PaintX = track->PaintX;
    PaintW = track->PaintW;
    // Goes through SetSelect so that the other tracks of this track's own list are deselected. The
    // parent is not copied.
    SetSelect(track->Select());
    IsFullShow = track->IsFullShow;
}

// --- TTrackList

void TTrackList::SetLastSelectIndex(int value) {
    FLastSelectIndex = value;
    if (OnChangeSelectIndex)
        OnChangeSelectIndex(this);
}

TMusicTrack *TTrackList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FList[index].get();
}

int TTrackList::IndexOf(const TMusicTrack *track) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[i].get() == track)
            return i;
    return -1;
}

// The track's parent is not set here, so it must have been constructed with this list. Returns the
// new index, or -1 for null.
int TTrackList::AddTrack(std::unique_ptr<TMusicTrack> track) {
    if (!track)
        return -1;
    FList.push_back(std::move(track));
    Invalidate();
    return Count() - 1;
}

bool TTrackList::InsertTrack(int index, std::unique_ptr<TMusicTrack> track) {
    if (!track)
        return false;
    // With three tracks, -5 inserts at the front and 7 appends at index 3.
    index = std::max(0, index);
    if (index >= Count())
        return AddTrack(std::move(track)) >= 0;
    FList.insert(FList.begin() + index, std::move(track));
    Invalidate();
    return true;
}

bool TTrackList::MoveTrack(int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= Count() || newIndex < 0 || newIndex >= Count())
        return false;
    auto track = std::move(FList[oldIndex]);
    FList.erase(FList.begin() + oldIndex);
    // newIndex is the place after the removal: moving 0 to 2 in A B C leaves B C, and inserting at
    // 2 gives B C A.
    FList.insert(FList.begin() + newIndex, std::move(track));
    if (FList[newIndex]->Select())
        SetLastSelectIndex(newIndex);
    return true;
}

bool TTrackList::DelTrack(int index) {
    if (index < 0 || index >= Count())
        return false;
    FList.erase(FList.begin() + index);
    SetLastSelectIndex(-1);
    Invalidate();
    // Selects the track that moved into the gap, or the new last one: deleting index 2 of three
    // selects min(2, 1) = 1.
    if (Count() > 0)
        FList[std::min(index, Count() - 1)]->SetSelect(true);
    return true;
}

// The caller becomes the owner, but Parent() of the track still names this list.
std::unique_ptr<TMusicTrack> TTrackList::TakeTrack(int index) {
    if (index < 0 || index >= Count())
        return nullptr;
    auto track = std::move(FList[index]);
    FList.erase(FList.begin() + index);
    return track;
}

// The tracks are freed before the callbacks run, so a handler finds an empty list. The destructor
// calls this too, so callbacks still set then fire during destruction.
void TTrackList::Clear(bool clearParams, bool clearParamsForRecords) {
    FList.clear();
    FLastSelectIndex = -1;
    if (OnChangeSelectIndex)
        OnChangeSelectIndex(this);
    Invalidate();
    if (!clearParams)
        return;
    Volume = 80;
    FadersEnabled = true;
    FadersStart = FadersEnd = clearParamsForRecords ? 1000 : 3000;
}

// A null source leaves an empty list with the default volume and fades.
void TTrackList::Assign(const TTrackList *trackList) {
    Clear(true, false);
    if (trackList == nullptr)
        return;
    Volume = trackList->Volume;
    FadersEnabled = trackList->FadersEnabled;
    FadersStart = trackList->FadersStart;
    FadersEnd = trackList->FadersEnd;
    for (int i = 0; i < trackList->Count(); ++i) {
        auto track = std::make_unique<TMusicTrack>(this);
        track->Assign(trackList->GetItem(i));
        AddTrack(std::move(track));
    }
}

// Tracks cut to 0..60000 and 10000..40000 with 2000 ms of silence each give 90000 without silence
// and 94000 with it.
int64_t TTrackList::GetAllTimeLength(bool withSilence) const {
    int64_t sum = 0;
    for (const auto &track : FList)
        sum += track->KeptLength() + (withSilence ? track->SilenceDuration : 0);
    return sum;
}
