#pragma once
// The owner of a strip that a benchmark builds without the main window: it hears every event
// and does nothing with it, so the benchmark measures the strip alone.

#include "timeline/StripOwner.h"

class TBenchStripOwner : public TStripOwner {
public:
    void OnSelectFrame(TFrame *) override {}
    void OnChangeFrame(TTimeLine &, int) override {}
    void OnMoveFrames(TTimeLine &, int, bool) override {}
    void OnDblClickFrame(TTimeLine &, int) override {}
    void OnDblClickHintFrame(TTimeLine &) override {}
    void OnStarClick(TTimeLine &, int) override {}
    void OnTextClick(TTimeLine &, int) override {}
    void OnTracksDblClick(TTimeLine &) override {}
    void OnBeginChangeTime(TTimeLine &) override {}
    void OnMoveChangeTime(TTimeLine &) override {}
    void OnEndChangeTime(TTimeLine &) override {}
    const TBitmap32 *OnGetTransitionBitmap32(int, int) override { return nullptr; }
    const TBitmap32 *OnGetCellPicture(const TFrame &) override { return nullptr; }
    void OnMouseDown(TTimeLine &) override {}
    QMenu *PopupMenu(TTimeLine &) override { return nullptr; }
};
