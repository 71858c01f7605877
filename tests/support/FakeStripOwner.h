#pragma once
// A stand-in owner of the show strip for tests that build a strip without the main window: it
// records what the strip reported and answers with the pictures and pop-up a test gives it.

#include "timeline/StripOwner.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TFakeStripOwner : public TStripOwner {
public:
    int Selects = 0;
    std::vector<int> Changed, DblClicked, Stars, Texts;
    std::vector<std::pair<int, bool>> Moves; // index, dropped inside
    int HintDblClicks = 0, TracksDblClicks = 0, MouseDowns = 0;
    std::vector<std::string> TimeEvents; // "begin", "move", "end"
    // The transition pictures of the cells; empty draws none.
    std::function<const TBitmap32 *(int Group, int Index)> TransitionPicture;
    QMenu *Popup = nullptr;
    // The pictures of cells whose slide keeps none; empty draws none.
    std::function<const TBitmap32 *(const TFrame &Cell)> CellPicture;

    void OnSelectFrame(TFrame *) override { ++Selects; }
    void OnChangeFrame(TTimeLine &, int Index) override { Changed.push_back(Index); }
    void OnMoveFrames(TTimeLine &, int Index, bool Inside) override {
        Moves.push_back({Index, Inside});
    }
    void OnDblClickFrame(TTimeLine &, int Index) override { DblClicked.push_back(Index); }
    void OnDblClickHintFrame(TTimeLine &) override { ++HintDblClicks; }
    void OnStarClick(TTimeLine &, int Index) override { Stars.push_back(Index); }
    void OnTextClick(TTimeLine &, int Index) override { Texts.push_back(Index); }
    void OnTracksDblClick(TTimeLine &) override { ++TracksDblClicks; }
    void OnBeginChangeTime(TTimeLine &) override { TimeEvents.push_back("begin"); }
    void OnMoveChangeTime(TTimeLine &) override { TimeEvents.push_back("move"); }
    void OnEndChangeTime(TTimeLine &) override { TimeEvents.push_back("end"); }
    const TBitmap32 *OnGetTransitionBitmap32(int Group, int Index) override {
        return TransitionPicture ? TransitionPicture(Group, Index) : nullptr;
    }
    const TBitmap32 *OnGetCellPicture(const TFrame &Cell) override {
        return CellPicture ? CellPicture(Cell) : nullptr;
    }
    void OnMouseDown(TTimeLine &) override { ++MouseDowns; }
    QMenu *PopupMenu(TTimeLine &) override { return Popup; }
};
