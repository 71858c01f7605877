/*
 * Keeps the strip's cells and the show's slides in step while the user inserts, deletes, reorders,
 * times or fits slides. A cell refers to its slide through DataPointer and the two lists are
 * paired by position, so an edit on one side has to be carried to the other. New slides, history
 * changes and slide lengths flow from the show to the cells; dragged orders and typed lengths flow
 * back through TimeLineOnMoving and UpdateTime. Commands such as deleting, inserting and moving
 * open a THistoryStep before their first change, and slide data is rewritten under LockShow.
 * Selecting a cell ends in SeekToSlide, which brings the track bar, the strip's cursor and the
 * player's clock to one time.
 */
#include "editor/ActionsStoryBoard.h"

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>
#include <chrono>

#include "editor/ActionObjects.h"
#include "editor/ActionsProject.h"
#include "editor/EditorRules.h"
#include "editor/MainCommands.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "editor/storyboard/CommandGuards.h"
#include "engine/base/Numbers.h"
#include "engine/show/SlideContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "timeline/StoryBoardBlock.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"
#include "widgets/PositionControls.h"
#include "widgets/UserDialogs.h"
#include "widgets/ZelMessageDialog.h"

void TActionsStoryBoard::UpdateRatio() {
    if (!SlideContainer || !TimeLine)
        return;
    const TCellRatio ratio = StoryBoardRatio(SlideContainer->GetAspect());
    TimeLine->SetStoryBoardRatioX(ratio.X);
    TimeLine->SetStoryBoardRatioY(ratio.Y);
}

// A sender that is neither mode button, null included, leaves the mode as it is and just lays the
// strip out again. Painting of the whole window is off meanwhile, so the steps between the old and
// new height are not shown.
void TActionsStoryBoard::SetMode(QObject *Sender) {
    if (!TimeLine)
        return;
    QWidget *window = TimeLine->window();
    window->setUpdatesEnabled(false);
    if (Sender && Sender == ButtonModeStoryboard) {
        TimeLine->SetMode(tlmStoryBoard);
        TimeLine->setFixedHeight(StoryBoardStrip.Height);
    } else if (Sender && Sender == ButtonModeTimeLine) {
        TimeLine->SetMode(tlmTimeLine);
        TimeLine->setFixedHeight(TimeLineStrip.Height);
    }
    // Comes after the mode change because the right margin is chosen from TimeLine->Mode().
    applyScrollMargins();
    MoveToSelection();
    TimeLine->Resize();
    UpdateActiveBlock();
    window->setUpdatesEnabled(true);
}

void TActionsStoryBoard::UpdateScrollMargins() {
    if (!TimeLine)
        return;
    applyScrollMargins();
    TimeLine->Resize();
    TimeLine->update();
}

// Read from the button's place at the time: taken once before the window was laid out, it left
// the board's bar elsewhere than after the first visit to the time line.
void TActionsStoryBoard::applyScrollMargins() {
    // QRect::right() is the last pixel inside the button, so 1 leads to the first pixel past it
    // and 6 more make the gap. A button at x 100 with width 40 has right() 139 and gives a margin
    // of 146.
    TimeLine->ScrollMinMarginsLeft =
        ButtonTimeLineRedo ? ButtonTimeLineRedo->geometry().right() + 1 + 6 : 6;
    TimeLine->ScrollMinMarginsRight = TimeLine->Mode() == tlmTimeLine
                                          ? TimeLineStrip.ScrollMarginRight
                                          : StoryBoardStrip.ScrollMarginRight;
}

void TActionsStoryBoard::UpdateActiveBlock() {
    if (!ButtonModeStoryboard || !ButtonModeTimeLine || !TimeLine)
        return;
    // Whether the main panel is put away (start page), not whether the window is on screen yet:
    // the buttons are decided at creation too.
    const bool visible = !PanelMain || !PanelMain->isHidden();
    ButtonModeStoryboard->setVisible(visible);
    ButtonModeTimeLine->setVisible(visible);
    // A checked tool button looks pressed here: the shown mode's button is the pressed one.
    ButtonModeTimeLine->setChecked(TimeLine->Mode() == tlmTimeLine);
    ButtonModeStoryboard->setChecked(TimeLine->Mode() == tlmStoryBoard);
    (TimeLine->Mode() == tlmTimeLine ? ButtonModeTimeLine : ButtonModeStoryboard)->raise();
}

// A selected cell wins over a selected track, and -1 means none. With neither selected the strip
// stays where it is scrolled.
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
    // Skips the text when neither the count nor the selection changed since the last call.
    // IgnoreLastValues forces it, for a label whose text no longer matches the remembered pair.
    if (count == LastCountSlides && index == LastSelectIndex && !IgnoreLastValues)
        return;
    LastCountSlides = count;
    LastSelectIndex = index;
    if (StatusText)
        StatusText->setText(QString::fromStdString(StatusBarText(count, index)));
}

TMenuFacts TActionsStoryBoard::MenuFacts() const {
    TMenuFacts f;
    // Unlike the isHidden() test in UpdateActiveBlock, isVisible() is also false while a parent of
    // the panel is not shown. Without a strip the remaining facts keep their defaults.
    f.PanelVisible = !PanelMain || PanelMain->isVisible();
    if (!TimeLine)
        return f;
    f.Selected = TimeLine->IsSelect();
    f.Cells = TimeLine->FrameList().Count();
    f.SelectedCell = TimeLine->FrameIndex();
    f.SelectedTransition = TimeLine->EffectIndex();
    f.VideoInSelection = FoundVideoInSelection();
    return f;
}

// Passes a drag of the strip's cursor on as if the track bar had been dragged: 0 is the start, 1
// the movement and 2 the end of the drag.
void TActionsStoryBoard::relayCursor(int which) {
    if (!TimeLine || !TrackBar || !SlideContainer)
        return;
    const int64_t cursor = TimeLine->TimeLineBlock()->TimePosition();
    // The position is set before the event is raised, since the handler gets the value read back
    // from the track bar and not the strip's milliseconds.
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

// ---- the slide list

namespace {

// Slides keep their lengths in seconds, cells in whole milliseconds: 4.5 becomes 4500. Going the
// other way, UpdateTime divides by 1000.0 to keep the fraction.
int ms(double seconds) { return Round(seconds * 1000); }

} // namespace

TActionsStoryBoard::TActionsStoryBoard(TStoryBoardHost &Host, TUserDialogs &Dialogs,
                                       TActionsProject &Project,
                                       const TStoryBoardControls &Controls)
    : TimeLine(Controls.TimeLine), ButtonModeStoryboard(Controls.ButtonModeStoryboard),
      ButtonModeTimeLine(Controls.ButtonModeTimeLine),
      ButtonTimeLineRedo(Controls.ButtonTimeLineRedo), PanelMain(Controls.PanelMain),
      TrackBar(Controls.TrackBar), StatusText(Controls.StatusText), Window(Controls.Window),
      Project(Project), Host(Host), Dialogs(Dialogs) {}

int TActionsStoryBoard::FitPhotosMode() const { return Project.FitPhotosMode; }

TSlideShowSettings &TActionsStoryBoard::ProjectSettings() { return Project.Settings; }

void TActionsStoryBoard::SetModified() { Project.SetModified(true); }

int TActionsStoryBoard::MessageBox(const std::string &Text, TMsgFlags Flags) {
    return Dialogs.Message(Text, Flags);
}

// Makes a cell mirror its slide. A null slide just clears the link and leaves the other fields as
// they were, so callers that loop over cells test DataPointer before using it.
void TActionsStoryBoard::FillCell(TFrame &Cell, TSlide *Slide) const {
    Cell.DataPointer = Slide;
    if (!Slide)
        return;
    Cell.SetDuration(ms(Slide->mTimeLength));
    Cell.SetEffectDuration(ms(Slide->mAnimationLength));
    const TCatalogPosition position = FindSlideTransition(Host.TransitionCatalog(), 0, Slide);
    Cell.SetEffectGroup(position.Group);
    Cell.SetEffectIndex(position.Index);
    Cell.EffectIconShow = !Slide->AudioParams.TransitionTrack.IsEmpty();
    // Sound on the slide or on its transition is enough for the text, while the effect icon needs
    // a sound on the transition itself.
    Cell.TextEnabled = !Slide->AudioParams.SlideTrack.IsEmpty() || Cell.EffectIconShow;
    // Points into the slide's own bitmap without copying it, so the pointer must be renewed or
    // dropped when the slide goes away. An empty bitmap gives null.
    Cell.PreviewData = Slide->PreviewBitmap32.Empty() ? nullptr : &Slide->PreviewBitmap32;
}

std::unique_ptr<TFrame> TActionsStoryBoard::MakeCell(TSlide *Slide) const {
    auto cell = std::make_unique<TFrame>(TimeLine ? &TimeLine->FrameList() : nullptr);
    FillCell(*cell, Slide);
    return cell;
}

// Returns a slide that the show already owns, or null without a show. No cell is made here; the
// caller adds one, as InsertEmptySlide does, or lets UpdateAttachSlides do it. The show lock is
// taken again when InsertEmptySlide calls in, so it has to allow nesting on one thread.
TSlide *TActionsStoryBoard::NewSlide(int InsertIndex) {
    if (!SlideContainer)
        return nullptr;
    auto lock = LockShow(SlideContainer.get());
    const TSlideShowSettings &settings = ProjectSettings();
    TSlide *slide = nullptr;
    double length = settings.DefaultTimeLength;
    // A show without real slides still holds one empty placeholder. It is turned into the new
    // slide instead of adding a second one, and InsertIndex then has no effect.
    if (SlideContainer->Count() == 1 && FirstSlideEmpty) {
        FirstSlideEmpty = false;
        slide = SlideContainer->GetItems(0);
        // The placeholder becomes the first slide and has no transition coming in, so the default
        // transition length is taken off. Defaults of 7 s and 2 s give 5 s here, against 7 s for a
        // slide that is added.
        length = double(settings.DefaultTimeLength - settings.DefaultAnimationLength);
    } else {
        auto made = std::make_unique<TSlide>();
        slide = made.get();
        // An index of -1 or one at or past the end appends. The raw pointer was taken before,
        // because the move leaves made empty.
        if (InsertIndex == -1 || InsertIndex >= SlideContainer->Count())
            SlideContainer->AddSlide(std::move(made));
        else
            SlideContainer->InsertSlide(InsertIndex, std::move(made));
    }
    SlideContainer->SetSlideLengths(*slide, length, settings.DefaultAnimationLength);
    AddBackgroundLayer(slide, settings.DefaultBackgroundData, SlideContainer.get());
    SetRandomTransition(Host.TransitionCatalog(), slide, -1);
    SetModified();
    return slide;
}

// The copying variant takes content and lengths from the given slide, so it adds no default
// background and draws no random transition. The placeholder is reused in the same way as for a
// new slide.
TSlide *TActionsStoryBoard::NewSlide(const TSlide &Slide, int InsertIndex) {
    if (!SlideContainer)
        return nullptr;
    auto lock = LockShow(SlideContainer.get());
    TSlide *slide = nullptr;
    if (SlideContainer->Count() == 1 && FirstSlideEmpty) {
        FirstSlideEmpty = false;
        slide = SlideContainer->GetItems(0);
        slide->Copy(Slide, true, true, true);
        SlideContainer->SetSlideLengths(*slide, Slide.mTimeLength, Slide.mAnimationLength);
    } else {
        auto made = std::make_unique<TSlide>();
        made->Copy(Slide, true, true, true);
        slide = made.get();
        if (InsertIndex == -1 || InsertIndex >= SlideContainer->Count())
            SlideContainer->AddSlide(std::move(made));
        else
            SlideContainer->InsertSlide(InsertIndex, std::move(made));
    }
    SetModified();
    return slide;
}

// Moves to a moment where the slide stands alone, or to the start of its outgoing transition when
// SeekToEffect is set. Returns false and moves nothing if the slide is null or not in the show,
// which UpdateTime uses to fall back to the last slide.
bool TActionsStoryBoard::SeekToSlide(TSlide *Slide, bool FromStoryBoard, bool SeekToEffect) {
    if (!Slide || !SlideContainer)
        return false;
    const int index = SlideContainer->IndexOf(Slide);
    if (index < 0)
        return false;
    TSlide *previous = index > 0 ? SlideContainer->GetItems(index - 1) : nullptr;
    double t = Slide->mBeginTime;
    // The start of a slide overlaps the transition from the one before, so that length is skipped,
    // plus a small step to land just past it. A slide beginning at 10 s after a 1 s transition is
    // shown at 11.0001 s.
    if (previous)
        t += previous->mAnimationLength + 0.0001;
    // The previous transition was added above and is taken off again here. With begin 10, length
    // 7, own transition 2 and previous transition 1 the result is 15.0001 s, just after the
    // outgoing transition starts at 15 s.
    if (SeekToEffect)
        t += Slide->mTimeLength - Slide->mAnimationLength -
             (previous ? previous->mAnimationLength : 0);
    const double all = SlideContainer->mAllTime;
    // An empty show has total time 0 and would divide by zero, so the bar goes to 0. Otherwise the
    // time is scaled to the bar: 15 s of 60 s with a maximum of 1000 gives 250.
    if (TrackBar)
        TrackBar->SetPosition(all > 0 ? Round(double(TrackBar->Max()) * t / all) : 0);
    if (TimeLine)
        TimeLine->TimeLineBlock()->SetTimePosition(Round(t * 1000));
    // Without FromStoryBoard the clock is left alone and just the bar, the cursor and the selected
    // slide follow.
    if (FromStoryBoard)
        Host.SeekClock(t);
    SlideContainer->SetSelectedSlide(index);
    return true;
}

// Removes the slide and then the cell at the same index, so both lists must be paired by position
// when this is called. Between the two calls the cell still points to the removed slide, so
// nothing should read it there.
bool TActionsStoryBoard::DeleteSlide(int Index) {
    if (!SlideContainer || Index < 0 || Index >= SlideContainer->Count())
        return false;
    SlideContainer->DeleteSlide(Index);
    if (TimeLine && Index < TimeLine->FrameList().Count())
        TimeLine->DelFrame(Index);
    // With the last cell gone the show is back in its placeholder state, and the next NewSlide
    // fills the empty slide instead of adding one.
    if (!TimeLine || TimeLine->FrameList().Count() == 0)
        FirstSlideEmpty = true;
    Host.RequestRefresh();
    SetModified();
    return true;
}

void TActionsStoryBoard::relayOutStrip() {
    if (!TimeLine)
        return;
    TimeLine->Resize();
    TimeLine->update();
}

void TActionsStoryBoard::updateOtherButtons() {
    Host.UpdateBrowser();
    Host.UpdatePageButtons();
}

bool TActionsStoryBoard::DeleteSelected(bool All) {
    TBusyCursor busy;
    // Runs on each way out, also when nothing was selected. Being declared before the history step
    // and the player hold, it is destroyed after them, so the browser, the page buttons and the
    // music are refreshed once both have ended.
    TScopeExit refresh([this] {
        if (SlideContainer)
            SlideContainer->UpdatePathList();
        updateOtherButtons();
        Host.UpdateMusic();
    });
    if (!TimeLine || !(TimeLine->IsSelect() > 0 || All))
        return false;
    THistoryStep step(&Project);
    TPlayerHold hold(SlideContainer.get());
    // Read before the loop, since deleting cells can change the strip's own index.
    const int remembered = TimeLine->FrameIndex();
    // After a deletion the next cell slides into position i, so i advances just past cells that
    // stay. With B and C selected in A B C, B goes at index 1, then C is found at 1 and goes too.
    for (int i = 0; i < TimeLine->FrameList().Count();) {
        if (All || TimeLine->FrameList().GetItem(i)->Select())
            DeleteSlide(i);
        else
            ++i;
    }
    const int count = TimeLine->FrameList().Count();
    if (count == 0) {
        Host.ShowEmptyShow();
        Host.ClearImagePreview();
    } else {
        // Selects the cell now standing where the old selection was, kept within the list: a
        // remembered 4 with three cells left becomes 2, and -1 becomes 0.
        TimeLine->SelectFrame(std::min(std::max(remembered, 0), count - 1), true, true);
    }
    relayOutStrip();
    return true;
}

void TActionsStoryBoard::InsertEmptySlide(int Index) {
    TDisabledWindow disabled(Window);
    Host.HideImagePreview();
    THistoryStep step(&Project);
    {
        // The lock, the player hold and the frozen painting belong to this inner block. They must
        // end before RenderOneFrameAndWait below, because waiting for a frame while holding the
        // lock the renderer needs could block both.
        TLockedUpdates updates(Window);
        Host.StopRender();
        auto lock = LockShow(SlideContainer.get());
        TPlayerHold hold(SlideContainer.get());
        TSlide *slide = NewSlide(Index);
        if (!slide || !TimeLine)
            return;
        const int at = std::clamp(Index, 0, TimeLine->FrameList().Count());
        TimeLine->InsertFrame(at, MakeCell(slide));
        DrawStoryBoardPreview(TimeLine, slide, at, FitPhotosMode(), nullptr, {});
        // MakeCell may have found the slide's bitmap still empty and stored null, so the pointer
        // is set again once the preview has been drawn.
        TimeLine->FrameList().GetItem(at)->PreviewData = &slide->PreviewBitmap32;
        SeekToSlide(slide, true, false);
        TimeLine->SelectFrame(at, false, true);
        hold.TakeAt(TimeLine->FrameIndex());
    }
    Host.RenderOneFrameAndWait();
    Host.RequestRefresh();
    relayOutStrip();
    updateOtherButtons();
}

// Brings the cells in line with the show by position: missing cells are appended, surplus ones
// removed, and those that remain are refilled from the slide at their index. Existing cells are
// reused, not made anew.
void TActionsStoryBoard::UpdateAttachSlides(bool HistoryMode) {
    if (!TimeLine || !SlideContainer)
        return;
    auto lock = LockShow(SlideContainer.get());
    TFrameList &cells = TimeLine->FrameList();
    // The placeholder gets no cell, so the strip stays empty although the show counts one slide.
    while (cells.Count() < SlideContainer->Count() && !FirstSlideEmpty) {
        TSlide *slide = SlideContainer->GetItems(cells.Count());
        auto cell = std::make_unique<TFrame>(&cells);
        if (!slide->PreviewBitmap32.Empty())
            cell->PreviewData = &slide->PreviewBitmap32;
        TimeLine->AddFrame(std::move(cell));
    }
    // A history step can lead back to the empty show. Cells from the state before would then be
    // filled from the placeholder, so they are dropped.
    if (HistoryMode && SlideContainer->Count() == 1 && FirstSlideEmpty)
        cells.Clear();
    for (int i = 0; i < cells.Count();) {
        if (i >= SlideContainer->Count()) {
            cells.DelFrame(i);
            continue;
        }
        // Refilled even when the count did not change, because slides may have been replaced or
        // reordered and a kept cell could still point to its former slide.
        FillCell(*cells.GetItem(i), SlideContainer->GetItems(i));
        ++i;
    }
    TimeLine->update();
}

// Source says which side is right: the strip's durations after an edit there, otherwise the
// slides' lengths. The corrected values are written to both sides, so they agree afterwards
// whichever side was read.
void TActionsStoryBoard::UpdateTime(TLengthSource Source) {
    if (!TimeLine || !SlideContainer)
        return;
    const bool fromStrip = Source == TLengthSource::Strip;
    {
        auto lock = LockShow(SlideContainer.get());
        int previousEffect = 0;
        for (int i = 0; i < TimeLine->FrameList().Count(); ++i) {
            TFrame *cell = TimeLine->FrameList().GetItem(i);
            TSlide *slide = cell->DataPointer;
            if (!slide)
                continue;
            const int eff = fromStrip ? cell->EffectDuration() : ms(slide->mAnimationLength);
            const int length = fromStrip ? cell->Duration() : ms(slide->mTimeLength);
            // A slide lasts at least as long as the transitions into and out of it.
            const int dur = std::max(length, previousEffect + eff);
            // With a previous transition of 2000, an own one of 1500 and a length of 3000, the
            // slide is raised to 3500 and receives 3.5 s and 1.5 s.
            SlideContainer->SetSlideLengths(*slide, dur / 1000.0, eff / 1000.0);
            cell->SetDuration(dur);
            cell->SetEffectDuration(eff);
            previousEffect = eff;
        }
    }
    // A shorter show takes the player back inside it: to the selected slide, as the strip shows
    // it, else to the last one (past its end the player draws nothing).
    if (Host.ClockTime() > SlideContainer->mAllTime && SlideContainer->Count() > 0) {
        const int index = TimeLine->FrameIndex();
        TFrame *cell = index >= 0 && index < TimeLine->FrameList().Count()
                           ? TimeLine->FrameList().GetItem(index)
                           : nullptr;
        // SeekToSlide also refuses a cell without a slide, so that case ends at the last slide
        // just like having no selection.
        if (!cell || !SeekToSlide(cell->DataPointer, true, false))
            SeekToSlide(SlideContainer->GetItems(SlideContainer->Count() - 1), true, false);
    }
    Host.RequestRefresh();
    // A length typed into the strip is an edit of the show; the slides' own were marked by theirs.
    if (fromStrip)
        SetModified();
    relayOutStrip();
}

void TActionsStoryBoard::SetSlidesTimeLength(int CountSec) {
    setSelectedCellsLength(CountSec, &TFrame::SetDuration);
}

void TActionsStoryBoard::SetSlidesAnimationLength(int CountSec) {
    setSelectedCellsLength(CountSec, &TFrame::SetEffectDuration);
}

// SetLength picks which of the two lengths is set, so both public commands share the loop. Whole
// seconds become milliseconds, and zero or negative input is ignored before a history step opens.
// The slides themselves change in UpdateTime, which may lengthen a cell again to hold its
// transitions.
void TActionsStoryBoard::setSelectedCellsLength(int CountSec, void (TFrame::*SetLength)(int)) {
    if (CountSec <= 0 || !TimeLine)
        return;
    THistoryStep step(&Project);
    for (int i = 0; i < TimeLine->FrameList().Count(); ++i)
        if (TFrame *cell = TimeLine->FrameList().GetItem(i); cell->Select())
            (cell->*SetLength)(CountSec * 1000);
    UpdateTime(TLengthSource::Strip);
}

// Sets the cells first and lets UpdateTime carry the values to the slides. The minimum there still
// applies: a 3 s clip between two 2 s transitions ends up as a 4 s slide.
void TActionsStoryBoard::SetSlideTimeFromVideos() {
    if (!TimeLine)
        return;
    THistoryStep step(&Project);
    for (int i = 0; i < TimeLine->FrameList().Count(); ++i) {
        TFrame *cell = TimeLine->FrameList().GetItem(i);
        if (!cell->Select() || !cell->DataPointer)
            continue;
        // The longest clip's used part, short clips included; a slide without one gets 5 s.
        double length = 0;
        for (int k = 0; k < cell->DataPointer->Count(); ++k)
            if (auto *video = dynamic_cast<TZelLayerVideo *>(cell->DataPointer->GetItems(k)))
                length = std::max(length, double(video->mLength));
        cell->SetDuration(ms(length > 0 ? length : 5.0));
    }
    UpdateTime(TLengthSource::Strip);
}

bool TActionsStoryBoard::FoundVideoInSelection() const {
    if (!TimeLine)
        return false;
    for (int i = 0; i < TimeLine->FrameList().Count(); ++i) {
        TFrame *cell = TimeLine->FrameList().GetItem(i);
        if (!cell->Select() || !cell->DataPointer)
            continue;
        bool hasVideo = false, noPhoto = true;
        FindVideoAndImageLayers(*cell->DataPointer, hasVideo, noPhoto);
        if (hasVideo)
            return true;
    }
    return false;
}

std::vector<TSlide *> TActionsStoryBoard::GetSelectedSlides() const {
    // The placeholder is not a slide of the user's, so commands working on the selection get an
    // empty list instead of it.
    if (!TimeLine || !SlideContainer || SlideContainer->Count() == 0 || FirstSlideEmpty)
        return {};
    return TimeLine->SelectedSlides();
}

void TActionsStoryBoard::StretchSlides(bool All, bool OnlyHorizontal) {
    fitOrStretch(All, false, OnlyHorizontal);
}

void TActionsStoryBoard::FitSlides(bool All) { fitOrStretch(All, true, false); }

// Changes slides that hold exactly one photo or video. One with several is refused, as it is not
// clear which to resize, and one with none is passed over.
void TActionsStoryBoard::fitOrStretch(bool All, bool Fit, bool OnlyHorizontal) {
    if (!TimeLine)
        return;
    int changed = 0, examined = 0;
    bool refused = false;
    std::unique_ptr<THistoryStep> step;
    {
        TBusyCursor busy(TimeLine->FrameList().Count() > 4);
        for (int i = 0; i < TimeLine->FrameList().Count(); ++i) {
            TFrame *cell = TimeLine->FrameList().GetItem(i);
            TSlide *slide = cell->DataPointer;
            if (!(All || cell->Select()) || !slide)
                continue;
            ++examined;
            TLayer *only = nullptr;
            int found = 0;
            // Stops at the second match, since two are enough to refuse the slide.
            for (int k = 0; k < slide->Count() && found < 2; ++k)
                if (TLayer *layer = slide->GetItems(k);
                    IsImageLayer(layer) || dynamic_cast<TZelLayerVideo *>(layer)) {
                    only = layer;
                    ++found;
                }
            if (found > 1) {
                refused = true;
                continue;
            }
            if (found == 0)
                continue;
            // Created at the first slide that really changes, so a call that changes nothing opens
            // no history step.
            if (!step)
                step = std::make_unique<THistoryStep>(&Project);
            auto lock = LockShow(SlideContainer.get());
            // Strictly narrower than high: with OnlyHorizontal an 800 x 1200 photo is fitted,
            // while 1200 x 800 and a square 1000 x 1000 fill the screen.
            const bool portrait = only->mWidth < only->mHeight;
            if (Fit || (OnlyHorizontal && portrait))
                FitLayerToScreen(0, only, 1);
            else
                FillLayerToScreen(0, only, 1);
            slide->Modified = true;
            ++changed;
        }
    }
    if (changed > 0)
        Host.UpdatePreviewSlides(changed > 2);
    // The history step stays open while the previews are renewed and is closed before the message
    // waits for the user.
    step.reset();
    // The message appears if the one slide looked at was refused. In a larger selection refused
    // slides are skipped silently and the others are still changed.
    if (refused && examined == 1)
        MessageBox("На выделенном слайде более одной фотографии, операция невозможна.",
                   TMsgFlags::IconInformation);
}

// Rebuilds the show in the order of the cells. The slides are taken out with their ownership, put
// back one by one as the cells name them, and the rest follow. Slides A B C with cells naming C
// and A end up as C A B.
void TActionsStoryBoard::reorderSlidesToCells() {
    auto lock = LockShow(SlideContainer.get());
    // Remembered by pointer because its index changes. The player's hold is released before the
    // slides leave the container and taken again once the new order and selection stand.
    TSlide *selected = SlideContainer->getCurrentSlide();
    ReleasePlayerHold(SlideContainer.get());
    std::vector<std::unique_ptr<TSlide>> slides = SlideContainer->ClearWithoutFree();
    // Hands over ownership and leaves an empty entry behind. A slide named by two cells is
    // therefore added once, and the final loop can tell which slides are still left.
    auto take = [&slides](TSlide *slide) {
        for (auto &owned : slides)
            if (owned.get() == slide)
                return std::move(owned);
        return std::unique_ptr<TSlide>();
    };
    for (int i = 0; i < TimeLine->FrameList().Count(); ++i)
        if (auto slide = take(TimeLine->FrameList().GetItem(i)->DataPointer))
            SlideContainer->Add(std::move(slide), false);
    for (auto &rest : slides) // slides no cell names keep their place at the end
        if (rest)
            SlideContainer->Add(std::move(rest), false);
    const int at = SlideContainer->IndexOf(selected);
    SlideContainer->SetSelectedSlide(at < 0 ? 0 : at);
    TakePlayerHold(SlideContainer.get(), -1);
}

// Called after the cells have already been moved; here the show catches up. Different counts mean
// cells and slides cannot be paired one to one, so nothing is done then.
void TActionsStoryBoard::TimeLineOnMoving() {
    if (!TimeLine || !SlideContainer || TimeLine->FrameList().Count() < 2 ||
        TimeLine->FrameList().Count() != SlideContainer->Count())
        return;
    THistoryStep step(&Project);
    Host.StopAllFrames();
    try {
        reorderSlidesToCells();
        SlideContainer->UpdatePathList();
        SetModified();
    } catch (const std::exception &) {
        // The cells stay the master of the order; the next rebuild pairs them again.
    }
    // Pairs by position again, so it has to follow the reordering. Done before it, the cells would
    // be given the slides of the old order and the move would be lost.
    UpdateAttachSlides(false);
    // The selected slide may now begin at another time, so the select handler runs again for its
    // cell.
    if (auto handler = TimeLine->SelectHandler(); handler && TimeLine->FrameIndex() >= 0)
        handler(TimeLine->FrameList().GetItem(TimeLine->FrameIndex()));
    relayOutStrip();
}

void TActionsStoryBoard::MoveSlideToBegin() {
    if (!TimeLine || TimeLine->FrameIndex() == -1)
        return;
    // Opened before the first cell moves, and still open when finish calls TimeLineOnMoving, which
    // opens its own step inside this one.
    THistoryStep step(&Project);
    TFrame *first = nullptr;
    TScopeExit finish([this, &first] {
        TimeLine->ScrollToFrame(0);
        TimeLine->SetFrameIndex(0);
        TimeLine->StoryBoard()->MouseFrameLast = 0;
        TimeLineOnMoving();
    });
    // Works from the end and keeps i after a move, as the cells before it shift right. With B and
    // D selected, A B C D becomes D A B C, then B D A C, and the loop stops on meeting D, the
    // first one moved. The selected cells keep their order.
    for (int i = TimeLine->FrameList().Count() - 1; i >= 0;) {
        TFrame *cell = TimeLine->FrameList().GetItem(i);
        if (cell == first)
            break;
        if (!cell->Select()) {
            --i;
            continue;
        }
        if (!first)
            first = cell;
        TimeLine->MoveFrame(i, 0, true);
    }
}

void TActionsStoryBoard::MoveSlideToEnd() {
    if (!TimeLine || TimeLine->FrameIndex() == -1)
        return;
    THistoryStep step(&Project);
    TFrame *first = nullptr;
    TScopeExit finish([this] {
        const int last = TimeLine->FrameList().Count() - 1;
        TimeLine->ScrollToFrame(last);
        TimeLine->SetFrameIndex(last);
        TimeLine->StoryBoard()->MouseFrameLast = last;
        TimeLineOnMoving();
    });
    // The mirror image of MoveSlideToBegin. With A and C selected, A B C D becomes B C D A, then B
    // D A C, and the loop stops at A. Without that stop the moved cells would be picked up again
    // at the end.
    for (int i = 0; i < TimeLine->FrameList().Count();) {
        TFrame *cell = TimeLine->FrameList().GetItem(i);
        if (cell == first)
            break;
        if (!cell->Select()) {
            ++i;
            continue;
        }
        if (!first)
            first = cell;
        TimeLine->MoveFrame(i, TimeLine->FrameList().Count() - 1, true);
    }
}

void TActionsStoryBoard::RandomMoveSlides() {
    if (!TimeLine || TimeLine->FrameList().Count() < 2)
        return;
    if (MessageBox("Перемешать все слайды в случайном порядке?", TMsgFlags::YesNoQuestion) != idYes)
        return;
    THistoryStep step(&Project);
    TLockedUpdates updates(Window);
    TBusyCursor busy;
    // Also runs on the early return for two cells, so the swap reaches the show in the same way as
    // a full shuffle.
    TScopeExit finish([this] {
        TimeLineOnMoving();
        TimeLine->SelectFrame(TimeLine->FrameIndex(), true, false);
        TimeLine->StoryBoard()->MouseFrameLast = TimeLine->FrameIndex();
        SetModified();
    });
    RandSeed(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    const int count = TimeLine->FrameList().Count();
    // With two cells a random target could leave the order unchanged, so they are simply swapped.
    if (count == 2) {
        TimeLine->MoveFrame(0, 1, true);
        return;
    }
    for (int n = 0; n < count; ++n)
        TimeLine->MoveFrame(n, Random(count), true);
}

// Follows a selection on the strip. Playback is paused and a running transition preview undone
// before the seek, so neither disturbs the new position. TransitionMode goes to the start of the
// transition without playing it; a transition selected on the strip is played as well.
void TActionsStoryBoard::TimeLineOnSelect(bool TransitionMode) {
    if (!TimeLine || (TimeLine->FrameIndex() == -1 && TimeLine->EffectIndex() == -1))
        return;
    // A selected cell comes first. Otherwise the transition's index is used, which is also the
    // index of the cell whose slide owns it.
    const int index =
        TimeLine->FrameIndex() != -1 ? TimeLine->FrameIndex() : TimeLine->EffectIndex();
    TFrame *cell = TimeLine->FrameList().GetItem(index);
    if (!cell || !cell->DataPointer)
        return;
    TSlide *slide = cell->DataPointer;
    Host.HideImagePreview();
    Host.PausePlayback();
    Host.RestoreTransitionPreview();
    SeekToSlide(slide, true, TimeLine->EffectIndex() != -1 || TransitionMode);
    Host.RepaintPlayer();
    if (TimeLine->EffectIndex() != -1 && !TransitionMode)
        Host.PlaySlideTransition(slide, TimeLine->EffectIndex());
}
