// Textures uploaded from CPU mip chains, read back from OpenGL.

#include <type_traits>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/gpu/GLExtensions.h"
#include "engine/gpu/Texture.h"
#include "engine/texturecache/Image.h"
#include "tests/support/EngineTest.h"

static_assert(!std::is_copy_constructible_v<TTexture>, "a GL name must have one owner");

namespace {

// A power-of-two buffer holding a w x h picture in its top-left corner, with its chain.
TImage makePicture(uint32_t w, uint32_t h, uint32_t width2, uint32_t height2, uint32_t colorNum) {
    TImage image;
    image.mWidth = width2;
    image.mHeight = height2;
    image.mColorNum = colorNum;
    image.allocateMemory();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t k = 0; k < colorNum; ++k)
                image.mBytes[(size_t(y) * width2 + x) * colorNum + k] =
                    uint8_t(x * 7 + y * 13 + k * 50 + 1);
    image.fastCalcLods(w, h);
    return image;
}

uint32_t formatFor(uint32_t colorNum) {
    return colorNum == 1 ? GL_ALPHA : colorNum == 3 ? GL_BGR : GL_BGRA;
}

// Bytes of CPU level `level` of an image chain.
std::vector<uint8_t> cpuLevel(const TImage &image, uint32_t level) {
    size_t offset = 0;
    for (uint32_t i = 0; i < level; ++i)
        offset += size_t(image.mWidth >> i) * (image.mHeight >> i) * image.mColorNum;
    size_t size = size_t(image.mWidth >> level) * (image.mHeight >> level) * image.mColorNum;
    return {image.mBytes.begin() + long(offset), image.mBytes.begin() + long(offset + size)};
}

std::vector<uint8_t> readLevel(const TTexture &texture, GLint level) {
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, texture.getId());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> bytes(size_t(w) * h * texture.mColorNum);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!bytes.empty())
        glGetTexImage(GL_TEXTURE_2D, level, texture.mFormat, texture.mBytesType, bytes.data());
    return bytes;
}

class TextureTest : public EngineTest {
protected:
};

struct UploadCase {
    uint32_t w, h, width2, height2, colorNum, alias;
};

TEST_F(TextureTest, UploadsPicturesOfManySizesWithTheirMipChains) {
    const UploadCase cases[] = {
        {1, 1, 1, 1, 4, 0},       {1, 8, 1, 8, 3, 0},       {8, 1, 8, 1, 4, 0},
        {1, 5, 1, 8, 4, 1},       {4, 2, 4, 2, 3, 1},       {64, 32, 64, 32, 4, 0},
        {100, 60, 128, 64, 3, 0}, {100, 60, 128, 64, 4, 1}, {3, 3, 4, 4, 1, 0},
        {17, 1, 32, 1, 3, 0},
    };
    for (const UploadCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << " x " << c.h << " in " << c.width2 << " x " << c.height2 << ", "
                     << c.colorNum << " bytes, alias " << c.alias);
        TImage image = makePicture(c.w, c.h, c.width2, c.height2, c.colorNum);
        TTexture texture;
        texture.allocate(c.width2, c.height2, c.colorNum,
                         {.minFilter = GL_LINEAR_MIPMAP_LINEAR,
                          .wrap = GL_REPEAT,
                          .format = formatFor(c.colorNum),
                          .alias = c.alias});
        ASSERT_TRUE(noGLError());
        TID id;
        id.ID = 3;
        id.group = 7;
        ASSERT_TRUE(texture.update(id, image.mBytes));
        EXPECT_FALSE(texture.isEmpty());
        EXPECT_EQ(texture.getDataId().ID, 3u);

        // Texture level i holds CPU level i + alias; a one-pixel side keeps its level 0.
        const uint32_t alias = texture.effectiveAlias();
        EXPECT_EQ(alias, (c.width2 == 1 || c.height2 == 1) ? 0u : c.alias);
        for (uint32_t level = 0; (c.width2 >> (level + alias)) && (c.height2 >> (level + alias));
             ++level)
            EXPECT_EQ(readLevel(texture, GLint(level)), cpuLevel(image, level + alias))
                << "level " << level;
        ASSERT_TRUE(noGLError());
        texture.deallocate();
        EXPECT_FALSE(texture.isValid());
    }
}

TEST_F(TextureTest, UpdateWithLevelZeroOnlyStopsThere) {
    TImage image = makePicture(8, 8, 8, 8, 4);
    std::vector<uint8_t> levelZero = cpuLevel(image, 0);
    TTexture texture;
    texture.allocate(8, 8, 4, {.format = GL_BGRA, .transparent = true});
    EXPECT_TRUE(texture.update(TID{}, levelZero));
    EXPECT_EQ(readLevel(texture, 0), levelZero);
    // Too few bytes for even level 0 uploads nothing rather than reading past the array.
    levelZero.resize(10);
    EXPECT_TRUE(texture.update(TID{}, levelZero));
    EXPECT_TRUE(noGLError());
    texture.deallocate();
}

TEST_F(TextureTest, ZeroFilledTextureAppliesItsWrapMode) {
    TTexture texture;
    texture.allocateAndFill(
        4, 4, 3,
        {.minFilter = GL_NEAREST, .magFilter = GL_NEAREST, .wrap = GL_REPEAT, .format = GL_RGB});
    ASSERT_TRUE(noGLError());
    EXPECT_EQ(readLevel(texture, 2), std::vector<uint8_t>(3, 0));
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    texture.deallocate();
}

TEST_F(TextureTest, BindReportsTheErrorItFinds) {
    TTexture texture;
    texture.allocate(2, 2, 4, {.format = GL_BGRA});
    EXPECT_TRUE(texture.bind());
    glEnable(0xFFFF); // leaves GL_INVALID_ENUM pending
    EXPECT_FALSE(texture.bind());
    EXPECT_EQ(texture.error, unsigned(GL_INVALID_ENUM));
    EXPECT_TRUE(noGLError());
    texture.deallocate();
}

TEST_F(TextureTest, SettingsCopyLeavesTheNameWithItsOwner) {
    TTexture a;
    a.allocate(4, 4, 3, {.format = GL_BGR});
    TTexture b;
    b.CopySettings(a);
    EXPECT_EQ(b.mWidth, 4u);
    EXPECT_EQ(b.mFormat, unsigned(GL_BGR));
    EXPECT_FALSE(b.isValid());
    a.deallocate();
}

TEST(TextureContainerTest, FindEmptyGivesTheFirstReusablePlace) {
    TTextureContainer container(0x55);
    EXPECT_EQ(container.findEmpty(), -1);
    for (int i = 0; i < 3; ++i) {
        container.Add(std::make_unique<TTexture>());
        container.GetItems(size_t(i))->mEmpty = false;
    }
    EXPECT_EQ(container.findEmpty(), -1);
    container.GetItems(1)->setEmpty();
    EXPECT_EQ(container.findEmpty(), 1);
    EXPECT_EQ(container.getGroup(), 0x55u);
}

// The chain of halved sizes computed on the CPU: each level averages the picture's part of the
// level above and repeats its last column and row once into the padding, so that a sample at the
// picture's edge mixes in no padding.
TEST(ImageTest, PictureLevelsAverageThePictureAndRepeatItsEdgeOnce) {
    TImage image;
    image.mWidth = 8;
    image.mHeight = 4;
    image.mColorNum = 1;
    image.allocateMemory();
    std::fill(image.mBytes.begin(), image.mBytes.end(), 200);
    for (size_t i = 0; i < 32; ++i)
        image.mBytes[i] = uint8_t(4 * i);
    image.fastCalcLods(5, 3);
    ASSERT_EQ(image.mBytes.size(), 32u + 8 + 2 + 0);
    // Level 0 (8 x 4): column 5 and row 3 repeat the 5 x 3 picture's edge; the rest keeps its
    // bytes.
    EXPECT_EQ(image.mBytes[5], image.mBytes[4]);
    EXPECT_EQ(image.mBytes[2 * 8 + 5], image.mBytes[2 * 8 + 4]);
    EXPECT_EQ(image.mBytes[3 * 8 + 2], image.mBytes[2 * 8 + 2]);
    EXPECT_EQ(image.mBytes[3 * 8 + 5], image.mBytes[2 * 8 + 4]);
    EXPECT_EQ(image.mBytes[6], 6 * 4);
    EXPECT_EQ(image.mBytes[3 * 8 + 6], 4 * (3 * 8 + 6));
    // Level 1 (4 x 2): the 2 x 1 picture part is written, then its edge once.
    EXPECT_EQ(image.mBytes[32], (0 + 4 + 32 + 36) / 4);
    EXPECT_EQ(image.mBytes[33], (8 + 12 + 40 + 44) / 4);
    EXPECT_EQ(image.mBytes[34], image.mBytes[33]);
    EXPECT_EQ(image.mBytes[35], 200);
    EXPECT_EQ(image.mBytes[36], image.mBytes[32]);
    EXPECT_EQ(image.mBytes[38], image.mBytes[33]);
    EXPECT_EQ(image.mBytes[39], 200);
    // Level 2 (2 x 1): its 1 x 1 part, of the picture alone.
    EXPECT_EQ(image.mBytes[40], (2 * image.mBytes[32] + 2 * image.mBytes[33]) / 4);
    EXPECT_EQ(image.mBytes[41], image.mBytes[40]);
}

TEST(ImageTest, VideoLevelsRoundOddSizesUp) {
    TImage image;
    image.mWidth = 8;
    image.mHeight = 4;
    image.mColorNum = 1;
    image.allocateMemory();
    std::fill(image.mBytes.begin(), image.mBytes.end(), 200);
    std::fill(image.mBytes.begin(), image.mBytes.begin() + 32, 40);
    for (int y = 0; y < 3; ++y)
        image.mBytes[size_t(y) * 8 + 4] = 100; // the picture's last column
    image.fastVideoCalcLods(5, 3);
    // Level 1 is 4 x 2: the 3 x 2 part is written (its third column from the picture's last one
    // and the copy beside it), its last column repeated once.
    const uint8_t *level1 = &image.mBytes[32];
    EXPECT_EQ(level1[0], 40);
    EXPECT_EQ(level1[2], 100);
    EXPECT_EQ(level1[3], 100);
    EXPECT_EQ(level1[4 + 2], 100);
    EXPECT_EQ(level1[4 + 3], 100);
}

TEST(ImageTest, ChainOfAOnePixelSideHasOnlyLevelZero) {
    EXPECT_EQ(TImage::chainSize(1, 8, 4), 32u);
    EXPECT_EQ(TImage::chainSize(512, 512, 1), 349525u);
    TImage image;
    image.mWidth = 1;
    image.mHeight = 8;
    image.mColorNum = 3;
    image.allocateMemory();
    image.fastCalcLods(1, 5);
    EXPECT_EQ(image.mBytes.size(), 24u);
}

TEST(ImageTest, GradientAnalysisLooksOnlyAtInnerPixels) {
    TImageWithGradient image;
    image.mWidth = 3;
    image.mHeight = 3;
    image.mColorNum = 1;
    image.mBytes = {0, 0, 255, 0, 0, 255, 0, 0, 255};
    image.analize(1);
    EXPECT_EQ(image.mGradientPositions, std::vector<uint32_t>{4});
    EXPECT_TRUE(image.mWhitePositions.empty());
    TVector2 g;
    // The edge runs along y: the gradient points along -x.
    EXPECT_FALSE(image.getGradient(1, 1, g));
    int x = 0, y = 0;
    g = image.getRandomGradient(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    EXPECT_FLOAT_EQ(g.x, -1);
    EXPECT_FALSE(image.getRandomWhitePos(x, y));
}

} // namespace
