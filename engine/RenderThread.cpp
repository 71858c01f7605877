#include "engine/RenderThread.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include <GL/gl.h>
#include <GL/glu.h>

#include "core/AppLog.h"
#include "engine/RenderContext.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/FrameBufferObject.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/SceneCamera.h"
#include "engine/gpu/Texture.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/VideoSources.h"
#include "platform/gl/GLContext.h"

namespace {

int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A paused loop sleeps until a request wakes it (a one-frame request, play, close, an export) or,
// at the latest, for this long: the caches' and the geometry pool's releases (the slide editor
// opening and closing) are answered by the upkeep of the next pass.
constexpr std::chrono::milliseconds kPausedPass{50};
// A frame asked for alone that came out incomplete (a picture still decoding, no window size yet)
// is tried again after this, not at once: drawn over and over, the first frame kept a core busy
// for the seconds the first pictures took to load.
constexpr std::chrono::milliseconds kIncompleteFrameRetry{10};

std::string glString(GLenum name) {
    const auto *text = reinterpret_cast<const char *>(glGetString(name));
    return text ? text : "";
}

// The largest side an export may have: the power-of-two buffer must fit the GPU.
constexpr int exportBufferMinimum = 2048;

void logError(const std::string &text) { AppLog().LogW("Render thread: " + text); }

} // namespace

TRenderThread::TRenderThread(bool AVideoMode) : FVideoMode(AVideoMode) {}

TRenderThread::~TRenderThread() { Close(); }

void TRenderThread::setOffscreenSize(int aWidth, int aHeight) {
    mOffscreenWidth = aWidth > 0 ? aWidth : 1;
    mOffscreenHeight = aHeight > 0 ? aHeight : 1;
}

void TRenderThread::setClearColor(const TVector3 &color) {
    std::lock_guard lock(mColorLock);
    mClearColor = color;
}

bool TRenderThread::threadAlive() const {
    return mThread.joinable() && mThreadState.load() != TThreadState::Ended;
}

void TRenderThread::setThreadState(TThreadState state) {
    {
        std::lock_guard lock(mThreadStateLock);
        mThreadState.store(state);
    }
    mThreadStateChanged.notify_all();
}

bool TRenderThread::waitUntil(const std::function<bool()> &done, int stepMs, int maxSteps) const {
    for (int i = 0; i < maxSteps; ++i) {
        if (done())
            return true;
        if (!threadAlive())
            return done();
        sleepMs(stepMs);
    }
    return done();
}

void TRenderThread::Start() {
    if (mThread.joinable())
        return;
    mCloseRequested.store(false);
    setThreadState(TThreadState::Starting);
    mThread = std::thread([this] { Execute(); });
    // The context is made first; the start-up wait for the first slides comes after.
    std::unique_lock lock(mThreadStateLock);
    const bool settled = mThreadStateChanged.wait_for(lock, ContextStartTimeout, [this] {
        return mThreadState.load() != TThreadState::Starting;
    });
    lock.unlock();
    if (!settled) {
        // Still making its context: it ends as soon as it has, and Close waits for that.
        mCloseRequested.store(true);
        throw std::runtime_error("The render context was not made within " +
                                 std::to_string(ContextStartTimeout.count()) + " s.");
    }
    if (mThreadState.load() == TThreadState::Running)
        return;
    // The error text is read only once the thread has ended.
    mThread.join();
    throw std::runtime_error(mCreateError.empty() ? "The render context cannot be made."
                                                  : mCreateError);
}

void TRenderThread::Close() {
    mCloseRequested.store(true);
    wakeLoop();
    if (mThread.joinable())
        mThread.join();
}

void TRenderThread::wakeLoop() {
    {
        std::lock_guard lock(mWakeLock);
        mWakeRequested = true;
    }
    mWakeUp.notify_one();
}

void TRenderThread::waitForRequest(std::chrono::milliseconds limit) {
    std::unique_lock lock(mWakeLock);
    mWakeUp.wait_for(lock, limit, [this] { return mWakeRequested; });
    mWakeRequested = false;
}

// A release of this context's caches waits for the loop's upkeep: it wakes a paused loop.
void TRenderThread::setReleaseWakers(bool on) {
    TRenderContext &context = RenderContext(mGpuNum);
    std::function<void()> waker;
    if (on)
        waker = [this] { wakeLoop(); };
    context.textureCache().setRenderThreadWaker(waker);
    context.geometryPool().setRenderThreadWaker(waker);
}

void TRenderThread::Execute() {
    if (!createContext()) {
        setThreadState(TThreadState::Ended);
        return;
    }
    setThreadState(TThreadState::Running);
    setReleaseWakers(true);
    if (!mCloseRequested.load())
        runStep(&TRenderThread::startPlayback);
    while (!mCloseRequested.load())
        loopPass();
    setReleaseWakers(false);
    runStep(&TRenderThread::releaseShowResources);
    releaseContext();
    setThreadState(TThreadState::Ended);
}

// Runs one step of the loop. What it throws ends the running export or the frame, never the
// thread. False when it threw.
bool TRenderThread::runStep(void (TRenderThread::*step)()) {
    try {
        (this->*step)();
        return true;
    } catch (const std::exception &e) {
        stepFailed(e.what());
    } catch (...) {
        stepFailed("an exception that is not a std::exception");
    }
    return false;
}

void TRenderThread::stepFailed(const std::string &what) {
    mWasAllLoaded.store(false);
    if (mExportRunning.load()) {
        const std::string error = "The video export stopped at frame " +
                                  std::to_string(mItVideoFrame.load()) + ": " + what;
        logError(error);
        finishExport(error);
        return;
    }
    {
        std::lock_guard lock(mResultLock);
        // Frames that keep failing for one reason are logged once, not at every pass.
        if (!mFramesFailing || mLastFrameError != what)
            logError("a frame failed: " + what);
        mLastFrameError = what;
    }
    mFramesFailing = true;
    sleepMs(50); // a failing show does not keep a core busy
}

// The caches are made ready, and the player waits for its first slides before its clock runs.
void TRenderThread::startPlayback() {
    initGLState();
    mLastTime.store(0);
    TMyTimer &clock = RenderContext(mGpuNum).playClock();
    const bool wasPaused = clock.isPause();
    const bool player = mGpuNum == kPlayerContext && !FVideoMode;
    if (player)
        waitForFirstSlides();
    renderFrame();
    if (player && !wasPaused)
        clock.Play();
}

bool TRenderThread::createContext() {
    try {
        if (mHwnd != 0) {
            mContext = platform::gl::GLContext::createForWindow(mHwnd);
            mContext->setSwapInterval(1);
        } else {
            mContext = platform::gl::GLContext::createOffscreen(mOffscreenWidth, mOffscreenHeight);
        }
        mContext->makeCurrent();
        LoadGLExtensions(*mContext);
    } catch (const std::exception &e) {
        mContext.reset();
        mCreateError = std::string("The render context cannot be made: ") + e.what();
        return false;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    mGpuParameters =
        glString(GL_VENDOR) + "; " + glString(GL_RENDERER) + "; " + glString(GL_VERSION);
    mMaxTextureSize.store(maxSize > 0 ? maxSize : 1);
    return true;
}

void TRenderThread::initGLState() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0.5f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        if (GLExt.glClientActiveTexture)
            GLExt.glClientActiveTexture(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (GLExt.glClientActiveTexture)
        GLExt.glClientActiveTexture(GL_TEXTURE0);
    for (int g = 0; g < kRenderContextCount; ++g) {
        RenderContext(g).geometryPool().Init();
        RenderContext(g).textureCache().Init(FVideoMode);
    }
}

// Playback of the player begins from 0 with the first two slides ready, or after the time-out.
void TRenderThread::waitForFirstSlides() {
    RenderContext(mGpuNum).playClock().Stop();
    const int steps = static_cast<int>(mLoadTimeout * 20);
    for (int i = 0; i < steps && !mCloseRequested.load(); ++i) {
        if (!SlideContainer)
            return;
        bool ready = true;
        {
            auto lock = LockShow(SlideContainer.get());
            for (int s = 0; s < std::min(2, SlideContainer->Count()) && ready; ++s)
                ready = SlideContainer->GetItems(s)->wasLoad(0, mGpuNum);
        }
        if (ready)
            return;
        sleepMs(50);
    }
}

void TRenderThread::loopPass() {
    TOneFrameRequest requested = TOneFrameRequest::Requested;
    if (mOneFrameRequest.compare_exchange_strong(requested, TOneFrameRequest::Drawing)) {
        mPlayState.store(TPlayState::Playing);
        mWasAllLoaded.store(false);
    }
    if (mPlayState.load() == TPlayState::Playing) {
        TAwaitedFrame awaited = TAwaitedFrame::Requested;
        mAwaitedFrame.compare_exchange_strong(awaited, TAwaitedFrame::Drawing);
        if (runStep(&TRenderThread::renderFrame))
            mFramesFailing = false;
        awaited = TAwaitedFrame::Drawing;
        if (mWasAllLoaded.load())
            mAwaitedFrame.compare_exchange_strong(awaited, TAwaitedFrame::Drawn);
        else if (mOneFrameRequest.load() == TOneFrameRequest::Drawing &&
                 RenderContext(mGpuNum).playClock().isPause())
            waitForRequest(kIncompleteFrameRetry);
    } else {
        TPlayState pausing = TPlayState::PauseRequested;
        mPlayState.compare_exchange_strong(pausing, TPlayState::Paused);
        waitForRequest(kPausedPass);
        // A clip never holds up a frame, so a paused picture can come before the clip's first
        // frame: a frame delivered after it is drawn once (a clip held at one place delivers
        // nothing more).
        const uint64_t delivered = RenderContext(mGpuNum).textureCache().videoFramesDelivered();
        if (delivered != mVideoFramesSeen) {
            mVideoFramesSeen = delivered;
            TOneFrameRequest none = TOneFrameRequest::None;
            mOneFrameRequest.compare_exchange_strong(none, TOneFrameRequest::Requested);
        }
        mLastTime.store(RenderContext(mGpuNum).playClock().Get());
    }
    if (!mUpkeepStopped.load())
        runStep(&TRenderThread::housekeeping);
    // A frame asked for its read-back is drawn until it is read back or its caller gives up.
    if (mOneFrameRequest.load() == TOneFrameRequest::Drawing && mWasAllLoaded.load() &&
        !mSaveFrameRequested.load()) {
        mPlayState.store(TPlayState::PauseRequested);
        mOneFrameRequest.store(TOneFrameRequest::None);
    }
    reportFinishedExport();
}

// The finish event answers an export; a thread that never exported has nothing to finish.
void TRenderThread::reportFinishedExport() {
    if (!FVideoMode || !mExportStarted.load() || mExportRunning.load() || mFinishReported)
        return;
    mFinishReported = true;
    if (!OnFinishEvent)
        return;
    if (mDispatcher)
        mDispatcher->post(OnFinishEvent);
    else
        OnFinishEvent();
}

void TRenderThread::housekeeping() {
    TRenderContext &context = RenderContext(mGpuNum);
    context.textureCache().Frame();
    context.geometryPool().Frame();
    if (!SlideContainer)
        return;
    auto lock = LockShow(SlideContainer.get());
    if (TSlide *slide = SlideContainer->getCurrentSlide())
        slide->Frame();
}

void TRenderThread::setCamera(int width, int height) {
    LoadSceneCamera(width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Reads a rectangle of the bound framebuffer into a bitmap, top row first unless asked not to.
void TRenderThread::readViewport(int x, int y, int width, int height, TBitmap32 &out,
                                 bool topDown) {
    out.SetSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out.Bits());
    if (topDown)
        out.FlipVert();
}

void TRenderThread::renderFrame() {
    if (mExportRunning.load()) {
        exportStep();
        return;
    }
    mLoopOutsideExport.store(true);
    if (!SlideContainer)
        return;
    std::lock_guard windowLock(mWindowLock);
    if (mWindowGone.load() && mContext && !mContext->offscreen())
        return;
    // Only a frame begun after the request may answer it: one already under way was drawn at
    // the time before the caller moved the clock (a cell then got its neighbour's picture).
    const bool saveWanted = mSaveFrameRequested.load();
    mLastTime.store(RenderContext(mGpuNum).playClock().Get());
    // Taken once per frame: a resize that arrives meanwhile is the next frame's.
    const bool resized = mResized.exchange(false);
    if (resized && mContext && !mContext->offscreen()) {
        // Without a new surface a paused player would draw its one frame into a buffer of the
        // window's old size.
        mContext->recreateWindowSurface();
    }
    TVector3 color;
    {
        std::lock_guard lock(mColorLock);
        color = mClearColor;
    }
    glClearColor(color.x, color.y, color.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int x = mX.load(), y = mY.load(), width = mWidth.load();
    const int height = mHeight.load() > 0 ? mHeight.load() : 1;
    if (width <= 0) {
        if (resized)
            mResized.store(true);
        return; // no viewport yet: nothing to draw into
    }
    glViewport(x, y, width, height);
    setCamera(width, height);
    if (resized)
        SlideContainer->resize(mGpuNum, x, y, width, height, mWindowWidth.load(),
                               mWindowHeight.load());
    (void)TakeClipsWithoutFrame(mGpuNum);
    const TRenderResult r = SlideContainer->render(mGpuNum, mLastTime.load());
    mWasAllLoaded.store(r.WasLoad);
    // Playback draws on while a clip's decoder catches up; a picture kept (a cell's or a
    // template's) waits for the clip's frame instead of showing a blank quad in its place.
    const bool clipsShown = TakeClipsWithoutFrame(mGpuNum) == 0;
    if (saveWanted && r.WasLoad && clipsShown) {
        std::lock_guard lock(mResultLock);
        readViewport(x, y, width, height, mSavedFrame);
        mHasSavedFrame = true;
        mSaveFrameRequested.store(false);
    }
    glFlush();
    if (r.WasAnimation) {
        mFpsFrames.fetch_add(1);
        if (mSwapBufferEnabled.load())
            mContext->swapBuffers();
    }
}

void TRenderThread::finishExport(const std::string &error) {
    mComposer.release();
    {
        std::lock_guard lock(mResultLock);
        mExportError = error;
    }
    mExportRunning.store(false);
}

bool TRenderThread::prepareExportTarget() {
    const int width = mVideoWidth.load(), height = mVideoHeight.load();
    mVideoWidth2 = std::max(exportBufferMinimum, NextPowerOfTwo(width));
    mVideoHeight2 = std::max(exportBufferMinimum, NextPowerOfTwo(height));
    if (mVideoWidth2 <= 0 || mVideoHeight2 <= 0 || mVideoWidth2 > mMaxTextureSize ||
        mVideoHeight2 > mMaxTextureSize) {
        finishExport("The video size " + std::to_string(width) + " x " + std::to_string(height) +
                     " is larger than this graphics card can render (" +
                     std::to_string(mMaxTextureSize.load()) + " pixels a side).");
        return false;
    }
    if (!GLExt.hasFramebufferObject) {
        finishExport("This graphics driver cannot render off the screen (no framebuffer objects).");
        return false;
    }
    // Each frame clears its whole target: one of the output's own size halves that work against
    // the power-of-two buffer the show is laid out for.
    if (GLExt.hasNonPowerOfTwo) {
        mVideoWidth2 = width;
        mVideoHeight2 = height;
    }
    if (!mVideoTexture)
        mVideoTexture = std::make_unique<TTexture>();
    if (!mVideoFBO)
        mVideoFBO = std::make_unique<TFrameBufferObject>();
    if (mVideoTexture->isValid() && (static_cast<int>(mVideoTexture->mWidth) != mVideoWidth2 ||
                                     static_cast<int>(mVideoTexture->mHeight) != mVideoHeight2))
        mVideoTexture->deallocate();
    // Stored in the order frames are read back in: a software rasteriser otherwise swaps red
    // and blue of every pixel on each read-back.
    if (!mVideoTexture->isValid())
        mVideoTexture->allocate(mVideoWidth2, mVideoHeight2, 4,
                                {.wrap = GL_CLAMP, .format = GL_BGRA, .transparent = true});
    if (!mVideoFBO->isCreate())
        mVideoFBO->init();
    mComposer.begin(mComposition, GLExt.renderer);
    mComposedFrames.store(0);
    return true;
}

void TRenderThread::exportStep() {
    const int frame = mItVideoFrame.load();
    if (frame == 0 && !prepareExportTarget())
        return;
    if (mStopExportRequested.exchange(false) || frame >= mNumFramesInVideo.load()) {
        mComposer.release();
        mExportRunning.store(false);
    } else {
        RenderVideo(frame);
    }
    mItVideoFrame.fetch_add(1);
}

double TRenderThread::videoFrameTime(int i) const {
    const double allTime = SlideContainer ? SlideContainer->mAllTime : 0;
    return playback::ExportFrameTime(i, allTime, mNumFramesInVideo.load());
}

void TRenderThread::RenderVideo(int frame) {
    if (!mVideoTexture || !mVideoTexture->isValid() || !SlideContainer)
        return;
    const double t = videoFrameTime(frame);
    TMyTimer &clock = RenderContext(mGpuNum).playClock();
    clock.Pause();
    clock.SetTime(t);
    if (composeExportFrame(t)) {
        mComposedFrames.fetch_add(1);
        mFpsFrames.fetch_add(1);
        if (OnVideoFrameEvent)
            OnVideoFrameEvent(Frame);
        return;
    }

    mVideoFBO->beforeRenderToTexture(*mVideoTexture, mVideoWidth2, mVideoHeight2, true);
    TExportFrame drawn = TExportFrame::Abandoned;
    try {
        drawn = drawExportFrame(t);
    } catch (...) {
        mVideoFBO->afterRenderToTexture(*mVideoTexture); // the window is drawn into again
        throw;
    }
    mVideoFBO->afterRenderToTexture(*mVideoTexture);
    if (drawn == TExportFrame::Abandoned)
        return;
    if (drawn == TExportFrame::TimedOut) {
        std::string source = SlideContainer->MissingSource(mGpuNum, t);
        {
            std::lock_guard lock(mResultLock);
            mExportPictureWait = TPictureWait{source, mLoadTimeout};
        }
        finishExport("The video export stopped at frame " + std::to_string(frame) +
                     ": a picture was not ready after " + std::to_string(Round(mLoadTimeout)) +
                     " s" + (source.empty() ? std::string(".") : ": " + source));
        return;
    }
    mFpsFrames.fetch_add(1);
    if (OnVideoFrameEvent)
        OnVideoFrameEvent(Frame);
}

// A frame of flat pictures at time t composed on the processor into Frame: nothing is drawn. False
// for a frame to draw.
bool TRenderThread::composeExportFrame(double t) {
    if (!mComposer.enabled())
        return false;
    const int width = mVideoWidth.load(), height = mVideoHeight.load();
    // The description projects the layers as the drawing would.
    glViewport(0, 0, width, height);
    setCamera(width, height);
    TFrameDescription description;
    return SlideContainer->describeFrame(mGpuNum, t, description) &&
           mComposer.compose(description, width, height, Frame, mBottomUpVideoFrames);
}

// Draws the show at time t into the export texture until every picture is in place, and reads
// it back into Frame.
TRenderThread::TExportFrame TRenderThread::drawExportFrame(double t) {
    const int width = mVideoWidth.load(), height = mVideoHeight.load();
    glViewport(0, 0, width, height);
    setCamera(width, height);
    if (GLExt.glActiveTextureARB) {
        GLExt.glActiveTextureARB(GL_TEXTURE1);
        glDisable(GL_TEXTURE_2D);
        GLExt.glActiveTextureARB(GL_TEXTURE0);
    }
    const int64_t start = nowNanoseconds();
    auto clear = [] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    clear();
    AppLog().LogI("SlideShow begin - " + std::to_string(t));
    int incomplete = 0;
    // The time-out counts from the last picture that came in: a slide of many large pictures
    // takes long, but one that never comes ends the export.
    TTextureContainerGroup &cache = RenderContext(mGpuNum).textureCache();
    int64_t progressAt = start;
    uint64_t placed = cache.picturesPlaced(), frames = cache.videoFramesDelivered();
    bool complete = SlideContainer->render(mGpuNum, t).WasLoad;
    while (!complete) {
        ++incomplete;
        if (mCloseRequested.load() || mStopExportRequested.load())
            return TExportFrame::Abandoned;
        if (cache.picturesPlaced() != placed || cache.videoFramesDelivered() != frames) {
            placed = cache.picturesPlaced();
            frames = cache.videoFramesDelivered();
            progressAt = nowNanoseconds();
        }
        if ((nowNanoseconds() - progressAt) * 1e-9 > mLoadTimeout)
            return TExportFrame::TimedOut;
        clear();
        sleepMs(10);
        complete = SlideContainer->render(mGpuNum, t).WasLoad;
    }
    AppLog().LogI("SlideShow End (" + std::to_string(incomplete) + ")");
    readViewport(0, 0, width, height, Frame, !mBottomUpVideoFrames);
    return TExportFrame::Drawn;
}

// The show's GPU resources of this context go while the context is still current.
void TRenderThread::releaseShowResources() {
    if (SlideContainer)
        SlideContainer->Release(mGpuNum);
}

void TRenderThread::releaseContext() {
    mComposer.release();
    if (mVideoTexture)
        mVideoTexture->deallocate();
    mVideoTexture.reset();
    if (mVideoFBO)
        mVideoFBO->clear();
    mVideoFBO.reset();
    if (mContext)
        mContext->doneCurrent();
    mContext.reset();
}

void TRenderThread::Resize(int aWidth, int aHeight) {
    if (std::abs(aWidth - mWindowWidth.load()) <= 1 &&
        std::abs(aHeight - mWindowHeight.load()) <= 1)
        return;
    const double aspect = SlideContainer ? SlideContainer->GetAspect() : 16.0 / 9.0;
    const playback::TViewport v = playback::LetterboxViewport(aspect, aWidth, aHeight);
    mX.store(v.x);
    mY.store(v.y);
    mWidth.store(v.width);
    mHeight.store(v.height);
    mWindowWidth.store(aWidth);
    mWindowHeight.store(aHeight);
    mResized.store(true);
    if (isStopped())
        renderOneFrameAndStop();
}

void TRenderThread::WindowGoing() {
    // Waits for the frame being drawn, but never for long: a frame that cannot end must not hang
    // the window's close.
    std::unique_lock lock(mWindowLock, std::defer_lock);
    (void)lock.try_lock_for(std::chrono::seconds(2));
    mWindowGone.store(true);
}

void TRenderThread::RefreshWindow() {
    mResized.store(true);
    if (isStopped())
        renderOneFrameAndStop();
}

playback::TViewport TRenderThread::viewport() const {
    return {mX.load(), mY.load(), mWidth.load(), mHeight.load()};
}

void TRenderThread::Play() {
    waitRenderOneFrame();
    Stop();
    mPlayState.store(TPlayState::Playing);
    wakeLoop();
    mLastTime.store(0);
    mFpsFrames.store(0);
    mFpsStart.store(nowNanoseconds());
}

void TRenderThread::Stop() {
    mOneFrameRequest.store(TOneFrameRequest::None);
    JustStop();
    waitUntil([this] { return mPlayState.load() == TPlayState::Paused; }, 10, 1000);
}

void TRenderThread::JustStop() {
    // A pause the loop has already acknowledged stays acknowledged.
    TPlayState playing = TPlayState::Playing;
    mPlayState.compare_exchange_strong(playing, TPlayState::PauseRequested);
}

void TRenderThread::StopAll() {
    mUpkeepStopped.store(true);
    Stop();
}

void TRenderThread::renderOneFrameAndStop() {
    mOneFrameRequest.store(TOneFrameRequest::Requested);
    wakeLoop();
}

bool TRenderThread::renderOneFrameAndWait() {
    renderOneFrameAndStop();
    return waitUntil([this] { return mOneFrameRequest.load() == TOneFrameRequest::None; }, 10, 600);
}

void TRenderThread::waitRenderOneFrame() {
    const bool wasPaused = mPlayState.load() != TPlayState::Playing;
    if (wasPaused)
        mPlayState.store(TPlayState::Playing);
    mAwaitedFrame.store(TAwaitedFrame::Requested);
    wakeLoop();
    waitUntil(
        [this] {
            return mAwaitedFrame.load() == TAwaitedFrame::Drawn ||
                   mPlayState.load() != TPlayState::Playing;
        },
        50, 120);
    if (wasPaused)
        Stop();
}

bool TRenderThread::saveFrame(TBitmap32 &Bitmap32) {
    {
        std::lock_guard lock(mResultLock);
        mSavedFrame = TBitmap32();
        mHasSavedFrame = false;
    }
    mSaveFrameRequested.store(true);
    const bool served = renderOneFrameAndWait();
    std::lock_guard lock(mResultLock);
    if (!served || !mHasSavedFrame) {
        mSaveFrameRequested.store(false);
        Bitmap32 = TBitmap32();
        return false;
    }
    if (SlideContainer) {
        auto showLock = LockShow(SlideContainer.get());
        Bitmap32 = mSavedFrame;
    } else {
        Bitmap32 = mSavedFrame;
    }
    Bitmap32.ResetAlpha(255);
    return true;
}

void TRenderThread::saveVideo(int /*screenWidth*/, int /*screenHeight*/, int width, int height,
                              double numFramesPerSec) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("The video size must be at least 1 x 1 pixel.");
    const int bufferSide =
        std::max(exportBufferMinimum, std::max(NextPowerOfTwo(width), NextPowerOfTwo(height)));
    const int maxSize = mMaxTextureSize.load();
    if (maxSize > 0 && (bufferSide <= 0 || bufferSide > maxSize))
        throw std::invalid_argument("The video size " + std::to_string(width) + " x " +
                                    std::to_string(height) +
                                    " is larger than this graphics card can render.");
    if (mExportRunning.load()) {
        mExportRunning.store(false);
        mLoopOutsideExport.store(false);
        waitUntil([this] { return mLoopOutsideExport.load(); }, 50, 200);
    }
    mVideoWidth.store(width);
    mVideoHeight.store(height);
    const double allTime = SlideContainer ? SlideContainer->mAllTime : 0;
    mNumFramesInVideo.store(playback::ExportFrameCount(allTime, numFramesPerSec));
    if (SlideContainer)
        SlideContainer->resize(mGpuNum, 0, 0, width, height,
                               std::max(exportBufferMinimum, NextPowerOfTwo(width)),
                               std::max(exportBufferMinimum, NextPowerOfTwo(height)));
    {
        std::lock_guard lock(mResultLock);
        mExportError.clear();
        mExportPictureWait.reset();
    }
    mStopExportRequested.store(false);
    mItVideoFrame.store(0);
    // Running before started: the finish check reads these in the other order, so it never
    // sees a started export that is not yet running.
    mExportRunning.store(true);
    mExportStarted.store(true);
    wakeLoop();
}

std::string TRenderThread::exportError() const {
    std::lock_guard lock(mResultLock);
    return mExportError;
}

std::optional<TRenderThread::TPictureWait> TRenderThread::exportPictureWait() const {
    std::lock_guard lock(mResultLock);
    return mExportPictureWait;
}

std::string TRenderThread::lastFrameError() const {
    std::lock_guard lock(mResultLock);
    return mLastFrameError;
}

// Written by the render thread before it left Starting, which Start waited for.
std::string TRenderThread::gpuParameters() const { return mGpuParameters; }

double TRenderThread::framesPerSecond() const {
    const double seconds = (nowNanoseconds() - mFpsStart.load()) * 1e-9;
    return seconds > 0 ? mFpsFrames.load() / seconds : 0;
}
