// What xorriso prints, read into drives and disc states; a pseudo-drive checked for real.
#include "platform/burner/Burner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::burner;

// Only lines describing a drive count; banners and rulers are passed over. The name joins the two
// quoted fields with a space, dropping the padding inside the quotes, and an empty first field
// leaves no leading space. A message that no drives were found gives an empty list.
TEST(BurnerParse, DeviceList) {
    const auto drives = parseDeviceList({
        "Beginning to scan for devices ...",
        "Full drive scan done",
        "-----------------------------------------------------------------------------",
        "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1 '",
        "1  -dev '/dev/sr1' rwrw-- :  '' 'BD-RE'",
        "-----------------------------------------------------------------------------",
    });
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].Device, "/dev/sr0");
    EXPECT_EQ(drives[0].Name, "HL-DT-ST DVDRAM GH24NSD1");
    EXPECT_EQ(drives[1].Name, "BD-RE");
    EXPECT_TRUE(parseDeviceList({"xorriso : SORRY : No drives found"}).empty());
}

TEST(BurnerParse, MediaStates) {
    const std::vector<std::string> dvdProfiles = {"Profile      : 0x001B (DVD+R)",
                                                  "Profile      : 0x0010 (DVD-ROM)"};
    // The three answers are independent. A blank CD-R is present but not writable, because it is
    // no DVD; a written DVD+RW still open for appending is writable. In the last row the disc is
    // writable while the drive is not able to write DVDs, since that answer comes from the
    // profiles alone.
    struct Case {
        const char *media, *status;
        std::vector<std::string> profiles;
        bool present, writable, canWrite;
    } cases[] = {
        {"DVD+R", "is blank", dvdProfiles, true, true, true},
        {"DVD-R sequential recording", "is written , is closed", dvdProfiles, true, false, true},
        {"DVD+RW", "is written , is appendable", dvdProfiles, true, true, true},
        {"CD-R", "is blank", dvdProfiles, true, false, true},
        {"is not recognizable", "is not present", dvdProfiles, false, false, true},
        {"DVD+R", "is blank", {"Profile      : 0x0010 (DVD-ROM)"}, true, true, false},
    };
    for (const Case &c : cases) {
        // The speeds come in with 11080 listed twice and must come out once each, as whole
        // kilobytes a second.
        const MediaState s = parseMediaState(
            {"Drive current: -outdev '/dev/sr0'", std::string("Media current: ") + c.media,
             std::string("Media status : ") + c.status},
            {"Write speed  :  11080k , 8.0xD", "Write speed  :   5540k , 4.0xD",
             "Write speed  :  11080k , 8.0xD"},
            c.profiles);
        EXPECT_TRUE(s.DriveOk);
        EXPECT_EQ(s.Present, c.present) << c.media;
        EXPECT_EQ(s.Writable, c.writable) << c.media << " " << c.status;
        EXPECT_EQ(s.CanWriteDvd, c.canWrite) << c.media;
        EXPECT_EQ(s.WriteSpeedsKBs, (std::vector<int>{11080, 5540}));
    }
}

TEST(BurnerParse, ProgressLines) {
    // Fractions are cut off, 45.17 to 45. For an update line the two sizes are divided, 3 of 4
    // giving 75, and the buffer's 50% must not be taken for progress. A total of 0 gives -1, as
    // does a line without progress, so nothing is divided by zero.
    const struct {
        const char *line;
        int percent;
    } cases[] = {
        {" 45.17% done, estimate finish Sat Dec 14", 45},
        {"xorriso : UPDATE :    3 of    4 MB written [buf  50%]", 75},
        {"Total translation table size: 0", -1},
        {"xorriso : UPDATE :    3 of    0 MB written", -1},
        // A garbled line with numbers beyond any int still reads as at most done.
        {" 99999999999999999999% done", 100},
        {"xorriso : UPDATE : 99999999999999999999 of 4 MB written", 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(progressPercent(c.line), c.percent) << c.line;
}

TEST(BurnerDrive, PseudoDriveIsABlankWritableDvd) {
    if (!fs::exists("/usr/bin/xorriso"))
        GTEST_SKIP() << "xorriso is not installed";
    // The process id keeps test runs going on at the same time from sharing a file. A leftover is
    // removed first, because a pseudo-drive with content would not be blank.
    const fs::path file =
        fs::temp_directory_path() / ("kalvaris-pseudo-" + std::to_string(::getpid()) + ".iso");
    fs::remove(file);
    // The stdio: prefix makes xorriso treat an ordinary path as a drive, so this needs no
    // hardware.
    const MediaState s = inspectDrive("stdio:" + file.string());
    EXPECT_TRUE(s.DriveOk) << s.Error;
    EXPECT_TRUE(s.CanWriteDvd);
    EXPECT_TRUE(s.Blank);
    EXPECT_TRUE(s.Writable);
    fs::remove(file);
    EXPECT_FALSE(inspectDrive("/dev/no-such-drive").DriveOk);
}

TEST(BurnerDrive, ImageOfAFolderWithoutVideoTsFails) {
    if (!fs::exists("/usr/bin/genisoimage"))
        GTEST_SKIP() << "genisoimage is not installed";
    const fs::path dir =
        fs::temp_directory_path() / ("kalvaris-noimage-" + std::to_string(::getpid()));
    fs::create_directories(dir / "content");
    const auto r = buildDvdVideoImage((dir / "content").string(), (dir / "x.iso").string(),
                                      "DVD Slide Show", {});
    EXPECT_FALSE(r.Ok());
    // A failed build must not leave a partial image under the final name, where it could be taken
    // for a finished one.
    EXPECT_FALSE(fs::exists(dir / "x.iso"));
    fs::remove_all(dir);
}

TEST(BurnerDrive, PseudoDriveHoldsExactlyTheImage) {
    if (!fs::exists("/usr/bin/xorriso"))
        GTEST_SKIP() << "xorriso is not installed";
    const fs::path dir =
        fs::temp_directory_path() / ("kalvaris-burn-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // xorriso writes a pseudo-drive in 64 KiB chunks: one size ends on a chunk, one does not,
    // and the image's own last bytes are not zeros, so nothing of it may be cut.
    for (const int blocks : {50, 51}) {
        SCOPED_TRACE(blocks);
        // 50 blocks of 32 KiB fill exactly 25 chunks, 51 end halfway through the 26th.
        std::string image(size_t(blocks) * 32768, '\0');
        // Setting the lowest bit makes each byte odd and so never zero, which keeps the image's
        // end distinct from zero padding.
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = char(i * 2654435761u >> 24 | 1);
        const fs::path iso = dir / "image.iso", disc = dir / "disc.iso";
        // The unnamed stream closes at the end of this statement, so the image is fully on disk
        // before burnImage reads it.
        std::ofstream(iso, std::ios::binary) << image;
        // Without this the second round would find the first image on the disc.
        fs::remove(disc);
        const auto burnt = burnImage("stdio:" + disc.string(), iso.string(), 0, {});
        ASSERT_TRUE(burnt.Ok()) << burnt.Error;
        std::ifstream in(disc, std::ios::binary);
        // Comparing whole strings also catches extra bytes at the end. EXPECT_TRUE keeps a
        // mismatch from printing over a megabyte of binary data.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == image);
    }
    fs::remove_all(dir);
}
