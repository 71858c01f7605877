// The wizard's owner-drawn rows, read back as pixels: the selected row's gradient for a white and
// for a dark list, the taller separated category rows, and the play or stop mark of a track.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <cstdlib>

#include "editor/templates/WizardRows.h"
#include "tests/support/WidgetTestApp.h"

namespace {

// Compares the three colour channels one by one and ignores alpha. The tolerance is inclusive:
// with the default 14, reds of 200 and 214 still match, while 200 and 215 do not.
bool near(QColor a, QColor b, int tolerance = 14) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A list of categories drawn by the wizard's rows, in a list of the given colour.
void fillCategories(QListWidget &List, QColor Base) {
    // The base colour has to be the one the caller later gives to WizardSelectionColours, or the
    // expected gradient belongs to another list.
    QPalette palette = List.palette();
    palette.setColor(QPalette::Base, Base);
    List.setPalette(palette);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    List.setItemDelegate(new TWizardCategoryRows(&List));
    for (const char *row : {"Все", "Универсальные", "Свадьба", "User"}) {
        auto *item = new QListWidgetItem(QString::fromUtf8(row));
        // Caption and role start out equal. The row height test later changes the role alone.
        item->setData(Qt::UserRole, QString::fromUtf8(row));
        List.addItem(item);
    }
    List.resize(200, 160);
}

TEST(WizardRows, ASelectedCategoryRowIsFilledWithTheGradientOfItsList) {
    WidgetTestApp();
    for (QColor base : {QColor(Qt::white), QColor(40, 40, 40)}) {
        QListWidget list;
        fillCategories(list, base);
        list.setCurrentRow(2);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        const QImage shot = list.viewport()->grab().toImage();
        const QRect row = list.visualItemRect(list.item(2));
        const auto [top, bottom] = WizardSelectionColours(base);
        const int x = row.right() - 4; // right of the text
        EXPECT_TRUE(near(shot.pixelColor(x, row.top()), top)) << base.name().toStdString();
        EXPECT_TRUE(near(shot.pixelColor(x, row.bottom()), bottom)) << base.name().toStdString();
        const QRect other = list.visualItemRect(list.item(0));
        EXPECT_TRUE(near(shot.pixelColor(x, other.center().y()), base)) << "unselected rows";
    }
    EXPECT_EQ(WizardSelectionColours(Qt::white).first, QColor(0x9A, 0xEA, 0xFD));
    EXPECT_EQ(WizardSelectionColours(Qt::black).second, QColor(0xF5, 0xA0, 0x50));
}

TEST(WizardRows, TheSecondAndALastUserRowStandApart) {
    WidgetTestApp();
    QListWidget list;
    fillCategories(list, Qt::white);
    const int plain = TWizardCategoryRows::RowHeight,
              apart = plain + TWizardCategoryRows::SeparatedExtra;
    EXPECT_EQ(list.sizeHintForRow(0), plain);
    EXPECT_EQ(list.sizeHintForRow(1), apart);
    EXPECT_EQ(list.sizeHintForRow(2), plain);
    EXPECT_EQ(list.sizeHintForRow(3), apart);
    // The caption still reads "User", so the drop to the plain height shows that the delegate goes
    // by the role and compares it case-sensitively.
    list.item(3)->setData(Qt::UserRole, "user"); // exactly "User" only
    EXPECT_EQ(list.sizeHintForRow(3), plain);
}

TEST(WizardRows, ThePlayingTrackShowsTheStopMark) {
    WidgetTestApp();
    QListWidget list;
    int playing = 1;
    // The lambda holds playing by reference, so a new value takes effect at the next painting
    // without touching the rows.
    auto *rows = new TWizardMusicRows([&playing](int Row) { return Row == playing; }, &list);
    list.setItemDelegate(rows);
    for (int i = 0; i < 2; ++i) {
        auto *item = new QListWidgetItem("tone.wav");
        item->setData(TWizardMusicRows::LengthRole, "0:00:05");
        list.addItem(item);
    }
    list.resize(400, 100);
    list.setSelectionMode(QAbstractItemView::NoSelection); // same background behind both marks
    // Cuts a 22 by 22 square out of a fresh picture of the list, 6 pixels in and 3 down from the
    // row's corner. Both rows have the same text and length, so only the mark can differ.
    const auto mark = [&list](int Row) {
        const QRect row = list.visualItemRect(list.item(Row));
        return list.viewport()->grab().toImage().copy(row.left() + 6, row.top() + 3, 22, 22);
    };
    EXPECT_NE(mark(0), mark(1)) << "play and stop marks differ";
    // No row has the number -1, so the callback now answers false for both.
    playing = -1;
    EXPECT_EQ(mark(0), mark(1)) << "both show the play mark";
}

} // namespace
