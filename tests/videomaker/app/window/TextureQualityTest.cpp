// The texture quality chosen in the editor's project settings ("OpenGLMaxTextureType") reaches
// the video maker's export: its window reads it at start, and the player's cache then holds a
// large photo at 4096 pixels instead of 2048.

#include "QlvFormFixture.h"

#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/imaging/Imaging.h"

#include <fstream>

namespace {

class TextureQualityTest : public QlvFormFixture {
protected:
    void TearDown() override {
        TextureQuality.store(before);
        QlvFormFixture::TearDown();
    }
    int before = TextureQuality.load();
};

} // namespace

TEST_F(TextureQualityTest, StoredQualityDecidesThePhotoSizeOfTheExport) {
    TBitmap32 photo;
    photo.SetSize(4000, 3000);
    photo.Clear(0xFF3080C0);
    const std::vector<uint8_t> jpeg = platform::imaging::encodeJpeg(photo);
    const struct {
        int stored;
        int minWidth, maxWidth; // a JPEG decodes at the scale nearest the limit
    } cases[] = {{1, 1024, 2048}, {2, 4000, 4000}};
    int widths[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].stored);
        {
            platform::settings::TSettingsKey key;
            ASSERT_TRUE(key.OpenKey("", true));
            key.WriteInteger("OpenGLMaxTextureType", cases[i].stored);
        }
        TextureQuality.store(0);
        ASSERT_EQ(MakeForm(), "");
        EXPECT_EQ(TextureQuality.load(), cases[i].stored);
        if (TextureContainerGroups[0].GetMaxTextureSize() < 4096)
            GTEST_SKIP() << "the renderer's textures are smaller than 4096";
        // A file of its own per case: the cache knows a path by the size it first had.
        const std::string file = path("photo" + std::to_string(i) + ".jpg");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char *>(jpeg.data()), std::streamsize(jpeg.size()));
        TTextureSize size;
        TextureContainerGroups[0].loadTexture(file, {.format = 0}, size);
        widths[i] = size.width;
        EXPECT_GE(size.width, cases[i].minWidth);
        EXPECT_LE(size.width, cases[i].maxWidth);
    }
    EXPECT_GT(widths[1], widths[0]);
}
