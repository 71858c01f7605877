// The cut dialog's rules as tables: the silences of a cut voice track, the popup's place and its
// time texts.
#include "sounddialogs/CutMusicRules.h"

#include <gtest/gtest.h>

namespace {

// Numbers in a cut are the silence before the track, its old begin and end, its new begin and end,
// and the silence of the next track. Moving the begin from 1000 to 1500 makes 2000 into 2500;
// ending 700 earlier makes 100 into 800. A begin 1000 earlier would leave 400 - 1000 = -600, so
// the silence stops at 0 and the next one gives up the 600: 1000 becomes 400.
TEST(CutMusicRules, CuttingAVoiceTrackKeepsItsSoundInPlace) {
    struct Case {
        const char *name;
        TVoiceCut cut;
        int64_t silence;
        std::optional<int64_t> next;
    };
    const Case cases[] = {
        {"begin 500 ms later", {2000, 1000, 9000, 1500, 9000, 100}, 2500, 100},
        {"end 700 ms earlier", {2000, 1000, 9000, 1000, 8300, 100}, 2000, 800},
        {"begin 3000 ms later", {2000, 1000, 9000, 4000, 9000, 100}, 5000, 100},
        {"begin 1000 ms earlier", {400, 2000, 9000, 1000, 9000, 1000}, 0, 400},
        {"the last track", {400, 2000, 9000, 1000, 9000, std::nullopt}, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        const TVoiceCutShift shift = ShiftVoiceCut(c.cut);
        EXPECT_EQ(shift.Silence, c.silence) << c.name;
        EXPECT_EQ(shift.NextSilence, c.next) << c.name;
    }
}

// A list item's popup goes 493 left of the point and 12 above it, a control's 443 left and 2
// above. The place is then held on the screen: x within 0 to 1280 - 495 = 785, y at most 1024 -
// 135 = 889.
TEST(CutMusicRules, CutPopupStaysOnTheScreen) {
    const QSize form(495, 135), screen(1280, 1024);
    struct Case {
        const char *name;
        TPopupAnchor anchor;
        QPoint place;
    };
    const Case cases[] = {
        {"below a list item", {QPoint(700, 300), {}}, {207, 288}},
        {"a list item past the right edge", {QPoint(1400, 300), {}}, {785, 288}},
        {"a list item near the left edge", {QPoint(100, 300), {}}, {0, 288}},
        {"a list item near the bottom", {QPoint(700, 1020), {}}, {207, 889}},
        {"under a control", {{}, QPoint(700, 300)}, {257, 298}},
        {"under a control at the right edge", {{}, QPoint(1270, 300)}, {785, 298}},
        {"nothing to hang from", {}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutPopupPlace(c.anchor, form, screen), c.place) << c.name;
}

TEST(CutMusicRules, CutTimeTextsReadBack) {
    for (int64_t ms : {0, 65000, 3599000, 3600000 + 59000})
        EXPECT_EQ(CutTimeOfText(CutTimeText(ms)), ms) << ms;
    EXPECT_EQ(CutTimeText(65000), " 0:01:05");
    // Texts that do not fit the mask: a short one gives 0, minutes and seconds past 59 count as
    // 59, and an unreadable part counts as 0 while the others still hold.
    const std::pair<const char *, int64_t> texts[] = {
        {"12:34", 0},       {" 0:99:99", (59 * 60 + 59) * 1000},
        {"  :  :  ", 0},    {"01:02:03", 3723000},
        {" 0:0x:05", 5000},
    };
    for (const auto &[text, ms] : texts)
        EXPECT_EQ(CutTimeOfText(QString::fromUtf8(text)), ms) << text;
}

} // namespace
