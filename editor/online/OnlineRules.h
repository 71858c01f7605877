#pragma once
// The rules behind the update check, the news and the review request, as pure functions: the
// schedule by days and runs, the decoding of the downloaded texts, version comparison, the news
// item's checks and the pages' addresses. The windows feed them the clock and the settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

namespace platform::settings {
class TSettingsKey;
}

// Dates are date-time numbers: days since 1899-12-30 with the time of day as the fraction.
double DateTimeNow();
// Whole days between two dates, whatever their order (0 for NaN).
int WholeDaysBetween(double a, double b);
// A stored date; a value that is not a finite number counts as missing.
std::optional<double> ReadStoredDate(const platform::settings::TSettingsKey &Key,
                                     std::string_view Name);
// Written with "." whatever the locale.
bool WriteStoredDate(platform::settings::TSettingsKey &Key, std::string_view Name, double Date);

// Update check: due when no answer was ever received or at least five whole days passed.
bool UpdateCheckDue(std::optional<double> LastAnswer, double Now);
// The answer body as UTF-16LE after a two-byte mark (not verified); an odd last byte is dropped.
QString DecodeUpdateBody(const std::vector<uint8_t> &Body);
// Lines split at CR LF, CR or LF; a final line break ends the last line.
QStringList SplitLines(const QString &Text);
// A version as a number: the whole text (blanks around it aside) with "." or "," as the decimal
// separator, read the same in every locale; nothing for "11.0.1" or a word.
std::optional<float> ParseVersionNumber(const QString &Text);

struct TUpdateAnswer {
    bool Newer = false;
    QString Version;     // line 1 as received
    QStringList Changes; // lines 3 to 7
};
TUpdateAnswer ReadUpdateAnswer(const QString &Text, const QString &ProgramVersion);

// News schedule: what one reach of the news step does.
struct TNewsStep {
    bool Fetch = false;
    std::optional<int64_t> WriteRuns; // the new "ZelNewsRuns" when it changes
};
TNewsStep NewsCheckStep(std::optional<bool> CheckOn, std::optional<int64_t> Runs,
                        std::optional<double> LastFetch, double Now);
// A text of fewer than 2 bytes and a picture of 1 byte or less count as none (emptied).
void TrimNewsDownloads(std::vector<uint8_t> &Text, std::vector<uint8_t> &Picture);
// UTF-16LE lines, a byte-order mark skipped when present.
QStringList DecodeNewsLines(const std::vector<uint8_t> &Text);

struct TNewsItem {
    int Id = -1;
    QString Title;
    QString ButtonCaption;
    QString Text;
    int AddWidth = 0;
    int AddHeight = 0;
};
// The item when it is to be shown: active, its id above LastShownId, with a title, a button
// caption and a text block; nothing otherwise.
std::optional<TNewsItem> ReadNewsItem(const QStringList &Params, int LastShownId);
// The largest news picture decoded (each side and in all); larger ones are dropped unread.
inline constexpr int kNewsPictureMaxSide = 4096;
inline constexpr int64_t kNewsPictureMaxPixels = 4096 * 2048;
bool NewsPictureWithinBudget(int Width, int Height);

// Review request: what one start does with the stored values.
struct TReviewStep {
    bool Show = false;
    bool WriteFirstDate = false; // the first start: remember the date only
    bool WriteShow5Days = false;
};
TReviewStep ReviewRequestStep(std::optional<double> LastReviewDate, bool Show5DaysDone, double Now);

// Addresses below a site ("https://host"), empty when the site is.
std::string UpdateTextAddress(const std::string &ProductSite);
std::string DownloadPageAddress(const std::string &ProductSite);
std::string NewsTextAddress(const std::string &CompanySite);
std::string NewsPictureAddress(const std::string &CompanySite);
std::string NewsPageAddress(const std::string &CompanySite, int NewsId);
std::string EBookPageAddress(const std::string &ProductSite);
std::string VideoCoursePageAddress(const std::string &ProductSite);
