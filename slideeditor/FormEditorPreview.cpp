// The slide editor's preview: picking, dragging, nudging, cursors, and the camera mode.

#include "slideeditor/FormEditor.h"

#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/ShowAccess.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/LayerRoutines.h"
#include "project/SlideShowSettings.h"
#include "project/SlideXML.h"
#include "slideeditor/KeyFrameBrowser.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/SlideEditorRules.h"
#include "slideeditor/pages/LayerCommands.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/PositionControls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include <filesystem>

namespace {

Qt::CursorShape shapeOf(TResizeCursor cursor, Qt::CursorShape keep) {
    switch (cursor) {
    case TResizeCursor::Arrow:
        return Qt::ArrowCursor;
    case TResizeCursor::Move:
        return Qt::SizeAllCursor;
    case TResizeCursor::Hand:
        return Qt::PointingHandCursor;
    case TResizeCursor::Vertical:
        return Qt::SizeVerCursor;
    case TResizeCursor::Horizontal:
        return Qt::SizeHorCursor;
    case TResizeCursor::DiagonalNWSE:
        return Qt::SizeFDiagCursor;
    case TResizeCursor::DiagonalNESW:
        return Qt::SizeBDiagCursor;
    case TResizeCursor::Keep:
        break;
    }
    return keep;
}

} // namespace

// Returning true swallows the event; returning false lets the watched widget handle it as well.
// The tests on boxes, lists and bars come before the PanelPlayer check, so those without an
// OnlyPreviewMode test of their own work in that mode too.
bool TFormEditor::eventFilter(QObject *Watched, QEvent *Event) {
    if (ListBoxLayers && Watched == ListBoxLayers->viewport() && layerListEvent(Event))
        return true;
    if (auto *box = qobject_cast<QLineEdit *>(Watched); box && Event->type() == QEvent::KeyPress)
        return boxKeyPress(box, static_cast<QKeyEvent &>(*Event));
    // There is no return here because the box must still get its FocusOut, which it does through
    // the QDialog call further down.
    if (auto *box = qobject_cast<QLineEdit *>(Watched); box && Event->type() == QEvent::FocusOut)
        clampBox(box);
    if (Watched == ListBoxKeyFrames && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete) {
        // The key goes through the button, so a disabled button blocks Delete as well. The key
        // press is swallowed either way.
        if (ButtonDelKeyFrame->isEnabled())
            ButtonDelKeyFrame->click();
        return true;
    }
    if (Watched == LabelKeyFrames && Event->type() == QEvent::MouseButtonPress) {
        LabelKeyFramesClick();
        return true;
    }
    if (Watched == TrackBar && Event->type() == QEvent::MouseButtonDblClick && !OnlyPreviewMode) {
        KeyFrameBrowser->SetActiveKeyFrame(-1); // a double click on the bar is never on a marker
        ButtonAddKeyFrameClick(false);
        return false;
    }
    if ((Watched == PanelVideo || Watched == LabelVideo) &&
        Event->type() == QEvent::MouseButtonDblClick) {
        ButtonVideoClick();
        return true;
    }
    if (Watched != PanelPlayer || OnlyPreviewMode)
        return QDialog::eventFilter(Watched, Event);
    // Null for events such as Leave and Resize, so only the press, move and release cases may
    // dereference it.
    auto *mouse = dynamic_cast<QMouseEvent *>(Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton)
            PanelPlayerMouseDown(mouse->position().toPoint());
        return true;
    // Qt sends press, release, double click, release. The first press has therefore already run
    // PanelPlayerMouseDown and picked the layer, and the last release finds mWasMouseDown false
    // and just resets the cursor.
    case QEvent::MouseButtonDblClick:
        PanelPlayerDblClick();
        return true;
    case QEvent::MouseMove:
        PanelPlayerMouseMove(mouse->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton)
            PanelPlayerMouseUp(mouse->position().toPoint());
        return true;
    case QEvent::Leave:
        PreviewCursor = Qt::ArrowCursor;
        PanelPlayer->setCursor(PreviewCursor);
        return false;
    case QEvent::Resize:
        if (RenderThread)
            RenderThread->Resize(PanelPlayer->width(), PanelPlayer->height());
        return false;
    default:
        return QDialog::eventFilter(Watched, Event);
    }
}

void TFormEditor::PanelPlayerMouseDown(QPoint Pos, bool DoubleClick) {
    PauseAudioPreview();
    PanelPlayer->setFocus();
    // Edits still waiting on a timer are applied before the click can change the selection. This
    // stands above the early return, so it also happens on slides where no drag can start.
    FlushPendingEdits();
    TSlide *slide = GetCurrentSlide();
    if (DoubleClick || !slide || slide->UseCamera || slide->UseSnow || IsPlaying() || !RenderThread)
        return;
    const playback::TViewport view = RenderThread->viewport();
    int hit = 0;
    TLayer *layer = nullptr;
    {
        // Both lookups share one lock, so they see the same state of the show. hitTest takes panel
        // coordinates, while GetLayerAtPos takes them relative to the viewport: with view.x at 40,
        // a click at x 100 is passed as 60.
        auto lock = LockShow(SlideContainer.get());
        hit = slide->mSelected.hitTest(Pos.x(), Pos.y(), true);
        layer = slide->GetLayerAtPos(ShowScreenBox(SlideContainer.get(), kSlideEditorContext),
                                     Pos.x() - view.x, Pos.y() - view.y);
    }
    // The question takes the place of a drag. Returning before mWasMouseDown is set keeps later
    // moves from recording a step and the release from reaching handleButtonLeft.
    if ((hit == 0 || hit == 1) && layer && !layer->mKeyFrames.GetCurrent()) {
        askAddKeyFrame(layer);
        return;
    }
    if (hit != 0 || layer) {
        {
            // The inner block ends the lock before handleButtonLeft and Play are called.
            auto lock = LockShow(SlideContainer.get());
            UpdateLayerTimings(SlideContainer.get());
        }
        SlideContainer->handleButtonLeft(Pos.x(), Pos.y(), true);
        // Rendering runs for the length of the drag; PanelPlayerMouseUp ends it with one last
        // frame.
        RenderThread->Play();
    } else {
        // A press on an empty spot clears the selection. mWasMouseDown is still set below, but
        // with no layer selected the move handler records no undo step.
        SlideContainer->setSelectedLayer(-1);
        mSelectedUpdate = 1;
    }
    mWasMouseDown = true;
    mWasMouseDownPos = Pos;
    mWasHistoryAdded = false;
}

// After a press at (100, 80), a move event at the same point records nothing, the first one at
// (101, 80) records the step, and later ones find mWasHistoryAdded set until the next press clears
// it. A click without movement thus adds no undo step.
void TFormEditor::PanelPlayerMouseMove(QPoint Pos) {
    if (!IsPlaying() && mWasMouseDown && !mWasHistoryAdded && Pos != mWasMouseDownPos &&
        SlideContainer->getSelectedLayer() >= 0) {
        // The drag's one undo step holds the state before it; the render thread has moved
        // nothing before the first movement.
        mWasHistoryAdded = true;
        recordStep();
        IsModified = true;
    }
    double angle = 0;
    // Called with the button up as well, because the handle it returns picks the hover cursor.
    // During a drag the cursor keeps the shape it had at the press.
    const int hit = SlideContainer->handleMove(Pos.x(), Pos.y(), angle);
    if (mWasMouseDown)
        return;
    PreviewCursor = shapeOf(CursorForHandle(hit, angle), PreviewCursor);
    PanelPlayer->setCursor(PreviewCursor);
}

void TFormEditor::PanelPlayerMouseUp(QPoint Pos) {
    // A release whose press returned early, for instance during playback, skips this block and
    // only resets the cursor.
    if (mWasMouseDown && !IsPlaying() && RenderThread) {
        SlideContainer->handleButtonLeft(Pos.x(), Pos.y(), false);
        mSelectedUpdate = 1;
        RenderThread->renderOneFrameAndStop();
    }
    mWasMouseDown = false;
    PreviewCursor = Qt::ArrowCursor;
    PanelPlayer->setCursor(PreviewCursor);
}

// Each arrow key asks for a step of one unit, with up as negative y. When NudgeSelectedKeyFrame
// reports no move, the slide is neither marked modified nor redrawn.
void TFormEditor::PanelPlayerKeyDown(int Key) {
    int dx = 0, dy = 0;
    switch (Key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        return;
    }
    TLayer *layer = selectedLayer();
    if (!layer)
        return;
    bool moved = false;
    {
        auto lock = LockShow(SlideContainer.get());
        moved = NudgeSelectedKeyFrame(*layer, dx, dy);
    }
    if (!moved)
        return;
    IsModified = true; // no undo step of its own, as arrow keys always were
    // A stopped thread needs to be asked for a frame; a running one goes on drawing by itself.
    if (RenderThread && RenderThread->isStopped())
        RenderThread->renderOneFrameAndStop();
}

void TFormEditor::RegisterEditTimer(QTimer *Timer) { mEditTimers.emplace_back(Timer); }

bool TFormEditor::EditsPending() const {
    // The list holds QPointers, which turn null when a timer is destroyed, so a deleted timer
    // counts as not pending.
    return std::any_of(mEditTimers.begin(), mEditTimers.end(),
                       [](const QPointer<QTimer> &timer) { return timer && timer->isActive(); });
}

// Runs the waiting handlers now instead of at their timeout. Each timer is stopped first, so the
// same edit is not applied a second time when the interval ends.
void TFormEditor::FlushPendingEdits() {
    if (TimerUpdateKeyFrame->isActive()) {
        TimerUpdateKeyFrame->stop();
        ComponentsToKeyFrame();
    }
    for (const QPointer<QTimer> &timer : mEditTimers)
        if (timer && timer->isActive()) {
            timer->stop();
            // QTimer::timeout is a private signal that outside code cannot emit directly, so it is
            // invoked by name. The direct connection emits it before this call returns.
            QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        }
}

namespace {

// The placeholder pictures templates carry until the user puts his own in.
bool isPlaceholder(const std::string &Path, const char *Name) {
    // Only the file name is compared, so the placeholder is recognised in whatever folder it lies.
    // An empty path is never a placeholder.
    return !Path.empty() && std::filesystem::path(Path).filename() == Name;
}

// Selecting the whole text lets the first typed character replace it. A name with no matching box
// is ignored.
void focusBox(TFormEditor &Editor, const char *Name) {
    if (auto *box = Editor.findChild<QPlainTextEdit *>(Name)) {
        box->setFocus();
        box->selectAll();
    }
}

} // namespace

// Camera and snow modes are tested first, so in them a double click works the mode's button and
// never reaches the layer. Otherwise it acts on the layer selected by the first press of the pair.
void TFormEditor::PanelPlayerDblClick() {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    if (slide->UseCamera) {
        ButtonCameraModeClick();
        return;
    }
    if (slide->UseSnow) {
        ButtonSnowMode->click();
        return;
    }
    TLayer *layer = selectedLayer();
    if (!layer) {
        PageControl->setCurrentWidget(PageSlide);
        return;
    }
    TLayerCommands commands(*this);
    const std::string picture = TLayerCommands::PicturePath(*layer);
    const bool photo = dynamic_cast<TZelLayerImage *>(layer) != nullptr;
    const bool video = dynamic_cast<TZelLayerVideo *>(layer) != nullptr;
    // The first double click normally just opens the layer page; a placeholder picture or video is
    // replaced at once instead. With the page already open, the current inner page decides what
    // happens.
    if (PageControl->currentWidget() != PageLayer) {
        if (photo && isPlaceholder(picture, "DoubleClick.jpg"))
            commands.ReplacePicture();
        else if (video && isPlaceholder(picture, "DoubleClick.avi"))
            commands.ReplacePicture();
        else
            PageControl->setCurrentWidget(PageLayer);
        return;
    }
    const std::string page = PageControlLayers->currentWidget()->objectName().toStdString();
    if (page == "PagePhoto")
        commands.ReplacePicture();
    else if (page == "PageText")
        focusBox(*this, "EditText");
    else if (page == "PageClipart")
        commands.ReplaceClipart();
    else if (page == "Page3dText")
        focusBox(*this, "Memo3dText");
    else if (page == "PageVideo" && video && isPlaceholder(picture, "DoubleClick.avi"))
        commands.ReplacePicture();
}

void TFormEditor::SetCameraMode(bool On) {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    // Each branch holds its own lock, which ends before ApplyEditorMode touches the widgets.
    // Without show settings the animation mode falls back to em_SineInOut, and without a render
    // thread the view keeps its default values.
    if (On) {
        const TSlideShowSettings *settings = Host->ShowSettings();
        TPreviewView view;
        if (RenderThread) {
            const playback::TViewport v = RenderThread->viewport();
            view = {v.x,
                    v.y,
                    v.width,
                    v.height,
                    RenderThread->windowWidth(),
                    RenderThread->windowHeight()};
        }
        auto lock = LockShow(SlideContainer.get());
        EnterCameraMode(*slide, settings ? settings->DefaultAnimationMode : em_SineInOut, view);
    } else {
        auto lock = LockShow(SlideContainer.get());
        LeaveCameraMode(*slide);
    }
    ApplyEditorMode(false);
    mSelectedUpdate = 1;
}

// Toggles the mode. UpdatingCamera blocks calls made while ApplyEditorMode is still changing the
// pages.
void TFormEditor::ButtonCameraModeClick(bool FromHistory) {
    if (UpdatingCamera)
        return;
    PausePlaying();
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    // Recorded before the switch, so undo returns to the mode before it. A call from the history
    // must not add a step of its own.
    if (!FromHistory)
        recordStep();
    if (!slide->UseCamera)
        ButtonStopClick();
    SetCameraMode(!slide->UseCamera);
    IsModified = true;
}

// Brings tabs, captions and key frame panels in line with the slide's flags, without changing the
// slide. KeepPage matters only outside camera and snow modes, which each force their own page.
void TFormEditor::ApplyEditorMode(bool KeepPage) {
    TSlide *slide = GetCurrentSlide();
    if (!slide)
        return;
    UpdatingCamera = true;
    setUpdatesEnabled(false);
    const bool camera = slide->UseCamera;
    // Camera wins when both flags are set: the snow layout is then off and only the animation page
    // stays visible among the four tabs set here.
    const bool snow = slide->UseSnow && !camera;
    PageControl->setTabVisible(PageControl->indexOf(PageSlide), !camera && !snow);
    PageControl->setTabVisible(PageControl->indexOf(PageLayer), !camera);
    PageControl->setTabVisible(PageControl->indexOf(PageAnimation), !snow);
    PageControl->setTabVisible(PageControl->indexOf(PageAudio),
                               !camera && !snow && !IsEditTemplateMode);
    PageControl->setTabText(PageControl->indexOf(PageLayer),
                            QString::fromUtf8(snow ? "Эффекты" : "Слой"));
    if (camera)
        PageControl->setCurrentWidget(PageAnimation);
    else if (snow)
        PageControl->setCurrentWidget(PageLayer);
    else if (!KeepPage)
        PageControl->setCurrentWidget(PageSlide);
    applyKeyFramePanels(selectedLayer());
    // Set after applyKeyFramePanels, so that the camera state has the last word on these two
    // panels.
    PanelKeyFramesCamera->setVisible(camera);
    PanelHintCamera->setVisible(camera && mCameraHintTag != 1);
    PageControl->setTabText(PageControl->indexOf(PageAnimation),
                            QString::fromUtf8(camera ? "Анимация камеры" : "Анимация"));
    LabelKeyFrames->setText(
        QString::fromUtf8(camera ? "Ключевые кадры для камеры:" : "Ключевые кадры для анимации:"));
    setUpdatesEnabled(true);
    UpdatingCamera = false;
    layoutTopBar();
}
