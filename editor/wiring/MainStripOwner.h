#pragma once
// The main window's side of the show strip: what a click, a drag or a double click on the strip
// does to the show.
//
// User-interface thread only.

#include "timeline/StripOwner.h"

class TMainForm;

class TMainStripOwner : public TStripOwner {
public:
    explicit TMainStripOwner(TMainForm &Form) : Form(Form) {}

    void OnSelectFrame(TFrame *Frame) override;
    void OnChangeFrame(TTimeLine &Strip, int Index) override;
    void OnMoveFrames(TTimeLine &Strip, int Index, bool Inside) override;
    void OnDblClickFrame(TTimeLine &Strip, int Index) override;
    void OnDblClickHintFrame(TTimeLine &Strip) override;
    void OnStarClick(TTimeLine &Strip, int Index) override;
    void OnTextClick(TTimeLine &Strip, int Index) override;
    void OnTracksDblClick(TTimeLine &Strip) override;
    void OnBeginChangeTime(TTimeLine &Strip) override;
    void OnMoveChangeTime(TTimeLine &Strip) override;
    void OnEndChangeTime(TTimeLine &Strip) override;
    const TBitmap32 *OnGetTransitionBitmap32(int Group, int Index) override;
    const TBitmap32 *OnGetCellPicture(const TFrame &Cell) override;
    void OnMouseDown(TTimeLine &Strip) override;
    QMenu *PopupMenu(TTimeLine &Strip) override;

private:
    TMainForm &Form;
};
