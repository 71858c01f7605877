// How the texture cache reads picture files: which file a path names, and the size limit that
// the probe and the decode share.

#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/imaging/Imaging.h"

namespace fs = std::filesystem;
namespace img = platform::imaging;

namespace {

// Sets the project folder and the export quality for one test and puts them back after it.
class SettingsGuard {
public:
    // The old values are read in the initialiser list, before the body overwrites them. Both
    // settings are shared by the whole program, so a test that left them changed would affect the
    // next.
    SettingsGuard(const std::string &folder, int quality)
        : mFolder(GetLastPath()), mQuality(TextureQuality.load()) {
        SetLastPath(folder);
        TextureQuality = quality;
    }
    ~SettingsGuard() {
        SetLastPath(mFolder);
        TextureQuality = mQuality;
    }
    // A copy would put the old values back a second time, possibly in the middle of another test.
    SettingsGuard(const SettingsGuard &) = delete;
    SettingsGuard &operator=(const SettingsGuard &) = delete;

private:
    std::string mFolder;
    int mQuality;
};

class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs that run side by side out of each
        // other's files.
        folder = fs::temp_directory_path() /
                 ("picture-files-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder / "project");
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string &name, int w, int h) {
        const std::string path = (folder / name).string();
        // The extension alone picks the encoder: .jpg gives a JPEG, and any other name gets PNG
        // data.
        const TBitmap32 bitmap(w, h, Color32(0, 90, 200));
        img::writeFileAtomically(path, name.ends_with(".jpg") ? img::encodeJpeg(bitmap, 90)
                                                              : img::encodePng(bitmap));
        return path;
    }

    fs::path folder;
};

TEST(TextureCacheKeyTest, ImageSizeLimitFollowsModeAndQuality) {
    struct Case {
        int quality;
        bool video;
        int expected;
    };
    // Quality counts only in video mode, where 0 limits to 1024, 1 to 2048 and 2 leaves 3000 as it
    // is. Outside it the limit is 1024 even at quality 2.
    for (Case c : {Case{1, false, 1024}, Case{0, true, 1024}, Case{1, true, 2048},
                   Case{2, true, 3000}, Case{2, false, 1024}}) {
        SettingsGuard settings(GetLastPath(), c.quality);
        EXPECT_EQ(LimitImageSize(3000, c.video), c.expected);
    }
}

TEST_F(PictureFilesTest, PathIsTriedAloneThenInTheProjectFolderThenThePlaceholder) {
    const std::string beside = write("project/beside.png", 4, 4);
    const std::string alone = write("alone.png", 4, 4);
    SettingsGuard settings((folder / "project").string(), 1);
    struct Case {
        std::string path, expected;
    };
    // beside.png is a bare name that exists only in the project folder, so it is found by the
    // second try. A missing file and an empty path both end at the placeholder.
    for (const Case &c : {Case{alone, alone}, Case{"beside.png", beside},
                          Case{"missing.png", NoImagePath()}, Case{"", NoImagePath()}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ChoosePictureFile(c.path), c.expected);
    }
}

TEST_F(PictureFilesTest, ProbeAndDecodeAgreeOnTheLimitedSize) {
    const std::string wide = write("wide.png", 400, 100), tall = write("tall.png", 30, 300);
    // A JPEG decodes at half size and keeps it, or at its own size fitted to the limit.
    const std::string photo = write("photo.jpg", 1000, 750);
    struct Case {
        std::string path;
        int maxSize, quality;
        bool video;
        int width, height;
    };
    // The longer side decides the scale: 400 by 100 within 200 becomes 200 by 50, and 30 by 300
    // within 150 becomes 15 by 150. The photo within 990 has an exact height of 750 * 0.99 = 742.5
    // and is expected as 742.
    for (const Case &c :
         {Case{wide, 4096, 1, false, 400, 100}, Case{wide, 200, 1, false, 200, 50},
          Case{tall, 150, 1, true, 15, 150}, Case{tall, 4096, 0, true, 30, 300},
          Case{photo, 512, 1, false, 500, 375}, Case{photo, 4096, 2, true, 1000, 750},
          Case{photo, 990, 1, false, 990, 742}}) {
        SCOPED_TRACE(c.path + " within " + std::to_string(c.maxSize));
        SettingsGuard settings("", c.quality);
        int width = 0, height = 0, bits = 0;
        // The probe reports the size before the decode runs, so both must apply the same limit and
        // rounding, or a caller would prepare for a picture of another size.
        ASSERT_TRUE(GetImageFileInfo(c.path, 0, c.maxSize, c.video, width, height, bits));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(bits, c.path == photo ? 24 : 32) << "a PNG may be transparent";
        std::optional<TBitmap32> bitmap = DecodePictureFile(c.path, c.maxSize, c.video);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->Width(), c.width);
        EXPECT_EQ(bitmap->Height(), c.height);
    }
}

TEST_F(PictureFilesTest, MetafilesAndMissingFilesShowThePlaceholder) {
    if (!fs::exists(NoImagePath()))
        GTEST_SKIP() << "no placeholder picture among the resources";
    // The expected size is read from the placeholder itself, so another picture can take its place
    // without changing the test.
    const img::ImageInfo placeholder = img::probeFile(NoImagePath());
    // A metafile that exists is still not read.
    const std::string metafile = write("drawing.wmf", 8, 8);
    for (const std::string &path : {metafile, (folder / "missing.jpg").string()}) {
        SCOPED_TRACE(path);
        int width = 0, height = 0, bits = 0;
        ASSERT_TRUE(GetImageFileInfo(path, 0, 4096, true, width, height, bits));
        EXPECT_EQ(width, placeholder.orientedWidth());
        EXPECT_EQ(height, placeholder.orientedHeight());
    }
}

} // namespace
