#include "editor/wiring/MainStripOwner.h"

#include "editor/MainForm.h"
#include "editor/storyboard/CommandGuards.h"
#include "core/AppLog.h"

namespace {

// An event the strip reports and the window does not act on yet: the log shows it was reached.
void notBuiltYet(const char *event) { AppLog().LogW(std::string("not built yet: ") + event); }

} // namespace

void TMainStripOwner::OnSelectFrame(TFrame *) { Form.ActionsStoryBoard->TimeLineOnSelect(false); }

void TMainStripOwner::OnChangeFrame(TTimeLine &, int) {
    Form.ActionsMusic->PlayPauseMusic(true, true);
    {
        THistoryStep step(Form.ActionsProject.get());
        Form.ActionsStoryBoard->UpdateTimeFromTimeLine();
    }
    Form.ActionsMusic->UpdateComponents(true);
}

void TMainStripOwner::OnMoveFrames(TTimeLine &, int, bool Inside) {
    if (Inside)
        Form.ActionsStoryBoard->TimeLineOnMoving();
}

void TMainStripOwner::OnDblClickFrame(TTimeLine &, int) { notBuiltYet("OnDblClickFrame"); }

void TMainStripOwner::OnDblClickHintFrame(TTimeLine &) { notBuiltYet("OnDblClickHintFrame"); }

void TMainStripOwner::OnStarClick(TTimeLine &, int) { notBuiltYet("OnStarClick"); }

void TMainStripOwner::OnTextClick(TTimeLine &, int) { notBuiltYet("OnTextClick"); }

void TMainStripOwner::OnTracksDblClick(TTimeLine &) { notBuiltYet("OnTracksDblClick"); }

void TMainStripOwner::OnBeginChangeTime(TTimeLine &) {
    Form.ActionsStoryBoard->TimeLineMoveTimeBegin();
}

void TMainStripOwner::OnMoveChangeTime(TTimeLine &) { Form.ActionsStoryBoard->TimeLineMoveTime(); }

void TMainStripOwner::OnEndChangeTime(TTimeLine &) {
    Form.ActionsStoryBoard->TimeLineMoveTimeEnd();
}

const TBitmap32 *TMainStripOwner::OnGetTransitionBitmap32(int Group, int Index) {
    return Form.ActionsTransitions->TimeLineGetTransitionBitmap32(Group, Index);
}

QMenu *TMainStripOwner::PopupMenu(TTimeLine &) {
    notBuiltYet("PopupMenu");
    return nullptr;
}
