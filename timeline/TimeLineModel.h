#pragma once
// The show strip's own model: one cell per slide (TFrame in a TFrameList) and the music and
// voice lanes (TMusicTrack in a TTrackList), with their selection rules; besides, the drag
// kinds and the drawing block interface the control's two modes implement. Cell lengths are
// whole milliseconds (int), track positions 64-bit milliseconds. User-interface thread only.

#include <Qt>

#include "project/TrackList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBitmap32;
class TSlide;
class TFrameList;

enum TMovingMode {
    mmNone,
    mmFrameFromComponent, // cells dragged inside the strip
    mmFrame,              // pictures or files dragged in from outside, to become slides
    mmEffect,             // a transition dropped on a transition slot
    mmFrameWithBorder,    // an effect dropped on a cell, which is outlined
    mmTrack,              // a track dragged along its lane
};

// Keys and clicks that came with a mouse event.
enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssDouble = 8 };
using TShiftState = unsigned;

// One drawing mode of the control: it paints the blocks area and takes the mouse there.
class TCustomBlock {
public:
    virtual ~TCustomBlock() = default;
    virtual void Paint(TBitmap32 &buffer) = 0;
    virtual void Resize() = 0;
    virtual int GetHeigth() = 0;
    virtual int GetWidth() = 0; // the control's scroll range
    virtual bool HitTest(int x, int y) = 0;
    virtual void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void MouseMove(TShiftState shift, int x, int y) = 0;
    virtual void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y) = 0;
};

// One story-board cell, standing for one slide.
class TFrame {
public:
    explicit TFrame(TFrameList *parent) : FParent(parent) {}

    bool Select() const { return FSelect; }
    void SetSelect(bool value);
    bool SelectEffect() const { return FSelectEffect; }
    // Selects the cell too; as in the original, the flag is stored in both fields.
    void SetSelectEffect(bool value);
    // Used by the blocks to flip the flag without any event.
    void SetSelectRaw(bool value) { FSelect = value; }

    int Duration() const { return FDuration; }
    void SetDuration(int value) { FDuration = value; }
    int EffectDuration() const { return FEffectDuration; }
    void SetEffectDuration(int value) { FEffectDuration = value; }
    int EffectGroup() const { return FEffectGroup; }
    void SetEffectGroup(int value) { FEffectGroup = value; }
    int EffectIndex() const { return FEffectIndex; }
    void SetEffectIndex(int value) { FEffectIndex = value; }

    // The slide's preview, owned by the slide; nothing when the slide has none.
    const TBitmap32 *PreviewData = nullptr;
    const TBitmap32 *PreviewBitmap32() const { return PreviewData; }

    bool StarEnabled = false;      // edit button drawn switched on
    bool TextEnabled = false;      // sound button drawn switched on
    bool EffectIconShow = false;   // the transition slot shows the sound icon
    std::string Name;              // free text of the owner
    std::string DataString;        // free text of the owner
    TSlide *DataPointer = nullptr; // the slide the cell stands for, not owned

    std::function<void(TFrame *)> OnSelect;
    TFrameList *Parent() const { return FParent; }

private:
    TFrameList *FParent;
    int FDuration = 4000;
    int FEffectDuration = 2000;
    int FEffectGroup = -1;
    int FEffectIndex = -1;
    bool FSelect = false;
    bool FSelectEffect = false;
};

class TFrameList {
public:
    int LastSelectIndex() const { return FLastSelectIndex; }
    void SetLastSelectIndex(int value);
    int Count() const { return static_cast<int>(FList.size()); }
    TFrame *GetItem(int index) const;

    int AddEmptyFrame();
    int AddFrame(std::unique_ptr<TFrame> frame);
    int InsertEmptyFrame(int index);
    int InsertFrame(int index, std::unique_ptr<TFrame> frame);
    bool DelFrame(int index);
    bool DelFrame(TFrame *frame) { return DelFrame(IndexOf(frame)); }
    bool MoveFrame(int oldIndex, int newIndex);
    int IndexOf(const TFrame *frame) const;
    void Clear() { FList.clear(); }

    std::function<void(TFrameList *)> OnChangeSelectIndex;

private:
    std::vector<std::unique_ptr<TFrame>> FList;
    int FLastSelectIndex = -1;
};

