/*
 * Checks the decisions behind the update check, the news window and the review request apart from
 * windows and network. Time is passed in as a day number and downloads as plain bytes or text, so
 * each rule runs over a table of inputs. Where a rule depends on earlier starts, a small lambda
 * plays the caller: it reads the stored values, asks the rule for a step and writes back what the
 * step orders. Those sequences depend on the order of their calls, since each call sees what the
 * previous one stored.
 */
#include "editor/online/OnlineRules.h"

#include "platform/settings/SettingsKey.h"
#include "core/ZelFormUtils.h"
#include "tests/platform/settings/TempSettingsFile.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Writes each UTF-16 unit low byte first, so П (U+041F) becomes 1F 04. The optional mark FF FE is
// the same order applied to U+FEFF.
std::vector<uint8_t> utf16Body(const QString &text, bool mark = true) {
    std::vector<uint8_t> bytes;
    if (mark)
        bytes = {0xFF, 0xFE};
    for (QChar c : text) {
        bytes.push_back(static_cast<uint8_t>(c.unicode() & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c.unicode() >> 8));
    }
    return bytes;
}

// Puts the default locale back when the test ends.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(FPrevious); }

private:
    // A default-constructed QLocale takes the current default, and members are initialised before
    // the constructor body runs, so this holds the old locale by the time setDefault replaces it.
    QLocale FPrevious;
};

// The fraction .25 is exact in binary, so adding 5 gives a gap of exactly five days and the
// boundary cases do not hang on rounding.
constexpr double kDay0 = 45000.25; // a morning in 2023

} // namespace

TEST(UpdateRules, ChecksWhenFiveWholeDaysPassedOrNoAnswerWasEverReceived) {
    struct Case {
        std::optional<double> last;
        double now;
        bool due;
    } cases[] = {
        {std::nullopt, kDay0, true}, {kDay0, kDay0 + 5, true}, {kDay0, kDay0 + 4.99, false},
        {kDay0, kDay0 + 4, false},   {kDay0 + 6, kDay0, true}, // a clock set back counts the same
        {kDay0, kDay0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateCheckDue(c.last, c.now), c.due) << c.now - c.last.value_or(0);
}

TEST(UpdateRules, StoredDatesRoundTripAndUnreadableOnesCountAsMissing) {
    TempSettingsFile settings;
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    {
        // German writes decimals with a comma, so the stored text with a point, checked below,
        // shows that writing does not follow the locale.
        LocaleGuard german(QLocale(QLocale::German));
        ASSERT_TRUE(WriteStoredDate(key, "CheckUpdates", kDay0));
    }
    EXPECT_EQ(key.ReadString("CheckUpdates"), "45000.25");
    EXPECT_EQ(ReadStoredDate(key, "CheckUpdates"), kDay0);
    // Common number parsers accept "nan" and "inf", yet they must count as missing here: a
    // comparison with nan is false, so such a date could keep the check from ever being due.
    for (const char *bad : {"", "yesterday", "nan", "inf", "1.2.3"}) {
        key.WriteString("CheckUpdates", bad);
        EXPECT_EQ(ReadStoredDate(key, "CheckUpdates"), std::nullopt) << bad;
        EXPECT_TRUE(UpdateCheckDue(ReadStoredDate(key, "CheckUpdates"), kDay0)) << bad;
    }
    // Reading accepts a decimal comma as well, although the program's own writing uses a point.
    key.WriteString("CheckUpdates", "45000,5");
    EXPECT_EQ(ReadStoredDate(key, "CheckUpdates"), 45000.5);
}

// The first two bytes are dropped whatever they are: 00 00 1F 04 loses its first pair and the rest
// is U+041F. Units are read in pairs, so the lone B at the end disappears.
TEST(UpdateRules, BodyDropsTheMarkAndAnOddLastByte) {
    struct Case {
        std::vector<uint8_t> body;
        QString text;
    } cases[] = {
        {{}, {}},
        {{0xFF}, {}},
        {{0xFF, 0xFE}, {}},
        {{0xFF, 0xFE, 'A', 0}, QStringLiteral("A")},
        {{0xFF, 0xFE, 'A', 0, 'B'}, QStringLiteral("A")},
        {{0x00, 0x00, 0x1F, 0x04}, QStringLiteral("П")}, // the mark is not verified
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeUpdateBody(c.body), c.text) << c.body.size();
}

// The whole text must be a number once outer blanks are gone; 11.0.1 and 11.5beta give nothing
// rather than the 11.0 or 11.5 they begin with. Versions are plain decimals, so 11.10 equals 11.1.
TEST(UpdateRules, VersionsAreReadWholeInEveryLocale) {
    struct Case {
        const char *text;
        std::optional<float> number;
    } cases[] = {
        {"11.0", 11.0f},    {"11.10", 11.1f},           {" 11.5 ", 11.5f},
        {"11,5", 11.5f},    {"11.0.1", std::nullopt},   {"новая", std::nullopt},
        {"", std::nullopt}, {"11.5beta", std::nullopt},
    };
    for (const QLocale &locale : {QLocale(QLocale::C), QLocale(QLocale::German)}) {
        LocaleGuard guard(locale);
        for (const Case &c : cases)
            EXPECT_EQ(ParseVersionNumber(QString::fromUtf8(c.text)), c.number)
                << c.text << " in " << locale.name().toStdString();
    }
}

// Line one is the version, line two is skipped, and changes start at line three. A version counts
// as newer by its numeric value, so 11.10 beats 11.0 as 11.1 against 11. A final line break adds
// no empty change.
TEST(UpdateRules, AnswerNamesANewerVersionWithAtMostFiveChanges) {
    const QString version = QStringLiteral("11.0");
    struct Case {
        const char *text;
        bool newer;
        int changes;
    } cases[] = {
        {"11.5\r\n", false, 0},
        {"11.5\r\nfree text", false, 0}, // under 3 lines: nothing new
        {"11.5\r\nfree\r\none\r\n", true, 1},
        {"11.0\r\nfree\r\none", false, 0}, // equal text
        {" 11.0 \r\nfree\r\none", false, 0},
        {"11.10\r\nfree\r\none", true, 1},
        {"11.0.1\r\nfree\r\none", false, 0}, // not a number
        {"скоро\r\nfree\r\none", false, 0},
        {"10.9\r\nfree\r\none", false, 0},
        {"12\nfree\n1\n2\n3\n4\n5\n6\n7\n8\n9", true, 5}, // 9 change lines show 5
    };
    for (const QLocale &locale : {QLocale(QLocale::C), QLocale(QLocale::German)}) {
        LocaleGuard guard(locale);
        for (const Case &c : cases) {
            const TUpdateAnswer answer = ReadUpdateAnswer(QString::fromUtf8(c.text), version);
            EXPECT_EQ(answer.Newer, c.newer) << c.text;
            EXPECT_EQ(answer.Changes.size(), c.changes) << c.text;
        }
    }
    // The table checks only how many changes are kept; this checks which ones: the first five, in
    // their order.
    const TUpdateAnswer nine =
        ReadUpdateAnswer(QStringLiteral("12\nfree\n1\n2\n3\n4\n5\n6\n7\n8\n9"), version);
    EXPECT_EQ(nine.Version, "12");
    EXPECT_EQ(nine.Changes, (QStringList{"1", "2", "3", "4", "5"}));
}

TEST(NewsRules, FetchesAtTheThirdCallThenEveryTwoDays) {
    TempSettingsFile settings;
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    // One reach of the news step as the start does it, over the stored values.
    auto reach = [&](double now) {
        // The step only decides. The caller has to store the run count and, after a fetch, the
        // date, or the next call would decide on old values.
        const TNewsStep step =
            NewsCheckStep(key.ReadBool("ZelNewsCheck"), key.ReadInteger("ZelNewsRuns"),
                          ReadStoredDate(key, "ZelNewsLast"), now);
        if (step.WriteRuns)
            key.WriteInteger("ZelNewsRuns", *step.WriteRuns);
        if (step.Fetch)
            WriteStoredDate(key, "ZelNewsLast", now);
        return step.Fetch;
    };
    EXPECT_FALSE(reach(kDay0));
    EXPECT_FALSE(reach(kDay0));
    // The third call fetches and stores kDay0. One day later is too early, two days later fetches
    // again and moves the date, so kDay0 + 2.5 is only half a day after the last fetch.
    EXPECT_TRUE(reach(kDay0));
    EXPECT_FALSE(reach(kDay0 + 1));
    EXPECT_TRUE(reach(kDay0 + 2));
    EXPECT_FALSE(reach(kDay0 + 2.5));
    // With thirty days gone the interval alone would allow a fetch, so the refusal comes from the
    // switch.
    key.WriteBool("ZelNewsCheck", false);
    EXPECT_FALSE(reach(kDay0 + 30));
}

// Two bytes is the smallest download kept. Each buffer is judged on its own, so a picture of one
// byte is emptied while its text of 100 stays.
TEST(NewsRules, ShortDownloadsCountAsNone) {
    struct Case {
        size_t text, picture;
        bool textKept, pictureKept;
    } cases[] = {
        {0, 0, false, false}, {1, 1, false, false}, {2, 2, true, true}, {100, 1, true, false}};
    for (const Case &c : cases) {
        std::vector<uint8_t> text(c.text, 'x'), picture(c.picture, 'x');
        TrimNewsDownloads(text, picture);
        EXPECT_EQ(!text.empty(), c.textKept) << c.text;
        EXPECT_EQ(!picture.empty(), c.pictureKept) << c.picture;
    }
}

// Unlike the update body, the first two bytes go only if they are the mark; without it the T of
// Title must survive. Both kinds of line end split, and a final one adds no empty line.
TEST(NewsRules, LinesAreUtf16WithAnOptionalMark) {
    const QStringList expected{"Title=Новое", "Active=1"};
    EXPECT_EQ(DecodeNewsLines(utf16Body("Title=Новое\r\nActive=1\r\n")), expected);
    EXPECT_EQ(DecodeNewsLines(utf16Body("Title=Новое\nActive=1", false)), expected);
}

namespace {

// Builds a valid item and swaps lines by the name before the equals sign. "Title=" only removes
// the line, "Title=x" replaces it, and a bare "Title" leaves the name without a value.
// Replacements go to the front, so they stay outside the text block.
QStringList newsItem(std::initializer_list<QString> replaced = {}) {
    QStringList lines{"Active=1",
                      "NewsID=7",
                      "Title=Скидки",
                      "ButtonCaption=Подробнее...",
                      "FormAddW=40",
                      "FormAddH=x",
                      ">> BEGIN_NEWS_BLOCK",
                      "  Текст новости. ",
                      "",
                      ">> END_NEWS_BLOCK"};
    for (const QString &line : replaced) {
        const QString name = line.section('=', 0, 0);
        lines.removeIf([&](const QString &l) { return l.section('=', 0, 0) == name; });
        if (!line.endsWith('='))
            lines.prepend(line);
    }
    return lines;
}

} // namespace

TEST(NewsRules, ReadsAnActiveNewerItem) {
    const std::optional<TNewsItem> item = ReadNewsItem(newsItem(), 6);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->Id, 7);
    EXPECT_EQ(item->Title, "Скидки");
    EXPECT_EQ(item->ButtonCaption, "Подробнее...");
    EXPECT_EQ(item->Text, "Текст новости.");
    EXPECT_EQ(item->AddWidth, 40);
    EXPECT_EQ(item->AddHeight, 0); // not an integer adds nothing
    EXPECT_TRUE(ReadNewsItem(newsItem({"active=1", "TITLE=Скидки"}), -1).has_value());
}

// A last shown id of -1 lets id 7 through, so the fault named in the row is what rejects the item;
// the one row about the id passes 7, because an equal id is not newer. The block rows are spelled
// out since newsItem replaces only named lines.
TEST(NewsRules, EveryFailedCheckShowsNothing) {
    struct Case {
        const char *name;
        QStringList lines;
        int lastShown;
    } cases[] = {
        {"inactive", newsItem({"Active=0"}), -1},
        {"active with blanks", newsItem({"Active= 1"}), -1},
        {"no Active", newsItem({"Active="}), -1},
        {"id not above the last", newsItem(), 7},
        {"id not an integer", newsItem({"NewsID=seven"}), -1},
        {"missing title", newsItem({"Title="}), -1},
        {"empty title", newsItem({"Title"}), -1},
        {"missing button caption", newsItem({"ButtonCaption="}), -1},
        {"no text block", {"Active=1", "NewsID=7", "Title=t", "ButtonCaption=b"}, -1},
        {"reversed block",
         {"Active=1", "NewsID=7", "Title=t", "ButtonCaption=b", ">> END_NEWS_BLOCK", "x",
          ">> BEGIN_NEWS_BLOCK"},
         -1},
        {"blank block",
         {"Active=1", "NewsID=7", "Title=t", "ButtonCaption=b", ">> BEGIN_NEWS_BLOCK", "  ",
          ">> END_NEWS_BLOCK"},
         -1},
        {"no lines", {}, -1},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(ReadNewsItem(c.lines, c.lastShown).has_value()) << c.name;
}

// Both the sides and the area are limited: 4096 x 2048 passes, 4096 x 4096 fails with sides that
// passed before, and 4097 x 10 fails despite its small area.
TEST(NewsRules, PictureBudget) {
    EXPECT_TRUE(NewsPictureWithinBudget(480, 194));
    EXPECT_TRUE(NewsPictureWithinBudget(4096, 2048));
    EXPECT_FALSE(NewsPictureWithinBudget(30000, 30000));
    EXPECT_FALSE(NewsPictureWithinBudget(4097, 10));
    EXPECT_FALSE(NewsPictureWithinBudget(4096, 4096));
    EXPECT_FALSE(NewsPictureWithinBudget(0, 10));
}

// A slash at the end of the site is not doubled, and a negative id or an empty site gives an empty
// address instead of a broken one.
TEST(OnlineAddresses, PagesJoinTheSiteAndStayEmptyWithoutOne) {
    EXPECT_EQ(NewsPageAddress("https://news.test/", 12),
              "https://news.test/news/12.php?utm_source=softnews&utm_medium=kalvarispro"
              "&utm_campaign=full");
    EXPECT_EQ(NewsPageAddress("https://news.test", -1), "");
    EXPECT_EQ(NewsPageAddress("", 12), "");
    EXPECT_EQ(UpdateTextAddress("https://a.test"), "https://a.test/updates.txt");
    EXPECT_EQ(VideoCoursePageAddress("https://a.test"),
              "https://a.test/master-kalvaris-pro.php?utm_source=kurs&utm_medium=menu"
              "&utm_campaign=main");
    EXPECT_EQ(EBookPageAddress(""), "");
}

TEST(ReviewRules, AsksOnDayFiveThenEveryTwoWeeks) {
    TempSettingsFile settings;
    platform::settings::TSettingsKey key;
    ASSERT_TRUE(OpenProgramSettingsKey(&key));
    // One start as ShowReviewRequest runs it, the window closed without a link.
    auto start = [&](double now) {
        const TReviewStep step = ReviewRequestStep(ReadStoredDate(key, "LastReviewDate"),
                                                   key.ValueExists("ReviewShow5Days"), now);
        // The date moves only at the first start or when the window was shown. A start in between
        // leaves it alone, or frequent starts would keep pushing the next request away.
        if (step.WriteFirstDate || step.Show)
            WriteStoredDate(key, "LastReviewDate", now);
        if (step.WriteShow5Days)
            key.WriteBool("ReviewShow5Days", true);
        return step.Show;
    };
    EXPECT_FALSE(start(kDay0)); // first start: only the date
    EXPECT_EQ(ReadStoredDate(key, "LastReviewDate"), kDay0);
    EXPECT_FALSE(start(kDay0 + 4));
    EXPECT_TRUE(start(kDay0 + 5));
    // The request at day 5 stored both its date and the flag, so the longer wait now applies: day
    // 10 is 5 days on, day 19 is 14 and still too early, day 20 is 15 and asks again.
    EXPECT_FALSE(start(kDay0 + 10));
    EXPECT_FALSE(start(kDay0 + 19));
    EXPECT_TRUE(start(kDay0 + 20));
}
