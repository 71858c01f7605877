#include "videomaker/app/ZelAviConverter.h"

#include "core/AppLog.h"
#include "engine/base/Numbers.h"
#include "engine/show/SlideContainer.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/app/ActionsOpenGLExport.h"
#include "videomaker/app/QlvRules.h"
#include "videomaker/dvd/ActionsDVD.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

int64_t TickCount() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Why the output cannot be written into its folder, for the user; empty when it can.
std::string OutputFolderProblem(const std::string &OutputFile) {
    const std::filesystem::path folder = std::filesystem::path(OutputFile).parent_path();
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    std::error_code ec;
    if (!std::filesystem::is_directory(name, ec))
        return "Папка для сохранения видео не найдена: " + name;
    if (::access(name.c_str(), W_OK) != 0)
        return "Нет доступа на запись в папку: " + name;
    return {};
}

// A new name beside OutputFile for the video while it is made, created so that no other file
// is taken: the old video stays whole until the new one is complete. The extension is kept, as
// the container is chosen by it.
std::string ReserveWorkFile(const std::string &OutputFile) {
    const std::filesystem::path output(OutputFile);
    // Appended piece by piece: a literal added before a temporary string makes GCC 12 warn of
    // an overlapping copy that cannot happen.
    const std::string stem = std::string(".").append(output.stem().string()).append(".unfinished");
    std::string name;
    for (int n = 0; n < 1000; ++n) {
        std::string file = stem;
        if (n > 0)
            file.append("-").append(std::to_string(n));
        name = (output.parent_path() / file.append(output.extension().string())).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break; // the encoder reports why the folder takes no file
    }
    return name;
}

} // namespace

TZelAviConverter::TZelAviConverter(TActionsOpenGLExport &Renderer, TImage2Avi &Encoder,
                                   TConvertHost &Host)
    : FRenderer(Renderer), FEncoder(Encoder), FHost(Host),
      FAudio(std::make_unique<TAudioConverter>()) {}

TZelAviConverter::~TZelAviConverter() {
    FStop = true;
    FRenderer.UnprepareVideoConvert();
    FEncoder.Cancel();
    DropWorkFile();
    FAudio.reset(); // waits for the mixer and deletes its file
}

void TZelAviConverter::DropWorkFile() {
    if (FWorkFile.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(FWorkFile, ignored);
    FWorkFile.clear();
}

// The user chose the target's name: a message about the work file names the target instead.
std::string TZelAviConverter::NamingTheTarget(std::string Message) const {
    if (FWorkFile.empty())
        return Message;
    for (size_t at = Message.find(FWorkFile); at != std::string::npos;
         at = Message.find(FWorkFile, at + FJob.OutputFile.size()))
        Message.replace(at, FWorkFile.size(), FJob.OutputFile);
    return Message;
}

bool TZelAviConverter::PutVideoInPlace() {
    if (::rename(FWorkFile.c_str(), FJob.OutputFile.c_str()) != 0) {
        AppLog().LogW("The video " + FWorkFile + " could not replace " + FJob.OutputFile + ": " +
                      std::strerror(errno));
        return false;
    }
    FWorkFile.clear();
    return true;
}

void TZelAviConverter::Later(int DelayMs, void (TZelAviConverter::*Step)()) {
    QTimer::singleShot(DelayMs, this, [this, Step] { (this->*Step)(); });
}

void TZelAviConverter::Start(TConvertJob Job) {
    if (FRunning)
        return;
    FJob = std::move(Job);
    FRunning = true;
    FStep4Queued = false;
    FError.clear();
    FSilencedFiles.clear();
    FHasSound = true;
    FMaxFrameCount = FMaxFrameCountMenu = 0;
    FBeginVideoTime = FFirstProgressTime = 0;
    FFirstProgressPercent = 0;
    std::fill(std::begin(FGauges), std::end(FGauges), 0);
    std::fill(std::begin(FLines), std::end(FLines), TLineState::NotReached);
    Later(0, &TZelAviConverter::ConvertStep1);
}

void TZelAviConverter::Cancel() {
    if (!FRunning || FStop.exchange(true))
        return;
    FAudio->BassPlaylistsConverter().EncodeStop = true;
    FRenderer.StopVideoConvert();
    FEncoder.Cancel();
}

void TZelAviConverter::Fail(const std::string &Error) {
    if (FError.empty())
        FError = Error;
    FStop = true;
}

void TZelAviConverter::SetLine(int Line, TLineState State) {
    FLines[Line - 1] = State;
    if (State == TLineState::Done)
        FGauges[Line - 1] = std::max(FGauges[Line - 1], 100);
    FHost.LineChanged(Line, State);
}

void TZelAviConverter::ConvertStep1() {
    FStop = false;
    SetLine(1, TLineState::Running);
    try {
        std::vector<std::string> missing;
        const size_t count = FJob.MediaSources.size();
        for (size_t i = 0; i < count && !FStop.load(); ++i) {
            for (const std::string &name : MissingMediaFiles({FJob.MediaSources[i]}))
                if (std::find(missing.begin(), missing.end(), name) == missing.end())
                    missing.push_back(name);
            FGauges[0] = count > 1 ? Round(double(i) * 100 / double(count - 1)) : 100;
            // A long list keeps the window answering, and Close can stop the check.
            QCoreApplication::processEvents();
        }
        if (!missing.empty() && !FStop.load() &&
            !FHost.ContinueWithMissingFiles(MissingMediaText(missing)))
            FStop = true;
    } catch (const std::exception &) {
        // A failure of the check itself does not keep the show from being made.
    }
    SetLine(1, TLineState::Done);
    ConvertStep2();
}

void TZelAviConverter::ConvertStep2() {
    if (FStop.load()) {
        ConvertStep3();
        return;
    }
    SetLine(2, TLineState::Running);
    if (const std::string problem = OutputFolderProblem(FJob.OutputFile); !problem.empty()) {
        Fail(problem);
        ConvertStep3();
        return;
    }
    if (SlideContainer) {
        SlideContainer->beginLock();
        FDurationMs = Round64(SlideContainer->mAllTime * 1000);
        SlideContainer->endLock();
    }
    if (FDurationMs <= 0)
        FDurationMs = Round64(FJob.SoundShow.TotalTime * 1000);
    // An empty video is not a video made.
    if (FDurationMs <= 0) {
        Fail("В слайд-шоу нечего показывать: его длительность равна нулю.");
        ConvertStep3();
        return;
    }
    FAudio->FillPlayLists(FJob.SoundShow, FJob.Music, FJob.Voice);
    FAudio->StartConvert(FJob.OutputFile, FJob.Params.OO, FDurationMs, [this](TAudioConverter *) {
        // The mixer's thread: step 3 runs on ours.
        QMetaObject::invokeMethod(
            this, [this] { ConvertStep3(); }, Qt::QueuedConnection);
    });
}

void TZelAviConverter::ConvertStep3() {
    if (!FStop.load() &&
        FAudio->BassPlaylistsConverter().State() == TBassPlaylistsConverter::TState::Failed) {
        AppLog().LogW("Soundtrack failed: " + FAudio->BassPlaylistsConverter().LastError());
        Fail("Не удалось подготовить звуковую дорожку видео.");
    }
    FSilencedFiles = FAudio->BassPlaylistsConverter().SilencedFiles();
    if (FStop.load()) {
        ConvertStep4();
        return;
    }
    for (const std::string &dropped : FJob.DroppedTracks)
        if (std::find(FSilencedFiles.begin(), FSilencedFiles.end(), dropped) ==
            FSilencedFiles.end())
            FSilencedFiles.push_back(dropped);
    SetLine(2, TLineState::Done);
    SetLine(3, TLineState::Running);
    try {
        StartPictures();
    } catch (const std::exception &e) {
        // The renderer's words are English: the user reads the step that failed.
        AppLog().LogW("Rendering not started: " + std::string(e.what()));
        Fail("Не удалось нарисовать кадры слайд-шоу.");
        ConvertStep4();
    }
}

void TZelAviConverter::StartPictures() {
    TSoundParamsDynArray sound;
    const std::string audio = AudioFile();
    std::error_code ec;
    if (!audio.empty() && std::filesystem::exists(audio, ec))
        sound.push_back({audio, FDurationMs, 0, FDurationMs, 0});
    FHasSound = !sound.empty();
    FEncoder.FaderUp = 0;
    FEncoder.FaderDown = 0;

    const TFrameRateRational rate = OutputFrameRate(FJob.Params);
    const double fps = double(rate.Num) / double(rate.Den);
    FMaxFrameCount = ::MaxFrameCount(FDurationMs, rate);
    FMaxFrameCountMenu = ::MaxFrameCount(int64_t(FJob.MenuDurationS) * 1000, rate);

    TFrameSizePoint frame = ParseFrameSize(FJob.Params.OO.FrameSize);
    if (frame.X <= 0 || frame.Y <= 0)
        frame = {FJob.Params.FrameW, FJob.Params.FrameH};
    // The show is drawn in square pixels at the shape the frame is shown with; the encoder
    // stores it in the frame's own pixels (a DVD's are not square).
    const double pixel = OutputPixelAspect(FJob.Params);
    const TFrameSizePoint shown{std::max(2, Round(frame.X * pixel)), frame.Y};
    // The largest rectangle of the show's proportions that fits the frame; the encoder centres
    // it on black.
    const double aspect = SlideContainer ? SlideContainer->GetAspect() : 16.0 / 9.0;
    int renderW = shown.X, renderH = Round(shown.X / aspect);
    if (renderH > shown.Y) {
        renderH = shown.Y;
        renderW = std::min(shown.X, Round(shown.Y * aspect));
    }
    renderW = std::max(2, renderW & ~1);
    renderH = std::max(2, renderH & ~1);
    // The overlay file always exists for the run; the encoder blends it only when there is a
    // logo, so a show without one pays nothing per frame.
    const std::string overlay = FRenderer.CreateWatermark(FJob.WatermarkData, shown.X, shown.Y);
    if (!FJob.WatermarkData.empty() && !overlay.empty())
        FEncoder.SetWatermarkFile(overlay);
    FEncoder.FastStart = FJob.Type == TConvertType::ctFLV;
    FWorkFile = ReserveWorkFile(FJob.OutputFile);
    if (!FEncoder.StartConvert(FWorkFile, sound, FDurationMs, FJob.Params)) {
        AppLog().LogW("Encoder not started: " + FEncoder.LastError());
        Fail(FEncoder.UserError());
        ConvertStep4();
        return;
    }
    FBeginVideoTime = TickCount();
    FRenderer.PrepareVideoConvert(renderW, renderH, fps);
    const int64_t preview = FJob.PreviewFrame >= 0 ? FJob.PreviewFrame : FMaxFrameCount / 2;
    FRenderer.StartVideoConvert(&FEncoder, std::max<int64_t>(1, preview), [this] {
        if (FStep4Queued)
            return;
        FStep4Queued = true;
        Later(EndConvertDelayMs, &TZelAviConverter::ConvertStep4);
    });
}

void TZelAviConverter::ConvertStep4() {
    if (!FRunning)
        return;
    const std::string renderError = FRenderer.ExportError();
    if (!renderError.empty()) {
        AppLog().LogW("Rendering failed: " + renderError);
        if (const auto wait = FRenderer.ExportPictureWait())
            Fail("Не удалось нарисовать кадры слайд-шоу: картинка не загрузилась за " +
                 std::to_string(std::max<int64_t>(1, Round64(wait->Seconds))) + " с" +
                 (wait->File.empty() ? std::string(".") : ": " + wait->File));
        else
            Fail("Не удалось нарисовать кадры слайд-шоу.");
    }
    try {
        FRenderer.UnprepareVideoConvert();
    } catch (const std::exception &) {
        // Tearing down never keeps the chain from ending.
    }
    FRenderer.DeleteWatermark();
    if (FStop.load()) {
        FEncoder.Cancel(); // deletes the partial file
    } else if (!FEncoder.Stop()) {
        AppLog().LogW("Encoder failed: " + FEncoder.LastError());
        Fail(NamingTheTarget(FEncoder.UserError()));
        FEncoder.Cancel();
    } else if (!PutVideoInPlace()) {
        Fail("Не удалось записать видеофайл: " + FJob.OutputFile);
    }
    // An unfinished video goes; the user's old file of that name stays as it was.
    DropWorkFile();
    SetLine(3, TLineState::Done);
    FAudio->Wait();
    FAudio = std::make_unique<TAudioConverter>(); // deletes the temporary audio file
    FRunning = false;
    TConvertResult result;
    if (!FError.empty()) {
        result.Outcome = TConvertOutcome::Failed;
        result.Error = FError;
    } else if (FStop.load()) {
        result.Outcome = TConvertOutcome::Stopped;
    }
    result.SilencedFiles = FSilencedFiles;
    result.HasSound = FHasSound;
    FHost.ConvertFinished(result);
}

std::string TZelAviConverter::AudioFile() const { return FAudio ? FAudio->OutputAudioFile : ""; }

int TZelAviConverter::Gauge(int Line) const {
    if (Line < 1 || Line > 4)
        return 0;
    // A line that is not reached yet shows nothing done, whatever its worker says.
    if (FLines[Line - 1] == TLineState::NotReached)
        return 0;
    if (Line == 2 && FGauges[1] < 100 && FAudio)
        return std::clamp(Round(FAudio->BassPlaylistsConverter().EncodeProgress()), 0, 100);
    if (Line == 3 && FGauges[2] < 100)
        return std::clamp(Round(FramePercent()), 0, 100);
    return std::clamp(FGauges[Line - 1], 0, 100);
}

double TZelAviConverter::FramePercent() const {
    return ::FramePercent(FEncoder.EncodeFrameNumber(), FMaxFrameCount);
}

int64_t TZelAviConverter::GetTimeLeft(double Percent) {
    if (FBeginVideoTime == 0 || !(Percent > 0))
        return 0;
    const int64_t now = TickCount();
    if (FFirstProgressTime == 0) {
        FFirstProgressTime = now;
        FFirstProgressPercent = Percent;
        return 0;
    }
    return TimeLeftSinceMs(FFirstProgressPercent, FFirstProgressTime, Percent, now);
}
