// The inline length editor, the cells' edit and sound buttons, and the balloon hints.
#include "TimeLine.h"

#include "TimeLineBlock.h"
#include "TimeLineRules.h"

#include "widgets/WzSpinEdit.h"

#include <QCursor>
#include <QKeyEvent>
#include <QToolTip>

// The minimum is read back when the editor closes, where StoredLength gets it along with the typed
// value. Focus and selection come after show, so the first digit typed replaces the old value.
void TTimeLine::ShowEditorAt(QRect rect, int64_t minimum, int64_t value) {
    FEditor->SetMinValue(minimum);
    FEditor->SetValue(value);
    FEditor->setGeometry(rect);
    FEditor->show();
    FEditor->setFocus();
    FEditor->selectAll();
}

bool TTimeLine::ShowDurationEditor(QPoint p) {
    for (const TFrameImageInfo &info : CurrentFrames) {
        const TFrame *frame = FFrameList.GetItem(info.Index);
        if (frame == nullptr)
            continue;
        if (info.FrameTimeRect.contains(p)) {
            FIsEditEffect = false;
            FEditFrame = info;
            // The value goes in before the editor is measured, so that the measured width can take
            // it into account; ShowEditorAt sets it again after the minimum.
            FEditor->SetValue(frame->Duration());
            const int height = FEditor->sizeHint().height();
            ShowEditorAt(SlideEditorRect(
                             info.FrameTimeRect,
                             info.FrameTextButtonRect.left() + info.FrameTextButtonRect.width(),
                             info.FrameStarButtonRect.left(), FEditor->GetOptimalWidth(), height),
                         1000, frame->Duration());
            return true;
        }
        if (info.EffectTimeRect.contains(p)) {
            FEditFrame = info;
            if (frame->EffectGroup() == 1 && frame->EffectIndex() == 48)
                return false;
            FIsEditEffect = true;
            FEditor->SetValue(frame->EffectDuration());
            const int height = FEditor->sizeHint().height();
            ShowEditorAt(EffectEditorRect(info.EffectTimeRect, FEditor->GetOptimalWidth(), height),
                         300, frame->EffectDuration());
        }
    }
    return false;
}

void TTimeLine::ShowEffectEditor(int index, QRect panel, int minimum) {
    const TFrame *frame = FFrameList.GetItem(index);
    if (frame == nullptr)
        return;
    FIsEditEffect = true;
    // A fresh record with just the index leaves no cell rectangles from an earlier edit behind.
    FEditFrame = TFrameImageInfo{};
    FEditFrame.Index = index;
    FEditor->SetValue(frame->EffectDuration());
    const int height = FEditor->sizeHint().height();
    // At least the panel's width less 4, with the right edges lined up: a panel at x = 100, 80
    // wide, and a best width of 60 give 76 pixels from x = 104. A best width of 90 starts at 90,
    // left of the panel.
    const int width = std::max(FEditor->GetOptimalWidth(), panel.width() - 4);
    ShowEditorAt(
        QRect(panel.left() + panel.width() - width, panel.bottom() - 1 - height, width, height),
        minimum, frame->EffectDuration());
}

// Stores the value, unless cancelled, and then hides the editor. A hidden editor stores nothing,
// so a repeated call leaves the slide as it is.
void TTimeLine::HideDurationEditor(bool cancel) {
    if (FEditor == nullptr)
        return;
    if (!cancel && FEditor->isVisible() && FFrameList.Count() > 0) {
        int index = FEditFrame.Index;
        // In time-line mode the value is stored as a transition length, and the slide index comes
        // from the layer.
        if (FMode == tlmTimeLine) {
            index = FTimeLineBlock->LayerSlides->EditorIndexSlide;
            FIsEditEffect = true;
        }
        if (TFrame *frame = FFrameList.GetItem(index)) {
            const int64_t typed = FEditor->Value();
            if (FIsEditEffect)
                frame->SetEffectDuration(StoredLength(typed, FEditor->MinValue()));
            else
                frame->SetDuration(StoredLength(typed, FEditor->MinValue()));
            FOwner.OnChangeFrame(*this, index);
        }
    }
    // Read before hide, which takes the focus away. The strip takes the focus only if the editor
    // had it, so closing after a click on another widget does not steal it.
    const bool hadFocus = FEditor->hasFocus();
    FEditor->hide();
    FEditFrame.Index = -1;
    if (!cancel && hadFocus && isVisible())
        setFocus();
    InvalidateComponent(false);
}

bool TTimeLine::EditorKeyPress(QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        HideDurationEditor(false);
        return true;
    }
    if (key == Qt::Key_Escape) {
        FEditor->hide(); // a later close stores nothing: only a visible editor is stored
        FEditFrame.Index = -1;
        setFocus();
        return true;
    }
    const QString text = event->text();
    // Backspace and Delete can carry a control character as text, so they are named here;
    // otherwise the last line would drop them.
    if (text.isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return false; // navigation and erasing keys
    const QChar ch = text.at(0);
    if (ch.isDigit())
        return false;
    // Either separator enters a point, so typing 1,5 gives 1.5.
    if (ch == QLatin1Char(',') || ch == QLatin1Char('.')) {
        FEditor->insert(QStringLiteral("."));
        return true;
    }
    return !ch.isNull(); // every other character is dropped, ":" too
}

// Tells whether p lies on a star button and, with callEvent, informs the owner. FClickStar is
// cleared on each path, and before the event, so the handler does not find a click still pending.
bool TTimeLine::CheckStarClick(QPoint p, bool callEvent) {
    for (const TFrameImageInfo &info : CurrentFrames) {
        if (!info.FrameStarButtonRect.contains(p))
            continue;
        if (callEvent) {
            FClickStar = false;
            FOwner.OnStarClick(*this, info.Index);
        }
        FClickStar = false;
        return true;
    }
    FClickStar = false;
    return false;
}

// Same steps as CheckStarClick but with a flag of its own, so clicks on the two buttons do not
// mix.
bool TTimeLine::CheckTextClick(QPoint p, bool callEvent) {
    for (const TFrameImageInfo &info : CurrentFrames) {
        if (!info.FrameTextButtonRect.contains(p))
            continue;
        if (callEvent) {
            FClickText = false;
            FOwner.OnTextClick(*this, info.Index);
        }
        FClickText = false;
        return true;
    }
    FClickText = false;
    return false;
}

void TTimeLine::UpdateCursor(QPoint p) {
    CursorDragTag = -1;
    bool hand = false;
    if (AddFrameRect.contains(p)) {
        // The add cell has a hint but keeps the default cursor, since hand stays false.
        CursorDragTag = 5;
    } else {
        for (const TFrameImageInfo &info : CurrentFrames) {
            // This order gives the tags 1 to 4 and must match the order of the texts in
            // UpdateHint.
            const QRect *spots[4] = {&info.FrameTimeRect, &info.EffectTimeRect,
                                     &info.FrameStarButtonRect, &info.FrameTextButtonRect};
            for (int i = 0; i < 4 && !hand; ++i)
                if (spots[i]->contains(p)) {
                    CursorDragTag = i + 1;
                    hand = true;
                }
            if (hand)
                break;
        }
    }
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // Comes after the cursor is set, because UpdateHint places the hint by the cursor's shape.
    UpdateHint();
}

void TTimeLine::UpdateHint() {
    // Moves within one spot leave a running delay alone; a new tag stops it and hides the old
    // hint.
    if (FHintTag == CursorDragTag)
        return;
    FHintDelay.stop();
    QToolTip::hideText();
    FHintTitle.clear();
    const bool hand = cursor().shape() == Qt::PointingHandCursor;
    FHintPoint = QCursor::pos() + QPoint(0, hand ? 38 : 28);
    const QString *texts[7] = {nullptr,         &HintDuration, &HintEffectDuration, &HintStarButton,
                               &HintTextButton, &HintAddFrame, &HintCutMusic};
    // Tags 0 and -1 mean no hint, and the test also keeps the null first entry from being read.
    if (CursorDragTag >= 1 && CursorDragTag <= 6) {
        FHintTitle = *texts[CursorDragTag];
        FHintDelay.start();
    }
    FHintTag = CursorDragTag;
}
