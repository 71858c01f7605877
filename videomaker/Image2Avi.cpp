/*
 * Runs one encode at a time between a producer of frames and a worker thread. StartConvert ends
 * any earlier encode, resets the shared state, describes the job and starts Run; AddImage and
 * TakeImage then push frames into a bounded queue, from which TQueueSource feeds the encoder and
 * returns used pictures for reuse. Closing the queue is the signal in both directions: it tells
 * the encoder that no more frames come, and a waiting producer that none are taken. The outcome
 * travels through the atomic FState, while the error text and the preview have a mutex each.
 */
#include "videomaker/Image2Avi.h"

#include "engine/base/Numbers.h"
#include "platform/imaging/Imaging.h"
#include "platform/media/MediaError.h"
#include "platform/media/SoundDecoder.h"
#include "videomaker/Codecs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace media = platform::media;

namespace {
// Bounds memory as well as delay: the list of spare pictures may hold one more than this, for the
// frame being converted.
constexpr size_t kQueuedFrames = 3;
}

// The codec table is asked first, so the h263 fallback changes the options just when the audio
// codec is not listed.
std::string AudioCodecExtension(TOutputOptions &Options) {
    if (const TAudioCodecRow *row = FindAudioCodec(Options.AudioCodec))
        return row->Extension;
    if (Options.VideoCodec == "h263") {
        Options.AudioCodec = "libmp3lame";
        Options.AudioChannels = 2;
        Options.AudioSampleRate = 44100;
        return ".mp3";
    }
    return {};
}

media::EncoderOptions ToEncoderOptions(const TOutputOptions &OO) {
    media::EncoderOptions o;
    // Out-of-range numbers are pulled to the nearest valid value before the cast: 7 becomes 3 and
    // -1 becomes 0.
    o.targetType = static_cast<media::TargetType>(std::clamp<int>(OO.TargetType, 0, 3));
    o.normType = static_cast<media::NormType>(std::clamp<int>(OO.NormType, 0, 2));
    o.normDefault = OO.NormDefault;
    o.videoCodec = OO.VideoCodec;
    o.videoTag = OO.VideoTag;
    // "divx" is not passed on as a codec name: it becomes mpeg4 with its own tag, which replaces
    // any tag given and keeps the XVID rule below from applying.
    if (o.videoCodec == "divx") {
        o.videoCodec = "mpeg4";
        o.videoTag = "DIVX";
    }
    // Set-top players refuse MPEG-4 Part 2 in AVI under the muxer's own FourCC ("FMP4").
    std::string ext = OO.FileExt;
    // The unsigned char parameter matters, as tolower is undefined for negative values other than
    // EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (o.videoTag.empty() && (o.videoCodec == "mpeg4" || o.videoCodec == "libxvid") &&
        (ext == "avi" || ext == ".avi"))
        o.videoTag = "XVID";
    if (!OO.VideoPreset.empty()) {
        // A bare name is one of the shipped presets; "libx264-default" has no extension.
        const bool bare = OO.VideoPreset.find('/') == std::string::npos;
        // The folder and the name are joined as they are, so the folder must end in a separator.
        // "libx264-default" becomes that folder plus "libx264-default.ffpreset"; a name containing
        // a slash is taken as a path.
        std::string file = bare ? PresetFolder() + OO.VideoPreset : OO.VideoPreset;
        if (std::filesystem::path(file).extension() != ".ffpreset")
            file += ".ffpreset";
        o.videoPresetFile = file;
    }
    o.videoBitrate = OO.VideoBitrate;
    o.videoMinRate = OO.VideoMinRate;
    o.videoMaxRate = OO.VideoMaxRate;
    o.audioCodec = OO.AudioCodec;
    o.audioChannels = OO.AudioChannels;
    o.audioSampleRate = OO.AudioSampleRate;
    o.audioBitrate = OO.AudioBitrate;
    o.frameAspectRatio = OO.FrameAspectRatio;
    o.extOptions = OO.ExtOptions;
    o.disableVideo = OO.DisableVideo;
    o.disableAudio = OO.DisableAudio;
    return o;
}

// The encoder's pull side of the frame queue, on the picture conversion thread. The frame being
// converted is lent to the encoder as it is, or laid on the overlay first; once converted, its
// pixels go back to the renderer for a later frame: a fresh 8 MB picture a frame costs the render
// thread thousands of page faults.
class TImage2Avi::TQueueSource : public media::FrameSource {
public:
    explicit TQueueSource(TImage2Avi &Owner) : FOwner(Owner) {}
    bool pullFrame(media::VideoFrame &Frame) override {
        auto next = FOwner.FFrames.pop();
        // The previous frame's pixels were lent to the encoder through Frame.borrowed, so they may
        // be recycled only now that it asks for another frame.
        GiveBack(std::move(FHeld));
        if (!next)
            return false;
        FHeld = std::move(next->Bitmap);
        // Compose fills the frame's own pixels with the top row first, so the borrowed pointer and
        // the bottom-up flag must both be cleared.
        if (FOwner.FWatermarkImage.Width() > 0) {
            FOwner.Compose(FHeld, next->BottomUp, Frame);
            Frame.borrowed = nullptr;
            Frame.bottomUp = false;
        } else {
            Frame.width = FHeld.Width();
            Frame.height = FHeld.Height();
            Frame.borrowed = reinterpret_cast<const uint32_t *>(FHeld.Bits());
            Frame.bottomUp = next->BottomUp;
        }
        FOwner.KeepPreview(Frame);
        return true;
    }
    void cancel() override { FOwner.FFrames.close(); }
    // Called by the producer while the conversion thread may be in GiveBack, hence the lock. An
    // empty picture means that no spare is waiting.
    TBitmap32 TakeSpare() {
        std::lock_guard lock(FSpareLock);
        if (FSpare.empty())
            return {};
        TBitmap32 spare = std::move(FSpare.back());
        FSpare.pop_back();
        return spare;
    }

private:
    void GiveBack(TBitmap32 Bitmap) {
        std::lock_guard lock(FSpareLock);
        // Skips the empty picture held before the first frame and drops any beyond four, so the
        // list cannot grow.
        if (!Bitmap.Empty() && FSpare.size() < kQueuedFrames + 1)
            FSpare.push_back(std::move(Bitmap));
    }

    TImage2Avi &FOwner;
    TBitmap32 FHeld; // the frame being converted
    std::mutex FSpareLock;
    std::vector<TBitmap32> FSpare;
};

// Several sound inputs: their cut windows one after another, each faded in and out, the
// whole cut at the output length.
class TImage2Avi::TSoundJoin : public media::PcmSource {
public:
    // Durations are turned into sample frames at kSoundRate: 10,000,000 microseconds become ten
    // times the rate, and a fade of 500 ms half of it.
    TSoundJoin(TSoundParamsDynArray Inputs, int64_t DurationUs, int UpMs, int DownMs)
        : FInputs(std::move(Inputs)), FLeft(DurationUs * media::kSoundRate / 1000000),
          FUp(int64_t(UpMs) * media::kSoundRate / 1000),
          FDown(int64_t(DownMs) * media::kSoundRate / 1000) {}

    // Each call returns sound from a single input, so it may give fewer frames than asked at a
    // boundary; 0 means the end of the whole join.
    int pullPcm(int16_t *Samples, int Frames) override {
        while (FLeft > 0) {
            if (!FDecoder.isOpen() && !OpenNext())
                return 0;
            // With 1024 frames asked for, 5000 left in total and 300 in this window, 300 are read.
            // The next round wants 0, which closes this input and opens the next; a file that ends
            // before its window does the same.
            const int want = static_cast<int>(std::min<int64_t>({Frames, FLeft, FInputLeft}));
            const int got = want > 0 ? FDecoder.read(Samples, want) : 0;
            if (got <= 0) {
                FDecoder.close();
                continue;
            }
            // Fade takes FInputPos as the position of the first sample given, so it must run
            // before the counters move.
            Fade(Samples, got);
            FLeft -= got;
            FInputLeft -= got;
            FInputPos += got;
            return got;
        }
        return 0;
    }

private:
    bool OpenNext() {
        if (FNext >= FInputs.size())
            return false;
        const TSoundParams &input = FInputs[FNext++];
        FDecoder.open(input.FileName); // a missing input fails the encode with its name
        // Milliseconds to microseconds: a cut at 1500 seeks to 1,500,000.
        FDecoder.seek(input.CutBegin * 1000);
        // A window whose end is before its begin counts as empty, and pullPcm passes over it.
        FInputLeft =
            std::max<int64_t>(0, (input.CutEnd - input.CutBegin) * media::kSoundRate / 1000);
        FInputLength = FInputLeft;
        FInputPos = 0;
        return true;
    }

    // Each input rises over FUp and falls over FDown, both over half of it when together they
    // are longer; the fades work on the stream, so no faded copy of a file is written.
    void Fade(int16_t *Samples, int Count) const {
        if (FUp <= 0 && FDown <= 0)
            return;
        // For a window of 1000 frames, a rise of 800 and a fall of 600 do not fit, so both become
        // 500: frame 100 gets gain 0.2, and so does frame 900. In a one-frame window both halve to
        // 0, which the tests in the loop keep from being used as divisors.
        int64_t up = std::max<int64_t>(FUp, 1), down = std::max<int64_t>(FDown, 1);
        if (up + down > FInputLength)
            up = down = FInputLength / 2;
        for (int i = 0; i < Count; ++i) {
            const int64_t pos = FInputPos + i;
            double gain = 1.0;
            if (up > 0 && pos < up)
                gain = double(pos) / up;
            if (down > 0 && pos >= FInputLength - down)
                gain = std::min(gain, double(FInputLength - pos) / down);
            // Samples are interleaved stereo, so both channels of a frame get the same gain.
            for (int c = 0; c < 2; ++c)
                Samples[2 * i + c] = static_cast<int16_t>(std::lrint(Samples[2 * i + c] * gain));
        }
    }

    TSoundParamsDynArray FInputs;
    size_t FNext = 0;
    // These counts are in sample frames: FLeft is what remains of the whole output, the FInput
    // fields describe the current cut window.
    int64_t FLeft;
    int64_t FUp, FDown;
    int64_t FInputLeft = 0, FInputLength = 0, FInputPos = 0;
    media::SoundDecoder FDecoder;
};

TImage2Avi::TImage2Avi() : FFrames(kQueuedFrames) {}

// The worker uses this object's members, so it must be joined before they go; destroying a
// joinable std::thread would also end the program.
TImage2Avi::~TImage2Avi() { Cancel(); }

bool TImage2Avi::StartConvert(const std::string &OutVideoFile,
                              const TSoundParamsDynArray &AudioFiles, int64_t Duration,
                              const TVideoOutputOptions &Params) {
    // Joins the earlier worker before the fields it uses are reset.
    Cancel();
    ++FTaskCount;
    CountFrames = 0;
    FAbort = false;
    FProgress.frames = 0;
    FProgress.bytes = 0;
    FProgress.positionUs = 0;
    FDurationUs = Duration * 1000;
    FOutFileName = OutVideoFile;
    {
        std::lock_guard lock(FErrorMutex);
        FLastError.clear();
    }
    {
        std::lock_guard lock(FPreviewMutex);
        FLastPreview = TBitmap32();
        LastTimePreview = {};
    }

    const TFrameSizePoint size = ParseFrameSize(Params.OO.FrameSize);
    // The size in the options counts only if both sides are positive; otherwise both come from
    // Params.
    FrameW = size.X > 0 && size.Y > 0 ? size.X : Params.FrameW;
    FrameH = size.X > 0 && size.Y > 0 ? size.Y : Params.FrameH;
    if (Params.OO.TargetType == ttDVD) {
        const TFrameRateRational r = OutputFrameRate(Params);
        FrameW = 720;
        // A rate with denominator 1001, such as 30000/1001, selects the 480-line DVD picture, any
        // other rate the 576-line one.
        FrameH = r.Den == 1001 ? 480 : 576;
    }
    if (FrameW <= 0 || FrameH <= 0) {
        Fail("The frame size " + std::to_string(FrameW) + " x " + std::to_string(FrameH) +
             " is not valid");
        return false;
    }

    media::EncodeJob job;
    job.outputFile = OutVideoFile;
    job.options = ToEncoderOptions(Params.OO);
    job.width = FrameW;
    job.height = FrameH;
    job.pixelAspect = OutputPixelAspect(Params);
    // The width in square pixels, which Compose uses for its canvas: 720 with a pixel aspect of
    // 16/15 is shown as 768.
    FShownW = std::max(2, Round(FrameW * job.pixelAspect));
    const TFrameRateRational rate = OutputFrameRate(Params);
    job.frameRate = {rate.Num, rate.Den};
    job.durationUs = FDurationUs;
    // The job holds plain pointers to FAbort, FSource and FSound, so these must stay alive until
    // the worker is joined.
    job.abort = &FAbort;
    job.fastStart = FastStart;
    FFrames.reset();
    FSource = std::make_unique<TQueueSource>(*this);
    job.video = FSource.get();
    FSound.reset();
    // A single input is handed over by file name; just several inputs need the join and its fades.
    if (AudioFiles.size() == 1) {
        job.audioFiles = {AudioFiles[0].FileName};
    } else if (AudioFiles.size() > 1) {
        FSound = std::make_unique<TSoundJoin>(AudioFiles, FDurationUs, FaderUp, FaderDown);
        job.pcm = FSound.get();
    }
    // Set before the thread starts; otherwise an encode that failed at once could have its Failed
    // state overwritten by Running.
    FState = TState::Running;
    FThread = std::thread([this, job] { Run(job); });
    return true;
}

// An exception must not leave a thread function, so it becomes the Failed state. After an abort
// that returns normally the state stays Running, and Cancel turns it into Stopped.
void TImage2Avi::Run(media::EncodeJob Job) {
    try {
        media::encodeMedia(Job, &FProgress);
        if (!FAbort.load())
            FState = TState::Finished;
    } catch (const std::exception &e) {
        Fail(e.what());
    }
    FFrames.close(); // a producer still waiting learns that nothing more is taken
}

// The text is stored before the state changes, so whoever sees Failed can already read the reason.
void TImage2Avi::Fail(const std::string &Error) {
    {
        std::lock_guard lock(FErrorMutex);
        FLastError = Error;
    }
    FState = TState::Failed;
    FFrames.close();
}

// The copy keeps the rows in their stored order and passes BottomUp along; the rows are put
// upright later, on the conversion thread.
bool TImage2Avi::AddImage(const TBitmap32 &Bitmap, bool BottomUp) {
    if (FState.load() != TState::Running || Bitmap.Empty())
        return false;
    TQueuedImage image{FSource ? FSource->TakeSpare() : TBitmap32(), BottomUp};
    image.Bitmap.SetSize(Bitmap.Width(), Bitmap.Height());
    std::copy(Bitmap.Bits(), Bitmap.Bits() + size_t(Bitmap.Width()) * Bitmap.Height(),
              image.Bitmap.Bits());
    return Queue(std::move(image));
}

bool TImage2Avi::TakeImage(TBitmap32 &Bitmap, bool BottomUp) {
    if (FState.load() != TState::Running || Bitmap.Empty())
        return false;
    TQueuedImage image{FSource ? FSource->TakeSpare() : TBitmap32(), BottomUp};
    // The caller gets a spare picture, or an empty one, in exchange and must size it before
    // drawing. Refusal by the state check above leaves Bitmap untouched.
    std::swap(image.Bitmap, Bitmap);
    return Queue(std::move(image));
}

// CountFrames grows just for frames the queue accepted; a failed push means it was closed.
bool TImage2Avi::Queue(TQueuedImage Image) {
    if (!FFrames.push(std::move(Image)))
        return false;
    ++CountFrames;
    return true;
}

void TImage2Avi::KeepPreview(const media::VideoFrame &Frame) {
    // One copy every half second at most: the conversion page shows no more.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(FPreviewMutex);
    if (FLastPreview.Width() > 0 && now - LastTimePreview < std::chrono::milliseconds(500))
        return;
    LastTimePreview = now;
    FLastPreview.SetSize(Frame.width, Frame.height);
    const int h = Frame.height;
    // The preview is stored upright: in a bottom-up frame of 480 rows, preview row 0 comes from
    // stored row 479.
    for (int y = 0; y < h; ++y)
        std::copy_n(Frame.bits() + size_t(Frame.bottomUp ? h - 1 - y : y) * Frame.width,
                    Frame.width, reinterpret_cast<uint32_t *>(FLastPreview.ScanLine(y)));
}

// The copy is made under the lock, so a picture half renewed by KeepPreview is not returned.
TBitmap32 TImage2Avi::LastPreview() const {
    std::lock_guard lock(FPreviewMutex);
    return FLastPreview;
}

// Without an overlay the encoder centres the frame on black itself; with one, the frame and
// the overlay are laid on a black canvas of the output frame as it is shown, both centred.
void TImage2Avi::Compose(const TBitmap32 &Bitmap, bool BottomUp, media::VideoFrame &Frame) const {
    const auto *bits = reinterpret_cast<const uint32_t *>(Bitmap.Bits());
    const int w = Bitmap.Width(), h = Bitmap.Height();
    const auto row = [&](int y) { return bits + size_t(BottomUp ? h - 1 - y : y) * w; };
    // The canvas grows to hold a larger frame, so the offsets are not negative and nothing is
    // cropped. A 720 x 540 picture on a 768 x 576 canvas lands at 24, 18.
    Frame.width = std::max(FShownW, w);
    Frame.height = std::max(FrameH, h);
    Frame.pixels.assign(size_t(Frame.width) * Frame.height, 0xFF000000u);
    const int dx = (Frame.width - w) / 2;
    const int dy = (Frame.height - h) / 2;
    for (int y = 0; y < h; ++y)
        std::copy_n(row(y), w, Frame.pixels.begin() + ptrdiff_t(y + dy) * Frame.width + dx);
    // An overlay larger than the canvas gets a negative offset, and the loops cut it evenly: at
    // 800 pixels wide on 768, ox is -16 and columns 16 to 783 are used.
    const int ox = (Frame.width - FWatermarkImage.Width()) / 2;
    const int oy = (Frame.height - FWatermarkImage.Height()) / 2;
    for (int y = std::max(0, -oy); y < FWatermarkImage.Height() && y + oy < Frame.height; ++y) {
        const auto *src = reinterpret_cast<const uint32_t *>(FWatermarkImage.ScanLine(y));
        for (int x = std::max(0, -ox); x < FWatermarkImage.Width() && x + ox < Frame.width; ++x) {
            uint32_t &dst = Frame.pixels[size_t(y + oy) * Frame.width + size_t(x + ox)];
            const uint32_t s = src[x];
            const uint32_t a = s >> 24;
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // Adding 127 rounds to the nearest value: overlay 200 at alpha 128 over 100 gives
                // (25600 + 12700 + 127) / 255 = 150. The result stays opaque.
                const uint32_t sc = (s >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
                out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
            }
            dst = out;
        }
    }
}

bool TImage2Avi::Stop() {
    if (!FThread.joinable())
        return FState.load() == TState::Finished;
    FFrames.close(); // the encoder takes what is queued, then finishes the file
    FThread.join();
    return FState.load() == TState::Finished;
}

void TImage2Avi::Cancel() {
    if (!FThread.joinable())
        return;
    // Raised before the queue is closed; otherwise the encoder could take the close for the normal
    // end and finish the file.
    FAbort = true;
    FFrames.close();
    FThread.join();
    if (FState.load() == TState::Running)
        FState = TState::Stopped;
    std::error_code ignored;
    // An encode that finished before the abort took effect keeps its file. The error code overload
    // keeps a failed removal from throwing.
    if (FState.load() != TState::Finished)
        std::filesystem::remove(FOutFileName, ignored);
}

// The same path, an empty one or a missing file leaves the present overlay in place. The
// conversion thread reads the image without a lock, so set it while no encode runs.
void TImage2Avi::SetWatermarkFile(const std::string &Value) {
    std::error_code ec;
    if (Value == FWatermarkFile || !std::filesystem::exists(Value, ec))
        return;
    FWatermarkImage = TBitmap32();
    FWatermarkFile = Value;
    try {
        FWatermarkImage = platform::imaging::decodeFile(Value).bitmap;
    } catch (const std::exception &) {
        // Forgetting the name lets the same path be tried again later.
        FWatermarkFile.clear();
        FWatermarkImage = TBitmap32();
    }
}

std::string TImage2Avi::LastError() const {
    std::lock_guard lock(FErrorMutex);
    return FLastError;
}

std::string TImage2Avi::UserError() const {
    if (FrameW <= 0 || FrameH <= 0)
        return "Неверный размер кадра видео.";
    const std::string error = LastError();
    // A full disk or an exhausted quota is recognised by the system's message text inside the
    // stored error, so that wording must survive in LastError.
    for (const int code : {ENOSPC, EDQUOT})
        if (error.find(std::generic_category().message(code)) != std::string::npos)
            return "Недостаточно места на диске для записи видео: " + FOutFileName;
    return "Не удалось записать видеофайл: " + FOutFileName;
}

// A finished encode reports 100 even if its last position fell short of the duration. Otherwise
// 2.5 s encoded of 10 s gives 25, capped at 100, and an unknown duration gives 0.
double TImage2Avi::Progress() const {
    if (FState.load() == TState::Finished)
        return 100;
    if (FDurationUs <= 0)
        return 0;
    return std::min(100.0, 100.0 * double(FProgress.positionUs.load()) / double(FDurationUs));
}
