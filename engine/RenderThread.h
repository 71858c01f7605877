#pragma once
// The thread that owns the OpenGL context of one window (or an off-screen pbuffer) and draws the
// show into it continuously. Other threads steer it only through the atomic flags below and the
// play clock of its context: pause and stop with acknowledgement, one-frame requests, frame
// read-back, resize, and in video mode the export of numbered frames.
//
// Contract: OnVideoFrameEvent runs on the render thread, outside the show lock, and must copy the
// frame before it returns. OnFinishEvent is handed to the host's dispatcher, which runs it on the
// user-interface thread later; the render thread never waits for it. Every wait of the steering
// side is bounded. Never call Close or the waiting operations while holding the show lock.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/PlaybackMath.h"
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

using TOnVideoFrameEvent = std::function<void(const TBitmap32 &Frame)>;
using TNotifyEvent = std::function<void()>;

class TRenderThread {
public:
    explicit TRenderThread(bool AVideoMode);
    // Closes the thread when it still runs.
    ~TRenderThread();
    TRenderThread(const TRenderThread &) = delete;
    TRenderThread &operator=(const TRenderThread &) = delete;

    void setGpuNum(int aGpuNum) { mGpuNum = aGpuNum; }
    // An X11 window to draw into; 0 (the default) draws into an off-screen pbuffer.
    void SetHwnd(unsigned long aWindow) { mHwnd = aWindow; }
    void setOffscreenSize(int aWidth, int aHeight);
    void setClearColor(const TVector3 &color);
    void setDispatcher(TRenderDispatcher *dispatcher) { mDispatcher = dispatcher; }
    // Seconds an export frame or the start-up waits for resources before giving up.
    void setLoadTimeout(double seconds) { mLoadTimeout = seconds; }

    // Starts the thread and waits (bounded) until its context exists; throws std::runtime_error
    // with the reason when it cannot be made.
    void Start();
    void Close();

    void Resize(int aWidth, int aHeight);
    void Play();
    void Stop();
    void JustStop();
    void StopAll();
    void CanPlayFrames() { mStopFrames.store(0); }
    bool isStopped() const { return mPause.load() == 1 && mWasStopped.load() == 1; }
    void renderOneFrameAndStop();
    // False when no complete frame was drawn within 6 s.
    bool renderOneFrameAndWait();
    void waitRenderOneFrame();
    // One complete frame read back into Bitmap32 (opaque); False and an empty bitmap when none
    // arrived in time.
    bool saveFrame(TBitmap32 &Bitmap32);
    // Starts a frame export of the show at width x height; screenWidth and screenHeight are not
    // used. Throws std::invalid_argument for a size the GPU cannot take.
    void saveVideo(int screenWidth, int screenHeight, int width, int height,
                   double numFramesPerSec);
    // Ends a running export after the frame being drawn.
    void StopVideoRender() { mStopVideoRequest.store(1); }

    bool isVideoMode() const { return FVideoMode; }
    bool exportRunning() const { return mSaveVideo.load() == 1; }
    // Show time of export frame i.
    double videoFrameTime(int i) const;
    // Why the last export ended early; empty when it ran to its end or was stopped.
    std::string exportError() const;
    // Frames drawn per second since the last Play.
    double framesPerSecond() const;

    // The letterboxed viewport and the window.
    std::atomic<int> mX{0}, mY{0}, mWidth{0}, mHeight{0};
    std::atomic<int> mWindowWidth{0}, mWindowHeight{0};
    // Size of the screen the host set before start (the video maker's output).
    std::atomic<int> mScreenWidth{0}, mScreenHeight{0};
    std::atomic<int> mStopFrames{0};
    std::atomic<int> mSwapBufferEnabled{1};
    std::atomic<int> mNumFramesInVideo{0};
    std::atomic<int> mItVideoFrame{0};
    std::atomic<int> mVideoWidth{1}, mVideoHeight{1};
    std::atomic<bool> mWasAllLoaded{false};
    // Vendor, renderer and version of the driver, once the context exists.
    std::string mGpuParameters;

    TOnVideoFrameEvent OnVideoFrameEvent;
    TNotifyEvent OnFinishEvent;

private:
    void Execute();
    bool createContext();
    void initGLState();
    void waitForFirstSlides();
    void loopPass();
    void renderFrame();
    void exportStep();
    bool prepareExportTarget();
    void RenderVideo(int frame);
    void setCamera(int width, int height);
    void readViewport(int x, int y, int width, int height, TBitmap32 &out);
    void housekeeping();
    void finishExport(const std::string &error);
    void releaseContext();
    bool waitUntil(const std::function<bool()> &done, int stepMs, int maxSteps) const;
    bool threadAlive() const;

    const bool FVideoMode;
    int mGpuNum = 0;
    unsigned long mHwnd = 0;
    int mOffscreenWidth = 64, mOffscreenHeight = 64;
    std::mutex mColorLock;
    TVector3 mClearColor{0, 0, 0};
    TRenderDispatcher *mDispatcher = nullptr;
    double mLoadTimeout = 60;

    std::thread mThread;
    std::unique_ptr<platform::gl::GLContext> mContext;
    std::string mCreateError;
    // Set once by the render thread when its context exists; Start waits on it.
    std::atomic<int> mMaxTextureSize{0};

    std::atomic<int> mBeginCreate{0}, mWasCreate{0}, mWasReleased{0};
    std::atomic<int> mRender{1}, mPause{0}, mWasStopped{0};
    std::atomic<int> mRenderOneFrameAndStop{0};
    std::atomic<int> mBeginRenderFrame{0}, mEndRenderFrame{0};
    std::atomic<int> mWasResize{0};
    std::atomic<int> mSaveFrame{0}, mItSaveFrame{0};
    std::atomic<int> mSaveVideo{0}, mSaveVideoEnd{0}, mStopVideoRequest{0};
    std::atomic<double> mLastTime{0};
    double mNumFramesPerSecond = 0;
    int mVideoWidth2 = 0, mVideoHeight2 = 0;
    std::unique_ptr<TTexture> mVideoTexture;
    std::unique_ptr<TFrameBufferObject> mVideoFBO;
    bool FinishCalled = false;
    std::atomic<bool> mExportStarted{false};

    mutable std::mutex mResultLock;
    TBitmap32 mSavedFrame;
    bool mHasSavedFrame = false;
    std::string mExportError;
    TBitmap32 Frame;

    std::atomic<int64_t> mFpsStart{0};
    std::atomic<int> mFpsFrames{0};
};
