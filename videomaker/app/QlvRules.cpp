/*
 * Holds the wizard's decisions as free functions without window state: which buttons a page shows,
 * where Back leads, whether typed parameters are valid, and how progress, time and file names are
 * worked out. Typed fields should pass CheckUserParams before GetUserPreset turns them into
 * encoder options, because the latter replaces unreadable numbers instead of refusing them.
 * ReadPreset goes the other way and fills the fields from a preset. The disk is touched only to
 * ask whether paths exist, and failed lookups are handled without exceptions.
 */
#include "videomaker/app/QlvRules.h"

#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

// The project path must be first in Args, so the program's own name has to be removed beforehand.
// An unknown second word is no error and leaves the choice mode.
std::optional<TQlvCommandLine> ParseQlvCommandLine(const std::vector<std::string> &Args) {
    std::error_code ec;
    if (Args.empty() || Args[0].empty() || !fs::is_regular_file(Args[0], ec))
        return std::nullopt;
    TQlvCommandLine result{Args[0], TQlvMode::Choice};
    if (Args.size() > 1 && Args[1] == "dvd")
        result.Mode = TQlvMode::Dvd;
    else if (Args.size() > 1 && Args[1] == "web")
        result.Mode = TQlvMode::Web;
    return result;
}

TPageButtons PageButtons(TQlvPage Page, int VideoType) {
    // Serves the main page and also any page value that matches no case below.
    const TPageButtons next{false, false, true, false, "Далее", false, 135, "Отмена"};
    switch (Page) {
    case TQlvPage::PageMain:
        return next;
    case TQlvPage::PageParams:
        return {true,
                true,
                true,
                true,
                VideoType == kVideoTypeDVD ? "Создать DVD" : "Конвертировать",
                true,
                155,
                "Отмена"};
    case TQlvPage::PageConvert:
        return {false, false, false, false, "", false, 135, "Остановить"};
    case TQlvPage::PageFinish:
        return {false, false, false, false, "", false, 135, "Закрыть"};
    case TQlvPage::PageSites:
        return {false, false, true, false, "Далее", false, 135, ""};
    case TQlvPage::PageSelectDVD:
        return {true, true, true, false, "Далее", false, 135, "Отмена"};
    case TQlvPage::PageSelectDVDMenu:
        return {false, false, true, true, "Далее", false, 135, "Отмена"};
    case TQlvPage::PageEditMenu:
        return {true, true, true, true, "Далее", false, 135, "Отмена"};
    case TQlvPage::PagePresets:
        return {true, true, true, true, "Далее", false, 135, ""};
    case TQlvPage::PageQuality:
        return {true, true, true, true, "Конвертировать", true, 155, ""};
    }
    return next;
}

// Getting the same page back means that there is no step back from it, as for the parameters page
// of a video type that is neither DVD nor web.
TQlvPage BackPage(TQlvPage Page, int VideoType, int Category, bool DvdMenuEnabled) {
    switch (Page) {
    case TQlvPage::PageParams:
        if (VideoType == kVideoTypeDVD)
            return TQlvPage::PageSelectDVD;
        return VideoType == kVideoTypeWeb ? TQlvPage::PageSites : Page;
    case TQlvPage::PageSites:
        return TQlvPage::PageMain;
    case TQlvPage::PageSelectDVD:
        // Back from the disc page skips the menu editor when the menu is off.
        return DvdMenuEnabled ? TQlvPage::PageEditMenu : TQlvPage::PageSelectDVDMenu;
    case TQlvPage::PageEditMenu:
        return TQlvPage::PageSelectDVDMenu;
    case TQlvPage::PagePresets:
        return Category == 2 ? TQlvPage::PageSites : TQlvPage::PageMain;
    case TQlvPage::PageQuality:
        if (VideoType == 5)
            return TQlvPage::PagePresets;
        return VideoType == 6 || VideoType == 7 ? TQlvPage::PageMain : Page;
    default:
        return Page;
    }
}

namespace {

// A whole number field; nullopt when it holds anything else.
std::optional<int> IntField(const std::string &Text) {
    // Surrounding blanks are allowed, so " 800 " gives 800, while "800px", an empty text or a
    // number too large for int gives nullopt.
    bool ok = false;
    const int value = QString::fromStdString(Text).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Both limits are allowed; text that is not a whole number fails.
bool InRange(const std::string &Text, int Low, int High) {
    const std::optional<int> value = IntField(Text);
    return value && *value >= Low && *value <= High;
}

struct TParamsCheck {
    bool Passed;
    const char *Message;
};

// The order must match the values of TUserParamsField, since FirstFailedUserParam casts the index
// of a failed check to that type. A new check needs its field at the same position.
std::array<TParamsCheck, 5> ParamsChecks(const TUserParams &Params) {
    return {{
        {!Params.CodecUserName.empty(), "Неверные параметры видеокодека."},
        {InRange(Params.VideoBitrateKbit, 64, 30000), "Неверные параметры битрейта видео-потока."},
        {InRange(Params.AudioBitrateKbit, 10, 512), "Неверные параметры битрейта аудио-потока."},
        {InRange(Params.FrameWidth, 32, 3000), "Неверная ширина кадра."},
        {InRange(Params.FrameHeight, 32, 3000), "Неверная высота кадра."},
    }};
}

} // namespace

TUserParamsField FirstFailedUserParam(const TUserParams &Params) {
    const std::array<TParamsCheck, 5> checks = ParamsChecks(Params);
    for (size_t i = 0; i < checks.size(); ++i)
        if (!checks[i].Passed)
            return static_cast<TUserParamsField>(i);
    return TUserParamsField::None;
}

// Reports only the first failure, in the order of the checks; an empty string means that all of
// them passed.
std::string CheckUserParams(const TUserParams &Params) {
    const TUserParamsField failed = FirstFailedUserParam(Params);
    return failed == TUserParamsField::None ? std::string()
                                            : ParamsChecks(Params)[size_t(failed)].Message;
}

// Does no checking of its own: an unreadable size or bitrate becomes 0. The sample rate has no
// check in ParamsChecks, so it falls back to 44100 here.
TVideoOutputOptions GetUserPreset(const TUserParams &Params, int VideoType) {
    TVideoOutputOptions result;
    result.FPS = Params.FrameRate;
    result.OO.FrameRate = Params.FrameRate;
    result.FrameW = IntField(Params.FrameWidth).value_or(0);
    result.FrameH = IntField(Params.FrameHeight).value_or(0);
    result.OO.FrameSize = std::to_string(result.FrameW) + "x" + std::to_string(result.FrameH);
    result.Comment = "Ваши настройки для создания видео...";
    result.OO.VideoCodec = CodecNameFromUserName(Params.CodecUserName);
    if (VideoType == kVideoTypeWeb) {
        // The web page plays an MP4 with H.264 and AAC in any current browser.
        result.OO.VideoCodec = "libx264";
        result.OO.AudioCodec = "aac";
        result.OO.FileExt = ".mp4";
    }
    // A DVD is described by its target type, so it gets neither a preset file nor a tag. The codec
    // tests below see the name after the web override, which is why a web video also gets the
    // libx264 preset.
    if (VideoType == kVideoTypeDVD) {
        result.OO.TargetType = ttDVD;
    } else {
        if (result.OO.VideoCodec == "libx264")
            result.OO.VideoPreset = PresetFolder() + "mobile.ffpreset";
        if (result.OO.VideoCodec == "mpeg4" && VideoType != kVideoTypeWeb)
            result.OO.VideoTag = "DIVX";
    }
    // The fields hold kilobits and the options hold bits: "1500" becomes 1500000. The largest
    // value the checks allow, 30000, still fits an int.
    result.OO.VideoBitrate = IntField(Params.VideoBitrateKbit).value_or(0) * 1000;
    result.OO.AudioSampleRate = IntField(Params.SampleRate).value_or(44100);
    // List entry 0 is mono and entry 1 is stereo, the reverse of the mapping in ReadPreset.
    result.OO.AudioChannels = Params.ChannelsIndex + 1;
    result.OO.AudioBitrate = IntField(Params.AudioBitrateKbit).value_or(0) * 1000;
    // Has to stay after the general audio settings, which would otherwise overwrite these fixed
    // values. What the user typed for audio is ignored with this codec.
    if (result.OO.VideoCodec == "h263") {
        result.OO.AudioBitrate = 12200;
        result.OO.AudioChannels = 1;
        result.OO.AudioSampleRate = 8000;
    }
    return result;
}

TVideoOutputOptions PresetVideoParams(const TOutputOptions &OO) {
    TVideoOutputOptions result;
    result.OO = OO;
    // A decimal comma becomes a point in both copies of the rate, so "29,97" is passed on as
    // "29.97".
    std::string rate = OO.FrameRate;
    std::replace(rate.begin(), rate.end(), ',', '.');
    result.FPS = rate;
    result.OO.FrameRate = rate;
    const TFrameSizePoint size = ParseFrameSize(OO.FrameSize);
    result.FrameW = size.X;
    result.FrameH = size.Y;
    // The lowercase copy serves only the comparison, so "XviD" matches while other codec names
    // keep their spelling.
    std::string codec = OO.VideoCodec;
    std::transform(codec.begin(), codec.end(), codec.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (codec == "xvid") {
        result.OO.VideoCodec = "mpeg4";
        result.OO.VideoTag = "XVID";
    }
    return result;
}

// The extension may come with or without its dot: ".mp4" and "mp4" both give "Видео в формате
// MP4|*.mp4".
std::string SaveFilterFor(const std::string &FileExt) {
    std::string ext = !FileExt.empty() && FileExt[0] == '.' ? FileExt.substr(1) : FileExt;
    if (ext.empty())
        return "AVI-файлы|*.avi";
    std::string upper = ext;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "Видео в формате " + upper + "|*." + ext;
}

// Ext comes without a dot: "film" and "avi" give "film.avi". An extension the user typed is kept,
// even if it differs.
std::string WithDefaultExtension(const std::string &File, const std::string &Ext) {
    if (File.empty() || fs::path(File).has_extension() || Ext.empty())
        return File;
    return File + "." + Ext;
}

// Bitrates are cut to whole kilobits, so 12200 shows as "12" and would read back as 12000.
TUserParams ReadPreset(const TVideoOutputOptions &Preset) {
    TUserParams result;
    result.CodecUserName = GetCodecUserName(Preset);
    result.VideoBitrateKbit = std::to_string(Preset.OO.VideoBitrate / 1000);
    result.FrameWidth = std::to_string(Preset.FrameW);
    result.FrameHeight = std::to_string(Preset.FrameH);
    result.FrameRate = Preset.FPS;
    result.AudioBitrateKbit = std::to_string(Preset.OO.AudioBitrate / 1000);
    result.SampleRate = std::to_string(Preset.OO.AudioSampleRate);
    // Any channel count other than 1 selects the stereo entry.
    result.ChannelsIndex = Preset.OO.AudioChannels == 1 ? 0 : 1;
    return result;
}

// Up to four names are listed in full. Five give three names and "и еще 2 файлов", so the
// remainder is never a single file.
std::string MissingMediaText(const std::vector<std::string> &Missing) {
    std::string text;
    if (Missing.size() <= 4) {
        for (size_t i = 0; i < Missing.size(); ++i)
            text += (i ? "\n" : "") + Missing[i];
        return text;
    }
    for (size_t i = 0; i < 3; ++i)
        text += Missing[i] + "\n";
    return text + " и еще " + std::to_string(Missing.size() - 3) + " файлов.";
}

std::vector<std::string> MissingMediaFiles(const std::vector<std::string> &Sources) {
    std::vector<std::string> missing;
    for (const std::string &source : Sources) {
        const std::string name = QString::fromStdString(source).trimmed().toStdString();
        // Blank names and names with an asterisk are not looked up and never reported.
        if (name.empty() || name.find('*') != std::string::npos)
            continue;
        // A FIFO or a device is never read: it is named with the files that are gone.
        std::error_code ec;
        if (fs::is_regular_file(name, ec))
            continue;
        // Keeps a file used by several slides to one entry, in the order of first use.
        if (std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    }
    return missing;
}

// The rate is a fraction so that rates such as 30000/1001 stay exact: 10010 ms gives 300 frames.
// In the default rounding mode halves go to the even number, so 500 ms at 25/1 is 12.5 and gives
// 12.
int64_t MaxFrameCount(int64_t DurationMs, TFrameRateRational Rate) {
    if (Rate.Den <= 0 || DurationMs <= 0)
        return 0;
    return static_cast<int64_t>(
        std::nearbyint(double(DurationMs) / 1000.0 * double(Rate.Num) / double(Rate.Den)));
}

// Assumes an even pace from the start: 25 percent after 60000 ms means 240000 in total and 180000
// left. The negated test also turns away NaN.
int64_t TimeLeftMs(double Percent, int64_t ElapsedMs) {
    if (!(Percent > 0))
        return 0;
    const double left = double(ElapsedMs) * 100.0 / Percent - double(ElapsedMs);
    return left > 0 ? static_cast<int64_t>(left) : 0;
}

// Measures the pace only from a given starting point, so earlier work at another speed does not
// distort it. From 20 percent at 10000 ms to 50 percent at 40000 ms, 30 percent took 30000 ms, and
// the other 50 need 50000. A result of 0 can also mean that there is no estimate yet, because less
// than MeasureMs has passed or nothing has advanced.
int64_t TimeLeftSinceMs(double FromPercent, int64_t FromMs, double Percent, int64_t NowMs,
                        int64_t MeasureMs) {
    const double done = Percent - FromPercent;
    const int64_t elapsed = NowMs - FromMs;
    if (elapsed < MeasureMs || !(done > 0) || !(Percent < 100))
        return 0;
    return static_cast<int64_t>(double(elapsed) * (100.0 - Percent) / done);
}

double FramePercent(int64_t FramesDone, int64_t FrameCount) {
    if (FrameCount <= 0 || FramesDone <= 0)
        return 0;
    // The cap matters when more frames are made than were reckoned.
    return std::min(100.0, double(FramesDone) * 100.0 / double(FrameCount));
}

// Encoding fills the first 90 percent and authoring the last 10. With 900 frames done of 1000
// title and 200 menu frames, the share is 0.75 and the result 67.5; with all frames done and the
// author gauge at 50 of 100 it is 95.
double DvdPercent(int64_t FramesDone, int64_t TitleFrames, int64_t MenuFrames, int AuthorGauge,
                  int AuthorMax) {
    const int64_t frames = std::max<int64_t>(0, TitleFrames) + std::max<int64_t>(0, MenuFrames);
    const double encoded =
        frames > 0 ? std::clamp(double(FramesDone) / double(frames), 0.0, 1.0) : 0.0;
    const double authored =
        AuthorMax > 0 ? std::clamp(double(AuthorGauge) / double(AuthorMax), 0.0, 1.0) : 0.0;
    return encoded * 90 + authored * 10;
}

// Index counts from 0, and the last one fills the gauge: index 4 of 9 with range 100 gives 50. A
// single item fills it at once, which also avoids dividing by zero.
int GaugePosition(int Index, int Count, int Range) {
    if (Count <= 1)
        return Range;
    return Round(double(Index) / double(Count - 1) * Range);
}

// Hours are neither padded nor wrapped into days: 3725000 ms gives "1:02:05".
std::string ElapsedText(int64_t Ms) {
    const int64_t seconds = std::max<int64_t>(0, Ms) / 1000;
    return std::to_string(seconds / 3600) + ":" + ZeroPad(seconds / 60 % 60, 2) + ":" +
           ZeroPad(seconds % 60, 2);
}

namespace {

// Lowercase only, because LatinOf lowers a letter before searching. The hard and soft signs map to
// empty text and vanish from the name.
const std::array<std::pair<char16_t, const char *>, 33> kRussianLetters{{
    {u'а', "a"},  {u'б', "b"},  {u'в', "v"},    {u'г', "g"}, {u'д', "d"},  {u'е', "e"},
    {u'ё', "yo"}, {u'ж', "zh"}, {u'з', "z"},    {u'и', "i"}, {u'й', "y"},  {u'к', "k"},
    {u'л', "l"},  {u'м', "m"},  {u'н', "n"},    {u'о', "o"}, {u'п', "p"},  {u'р', "r"},
    {u'с', "s"},  {u'т', "t"},  {u'у', "u"},    {u'ф', "f"}, {u'х', "kh"}, {u'ц', "ts"},
    {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "shch"}, {u'ь', ""},  {u'ы', "y"},  {u'ъ', ""},
    {u'э', "e"},  {u'ю', "yu"}, {u'я', "ya"},
}};

// Replaced by underscores in file names; the dot, hyphen and underscore are not listed, so
// extensions survive.
constexpr std::string_view kUnsafe = "'\"/><?\\:*|{}[];%^&()+=~`!@#$,";

std::string LatinOf(char16_t Letter) {
    const QChar lower = QChar(Letter).toLower();
    for (const auto &[russian, latin] : kRussianLetters) {
        if (lower.unicode() != russian)
            continue;
        std::string text = latin;
        // Only the first Latin letter is raised, so "Щ" becomes "Shch". The empty test guards the
        // capital hard and soft signs, which have no letter to raise.
        if (lower.unicode() != Letter && !text.empty())
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    return "_";
}

} // namespace

// For example "Мой фильм.mp4" becomes "Moy_film.mp4". It works on UTF-16 units, so a character
// outside the basic plane gives two underscores.
std::string TranslitFileName(const std::string &Utf8Name) {
    std::string result;
    for (const QChar c : QString::fromStdString(Utf8Name)) {
        const char16_t code = c.unicode();
        // The range starts after the space, which therefore reaches LatinOf and becomes an
        // underscore.
        if (code >= 33 && code <= 126) {
            const char ascii = static_cast<char>(code);
            result += kUnsafe.find(ascii) == std::string_view::npos ? ascii : '_';
        } else {
            result += LatinOf(code);
        }
    }
    return result;
}

// Tries "Show/", then "Show_0/", "Show_1/" and so on. The folder is not created here, so the name
// is free only at the moment of the check. A lookup that fails counts as free and ends the search.
std::string MakeUniqueFolderName(const std::string &Folder, const std::string &Name) {
    std::string base = Folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    std::error_code ec;
    std::string candidate = base + Name + "/";
    for (int i = 0; fs::exists(candidate, ec); ++i)
        candidate = base + Name + "_" + std::to_string(i) + "/";
    return candidate;
}

// Puts the poster beside the video under the same name, so "film.mp4" gives "film.jpg".
std::string PosterFileName(const std::string &VideoFileName) {
    return fs::path(VideoFileName).replace_extension(".jpg").string();
}

std::string ReplaceWebPageTokens(const std::string &Template, const TWebPageValues &Values) {
    const std::array<std::pair<std::string, std::string>, 6> tokens{{
        {"#title", "Код для вставки " + Values.VideoFileName},
        {"#file", Values.VideoFileName},
        {"#skin", ""}, // no player skin: the page plays the video itself
        {"#width", Values.Width},
        {"#height", Values.Height},
        {"#frame", PosterFileName(Values.VideoFileName)},
    }};
    QString text = QString::fromStdString(Template);
    // Tokens are replaced one after another over the whole text, so a value must not contain a
    // token that comes later. Names from TranslitFileName hold no "#".
    for (const auto &[token, value] : tokens)
        text.replace(QString::fromStdString(token), QString::fromStdString(value));
    return text.toStdString();
}

// The index into the table is the show's aspect type, so the order of the ratios must not change.
// Width 640 with type 2 gives a height of 360; an unknown type uses 0.75 and gives 480.
TFrameSizePoint PreviewSize(int PlayerWidth, int AspectType) {
    constexpr std::array<double, 6> kHeightToWidth{0.75, 0.8, 0.5625, 0.625, 0.6, 0.666};
    const double ratio = AspectType >= 0 && AspectType < 6
                             ? kHeightToWidth[static_cast<size_t>(AspectType)]
                             : kHeightToWidth[0];
    return {PlayerWidth, Round(PlayerWidth * ratio)};
}
