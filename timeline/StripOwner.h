#pragma once
// What the show strip reports to the window that owns it: the cell and play-head events, the
// transition pictures its cells draw and the pop-up over the cells. The strip takes its owner when
// it is made, so an owner that forgets an event does not compile.
// User-interface thread only.

class QMenu;
class TBitmap32;
class TFrame;
class TTimeLine;

class TStripOwner {
public:
    virtual ~TStripOwner() = default;

    // A cell became selected (a click, a key, a selection the program made).
    virtual void OnSelectFrame(TFrame *Frame) = 0;
    // The inline editor or a joint drag changed the length of cell Index or of its transition.
    virtual void OnChangeFrame(TTimeLine &Strip, int Index) = 0;
    // Cell Index was dragged: dropped inside the strip (and moved there) or outside it.
    virtual void OnMoveFrames(TTimeLine &Strip, int Index, bool Inside) = 0;
    // A double click on cell Index or its transition.
    virtual void OnDblClickFrame(TTimeLine &Strip, int Index) = 0;
    // A double click on the "drop photos here" cell.
    virtual void OnDblClickHintFrame(TTimeLine &Strip) = 0;
    // The star and text buttons of cell Index, on release.
    virtual void OnStarClick(TTimeLine &Strip, int Index) = 0;
    virtual void OnTextClick(TTimeLine &Strip, int Index) = 0;
    // A double click on a track of the story board's music bar.
    virtual void OnTracksDblClick(TTimeLine &Strip) = 0;
    // The play-head of the time line: pressed, dragged, released.
    virtual void OnBeginChangeTime(TTimeLine &Strip) = 0;
    virtual void OnMoveChangeTime(TTimeLine &Strip) = 0;
    virtual void OnEndChangeTime(TTimeLine &Strip) = 0;
    // The picture of transition Index of Group on the cells; nullptr draws none.
    virtual const TBitmap32 *OnGetTransitionBitmap32(int Group, int Index) = 0;
    // The picture of Cell when its slide keeps none; nullptr draws none yet (the owner repaints
    // the strip when it comes). Valid while the cell is drawn.
    virtual const TBitmap32 *OnGetCellPicture(const TFrame &Cell) = 0;
    // A mouse button went down on the strip, after the strip took the click (a cell, a track or
    // nothing became selected).
    virtual void OnMouseDown(TTimeLine &Strip) = 0;
    // The pop-up over the cells and transitions; nullptr opens none.
    virtual QMenu *PopupMenu(TTimeLine &Strip) = 0;
};
