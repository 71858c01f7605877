/*
 * Holds the decisions and the parsing behind the online windows, mostly as plain functions of
 * their arguments; only the clock and the stored dates reach outside. Downloaded bytes become
 * UTF-16 text, then lines, then an update answer or a news item. Dates are day numbers kept as
 * text, and the step functions compare them in whole days. Those functions write nothing
 * themselves: the step they return tells the caller what to store and whether to go on.
 */
#include "editor/online/OnlineRules.h"

#include "platform/settings/SettingsKey.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// 1899-12-30, day 0 of the date-time numbers, as a Julian day.
constexpr int64_t kDateTimeEpochJulianDay = 2415019;

// Reads a number regardless of the system's locale, with a comma or a point: "1,5" and "1.5" both
// give 1.5. The whole text must be the number, so "1.5b" gives nothing. The finite check is needed
// because from_chars also accepts "inf" and "nan".
std::optional<double> parseNumber(std::string text) {
    for (char &c : text)
        if (c == ',')
            c = '.';
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Trailing slashes are removed because each path brings its own leading one. An empty site gives
// an empty address rather than a bare path, so callers can test for it.
std::string joined(const std::string &site, std::string_view path) {
    if (site.empty())
        return {};
    std::string address = site;
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address + std::string(path);
}

// The value of the first "name=value" line whose name matches without case; nothing when absent.
std::optional<QString> paramValue(const QStringList &params, QStringView name) {
    for (const QString &line : params) {
        const qsizetype equals = line.indexOf(u'=');
        // A line that starts with the equals sign has no name and is skipped. Only the first sign
        // splits, so a value may contain more of them.
        if (equals > 0 && QStringView(line).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return std::nullopt;
}

} // namespace

// Local time as days since the epoch, with the time of day as the fraction: noon on 1899-12-31 is
// 1.5.
double DateTimeNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const double day = static_cast<double>(now.date().toJulianDay() - kDateTimeEpochJulianDay);
    return day + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// The order of the dates does not matter, so a stored date in the future counts by its distance as
// well. Two dates 4.9 days apart give 4.
int WholeDaysBetween(double a, double b) {
    const double days = std::fabs(a - b);
    if (!std::isfinite(days))
        return std::isnan(days) ? 0 : std::numeric_limits<int>::max();
    // A tiny allowance so that exactly N days apart stored with rounding still counts as N.
    const double whole = std::floor(days + 1e-9);
    // Limited before the cast, since converting a double beyond the range of int is undefined.
    return whole >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                    : static_cast<int>(whole);
}

std::optional<double> ReadStoredDate(const platform::settings::TSettingsKey &Key,
                                     std::string_view Name) {
    const std::optional<std::string> text = Key.ReadString(Name);
    return text ? parseNumber(*text) : std::nullopt;
}

bool WriteStoredDate(platform::settings::TSettingsKey &Key, std::string_view Name, double Date) {
    char buffer[64];
    // Without a given precision, to_chars writes the shortest text that reads back as the same
    // double, always with a point, so parseNumber restores the exact date.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, Date);
    return error == std::errc() && Key.WriteString(Name, std::string(buffer, end));
}

bool UpdateCheckDue(std::optional<double> LastAnswer, double Now) {
    // A missing or unreadable date counts as five days and makes the check due at once.
    const int days = LastAnswer ? WholeDaysBetween(*LastAnswer, Now) : 5;
    return days > 4;
}

QString DecodeUpdateBody(const std::vector<uint8_t> &Body) {
    QString text;
    // The first two bytes are skipped without a look at them, as the place of a byte order mark.
    // The rest is read low byte first, 0x31 0x00 giving "1", and an odd last byte is dropped.
    for (size_t i = 2; i + 1 < Body.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(Body[i] | (Body[i + 1] << 8))));
    return text;
}

// CR LF, a lone CR and a lone LF each end one line. Empty lines are kept, which matters because
// ReadUpdateAnswer goes by line position; a break at the very end adds no extra line.
QStringList SplitLines(const QString &Text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n') {
            line.append(c);
            continue;
        }
        if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
        lines.append(line);
        line.clear();
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

std::optional<float> ParseVersionNumber(const QString &Text) {
    const std::optional<double> value = parseNumber(Text.trimmed().toStdString());
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(*value);
}

TUpdateAnswer ReadUpdateAnswer(const QString &Text, const QString &ProgramVersion) {
    const QStringList lines = SplitLines(Text);
    TUpdateAnswer answer;
    if (lines.size() < 3 || lines[0].trimmed() == ProgramVersion)
        return answer;
    // The fallbacks differ on purpose in effect: an unreadable program version counts as 1.0,
    // while an unreadable offered version equals the program's and so is never newer.
    const float program = ParseVersionNumber(ProgramVersion).value_or(1.0f);
    const float offered = ParseVersionNumber(lines[0]).value_or(program);
    if (!(program < offered))
        return answer;
    answer.Newer = true;
    answer.Version = lines[0];
    for (qsizetype i = 2; i < lines.size() && i < 7; ++i)
        answer.Changes.append(lines[i]);
    return answer;
}

// A missing switch counts as on. Without a fetch date, the first start stores 2 runs, the second
// stores 3, and the third fetches. Once a date exists it alone decides, and two whole days must
// have passed.
TNewsStep NewsCheckStep(std::optional<bool> CheckOn, std::optional<int64_t> Runs,
                        std::optional<double> LastFetch, double Now) {
    TNewsStep step;
    if (CheckOn == false)
        return step;
    const int64_t runs = Runs.value_or(1);
    int days = 2;
    if (runs < 3) {
        step.WriteRuns = runs + 1;
        days = 0;
    }
    if (LastFetch)
        days = WholeDaysBetween(*LastFetch, Now);
    step.Fetch = days > 1;
    return step;
}

void TrimNewsDownloads(std::vector<uint8_t> &Text, std::vector<uint8_t> &Picture) {
    if (Text.size() < 2)
        Text.clear();
    if (Picture.size() <= 1)
        Picture.clear();
}

QStringList DecodeNewsLines(const std::vector<uint8_t> &Text) {
    // Here the byte order mark is optional, so the first two bytes are skipped only when they
    // really are one.
    size_t begin = Text.size() >= 2 && Text[0] == 0xFF && Text[1] == 0xFE ? 2 : 0;
    QString text;
    for (size_t i = begin; i + 1 < Text.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(Text[i] | (Text[i + 1] << 8))));
    return SplitLines(text);
}

std::optional<TNewsItem> ReadNewsItem(const QStringList &Params, int LastShownId) {
    if (paramValue(Params, u"Active") != QStringLiteral("1"))
        return std::nullopt;
    TNewsItem item;
    bool isNumber = false;
    const int id = paramValue(Params, u"NewsID").value_or(QString()).toInt(&isNumber);
    // An unreadable id takes the last shown one and therefore fails the test below, just like an
    // old item.
    item.Id = isNumber ? id : LastShownId;
    item.Title = paramValue(Params, u"Title").value_or(QString());
    item.ButtonCaption = paramValue(Params, u"ButtonCaption").value_or(QString());
    if (item.Id <= LastShownId || item.Title.isEmpty() || item.ButtonCaption.isEmpty())
        return std::nullopt;

    static const QString beginMarker = QStringLiteral(">> BEGIN_NEWS_BLOCK");
    static const QString endMarker = QStringLiteral(">> END_NEWS_BLOCK");
    // The text block may span several lines, so the lines are joined again before the markers are
    // searched.
    const QString whole = Params.join(QStringLiteral("\r\n"));
    const qsizetype begin = whole.indexOf(beginMarker);
    const qsizetype end = whole.indexOf(endMarker);
    if (begin < 0 || end < 0 || end < begin)
        return std::nullopt;
    const qsizetype textBegin = begin + beginMarker.size();
    item.Text = end > textBegin ? whole.mid(textBegin, end - textBegin).trimmed() : QString();
    if (item.Text.isEmpty())
        return std::nullopt;

    // A missing or unreadable value gives 0, which adds nothing to the window's size.
    item.AddWidth = paramValue(Params, u"FormAddW").value_or(QString()).toInt();
    item.AddHeight = paramValue(Params, u"FormAddH").value_or(QString()).toInt();
    return item;
}

bool NewsPictureWithinBudget(int Width, int Height) {
    // The side limits also stop a long, thin picture that would pass on its pixel count. The
    // product is taken in 64 bits so that it cannot overflow.
    return Width > 0 && Height > 0 && Width <= kNewsPictureMaxSide &&
           Height <= kNewsPictureMaxSide &&
           static_cast<int64_t>(Width) * Height <= kNewsPictureMaxPixels;
}

// The first call only starts the clock. The first request needs five whole days, later ones at
// least fifteen, counted from the date the caller stores after each showing.
TReviewStep ReviewRequestStep(std::optional<double> LastReviewDate, bool Show5DaysDone,
                              double Now) {
    TReviewStep step;
    if (!LastReviewDate) {
        step.WriteFirstDate = true;
        return step;
    }
    const int days = WholeDaysBetween(*LastReviewDate, Now);
    if (!Show5DaysDone && days >= 5) {
        step.Show = true;
        step.WriteShow5Days = true;
    } else if (Show5DaysDone && days > 14) {
        step.Show = true;
    }
    return step;
}

std::string UpdateTextAddress(const std::string &ProductSite) {
    return joined(ProductSite, "/updates.txt");
}
std::string DownloadPageAddress(const std::string &ProductSite) {
    return joined(ProductSite, "/download.php");
}
std::string NewsTextAddress(const std::string &CompanySite) {
    return joined(CompanySite, "/news/news.dat");
}
std::string NewsPictureAddress(const std::string &CompanySite) {
    return joined(CompanySite, "/news/news.png");
}
std::string NewsPageAddress(const std::string &CompanySite, int NewsId) {
    // The id -1 means that no item was shown, so there is no page to open.
    if (NewsId == -1)
        return {};
    return joined(CompanySite,
                  "/news/" + std::to_string(NewsId) +
                      ".php?utm_source=softnews&utm_medium=kalvarispro&utm_campaign=full");
}
std::string EBookPageAddress(const std::string &ProductSite) {
    return joined(ProductSite,
                  "/free-book.php?utm_source=program&utm_medium=book&utm_campaign=main");
}
std::string VideoCoursePageAddress(const std::string &ProductSite) {
    return joined(ProductSite,
                  "/master-kalvaris-pro.php?utm_source=kurs&utm_medium=menu&utm_campaign=main");
}
