// A JPEG larger than any texture is decoded at a scale a texture can hold; pictures that claim
// more pixels than any decode may give, and files too large to be pictures, are refused by every
// loader before their size is paid for, with messages that name the user's file.

#include "KalvarisPaths.h"
#include "layers/PictureRoutines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/texturecache/PictureFiles.h"

#include "platform/imaging/Imaging.h"
#include "testkit/ImageFixtures.h"
#include "tests/support/MemoryLimit.h"

using namespace fixtures;
namespace imaging = platform::imaging;

namespace {

TEST(HugePicture, AWideJpegIsDecodedWithinTheTextureLimit) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("wide.jpg").toStdString();
    writeBytes(file, imaging::encodeJpeg(quarters(20000, 64), 50));
    TBitmap32 bitmap;
    ASSERT_EQ(LoadPictureToBitmap32(&bitmap, file, 0, 0), "");
    EXPECT_EQ(bitmap.Width(), 5000) << "a quarter is the largest scale inside 8192";
    EXPECT_EQ(bitmap.Height(), 16);
}

TEST(HugePicture, AJpegClaimingAGigabyteCostsNoMoreThanATexture) {
    QTemporaryDir dir;
    std::string file;
    for (const auto &[name, bytes] : sizeClaims(32768, 8192))
        if (name == "claim.jpg")
            writeBytes(file = dir.filePath("claim.jpg").toStdString(), bytes);
    ASSERT_FALSE(file.empty());
    expectCleanWithinMemory(160, [&] {
        TBitmap32 bitmap;
        // Damaged data gives an error text; running out of memory must not be the reason.
        const std::string error = LoadPictureToBitmap32(&bitmap, file, 0, 0);
        return error.find("alloc") == std::string::npos ? std::string() : error;
    });
}

// The loaders a user's picture goes through, each giving its error text ("" when it loaded).
struct PictureLoader {
    const char *name;
    std::function<std::string(const std::string &file)> load;
};

std::string errorOf(const std::function<void()> &load) {
    try {
        load();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

const PictureLoader pictureLoaders[] = {
    {"decodeFile without options",
     [](const std::string &file) { return errorOf([&] { imaging::decodeFile(file); }); }},
    {"layer picture",
     [](const std::string &file) {
         TBitmap32 bitmap;
         return LoadPictureToBitmap32(&bitmap, file, 0, 0);
     }},
    {"thumbnail",
     [](const std::string &file) {
         TBitmap32 bitmap;
         return LoadIEBitmap(&bitmap, file, true, 160, 120);
     }},
    {"texture", [](const std::string &file) {
         return errorOf([&] { DecodePictureFile(file, 4096, false); });
     }}};

// Each loader refuses the file, naming it and no internal key, and the process's resident size
// grows by less than peakMegabytes while it does.
void expectRefusedByEveryLoader(const std::string &file, size_t peakMegabytes) {
    for (const PictureLoader &loader : pictureLoaders) {
        SCOPED_TRACE(loader.name);
        expectCleanWithinMemory(peakMegabytes, [&] {
            std::string error;
            const size_t grown = residentGrowthDuring([&] { error = loader.load(file); });
            if (error.find(file) == std::string::npos)
                return "the message does not name the file: \"" + error + "\"";
            if (error.find("*IMAGEDATA*") != std::string::npos)
                return "the message names an internal key: " + error;
            if (grown > (peakMegabytes << 20))
                return "resident size grew by " + std::to_string(grown >> 20) + " MiB";
            return std::string();
        });
    }
}

TEST(HugePicture, PicturesClaimingAGigabyteAreRefusedByEveryLoader) {
    for (const char *name : {"claim-32768x8192.jpg", "claim-32768x8192.png"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(KALVARIS_TEST_DATA_DIR) + "/" + name;
        try {
            imaging::decodeFile(file);
            ADD_FAILURE() << "decoded";
        } catch (const imaging::ImageError &e) {
            EXPECT_EQ(e.kind(), imaging::ImageError::TooLarge) << e.what();
        }
        expectRefusedByEveryLoader(file, 200);
    }
}

TEST(HugePicture, ALargePngIsDecodedAtTheSizeItIsDrawnAt) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("poster.png").toStdString();
    writeBytes(file, imaging::encodePng(quarters(4000, 4000)));
    // The player's textures are at most 1024 pixels a side: the 61 MiB picture is never whole.
    std::optional<TBitmap32> texture;
    const size_t grown =
        residentGrowthDuring([&] { texture = DecodePictureFile(file, 1024, false); });
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(texture->Width(), 1000) << "a quarter of the picture, the scale that covers 922";
    EXPECT_EQ(texture->Height(), 1000);
    EXPECT_LT(grown, size_t{24} << 20) << "resident size grew by " << (grown >> 20) << " MiB";
    const std::vector<TColor32> expected = {red, green, blue, white};
    const std::vector<TColor32> got = quarterColours(*texture);
    for (size_t q = 0; q < 4; ++q)
        EXPECT_TRUE(near(got[q], expected[q], 1)) << "quarter " << q;
    int width = 0, height = 0, bits = 0;
    ASSERT_TRUE(GetImageFileInfo(file, 0, 1024, false, width, height, bits));
    EXPECT_EQ(width, 1000) << "the size the cache plans for is the size decoded";
}

TEST(HugePicture, AJpegOfMoreThan500ScansIsRefusedByEveryLoader) {
    // 501 scans of an 8 x 8 picture: the decoder gives up at the limit, not after all of them.
    expectRefusedByEveryLoader(std::string(KALVARIS_TEST_DATA_DIR) + "/scans-501.jpg", 64);
}

TEST(HugePicture, AFileOfGigabytesIsRefusedByItsSizeUnread) {
    QTemporaryDir dir;
    // A JPEG's first bytes, then holes: 8 GiB on paper, nothing on the disk.
    const std::string file = dir.filePath("holiday.jpg").toStdString();
    writeBytes(file, imaging::encodeJpeg(quarters(64, 64)));
    std::filesystem::resize_file(file, std::uintmax_t{8} << 30);
    try {
        imaging::decodeFile(file);
        ADD_FAILURE() << "decoded";
    } catch (const imaging::ImageError &e) {
        EXPECT_EQ(e.kind(), imaging::ImageError::TooLarge) << e.what();
    }
    // Reading it up to the 1 GiB limit would take that much memory.
    expectRefusedByEveryLoader(file, 64);
}

TEST(HugePicture, AJpegOverTheBudgetIsDecodedSmallerAndAnotherFormatRefused) {
    QTemporaryDir dir;
    const std::string jpeg = dir.filePath("wide.jpg").toStdString();
    const std::string png = dir.filePath("wide.png").toStdString();
    writeBytes(jpeg, imaging::encodeJpeg(quarters(512, 256), 50));
    writeBytes(png, imaging::encodePng(quarters(512, 256)));
    imaging::DecodeOptions small;
    small.maxPixels = 256 * 128;
    const imaging::DecodedImage decoded = imaging::decodeFile(jpeg, small);
    EXPECT_EQ(decoded.bitmap.Width(), 256) << "half the size is the largest within the budget";
    EXPECT_EQ(decoded.bitmap.Height(), 128);
    const imaging::DecodedSize size = imaging::decodedSize(decoded.info, small);
    EXPECT_EQ(size.width, 256) << "the size told beforehand is the size decoded";
    try {
        imaging::decodeFile(png, small);
        ADD_FAILURE() << "decoded";
    } catch (const imaging::ImageError &e) {
        EXPECT_EQ(e.kind(), imaging::ImageError::TooLarge);
        EXPECT_NE(std::string(e.what()).find(png), std::string::npos) << e.what();
    }
}

} // namespace
