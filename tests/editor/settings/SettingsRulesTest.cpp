// The value rules of the project settings dialog: combos both ways, ratio buttons, time fields
// and the heights of the background rows.

#include "editor/settings/SettingsRules.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(SettingsRulesTest, AnimationComboMapsBothWays) {
    struct Case {
        TOrvEasingMode Mode;
        int Index;
    } cases[] = {{em_Linear, 0}, {em_SineInOut, 1}, {em_CubicOut, 2}, {em_CubicInOut, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_EQ(AnimationComboIndex(c.Mode), c.Index);
        EXPECT_EQ(AnimationModeOfIndex(c.Index), c.Mode);
    }
    // "Плавное ускорение" is CubicOut, not CubicIn: a stored CubicIn selects nothing.
    for (TOrvEasingMode other : {em_CubicIn, em_BounceOut, em_QuadInOut})
        EXPECT_EQ(AnimationComboIndex(other), -1);
    EXPECT_EQ(AnimationModeOfIndex(-1), em_SineInOut);
}

TEST(SettingsRulesTest, QualityComboKeepsZeroAndTwoAndReadsAnythingElseAsHigh) {
    struct Case {
        int Stored, Index;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}, {77, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored);
        EXPECT_EQ(QualityComboIndex(c.Stored), c.Index);
    }
    EXPECT_EQ(QualityOfIndex(0), 0);
    EXPECT_EQ(QualityOfIndex(2), 2);
    EXPECT_EQ(QualityOfIndex(-1), 1);
}

TEST(SettingsRulesTest, RatioButtonsFollowTheAspectAndAreBothUpForOthers) {
    struct Case {
        int Aspect;
        bool Wide, Standard;
    } cases[] = {{2, true, false}, {0, false, true}, {3, false, false}, {1, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Aspect);
        const TRatioButtons b = RatioButtonsOfAspect(c.Aspect);
        EXPECT_EQ(b.Wide, c.Wide);
        EXPECT_EQ(b.Standard, c.Standard);
    }
}

TEST(SettingsRulesTest, LeavingATimeFieldKeepsTheTransitionWithinHalfTheSlide) {
    // A transition of 4 with a slide of 7 raises the slide to 8.
    TShowTimes t = LeaveTransitionField(4.0, 2, 7);
    EXPECT_DOUBLE_EQ(t.Slide, 8);
    EXPECT_DOUBLE_EQ(t.Transition, 4);
    // A slide of 3 with a transition of 2 lowers the transition to 1.5.
    t = LeaveSlideField(3.0, 7, 2);
    EXPECT_DOUBLE_EQ(t.Slide, 3);
    EXPECT_DOUBLE_EQ(t.Transition, 1.5);
    // An empty field takes the saved default; values outside the range are brought in.
    t = LeaveSlideField(std::nullopt, 6, 2);
    EXPECT_DOUBLE_EQ(t.Slide, 6);
    t = LeaveTransitionField(std::nullopt, 1.5, 7);
    EXPECT_DOUBLE_EQ(t.Transition, 1.5);
    EXPECT_DOUBLE_EQ(LeaveSlideField(0.1, 7, 2).Slide, MinSlideTime);
    EXPECT_DOUBLE_EQ(LeaveSlideField(0.1, 7, 2).Transition, MinSlideTime / 2);
    EXPECT_DOUBLE_EQ(LeaveTransitionField(5000.0, 2, 7).Transition, MaxTransitionTime);
}

TEST(SettingsRulesTest, TimeFieldsReadBothSeparatorsAndWriteTheLocalesOne) {
    struct Case {
        const char *Text;
        std::optional<double> Value;
    } cases[] = {
        {"1,5", 1.5}, {"1.5", 1.5}, {" 7 ", 7.0}, {"", std::nullopt}, {"1,2,3", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseTimeField(QString::fromUtf8(c.Text)), c.Value);
    }
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian));
    EXPECT_EQ(FormatTimeField(1.5), "1,5");
    EXPECT_EQ(FormatTimeField(7), "7");
    // Lengths of a thousand seconds and more read back as written, in both locales.
    for (const QLocale &locale : {QLocale(QLocale::Russian), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(ParseTimeField(FormatTimeField(3636)), 3636.0);
        EXPECT_EQ(ParseTimeField(FormatTimeField(99999)), 99999.0);
    }
    QLocale::setDefault(saved);
    for (QChar c : QString("0123456789.,"))
        EXPECT_TRUE(TimeFieldAcceptsCharacter(c)) << c.toLatin1();
    for (QChar c : QString("a-e+ "))
        EXPECT_FALSE(TimeFieldAcceptsCharacter(c)) << c.toLatin1();
}

TEST(SettingsRulesTest, BackgroundRowsGrowForTheCurrentType) {
    struct Case {
        TBackgroundType Type;
        TOptionRowHeights Heights;
    } cases[] = {{btColor, {30, 30, 30}},
                 {btGradient, {60, 30, 30}},
                 {btTexture, {30, 61, 30}},
                 {btPhoto, {30, 30, 68}},
                 {TBackgroundType(9), {30, 30, 30}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Type));
        EXPECT_EQ(BackgroundRowHeights(c.Type), c.Heights);
    }
}
