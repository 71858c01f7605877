/*
 * Events of the strip become calls on the form's controllers. A selection or a mouse press
 * refreshes the pages' buttons and requests a player tick, a changed length is recorded as a
 * history step, and a time drag reaches the story board as begin, move and end. Pictures go the
 * other way, returned to the strip as pointers. Only the cell picture query tests whether the
 * form's members exist; the other handlers need them in place.
 */
#include "editor/wiring/MainStripOwner.h"

#include "editor/MainForm.h"
#include "editor/storyboard/CellPictures.h"
#include "editor/storyboard/CommandGuards.h"
#include "timeline/TimeLine.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTabWidget>

namespace {

// The slide editor for a slide cell; the transitions page for a transition.
void editCell(TMainForm &Form, TTimeLine &Strip, bool AudioPage) {
    // The choice rests on the strip's current state, not on the index its handlers receive: -1
    // means a slide cell, and any other value, 0 included, opens the transitions tab.
    if (Strip.EffectIndex() == -1)
        Form.PanelPlayerDblClick(AudioPage);
    else
        Form.PageControl->setCurrentIndex(TMainForm::TransitionsTab);
}

} // namespace

void TMainStripOwner::OnSelectFrame(TFrame *) {
    Form.ActionsBrowser->UpdateButtons();
    Form.ActionsEffects->UpdateButtons();
    Form.ActionsStoryBoard->TimeLineOnSelect(false);
    Form.ActionsTransitions->UpdateButtons();
    // The status line and the player follow the selection.
    Form.ActionsOpenGL->RequestTick();
}

void TMainStripOwner::OnChangeFrame(TTimeLine &, int) {
    Form.ActionsMusic->PlayPauseMusic(true, true);
    {
        // The braces end the step right after UpdateTime, so the new length falls inside it and
        // the music page's refresh below falls outside.
        THistoryStep step(Form.ActionsProject.get());
        Form.ActionsStoryBoard->UpdateTime(TLengthSource::Strip);
    }
    Form.ActionsMusic->UpdateComponents(true);
}

void TMainStripOwner::OnMoveFrames(TTimeLine &, int, bool Inside) {
    // A move still inside the strip returns here, before the pointer's place is looked at, so it
    // cannot delete slides.
    if (Inside) {
        Form.ActionsStoryBoard->TimeLineOnMoving();
        return;
    }
    // Slides dragged onto the page control are deleted.
    const QPoint pages = Form.PageControl->mapFromGlobal(QCursor::pos());
    // The pointer was mapped into the page control's own coordinates because rect() starts at 0,
    // 0. For a control 300 wide and 400 high, (50, 60) deletes the selection and (-10, 60) does
    // not.
    if (Form.PageControl->rect().contains(pages))
        Form.ActionsStoryBoard->DeleteSelected(false);
}

void TMainStripOwner::OnDblClickFrame(TTimeLine &Strip, int) { editCell(Form, Strip, false); }

void TMainStripOwner::OnDblClickHintFrame(TTimeLine &) { Form.Action("ItemAddPhotos1")->trigger(); }

void TMainStripOwner::OnStarClick(TTimeLine &Strip, int) { editCell(Form, Strip, false); }

// The audio flag matters for a slide cell only; on a transition this does the same as a star
// click.
void TMainStripOwner::OnTextClick(TTimeLine &Strip, int) { editCell(Form, Strip, true); }

void TMainStripOwner::OnTracksDblClick(TTimeLine &) {
    Form.PageControl->setCurrentIndex(TMainForm::MusicTab);
}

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

const TBitmap32 *TMainStripOwner::OnGetCellPicture(const TFrame &Cell) {
    if (!Cell.DataPointer || !Form.CellPictures || !Form.TimeLine)
        return nullptr;
    // The height is fixed and the width follows the strip's aspect ratio, so a change of ratio
    // asks for pictures of another width.
    return Form.CellPictures->Picture(
        Cell.DataPointer, CellSourceOf(*Cell.DataPointer),
        CellPictureWidth(Form.TimeLine->StoryBoardRatioX(), Form.TimeLine->StoryBoardRatioY()),
        CellPictureHeight);
}

void TMainStripOwner::OnMouseDown(TTimeLine &Strip) {
    // A track picked on the strip is the one the music page and its pop-up act on.
    Form.ActionsBrowser->UpdateButtons();
    Form.ActionsEffects->UpdateButtons();
    Form.ActionsMusic->UpdateComponents(true);
    Form.ActionsTransitions->UpdateButtons();
    // The picture over the player is hidden only when the strip has a selection; a press that
    // leaves nothing selected keeps it.
    if (Strip.IsSelect() > 0 && Form.Image32Preview->isVisible())
        Form.ActionsBrowser->HideImagePreview();
    // A click beside the cells deselects them without a selection event.
    Form.ActionsOpenGL->RequestTick();
}

QMenu *TMainStripOwner::PopupMenu(TTimeLine &) { return Form.PopupStrip; }
