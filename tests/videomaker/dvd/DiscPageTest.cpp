// The disc page and the recorder check: which commands lead where, the notices for recorders
// and discs that cannot be written, and the write speeds offered.
#include "DvdFixture.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/dvd/DvdDrives.h"
#include "videomaker/dvd/FrameDvdDisc.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <map>

namespace {

// Recorders without hardware: their states are set by the test.
class FakeDrives : public TDvdDrives {
public:
    bool Initialize() override { return Reachable; }
    std::vector<platform::burner::Drive> List() override { return Drives; }
    platform::burner::MediaState Inspect(const std::string &Device) override {
        ++Inspections;
        // A device without an entry gets a value-initialised state added to the map instead of an
        // error. That is the case for /dev/sr1, for which SetUp stores nothing.
        return States[Device];
    }
    bool Reachable = true;
    std::vector<platform::burner::Drive> Drives;
    std::map<std::string, platform::burner::MediaState> States;
    // Counts the calls of Inspect, so that a test can prove that listing the recorders asks none
    // of them for its disc.
    int Inspections = 0;
};

// The state of a drive with a blank disc that can be written. Tests that need a refusal start from
// it and switch off a single flag, so that flag alone causes the notice. An empty list stands for
// a drive that names no speeds.
platform::burner::MediaState WritableDvd(std::vector<int> speeds) {
    platform::burner::MediaState state;
    state.DriveOk = state.CanWriteDvd = state.Present = state.Blank = true;
    state.Writable = state.IsDvd = true;
    state.MediaType = "DVD+R";
    state.WriteSpeedsKBs = std::move(speeds);
    return state;
}

class DiscPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDrives.Drives = {{"/dev/sr0", "HL-DT-ST DVDRAM"}, {"/dev/sr1", "Other"}};
        // The speeds run from fastest to slowest and are multiples of 1385, the 1X speed: 11080 /
        // 1385 = 8, then 6, 4 and 2. The second recorder is there to be listed and is given no
        // state.
        mDrives.States["/dev/sr0"] = WritableDvd({11080, 8310, 5540, 2770});
        mParams.resize(400, 200);
    }
    QStringList SpeedEntries() const {
        QStringList entries;
        for (int i = 0; i < mRecorder->SpeedDvdBox->count(); ++i)
            entries << mRecorder->SpeedDvdBox->itemText(i);
        return entries;
    }

    // The comma operator runs the application setup and then yields true, which gives a member
    // initialiser something to store. Members are built in order of declaration and before SetUp
    // runs, so this one must stay above the QWidget members, which cannot exist without a
    // QApplication.
    bool mApp = (WidgetTestApp(Platform::XServer), true); // before the widgets below
    FakeDrives mDrives;
    TTestDvdHost mHost;
    TActionsDVD mDvd{mHost};
    QWidget mParams; // the window's parameters page
    // Owned by mParams through Qt's parent link, so nothing here deletes it. Members die in
    // reverse order: mPage, which refers to the recorder, goes first, then mParams takes the
    // recorder with it while mDvd and mDrives still exist. Moving mParams above them would break
    // that.
    TFrameDvdRecorder *mRecorder = new TFrameDvdRecorder(mDvd, mDrives, &mParams);
    TFrameDvdDisc mPage{mDvd, *mRecorder};
};

} // namespace

// The factor is the speed divided by 1385 with one decimal, as in 5540 / 1385 = 4.0. The locale is
// passed in, so the expected separators do not depend on the machine.
TEST(DvdSpeeds, EntriesStepDownFromTheFastestSpeed) {
    const QLocale english(QLocale::English);
    EXPECT_EQ(DvdSpeedEntries({11080, 8310, 5540, 2770}, english),
              (std::vector<std::string>{"8.0X (11,080 Kb/sec.)", "6.0X (8,310 Kb/sec.)",
                                        "4.0X (5,540 Kb/sec.)", "2.0X (2,770 Kb/sec.)"}));
    EXPECT_EQ(DvdSpeedEntries({11080}, english), std::vector<std::string>{"8.0X (11,080 Kb/sec.)"})
        << "a drive that takes only its fastest speed is offered it once";
    EXPECT_TRUE(DvdSpeedEntries({}, english).empty());
    EXPECT_TRUE(DvdSpeedEntries({1385}, english).empty()) << "1X and below are not offered";

    // The separators come from QLocale itself, because the Russian group separator is a kind of
    // space that is hard to tell apart in source text.
    const QLocale russian(QLocale::Russian);
    const std::string expected =
        ("8" + russian.decimalPoint() + "0X (11" + russian.groupSeparator() + "080 Kb/sec.)")
            .toStdString();
    EXPECT_EQ(DvdSpeedEntries({11080}, russian).front(), expected);
}

// Reads back what DvdSpeedEntries writes, with either decimal sign and either group separator.
// Factor and bracket agree in the valid cases (2.4 x 1385 = 3324). Text with no number before the
// X gives 0 even if its bracket holds one, and 0 is also what "Max" means.
TEST(DvdSpeeds, EntryTextGivesItsSpeed) {
    const struct {
        const char *text;
        int speed;
    } cases[] = {
        {"8.0X (11,080 Kb/sec.)", 11080},
        {"8,0X (11 080 Kb/sec.)", 11080},
        {"2.4X (3,324 Kb/sec.)", 3324},
        {"Max", 0},
        {"", 0},
        {"X (1 Kb/sec.)", 0},
        {"fastX", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DvdSpeedFromText(c.text), c.speed) << c.text;
}

// A wish between two speeds goes down, so 10380 becomes 5540. A wish below the slowest speed is
// raised to it, so 2000 becomes 2770, and a drive without a list gives 0.
TEST(DvdSpeeds, DriveTakesTheFastestSpeedNotAboveTheWish) {
    const std::vector<int> speeds{11080, 5540, 2770};
    const struct {
        int wanted, accepted;
    } cases[] = {{20000, 11080}, {11080, 11080}, {10380, 5540}, {2000, 2770}};
    for (const auto &c : cases)
        EXPECT_EQ(AcceptedWriteSpeed(speeds, c.wanted), c.accepted) << c.wanted;
    EXPECT_EQ(AcceptedWriteSpeed({}, 5000), 0);
}

TEST_F(DiscPageTest, BurningIsOfferedOnlyWithARecorder) {
    mPage.SetupPage();
    EXPECT_TRUE(mPage.ButtonBurn->isEnabled());
    EXPECT_EQ(mRecorder->DeviceDvdBox->count(), 2);
    EXPECT_EQ(mRecorder->DeviceDvdBox->itemText(0), "HL-DT-ST DVDRAM");
    EXPECT_EQ(mDrives.Inspections, 0) << "filling the box checks nothing";

    mDrives.Drives.clear();
    mPage.SetupPage();
    EXPECT_FALSE(mPage.ButtonBurn->isEnabled());
    // Called directly because click() does nothing on a disabled button, and the notice would then
    // go untested.
    mPage.BurnClick();
    EXPECT_EQ(mHost.Messages, std::vector<std::string>{
                                  "На Вашем компьютере не найдено устройств для записи на DVD"});

    // The host collects messages, and the comparison below is with the whole list, so the earlier
    // notice has to go first. A recorder module that fails to start has a notice different from
    // the one for an empty list.
    mHost.Messages.clear();
    mDrives.Reachable = false;
    mPage.SetupPage();
    mPage.BurnClick();
    EXPECT_EQ(mHost.Messages,
              std::vector<std::string>{"Не удалось инициализировать модуль записи на DVD"});
    EXPECT_TRUE(mHost.Pages.empty()) << "the parameters page is not shown without a recorder";
}

TEST_F(DiscPageTest, FolderAndImageCommandsHideTheRecorder) {
    const struct {
        QPushButton *TFrameDvdDisc::*button;
        TDvdType type;
    } cases[] = {{&TFrameDvdDisc::ButtonFolders, dtFolders}, {&TFrameDvdDisc::ButtonIso, dtISO}};
    for (const auto &c : cases) {
        mHost.Pages.clear();
        // Shown first, so that the hidden state checked below can come only from the command.
        // isHidden reads the widget's own flag and therefore works although mParams is never shown
        // here.
        mRecorder->show();
        (mPage.*c.button)->click();
        EXPECT_EQ(mDvd.DvdType, c.type);
        EXPECT_TRUE(mRecorder->isHidden());
        EXPECT_EQ(mHost.Pages, std::vector<TDvdPage>{TDvdPage::Params});
    }
}

TEST_F(DiscPageTest, BurnCommandChecksTheRecorderAndListsItsSpeeds) {
    // The box's entries are formatted in the default locale, so it is set to English for the
    // click. It is put back before the checks, as later tests in the same process would otherwise
    // inherit it.
    QLocale::setDefault(QLocale(QLocale::English));
    mPage.SetupPage();
    mPage.ButtonBurn->click();
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(mDvd.DvdType, dtDisc);
    EXPECT_EQ(mHost.Pages, std::vector<TDvdPage>{TDvdPage::Params});
    EXPECT_FALSE(mRecorder->isHidden());
    EXPECT_EQ(SpeedEntries().size(), 4);
    EXPECT_EQ(SpeedEntries().front(), "8.0X (11,080 Kb/sec.)");
    EXPECT_TRUE(mHost.NextEnabled);
    EXPECT_TRUE(mRecorder->SpeedDvdBox->isEnabled());
    EXPECT_TRUE(mRecorder->LabelNotice->isHidden());
    EXPECT_EQ(mDvd.Device, "/dev/sr0");
    EXPECT_EQ(mDvd.SpeedKBs, 11080);
    // Choosing an entry reaches the job at once, with no further command: index 2 is the third
    // speed, 4.0X or 5540.
    mRecorder->SpeedDvdBox->setCurrentIndex(2);
    EXPECT_EQ(mDvd.SpeedKBs, 5540);
}

// A drive that cannot write DVDs gets its notice and is left alone, while an unsuitable disc also
// starts the recheck timer, since the user can change the disc.
TEST_F(DiscPageTest, RecordersAndDiscsThatCannotBeWrittenShowANotice) {
    platform::burner::MediaState silent;
    platform::burner::MediaState readOnly = WritableDvd({});
    readOnly.CanWriteDvd = false;
    platform::burner::MediaState pressed = WritableDvd({11080});
    pressed.Writable = false;
    platform::burner::MediaState cd = WritableDvd({11080});
    cd.IsDvd = false;
    const struct {
        const char *name;
        platform::burner::MediaState state;
        const char *notice;
        bool recheck;
    } cases[] = {
        {"no answer", silent, "Устройство не поддерживает запись DVD", false},
        {"reader only", readOnly, "Устройство не поддерживает запись DVD", false},
        {"written disc", pressed, "Запись на данный диск невозможна", true},
        {"not a DVD", cd, "Запись на данный диск невозможна", true},
    };
    mPage.SetupPage();
    for (const auto &c : cases) {
        // Undoes what the previous case left. A timer still running from "written disc" would make
        // "not a DVD" pass without starting it, and Next must be on so that its being off is the
        // work of this case.
        mRecorder->DvdUpdateTimer.stop();
        mHost.NextEnabled = true;
        mDrives.States["/dev/sr0"] = c.state;
        mRecorder->DeviceDvdBoxChange(TDvdCheckSender::Command);
        EXPECT_FALSE(mHost.NextEnabled) << c.name;
        EXPECT_FALSE(mRecorder->SpeedDvdBox->isEnabled()) << c.name;
        EXPECT_FALSE(mRecorder->LabelNotice->isHidden()) << c.name;
        EXPECT_EQ(mRecorder->LabelNotice->text(), c.notice) << c.name;
        EXPECT_EQ(mRecorder->DvdUpdateTimer.isActive(), c.recheck) << c.name;
    }
}

TEST_F(DiscPageTest, InsertedDiscIsFoundByTheRecheck) {
    mParams.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mParams));
    mPage.SetupPage();
    platform::burner::MediaState pressed = WritableDvd({11080});
    pressed.Writable = false;
    mDrives.States["/dev/sr0"] = pressed;
    mPage.ButtonBurn->click();
    ASSERT_TRUE(mRecorder->DvdUpdateTimer.isActive());
    // Stands for the user putting in a blank disc. No method is called after this: the wait below
    // runs the event loop, and the timer's own check has to find the new state within ten seconds.
    mDrives.States["/dev/sr0"] = WritableDvd({11080});
    EXPECT_TRUE(QTest::qWaitFor([&] { return mHost.NextEnabled; }, 10000));
    EXPECT_TRUE(mRecorder->LabelNotice->isHidden());
    EXPECT_EQ(SpeedEntries().size(), 1);
}

// A check sent by Next judges the disc but does not refill the speed box, so the user's choice is
// not lost. The new state offers just 2770, yet the four entries from the Burn command remain.
TEST_F(DiscPageTest, CheckBeforeConvertingLooksAtTheDiscOnly) {
    mPage.SetupPage();
    mPage.ButtonBurn->click();
    const QStringList speeds = SpeedEntries();
    mDrives.States["/dev/sr0"] = WritableDvd({2770});
    mRecorder->DeviceDvdBoxChange(TDvdCheckSender::Next);
    EXPECT_EQ(SpeedEntries(), speeds);
    EXPECT_TRUE(mRecorder->SpeedDvdBox->isEnabled());

    // Changes the stored state in place. The disabled speed box is how this check reports a
    // refusal.
    mDrives.States["/dev/sr0"].Writable = false;
    mRecorder->DeviceDvdBoxChange(TDvdCheckSender::Next);
    EXPECT_FALSE(mRecorder->SpeedDvdBox->isEnabled()) << "the window then does not convert";
}

// A nameless device is shown by its path. With no speeds reported the box holds the single entry
// "Max", which reads as speed 0, and Next is still allowed.
TEST_F(DiscPageTest, DriveWithoutSpeedListWritesAtItsBest) {
    mDrives.Drives = {{"stdio:/tmp/image.iso", ""}};
    platform::burner::MediaState file = WritableDvd({});
    file.MediaType = "stdio file";
    mDrives.States["stdio:/tmp/image.iso"] = file;
    mPage.SetupPage();
    mPage.ButtonBurn->click();
    EXPECT_EQ(mRecorder->DeviceDvdBox->itemText(0), "stdio:/tmp/image.iso");
    EXPECT_EQ(SpeedEntries(), QStringList{"Max"});
    EXPECT_EQ(mDvd.SpeedKBs, 0);
    EXPECT_TRUE(mHost.NextEnabled);
}
