/*
 * Checks the colour dialog from its arithmetic up to a whole modal run. A colour holds red in its
 * low byte while its hex text puts red first; plain functions convert between these, hue values,
 * field pixels and bar rows. The form tests type and click, then compare what the form reports
 * with those same functions. The modal tests queue their input on a timer before the blocking
 * call, because nothing after that call runs until the window closes.
 */
#include "tests/support/WidgetTestApp.h"

#include "widgets/ZelColorDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// The text is read as one hex number, so a short FF is 0000FF, blue. Spaces, line ends and the H
// are skipped, and with no digit left the colour is 0. 80ff00 becomes 0x00FF80, because 80 is red
// and belongs in the low byte.
TEST(ColorStrings, ReadRedFirstIntoRedLowByte) {
    const std::pair<const char *, TColor> cases[] = {{"FFFFFF", kWhite},
                                                     {"FF0000", kRed},
                                                     {"0000FF", kBlue},
                                                     {"FF", kBlue},
                                                     {"FF 00\r\n00", kRed},
                                                     {"00FF00H", kGreen},
                                                     {"80ff00", 0x00FF80},
                                                     {"XYZ", 0},
                                                     {"", 0}};
    for (const auto &[text, color] : cases)
        EXPECT_EQ(ColorFromString(text), color) << text;
    EXPECT_EQ(ColorToString(kRed), "FF0000");
    EXPECT_EQ(ColorToString(RGBColor(0x12, 0xAB, 0x0C)), "12AB0C");
}

TEST(ColorModel, ColourToHsv) {
    struct Case {
        TColor color;
        int h;
        double s, v;
    };
    // In the rows with red at 255 and green at 0, the hue is 60 * (0 - blue) / 255: for 128 that
    // is -30.1, rounded to -30 and moved by 360 to 330. Rounding comes before the move, so a tiny
    // negative hue ends at 0 and not at 360. Grey and black give 0 for hue and saturation.
    const Case cases[] = {
        {kRed, 0, 1, 1},
        {kGreen, 120, 1, 1},
        {kBlue, 240, 1, 1},
        {RGBColor(128, 128, 128), 0, 0, 128 / 255.0},
        {0, 0, 0, 0},
        {RGBColor(255, 0, 128), 330, 1, 1}, // negative hue moved into 0..359
        {RGBColor(255, 0, 1), 0, 1, 1},     // -0.24 degrees rounds to 0, not 359
        {RGBColor(255, 0, 2), 0, 1, 1},     // -0.47 as well
        {RGBColor(255, 0, 3), 359, 1, 1},   // -0.71 rounds to -1
    };
    for (const auto &c : cases) {
        const THsv hsv = ColorToHsv(c.color);
        EXPECT_EQ(hsv.H, c.h) << std::hex << c.color;
        EXPECT_DOUBLE_EQ(hsv.S, c.s) << std::hex << c.color;
        EXPECT_DOUBLE_EQ(hsv.V, c.v) << std::hex << c.color;
    }
}

TEST(ColorModel, HsvToColourRoundsHalvesToEven) {
    struct Case {
        double h, s, v;
        TColor color;
    };
    // The last row traced: 210 / 60 is 3.5, sector 3 with a fraction of 0.5. p is 255 * (1 - 0.5)
    // = 127.5, rounded to 128, and q is 255 * (1 - 0.5 * 0.5) = 191.25, rounded to 191; v is 255.
    const Case cases[] = {
        {0, 1, 1, kRed},
        {120, 1, 1, kGreen},
        {240, 1, 1, kBlue},
        {360, 1, 1, kRed},                      // 360 counts as 0
        {0, 0, 0.5, RGBColor(128, 128, 128)},   // 127.5 to even
        {30, 1, 1, RGBColor(255, 128, 0)},      // t = 127.5
        {90, 0.5, 1, RGBColor(191, 255, 128)},  // q = 191.25, p = 127.5
        {300, 1, 0.5, RGBColor(128, 0, 128)},   // sector 5
        {210, 0.5, 1, RGBColor(128, 191, 255)}, // sector 3
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorToString(HsvToColor(c.h, c.s, c.v)), ColorToString(c.color))
            << c.h << " " << c.s << " " << c.v;
}

TEST(ColorModel, FieldFadesFromPureHuesToLightGrey) {
    // x spans the hue circle: 130 of 260 is 180 degrees, cyan. Down the field the hue fades out,
    // so row 259 is close to an even grey at x = 100 too, a hue of about 138 degrees.
    EXPECT_EQ(FieldPixel(0, 0, 260, 260), kRed);
    EXPECT_EQ(FieldPixel(130, 0, 260, 260), RGBColor(0, 255, 255));
    const TColor bottom = FieldPixel(100, 259, 260, 260);
    EXPECT_NEAR(RedOf(bottom), 170, 2);
    EXPECT_NEAR(GreenOf(bottom), 170, 2);
    EXPECT_NEAR(BlueOf(bottom), 170, 2);
}

TEST(ColorModel, BarRunsFromWhiteThroughTheBaseToBlack) {
    for (const TColor base : {kRed, RGBColor(0, 128, 255), kWhite}) {
        const TColor top = BarRowColor(base, 260, 0);
        EXPECT_GE(RedOf(top), 253);
        EXPECT_GE(GreenOf(top), 253);
        EXPECT_GE(BlueOf(top), 253);
        const TColor middle = BarRowColor(base, 260, 128);
        EXPECT_NEAR(RedOf(middle), RedOf(base), 2);
        EXPECT_NEAR(GreenOf(middle), GreenOf(base), 2);
        EXPECT_NEAR(BlueOf(middle), BlueOf(base), 2);
        const TColor bottom = BarRowColor(base, 260, 259);
        EXPECT_LE(RedOf(bottom) + GreenOf(bottom) + BlueOf(bottom), 6) << std::hex << bottom;
    }
    // Each row gives its own colour and the marker finds it again.
    EXPECT_EQ(BarMarkerRow(kWhite, kRed, 260), 0);
    EXPECT_EQ(BarMarkerRow(kRed, kRed, 260), 128);   // the last row of the upper part
    // In red's bar green and blue are equal in each row, which 0x34 and 0x12 are not. Row 0 is
    // thus the answer both for white and for a colour that is not found.
    EXPECT_EQ(BarMarkerRow(0x123456, kRed, 260), 0); // not on the bar
}

class ColorDialogTest : public testing::Test {
protected:
    void SetUp() override { WidgetTestApp(); }
    // An edit is left only when the focus really moves, and that needs an active window. A failed
    // wait ends this helper, not the calling test.
    static void Show(QWidget &form) {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // selectAll lets the first key replace the old text. Keys arrive one at a time, so the form
    // sees 4, 40 and 400.
    static void Retype(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(ColorDialogTest, EditsKeepTheirRangesAndHexIsANumber) {
    TFormZelColorDialog form;
    Show(form);
    form.SetCurrentColor(kRed);
    Retype(form.sHEdit, QStringLiteral("400"));
    EXPECT_EQ(form.CurrentColor(), HsvToColor(359, 1, 1));
    EXPECT_EQ(form.sHEdit->text(), QStringLiteral("400")); // not rewritten while typing
    form.sREdit->setFocus();                               // leaving rewrites it
    EXPECT_EQ(form.sHEdit->text(), QStringLiteral("359"));

    Retype(form.sGEdit, QStringLiteral("300"));
    EXPECT_EQ(GreenOf(form.CurrentColor()), 255);
    form.sHEdit->setFocus();
    EXPECT_EQ(form.sGEdit->text(), QStringLiteral("255"));

    Retype(form.sEditHex, QStringLiteral("FF"));
    EXPECT_EQ(form.CurrentColor(), kBlue);
    EXPECT_EQ(form.sBEdit->text(), QStringLiteral("255"));
    EXPECT_EQ(form.sHEdit->text(), QStringLiteral("240"));
}

// Each box shows its whole value, in the desktop's usual font and in a larger one: none scrolls
// its first digit out of sight.
TEST_F(ColorDialogTest, EveryBoxShowsItsWholeValue) {
    const QFont usual = QApplication::font();
    for (int larger : {0, 2}) {
        QFont font = usual;
        font.setPointSizeF(usual.pointSizeF() + larger);
        QApplication::setFont(font);
        TFormZelColorDialog form;
        Show(form);
        form.SetCurrentColor(0xDBDBDB);
        // The hue of a grey is 0, a single digit, so a three-digit one is put in by hand.
        form.sHEdit->setText(QStringLiteral("359"));
        for (QLineEdit *edit : {form.sEditHex, form.sHEdit, form.sSEdit, form.sVEdit,
                                form.sREdit, form.sGEdit, form.sBEdit}) {
            ASSERT_FALSE(edit->text().isEmpty());
            edit->setCursorPosition(int(edit->text().size()));
            // With the caret at the end, its x less the width of the text is where the first digit
            // starts. A caret at 30 behind a text 36 wide gives -6: the digit has scrolled out.
            const int textLeft = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() -
                                 edit->fontMetrics().horizontalAdvance(edit->text());
            EXPECT_GE(textLeft, 0) << edit->text().toStdString() << " in " << edit->width()
                                   << " px, font larger by " << larger;
        }
    }
    // The font belongs to the whole application and would carry over to later tests.
    QApplication::setFont(usual);
}

TEST_F(ColorDialogTest, HexEditTakesOnlyHexDigitsInUpperCase) {
    TFormZelColorDialog form;
    form.show();
    form.sEditHex->setFocus();
    form.sEditHex->clear();
    QTest::keyClicks(form.sEditHex, QStringLiteral("a-g0z"));
    EXPECT_EQ(form.sEditHex->text(), QStringLiteral("A0"));
    // Backspace is dropped like the keys that bring no hex digit.
    QTest::keyClick(form.sEditHex, Qt::Key_Backspace);
    EXPECT_EQ(form.sEditHex->text(), QStringLiteral("A0"));
    EXPECT_EQ(form.CurrentColor(), RGBColor(0, 0, 0xA0));
}

TEST_F(ColorDialogTest, GreySitsAtTheFieldsBottomLeft) {
    TFormZelColorDialog form;
    form.SetCurrentColor(RGBColor(90, 90, 90));
    // Saturation 0 gives y = (1 - 0) * 260, one past the last row 259. Cyan has hue 180 and full
    // saturation, so x is 180 * 260 / 360 = 130 and y is 0.
    EXPECT_EQ(form.CursorPoint(), QPoint(0, 260));
    form.SetCurrentColor(RGBColor(0, 255, 255));
    EXPECT_EQ(form.CursorPoint(), QPoint(130, 0));
}

TEST_F(ColorDialogTest, FieldAndBarPickColours) {
    TFormZelColorDialog form;
    form.show();
    form.SetCurrentColor(kWhite);
    QTest::mouseClick(form.ColorPanel, Qt::LeftButton, {}, QPoint(1, 1));
    // x = 1 stands for 360 / 260 = 1.38 degrees, which becomes hue 1. The cursor is worked out
    // from that hue: 1 * 260 / 360 = 0.72 is cut to 0, one pixel left of the click.
    EXPECT_EQ(form.Hsv().H, 1);
    EXPECT_EQ(form.BaseColor(), HsvToColor(1, 1 - 1 / 260.0, 1));
    EXPECT_EQ(form.CursorPoint(), QPoint(0, 1));
    EXPECT_EQ(form.CurrentColor(), BarRowColor(kRed, 260, form.MarkerRow()));
    QTest::mouseClick(form.GradPanel, Qt::LeftButton, {}, QPoint(5, 127));
    EXPECT_EQ(form.CurrentColor(), BarRowColor(form.BaseColor(), 260, 127));
    EXPECT_EQ(form.Hsv().H, 1); // a change from the bar keeps the hue and base
    EXPECT_EQ(form.BaseColor(), HsvToColor(1, 1 - 1 / 260.0, 1));
    QTest::mouseClick(form.GradPanel, Qt::LeftButton, {}, QPoint(24, 259)); // marker strip
    EXPECT_LE(RedOf(form.CurrentColor()), 2);
}

TEST_F(ColorDialogTest, PalettesSelectAndAddingFillsThenKeepsTheLastSlot) {
    TFormZelColorDialog form;
    form.show();
    QTest::mouseClick(form.MainPal, Qt::LeftButton, {}, form.MainPal->CellCentre(8)); // 0000FF
    EXPECT_EQ(form.CurrentColor(), kBlue);
    EXPECT_EQ(form.MainPal->Selected(), 8);
    QTest::mouseClick(form.AddPal, Qt::LeftButton, {}, form.AddPal->CellCentre(3)); // empty slot
    EXPECT_EQ(form.CurrentColor(), kBlue);
    EXPECT_EQ(form.AddPal->Selected(), -1);
    // The first 16 colours fill the slots in order; the 17th and 18th both go into slot 15, so
    // slot 14 keeps 000015.
    for (int i = 0; i < 18; ++i) {
        form.sEditHex->setText(QStringLiteral("0000%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        QTest::mouseClick(form.sBitBtn3, Qt::LeftButton);
    }
    EXPECT_EQ(form.AddPal->Colors()[0], "000001");
    EXPECT_EQ(form.AddPal->Colors()[14], "000015");
    EXPECT_EQ(form.AddPal->Colors()[15], "000018");
    EXPECT_EQ(form.NextFreeSlot(), 15);
}

TEST_F(ColorDialogTest, EyedropperTakesTheColourUnderThePointer) {
    TFormZelColorDialog form;
    form.show();
    QPixmap screen(200, 100);
    screen.fill(QColor(10, 200, 30));
    // The click lands inside the picture and its pixel is the answer; Escape, further down, gives
    // no value.
    QTimer::singleShot(0, [] {
        QWidget *window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(50, 50));
    });
    EXPECT_EQ(form.PickFromPicture(screen), RGBColor(10, 200, 30));
    QTimer::singleShot(0,
                       [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(form.PickFromPicture(screen).has_value());
}

// Runs Execute with a script for the open form.
template <typename Script> bool ExecuteWith(TZelColorDialog &dialog, Script script) {
    // The lambda holds its own copy of the script. A script has to end by closing the form, as
    // Execute waits for that.
    QTimer::singleShot(0, [script] {
        auto *form = qobject_cast<TFormZelColorDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        script(*form);
    });
    return dialog.Execute();
}

TEST_F(ColorDialogTest, ExecuteReturnsTheColourOnlyWhenConfirmed) {
    TZelColorDialog dialog;
    dialog.Color = RGBColor(1, 2, 3);
    dialog.CustomColors = {"112233"};
    int shows = 0, closes = 0;
    dialog.OnShow = [&shows] { ++shows; };
    dialog.OnClose = [&closes] { ++closes; };
    // Cancelling drops the colour but not the palette: the added ABCDEF replaces 112233 in slot 0,
    // and the one-entry list comes back with 16 slots.
    const bool cancelled = ExecuteWith(dialog, [](TFormZelColorDialog &form) {
        EXPECT_EQ(form.CurrentColor(), RGBColor(1, 2, 3));
        EXPECT_EQ(form.AddPal->Colors()[0], "112233");
        EXPECT_FALSE(form.sBitBtn5->isVisible());
        form.sEditHex->setText(QStringLiteral("ABCDEF"));
        QTest::mouseClick(form.sBitBtn3, Qt::LeftButton);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(dialog.Color, RGBColor(1, 2, 3));
    ASSERT_EQ(dialog.CustomColors.size(), 16u);
    EXPECT_EQ(dialog.CustomColors[0], "ABCDEF"); // kept although cancelled
    EXPECT_EQ(dialog.CustomColors[1], "FFFFFF");

    dialog.Options |= TZelColorDialog::cdShowHelp;
    // A double click on a palette cell both picks its colour and confirms. OnShow and OnClose run
    // once for each Execute, confirmed or not.
    const bool confirmed = ExecuteWith(dialog, [](TFormZelColorDialog &form) {
        EXPECT_TRUE(form.sBitBtn5->isVisible());
        QTest::mouseDClick(form.MainPal, Qt::LeftButton, {}, form.MainPal->CellCentre(12));
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(dialog.Color, ColorFromString("FFFF00"));
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(closes, 2);
}

} // namespace
