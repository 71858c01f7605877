// The presets page over the shipped database, driven as a user would.
#include "core/ZelUtils.h"
#include "tests/support/FakeVideoMakerHost.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/pages/FramePagePresets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class PresetsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        // The process number keeps test runs at the same time out of each other's folders. The
        // folder is also emptied first, in case an earlier process with the same number left files
        // there.
        mAppData = fs::temp_directory_path() / ("kalvaris-page-" + std::to_string(::getpid()));
        fs::remove_all(mAppData);
        fs::create_directories(mAppData);
    }
    void TearDown() override { fs::remove_all(mAppData); }
    // Every call loads the same shipped presets and the same user folder. A second page in one
    // test therefore starts from what the first one saved.
    std::unique_ptr<TFramePagePresets> Page() {
        auto page = std::make_unique<TFramePagePresets>(mHost);
        page->LoadDataBase(GetProgramDataFolder() + "Presets/", mAppData.string() + "/");
        page->resize(900, 600);
        return page;
    }
    TFakeVideoMakerHost mHost;
    fs::path mAppData;
};

} // namespace

TEST_F(PresetsPageTest, CategoriesOpenTheirFirstRealGroups) {
    auto page = Page();
    page->show();
    page->SelectCategory(1);
    // Group 0 is the search results, so opening a category selects a later one: group 3 for
    // category 1 and group 1 for category 2.
    EXPECT_EQ(page->SelectGroupIndex, 3);
    EXPECT_TRUE(page->IsTvGroup());
    EXPECT_EQ(page->GroupsList->item(0)->text(), "Результаты поиска");
    page->SelectCategory(2);
    EXPECT_EQ(page->SelectGroupIndex, 1);
    page->SelectCategory(0);
    const int devices = page->Database().GetGroup(0, 3)->CountDevices();
    // Three devices to a row, rounded up: 4 devices give (4 + 2) / 3 = 2 rows, 3 give 1.
    EXPECT_EQ(page->DevicesList->rowCount(), (devices + 2) / 3);
    EXPECT_EQ(page->GetAVIPresets()->FullName, "AVI");
    const TDevicePresets *hd = page->GetHDPresets();
    ASSERT_EQ(hd->CountPresets(), 2);
    EXPECT_EQ(hd->GetPreset(1)->OO.FrameSize, "1920x1080");
    EXPECT_EQ(hd->GetDefaultPreset(), 0);
    QApplication::processEvents();
    page->grab().save(QString::fromStdString(GetProgramFolder() + "presets-page-gallery.png"));
}

TEST_F(PresetsPageTest, SearchClickAndDoubleClick) {
    auto page = Page();
    page->show();
    page->SelectCategory(1);
    QTest::keyClicks(page->FindEdit, "   ");
    EXPECT_EQ(page->SelectGroupIndex, 3); // blanks change nothing
    page->FindEdit->clear();
    page->FindEdit->setText("ТЕЛЕВИЗОР");
    // Searching moves the selection to group 0, whose devices are those found. The blanks typed
    // before did not count as a search.
    EXPECT_EQ(page->SelectGroupIndex, 0);
    EXPECT_EQ(page->Database().GroupForFind->CountDevices(), 4);
    page->FindEdit->setText("nothing like it");
    EXPECT_TRUE(page->LabelNoPresets->isVisibleTo(page.get()));
    EXPECT_EQ(page->LabelNoPresets->text(), "(Не найдено)");

    page->SelectGroup(3);
    QTableWidget *grid = page->DevicesList;
    // Cells are filled row by row, so row 0, column 1 is device 1. The empty cell used further
    // down, row 1, column 2, would be device 5, past the last one, device 3.
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(page->CategoryPresets(1)->FullName,
              page->Database().GetGroup(1, 3)->GetDevice(1)->FullName);
    // One click already chooses the device and adds it to the recent ones. Only the double click
    // goes on and confirms.
    EXPECT_EQ(page->Database().GroupRecent->CountDevices(), 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(mHost.Confirmed, 1);
    const QRect empty = grid->visualRect(grid->model()->index(1, 2)); // 4 devices: an empty cell
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, empty.center());
    EXPECT_EQ(mHost.Confirmed, 1);
    // The choice is on disk at once, and a new page starts from it.
    EXPECT_TRUE(fs::exists(page->DatabaseFolder + "LastQlv/LastDevice.dat"));
    // Copied into a string because the page that owns the presets is destroyed on the next line.
    const std::string chosen = page->CategoryPresets(1)->FullName;
    page.reset();
    auto again = Page();
    EXPECT_EQ(again->CategoryPresets(1)->FullName, chosen);
    again->SelectCategory(1);
    again->SelectLastPresets();
    EXPECT_EQ(again->LastDevice, chosen);
}
