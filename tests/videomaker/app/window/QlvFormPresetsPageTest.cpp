// The presets page in the video maker's window, driven with the mouse: the group under the
// resting mouse opens, the cell under the mouse is the selected one, a press never moves it and
// the release chooses, the wheel moves one row, the selected and the last chosen cells have their
// colours and frame; the TV names are whole, the phone presets are named, found by what the user
// types into the search field and chosen from the results; without
// formats the page is not made at all.

#include "QlvFormFixture.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class QlvFormPresetsPageTest : public QlvFormFixture {
protected:
    void Start() {
        TConvertJob show;
        form->SetShow("Show", show, 2);
        form->resize(800, 600);
        form->show();
        form->ApplyMode(TQlvMode::Choice);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    QPoint CellCentre(int Row, int Column) const {
        QTableWidget *grid = form->FramePresets->DevicesList;
        return grid->visualRect(grid->model()->index(Row, Column)).center();
    }
    void Wheel(QPoint At, int Delta) {
        QWidget *viewport = form->FramePresets->DevicesList->viewport();
        QWheelEvent wheel(At, viewport->mapToGlobal(At), {}, {0, Delta}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    // Typed key by key; Qt Test's own typing knows no Cyrillic keys.
    static void Type(QWidget *Field, const QString &Text) {
        for (const QChar c : Text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Field, &release);
        }
    }
    static bool Near(QColor A, QColor B, int Tolerance) {
        return std::abs(A.red() - B.red()) <= Tolerance &&
               std::abs(A.green() - B.green()) <= Tolerance &&
               std::abs(A.blue() - B.blue()) <= Tolerance;
    }
};

TEST_F(QlvFormPresetsPageTest, HoverSelectsGroupAndCellAndOnlyTheReleaseChooses) {
    Start();
    form->DevicesCommand();
    ASSERT_EQ(form->Page(), TQlvPage::PagePresets);
    TFramePagePresets &page = *form->FramePresets;
    QApplication::processEvents();
    ASSERT_EQ(page.SelectGroupIndex, 4);

    // Resting on a group shows it when the timer runs out; moving on to the grid brings the
    // list back to the group shown.
    QListWidget *groups = page.GroupsList;
    // The pointer moves through the display server: its events come when they come.
    QTest::mouseMove(groups->viewport(), groups->visualItemRect(groups->item(2)).center());
    QTRY_COMPARE(groups->currentRow(), 2);
    EXPECT_TRUE(page.UpdateDevicesTimer.isActive());
    EXPECT_EQ(page.SelectGroupIndex, 4);
    QTest::mouseMove(page.DevicesList->viewport(), CellCentre(0, 1));
    QTRY_COMPARE(groups->currentRow(), 4);
    EXPECT_FALSE(page.UpdateDevicesTimer.isActive());
    QTest::mouseMove(groups->viewport(), {20, groups->viewport()->height() - 5}); // below: the last
    QTRY_COMPARE(groups->currentRow(), groups->count() - 1);
    QTest::mouseMove(groups->viewport(), groups->visualItemRect(groups->item(1)).center());
    QTRY_COMPARE_WITH_TIMEOUT(page.SelectGroupIndex, 1, 3000); // the smartphones
    const TGroupDevices *phones = page.Database().GetGroup(1, 1);

    // The cell under the mouse is selected; a press elsewhere moves nothing, the release there
    // chooses that device.
    QWidget *grid = page.DevicesList->viewport();
    QTest::mouseMove(grid, CellCentre(0, 1));
    QTRY_COMPARE(page.DevicesList->currentColumn(), 1);
    EXPECT_EQ(page.DevicesList->currentRow(), 0);
    const std::string before = page.LastDevice;
    QTest::mousePress(grid, Qt::LeftButton, {}, CellCentre(0, 2));
    EXPECT_EQ(page.DevicesList->currentColumn(), 1);
    EXPECT_EQ(page.LastDevice, before);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, CellCentre(0, 2));
    EXPECT_EQ(page.LastDevice, phones->GetDevice(2)->FullName);
    EXPECT_EQ(page.CategoryPresets(1)->FullName, phones->GetDevice(2)->FullName);

    // The hovered cell in its gradient; the chosen one tinted and framed.
    QTest::mouseMove(grid, CellCentre(0, 0));
    QTRY_COMPARE(page.DevicesList->currentColumn(), 0);
    const QImage shown = grid->grab().toImage();
    const QRect hovered = page.DevicesList->visualRect(page.DevicesList->model()->index(0, 0));
    const QRect chosen = page.DevicesList->visualRect(page.DevicesList->model()->index(0, 2));
    const qreal ratio = shown.devicePixelRatio();
    auto at = [&](int x, int y) { return shown.pixelColor(int(x * ratio), int(y * ratio)); };
    EXPECT_TRUE(Near(at(hovered.center().x(), hovered.top() + 2), {154, 234, 253}, 12));
    EXPECT_TRUE(Near(at(hovered.center().x(), hovered.bottom() - 2), {72, 157, 242}, 12));
    EXPECT_TRUE(Near(at(chosen.center().x(), chosen.top() + 2), {214, 255, 255}, 12));
    EXPECT_TRUE(Near(at(chosen.center().x(), chosen.top()), {202, 101, 0}, 12));
    EXPECT_TRUE(Near(at(chosen.left(), chosen.center().y()), {202, 101, 0}, 12));
    // The shown group in the same gradient; the blocks of the list end in a taller item.
    const QImage listImage = groups->viewport()->grab().toImage();
    const QRect shownGroup = groups->visualItemRect(groups->item(page.SelectGroupIndex));
    EXPECT_TRUE(Near(listImage.pixelColor(int(shownGroup.center().x() * ratio),
                                          int((shownGroup.top() + 1) * ratio)),
                     {154, 234, 253}, 12));
    EXPECT_EQ(groups->visualItemRect(groups->item(0)).height(), 29);
    EXPECT_EQ(groups->visualItemRect(groups->item(1)).height(), 25);
    EXPECT_EQ(groups->visualItemRect(groups->item(3)).height(), 29);
    QDir().mkpath("gallery");
    EXPECT_TRUE(form->grab().save("gallery/videomaker-gallery-presets-hovered-cell.png"));

    // The wheel moves one row, never past the last row once it is in view; the cell under the
    // mouse follows.
    page.SelectGroup(1); // four devices: two rows
    for (int row = 0; row < page.DevicesList->rowCount(); ++row)
        page.DevicesList->setRowHeight(row, 300); // taller than the grid
    QApplication::processEvents();
    const QPoint mouse = CellCentre(0, 0);
    QTest::mouseMove(grid, mouse);
    QTRY_COMPARE(page.DevicesList->currentRow(), 0);
    struct Turn {
        int Delta, TopRow;
    } turns[] = {{-120, 1}, {-120, 1}, {120, 0}, {120, 0}};
    for (const Turn &t : turns) {
        SCOPED_TRACE(t.Delta);
        Wheel(mouse, t.Delta);
        EXPECT_EQ(page.DevicesList->verticalScrollBar()->value(), t.TopRow);
        QTRY_COMPARE(page.DevicesList->currentRow(), t.TopRow); // the row now under the mouse
    }
}

TEST_F(QlvFormPresetsPageTest, TvNamesWholeAndPhonesNamedAndFound) {
    Start();
    form->TvCommand();
    ASSERT_EQ(form->Page(), TQlvPage::PagePresets);
    TFramePagePresets &page = *form->FramePresets;
    QApplication::processEvents();
    // Without the group list the grid takes the panel's width.
    EXPECT_LT(page.DevicesList->geometry().left(), 30);
    const QFontMetrics metrics([&] {
        QFont f = page.DevicesList->font();
        f.setPixelSize(13);
        return f;
    }());
    const int lines = int(metrics.height() * 2.5);
    const TGroupDevices *tv = page.Database().GetGroup(1, 3);
    for (int i = 0; i < tv->CountDevices(); ++i) {
        SCOPED_TRACE(tv->GetDevice(i)->FullName);
        const QRect cell =
            page.DevicesList->visualRect(page.DevicesList->model()->index(i / 3, i % 3));
        const QString name = QString::fromStdString(tv->GetDevice(i)->FullName);
        const QRect needed = metrics.boundingRect(QRect(0, 0, cell.width() - 4, 1000),
                                                  Qt::AlignHCenter | Qt::TextWordWrap, name);
        EXPECT_LE(needed.height(), lines - 2);
        EXPECT_LE(needed.width(), cell.width() - 4);
    }

    QDir().mkpath("gallery");
    EXPECT_TRUE(form->grab().save("gallery/videomaker-gallery-tv-presets.png"));
    QTest::mouseClick(form->NextButton, Qt::LeftButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save("gallery/videomaker-gallery-tv-quality.png"));

    // Back to the choice, then the devices: the TV page hid the groups and the search field, the
    // devices page shows them again and the user types into it.
    QTest::mouseClick(form->BackButton, Qt::LeftButton);
    QTest::mouseClick(form->BackButton, Qt::LeftButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageMain);
    QTest::mouseClick(form->DevicesButton, Qt::LeftButton);
    ASSERT_EQ(form->Page(), TQlvPage::PagePresets);
    ASSERT_TRUE(page.FindEdit->isVisible());
    EXPECT_TRUE(page.GroupsList->isVisible());
    EXPECT_EQ(page.FindEdit->placeholderText(), QStringLiteral("Введите модель телефона..."));
    struct Search {
        const char *Text;
        int Found;
        const char *Shown; // in every name found
    } searches[] = {{"смартфон", 3, "Смартфон"},
                    {"480x320", 1, "Смартфон"},
                    {"Full HD экран", 1, "Смартфон"}, // a short name
                    {"тв sd", 1, "Телевизор SD"},
                    {"телефон", 1, "Кнопочный"}};
    for (const Search &s : searches) {
        SCOPED_TRACE(s.Text);
        page.FindEdit->clear();
        Type(page.FindEdit, QString::fromUtf8(s.Text));
        ASSERT_EQ(page.SelectGroupIndex, 0);
        EXPECT_EQ(page.GroupsList->currentRow(), 0);
        EXPECT_EQ(page.Database().GroupForFind->CountDevices(), s.Found);
        for (int i = 0; i < s.Found; ++i) {
            const QTableWidgetItem *item = page.DevicesList->item(i / 3, i % 3);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->text().contains(QString::fromUtf8(s.Shown)))
                << item->text().toStdString();
        }
    }
    // A found device is chosen like any other, under its own group.
    page.FindEdit->clear();
    Type(page.FindEdit, QStringLiteral("Full HD экран"));
    QTest::mouseMove(page.DevicesList->viewport(), CellCentre(0, 0));
    QTRY_COMPARE(page.DevicesList->currentRow(), 0);
    QTest::mouseClick(page.DevicesList->viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_EQ(page.LastDevice, "Смартфон с экраном Full HD (1920x1080)");
    EXPECT_EQ(page.LastGroup, "Смартфоны");
    QTest::mouseClick(form->NextButton, Qt::LeftButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    EXPECT_EQ(form->GetPresetsVideoParams().OO.FrameSize, "1920x1080");
}

// Opening a list of the quality page's settings and taking the entry it shows changes nothing:
// the bitrate and the file size stay as they were, for each HD size.
TEST_F(QlvFormPresetsPageTest, TakingTheShownFrameRateAgainKeepsTheBitrate) {
    Start();
    QTest::mouseClick(form->HdButton, Qt::LeftButton);
    ASSERT_EQ(form->Page(), TQlvPage::PageQuality);
    TFrameQuality &page = *form->FrameQuality;
    if (!page.PanelOtherParams->isVisible())
        QTest::mouseClick(page.ButtonSettings, Qt::LeftButton);
    for (int size : {0, 1}) {
        SCOPED_TRACE(size);
        QTest::mouseClick(page.ButtonCodec[size], Qt::LeftButton);
        const QString bitrate = page.EditBitrate->text(), fileSize = page.EditFileSize->text();
        for (QComboBox *list : {page.ComboBoxFPS, page.ComboBoxSamples, page.ComboBoxBitrates}) {
            ASSERT_TRUE(list->isVisible());
            list->showPopup();
            QTest::keyClick(list->view(), Qt::Key_Return);
            EXPECT_EQ(page.EditBitrate->text(), bitrate);
            EXPECT_EQ(page.EditFileSize->text(), fileSize);
        }
    }
}

TEST_F(QlvFormPresetsPageTest, WithoutFormatsThePageIsNotMade) {
    std::filesystem::create_directories(path("no-presets"));
    form->PresetsFolder = path("no-presets") + "/";
    Start();
    for (const char *command : {"ActionOtherFormats", "ActionDevices", "ActionTv"}) {
        form->Commands.Require(command).trigger();
        EXPECT_EQ(form->Page(), TQlvPage::PageMain);
        EXPECT_EQ(form->FramePresets, nullptr);
    }
}

} // namespace
