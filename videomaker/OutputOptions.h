#pragma once
// The encoder options record every output choice travels in, and the small text readers the
// video maker shares (frame sizes "640x480", frame rates "29.97").

#include <cstdint>
#include <string>

enum TOptionTargetType { ttIgnore = 0, ttVCD = 1, ttSVCD = 2, ttDVD = 3 };
enum TOptionNormType { ntAuto = 0, ntPAL = 1, ntNTSC = 2 };

// A reset record: empty texts, -1 in the numbers, no target, automatic norm.
struct TOutputOptions {
    std::string FileExt; // "." + extension when the model writes it
    std::string AudioCodec;
    int AudioChannels = -1;
    int AudioSampleRate = -1;
    int AudioBitrate = -1;
    bool DisableAudio = false;
    std::string VideoCodec;
    std::string VideoPreset; // ".ffpreset" name or full path
    std::string VideoTag;    // FourCC
    bool DisableVideo = false;
    std::string FrameRate; // "29.97"
    std::string FrameSize; // "640x480"
    std::string FrameAspectRatio;
    int VideoBitrate = -1;
    int VideoMaxRate = -1;
    int VideoMinRate = -1;
    TOptionTargetType TargetType = ttIgnore;
    TOptionNormType NormType = ntAuto;
    int NormDefault = 1; // 1 PAL, 2 NTSC
    std::string ExtOptions;
    std::string VideoFilters;
    // Carried unchanged through presets; the encoder here does not use them.
    std::string ForceFormat;
    int PacketSize = -1;
    int MuxRate = -1;
    double MuxDelay = -1;
    double MuxPreload = -1;
    std::string AudioPreset;
    int AudioVolume = -1;
    int AudioBitRateTolerance = -1;
    std::string AudioLanguage;
    int AudioSyncMethod = -1;
    std::string AudioTag;
    int GroupPictureSize = -1;
    int VideoBitRateTolerance = -1;
    int VideoBufSize = -1;
    int VideoSyncMethod = -1;
    std::string VideoLanguage;
    std::string SubtitleCodec;
    std::string SubtitlePreset;
    bool DisableSubtitle = false;
    std::string SubtitleLanguage;
    bool InputSync = false;
    bool CopyTimestamp = false;
    int Tag = 0;
};

struct TFrameSizePoint {
    int X = 0;
    int Y = 0;
};

// Width and height around the first "x" (case ignored), else "*", else Cyrillic kha; a part
// that is no integer reads 0, and a text without a separator is the width alone.
TFrameSizePoint ParseFrameSize(const std::string &Text);
// "." and "," both read as the decimal separator; Default when the text is no number.
double ParseFloatText(const std::string &Text, double Default);
// The shortest text of a number, with ".".
std::string FloatToShortText(double Value);
// 1 at 75600 pixels, 1.8 at 1280 x 720: larger frames need fewer bits per pixel.
double FrameSizeFactor(int W, int H);
