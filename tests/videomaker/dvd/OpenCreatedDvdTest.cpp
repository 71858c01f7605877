// The finish page's folder button: what it reads and what it opens for each kind of DVD.
#include "DvdFixture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"

#include <fstream>

namespace fs = std::filesystem;

// The table is passed in as text, so the lookup needs no drive. The mount table writes a space as
// octal \040, which has to be decoded before the path can be opened. An unlisted device and an
// empty name both give an empty string.
TEST(DvdMountPoint, FindsTheDrivesMountPointInTheTable) {
    const std::string table = "proc /proc proc rw 0 0\n"
                              "/dev/sda1 / ext4 rw 0 0\n"
                              "/dev/sr0 /media/u/DVD\\040Slide\\040Show udf ro 0 0\n";
    const struct {
        const char *device, *mountPoint;
    } cases[] = {
        {"/dev/sr0", "/media/u/DVD Slide Show"},
        {"/dev/sr1", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DvdMountPoint(c.device, table), c.mountPoint) << c.device;
}

class OpenCreatedDvdTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        ScratchFolderTest::SetUp();
        // A drive named through a link, as "/dev/cdrom" names "/dev/sr0".
        std::ofstream(path("sr0")) << "";
        // Device is set to this link while the table lists only "sr0", so the disc is found only
        // if the link is resolved before the lookup.
        fs::create_symlink(folder / "sr0", folder / "cdrom");
        fs::create_directories(folder / "disc");
        std::ofstream(path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n"
                                      << path("sr0") << " " << path("disc") << " udf ro 0 0\n";
        // Closing the tray fails quietly without its tool.
        mDvd = std::make_unique<TActionsDVD>(
            mHost, TDvdToolSettings{.Folder = path("no-tools"),
                                    .MountsFile = path("mounts"),
                                    .MountRetry = std::chrono::milliseconds(1)});
        mDvd->Device = path("cdrom");
    }
    TTestDvdHost mHost;
    std::unique_ptr<TActionsDVD> mDvd;
};

// A disc opens VIDEO_TS under its mount point, folders open DVDPath as written with its trailing
// slash, and an ISO opens the folder around the file: images/show.iso gives images.
TEST_F(OpenCreatedDvdTest, EachKindOpensWhatWasMade) {
    // Without this folder the disc case would end in the message that the next test expects.
    fs::create_directories(folder / "disc/VIDEO_TS");
    mDvd->DVDPath = path("out/DVD") + "/";
    mDvd->IsoFile = path("images/show.iso");
    const struct {
        TDvdType type;
        std::string caption, opened;
    } cases[] = {
        {dtDisc, "Открыть созданный DVD", path("disc/VIDEO_TS")},
        {dtFolders, "Открыть созданные DVD папки", path("out/DVD") + "/"},
        {dtISO, "Открыть папку с созданным ISO образом", path("images")},
    };
    for (const auto &c : cases) {
        // The host appends each opened path, so the list is emptied to compare one case at a time.
        mHost.Opened.clear();
        mDvd->DvdType = c.type;
        EXPECT_EQ(TActionsDVD::FinishButtonCaption(c.type), c.caption);
        mDvd->OpenCreatedDvd();
        EXPECT_EQ(mHost.Opened, std::vector<std::string>{c.opened}) << c.caption;
    }
    EXPECT_TRUE(mHost.Messages.empty());
}

// SetUp creates and mounts the disc folder but leaves it empty. MountRetry is 1 ms there, which
// keeps repeated looks at the disc short.
TEST_F(OpenCreatedDvdTest, DiscThatNeverShowsItsVideoIsReported) {
    mDvd->DvdType = dtDisc;
    mDvd->OpenCreatedDvd(); // mounted, but no VIDEO_TS on it
    EXPECT_TRUE(mHost.Opened.empty());
    EXPECT_EQ(mHost.Messages,
              std::vector<std::string>{"Не удалось открыть DVD, возможно диск был извлечен."});
}
