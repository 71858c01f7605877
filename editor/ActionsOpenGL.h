#pragma once
// The host of the editor's player: builds and tears down the engine of render context 0 (the
// show, the load thread, the render thread on the player panel), answers the window's 1 ms tick
// (time labels, position bar, strip cursor, end of show, slide-by-slide play), plays, pauses,
// stops and seeks the show with its soundtrack, switches full screen, saves the current frame and
// removes temporary crop files that no layer uses.
//
// The tick runs only while the show or the transition preview moves. A paused player waits for
// changes instead: whatever changes what it shows (the clock, the show, the selection, a panel)
// asks for one pass of the tick through RequestTick, so an idle window does no work.
//
// Threads: everything here runs on the user-interface thread. It steers the render thread only
// through that thread's request operations; slide lists change only under the show lock.

#include <QPoint>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/RenderThread.h"

class QAbstractButton;
class QLabel;
class QMainWindow;
class QTimer;
class QWidget;
class TLoadThread;
class TMyTimer;
class TPosbar;
class TSlide;
class TTimeLine;

// The controls of the main window the player drives; the window fills it once.
struct TPlayerControls {
    QMainWindow *Window = nullptr;
    QWidget *PanelRight = nullptr, *PanelPlayer = nullptr, *PanelPlayerTop = nullptr,
            *PanelPlayerBottom = nullptr, *PanelButtonEdit = nullptr, *Image32Preview = nullptr;
    QLabel *LabelTime1 = nullptr, *LabelTime2 = nullptr;
    std::vector<QLabel *> ShowLengthLabels;
    TPosbar *TrackBar = nullptr;
    QAbstractButton *ButtonPlay = nullptr, *ButtonFullscreen = nullptr;
    TTimeLine *TimeLine = nullptr;
    QTimer *TimerOpenGL = nullptr;
    // Shown exactly while full screen is off.
    std::vector<QWidget *> HiddenInFullscreen;
};

// What the player asks of the other action objects.
class TPlayerHost {
public:
    virtual ~TPlayerHost() = default;
    virtual bool FirstSlideEmpty() = 0;
    virtual void UpdateHistoryItems() = 0;
    virtual void UpdateStatusBar(bool IgnoreLastValues) = 0;
    virtual void MusicPlay(int64_t Ms) = 0;
    virtual void MusicPause() = 0;
    virtual void HideImagePreview() = 0;
    virtual bool TransitionPreviewRunning() = 0;
    virtual void StopTransition() = 0;
    // Called with the new state; the window lays itself out for it.
    virtual void FullscreenChanged(bool On) = 0;
};

class TActionsOpenGL {
public:
    // The position bar runs from 0 to BarMax.
    static constexpr int64_t BarMax = 100000;
    // The player's tick while the show or the transition preview moves.
    static constexpr int PlayingTickMs = 1;
    // How soon a paused pass asks again for a frame the render thread could not take yet.
    static constexpr int RepaintRetryMs = 15;

    // clock: the play clock of the show (context 0's in the program).
    TActionsOpenGL(TPlayerControls controls, TPlayerHost &host, TMyTimer &clock);
    ~TActionsOpenGL();
    TActionsOpenGL(const TActionsOpenGL &) = delete;
    TActionsOpenGL &operator=(const TActionsOpenGL &) = delete;

    TPlayerControls Controls;
    TPlayerHost &Host;
    TMyTimer &Clock;

    bool mFullscrean = false;
    std::atomic<int> mUpdateSlides{0};
    double mAllTime = 0;
    std::atomic<int> mUpdatePos{0};
    int mFrame = 0;
    std::unique_ptr<TLoadThread> LoadThread;
    std::unique_ptr<TRenderThread> RenderThread;
    std::unique_ptr<TSlide> SavedSlide;
    bool MovingTrackBar = false, PlayOnTrackBar = false;
    int LastSlideIndex = -1;
    QRect OldFormGeometry;
    int OldFormState = 0;
    QPoint LastMousePos;
    int TickTag = 0;

    // Builds the engine; window is the X11 window drawn into (0: an off-screen pbuffer of the
    // player's size). Nothing when a render thread exists. Throws when no context can be made.
    void CreateOpenGL(unsigned long window);
    void DestroyOpenGL();
    void ActiveteOpenGL();
    void DeativateOpenGL() {}
    void UpdateTimer();
    // The show changed (slides, lengths, pictures): the next pass takes its length and draws it.
    void UpdateSlides();
    // Something a paused player shows may have changed: one pass of the tick as soon as the window
    // is idle. Nothing while the slide editor has the show (between PrepareEditor and StartRender).
    void RequestTick();
    void UpdateRamkaLayers();
    void FormOnPaint();
    void RenderAndStop() { FormOnPaint(); }
    // A paused player draws one frame even while an earlier one is still being drawn.
    void RequestFrame();
    void FormOnResize();
    // The player panel became visible: its window has its size only now.
    void PlayerShown();
    void ChangeTrackBarBegin();
    void ChangeTrackBar(bool MoveToSlide);
    void ChangeTrackBarEnd();
    bool IsPlaying() const;
    void PauseIfPlaying();
    void PlayPause(bool BassPlay, bool Pause, bool RenderWait);
    void Stop(bool IngorePlaying);
    void SetFullscreenMode(bool Mode, bool FromBegin);
    // The current frame as a picture; empty when none was drawn in time.
    TBitmap32 GrabFrame();
    // Asks for a file (named SaveFrameFileName(...)) and writes the frame there; the frame of
    // source when given (the slide editor's preview), else the player's. False when nothing
    // was written.
    bool StartSaveFrame(const std::string &projectFileName, const std::string &timeText,
                        const std::function<std::string(const std::string &)> &askFileName,
                        TRenderThread *source = nullptr);
    // Before the slide editor: the player stops and keeps a copy of the selected slide.
    void PrepareEditor();
    // The show goes back to the player after the slide editor hid (GpuNum 1; Restore puts the
    // kept copy back over the edited slide) or after the strip re-ordered slides (GpuNum 0).
    void StartRender(int GpuNum, bool Restore, bool IsMoveStoryboard);
    // Deletes the temporary files no picture layer uses.
    static void CheckEmptyTempFiles();

private:
    bool stripHasSlides() const;
    void selectStripFrame(int index, bool callEvent, bool moveToFrame);
    void refreshShowLength();
    void playingTick(double t);
    bool repaintIfChanged();
    bool restartTick();

    // What a paused player's picture depends on, as the tick last asked for it to be drawn.
    struct TPausedView {
        double time = -1, length = 0;
        int slide = -1, selected = -1, slides = 0, width = 0, height = 0;
        bool operator==(const TPausedView &) const = default;
    };
    TPausedView mPaintedView;
    // The slide editor has the show: no pass runs until StartRender.
    bool mTickHeld = false;

    std::unique_ptr<TRenderDispatcher> mDispatcher;
};
