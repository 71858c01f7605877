#pragma once
// The frame encoder: takes the show's rendered frames one by one and its sound, and writes the
// output file through the media layer. Frames wait in a queue of a few; AddImage and TakeImage
// block while it is full, so the renderer runs at most that far ahead and memory stays bounded.
// The picture conversion thread lays the overlay on, keeps the preview and turns a bottom-up
// frame over while converting it, so the renderer hands a frame on without copying it.
//
// Threads: StartConvert, Stop, Cancel and the overlay run on the user-interface thread; AddImage
// and TakeImage on the render thread (or the user-interface thread for the DVD menu); the encode
// runs on threads of its own; the progress getters may run on any thread.

#include "platform/bitmap32/Bitmap32.h"
#include "platform/media/FrameQueue.h"
#include "platform/media/MediaEncoder.h"
#include "videomaker/VideoFormats.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One sound input of the encoder; times in ms.
struct TSoundParams {
    std::string FileName;
    int64_t Duration = 0;
    int64_t CutBegin = 0;
    int64_t CutEnd = 0;
    int Tag = 0;
};
using TSoundParamsDynArray = std::vector<TSoundParams>;

// The file extension of a sound in this codec; "h263" video with an unknown audio codec turns
// the options into MP3 stereo 44100 Hz. Empty when the codec has none.
std::string AudioCodecExtension(TOutputOptions &Options);
// The media layer's option set of an output choice (preset names resolved, tags mapped).
platform::media::EncoderOptions ToEncoderOptions(const TOutputOptions &OO);

class TImage2Avi {
public:
    enum class TState { Stopped, Running, Finished, Failed };

    TImage2Avi();
    ~TImage2Avi();
    TImage2Avi(const TImage2Avi &) = delete;
    TImage2Avi &operator=(const TImage2Avi &) = delete;

    // Starts one encode. Duration is the output length in ms. With several sound inputs their
    // cut windows play one after another (faded by FaderUp and FaderDown), cut at Duration.
    // False, with LastError set, when the encode cannot start.
    bool StartConvert(const std::string &OutVideoFile, const TSoundParamsDynArray &AudioFiles,
                      int64_t Duration, const TVideoOutputOptions &Params);
    // Hands one frame in; blocks while the queue is full. False when the encoder has stopped
    // or failed (the frame is not taken). A BottomUp frame holds its bottom row first, as a
    // read-back gives it: the copy made here turns it over.
    bool AddImage(const TBitmap32 &Bitmap, bool BottomUp = false);
    // The same without a copy: takes Bitmap's pixels and leaves it a picture to draw the next
    // frame into (of any size, or empty), whether or not the frame is taken.
    bool TakeImage(TBitmap32 &Bitmap, bool BottomUp = false);
    // The end: no more frames; waits until the last one is encoded, the encoders flushed and
    // the file finished. True when the file is complete. A second call does nothing.
    bool Stop();
    // Gives up at once; the file is left incomplete and is deleted.
    void Cancel();

    void SetWatermarkFile(const std::string &Value);
    const std::string &WatermarkFile() const { return FWatermarkFile; }

    bool Stoped() const { return FState.load() != TState::Running; }
    TState State() const { return FState.load(); }
    // The media layer's own text of the failure, for the log.
    std::string LastError() const;
    // The failure as the user reads it: Russian, naming the file; a full disk says so.
    std::string UserError() const;
    double Progress() const;
    int64_t EncodeFrameNumber() const { return FProgress.frames.load(); }
    int64_t EncodeCurrentSize() const { return FProgress.bytes.load(); }
    int FrameAdded() const { return CountFrames.load(); }
    int TaskCount() const { return FTaskCount; }
    const std::string &OutFileName() const { return FOutFileName; }
    // The latest frame handed in, renewed at most every 500 ms; empty before the first frame.
    // Any thread.
    TBitmap32 LastPreview() const;

    // The output's index at its front (a web page's video); set before StartConvert.
    bool FastStart = false;
    int FaderUp = 0; // ms, for several sound inputs
    int FaderDown = 0;

private:
    // A frame as the renderer handed it in.
    struct TQueuedImage {
        TBitmap32 Bitmap;
        bool BottomUp = false;
    };
    class TQueueSource;
    class TSoundJoin;
    void Run(platform::media::EncodeJob Job);
    bool Queue(TQueuedImage Image);
    void Compose(const TBitmap32 &Bitmap, bool BottomUp, platform::media::VideoFrame &Frame) const;
    void Fail(const std::string &Error);
    void KeepPreview(const platform::media::VideoFrame &Frame);

    std::atomic<TState> FState{TState::Stopped};
    std::atomic<bool> FAbort{false};
    std::atomic<int> CountFrames{0};
    int FTaskCount = 0;
    int FrameW = 0;
    int FrameH = 0;
    int FShownW = 0; // the frame's width in square pixels, as it is shown
    int64_t FDurationUs = 0;
    std::string FOutFileName;
    std::string FWatermarkFile;
    TBitmap32 FWatermarkImage;
    platform::media::FrameQueue<TQueuedImage> FFrames;
    platform::media::EncodeProgress FProgress;
    std::unique_ptr<TQueueSource> FSource;
    std::unique_ptr<TSoundJoin> FSound;
    std::thread FThread;
    mutable std::mutex FPreviewMutex;
    TBitmap32 FLastPreview;
    std::chrono::steady_clock::time_point LastTimePreview;
    mutable std::mutex FErrorMutex;
    std::string FLastError;
};
