// A JPEG larger than any texture is decoded at a scale a texture can hold: a few hundred bytes
// claiming 32768 x 8192 pixels cost a texture's worth of memory, not a gigabyte.

#include "layers/PictureRoutines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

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

} // namespace
