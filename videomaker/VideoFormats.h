#pragma once
// The built-in output choices (DVD in two norms and three qualities, five sizes of a video for
// a web page, each table with a slot for the user's own choice), the record every route hands
// to the conversion, and the frame-rate and codec-name conversions. User-interface thread only.

#include "videomaker/OutputOptions.h"

#include <array>
#include <string>

struct TVideoOutputOptions {
    TOutputOptions OO;
    std::string FPS; // "25.00"
    int FrameH = 0;
    int FrameW = 0;
    std::string Comment;
};

// Video types of the main window.
constexpr int kVideoTypeDVD = 3;
constexpr int kVideoTypeWeb = 10;

class TVideoOldFormats {
public:
    explicit TVideoOldFormats(int Proportion) { InitPresets(Proportion); }

    // Refills both tables; the user's DVD slot survives, the user's web slot is reset.
    void InitPresets(int Proportion);
    // DVD entry = norm (0 PAL, 1 NTSC) x 3 + quality (0 high, 1 good, 2 normal); 6 is the
    // user's. Web entries 0..4 are the sizes, 5 the user's. Other types give an empty record.
    TVideoOutputOptions GetPresets(int VideoType, int PresetIndex) const;
    void SetUserPreset(int VideoType, const TVideoOutputOptions &UserPreset);

    std::array<TVideoOutputOptions, 7> DVDPresets;
    std::array<TVideoOutputOptions, 6> MyFLVPresets;
};

struct TFrameRateRational {
    int Num = 30;
    int Den = 1;
};

// The one frame-rate rule of the whole export (frame count, render and encoder alike):
// "23.97" is 24000/1001, "29.97" 30000/1001, "59.94" 60000/1001, any other text the whole number
// nearest to its first two characters (30 when they are no number), over 1.
TFrameRateRational FrameRateToRational(const std::string &Text);
// The encoder name of a codec display name ("XviD" -> "libxvid"); empty when unknown.
std::string CodecNameFromUserName(const std::string &UserName);
// The codec display name of an output choice ("DivX", "MPEG4", "MPEG" for a DVD); may be empty.
std::string GetCodecUserName(const TVideoOutputOptions &Options);
// The shipped ".ffpreset" files live here.
std::string PresetFolder();

// The rate an output choice is rendered and encoded at: a DVD target takes its norm's rate
// (NTSC 30000/1001, as DVD-Video requires), anything else FrameRateToRational of its FPS.
TFrameRateRational OutputFrameRate(const TVideoOutputOptions &Options);
// Width over height of one pixel of the DVD frame of the choice's norm: the 720-pixel frame
// shows 4:3 (PAL 16:15, NTSC 8:9).
double DvdPixelAspect(const TVideoOutputOptions &Options);
// Width over height of one stored pixel of the output: a DVD's, else square.
double OutputPixelAspect(const TVideoOutputOptions &Options);
