// What a DVD job takes from outside kept within bounds: a menu template's loop length, and a
// working folder typed as a relative name starting with "-", which the authoring and image tools
// must take as a folder, not as an option.

#include "core/ProjectFile.h"
#include "platform/dvd/ToolProcess.h"
#include "videomaker/Image2Avi.h"
#include "videomaker/SimpleCollage.h"
#include "videomaker/dvd/ActionsDVD.h"

#include "tests/support/FakeDvdMakerHost.h"
#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DvdLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        // The process number keeps test processes running side by side out of each other's
        // folders. The removal that follows clears what an aborted run with the same number may
        // have left.
        mDir = fs::current_path() / ("dvd-limits-" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override {
        // The image test makes mDir the working folder, so the process steps back to the folder it
        // started in before mDir is deleted. Later tests build their paths from the current
        // folder.
        fs::current_path(mDir.parent_path());
        fs::remove_all(mDir);
    }
    fs::path mDir;
};

// Loading keeps the length within 1 to 600 seconds. 2147483648 is one more than a 32-bit int can
// hold: if it wrapped to a negative number it would end as 1, so the expected 600 shows that the
// limit is applied to the true value.
TEST_F(DvdLimitsTest, MenuLoopLengthOfATemplateIsKeptToWhatAMenuCanBe) {
    struct Case {
        const char *Stored;
        int Seconds;
    } cases[] = {{"45", 45},
                 {"0", 1},
                 {"-20", 1},
                 {"600", 600},
                 {"601", 600},
                 {"2147483648", 600},
                 {"99999999999999", 600}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored);
        const fs::path file = mDir / "Template.qvtf";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before LoadFromXML opens it.
        std::ofstream(file) << "<?xml version=\"1.0\"?><KalvarisTemplate><Body><Name>N</Name>"
                               "<CountObjects>1</CountObjects><Object0><Type>6</Type><Duration>"
                            << c.Stored << "</Duration></Object0></Body></KalvarisTemplate>";
        TSimpleCollage doc;
        ASSERT_TRUE(doc.LoadFromXML(file.string()));
        const int at = doc.FindObject(otDVDMenu);
        ASSERT_GE(at, 0);
        EXPECT_EQ(static_cast<TDVDMenuObject *>(doc.GetObject(at))->FDurationMenu, c.Seconds);
    }
}

TEST_F(DvdLimitsTest, ImageFromAWorkingFolderNamedLikeAnOption) {
    if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/genisoimage"))
        GTEST_SKIP() << "the DVD tools are not installed";
    // The names below begin with "-" only while they are relative, so the test has to work from
    // inside mDir. An absolute path would start with "/" and prove nothing.
    fs::current_path(mDir);
    fs::create_directories("-temp");
    TFakeDvdMakerHost host;
    TActionsDVD dvd(host);
    TVideoOldFormats formats(0);
    dvd.Params = formats.GetPresets(kVideoTypeDVD, 0);
    dvd.DVDPath = "-temp/";
    dvd.VideoFileName = dvd.DVDPath + "DVD_VIDEO0.vob";
    dvd.ChaptersMs = {0};
    TImage2Avi encoder;
    ASSERT_TRUE(encoder.StartConvert(dvd.VideoFileName, {}, 1000, dvd.Params));
    const TBitmap32 slide(720, 576, 0xFF3060C0);
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(encoder.AddImage(slide));
    ASSERT_TRUE(encoder.Stop()) << encoder.LastError();
    // Without a menu the job needs no template, just the video encoded above and its single
    // chapter at 0.
    dvd.EnabledMenu = false;
    dvd.DvdType = dtISO;
    dvd.IsoFile = "-show.iso";
    ASSERT_TRUE(dvd.DVDFinishStage()) << host.Text();
    // An ISO 9660 image begins with 16 unused sectors of 2048 bytes, 32768 in all, so a larger
    // file holds more than that empty start.
    EXPECT_GT(fs::file_size(mDir / "-show.iso"), 32768u);
    EXPECT_FALSE(fs::exists(mDir / "-temp" / "DVD")); // the working structure is removed
}

} // namespace
