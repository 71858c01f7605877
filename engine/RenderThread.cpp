#include "engine/RenderThread.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/gpu/FrameBufferObject.h"
#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/SceneCamera.h"
#include "engine/show/SlideContainer.h"
#include "engine/gpu/Texture.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/gl/GLContext.h"
#include "services/AppLog.h"

namespace {

int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string glString(GLenum name) {
    const auto *text = reinterpret_cast<const char *>(glGetString(name));
    return text ? text : "";
}

// The largest side an export may have: the power-of-two buffer must fit the GPU.
constexpr int exportBufferMinimum = 2048;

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

bool TRenderThread::threadAlive() const { return mThread.joinable() && mWasReleased.load() == 0; }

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
    mRender.store(1);
    mThread = std::thread([this] { Execute(); });
    // The context is made first; the start-up wait for the first slides comes after. The error
    // text is read only once the thread has ended.
    while (mWasReleased.load() == 0 && mMaxTextureSize.load() == 0)
        sleepMs(5);
    if (mMaxTextureSize.load() == 0) {
        mThread.join();
        throw std::runtime_error(mCreateError.empty() ? "The render context cannot be made."
                                                      : mCreateError);
    }
}

void TRenderThread::Close() {
    mRender.store(0);
    if (mThread.joinable())
        mThread.join();
}

void TRenderThread::Execute() {
    mBeginCreate.store(1);
    if (!createContext()) {
        mWasReleased.store(1);
        return;
    }
    initGLState();
    mLastTime.store(0);
    const bool wasPaused = MyTimers[mGpuNum].isPause();
    if (mGpuNum == kPlayerContext && !FVideoMode)
        waitForFirstSlides();
    renderFrame();
    if (mGpuNum == kPlayerContext && !FVideoMode && !wasPaused)
        MyTimers[kPlayerContext].Play();
    mWasCreate.store(1);
    while (mRender.load() == 1)
        loopPass();
    releaseContext();
    mWasReleased.store(1);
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
        GeometryContainers[g].Init();
        TextureContainerGroups[g].Init(FVideoMode);
    }
}

// Playback of the player begins from 0 with the first two slides ready, or after the time-out.
void TRenderThread::waitForFirstSlides() {
    MyTimers[kPlayerContext].Stop();
    const int steps = static_cast<int>(mLoadTimeout * 20);
    for (int i = 0; i < steps && mRender.load() == 1; ++i) {
        if (!SlideContainer)
            return;
        SlideContainer->beginLock();
        bool ready = true;
        for (int s = 0; s < std::min(2, SlideContainer->Count()) && ready; ++s)
            ready = SlideContainer->GetItems(s)->wasLoad(0, mGpuNum);
        SlideContainer->endLock();
        if (ready)
            return;
        sleepMs(50);
    }
}

void TRenderThread::loopPass() {
    int expected = 1;
    if (mRenderOneFrameAndStop.compare_exchange_strong(expected, 2)) {
        mPause.store(0);
        mWasStopped.store(0);
        mWasAllLoaded.store(false);
    }
    if (mPause.load() == 0) {
        expected = 1;
        if (mBeginRenderFrame.compare_exchange_strong(expected, 0))
            mEndRenderFrame.store(1);
        renderFrame();
        if (mEndRenderFrame.load() == 1 && mWasAllLoaded.load())
            mEndRenderFrame.store(2);
    } else {
        mWasStopped.store(1);
        sleepMs(50);
        mLastTime.store(MyTimers[mGpuNum].Get());
    }
    if (mStopFrames.load() != 1)
        housekeeping();
    if (mRenderOneFrameAndStop.load() == 2 && mWasAllLoaded.load()) {
        mPause.store(1);
        mRenderOneFrameAndStop.store(0);
    }
    // The finish event answers an export; a thread that never exported has nothing to finish.
    if (FVideoMode && mExportStarted.load() && mSaveVideo.load() == 0 && !FinishCalled) {
        FinishCalled = true;
        if (OnFinishEvent) {
            if (mDispatcher)
                mDispatcher->post(OnFinishEvent);
            else
                OnFinishEvent();
        }
    }
}

void TRenderThread::housekeeping() {
    TextureContainerGroups[mGpuNum].Frame();
    GeometryContainers[mGpuNum].Frame();
    if (!SlideContainer)
        return;
    SlideContainer->beginLock();
    if (TSlide *slide = SlideContainer->getCurrentSlide())
        slide->Frame();
    SlideContainer->endLock();
}

void TRenderThread::setCamera(int width, int height) {
    LoadSceneCamera(width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Reads a rectangle of the bound framebuffer into a bitmap, top row first.
void TRenderThread::readViewport(int x, int y, int width, int height, TBitmap32 &out) {
    out.SetSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out.Bits());
    out.FlipVert();
}

void TRenderThread::renderFrame() {
    if (mSaveVideo.load() == 1) {
        exportStep();
        return;
    }
    mSaveVideoEnd.store(1);
    if (!SlideContainer)
        return;
    mLastTime.store(MyTimers[mGpuNum].Get());
    TVector3 color;
    {
        std::lock_guard lock(mColorLock);
        color = mClearColor;
    }
    glClearColor(color.x, color.y, color.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int x = mX.load(), y = mY.load(), width = mWidth.load();
    const int height = mHeight.load() > 0 ? mHeight.load() : 1;
    if (width <= 0)
        return; // no viewport yet: nothing to draw into
    glViewport(x, y, width, height);
    setCamera(width, height);
    if (mWasResize.exchange(0) == 1)
        SlideContainer->resize(mGpuNum, x, y, width, height, mWindowWidth.load(),
                               mWindowHeight.load());
    const TRenderResult r = SlideContainer->render(mGpuNum, mLastTime.load());
    mWasAllLoaded.store(r.WasLoad);
    if (mSaveFrame.load() == 1 && r.WasLoad) {
        std::lock_guard lock(mResultLock);
        readViewport(x, y, width, height, mSavedFrame);
        mHasSavedFrame = true;
        mSaveFrame.store(0);
    }
    glFlush();
    if (r.WasAnimation) {
        mFpsFrames.fetch_add(1);
        if (mSwapBufferEnabled.load() == 1)
            mContext->swapBuffers();
    }
}

void TRenderThread::finishExport(const std::string &error) {
    {
        std::lock_guard lock(mResultLock);
        mExportError = error;
    }
    mSaveVideo.store(0);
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
    if (!mVideoTexture)
        mVideoTexture = std::make_unique<TTexture>();
    if (!mVideoFBO)
        mVideoFBO = std::make_unique<TFrameBufferObject>();
    if (mVideoTexture->isValid() && (static_cast<int>(mVideoTexture->mWidth) != mVideoWidth2 ||
                                     static_cast<int>(mVideoTexture->mHeight) != mVideoHeight2))
        mVideoTexture->deallocate();
    if (!mVideoTexture->isValid())
        mVideoTexture->allocate(mVideoWidth2, mVideoHeight2, 4, GL_LINEAR, GL_LINEAR, GL_CLAMP,
                                GL_UNSIGNED_BYTE, GL_RGBA, true, 0);
    if (!mVideoFBO->isCreate())
        mVideoFBO->init();
    return true;
}

void TRenderThread::exportStep() {
    const int frame = mItVideoFrame.load();
    if (frame == 0 && !prepareExportTarget())
        return;
    if (mStopVideoRequest.exchange(0) == 1 || frame >= mNumFramesInVideo.load()) {
        mSaveVideo.store(0);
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
    MyTimers[mGpuNum].Pause();
    MyTimers[mGpuNum].SetTime(t);
    const int width = mVideoWidth.load(), height = mVideoHeight.load();

    mVideoFBO->beforeRenderToTexture(*mVideoTexture, mVideoWidth2, mVideoHeight2, true);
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
    bool complete = SlideContainer->render(mGpuNum, t).WasLoad;
    while (!complete) {
        ++incomplete;
        if (mRender.load() != 1 || mStopVideoRequest.load() == 1) {
            mVideoFBO->afterRenderToTexture(*mVideoTexture);
            return;
        }
        if ((nowNanoseconds() - start) * 1e-9 > mLoadTimeout) {
            mVideoFBO->afterRenderToTexture(*mVideoTexture);
            std::string source = SlideContainer->MissingSource(mGpuNum, t);
            finishExport("The video export stopped at frame " + std::to_string(frame) +
                         ": a picture was not ready after " + std::to_string(Round(mLoadTimeout)) +
                         " s" + (source.empty() ? std::string(".") : ": " + source));
            return;
        }
        clear();
        sleepMs(10);
        complete = SlideContainer->render(mGpuNum, t).WasLoad;
    }
    AppLog().LogI("SlideShow End (" + std::to_string(incomplete) + ")");
    readViewport(0, 0, width, height, Frame);
    mVideoFBO->afterRenderToTexture(*mVideoTexture);
    mFpsFrames.fetch_add(1);
    if (OnVideoFrameEvent)
        OnVideoFrameEvent(Frame);
}

void TRenderThread::releaseContext() {
    if (SlideContainer)
        SlideContainer->Release(mGpuNum);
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
    mWasResize.store(1);
    if (isStopped())
        renderOneFrameAndStop();
}

void TRenderThread::Play() {
    waitRenderOneFrame();
    Stop();
    mPause.store(0);
    mWasStopped.store(0);
    mLastTime.store(0);
    mFpsFrames.store(0);
    mFpsStart.store(nowNanoseconds());
}

void TRenderThread::Stop() {
    mRenderOneFrameAndStop.store(0);
    mPause.store(1);
    waitUntil([this] { return mWasStopped.load() == 1; }, 10, 1000);
}

void TRenderThread::JustStop() { mPause.store(1); }

void TRenderThread::StopAll() {
    mStopFrames.store(1);
    Stop();
}

void TRenderThread::renderOneFrameAndStop() { mRenderOneFrameAndStop.store(1); }

bool TRenderThread::renderOneFrameAndWait() {
    mRenderOneFrameAndStop.store(1);
    return waitUntil([this] { return mRenderOneFrameAndStop.load() == 0; }, 10, 600);
}

void TRenderThread::waitRenderOneFrame() {
    const bool wasPaused = mPause.load() == 1;
    if (wasPaused) {
        mPause.store(0);
        mWasStopped.store(0);
    }
    mEndRenderFrame.store(0);
    mBeginRenderFrame.store(1);
    waitUntil([this] { return mEndRenderFrame.load() == 2 || mPause.load() == 1; }, 50, 120);
    if (wasPaused)
        Stop();
}

bool TRenderThread::saveFrame(TBitmap32 &Bitmap32) {
    {
        std::lock_guard lock(mResultLock);
        mSavedFrame = TBitmap32();
        mHasSavedFrame = false;
    }
    mSaveFrame.store(1);
    mItSaveFrame.fetch_add(1);
    const bool served = renderOneFrameAndWait();
    std::lock_guard lock(mResultLock);
    if (!served || !mHasSavedFrame) {
        mSaveFrame.store(0);
        Bitmap32 = TBitmap32();
        return false;
    }
    if (SlideContainer)
        SlideContainer->beginLock();
    Bitmap32 = mSavedFrame;
    Bitmap32.ResetAlpha(255);
    if (SlideContainer)
        SlideContainer->endLock();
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
    if (mSaveVideo.load() == 1) {
        mSaveVideo.store(0);
        mSaveVideoEnd.store(0);
        waitUntil([this] { return mSaveVideoEnd.load() == 1; }, 50, 200);
    }
    mVideoWidth.store(width);
    mVideoHeight.store(height);
    mNumFramesPerSecond = numFramesPerSec;
    const double allTime = SlideContainer ? SlideContainer->mAllTime : 0;
    mNumFramesInVideo.store(playback::ExportFrameCount(allTime, numFramesPerSec));
    if (SlideContainer)
        SlideContainer->resize(mGpuNum, 0, 0, width, height,
                               std::max(exportBufferMinimum, NextPowerOfTwo(width)),
                               std::max(exportBufferMinimum, NextPowerOfTwo(height)));
    {
        std::lock_guard lock(mResultLock);
        mExportError.clear();
    }
    mStopVideoRequest.store(0);
    mItVideoFrame.store(0);
    // Running before started: the finish check reads these in the other order, so it never
    // sees a started export that is not yet running.
    mSaveVideo.store(1);
    mExportStarted.store(true);
}

std::string TRenderThread::exportError() const {
    std::lock_guard lock(mResultLock);
    return mExportError;
}

double TRenderThread::framesPerSecond() const {
    const double seconds = (nowNanoseconds() - mFpsStart.load()) * 1e-9;
    return seconds > 0 ? mFpsFrames.load() / seconds : 0;
}
