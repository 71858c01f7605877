#pragma once
// The video maker's rules that need no window: the command line, the parameter checks, the
// user's own output choice, the page machine's tables, the missing-media text, frame and time
// arithmetic, and the names and page text of the web-page output. Pure functions; any thread.

#include "videomaker/VideoFormats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The window's own video types beside those of VideoFormats.h: a preset of the database, HD
// video, an AVI file.
constexpr int kVideoTypePresets = 5;
constexpr int kVideoTypeHD = 6;
constexpr int kVideoTypeAVI = 7;

// What the editor asked for with the second argument.
enum class TQlvMode { Choice, Dvd, Web };

struct TQlvCommandLine {
    std::string ProjectFile;
    TQlvMode Mode = TQlvMode::Choice;
};

// Arguments after the program name. Nothing when the first one names no existing file; the mode
// word is compared exactly ("dvd", "web"), anything else is the choice page.
std::optional<TQlvCommandLine> ParseQlvCommandLine(const std::vector<std::string> &Args);

// The wizard's pages. The DVD pages are hosted by the DVD helper when it is built.
enum class TQlvPage {
    PageMain,
    PageParams,
    PageConvert,
    PageFinish,
    PageSites,
    PageSelectDVD,
    PageSelectDVDMenu,
    PageEditMenu,
    PagePresets,
    PageQuality,
};

// The navigation buttons of one page. Empty captions stay as they were.
struct TPageButtons {
    bool BackVisible = false;
    bool BackEnabled = false;
    bool NextVisible = false;
    bool NextEnabled = false;
    std::string NextCaption;
    bool NextBold = false;
    int NextWidth = 135;
    std::string CloseCaption;
};
TPageButtons PageButtons(TQlvPage Page, int VideoType);

// Where Back leads; the page itself when it stays.
TQlvPage BackPage(TQlvPage Page, int VideoType, int Category, bool DvdMenuEnabled);

// The format fields of the parameters page as the user left them.
struct TUserParams {
    std::string CodecUserName; // the codec box's display name; empty: none chosen
    std::string VideoBitrateKbit;
    std::string AudioBitrateKbit;
    std::string FrameWidth;
    std::string FrameHeight;
    std::string FrameRate = "25.00";
    std::string SampleRate = "44100";
    int ChannelsIndex = 1; // 0 "Моно", 1 "Стерео"
};

// The fields the checks look at, in the order they are checked.
enum class TUserParamsField { Codec, VideoBitrate, AudioBitrate, FrameWidth, FrameHeight, None };
// The field of the first failing check, None when every field is valid.
TUserParamsField FirstFailedUserParam(const TUserParams &Params);
// The first failing check's message, empty when every field is valid.
std::string CheckUserParams(const TUserParams &Params);
// The user's own output choice built from the fields.
TVideoOutputOptions GetUserPreset(const TUserParams &Params, int VideoType);
// The fields shown for a built-in choice.
TUserParams ReadPreset(const TVideoOutputOptions &Preset);
// The output choice of a quality-page preset: its encoder options, the frame rate with "." and
// the frame size parsed; "xvid" is written by "mpeg4" with the tag "XVID".
TVideoOutputOptions PresetVideoParams(const TOutputOptions &OO);
// The save dialog's filter ("name|pattern") for a container extension ("mp4" or ".mp4"); the
// AVI filter for none.
std::string SaveFilterFor(const std::string &FileExt);
// The chosen file with Ext ("avi", no dot) added when the name has no extension.
std::string WithDefaultExtension(const std::string &File, const std::string &Ext);

// Missing files as the question lists them: all of them up to four, else three and a count.
std::string MissingMediaText(const std::vector<std::string> &Missing);
// The stored sources that name no existing file: empty ones and generated keys ("*") skipped,
// each reported once, in its own case.
std::vector<std::string> MissingMediaFiles(const std::vector<std::string> &Sources);

// Frames of a show of DurationMs at Rate, rounded half to even.
int64_t MaxFrameCount(int64_t DurationMs, TFrameRateRational Rate);
// Milliseconds left when Percent of the work took ElapsedMs; 0 before any progress.
int64_t TimeLeftMs(double Percent, int64_t ElapsedMs);
// The same reckoned from the progress measured since a first reading (FromPercent at FromMs),
// which leaves out the slow start of the pictures; 0 (not known yet) until that measure has run
// for MeasureMs.
int64_t TimeLeftSinceMs(double FromPercent, int64_t FromMs, double Percent, int64_t NowMs,
                        int64_t MeasureMs = 2000);
// Percent of the frames encoded; 0 for an empty show.
double FramePercent(int64_t FramesDone, int64_t FrameCount);
// Percent of a DVD's work: the title's and the menu's frames (MenuFrames 0 without a menu) make
// 90, the authoring and burning (gauge 4 at AuthorGauge of AuthorMax) the other 10.
double DvdPercent(int64_t FramesDone, int64_t TitleFrames, int64_t MenuFrames, int AuthorGauge,
                  int AuthorMax);
// A gauge position 0..Range for Index of Count steps; a single step is at its end.
int GaugePosition(int Index, int Count, int Range);
// "h:mm:ss".
std::string ElapsedText(int64_t Ms);

// A project name as a file name of the web page: Latin letters for Russian ones, "_" for
// characters a file name or a web address should not hold.
std::string TranslitFileName(const std::string &Utf8Name);
// Folder + Name + "/", or the first free Folder + Name + "_" + i + "/".
std::string MakeUniqueFolderName(const std::string &Folder, const std::string &Name);

// The values that stand for the page template's tokens.
struct TWebPageValues {
    std::string VideoFileName; // the video's file name, no folder
    std::string Width = "480";
    std::string Height = "360";
};
std::string ReplaceWebPageTokens(const std::string &Template, const TWebPageValues &Values);
// The poster picture's name: the video's name with ".jpg".
std::string PosterFileName(const std::string &VideoFileName);
// The poster's size for a player PlayerWidth wide and a show of this aspect type.
TFrameSizePoint PreviewSize(int PlayerWidth, int AspectType);
