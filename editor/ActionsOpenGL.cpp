#include "editor/ActionsOpenGL.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/TempManager.h"
#include "editor/EditorRules.h"
#include "editor/LayerAccess.h"
#include "engine/RenderContext.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerImage.h"
#include "layers/PictureRoutines.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"
#include "widgets/PositionControls.h"

namespace {

// Finish events of the render thread run on the user-interface thread.
class TQtDispatcher : public TRenderDispatcher {
public:
    void post(std::function<void()> call) override {
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    }
};

} // namespace

TActionsOpenGL::TActionsOpenGL(TPlayerControls controls, TPlayerHost &host, TMyTimer &clock)
    : Controls(std::move(controls)), Host(host), Clock(clock),
      mDispatcher(std::make_unique<TQtDispatcher>()) {
    if (Controls.TrackBar) {
        Controls.TrackBar->SetMin(0);
        Controls.TrackBar->SetMax(BarMax);
    }
}

TActionsOpenGL::~TActionsOpenGL() { DestroyOpenGL(); }

void TActionsOpenGL::CreateOpenGL(unsigned long window) {
    if (RenderThread)
        return;
    mFrame = 0;
    mUpdateSlides.store(1);
    SavedSlide.reset();
    Clock.Stop();
    if (!SlideContainer)
        SlideContainer = std::make_unique<TSlideContainer>();
    // The player draws photos, fills and texts from their keys, however the window was started.
    RegisterEngineLayerKinds();
    UpdateRamkaLayers();
    LoadThread = std::make_unique<TLoadThread>();
    LoadThread->Start();

    auto thread = std::make_unique<TRenderThread>(false);
    thread->setGpuNum(kPlayerContext);
    thread->SetHwnd(window);
    if (window == 0) {
        // The pbuffer cannot grow with the panel: it is made as large as the panel can get.
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize(1920, 1080);
        thread->setOffscreenSize(std::max(1, size.width()), std::max(1, size.height()));
    }
    thread->setClearColor({0, 0, 0});
    thread->setDispatcher(mDispatcher.get());
    // A missing picture must not hold the first frame of an empty window for a minute.
    thread->setLoadTimeout(5);
    thread->Start();
    RenderThread = std::move(thread);
    FormOnResize();
    RenderThread->renderOneFrameAndStop();
    mFullscrean = false;
    mTickHeld = false;
    RequestTick();
}

void TActionsOpenGL::DestroyOpenGL() {
    if (!RenderThread)
        return;
    RenderThread->CanPlayFrames();
    // Textures and geometry of context 0 are freed by its render thread while it still runs:
    // names left in the pools would point into the next context, which draws nothing with them.
    TTextureContainerGroup &textures = TextureContainerGroups[kPlayerContext];
    TGeometryContainer &geometry = GeometryContainers[kPlayerContext];
    (void)textures.releaseAllVideo();
    (void)textures.ReleaseAll();
    if (SlideContainer) {
        auto lock = LockShow(SlideContainer.get());
        if (TSlide *slide = SlideContainer->getCurrentSlide())
            slide->Release(kPlayerContext);
    }
    (void)geometry.Release();
    RenderThread->Close();
    textures.canBind();
    geometry.CanBind();
    RenderThread.reset();
    if (LoadThread)
        LoadThread->Close();
    LoadThread.reset();
    SavedSlide.reset();
    Clock.Stop();
}

void TActionsOpenGL::ActiveteOpenGL() {
    if (SlideContainer)
        SlideContainer->mTimeExactly.store(1);
}

void TActionsOpenGL::UpdateRamkaLayers() {
    if (!SlideContainer)
        return;
    auto lock = LockShow(SlideContainer.get());
    for (int i = 0; i < SlideContainer->Count(); ++i) {
        TSlide *slide = SlideContainer->GetItems(i);
        bool has = false;
        for (int k = 0; k < slide->Count() && !has; ++k)
            has = slide->GetItems(k)->name == "ramka";
        if (!has)
            slide->Add(MakeRamkaLayer());
    }
}

bool TActionsOpenGL::stripHasSlides() const {
    return Controls.TimeLine && Controls.TimeLine->FrameList().Count() > 0;
}

void TActionsOpenGL::selectStripFrame(int index, bool callEvent, bool moveToFrame) {
    if (Controls.TimeLine && index >= 0 && index < Controls.TimeLine->FrameList().Count())
        Controls.TimeLine->SelectFrame(index, callEvent, moveToFrame);
}

void TActionsOpenGL::refreshShowLength() {
    const bool empty = Host.FirstSlideEmpty();
    mAllTime = empty ? 0 : SlideContainer->mAllTime;
    if (Controls.LabelTime2)
        Controls.LabelTime2->setText(QString::fromStdString(PlayerTimeText(mAllTime, mAllTime)));
    for (QLabel *label : Controls.ShowLengthLabels)
        label->setText(QString::fromStdString(ShowLengthText(mAllTime)));
}

void TActionsOpenGL::UpdateTimer() {
    if (Controls.TimerOpenGL)
        Controls.TimerOpenGL->stop();
    if (!RenderThread || !SlideContainer)
        return;
    ++TickTag;
    // A pass of a paused player follows a change: it refreshes everything at once.
    const bool movingBefore = IsPlaying() || Host.TransitionPreviewRunning();
    try {
        if (mUpdateSlides.exchange(0) == 1) {
            // Slides changed in ways the paused view does not see (a photo, a text): draw anew.
            mPaintedView = {};
            UpdateRamkaLayers();
            refreshShowLength();
            // A new show length moves the knob of a paused show to where its time label says.
            if (!IsPlaying() && !MovingTrackBar && Controls.TrackBar)
                Controls.TrackBar->SetPosition(PositionForTime(
                    Clock.Get(), mAllTime, Controls.TrackBar->Min(), Controls.TrackBar->Max()));
        }
        if (!IsPlaying() && (TickTag % 4 == 0 || !movingBefore))
            Host.UpdateHistoryItems();
        const double t = Clock.Get();
        if (Controls.LabelTime1)
            Controls.LabelTime1->setText(QString::fromStdString(PlayerTimeText(t, mAllTime)));
        if (Controls.ButtonPlay)
            Controls.ButtonPlay->setChecked(IsPlaying());
        if (IsPlaying())
            playingTick(t);
    } catch (...) {
        restartTick();
        throw;
    }
    const bool moving = restartTick();
    if (TickTag > 4 || !moving) {
        Host.UpdateStatusBar(false);
        if (Controls.PanelButtonEdit) {
            const bool previewHidden =
                !Controls.Image32Preview || !Controls.Image32Preview->isVisible();
            const bool transitionRunning = Host.TransitionPreviewRunning();
            Controls.PanelButtonEdit->setVisible(previewHidden && !MovingTrackBar && !mFullscrean &&
                                                 (!IsPlaying() || transitionRunning));
        }
        TickTag = 0;
        // A change the render thread could not take yet is asked for again shortly.
        if (!repaintIfChanged() && Controls.TimerOpenGL && !Controls.TimerOpenGL->isActive())
            Controls.TimerOpenGL->start(RepaintRetryMs);
    }
}

void TActionsOpenGL::UpdateSlides() {
    mUpdateSlides.store(1);
    RequestTick();
}

void TActionsOpenGL::RequestTick() {
    if (!Controls.TimerOpenGL || mTickHeld)
        return;
    // A pass already due, or the running tick of a moving show, comes soon enough.
    if (!Controls.TimerOpenGL->isActive())
        Controls.TimerOpenGL->start(0);
}

// A paused show moves nothing from tick to tick: the tick runs while the show or the transition
// preview moves, and a paused player waits for the next change. True while it runs on.
bool TActionsOpenGL::restartTick() {
    const bool moving = IsPlaying() || Host.TransitionPreviewRunning();
    if (Controls.TimerOpenGL && moving && !mTickHeld)
        Controls.TimerOpenGL->start(PlayingTickMs);
    return moving;
}

// The tick draws a paused player again only when its picture may have changed: a still picture
// drawn over and over kept the renderer busy while the user did nothing. False when a change is
// still to be drawn because the render thread could not take it yet.
bool TActionsOpenGL::repaintIfChanged() {
    if (!RenderThread || !SlideContainer)
        return true;
    const TPausedView view{Clock.Get(),
                           SlideContainer->mAllTime,
                           SlideContainer->getCurrentNum(),
                           SlideContainer->GetSelectedSlide(),
                           SlideContainer->Count(),
                           RenderThread->windowWidth(),
                           RenderThread->windowHeight()};
    if (IsPlaying() || view == mPaintedView)
        return true;
    // A frame still being drawn for an earlier request takes this change along: asked for only
    // once that frame was done, the same picture was drawn again after the player went quiet.
    // Anything else the thread is doing takes no request: it is asked again shortly.
    if (!RenderThread->isStopped() && !RenderThread->isDrawingOneFrame())
        return false;
    mPaintedView = view;
    RenderThread->renderOneFrameAndStop();
    return true;
}

void TActionsOpenGL::playingTick(double t) {
    mUpdatePos.store(0);
    const bool transitionRunning = Host.TransitionPreviewRunning();
    if (SlideContainer->mKeys) {
        TSlide *current = SlideContainer->getCurrentSlide();
        if (current && t >= current->mBeginTime + current->mTimeLength) {
            PlayPause(true, true, false);
            const int count = std::max(1, SlideContainer->Count());
            SlideContainer->SetSelectedSlide((SlideContainer->GetSelectedSlide() + 1) % count);
            RenderThread->renderOneFrameAndStop();
            return;
        }
    }
    TPosbar *bar = Controls.TrackBar;
    if (bar)
        bar->SetPosition(PositionForTime(t, mAllTime, bar->Min(), bar->Max()));
    if (Controls.TimeLine && Controls.TimeLine->TimeLineBlock())
        Controls.TimeLine->TimeLineBlock()->SetTimePosition(mAllTime > 0 ? Round64(t * 1000) : 0);
    const bool atEnd = bar ? bar->Position() >= bar->Max() : t >= mAllTime;
    if (atEnd) {
        if (!SlideContainer->mRepeat) {
            if (mFullscrean)
                SetFullscreenMode(false, false);
            if (transitionRunning)
                Host.StopTransition();
            else
                Stop(true);
            return;
        }
        Clock.SetTime(0);
        SlideContainer->SetSelectedSlide(0);
    }
    ++mFrame;
    const int rendered = SlideContainer->getCurrentRenderSlide();
    if (Controls.TimeLine && !transitionRunning && rendered >= 0 &&
        rendered != Controls.TimeLine->FrameIndex() && rendered != Controls.TimeLine->EffectIndex())
        selectStripFrame(rendered, false, true);
}

void TActionsOpenGL::FormOnPaint() {
    if (RenderThread && RenderThread->isStopped())
        RenderThread->renderOneFrameAndStop();
}

void TActionsOpenGL::RequestFrame() {
    if (RenderThread && !IsPlaying())
        RenderThread->renderOneFrameAndStop();
}

void TActionsOpenGL::FormOnResize() {
    if (!Controls.PanelRight || !Controls.PanelPlayer || !SlideContainer)
        return;
    QRect area = Controls.PanelRight->rect();
    const bool bars = Controls.PanelPlayerTop && Controls.PanelPlayerBottom &&
                      Controls.PanelPlayerTop->isVisible() &&
                      Controls.PanelPlayerBottom->isVisible();
    if (bars) {
        area = QRect(QPoint(0, Controls.PanelPlayerTop->geometry().bottom() + 1),
                     QPoint(area.right(), Controls.PanelPlayerBottom->geometry().top() - 1));
        // The slide-editor button has its own row under the picture, whatever the proportions:
        // a picture as high as the area would have it stand on the slide.
        if (Controls.PanelButtonEdit)
            area.setBottom(area.bottom() - Controls.PanelButtonEdit->height() - 8);
    }
    const TRect32 bounds{area.left(), area.top(), area.left() + area.width(),
                         area.top() + area.height()};
    TRect32 fit = GetFitRect(bounds, Round(SlideContainer->GetAspect() * 160), 160, 2, 2);
    fit.Bottom -= 1;
    const QRect target(fit.Left, fit.Top, std::max(1, fit.Width()), std::max(1, fit.Height()));
    if (Controls.PanelPlayer->geometry() != target)
        Controls.PanelPlayer->setGeometry(target);
    if (RenderThread) {
        // Full screen too: a view of the screen's size in a smaller panel would draw the picture
        // off-centre and cut.
        RenderThread->Resize(target.width(), target.height());
        // A paused player shows the new size at once, at its current time.
        FormOnPaint();
    }
    if (QWidget *edit = Controls.PanelButtonEdit) {
        const int bottomTop = Controls.PanelPlayerBottom
                                  ? Controls.PanelPlayerBottom->geometry().top()
                                  : area.bottom();
        const int x = (Controls.PanelRight->width() - edit->width()) / 2;
        const int y = std::min((target.bottom() + bottomTop) / 2 - edit->height() / 2,
                               bottomTop - 8 - edit->height());
        edit->move(x, y);
    }
}

void TActionsOpenGL::PlayerShown() {
    if (!RenderThread)
        return;
    RenderThread->RefreshWindow();
}

bool TActionsOpenGL::IsPlaying() const { return !Clock.isPause(); }

void TActionsOpenGL::PauseIfPlaying() {
    if (IsPlaying())
        PlayPause(true, true, false);
}

void TActionsOpenGL::PlayPause(bool BassPlay, bool Pause, bool RenderWait) {
    Host.HideImagePreview();
    if (!RenderThread)
        return;
    if (Clock.isPause() && !Pause && stripHasSlides()) {
        if (BassPlay) {
            const int index = SlideContainer->getCurrentNum();
            selectStripFrame(index, false, true);
            Host.MusicPlay(Round64(Clock.Get() * 1000));
            LastSlideIndex = index;
        }
        RenderThread->Play();
        Clock.Play();
        RequestTick();
        return;
    }
    Host.MusicPause();
    Clock.Pause();
    if (RenderWait)
        RenderThread->renderOneFrameAndWait();
    else
        RenderThread->renderOneFrameAndStop();
    // The last pass shows the button released and the time the show stopped at.
    RequestTick();
}

void TActionsOpenGL::Stop(bool IngorePlaying) {
    Host.HideImagePreview();
    if (!IsPlaying() && !IngorePlaying)
        return;
    PlayPause(true, true, false);
    if (!RenderThread)
        return;
    if (Controls.TimeLine && LastSlideIndex >= 0 &&
        LastSlideIndex < Controls.TimeLine->FrameList().Count()) {
        Host.MusicPause();
        Clock.Pause();
        SlideContainer->SetSelectedSlide(LastSlideIndex);
        RenderThread->renderOneFrameAndStop();
        selectStripFrame(LastSlideIndex, true, true);
        RequestTick();
        return;
    }
    Host.MusicPause();
    Clock.Stop();
    RenderThread->JustStop();
    RenderThread->renderOneFrameAndStop();
    if (Controls.TrackBar)
        Controls.TrackBar->SetPosition(0);
    SlideContainer->SetSelectedSlide(0);
    selectStripFrame(0, true, true);
    RequestTick();
}

void TActionsOpenGL::ChangeTrackBarBegin() {
    if (Host.TransitionPreviewRunning()) {
        PlayOnTrackBar = false;
        Host.StopTransition();
        return;
    }
    PlayOnTrackBar = MovingTrackBar = IsPlaying();
    if (PlayOnTrackBar)
        PlayPause(true, true, false);
    RequestTick();
}

void TActionsOpenGL::ChangeTrackBar(bool MoveToSlide) {
    if (IsPlaying() || !stripHasSlides() || !RenderThread || !Controls.TrackBar)
        return;
    Host.HideImagePreview();
    TPosbar *bar = Controls.TrackBar;
    const double t =
        TimeForPosition(bar->Position(), SlideContainer->mAllTime, bar->Min(), bar->Max());
    Clock.SetTime(t);
    const int shown = SlideContainer->GetSlideAtTime(t);
    // Play starts from the container's slide and ends back on it.
    SlideContainer->SetSelectedSlide(shown);
    selectStripFrame(shown, false, MoveToSlide);
    if (Controls.TimeLine && Controls.TimeLine->TimeLineBlock())
        Controls.TimeLine->TimeLineBlock()->SetTimePosition(Round64(t * 1000));
    FormOnPaint();
    RequestTick();
}

void TActionsOpenGL::ChangeTrackBarEnd() {
    MovingTrackBar = false;
    if (PlayOnTrackBar && !IsPlaying())
        PlayPause(true, false, false);
    RequestTick();
}

void TActionsOpenGL::SetFullscreenMode(bool Mode, bool /*FromBegin*/) {
    QMainWindow *window = Controls.Window;
    LastMousePos = QPoint(0, 0);
    if (window) {
        window->setUpdatesEnabled(false);
        if (Mode) {
            OldFormGeometry = window->geometry();
            OldFormState = static_cast<int>(window->windowState());
            window->showFullScreen();
        } else {
            window->setWindowState(static_cast<Qt::WindowStates>(OldFormState));
            if (!(OldFormState & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                window->setGeometry(OldFormGeometry);
        }
    }
    mFullscrean = Mode;
    if (Controls.ButtonFullscreen) {
        Controls.ButtonFullscreen->setChecked(Mode);
        Controls.ButtonFullscreen->setToolTip(Mode ? "Выход из полноэкранного режима"
                                                   : "Полноэкранный просмотр");
    }
    if (Controls.PanelRight) {
        QPalette palette = Controls.PanelRight->palette();
        palette.setColor(QPalette::Window, Mode ? Qt::black : QColor(192, 192, 192));
        Controls.PanelRight->setPalette(palette);
        Controls.PanelRight->setAutoFillBackground(true);
    }
    for (QWidget *w : Controls.HiddenInFullscreen)
        w->setVisible(!Mode);
    Host.FullscreenChanged(Mode);
    if (Mode && !IsPlaying())
        PlayPause(true, false, false);
    else if (!Mode && IsPlaying())
        PlayPause(true, true, false);
    if (window)
        window->setUpdatesEnabled(true);
    FormOnResize();
    RequestTick();
}

TBitmap32 TActionsOpenGL::GrabFrame() {
    TBitmap32 frame;
    if (RenderThread)
        RenderThread->saveFrame(frame);
    return frame;
}

bool TActionsOpenGL::StartSaveFrame(
    const std::string &projectFileName, const std::string &timeText,
    const std::function<std::string(const std::string &)> &askFileName, TRenderThread *source) {
    const std::string chosen = askFileName(SaveFrameFileName(projectFileName, timeText));
    if (chosen.empty())
        return false;
    TBitmap32 frame;
    if (source)
        source->saveFrame(frame);
    else
        frame = GrabFrame();
    if (frame.Width() <= 0 || frame.Height() <= 0)
        return false;
    return SaveBitmap32ToFile(&frame, chosen, -1);
}

void TActionsOpenGL::PrepareEditor() {
    if (!RenderThread)
        return;
    (void)TextureContainerGroups[kPlayerContext].releaseAllVideo();
    RenderThread->StopAll();
    {
        auto lock = LockShow(SlideContainer.get());
        SavedSlide.reset();
        if (TSlide *slide = SlideContainer->GetItems(SlideContainer->GetSelectedSlide())) {
            slide->UseCamera = false;
            SavedSlide = std::make_unique<TSlide>();
            SavedSlide->Copy(*slide, true, true, false);
        }
    }
    mTickHeld = true;
    Controls.TimerOpenGL->stop();
}

void TActionsOpenGL::StartRender(int GpuNum, bool Restore, bool IsMoveStoryboard) {
    if (!RenderThread)
        return;
    {
        auto lock = LockShow(SlideContainer.get());
        const int current = SlideContainer->GetSelectedSlide();
        TSlide *slide = SlideContainer->GetItems(current);
        TSlide *next = SlideContainer->GetItems(current + 1);
        for (TSlide *held : {slide, next})
            if (held)
                held->Release(kPlayerContext);
        // Re-ordering the slides after a strip drag belongs to the story board's commands.
        if (!IsMoveStoryboard && Restore && SavedSlide && slide) {
            slide->mSelected.ClearSelection();
            slide->Copy(*SavedSlide, true, true, true);
            SlideContainer->SetSlideLengths(*slide, SavedSlide->mTimeLength,
                                            SavedSlide->mAnimationLength);
            slide->Sort();
        }
        SavedSlide.reset();
        for (TSlide *held : {slide, next})
            if (held)
                held->AddRef(kPlayerContext);
    }
    const QColor back = Controls.PanelPlayer
                            ? Controls.PanelPlayer->palette().color(QPalette::Window)
                            : QColor(Qt::black);
    RenderThread->setClearColor(
        {float(back.red() / 255.0), float(back.green() / 255.0), float(back.blue() / 255.0)});
    RenderThread->CanPlayFrames();
    mTickHeld = false;
    UpdateSlides();
    (void)GpuNum; // the player's sizes are told to the show for its own context
    FormOnResize();
    RenderThread->renderOneFrameAndStop();
    mUpdatePos.store(1);
}

void TActionsOpenGL::CheckEmptyTempFiles() {
    try {
        std::set<std::string> used;
        if (SlideContainer) {
            auto lock = LockShow(SlideContainer.get());
            for (int i = 0; i < SlideContainer->Count(); ++i) {
                TSlide *slide = SlideContainer->GetItems(i);
                for (int k = 0; k < slide->Count(); ++k) {
                    std::string crop = CropFileOf(slide->GetItems(k));
                    if (!crop.empty())
                        used.insert(std::move(crop));
                }
            }
        }
        if (used.empty()) {
            TempManager().ClearFiles();
            return;
        }
        auto &files = TempManager().FilesList();
        std::vector<std::string> kept;
        for (const std::string &file : files) {
            if (used.count(file)) {
                kept.push_back(file);
                continue;
            }
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
        files = std::move(kept);
    } catch (...) {
        // A file that cannot be deleted is left behind; the run folder goes at exit.
    }
}
