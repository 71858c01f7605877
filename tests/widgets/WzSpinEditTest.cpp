/*
 * Checks the spin edits from text conversion up to live widgets. Durations are turned into
 * milliseconds and back, and typed numbers are normalised, without a window; the integer, decimal
 * and duration edits are then driven by keys, wheel, focus changes and direct step calls. The
 * widget tests compare both value and text, since limits, suffix and the repair of bad text show
 * in the box. Focus moves only in an active window, so the tests that need it show and activate
 * one first.
 */
#include "tests/support/WidgetTestApp.h"

#include "widgets/WzSpinEdit.h"

#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using D = TsDurationSpinEdit;

// The last part is seconds, then come minutes and hours. A comma works as the decimal point:
// 1:02:03,25 is 3600000 + 120000 + 3250. Only the seconds may carry a fraction, so in 1.5:03 the
// minutes count as nothing. An empty part passes before the first colon (:45), but after a colon
// it makes the whole text invalid.
TEST(DurationText, StrToDurationReadsPartsFromTheEnd) {
    const int64_t h = 3600000, m = 60000;
    const std::pair<const char *, std::optional<int64_t>> cases[] = {
        {"1:30", 90000},
        {"2.5", 2500},
        {"1:02:03,25", h + 2 * m + 3250},
        {":45", 45000},
        {"", 0},
        {".", 0},
        {"1.5:03", 3000},
        {"2:0:0:7.5", 7500}, // a fourth part is ignored
        {"1::2", std::nullopt},
        {"1:", std::nullopt},
    };
    for (const auto &[text, ms] : cases)
        EXPECT_EQ(D::StrToDuration(text), ms) << text;
}

// Trailing zeros go, but one digit stays after the point: 61250 gives 1:01.25 and 60000 gives
// 1:00.0. Each text is also read back, so no millisecond may get lost.
TEST(DurationText, DurationToStrTrimsTheFraction) {
    const std::pair<int64_t, const char *> cases[] = {
        {0, "0.0"},         {1500, "1.5"},          {59999, "59.999"},        {60000, "1:00.0"},
        {61250, "1:01.25"}, {3600000, "1:00:00.0"}, {3723005, "1:02:03.005"}, {100, "0.1"},
        {10, "0.01"},       {1, "0.001"},
    };
    for (const auto &[ms, text] : cases) {
        EXPECT_EQ(D::DurationToStr(ms), text) << ms;
        EXPECT_EQ(D::StrToDuration(text), ms) << text;
    }
}

// The snow, snow-parameters and glow panels normalise what the user types into their spin edits.
TEST(SpinText, TypedTextIsNormalised) {
    // changes tells whether a result is returned, not whether the text differs: -30° comes back as
    // it was. A lone minus gives no result, so a negative number can be started. caret is the
    // place before the suffix.
    struct Case {
        const char *text, *suffix;
        bool changes;
        const char *want;
        int caret;
    };
    const Case cases[] = {
        {"12 %", "%", true, "12%", 2},  {"-", "°", false, "", 0},       {"", "%", false, "", 0},
        {" 4 5°", "°", true, "45°", 2}, {"-30°", "°", true, "-30°", 3}, {"1x", "%", true, "-1%", 2},
        {"7", "", true, "7", 1},
    };
    for (const Case &c : cases) {
        const auto got = NormaliseSpinText(QString::fromUtf8(c.text), QString::fromUtf8(c.suffix));
        ASSERT_EQ(got.has_value(), c.changes) << c.text;
        if (!got)
            continue;
        EXPECT_EQ(got->Text, QString::fromUtf8(c.want)) << c.text;
        EXPECT_EQ(got->Caret, c.caret) << c.text;
    }
}

class SpinEditTest : public testing::Test {
protected:
    void SetUp() override { WidgetTestApp(); }
};

TEST_F(SpinEditTest, IntegerEditReadsClampsOnLeavingAndRewritesBadText) {
    QWidget window;
    auto *edit = new TsWzSpinEdit(&window);
    auto *other = new QLineEdit(&window);
    edit->SetMaxValue(100);
    edit->SetAddChar(QStringLiteral("%"));
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setText(QStringLiteral("150%"));
    EXPECT_EQ(edit->Value(), 150); // reading does not clamp
    edit->setFocus();
    other->setFocus(); // leaving clamps
    EXPECT_EQ(edit->text(), QStringLiteral("100%"));
    edit->setText(QStringLiteral("1.5%")); // pasted: not a whole number
    EXPECT_EQ(edit->Value(), 100);
    EXPECT_EQ(edit->text(), QStringLiteral("100%"));
    EXPECT_EQ(edit->TextTrim(), QStringLiteral("100"));
}

TEST_F(SpinEditTest, IntegerEditTypingStepsAndWheel) {
    TsWzSpinEdit edit;
    edit.SetMinValue(-10);
    edit.SetMaxValue(10);
    edit.SetAddChar(QStringLiteral("°"));
    edit.SetValue(5);
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("7a"));
    EXPECT_EQ(edit.text(), QStringLiteral("7°")); // the letter is dropped, the suffix kept
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.Value(), 8);
    edit.Increment = 2;
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.Value(), 6);
    // A wheel notch is 120: 60 does nothing, 240 makes two steps of 2, from 6 to 10, and -120
    // makes one back to 8.
    for (const auto &[delta, value] : {std::pair{60, 6}, {240, 10}, {-120, 8}}) {
        QWheelEvent wheel(QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)), {}, {0, delta},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &wheel);
        EXPECT_EQ(edit.Value(), value) << delta;
    }
    int handled = 0;
    // A handler takes the place of the built-in step, so the value stays 8.
    edit.OnUpClick = [&handled](TsBaseSpinEdit *) { ++handled; };
    edit.UpStep();
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(edit.Value(), 8);
}

// Fresh edits have equal bounds, which mean no limits.
TEST_F(SpinEditTest, EqualBoundsClampNothing) {
    TsWzSpinEdit whole;
    whole.SetValue(-500);
    EXPECT_EQ(whole.Value(), -500);
    TsWzDecimalSpinEdit decimal;
    decimal.SetValue(1e6);
    EXPECT_EQ(decimal.Value(), 1e6);
    TsDurationSpinEdit duration;
    duration.SetValue(99 * 3600000LL);
    EXPECT_EQ(duration.Value(), 99 * 3600000LL);
}

// A step of 1 from 0.3 would pass below 0, so it stops at 0.00 and 0.3 is kept for the next up
// step. A second down step at 0.00 drops it, and up then gives 1.00. The maximum must be set,
// since equal bounds would clamp nothing.
TEST_F(SpinEditTest, DecimalDownStepRemembersTheValueForTheNextUp) {
    TsWzDecimalSpinEdit edit;
    edit.SetMaxValue(10);
    edit.SetValue(0.3);
    const char *expected[] = {"0.00", "0.30", "0.00", "0.00", "1.00"};
    edit.DownStep();
    EXPECT_EQ(edit.text().toStdString(), expected[0]);
    edit.UpStep();
    EXPECT_EQ(edit.text().toStdString(), expected[1]);
    edit.DownStep();
    EXPECT_EQ(edit.text().toStdString(), expected[2]);
    edit.DownStep();
    EXPECT_EQ(edit.text().toStdString(), expected[3]);
    edit.UpStep();
    EXPECT_EQ(edit.text().toStdString(), expected[4]);
}

TEST_F(SpinEditTest, DurationStepFollowsThePartUnderTheCaret) {
    struct Case {
        int caret;
        int direction;
        const char *text;
    };
    const Case cases[] = {
        {8, +1, "1:02:04.0"}, // seconds: half a second
        {3, +1, "1:03:03.5"}, // minutes
        {0, +1, "2:02:03.5"}, // hours: a whole hour
        {3, -1, "1:01:03.5"},
    };
    for (const Case &c : cases) {
        TsDurationSpinEdit edit;
        edit.setText(QStringLiteral("1:02:03.5"));
        edit.setCursorPosition(c.caret);
        c.direction > 0 ? edit.UpStep() : edit.DownStep();
        EXPECT_EQ(edit.text().toStdString(), c.text) << c.caret;
        // The caret keeps its distance from the end of the text; 9 is the length of 1:02:03.5.
        EXPECT_EQ(edit.cursorPosition(), c.caret + edit.text().size() - 9);
    }
}

TEST_F(SpinEditTest, DurationBadTextFallsBackAndWidens) {
    TsDurationSpinEdit edit;
    edit.SetValue(90000);
    for (const char *bad : {"1::30", "1:30:"}) {
        edit.setText(QString::fromLatin1(bad));
        EXPECT_EQ(edit.Value(), 90000) << bad;
        EXPECT_EQ(edit.text(), QStringLiteral("1:30.0"));
    }
    // Too narrow for the text, so the step has to widen the edit. The caret at 0 stands in the
    // minutes, as 1:30.0 has no hours.
    edit.resize(10, 20);
    edit.setCursorPosition(0);
    edit.UpStep();
    EXPECT_EQ(edit.width(), edit.GetOptimalWidth());
}

} // namespace
