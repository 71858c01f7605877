/*
 * Turns the figures and texts of an output setup into consistent numbers: frame sizes on a grid of
 * 8 pixels, and bitrate, slider position and file size derived from one another. In TQualityModel
 * the frame, rate, factors, duration and audio bitrate must be set before a From method is called.
 * FromFileSize passes through FromBitrate, and both it and FromQuality end in Finish, which fills
 * the three results; the caller then restores the value that was entered.
 */
#include "videomaker/QualityModel.h"

#include "engine/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const char *const kKbitUnit = "Кбит";

TFrameSizePoint OriginalFrameSize(TFrameSizePoint Show) {
    if (Show.X <= 0 || Show.Y <= 0)
        return {784, 440};
    // A 1920 x 1080 show gives 97.8 steps of 8, rounded to 98, so 784 x 440, the same as the
    // fallback.
    return {Round(double(Show.X) / Show.Y * 440 / 8) * 8, 440};
}

TFrameSizePoint ConstrainFrameSize(TFrameSizePoint Size, const std::string &VideoCodec) {
    Size.X = std::max(32, Round(Size.X / 8.0) * 8);
    Size.Y = std::max(32, Round(Size.Y / 8.0) * 8);
    if (VideoCodec == "h263" && !(Size.X == 128 && Size.Y == 96) &&
        !(Size.X == 176 && Size.Y == 144))
        Size = {176, 144};
    return Size;
}

std::vector<TFrameSizePoint> FrameSizeList(const std::vector<std::string> &Sizes,
                                           TFrameSizePoint Show, bool Proportional, int MinSide) {
    std::vector<TFrameSizePoint> list;
    for (const std::string &text : Sizes) {
        TFrameSizePoint s = ParseFrameSize(text);
        if (s.X < MinSide || s.Y < MinSide)
            continue;
        // Width follows the already rounded height: for a 1920 x 1080 show, 640 x 480 and 720 x
        // 480 both become 856 x 480, and the second is then dropped as a near duplicate.
        if (Proportional && Sizes.size() > 3 && Show.X > 0 && Show.Y > 0) {
            s.Y = Round(s.Y / 8.0) * 8;
            s.X = Round(double(Show.X) / Show.Y * s.Y / 8) * 8;
        }
        const bool near = std::any_of(list.begin(), list.end(), [&](TFrameSizePoint o) {
            return std::abs(o.X - s.X) <= 7 && std::abs(o.Y - s.Y) <= 7;
        });
        if (!near)
            list.push_back(s);
    }
    return list;
}

int NearestFrameSizeIndex(const std::vector<TFrameSizePoint> &Sizes, TFrameSizePoint Size) {
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < Sizes.size(); ++i) {
        // An equal size must win over an earlier one of the same area, as 480 x 480 and 640 x 360
        // both have 230400 pixels. An empty list gives -1.
        if (Sizes[i].X == Size.X && Sizes[i].Y == Size.Y)
            return int(i);
        const double d = std::abs(double(Sizes[i].X) * Sizes[i].Y - double(Size.X) * Size.Y);
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

int NearestWidthIndex(const std::vector<TFrameSizePoint> &Sizes, int Width) {
    int best = -1;
    for (size_t i = 0; i < Sizes.size(); ++i)
        if (best < 0 || std::abs(Sizes[i].X - Width) < std::abs(Sizes[size_t(best)].X - Width))
            best = int(i);
    return best;
}

void TQualityModel::FromQuality(int Position) {
    // With 1280 x 720 at 25 frames, both factors 1, position 1389 gives 0.25 bits per pixel and
    // 5760 kbit.
    const double c = (Position + 1111) / 10000.0;
    const double bitrate =
        FrameSize.X * c * FrameSize.Y * FrameRate / CodecFactor / FrameSizeFactor / 1000;
    Finish(Round(bitrate), c);
    // Keeps the slider where it was put, even when Finish clamps the bitrate.
    QualityPos = Position;
}

void TQualityModel::FromBitrate(int Kbit) {
    const double pixels = double(FrameSize.X) * FrameSize.Y;
    // The inverse of FromQuality; an empty frame or zero rate gives 0 instead of a division by
    // zero.
    const double c = pixels > 0 && FrameRate > 0
                         ? Kbit * 1000.0 / pixels / FrameRate * CodecFactor * FrameSizeFactor
                         : 0;
    Finish(Kbit, c);
}

void TQualityModel::FromFileSize(double MB) {
    // Written as a negation so that NaN also becomes 1.
    if (!(MB > 0))
        MB = 1;
    const double seconds = DurationMs / 1000.0;
    // 100 MB over 600 s is 1398 kbit in total; 128 of audio leaves 1270 for video.
    const int kbit =
        seconds > 0 ? Round(MB * 1024 * 1024 * 8 / seconds / 1000) - AudioKbit : kVideoKbitMin;
    FromBitrate(kbit);
    FileSizeMB = Round64(MB);
}

void TQualityModel::Finish(double Bitrate, double C) {
    VideoKbit = std::clamp(Round(Bitrate), kVideoKbitMin, kVideoKbitMax);
    // Not limited to the slider's range: a C of 0 gives -1111.
    QualityPos = Round(C * 10000 - 1111);
    FileSizeMB =
        Round64((VideoKbit + AudioKbit) * 1000.0 * (double(DurationMs) / 1000.0) / 8 / 1024 / 1024);
}

int ParseBitrateField(const std::string &Text, int AudioKbit) {
    std::string digits;
    const std::string unit = kKbitUnit;
    std::string text = Text;
    for (size_t at; (at = text.find(unit)) != std::string::npos;)
        text.erase(at, unit.size());
    for (char c : text)
        if (c != ' ')
            digits += c;
    if (digits.empty())
        return -1;
    // At most nine digits, so the number fits an int for atoi.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        digits.size() > 9)
        return AudioKbit + 200;
    return std::atoi(digits.c_str());
}

std::string FilterNumberKey(const std::string &Key) {
    if (Key == "\b" || Key == "." || (Key.size() == 1 && Key[0] >= '0' && Key[0] <= '9'))
        return Key;
    return Key == "," ? "." : "";
}

std::string FilterFrameSizeKey(const std::string &Key) {
    if (Key == "\b" || Key == "*" || Key == "x" || Key == "X" ||
        (Key.size() == 1 && Key[0] >= '0' && Key[0] <= '9'))
        return Key;
    for (const char *letter : {"Х", "Ч", "х", "ч"}) // the "x" key of a Russian keyboard
        if (Key == letter)
            return "x";
    return "";
}

int SnapFlvSampleRate(int Rate) { return Rate <= 20000 ? 11025 : Rate <= 35000 ? 22050 : 44100; }
