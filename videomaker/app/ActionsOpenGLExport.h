#pragma once
// The video maker's renderer host: builds the engine (texture caches, geometry pools, the load
// thread) and, for the picture step, a video-mode render thread on an off-screen context that
// renders the show frame by frame into the frame encoder. No window is needed.
//
// Threads: everything here runs on the user-interface thread except OnNewVideoFrame, which the
// render thread calls; StopConverting is the one flag both sides touch. The finish event reaches
// the user-interface thread through the Qt event loop.

#include "engine/RenderThread.h"
#include "platform/bitmap32/Bitmap32.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TImage2Avi;
class TLoadThread;

class TActionsOpenGLExport {
public:
    TActionsOpenGLExport();
    // DeleteWatermark, DestroyOpenGL.
    ~TActionsOpenGLExport();
    TActionsOpenGLExport(const TActionsOpenGLExport &) = delete;
    TActionsOpenGLExport &operator=(const TActionsOpenGLExport &) = delete;

    // Makes an OpenGL context once to learn the GPU's limits and starts the load thread. Throws
    // std::runtime_error with the reason when no context can be made.
    void CreateOpenGL();
    void DestroyOpenGL();
    bool Created() const { return FLoadThread != nullptr; }
    // The largest texture side of the player's cache; 0 before CreateOpenGL.
    int MaxTextureSize() const;

    // Frames go to Encoder; the frame whose number is PreviewFrame is kept as the preview.
    // Throws when the export cannot be set up (size, context).
    void PrepareVideoConvert(int FrameW, int FrameH, double FramesPerSecond);
    // Finished runs on the user-interface thread after the last frame, a stop or an export error.
    void StartVideoConvert(TImage2Avi *Encoder, int64_t PreviewFrame,
                           std::function<void()> Finished);
    // The render thread skips to its end; any thread.
    void StopVideoConvert();
    // Ends the export; Finished is not called any more.
    void UnprepareVideoConvert();
    bool Converting() const { return FVideoThread != nullptr; }
    // Why the export ended early; empty when it ran to its end or was stopped.
    std::string ExportError() const;
    // The picture the export gave up waiting for, when that ended it.
    std::optional<TRenderThread::TPictureWait> ExportPictureWait() const;
    // The render thread's GPU, for error reports; nothing while no export runs.
    std::optional<std::string> GpuDescription() const;
    // Frames rendered and handed on so far.
    int64_t FramesRendered() const { return FFramesRendered.load(); }

    // One frame of slide Index (where the slide begins, after its incoming transition), drawn
    // off screen at Width x Height and read back; false, Frame untouched, when the index lies
    // outside the show, an export runs or no frame is drawn in time. Blocks for that frame.
    bool RenderSlideFrame(int Index, int Width, int Height, TBitmap32 &Frame);

    // The logo overlay picture of the output (PNG in the temporary folder); with no logo text
    // the picture is fully transparent. Returns WatermarkFile (empty on failure).
    std::string CreateWatermark(const std::string &WatermarkXMLData, int FrameW, int FrameH);
    void DeleteWatermark();
    const std::string &WatermarkFile() const { return FWatermarkFile; }

    // The preview picture of the web page; empty when no frame was kept.
    TBitmap32 PreviewForFLV() const;

    std::atomic<bool> StopConverting{false};
    // Before PrepareVideoConvert: whether frames of photos alone are composed on the processor
    // (on a software rasteriser only); the benchmark compares it with drawing them.
    TExportComposition Composition = TExportComposition::Composed;
    // Before PrepareVideoConvert: how long a frame waits for a picture after the last one that
    // came in, in seconds.
    double PictureWaitSeconds = 60;

private:
    void OnNewVideoFrame(TBitmap32 &Frame);

    std::unique_ptr<TLoadThread> FLoadThread;
    std::unique_ptr<TRenderDispatcher> FDispatcher;
    std::unique_ptr<TRenderThread> FVideoThread;
    TImage2Avi *FEncoder = nullptr;
    std::function<void()> FFinished;
    int64_t FPreviewFrame = -1;
    std::atomic<int64_t> FFramesRendered{0};
    mutable std::mutex FPreviewLock;
    TBitmap32 FPreviewForFLV;
    std::string FWatermarkFile;
    bool FTextAnimation = false; // the text-animation library was loaded here
};
