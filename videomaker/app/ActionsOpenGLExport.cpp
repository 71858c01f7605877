#include "videomaker/app/ActionsOpenGLExport.h"

#include "core/AppLog.h"
#include "core/ZelFilesUtils.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/GeometryContainer.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/LoadThread.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/texturecache/VideoSources.h"
#include "layers/FontContainer.h"
#include "layers/LayerImage.h"
#include "layers/TextAnimationWrapper.h"
#include "platform/fonts/Fonts.h"
#include "platform/gl/GLContext.h"
#include "platform/imaging/Imaging.h"
#include "videomaker/CollageRender.h"
#include "videomaker/Image2Avi.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

// Posts the render thread's finish event onto the thread of the application object.
class TQtDispatcher : public TRenderDispatcher {
public:
    void post(std::function<void()> call) override {
        QMetaObject::invokeMethod(&FReceiver, std::move(call), Qt::QueuedConnection);
    }

private:
    QObject FReceiver; // made on the user-interface thread, so calls run there
};

// Both render contexts give up their GPU resources while the thread that owns them still runs.
void ReleaseContextResources() {
    (void)TextureContainerGroups[kPlayerContext].ReleaseAll();
    (void)GeometryContainers[kPlayerContext].Release();
    TextureContainerGroups[kPlayerContext].canBind();
    GeometryContainers[kPlayerContext].CanBind();
}

} // namespace

TActionsOpenGLExport::TActionsOpenGLExport() = default;

TActionsOpenGLExport::~TActionsOpenGLExport() {
    DeleteWatermark();
    DestroyOpenGL();
}

void TActionsOpenGLExport::CreateOpenGL() {
    if (FLoadThread)
        return;
    {
        // The caches size their pictures by the GPU's limits, read from a current context.
        auto probe = platform::gl::GLContext::createOffscreen(16, 16);
        probe->makeCurrent();
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        probe->doneCurrent();
    }
    if (MaxTextureSize() <= 0)
        throw std::runtime_error("OpenGL context: the GPU reports no texture size");
    RegisterEngineLayerKinds();
    // Texts draw with the shipped fonts, 3D texts with the vector fonts and animated texts with
    // their library, as in the editor: a project's text layers look the same in the video.
    RegisterShippedFonts();
    if (VectorFonts.Fonts.empty())
        VectorFonts.LoadFonts();
    if (!FTextAnimation) {
        FTextAnimation = LoadTextAnimationLibrary();
        if (!FTextAnimation)
            AppLog().LogW("Animated text is off: " + TextAnimationLoadError());
    }
    FDispatcher = std::make_unique<TQtDispatcher>();
    FLoadThread = std::make_unique<TLoadThread>();
    FLoadThread->Start();
}

void TActionsOpenGLExport::DestroyOpenGL() {
    UnprepareVideoConvert();
    if (FLoadThread) {
        FLoadThread->Close();
        FLoadThread.reset();
    }
    if (FTextAnimation) {
        FreeTextAnimationLibrary();
        FTextAnimation = false;
    }
}

int TActionsOpenGLExport::MaxTextureSize() const {
    return static_cast<int>(TextureContainerGroups[kPlayerContext].GetMaxTextureSize());
}

void TActionsOpenGLExport::PrepareVideoConvert(int FrameW, int FrameH, double FramesPerSecond) {
    UnprepareVideoConvert();
    if (!SlideContainer)
        throw std::runtime_error("No show is loaded");
    SlideContainer->beginLock();
    SlideContainer->mVideoFramesPerSecond = static_cast<float>(FramesPerSecond);
    SlideContainer->endLock();
    // Clips show the frame of each exported time before it is drawn, not whatever has arrived.
    UseFFMpegVideo = true;
    auto thread = std::make_unique<TRenderThread>(true);
    thread->setGpuNum(kPlayerContext);
    thread->setDispatcher(FDispatcher.get());
    thread->setBottomUpVideoFrames(true); // the encoder's copy of each frame turns it over
    thread->setExportComposition(Composition);
    thread->setLoadTimeout(PictureWaitSeconds);
    thread->saveVideo(FrameW, FrameH, FrameW, FrameH, FramesPerSecond);
    FVideoThread = std::move(thread);
}

void TActionsOpenGLExport::StartVideoConvert(TImage2Avi *Encoder, int64_t PreviewFrame,
                                             std::function<void()> Finished) {
    if (!FVideoThread)
        return;
    StopConverting = false;
    FEncoder = Encoder;
    FFinished = std::move(Finished);
    FPreviewFrame = PreviewFrame;
    FFramesRendered = 0;
    {
        std::lock_guard lock(FPreviewLock);
        FPreviewForFLV = TBitmap32();
    }
    FVideoThread->OnVideoFrameEvent = [this](TBitmap32 &Frame) { OnNewVideoFrame(Frame); };
    FVideoThread->OnFinishEvent = [this] {
        if (FFinished)
            FFinished();
    };
    FVideoThread->Start(); // throws when no context can be made
}

void TActionsOpenGLExport::OnNewVideoFrame(TBitmap32 &Frame) {
    if (StopConverting.load() || !FEncoder || Frame.Width() <= 0)
        return;
    // Kept before the encoder takes the frame's pixels.
    if (FEncoder->FrameAdded() + 1 == FPreviewFrame) {
        std::lock_guard lock(FPreviewLock);
        if (FPreviewForFLV.Width() <= 0) {
            FPreviewForFLV = Frame;
            FPreviewForFLV.FlipVert();
        }
    }
    if (!FEncoder->TakeImage(Frame, true)) {
        // The encoder has ended (failed or cancelled): rendering further frames is wasted.
        StopConverting = true;
        if (FVideoThread)
            FVideoThread->StopVideoRender();
        return;
    }
    ++FFramesRendered;
}

void TActionsOpenGLExport::StopVideoConvert() {
    StopConverting = true;
    if (FVideoThread)
        FVideoThread->StopVideoRender();
}

void TActionsOpenGLExport::UnprepareVideoConvert() {
    FFinished = nullptr;
    if (!FVideoThread)
        return;
    StopVideoConvert();
    ReleaseContextResources();
    FVideoThread->Close();
    FVideoThread.reset();
    UseFFMpegVideo = false;
}

namespace {

// An export of Count frames over Length seconds draws frames 0 to Count - 1, frame Index at
// Index * Length / Count. The first such frame inside [From, To], with the fewest frames drawn
// before it; false when there is none.
bool ExportFrameWithin(double Length, double From, double To, int &Index, int &Count) {
    if (Length <= 0 || To < From || From < 0)
        return false;
    if (From == 0) {
        Index = 0, Count = 1;
        return true;
    }
    for (int k = 1; k <= 100000; ++k) {
        const int n = static_cast<int>(std::floor(k * Length / From));
        if (n > k && k * Length / n <= To) {
            Index = k, Count = n;
            return true;
        }
    }
    return false;
}

} // namespace

bool TActionsOpenGLExport::RenderSlideFrame(int Index, int Width, int Height, TBitmap32 &Frame) {
    if (!SlideContainer || FVideoThread || !FLoadThread || Width <= 0 || Height <= 0)
        return false;
    SlideContainer->beginLock();
    const TSlide *slide = SlideContainer->GetItems(Index);
    const TSlide *previous = Index > 0 ? SlideContainer->GetItems(Index - 1) : nullptr;
    const double length = SlideContainer->mAllTime;
    // After the incoming transition, before the outgoing one.
    const double from = slide ? slide->mBeginTime + (previous ? previous->mAnimationLength : 0) : 0;
    const double to =
        slide ? std::max(from, slide->mBeginTime + slide->mTimeLength - slide->mAnimationLength)
              : 0;
    // Its middle half: clear of the slide's edges, where a neighbour may still show.
    const double quarter = (to - from) / 4;
    SlideContainer->endLock();
    int frameIndex = 0, frameCount = 0;
    if (!slide || !ExportFrameWithin(length, from + quarter, to - quarter, frameIndex, frameCount))
        return false;
    // The export path draws every picture in place before a frame is handed on.
    std::mutex lock;
    TBitmap32 picture;
    std::atomic<int> drawn{0};
    UseFFMpegVideo = true;
    try {
        TRenderThread thread(true);
        thread.setGpuNum(kPlayerContext);
        thread.OnVideoFrameEvent = [&](const TBitmap32 &Drawn) {
            if (drawn++ != frameIndex)
                return;
            std::lock_guard guard(lock);
            picture = Drawn;
            thread.StopVideoRender();
        };
        thread.saveVideo(Width, Height, Width, Height, frameCount / length);
        thread.Start();
        for (int i = 0; i < 6000 && thread.exportRunning() && drawn.load() <= frameIndex; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        thread.StopVideoRender();
        ReleaseContextResources();
        thread.Close();
        // The release dropped every reference of the context; the slide the thread stopped at and
        // the next one take theirs again, as the show's next drawing expects of them.
        SlideContainer->beginLock();
        for (const int i : {Index, Index + 1})
            if (TSlide *held = SlideContainer->GetItems(i))
                held->AddRef(kPlayerContext);
        SlideContainer->endLock();
    } catch (const std::exception &e) {
        UseFFMpegVideo = false;
        AppLog().LogW("Slide frame not drawn: " + std::string(e.what()));
        return false;
    }
    UseFFMpegVideo = false;
    std::lock_guard guard(lock);
    if (picture.Empty())
        return false;
    Frame = std::move(picture);
    return true;
}

std::string TActionsOpenGLExport::ExportError() const {
    return FVideoThread ? FVideoThread->exportError() : std::string();
}

std::optional<TRenderThread::TPictureWait> TActionsOpenGLExport::ExportPictureWait() const {
    return FVideoThread ? FVideoThread->exportPictureWait() : std::nullopt;
}

std::optional<std::string> TActionsOpenGLExport::GpuDescription() const {
    if (!FVideoThread)
        return std::nullopt;
    return FVideoThread->gpuParameters();
}

TBitmap32 TActionsOpenGLExport::PreviewForFLV() const {
    std::lock_guard lock(FPreviewLock);
    return FPreviewForFLV;
}

std::string TActionsOpenGLExport::CreateWatermark(const std::string &WatermarkXMLData, int FrameW,
                                                  int FrameH) {
    DeleteWatermark();
    if (FrameW <= 0 || FrameH <= 0)
        return {};
    try {
        TBitmap32 frame(FrameW, FrameH);
        frame.Clear(0x00FFFFFF);
        if (!WatermarkXMLData.empty()) {
            const double aspect = SlideContainer ? SlideContainer->GetAspect() : 16.0 / 9.0;
            const int logoH = std::min(FrameH, Round(FrameW / aspect));
            const int logoW = std::min(FrameW, Round(logoH * aspect));
            TBitmap32 logo;
            DrawWatermarkToBitmap(&logo, logoW, logoH, WatermarkXMLData);
            logo.DrawMode = dmBlend;
            logo.DrawTo(frame, (FrameW - logo.Width()) / 2, (FrameH - logo.Height()) / 2);
        }
        const std::string file = MakeUniqueFileName(GetTempDirectory(), "WT", ".png");
        platform::imaging::writeFileAtomically(file, platform::imaging::encodePng(frame));
        FWatermarkFile = file;
    } catch (const std::exception &e) {
        AppLog().LogW("Logo overlay not made: " + std::string(e.what()));
    }
    return FWatermarkFile;
}

void TActionsOpenGLExport::DeleteWatermark() {
    if (FWatermarkFile.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(FWatermarkFile, ignored);
    FWatermarkFile.clear();
}
