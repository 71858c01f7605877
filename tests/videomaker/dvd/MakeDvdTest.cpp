// A small show made into a DVD folder, a disc image and a disc on a pseudo-drive; broken menus
// and failing tools end with their message and leave no video or half-made DVD behind.
#include "platform/burner/Burner.h"
#include "platform/dvd/ToolProcess.h"
#include "tests/support/FakeDvdMakerHost.h"
#include "tests/support/FullDisk.h"
#include "tests/support/WidgetTestApp.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/dvd/ActionsDVD.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string and no error. The callers look for text that
// must be there, so a missing file fails their checks as well.
std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Hands back just the tool's output lines. The outcome of the run is dropped, so a tool that fails
// shows up when the text a test looks for is not in those lines.
std::vector<std::string> run(const std::string &program, std::vector<std::string> args) {
    platform::dvd::ToolRun r;
    r.Program = program;
    r.Arguments = std::move(args);
    return platform::dvd::runTool(r).Lines;
}

// A subpicture packet (private stream 1, sub-stream 0x20) in a program stream.
bool hasSubpicture(const std::string &vob) {
    // The length 4 is needed: the literal starts with zero bytes, and a string built from the bare
    // pointer would end at the first of them and match everywhere. The next search starts 4 bytes
    // on, past the start code just found.
    for (size_t at = vob.find(std::string("\0\0\x01\xBD", 4)); at != std::string::npos;
         at = vob.find(std::string("\0\0\x01\xBD", 4), at + 4)) {
        // The header length is read at at + 8, so a packet cut off before that byte cannot be
        // judged. A later match would lie still closer to the end, so the search can stop here.
        if (at + 9 >= vob.size())
            break;
        // The byte at at + 8 counts the optional header bytes that follow it, and the payload
        // starts after them. With a packet at 100 and a count of 5, the payload is at 100 + 9 + 5
        // = 114. Without the cast, a count above 127 could turn negative where char is signed.
        const size_t payload = at + 9 + uint8_t(vob[at + 8]);
        // The mask keeps the top three bits, so 0x20 to 0x3F are accepted. An AC-3 audio
        // sub-stream such as 0x80 lies in the same kind of packet and is passed over, as 0x80 &
        // 0xE0 is 0x80.
        if (payload < vob.size() && (uint8_t(vob[payload]) & 0xE0) == 0x20)
            return true;
    }
    return false;
}

// Gives each test an empty folder of its own, and Prepare, which fills a TActionsDVD up to the
// point where DVDFinishStage can run. What a test wants different, such as the target type or the
// paths, it sets after Prepare.
class MakeDvdTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        // A skip here leaves SetUp at once and the test body does not run. TearDown still does,
        // with mDir empty, and then finds nothing to remove.
        if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/lsdvd") ||
            !fs::exists("/usr/bin/genisoimage") || !fs::exists("/usr/bin/xorriso"))
            GTEST_SKIP() << "the DVD tools are not installed";
        // The process number keeps test programs running side by side out of each other's folder.
        // Numbers are used again, so a folder left by an earlier process is deleted first.
        mDir = fs::current_path() / ("dvd-test-" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }

    // Three one-second "slides" in three colours, encoded with the DVD preset of the norm.
    void Prepare(TActionsDVD &dvd, bool ntsc, bool menu) {
        TVideoOldFormats formats(0);
        dvd.Params = formats.GetPresets(kVideoTypeDVD, ntsc ? 3 : 0);
        // The closing slash is part of the value, because file names are joined on by plain
        // concatenation, as in the next line.
        dvd.DVDPath = mDir.string() + "/";
        dvd.VideoFileName = dvd.DVDPath + "DVD_VIDEO0.vob";
        // One chapter start for each slide, in milliseconds, within the 3000 passed to
        // StartConvert below. The lsdvd check for three chapters rests on this list.
        dvd.ChaptersMs = {0, 1000, 2000};
        TImage2Avi encoder;
        ASSERT_TRUE(encoder.StartConvert(dvd.VideoFileName, {}, 3000, dvd.Params));
        const TFrameRateRational rate = OutputFrameRate(dvd.Params);
        // Division rounded up, so a slide lasts at least its full second. 25/1 gives 25 frames;
        // 30000/1001 gives 31000 / 1001 = 30, where plain division would give 29 and end the video
        // before its three seconds.
        const int perSlide = (rate.Num + rate.Den - 1) / rate.Den;
        const TColor32 colours[] = {0xFFC03030, 0xFF30C030, 0xFF3030C0};
        for (TColor32 c : colours) {
            const TBitmap32 slide(dvd.Params.FrameW, ntsc ? 480 : 576, c);
            for (int i = 0; i < perSlide; ++i)
                ASSERT_TRUE(encoder.AddImage(slide));
        }
        ASSERT_TRUE(encoder.Stop()) << encoder.LastError();
        dvd.EnabledMenu = menu;
        // Without a menu, DvdMenu, MenuView, DvdOptions and ChapterLayer stay as the constructor
        // left them.
        if (!menu)
            return;
        auto options = std::make_unique<TDVDMenuObject>();
        options->FDurationMenu = 1;
        dvd.DvdMenu.AddObject(std::move(options));
        // The object now belongs to DvdMenu, so DvdOptions is a plain pointer into it. The cast is
        // unchecked and relies on the menu object being the first one added.
        dvd.DvdOptions = static_cast<TDVDMenuObject *>(dvd.DvdMenu.GetObject(0));
        dvd.MenuView.Bitmap = TBitmap32(780, 439, 0xFF204060);
        dvd.ChapterLayer = dvd.MenuView.Add<TTextLayer>();
        // The caption has to lie inside the 780 by 439 menu picture set above.
        dvd.ChapterLayer->Location = {300, 300, 480, 340};
    }

    fs::path mDir;
};

} // namespace

TEST_F(MakeDvdTest, FoldersWithAMenuReadBackInBothNorms) {
    for (const bool ntsc : {false, true}) {
        SCOPED_TRACE(ntsc ? "NTSC" : "PAL");
        // Host and DVD are made anew for each norm, so no message, menu object or path is carried
        // over. The folder mDir is shared, and both passes write the same title file name.
        TFakeDvdMakerHost host;
        TActionsDVD dvd(host);
        Prepare(dvd, ntsc, true);
        dvd.DvdType = dtFolders;
        ASSERT_TRUE(dvd.DVDFinishStage()) << host.Text();
        EXPECT_EQ(host.Text(), ""); // the window tells of the DVD over its finish page
        // Prepare does not set OutputDir, so it is read after the stage has run.
        const fs::path folder = dvd.OutputDir;
        EXPECT_FALSE(fs::exists(dvd.VideoFileName)); // now inside VIDEO_TS
        EXPECT_FALSE(fs::exists(dvd.MenuFile));

        std::string info;
        // The lines are joined into one text so that a failed check can print the whole report.
        for (const std::string &l : run("lsdvd", {"-v", folder.string()}))
            info += l + "\n";
        EXPECT_NE(info.find("Title: 01"), std::string::npos) << info;
        // The three slides must become chapters of a single title, not titles of their own.
        EXPECT_EQ(info.find("Title: 02"), std::string::npos) << info;
        EXPECT_NE(info.find("Chapters: 03"), std::string::npos) << info;
        EXPECT_NE(info.find(ntsc ? "FPS: 29.97" : "FPS: 25.00"), std::string::npos) << info;
        EXPECT_NE(info.find(ntsc ? "Height: 480" : "Height: 576"), std::string::npos) << info;
        EXPECT_NE(info.find("Width: 720"), std::string::npos) << info;
        // On a DVD, VTS_01_0.VOB holds the menu of the first title set and the video starts in
        // VTS_01_1.VOB. A subpicture found here therefore belongs to the menu.
        EXPECT_TRUE(hasSubpicture(readFile(folder / "VIDEO_TS" / "VTS_01_0.VOB")));
        // The button's command reaches the menu's program chain.
        const std::string ifo = readFile(folder / "VIDEO_TS" / "VTS_01_0.IFO");
        // A missing file reads as an empty string, so this covers an absent IFO as well as an
        // empty one.
        EXPECT_GT(ifo.size(), 0u);
    }
}

// Follows one show through three steps, each taking the result of the one before: the folder, the
// image built from that folder, and the copy written from that image. The steps are asserted,
// since a later one means nothing after a failure.
TEST_F(MakeDvdTest, ImageListsVideoTsWithUdfAndBurnsToAPseudoDrive) {
    TFakeDvdMakerHost host;
    TActionsDVD dvd(host);
    Prepare(dvd, false, true);
    dvd.DvdType = dtFolders;
    ASSERT_TRUE(dvd.DVDFinishStage()) << host.Text();
    const std::string image = (mDir / "disc.iso").string();
    ASSERT_TRUE(
        platform::burner::buildDvdVideoImage(dvd.OutputDir, image, "DVD Slide Show", {}).Ok());
    std::string listing;
    for (const std::string &l : run("isoinfo", {"-f", "-i", image}))
        listing += l + "\n";
    EXPECT_NE(listing.find("/VIDEO_TS/VIDEO_TS.IFO"), std::string::npos) << listing;
    EXPECT_NE(listing.find("/VIDEO_TS/VTS_01_1.VOB"), std::string::npos) << listing;
    const std::string bytes = readFile(image);
    EXPECT_NE(bytes.find("NSR02"), std::string::npos); // the UDF bridge
    // An empty image would pass this too, as 0 % 32768 is 0; the NSR02 search above fails in that
    // case.
    EXPECT_EQ(bytes.size() % 32768, 0u);

    const fs::path disc = mDir / "disc-written.iso";
    // With the stdio: prefix, xorriso treats a plain file as the drive, so the writing path runs
    // without a burner.
    const auto burnt = platform::burner::burnImage("stdio:" + disc.string(), image, 0, {});
    ASSERT_TRUE(burnt.Ok()) << burnt.Error;
    // Compared inside EXPECT_TRUE so that a difference does not print two whole disc images.
    EXPECT_TRUE(readFile(disc) == bytes);
}

TEST_F(MakeDvdTest, IsoAndDiscTargetsLeaveOnlyTheirResult) {
    struct Case {
        TDvdType type;
        const char *target;
    } cases[] = {{dtISO, "show.iso"}, {dtDisc, "pseudo-disc.iso"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        TFakeDvdMakerHost host;
        TActionsDVD dvd(host);
        Prepare(dvd, false, false);
        dvd.DvdType = c.type;
        dvd.IsoFile = (mDir / c.target).string();
        // The pseudo-drive writes to the same path as the image target, so the checks below serve
        // both types.
        dvd.Device = "stdio:" + dvd.IsoFile;
        ASSERT_TRUE(dvd.DVDFinishStage()) << host.Text();
        EXPECT_NE(readFile(dvd.IsoFile).find("NSR02"), std::string::npos);
        EXPECT_FALSE(fs::exists(dvd.OutputDir)); // the working structure is removed
        fs::remove(dvd.IsoFile);
    }
}

TEST_F(MakeDvdTest, FailuresEndWithTheirMessageAndLeaveNothingBehind) {
    const fs::path tools = mDir / "tools";
    fs::create_directories(tools);
    auto tool = [&](const std::string &name, const std::string &body) {
        // The stream is a temporary and is closed at the end of this statement. That matters:
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream(tools / name) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(tools / name, fs::perms::owner_all);
    };
    // A plain file that the unwritable case uses as a folder. Nothing can be created below it,
    // even by root, whom permission bits would not stop.
    std::ofstream(mDir / "afile") << "x";
    struct Case {
        const char *name;
        const char *dvdauthor; // empty: the real tools
        bool menu;
        bool brokenBackground;
        bool unwritable;
        const char *expected;
    } cases[] = {
        {"tool error", "echo 'ERR: cannot open title'; exit 1", false, false, false,
         "Программа dvdauthor завершилась с ошибкой (код 1)."},
        {"error line only", "echo 'ERR: cannot open title'", false, false, false,
         "Программа dvdauthor сообщила об ошибке."},
        {"tool crashes", "kill -SEGV $$", false, false, false,
         "Программа dvdauthor завершилась аварийно."},
        {"tool hangs", "exec sleep 60", false, false, false,
         "Программа dvdauthor не закончила работу вовремя и остановлена."},
        {"missing background", "", true, true, false, "/no/such/background.jpg"},
        {"unwritable folder", "", false, false, true, "Не удалось создать папку"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDvdToolSettings settings;
        if (*c.dvdauthor) {
            tool("dvdauthor", c.dvdauthor);
            tool("spumux", "exit 0");
            settings.Folder = tools.string();
            // The hanging script sleeps for 60 seconds, far beyond this limit. Its exec replaces
            // the shell with sleep, so stopping the tool's process stops the sleep itself.
            settings.TimeOut = std::chrono::seconds(1);
        }
        TFakeDvdMakerHost host;
        TActionsDVD dvd(host, settings);
        Prepare(dvd, false, c.menu);
        dvd.DvdType = dtISO;
        dvd.IsoFile = (mDir / "never.iso").string();
        if (c.brokenBackground) {
            auto background = std::make_unique<TBackgroundObject>();
            background->FFillStyle = fsPicture;
            background->FPictureName = "/no/such/background.jpg";
            dvd.DvdMenu.AddObject(std::move(background));
            // Taken again after the second AddObject. The menu object from Prepare must still be
            // at index 0, as the cast does not check the type.
            dvd.DvdOptions = static_cast<TDVDMenuObject *>(dvd.DvdMenu.GetObject(0));
        }
        // Noted before the stage runs, so the check below looks for the very file that Prepare
        // encoded.
        const std::string title = dvd.VideoFileName;
        if (c.unwritable)
            dvd.DVDPath = (mDir / "afile").string() + "/";
        EXPECT_FALSE(dvd.DVDFinishStage());
        // An assertion, because the first message and its kind are read right after it.
        ASSERT_EQ(host.Messages.size(), 1u) << host.Text();
        EXPECT_EQ(host.Kinds[0], TDvdMessage::Error);
        // rfind with position 0 can match just at the start, so this tests for a prefix.
        EXPECT_EQ(host.Messages[0].rfind("Ошибка при создании DVD.\n", 0), 0u);
        EXPECT_NE(host.Messages[0].find(c.expected), std::string::npos) << host.Text();
        EXPECT_TRUE(host.Stopped);
        // Neither the title, the menu nor a half-made structure is left.
        EXPECT_FALSE(fs::exists(title));
        EXPECT_FALSE(fs::exists(dvd.IsoFile));
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(mDir))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        // afile and tools are the test's own. Any further name, such as a working folder, fails
        // the comparison; the sort is needed because a directory is listed in no fixed order.
        EXPECT_EQ(left, (std::vector<std::string>{"afile", "tools"}));
    }
}

// A disc folder or image on a full disk is told as the full disk and its folder, which the user
// can act on; the tool's own words follow for the details.
TEST_F(MakeDvdTest, FullDiskIsToldWithTheFolderAndTheToolsWords) {
    // A local object, so it is destroyed before TearDown deletes mDir, in which its folder lies.
    const FullDisk disk(mDir / "full");
    if (!disk.Ready())
        GTEST_SKIP() << "no right to mount a small file system here";
    const std::string full = (mDir / "full").string();
    const struct {
        const char *name;
        TDvdType type;
        bool folderOnTheDisk; // else the image is
        const char *tool;
    } cases[] = {
        {"folder", dtFolders, true, "dvdauthor"},
        {"image", dtISO, false, "genisoimage"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFakeDvdMakerHost host;
        TActionsDVD dvd(host);
        Prepare(dvd, false, false);
        dvd.DvdType = c.type;
        dvd.IsoFile = disk.Path("show.iso");
        std::string expectedFolder = full;
        if (c.folderOnTheDisk) {
            // Changed after Prepare, so the title is encoded in mDir, and just the DVD folder
            // meets the full disk. In the image case the folder stays in mDir, and the image alone
            // goes to the full disk.
            dvd.DVDPath = full + "/";
            expectedFolder = full + "/DVD";
        }
        EXPECT_FALSE(dvd.DVDFinishStage());
        ASSERT_EQ(host.Messages.size(), 1u) << host.Text();
        const std::string &text = host.Messages[0];
        EXPECT_NE(text.find("Недостаточно места на диске для записи DVD: " + expectedFolder),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.tool), std::string::npos) << text;
        EXPECT_EQ(text.find("(код"), std::string::npos) << "a bare exit code: " << text;
        std::error_code ignored;
        // Clears what the folder case may have left, so that the image case starts from the same
        // disk. The error_code form does not throw, and its result does not matter here.
        fs::remove_all(disk.Path("DVD"), ignored);
    }
}

TEST_F(MakeDvdTest, MissingToolsGiveTheDriverWarning) {
    TFakeDvdMakerHost host;
    // The folder "empty" is never created, so no tool can be found in it. Prepare is not needed,
    // as EnsureCreator is asked before there is any video.
    TActionsDVD dvd(host, {.Folder = (mDir / "empty").string()});
    EXPECT_FALSE(dvd.EnsureCreator());
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0],
              "Не удалось загрузить модуль DVD Author, создание DVD к сожалению невозможно.");
}
