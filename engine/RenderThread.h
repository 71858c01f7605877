#pragma once
// The thread that owns the OpenGL context of one window (or an off-screen pbuffer) and draws the
// show into it continuously. Other threads steer it only through the atomic flags below and the
// play clock of its context: pause and stop with acknowledgement, one-frame requests, frame
// read-back, resize, and in video mode the export of numbered frames.
//
// Contract: OnVideoFrameEvent runs on the render thread, outside the show lock, and must copy the
// frame before it returns, or take its pixels by swapping in a picture of its own (of any size):
// the next frame is read back into whatever Frame then holds. OnFinishEvent is handed to the host's
// dispatcher, which runs it on the user-interface thread later; the render thread never waits for
// it. Every wait of the steering side is bounded. Never call Close or the waiting operations while
// holding the show lock.
//
// Errors: whatever a frame throws (a layer, the show, the driver) is caught on the render thread
// and logged. It ends a running export with that message (exportError, then the finish event as
// for any ended export) or, in playback, that frame (lastFrameError); the thread goes on and can
// be closed as usual.
//
// Threads: each member below says when and where it may be called. "Before Start" means on the
// owner's thread while the thread does not run; "user-interface thread" means the owner's thread
// (the one that calls Start and Close), never the render thread; "any thread" includes the render
// thread, for example from OnVideoFrameEvent.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/ExportComposer.h"
#include "engine/base/PlaybackMath.h"
#include "engine/base/RenderContextIds.h"
#include "engine/base/Vectors.h"
#include "platform/bitmap32/Bitmap32.h"

namespace platform::gl {
class GLContext;
}
class TTexture;
class TFrameBufferObject;

// The host program's way onto its user-interface thread.
class TRenderDispatcher {
public:
    virtual ~TRenderDispatcher() = default;
    // Runs call on the user-interface thread later; never blocks the caller.
    virtual void post(std::function<void()> call) = 0;
};

using TOnVideoFrameEvent = std::function<void(TBitmap32 &Frame)>;
using TNotifyEvent = std::function<void()>;

class TRenderThread {
public:
    // How long Start waits for the render context to be made.
    static constexpr std::chrono::seconds ContextStartTimeout{30};

    // User-interface thread.
    explicit TRenderThread(bool AVideoMode);
    // Closes the thread when it still runs. User-interface thread.
    ~TRenderThread();
    TRenderThread(const TRenderThread &) = delete;
    TRenderThread &operator=(const TRenderThread &) = delete;

    // Before Start: the render context drawn into (kPlayerContext, the default, or
    // kSlideEditorContext); throws std::out_of_range for an id that names none.
    void setGpuNum(int aGpuNum) { mGpuNum = static_cast<int>(RenderContextIndex(aGpuNum)); }
    int gpuNum() const { return mGpuNum; }
    // Before Start: an X11 window to draw into; 0 (the default) draws into an off-screen pbuffer.
    void SetHwnd(unsigned long aWindow) { mHwnd = aWindow; }
    // User-interface thread, before the window drawn into is destroyed: returns once no frame is
    // being drawn, and none is drawn into the window afterwards (the driver crashes on a surface
    // made for a window that is gone).
    void WindowGoing();
    // Before Start: the size of the off-screen pbuffer.
    void setOffscreenSize(int aWidth, int aHeight);
    // Any thread: the colour behind the show in playback.
    void setClearColor(const TVector3 &color);
    // Before Start: where OnFinishEvent is posted; without one it runs on the render thread.
    void setDispatcher(TRenderDispatcher *dispatcher) { mDispatcher = dispatcher; }
    // Before Start: seconds an export frame or the start-up waits for resources before giving up.
    void setLoadTimeout(double seconds) { mLoadTimeout = seconds; }
    // Before Start: whether playback frames are shown (buffers swapped); on by default.
    void setSwapBufferEnabled(bool enabled) { mSwapBufferEnabled.store(enabled); }

    // User-interface thread: starts the thread and waits on its start-up, at most
    // ContextStartTimeout, until its context exists; throws std::runtime_error with the reason
    // when it cannot be made or is not made in time. Does nothing when the thread was started.
    void Start();
    // User-interface thread: ends the loop after the pass being drawn and waits for the thread.
    void Close();

    // User-interface thread: the window's new size; the show is letterboxed into it.
    void Resize(int aWidth, int aHeight);
    // User-interface thread: the window was shown, or changed without a new size reaching
    // Resize; the next frame takes its surface and the show's sizes anew.
    void RefreshWindow();
    // User-interface thread: waits (bounded) for a frame, then plays from the context's clock.
    void Play();
    // User-interface thread: pauses and waits (bounded) until the loop has stopped drawing.
    void Stop();
    // Any thread: asks for a pause without waiting for it.
    void JustStop();
    // User-interface thread: Stop, and the per-frame upkeep of caches and slides stops too.
    void StopAll();
    // Any thread: the per-frame upkeep runs again after StopAll.
    void CanPlayFrames() { mUpkeepStopped.store(false); }
    // Any thread: paused, and the loop has acknowledged the pause.
    bool isStopped() const { return mPlayState.load() == TPlayState::Paused; }
    // Any thread: draws until one complete frame is drawn, then pauses; does not wait.
    void renderOneFrameAndStop();
    // Any thread: a frame asked for by renderOneFrameAndStop is not complete yet.
    bool isDrawingOneFrame() const { return mOneFrameRequest.load() != TOneFrameRequest::None; }
    // User-interface thread: the same, waiting for it. False when no complete frame was drawn
    // within 6 s.
    bool renderOneFrameAndWait();
    // User-interface thread: waits (bounded) until one complete frame is drawn, pausing again
    // after it when the thread was paused.
    void waitRenderOneFrame();
    // User-interface thread: one complete frame, every clip drawn with a frame of its own, read
    // back into Bitmap32 (opaque); False and an empty bitmap when none arrived in time.
    bool saveFrame(TBitmap32 &Bitmap32);
    // User-interface thread, before or after Start: starts a frame export of the show at width x
    // height; screenWidth and screenHeight are not used. Throws std::invalid_argument for a size
    // the GPU cannot take. A running export is left first (bounded wait).
    void saveVideo(int screenWidth, int screenHeight, int width, int height,
                   double numFramesPerSec);
    // Any thread: ends a running export after the frame being drawn.
    void StopVideoRender() { mStopExportRequested.store(true); }

    // The queries below may run on any thread.
    bool isVideoMode() const { return FVideoMode; }
    bool exportRunning() const { return mExportRunning.load(); }
    // Show time of export frame i.
    double videoFrameTime(int i) const;
    // Why the last export ended early; empty when it ran to its end or was stopped.
    std::string exportError() const;
    // When the last export gave up waiting for a picture: the picture's file (empty when it is
    // drawn from none) and the seconds waited.
    struct TPictureWait {
        std::string File;
        double Seconds = 0;
    };
    std::optional<TPictureWait> exportPictureWait() const;
    // Why the last playback frame that failed did so (what it threw); empty when none has failed.
    std::string lastFrameError() const;
    // Frames drawn per second since the last Play.
    double framesPerSecond() const;
    // Frames drawn since the last Play.
    int drawnFrames() const { return mFpsFrames.load(); }
    // The letterboxed viewport inside the window, and the window, as Resize set them.
    playback::TViewport viewport() const;
    int windowWidth() const { return mWindowWidth.load(); }
    int windowHeight() const { return mWindowHeight.load(); }
    // Frames of the export that saveVideo set up, the one being drawn, and its size.
    int numFramesInVideo() const { return mNumFramesInVideo.load(); }
    int videoFrameIndex() const { return mItVideoFrame.load(); }
    int videoWidth() const { return mVideoWidth.load(); }
    int videoHeight() const { return mVideoHeight.load(); }
    // Every picture of the last frame drawn was in place.
    bool wasAllLoaded() const { return mWasAllLoaded.load(); }
    // Vendor, renderer and version of the driver; once Start has returned.
    std::string gpuParameters() const;

    // Before Start: export frames reach OnVideoFrameEvent bottom row first, as they are read
    // back, for a host that turns them over in a copy it makes anyway.
    void setBottomUpVideoFrames(bool value) { mBottomUpVideoFrames = value; }
    // Before Start: whether export frames of photos alone are composed on the processor (on a
    // software rasteriser only).
    void setExportComposition(TExportComposition mode) { mComposition = mode; }
    // Export frames composed on the processor so far.
    int64_t composedFrames() const { return mComposedFrames.load(); }

    // Before Start: the host's handlers (see the contract above).
    TOnVideoFrameEvent OnVideoFrameEvent;
    TNotifyEvent OnFinishEvent;

private:
    // The thread's life, as Start and the waits see it.
    enum class TThreadState {
        NotStarted,
        Starting, // making its context
        Running,  // the context exists; the loop runs
        Ended,    // the context is released (or was never made) and the thread is ending
    };
    // Playback as the steering side asks for it and the loop acknowledges it.
    enum class TPlayState {
        Playing,
        PauseRequested, // the loop pauses at its next pass
        Paused,         // the loop has seen the pause and draws nothing
    };
    // A request to draw until one complete frame is drawn and then pause.
    enum class TOneFrameRequest {
        None,
        Requested, // the loop starts playing at its next pass
        Drawing,   // playing until a frame with every picture in place
    };
    // A waiter's frame (waitRenderOneFrame): asked for, begun, and drawn complete.
    enum class TAwaitedFrame {
        None,
        Requested,
        Drawing,
        Drawn,
    };
    // How one export frame's drawing ended.
    enum class TExportFrame {
        Drawn,     // complete and read back into Frame
        Abandoned, // the export or the thread was stopped meanwhile
        TimedOut,  // a picture was not ready within the load time-out
    };

    void Execute();
    // Wakes a loop that waits in waitForRequest.
    void wakeLoop();
    // Sleeps up to limit, or until a request arrives. Render thread.
    void waitForRequest(std::chrono::milliseconds limit);
    void setReleaseWakers(bool on);
    bool createContext();
    void setThreadState(TThreadState state);
    void initGLState();
    void startPlayback();
    void waitForFirstSlides();
    void loopPass();
    bool runStep(void (TRenderThread::*step)());
    void stepFailed(const std::string &what);
    void reportFinishedExport();
    void renderFrame();
    void exportStep();
    bool prepareExportTarget();
    void RenderVideo(int frame);
    TExportFrame drawExportFrame(double t);
    bool composeExportFrame(double t);
    void setCamera(int width, int height);
    void readViewport(int x, int y, int width, int height, TBitmap32 &out, bool topDown = true);
    void housekeeping();
    void finishExport(const std::string &error);
    void releaseShowResources();
    void releaseContext();
    bool waitUntil(const std::function<bool()> &done, int stepMs, int maxSteps) const;
    bool threadAlive() const;

    const bool FVideoMode;
    int mGpuNum = kPlayerContext;
    unsigned long mHwnd = 0;
    std::timed_mutex mWindowLock; // held while a frame is drawn outside an export
    std::atomic<bool> mWindowGone{false};
    int mOffscreenWidth = 64, mOffscreenHeight = 64;
    std::mutex mColorLock;
    TVector3 mClearColor{0, 0, 0};
    TRenderDispatcher *mDispatcher = nullptr;
    double mLoadTimeout = 60;

    std::thread mThread;
    std::unique_ptr<platform::gl::GLContext> mContext;
    // Written by the render thread before it leaves Starting; read by Start after that.
    std::string mCreateError;
    std::string mGpuParameters;
    std::atomic<int> mMaxTextureSize{0};
    std::atomic<TThreadState> mThreadState{TThreadState::NotStarted};
    std::mutex mThreadStateLock;
    std::condition_variable mThreadStateChanged;

    std::mutex mWakeLock;
    std::condition_variable mWakeUp;
    bool mWakeRequested = false; // guarded by mWakeLock
    std::atomic<bool> mCloseRequested{false};
    std::atomic<TPlayState> mPlayState{TPlayState::Playing};
    std::atomic<TOneFrameRequest> mOneFrameRequest{TOneFrameRequest::None};
    std::atomic<TAwaitedFrame> mAwaitedFrame{TAwaitedFrame::None};
    std::atomic<bool> mUpkeepStopped{false};
    std::atomic<bool> mSwapBufferEnabled{true};
    std::atomic<bool> mWasAllLoaded{false};
    std::atomic<bool> mResized{false};
    std::atomic<bool> mSaveFrameRequested{false};
    std::atomic<double> mLastTime{0};
    // The clips' frames delivered when the paused loop last looked (loop thread only).
    uint64_t mVideoFramesSeen = 0;

    // The letterboxed viewport and the window.
    std::atomic<int> mX{0}, mY{0}, mWidth{0}, mHeight{0};
    std::atomic<int> mWindowWidth{0}, mWindowHeight{0};

    std::atomic<bool> mExportRunning{false};
    // Set by the loop each pass it spends outside an export; a new export over a running one
    // waits for it.
    std::atomic<bool> mLoopOutsideExport{false};
    std::atomic<bool> mStopExportRequested{false};
    std::atomic<bool> mExportStarted{false};
    std::atomic<int> mNumFramesInVideo{0};
    std::atomic<int> mItVideoFrame{0};
    std::atomic<int> mVideoWidth{1}, mVideoHeight{1};
    int mVideoWidth2 = 0, mVideoHeight2 = 0; // the export buffer
    std::unique_ptr<TTexture> mVideoTexture;
    std::unique_ptr<TFrameBufferObject> mVideoFBO;
    bool mFinishReported = false; // render thread only

    mutable std::mutex mResultLock;
    TBitmap32 mSavedFrame;
    bool mHasSavedFrame = false;
    std::string mExportError;
    std::optional<TPictureWait> mExportPictureWait;
    std::string mLastFrameError;
    bool mFramesFailing = false; // render thread only: the last playback frame failed
    TBitmap32 Frame;
    bool mBottomUpVideoFrames = false;
    TExportComposition mComposition = TExportComposition::Composed;
    TExportComposer mComposer; // render thread only
    std::atomic<int64_t> mComposedFrames{0};

    std::atomic<int64_t> mFpsStart{0};
    std::atomic<int> mFpsFrames{0};
};
