/*
 * Holds the built-in DVD and web presets and translates between codec names, frame rate texts and
 * the values the encoder needs. InitPresets expands two constant tables into complete output
 * options, which GetPresets hands out as copies by video type and index. Each type has one slot
 * for the user's own settings, filled by SetUserPreset. The functions at the end work out the
 * exact frame rate and pixel shape from such options, with DVD treated apart because there the TV
 * norm decides and not the rate text.
 */
#include "videomaker/VideoFormats.h"

#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"

#include <cmath>
#include <strings.h>

namespace {

// Width to height, indexed by the Proportion passed to InitPresets, so the order must not change.
const double kProportions[] = {1.333, 1.25, 1.777, 1.6, 1.666, 1.5};

struct TDvdRow {
    TOptionNormType Norm;
    const char *FPS;
    int FrameH;
    const char *AudioCodec;
    int Bitrate, MinRate, MaxRate;
    const char *Comment;
};

const char *const kDvdHigh =
    "DVD-видео высокого качества. Кол-во часов для записи на DVD-5: до 1 часа.";
const char *const kDvdGood =
    "DVD-видео хорошего качества. Кол-во часов для записи на DVD-5: до 1.5 часов.";
const char *const kDvdNormal =
    "DVD-видео обычного качества. Кол-во часов для записи на DVD-5: до 2 часов.";

// The position of a row is its preset index. Six rows fill slots 0 to 5 of DVDPresets and leave
// slot 6 to the user.
const TDvdRow kDvdRows[] = {
    {ntPAL, "25.00", 536, "mp2", 9000000, 5000000, 9000000, kDvdHigh},
    {ntPAL, "25.00", 536, "ac3", 7000000, 5000000, 7000000, kDvdGood},
    {ntPAL, "25.00", 536, "ac3", 5000000, 3000000, 5000000, kDvdNormal},
    {ntNTSC, "30.00", 408, "ac3", 9000000, 7000000, 9000000, kDvdHigh},
    {ntNTSC, "30.00", 408, "ac3", 7000000, 5000000, 7000000, kDvdGood},
    {ntNTSC, "30.00", 408, "ac3", 5000000, 3000000, 5000000, kDvdNormal},
};

struct TWebRow {
    const char *FPS;
    int FrameH;
    int VideoBitrate, AudioBitrate;
    const char *Comment;
};

// The last row is only the starting value of slot 5, which SetUserPreset replaces.
const TWebRow kWebRows[] = {
    {"25.00", 240, 480000, 64000,
     "Видео стандартного размера. Рекомендуемая скорость интернет-соединения - около 720 КБит. "
     "Не подходит для полноэкранного просмотра."},
    {"25.00", 360, 720000, 96000,
     "Видео стандартного размера для просмотра на Web-сайтах. Рекомендуемая скорость "
     "интернет-соединения - около 1 Мбит."},
    {"25.00", 480, 960000, 112000,
     "Видео высокого качества. Рекомендуемая скорость интернет-соединения - около 1.5 Мбит. "
     "Подходит для полноэкранного просмотра."},
    {"29.97", 720, 2000000, 128000,
     "Видео HD-качества 720p. Хорошо подходит для полноэкранного просмотра. Рекомендуемая "
     "скорость интернет-соединения - около 3 Мбит."},
    {"29.97", 1080, 3000000, 128000,
     "Видео Full HD-качества 1080p. Хорошо подходит для полноэкранного просмотра. "
     "Рекомендуемая скорость интернет-соединения - около 4 Мбит."},
    {"25.00", 320, 720000, 64000, "Ваши настройки для создания видео..."},
};

// Size and rate are kept twice, as fields of the entry and as text in OO such as "720x536";
// setting them together keeps the two in step.
void SetFrame(TVideoOutputOptions &entry, int w, int h, const std::string &fps) {
    entry.FrameW = w;
    entry.FrameH = h;
    entry.FPS = fps;
    entry.OO.FrameSize = std::to_string(w) + "x" + std::to_string(h);
    entry.OO.FrameRate = fps;
}

} // namespace

std::string PresetFolder() { return GetProgramDataFolder() + "LibAV/"; }

// Rewrites all the web slots, so a user's web preset has to be set again after this call. The
// user's DVD slot is left alone.
void TVideoOldFormats::InitPresets(int Proportion) {
    for (size_t i = 0; i < std::size(kDvdRows); ++i) {
        const TDvdRow &row = kDvdRows[i];
        TVideoOutputOptions entry;
        SetFrame(entry, 720, row.FrameH, row.FPS);
        entry.OO.TargetType = ttDVD;
        entry.OO.NormType = row.Norm;
        // OutputFrameRate reads this value when the norm is ntAuto; 2 stands for NTSC there.
        entry.OO.NormDefault = row.Norm == ntNTSC ? 2 : 1;
        entry.OO.AudioCodec = row.AudioCodec;
        entry.OO.AudioChannels = 2;
        entry.OO.AudioSampleRate = 48000;
        entry.OO.AudioBitrate = 224000;
        entry.OO.VideoBitrate = row.Bitrate;
        entry.OO.VideoMinRate = row.MinRate;
        entry.OO.VideoMaxRate = row.MaxRate;
        entry.Comment = row.Comment;
        DVDPresets[i] = entry;
    }
    const double ratio =
        Proportion >= 0 && Proportion < 6 ? kProportions[Proportion] : kProportions[0];
    for (size_t i = 0; i < std::size(kWebRows); ++i) {
        const TWebRow &row = kWebRows[i];
        TVideoOutputOptions entry;
        // Rounds the width up to a multiple of 4. At 1.777 a height of 480 gives 852.96, rounded
        // to 853, then 214 * 4 = 856.
        const int width = static_cast<int>(std::ceil(Round(row.FrameH * ratio) / 4.0)) * 4;
        SetFrame(entry, width, row.FrameH, row.FPS);
        entry.OO.VideoCodec = "libx264";
        entry.OO.VideoPreset = PresetFolder() + "mobile.ffpreset";
        entry.OO.AudioCodec = "libmp3lame";
        entry.OO.AudioChannels = 2;
        entry.OO.AudioSampleRate = 44100;
        entry.OO.VideoBitrate = row.VideoBitrate;
        entry.OO.AudioBitrate = row.AudioBitrate;
        entry.Comment = row.Comment;
        MyFLVPresets[i] = entry;
    }
}

// An unknown type or an index outside the table gives default options, not an error.
TVideoOutputOptions TVideoOldFormats::GetPresets(int VideoType, int PresetIndex) const {
    if (VideoType == kVideoTypeDVD && PresetIndex >= 0 && PresetIndex < 7)
        return DVDPresets[static_cast<size_t>(PresetIndex)];
    if (VideoType == kVideoTypeWeb && PresetIndex >= 0 && PresetIndex < 6)
        return MyFLVPresets[static_cast<size_t>(PresetIndex)];
    return {};
}

void TVideoOldFormats::SetUserPreset(int VideoType, const TVideoOutputOptions &UserPreset) {
    if (VideoType == kVideoTypeDVD)
        DVDPresets[6] = UserPreset;
    else if (VideoType == kVideoTypeWeb)
        MyFLVPresets[5] = UserPreset;
}

TFrameRateRational FrameRateToRational(const std::string &Text) {
    // The NTSC-family rates a user writes rounded: each is the whole rate slowed by 1000/1001.
    static const std::pair<const char *, TFrameRateRational> kNtscRates[] = {
        {"23.97", {24000, 1001}},
        {"23.976", {24000, 1001}},
        {"23.98", {24000, 1001}},
        {"29.97", {30000, 1001}},
        {"59.94", {60000, 1001}}};
    // The text must match exactly: "29.97" becomes 30000/1001, while "29.970" is not in the table
    // and falls through to 29/1.
    for (const auto &[text, rate] : kNtscRates)
        if (Text == text)
            return rate;
    // Only the first two characters are parsed, so "25.00" gives 25/1. The lower bound of 1 keeps
    // a rate of zero out of later divisions.
    const double value = ParseFloatText(Text.substr(0, 2), 30);
    return {std::max(1, Round(value)), 1};
}

// Upper and lower case are treated alike, and an unknown name gives an empty string. DivX and
// MPEG4 share one codec, so the way back through GetCodecUserName needs the video tag to tell them
// apart.
std::string CodecNameFromUserName(const std::string &UserName) {
    static const std::pair<const char *, const char *> kNames[] = {
        {"DivX", "mpeg4"},  {"XviD", "libxvid"},  {"H.264", "libx264"}, {"MP3", "libmp3lame"},
        {"AAC", "libfaac"}, {"OGG", "libvorbis"}, {"FLAC", "flac"},     {"MPEG4", "mpeg4"},
        {"H.263", "h263"},  {"FLV", "flv"},       {"mpeg", "mpeg"}};
    for (const auto &[user, codec] : kNames)
        if (strcasecmp(UserName.c_str(), user) == 0)
            return codec;
    return {};
}

std::string GetCodecUserName(const TVideoOutputOptions &Options) {
    const std::string &codec = Options.OO.VideoCodec;
    if (codec == "mpeg4")
        return Options.OO.VideoTag == "DIVX" ? "DivX" : "MPEG4";
    static const std::pair<const char *, const char *> kNames[] = {
        {"libxvid", "XviD"}, {"libx264", "H.264"}, {"h263", "H.263"}, {"flv", "FLV"}};
    for (const auto &[name, user] : kNames)
        if (codec == name)
            return user;
    // The DVD presets set no video codec, so their name comes from the target type.
    return Options.OO.TargetType == ttDVD ? "MPEG" : std::string();
}

TFrameRateRational OutputFrameRate(const TVideoOutputOptions &Options) {
    if (Options.OO.TargetType == ttDVD) {
        const bool ntsc = Options.OO.NormType == ntNTSC ||
                          (Options.OO.NormType == ntAuto && Options.OO.NormDefault == 2);
        // The rate text is ignored for DVD: the NTSC presets say "30.00" but are output at
        // 30000/1001.
        return ntsc ? TFrameRateRational{30000, 1001} : TFrameRateRational{25, 1};
    }
    return FrameRateToRational(Options.FPS.empty() ? Options.OO.FrameRate : Options.FPS);
}

// Pixel width to height that makes a full 720-wide DVD frame 4:3: about 1.067 for 576 lines and
// 0.889 for 480. The preset's own FrameH plays no part. The denominator identifies NTSC only for
// DVD options, since a web rate of 29.97 has 1001 as well.
double DvdPixelAspect(const TVideoOutputOptions &Options) {
    const bool ntsc = OutputFrameRate(Options).Den == 1001;
    return (4.0 / 3.0) / (720.0 / (ntsc ? 480 : 576));
}

double OutputPixelAspect(const TVideoOutputOptions &Options) {
    return Options.OO.TargetType == ttDVD ? DvdPixelAspect(Options) : 1.0;
}
