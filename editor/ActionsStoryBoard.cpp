#include "editor/ActionsStoryBoard.h"

#include <QAbstractButton>
#include <QLabel>

#include "editor/EditorRules.h"
#include "engine/show/SlideContainer.h"
#include "services/controls/PositionControls.h"
#include "timeline/StoryBoardBlock.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"

std::map<std::string, TMenuItemState> MenuItemStates(const TMenuFacts &f) {
    const bool P = f.P, sel = f.S > 0 && P;
    const bool toBegin = f.S > 1 || (f.S == 1 && f.F > 0 && P);
    const bool toEnd = f.S > 1 || (f.S == 1 && f.F < f.N - 1 && P);
    const bool slideVisible = P && f.E == -1, transitionVisible = P && f.E != -1;
    std::map<std::string, TMenuItemState> m;
    auto set = [&m](const char *name, bool enabled, bool visible = true) {
        m[name] = {enabled, visible};
    };
    set("ItemMoveSlides1", toBegin);
    set("ItemMoveSlides2", toEnd);
    set("ItemMoveSlides3", P && toBegin, slideVisible);
    set("ItemMoveSlides4", P && toEnd, slideVisible);
    set("ItemTimeLength1", sel);
    set("ItemTimeLength2", sel, slideVisible);
    set("ItemTransitionLength1", sel);
    set("ItemTransitionLength2", sel, transitionVisible);
    set("ItemSlideTimeVideo1", f.VideoInSelection);
    set("ItemSlideTimeVideo2", f.VideoInSelection);
    set("ItemMusicVolume1", sel);
    set("ItemMusicVolume2", sel, slideVisible);
    set("ItemClearAnimation", f.S > 0);
    set("ItemEditSlide1", f.F != -1 && sel);
    set("ItemEditSlide2", f.F != -1 && sel, slideVisible);
    for (const char *name : {"ItemSaveProject", "ItemSaveProjectAs", "ItemSaveAsTemplate",
                             "ItemSaveAsShowTemplate", "ItemExportProject"})
        set(name, P);
    set("ItemCreateVideo", P && f.SaveButtonsEnabled[0]);
    set("ItemCreateDvd", P && f.SaveButtonsEnabled[1]);
    set("ItemCreateWeb", P && f.SaveButtonsEnabled[2]);
    set("ItemFullscreen1", f.N > 0 && P);
    set("ItemFullscreen2", f.N > 0 && P);
    set("ItemFullscreen3", f.N > 0 && f.F != -1 && sel, slideVisible);
    for (const char *name :
         {"ItemFitAll", "ItemStretchAll", "ItemFitAllPlacement", "ItemStretchAllPlacement"})
        set(name, f.N > 0 && P);
    set("ItemFit1", sel);
    set("ItemStretch1", sel);
    set("ItemFit2", sel, slideVisible);
    set("ItemStretch2", sel, slideVisible);
    set("ItemRandomMove1", f.N > 1);
    set("ItemRandomMove2", f.N > 1, slideVisible);
    set("ItemEditMenu2", true, slideVisible);
    set("ItemClearTransition", sel, transitionVisible);
    set("ItemDissolveTransition", sel, transitionVisible);
    set("ItemAnimationMode", sel, transitionVisible);
    for (const char *name : {"ItemSettings1", "ItemSettings2", "ItemProjectMusic", "ItemAddPhotos1",
                             "ItemAddVideo1", "ItemInsertEmpty1"})
        set(name, P);
    return m;
}

void TActionsStoryBoard::UpdateRatio() {
    if (!SlideContainer || !TimeLine)
        return;
    const TCellRatio ratio = StoryBoardRatio(SlideContainer->GetAspect());
    TimeLine->SetStoryBoardRatioX(ratio.X);
    TimeLine->SetStoryBoardRatioY(ratio.Y);
}

void TActionsStoryBoard::SetMode(QObject *Sender) {
    if (!TimeLine)
        return;
    QWidget *window = TimeLine->window();
    window->setUpdatesEnabled(false);
    const int leftMargin = ButtonTimeLineRedo ? ButtonTimeLineRedo->geometry().right() + 1 + 6 : 6;
    if (Sender && Sender == ButtonModeStoryboard) {
        TimeLine->SetMode(tlmStoryBoard);
        TimeLine->setFixedHeight(StoryBoardStrip.Height);
        TimeLine->ScrollMinMarginsLeft = leftMargin;
        TimeLine->ScrollMinMarginsRight = StoryBoardStrip.ScrollMarginRight;
    } else if (Sender && Sender == ButtonModeTimeLine) {
        TimeLine->SetMode(tlmTimeLine);
        TimeLine->setFixedHeight(TimeLineStrip.Height);
        TimeLine->ScrollMinMarginsLeft = leftMargin;
        TimeLine->ScrollMinMarginsRight = TimeLineStrip.ScrollMarginRight;
    }
    MoveToSelection();
    TimeLine->Resize();
    UpdateActiveBlock();
    window->setUpdatesEnabled(true);
}

void TActionsStoryBoard::UpdateActiveBlock() {
    if (!ButtonModeStoryboard || !ButtonModeTimeLine || !TimeLine)
        return;
    const bool visible = !PanelMain || PanelMain->isVisible();
    ButtonModeStoryboard->setVisible(visible);
    ButtonModeTimeLine->setVisible(visible);
    // The pressed-looking button is the one to click; the active mode's button stands in front.
    ButtonModeTimeLine->setChecked(TimeLine->Mode() != tlmTimeLine);
    ButtonModeStoryboard->setChecked(TimeLine->Mode() != tlmStoryBoard);
    (TimeLine->Mode() == tlmTimeLine ? ButtonModeTimeLine : ButtonModeStoryboard)->raise();
}

void TActionsStoryBoard::MoveToSelection() {
    if (!TimeLine)
        return;
    const bool storyBoard = TimeLine->Mode() == tlmStoryBoard;
    if (TimeLine->FrameIndex() != -1) {
        if (storyBoard)
            TimeLine->StoryBoard()->MoveToFrame(TimeLine->FrameIndex());
        else
            TimeLine->TimeLineBlock()->MoveToFrame(TimeLine->FrameIndex());
    } else if (TimeLine->TrackIndex() != -1) {
        if (storyBoard)
            TimeLine->StoryBoard()->MoveToTrack(TimeLine->TrackIndex());
        else
            TimeLine->TimeLineBlock()->MoveToTrack(TimeLine->TrackIndex(), false);
    }
}

void TActionsStoryBoard::UpdateStatusBar(bool IgnoreLastValues) {
    if (!TimeLine)
        return;
    const int count = TimeLine->FrameList().Count();
    const int index = TimeLine->FrameIndex();
    if (count == LastCountSlides && index == LastSelectIndex && !IgnoreLastValues)
        return;
    LastCountSlides = count;
    LastSelectIndex = index;
    if (StatusText)
        StatusText->setText(QString::fromStdString(StatusBarText(count, index)));
}

TMenuFacts TActionsStoryBoard::MenuFacts() const {
    TMenuFacts f;
    f.P = !PanelMain || PanelMain->isVisible();
    if (!TimeLine)
        return f;
    f.S = TimeLine->IsSelect();
    f.N = TimeLine->FrameList().Count();
    f.F = TimeLine->FrameIndex();
    f.E = TimeLine->EffectIndex();
    return f;
}

void TActionsStoryBoard::relayCursor(int which) {
    if (!TimeLine || !TrackBar || !SlideContainer)
        return;
    const int64_t cursor = TimeLine->TimeLineBlock()->TimePosition();
    TrackBar->SetPosition(PositionForCursor(cursor, SlideContainer->mAllTime, TrackBar->Max()));
    const TPosbar::TPositionEvent &event = which == 0   ? TrackBar->OnChangePosBegin
                                           : which == 1 ? TrackBar->OnChangePosMoving
                                                        : TrackBar->OnChangePosEnd;
    // The strip is the sender: the renderer host then seeks without moving the strip.
    if (event)
        event(nullptr, msProgress, TrackBar->Position());
}

void TActionsStoryBoard::TimeLineMoveTimeBegin() { relayCursor(0); }
void TActionsStoryBoard::TimeLineMoveTime() { relayCursor(1); }
void TActionsStoryBoard::TimeLineMoveTimeEnd() { relayCursor(2); }
