/*
 * Fills a font box from a fixed family list or from the installed fonts, then checks what it
 * lists, how it describes each item and what it paints. UpdateFonts sorts the families into sets,
 * ItemLook turns a family's sets into a name face and a sample text, and DrawItem paints that look
 * into an off-screen image whose pixels the helpers examine. The last two tests cover a separate
 * shape widget: the geometry of its figure, its greying when disabled and its press callback.
 */
#include "tests/support/WidgetTestApp.h"

#include "widgets/FontsBox.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class FontsBoxTest : public testing::Test {
protected:
    // Runs after the members are built, so each test starts with a box already filled from the
    // list below.
    void SetUp() override { box.UpdateFonts(families); }
    // Members are built in declaration order, and Qt aborts when a widget is created without an
    // application object. Declaring this member after the box would therefore stop the tests
    // before they begin.
    struct TApp {
        TApp() { WidgetTestApp(); }
    } app; // before the box
    // name, scalable, Western, symbol, Cyrillic
    const std::vector<TFontFamily> families = {
        {"Both Sans", true, true, false, true},      {"Dingbats X", true, false, true, false},
        {"Cyrillic Only", true, false, false, true}, {"Cyr Symbols", true, false, true, true},
        {"Bitmap Fixed", false, true, false, true},  {"Arial", true, true, false, false},
        {"Both Sans", true, true, false, true}, // listed twice by the system
    };
    TFontsBox box;
};

TEST_F(FontsBoxTest, ListsEveryFamilyAndSortsOutlineFontsBySet) {
    // The repeated family keeps a row of its own, so seven entries give seven rows, whereas the
    // sets below name it once.
    EXPECT_EQ(box.count(), 7);
    EXPECT_EQ(box.currentText(), QStringLiteral("Arial"));
    // Only scalable families enter the sets: Bitmap Fixed has the Western and Cyrillic flags yet
    // appears in none. A family with two flags, such as Cyr Symbols, appears in two sets.
    EXPECT_EQ(box.AnsiFonts(), (std::vector<std::string>{"Both Sans", "Arial"}));
    EXPECT_EQ(box.SymbolsFonts(), (std::vector<std::string>{"Dingbats X", "Cyr Symbols"}));
    EXPECT_EQ(box.RussiansFonts(),
              (std::vector<std::string>{"Both Sans", "Cyrillic Only", "Cyr Symbols"}));

    TFontsBox withoutArial;
    // The end iterator is exclusive, so these are the first four families. Arial is not among them
    // and no row becomes current.
    withoutArial.UpdateFonts({families.begin(), families.begin() + 4});
    EXPECT_EQ(withoutArial.currentIndex(), -1);
}

TEST_F(FontsBoxTest, SampleAndFaceFollowTheSets) {
    using L = TFontsBox::TItemLook;
    const QString ru = QStringLiteral("Русский"), abcd = QStringLiteral("Abcd");
    // A look is whether the name uses its own face, then the sample text. Both Sans is Western and
    // Cyrillic, giving {true, ru}; Cyrillic Only is not Western, and its sample goes away with the
    // flag.
    const struct {
        const char *name;
        bool showRussian;
        L look;
    } cases[] = {
        {"Both Sans", true, {true, ru}},       {"Dingbats X", true, {false, abcd}},
        {"Cyrillic Only", true, {false, ru}},  {"Cyrillic Only", false, {false, {}}},
        {"Cyr Symbols", false, {false, abcd}}, {"Bitmap Fixed", true, {false, {}}},
        {"Arial", true, {true, {}}},
    };
    for (const auto &c : cases) {
        // Set after the box was filled: ItemLook must follow the flag at once, without another
        // UpdateFonts.
        box.ShowRussiansCaption = c.showRussian;
        EXPECT_EQ(box.ItemLook(QString::fromUtf8(c.name)), c.look) << c.name << c.showRussian;
    }
}

// Counts the text pixels in the right half of an item drawn 300 pixels wide.
int SamplePixels(const TFontsBox &box, int index, bool selected, bool editPart) {
    // QImage leaves its pixels uninitialised here, so the count depends on DrawItem painting the
    // whole rectangle.
    QImage item(300, TFontsBox::ItemHeight, QImage::Format_RGB32);
    QPainter painter(&item);
    box.DrawItem(painter, item.rect(), index, selected, editPart);
    painter.end();
    // The top right corner stands for the background; the count holds only while no glyph reaches
    // it.
    const QColor back = item.pixelColor(299, 0);
    int pixels = 0;
    // Counts columns 200 to 299, so a name that ends before column 200 adds nothing.
    for (int y = 0; y < item.height(); ++y)
        for (int x = 200; x < 300; ++x)
            pixels += item.pixelColor(x, y) != back;
    return pixels;
}

TEST_F(FontsBoxTest, DrawsTheSampleOnTheRightExceptInTheEditPart) {
    box.SelectedColor = QColor(10, 20, 200);
    EXPECT_GT(SamplePixels(box, 0, false, false), 0);
    EXPECT_EQ(SamplePixels(box, 0, false, true), 0);
    EXPECT_EQ(SamplePixels(box, 5, false, false), 0); // Arial has no sample
    QImage item(300, TFontsBox::ItemHeight, QImage::Format_RGB32);
    QPainter painter(&item);
    box.DrawItem(painter, item.rect(), 0, true, false);
    EXPECT_EQ(item.pixelColor(299, 0), box.SelectedColor);
}

// Whether the edit part of Box draws item Index, 400 pixels wide, as its whole name alone in
// Face would be drawn.
bool DrawsTheWholeName(const TFontsBox &Box, int Index, const QFont &Face) {
    QImage item(400, TFontsBox::ItemHeight, QImage::Format_RGB32);
    // Copied for its size and format only; the fill below replaces its pixels.
    QImage plain = item;
    QPainter painter(&item);
    Box.DrawItem(painter, item.rect(), Index, false, true);
    painter.end();
    plain.fill(item.pixelColor(399, 0));
    QPainter reference(&plain);
    reference.setFont(Face);
    reference.setPen(Box.palette().color(QPalette::Text));
    // The 4 pixel left margin (4 + 396 = 400) has to match the one DrawItem uses, because the
    // images are compared pixel for pixel.
    reference.drawText(QRect(4, 0, 396, plain.height()),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Box.itemText(Index));
    reference.end();
    return item == plain;
}

// The system's symbol fonts show their names in the box's own font (their faces would draw
// Greek or pictures) and a sample in their face; a Latin font shows its name in its face.
TEST_F(FontsBoxTest, SymbolFontsOfTheSystemShowTheirNamesInTheBoxsFont) {
    TFontsBox system;
    system.UpdateFonts();
    const QString symbols[] = {QStringLiteral("Standard Symbols PS"), QStringLiteral("D050000L")};
    for (const QString &name : symbols) {
        SCOPED_TRACE(name.toStdString());
        const int index = system.findText(name);
        if (index < 0)
            continue; // not installed here
        EXPECT_EQ(system.ItemLook(name), (TFontsBox::TItemLook{false, QStringLiteral("Abcd")}));
        // The name as drawn equals the name drawn in the box's font.
        EXPECT_TRUE(DrawsTheWholeName(system, index, system.font()));
    }
    if (system.findText(QStringLiteral("DejaVu Sans")) >= 0) {
        EXPECT_TRUE(system.ItemLook(QStringLiteral("DejaVu Sans")).NameInOwnFace);
    }
}

// A name with room to spare is drawn whole, without an ellipsis, in every installed face.
TEST_F(FontsBoxTest, NamesWithRoomAreDrawnWhole) {
    TFontsBox system;
    system.UpdateFonts();
    // With no fonts the loop would not run and the test would pass without checking a name.
    ASSERT_GT(system.count(), 0);
    int elided = 0;
    std::string first;
    for (int index = 0; index < system.count(); ++index) {
        const QString name = system.itemText(index);
        QFont face = system.font();
        if (system.ItemLook(name).NameInOwnFace)
            face.setFamily(name);
        // The old value of the counter is zero just at the first failure, so one family is named
        // while all failures are counted.
        if (!DrawsTheWholeName(system, index, face) && elided++ == 0)
            first = name.toStdString();
    }
    EXPECT_EQ(elided, 0) << "first: " << first;
}

// The box is inset by half the pen, rounded down, and its size is the side less pen plus 1, with
// pen 0 treated as 1: 65 wide with pen 4 gives left 2, width 62. Square kinds use the shorter
// side, centred: a 40 by 65 circle with pen 3 gets side 38 and top 1 + 25 / 2 = 13.
TEST(WZShapeGeometry, FigureBoxFollowsPenAndKind) {
    const struct {
        TShapeType shape;
        int width, height, pen;
        QRect box;
    } cases[] = {
        {stRectangle, 65, 40, 1, {0, 0, 65, 40}}, {stRectangle, 65, 40, 0, {0, 0, 65, 40}},
        {stRectangle, 65, 40, 4, {2, 2, 62, 37}}, {stSquare, 65, 40, 1, {12, 0, 40, 40}},
        {stCircle, 40, 65, 3, {1, 13, 38, 38}},   {stRoundSquare, 30, 30, 2, {1, 1, 29, 29}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TWZShape::FigureRect(c.shape, c.width, c.height, c.pen), c.box) << c.shape;
}

TEST(WZShape, DisabledSwatchIsGreyAndPressReports) {
    WidgetTestApp();
    TWZShape shape;
    shape.resize(40, 30);
    shape.SetShape(stRoundRect);
    shape.SetBrush(QColor(250, 20, 20));
    EXPECT_EQ(shape.grab().toImage().pixelColor(20, 15), QColor(250, 20, 20));
    shape.setEnabled(false);
    const QColor grey = shape.grab().toImage().pixelColor(20, 15);
    EXPECT_EQ(grey.hsvSaturation(), 0) << grey.name().toStdString();
    int presses = 0;
    // Qt delivers no mouse events to a disabled widget, so it is enabled again before the click.
    shape.setEnabled(true);
    shape.OnMouseDown = [&presses](TWZShape *) { ++presses; };
    shape.show();
    QTest::mouseClick(&shape, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

} // namespace
