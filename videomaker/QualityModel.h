#pragma once
// The arithmetic of the quality page, free of widgets: frame sizes offered and their
// constraints, the quality slider, the bitrate and the expected file size, and the filters of
// the typed fields. User-interface thread only.

#include "videomaker/OutputOptions.h"

#include <string>
#include <vector>

constexpr int kQualityMin = 40; // the quality slider's range
constexpr int kQualityMax = 3200;
constexpr int kVideoKbitMin = 32;
constexpr int kVideoKbitMax = 50000;
extern const char *const kKbitUnit; // "Кбит"

// The frame of a preset that asks for the show's size: 440 lines in the show's proportions.
TFrameSizePoint OriginalFrameSize(TFrameSizePoint Show);
// Multiples of 8, at least 32; H.263 takes 128 x 96 or 176 x 144 only.
TFrameSizePoint ConstrainFrameSize(TFrameSizePoint Size, const std::string &VideoCodec);
// The sizes of the frame-size slider. Proportional: heights to multiples of 8 and widths in the
// show's proportions (a list longer than three from a codec). Sizes below MinSide or within 7
// pixels of a listed one are left out.
std::vector<TFrameSizePoint> FrameSizeList(const std::vector<std::string> &Sizes,
                                           TFrameSizePoint Show, bool Proportional, int MinSide);
// The listed size equal to Size, else the one of the closest area (the first of equals).
int NearestFrameSizeIndex(const std::vector<TFrameSizePoint> &Sizes, TFrameSizePoint Size);
// The listed size of the closest width.
int NearestWidthIndex(const std::vector<TFrameSizePoint> &Sizes, int Width);

// Bitrate, quality slider and file size, each computed from one of them.
struct TQualityModel {
    TFrameSizePoint FrameSize;
    double FrameRate = 25;
    double CodecFactor = 1;     // VideoCodecFactors of the codec
    double FrameSizeFactor = 1; // FrameSizeFactor of the frame
    int64_t DurationMs = 0;
    int AudioKbit = 0;

    int VideoKbit = 0; // limited to 32..50000
    int QualityPos = 0;
    int64_t FileSizeMB = 0; // a long show at a high bitrate passes 2^31 MB's worth of bits

    void FromQuality(int Position);
    void FromBitrate(int Kbit);
    void FromFileSize(double MB);

private:
    void Finish(double Bitrate, double C);
};

// The typed bitrate text ("1500 Кбит", "1500"): the number, or nullopt-like -1 for an empty
// text, AudioKbit + 200 for a text that is no positive integer.
int ParseBitrateField(const std::string &Text, int AudioKbit);
// Key filters: the accepted character (after replacements) or 0 for a dropped key. Backspace is
// "\b". UTF-8 in, UTF-8 out.
std::string FilterNumberKey(const std::string &Key);
std::string FilterFrameSizeKey(const std::string &Key);
// The sample rate an "flv" container keeps: 11025, 22050 or 44100.
int SnapFlvSampleRate(int Rate);
