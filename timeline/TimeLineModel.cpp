/*
 * Carries out the selection and ordering of the strip's cells. Selecting a cell reports its
 * current index to the parent list, which stores it and fires its own event before the cell's
 * OnSelect runs. The list owns its cells through unique_ptr, so a deleted cell's pointer is dead
 * at once, while a moved cell keeps its address.
 */
#include "TimeLineModel.h"

#include <algorithm>

// --- TFrame

void TFrame::SetSelect(bool value) {
    // Compared before the write, so OnSelect fires only when an unselected cell becomes selected,
    // while the list's event fires on each selecting call.
    const bool changed = FSelect != value;
    FSelect = value;
    FSelectEffect = false;
    if (value && FParent != nullptr)
        FParent->SetLastSelectIndex(FParent->IndexOf(this));
    if (OnSelect && FSelect && changed)
        OnSelect(this);
}

void TFrame::SetSelectEffect(bool value) {
    const bool changed = FSelectEffect != value;
    FSelect = value;
    FSelectEffect = value;
    // Unlike SetSelect, this hands the index to the list on clearing too.
    if (FParent != nullptr)
        FParent->SetLastSelectIndex(FParent->IndexOf(this));
    if (OnSelect && FSelect && changed)
        OnSelect(this);
}

// --- TFrameList

void TFrameList::SetLastSelectIndex(int value) {
    FLastSelectIndex = value;
    if (OnChangeSelectIndex)
        OnChangeSelectIndex(this);
}

TFrame *TFrameList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return FList[index].get();
}

int TFrameList::AddEmptyFrame() { return AddFrame(std::make_unique<TFrame>(this)); }

int TFrameList::AddFrame(std::unique_ptr<TFrame> frame) {
    if (!frame)
        return -1;
    FList.push_back(std::move(frame));
    return Count() - 1;
}

int TFrameList::InsertEmptyFrame(int index) {
    return InsertFrame(index, std::make_unique<TFrame>(this));
}

int TFrameList::InsertFrame(int index, std::unique_ptr<TFrame> frame) {
    if (!frame)
        return -1;
    if (index >= Count())
        return AddFrame(std::move(frame));
    index = std::max(0, index);
    FList.insert(FList.begin() + index, std::move(frame));
    return index;
}

bool TFrameList::DelFrame(int index) {
    if (index < 0 || index >= Count())
        return false;
    FList.erase(FList.begin() + index);
    return true;
}

bool TFrameList::MoveFrame(int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= Count() || oldIndex == newIndex)
        return false;
    // newIndex is the place after the move: 1 to 3 in A B C D gives A C D B.
    newIndex = std::clamp(newIndex, 0, Count() - 1);
    auto frame = std::move(FList[oldIndex]);
    FList.erase(FList.begin() + oldIndex);
    FList.insert(FList.begin() + newIndex, std::move(frame));
    return true;
}

int TFrameList::IndexOf(const TFrame *frame) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[i].get() == frame)
            return i;
    return -1;
}

