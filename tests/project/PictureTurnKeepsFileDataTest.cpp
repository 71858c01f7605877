// Turning a picture file in place never leaves a poorer file: what the turn would lose is
// refused, and what a viewer reads beside the pixels (orientation, thumbnail, captions,
// pixel proportions) stays true.

#include "KalvarisPaths.h"
#include "layers/PictureRoutines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>

#include "platform/imaging/Imaging.h"
#include "testkit/ImageFixtures.h"

using namespace fixtures;
namespace imaging = platform::imaging;

namespace {

// A name that is missing or misspelt shows up in the tests below as a failed turn or comparison,
// because the bytes go straight from here into a copy.
std::vector<uint8_t> dataFile(const std::string &name) {
    return imaging::readWholeFile(std::string(KALVARIS_TEST_DATA_DIR) + "/" + name);
}

// Works on the raw bytes, so it finds only text stored uncompressed and in one piece.
bool contains(const std::vector<uint8_t> &bytes, const std::string &text) {
    const std::vector<uint8_t> wanted(text.begin(), text.end());
    return std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end()) != bytes.end();
}

class PictureTurn : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Turns happen in place, so a test works on a copy in its own temporary folder and the shared
    // test data stays as it was.
    std::string copy(const std::string &name, const std::vector<uint8_t> &bytes) const {
        const std::string file = dir.filePath(QString::fromStdString(name)).toStdString();
        writeBytes(file, bytes);
        return file;
    }
};

TEST_F(PictureTurn, DeepPngIsRefusedAndKeptByteForByte) {
    const std::vector<uint8_t> original = dataFile("deep16.png");
    const std::string file = copy("deep.png", original);
    const std::string result = RotateImageFile(file, 6);
    // With 0 as the start, rfind can match only at the very beginning, so this demands the prefix
    // and not just the words somewhere in the message.
    EXPECT_EQ(result.rfind("Error write file\r\n", 0), 0u) << result;
    EXPECT_NE(result.find("16-bit"), std::string::npos) << result;
    EXPECT_EQ(imaging::readWholeFile(file), original);
}

TEST_F(PictureTurn, PngKeepsItsCaptionAndTurnsItsPixelProportions) {
    const std::string file = copy("captioned.png", dataFile("captioned.png"));
    ASSERT_EQ(RotateImageFile(file, 6), "");
    const std::vector<uint8_t> turned = imaging::readWholeFile(file);
    EXPECT_TRUE(contains(turned, "taken at the lake"));
    // 3000 x 1000 pixels per metre become 1000 x 3000.
    const std::string swapped("pHYs\0\0\x03\xE8\0\0\x0B\xB8\x01", 13);
    // The length 13 is given because the literal holds zero bytes and would otherwise end after
    // "pHYs". The four type bytes are followed by 03E8 = 1000, 0BB8 = 3000 and the unit byte 1.
    EXPECT_TRUE(contains(turned, swapped));
    const TBitmap32 bitmap = imaging::decodeMemory(turned, file).bitmap;
    ASSERT_EQ(bitmap.Width(), 1);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_TRUE(near(bitmap.Pixel(0, 0), 0xFFFF0000)) << "red on top after a clockwise turn";
    EXPECT_TRUE(near(bitmap.Pixel(0, 1), 0xFF0000FF));
}

TEST_F(PictureTurn, JpegTurnSetsOrientationUprightAndTurnsTheThumbnail) {
    // The thumbnail is the same picture at half size, 32 x 16. After a quarter turn it must
    // measure 16 x 32, so one left unturned fails on its size before its colours are compared.
    const std::vector<uint8_t> thumbnail = imaging::encodeJpeg(quarters(32, 16), 95);
    const std::string file = copy(
        "photo.jpg", withExifOrientation(imaging::encodeJpeg(quarters(64, 32), 95), 1, thumbnail));
    ASSERT_EQ(RotateImageFile(file, 6), "");
    const std::vector<uint8_t> turned = imaging::readWholeFile(file);
    EXPECT_EQ(imaging::readExifOrientation(turned), 1);
    const TBitmap32 small =
        imaging::decodeMemory(imaging::readExifThumbnail(turned), "thumbnail.jpg").bitmap;
    ASSERT_EQ(small.Width(), 16);
    ASSERT_EQ(small.Height(), 32);
    const std::vector<TColor32> got = quarterColours(small);
    const TColor32 expected[] = {blue, red, white, green}; // the picture's own quarters
    for (size_t q = 0; q < 4; ++q)
        EXPECT_TRUE(near(got[q], expected[q])) << "quarter " << q;

    // A picture shown turned by its tag is turned and then says it is upright.
    const std::string sideways =
        copy("sideways.jpg", withExifOrientation(imaging::encodeJpeg(quarters(64, 32), 95), 6));
    // In Exif numbering 8 is the quarter turn opposite to 6. The tag must still end at 1, or a
    // viewer would turn the finished picture once more.
    ASSERT_EQ(RotateImageFile(sideways, 8), "");
    EXPECT_EQ(imaging::readExifOrientation(imaging::readWholeFile(sideways)), 1);
}

} // namespace
