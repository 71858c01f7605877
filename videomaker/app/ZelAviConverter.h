#pragma once
// The conversion chain: 1 check the show's media files, 2 mix the soundtrack into a temporary
// audio file, 3 render the show frame by frame into the frame encoder with that audio, 4 tear
// down, finish the file and hand over to the finishing stage of the output kind. A stop or an
// error in any step sends the chain straight on to step 4, which deletes the partial output and
// every temporary file and reports the outcome with its cause.
//
// Threads: every member runs on the user-interface thread, whose Qt event loop carries the
// chain from step to step; the mixer, the renderer and the encoder run on threads of their own
// and report back through that loop. Stop is an atomic, read by all of them.

#include "videomaker/SoundtrackMixLayout.h"
#include "videomaker/VideoFormats.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TActionsOpenGLExport;
class TImage2Avi;

enum class TConvertType { ctVideo, ctDvd, ctFLV };
enum class TConvertOutcome { Succeeded, Stopped, Failed };

struct TConvertResult {
    TConvertOutcome Outcome = TConvertOutcome::Succeeded;
    std::string Error; // the cause, for Failed
    // Sound files the user chose to go on without: silence in the video.
    std::vector<std::string> SilencedFiles;
    bool HasSound = true; // false: the video was made without an audio stream
};

// The progress lines of the conversion page.
enum class TLineState { NotReached, Running, Done };

// What the chain asks of its window.
class TConvertHost {
public:
    virtual ~TConvertHost() = default;
    // The question about missing files; true goes on.
    virtual bool ContinueWithMissingFiles(const std::string &ListText) = 0;
    virtual void LineChanged(int Line, TLineState State) = 0;
    // Step 4 has ended; the output is complete, or gone.
    virtual void ConvertFinished(const TConvertResult &Result) = 0;
};

// One conversion as the window hands it over.
struct TConvertJob {
    TConvertType Type = TConvertType::ctVideo;
    std::string OutputFile;
    TVideoOutputOptions Params;
    // The show's stored media files (pictures, clips, slide and transition sounds, music).
    std::vector<std::string> MediaSources;
    TSoundtrackShow SoundShow;
    TSoundtrackLane Music;
    TSoundtrackLane Voice;
    // Music and voice files the project names that were gone when it was read: their tracks
    // were left out, so they are asked about and named as silence like the other lost sounds.
    std::vector<std::string> DroppedTracks;
    std::string WatermarkData; // the logo; empty for none
    int64_t PreviewFrame = -1; // kept for the web page; -1: MaxFrameCount div 2
    int MenuDurationS = 0;     // the DVD menu made after the title; 0 for none
};

class TZelAviConverter : public QObject {
public:
    TZelAviConverter(TActionsOpenGLExport &Renderer, TImage2Avi &Encoder, TConvertHost &Host);
    ~TZelAviConverter() override;

    // Runs the chain once; the host hears of its end.
    void Start(TConvertJob Job);
    // Cancelling: every step from here skips its work.
    void Cancel();
    bool Stop() const { return FStop.load(); }
    bool Running() const { return FRunning; }

    // Gauges of the four lines, 0..100 (line 3 up to 120 with a DVD menu).
    int Gauge(int Line) const;
    int64_t MaxFrameCount() const { return FMaxFrameCount; }
    int64_t MaxFrameCountMenu() const { return FMaxFrameCountMenu; }
    // The title's frames encoded, in percent.
    double FramePercent() const;
    // Milliseconds left when Percent of the work is done, reckoned from the progress measured
    // since the first frames were encoded; 0 while it is not known yet.
    int64_t GetTimeLeft(double Percent);
    const TConvertJob &Job() const { return FJob; }
    // The temporary audio file of the running conversion; empty when none.
    std::string AudioFile() const;

    // Before step 4, after the last frame (ms).
    int EndConvertDelayMs = 1000;

private:
    void ConvertStep1();
    void ConvertStep2();
    void ConvertStep3();
    void ConvertStep4();
    void StartPictures();
    void Fail(const std::string &Error);
    void SetLine(int Line, TLineState State);
    void Later(int DelayMs, void (TZelAviConverter::*Step)());
    // The video is made under a work name beside the output and renamed over it when complete.
    bool PutVideoInPlace();
    std::string NamingTheTarget(std::string Message) const;
    void DropWorkFile();

    TActionsOpenGLExport &FRenderer;
    TImage2Avi &FEncoder;
    TConvertHost &FHost;
    std::unique_ptr<TAudioConverter> FAudio;
    TConvertJob FJob;
    std::atomic<bool> FStop{false};
    bool FRunning = false;
    bool FStep4Queued = false;
    std::string FError;
    std::string FWorkFile; // the video being made; empty once it is in place
    std::vector<std::string> FSilencedFiles;
    bool FHasSound = true;
    int64_t FDurationMs = 0;
    int64_t FMaxFrameCount = 0;
    int64_t FMaxFrameCountMenu = 0;
    int64_t FBeginVideoTime = 0;
    // The first reading with progress, from which the time left is reckoned.
    int64_t FFirstProgressTime = 0;
    double FFirstProgressPercent = 0;
    int FGauges[4] = {0, 0, 0, 0};
    TLineState FLines[4] = {TLineState::NotReached, TLineState::NotReached, TLineState::NotReached,
                            TLineState::NotReached};
};
