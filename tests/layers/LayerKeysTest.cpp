/*
 * Checks the text forms in which background, text and text mask settings are stored, and the
 * bitmaps made from them. Backgrounds go through a key separated by semicolons or through an XML
 * element; texts go through XML whose angle brackets are replaced by markers. Exact expected
 * strings pin the order and spelling of the fields, while loads of short or foreign input pin what
 * is reset and what is kept. The bitmap tests then look at sizes, depths and single pixels, using
 * small pictures written to the temporary folder and removed after use.
 */
#include "layers/BackgroundData.h"
#include "layers/TextData.h"

#include "platform/fonts/Fonts.h"
#include "core/ProjectFile.h"
#include "tests/support/WidgetTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Field order after the marker: type, single colour, gradient type, two gradient colours, texture
// file, texture size, photo file, mask file. Each field ends with a semicolon, the last one too.
const std::string ClearedKey = "*BGDATA*;0;0;11;0;16777215;;20;;;";

// Paints one half white and the other black, split at w / 2; leftWhite picks the white half. With
// w = 16 and leftWhite set, columns 0 to 7 are white. The caller removes the file.
std::string tempPicture(const char *name, int w, int h, bool leftWhite) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, (x < w / 2) == leftWhite ? 0xFFFFFFFF : 0xFF000000);
    picture.save(QString::fromStdString(path));
    return path;
}

TEST(BackgroundKey, ClearedFillWritesAndReadsTheGoldenKey) {
    TBackgroundData data;
    EXPECT_EQ(data.SaveToString(), ClearedKey);
    TBackgroundData read;
    // Values other than the defaults, so that equality afterwards proves the load has overwritten
    // them.
    read.SingleColor = 5;
    read.TextureSize = 3;
    read.LoadFromString(ClearedKey);
    EXPECT_TRUE(read.EqualsData(data));
}

TEST(BackgroundKey, RoundTripsEveryField) {
    TBackgroundData data;
    data.BackgroundType = btTexture;
    data.SingleColor = -2147483633; // a system colour
    data.GradientType = 22;
    data.GradientColor1 = 0x123456;
    data.GradientColor2 = 0x654321;
    // A semicolon in a path would end the field, so it is written as %3B, and the percent sign
    // itself as %25. That is why the photo name, which already contains %3B, becomes %253B:
    // unescaped, it would be read back as a semicolon.
    data.TextureFile = "/pictures/a;b 100%.jpg";
    data.TextureSize = 7;
    data.PhotoFile = "/pictures/photo%3B.png";
    data.MaskFile = "/masks/m.png";
    std::string key = data.SaveToString();
    EXPECT_EQ(key, "*BGDATA*;2;-2147483633;22;1193046;6636321;/pictures/a%3Bb 100%25.jpg;7;"
                   "/pictures/photo%253B.png;/masks/m.png;");
    TBackgroundData read;
    read.LoadFromString(key);
    EXPECT_TRUE(read.EqualsData(data));
}

TEST(BackgroundKey, ShortOrForeignKeysAndReadDefaults) {
    struct Case {
        // The colours, size and mask of a row count only where changes is true; rejected keys are
        // judged by the type alone.
        const char *key;
        bool changes;
        int32_t colour1, colour2, textureSize;
        const char *mask;
    };
    const Case cases[] = {
        // Nine fields: the mask reads empty.
        {"*BGDATA*;1;0;11;0;16777215;;20;;", true, 0, 16777215, 20, ""},
        // Eight fields, or another marker: nothing changes.
        {"*BGDATA*;1;0;11;0;16777215;;20;", false, 0, 0, 0, ""},
        {"*BGDATA2*;1;0;11;0;16777215;;20;;;", false, 0, 0, 0, ""},
        // Colours that are not numbers take the reverse of the cleared values.
        {"*BGDATA*;1;0;11;x;y;;20;;m.png;", true, 0xFFFFFF, 0, 20, "m.png"},
        {"*BGDATA*;1;0;11;0;0;;zz;;;", true, 0, 0, 20, ""},
        {"*BGDATA*;1;0;11;0;0;;0;;;", true, 0, 0, 1, ""},
    };
    for (const Case &c : cases) {
        TBackgroundData data;
        // Starts from values a fresh object does not have, so fields filled by a key can be told
        // from untouched ones. The mask "old" shows that an empty last field clears the name.
        data.GradientColor1 = data.GradientColor2 = data.TextureSize = 0;
        data.MaskFile = "old";
        data.LoadFromString(c.key);
        // Every key carries type 1, the gradient, while a fresh object is a colour fill, so the
        // type tells whether the key was accepted.
        EXPECT_EQ(data.BackgroundType == btGradient, c.changes) << c.key;
        if (!c.changes)
            continue;
        EXPECT_EQ(data.GradientColor1, c.colour1) << c.key;
        EXPECT_EQ(data.GradientColor2, c.colour2) << c.key;
        // A size that is no number falls back to 20, but a readable 0 is raised to 1.
        EXPECT_EQ(data.TextureSize, c.textureSize) << c.key;
        EXPECT_EQ(data.MaskFile, c.mask) << c.key;
    }
}

TEST(BackgroundElement, WritesItsChildrenInOrderAndReadsMissingAsColour) {
    TProjectFile file;
    TElementDocXML *layer = file.AddElementXML("Layer", nullptr);
    TBackgroundData data;
    data.BackgroundType = btPhoto;
    data.PhotoFile = "p.jpg";
    data.SaveToXML(&file, layer);
    EXPECT_EQ(file.SimploXML().AsString(),
              "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Layer><BackgroundData><Type>3</Type>"
              "<Color>0</Color><GrType>11</GrType><GrColor1>0</GrColor1>"
              "<GrColor2>16777215</GrColor2><Texture></Texture><TexSize>20</TexSize>"
              "<Photo>p.jpg</Photo><Mask></Mask></BackgroundData></Layer>");
    TBackgroundData read;
    read.LoadFromXML(&file, layer);
    EXPECT_TRUE(read.EqualsData(data));

    TProjectFile bare;
    TElementDocXML *empty = bare.AddElementXML("Layer", nullptr);
    // The same object is loaded again on purpose: without a BackgroundData element only the type
    // goes back to colour, and the photo name of the previous load stays.
    read.LoadFromXML(&bare, empty);
    EXPECT_EQ(read.BackgroundType, btColor);
    EXPECT_EQ(read.PhotoFile, "p.jpg");
}

// Both objects are colour fills, for which EqualsBackground looks at the single colour and passes
// over texture and mask names. EqualsData also compares what is not shown.
TEST(BackgroundEquality, VisibleFillOnlyComparesWhatItShows) {
    TBackgroundData a, b;
    b.MaskFile = "m.png";
    b.TextureFile = "t.png";
    EXPECT_TRUE(a.EqualsBackground(b));
    EXPECT_FALSE(a.EqualsData(b));
    b.SingleColor = 1;
    EXPECT_FALSE(a.EqualsBackground(b));
}

// A mask name makes each kind 1024 x 768 with 32 bits, for the alpha channel. Without one, colour
// and gradient need just 256 x 256, while texture and photo follow the show's proportions: 1024 *
// 160 / 284 = 576.9, hence 577 rows and not the 576 of an exact 16:9.
TEST(BackgroundBitmap, SizesAndDepthsByKindAndMask) {
    struct Case {
        TBackgroundType type;
        bool mask;
        int w, h, bits;
    };
    // The default 16:9 show: round(16 / 9 * 160) = 284 : 160 inside 1024 x 1024.
    const Case cases[] = {
        {btColor, false, 256, 256, 24},    {btColor, true, 1024, 768, 32},
        {btGradient, false, 256, 256, 24}, {btGradient, true, 1024, 768, 32},
        {btTexture, false, 1024, 577, 24}, {btTexture, true, 1024, 768, 32},
        {btPhoto, false, 1024, 577, 24},   {btPhoto, true, 1024, 768, 32},
    };
    for (const Case &c : cases) {
        TBackgroundData data;
        data.BackgroundType = c.type;
        // The file need not exist: the name alone decides size and depth.
        if (c.mask)
            data.MaskFile = "/no/such/mask.png";
        auto probe = data.CreateBitmap(true, true, 16.0 / 9.0);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->Bitmap.Width(), c.w) << int(c.type) << c.mask;
        EXPECT_EQ(probe->Bitmap.Height(), c.h) << int(c.type) << c.mask;
        EXPECT_EQ(probe->BitsPerPixel, c.bits) << int(c.type) << c.mask;
    }
    TBackgroundData unknown;
    // A type outside the known kinds gives a null pointer, so callers have to test the result
    // before using it.
    unknown.BackgroundType = static_cast<TBackgroundType>(9);
    EXPECT_EQ(unknown.CreateBitmap(true, false, 16.0 / 9.0), nullptr);
}

TEST(BackgroundBitmap, ColourGradientAndMask) {
    TBackgroundData colour;
    colour.SingleColor = 0x0080FF; // TColor: red FF, green 80
    auto plain = colour.CreateBitmap(true, false, 16.0 / 9.0);
    EXPECT_EQ(plain->Bitmap.Pixel(100, 100), Color32(255, 128, 0));

    TBackgroundData system;
    system.SingleColor = int32_t(0x80000005u); // the window colour of the fixed table
    EXPECT_EQ(system.CreateBitmap(true, false, 16.0 / 9.0)->Bitmap.Pixel(0, 0),
              Color32(255, 255, 255));

    TBackgroundData gradient;
    gradient.BackgroundType = btGradient; // vertical, black to white
    auto graded = gradient.CreateBitmap(true, false, 16.0 / 9.0);
    // The bitmap is 256 rows high, so rows 0 and 255 are the two ends of the gradient and carry
    // its pure colours.
    EXPECT_EQ(graded->Bitmap.Pixel(10, 0), Color32(0, 0, 0));
    EXPECT_EQ(graded->Bitmap.Pixel(10, 255), Color32(255, 255, 255));

    // The mask of 64 x 48 is stretched 16 times to 1024 x 768. Its white half ends before column
    // 512, so column 100 is opaque and column 900 transparent; the fill colour stays in the pixel
    // even where alpha is 0.
    const std::string maskFile = tempPicture("kalvaris_bg_mask.png", 64, 48, true);
    colour.MaskFile = maskFile;
    auto masked = colour.CreateBitmap(true, false, 16.0 / 9.0);
    std::filesystem::remove(maskFile);
    EXPECT_EQ(masked->Bitmap.Pixel(100, 400), Color32(255, 128, 0, 255));
    EXPECT_EQ(masked->Bitmap.Pixel(900, 400), Color32(255, 128, 0, 0));

    // A mask that cannot be loaded hides the fill instead of leaving it unmasked.
    TBackgroundData missingMask = colour;
    missingMask.MaskFile = "/no/such/mask.png";
    EXPECT_EQ(AlphaComponent(missingMask.CreateBitmap(true, false, 16.0 / 9.0)->Bitmap.Pixel(5, 5)),
              0);
}

TEST(BackgroundBitmap, TilesRepeatFromTheCorner) {
    const std::string tileFile = tempPicture("kalvaris_bg_tile.png", 16, 16, true);
    TBackgroundData data;
    data.BackgroundType = btTexture;
    data.TextureFile = tileFile;
    data.TextureSize = 16; // tiles of 64 pixels
    auto tiled = data.CreateBitmap(true, false, 16.0 / 9.0);
    std::filesystem::remove(tileFile);
    // The 16 pixel picture is enlarged 4 times, so each tile is white in columns 0 to 31 and black
    // in 32 to 63. Pixel 74 is position 10 of the second tile and must look like pixel 10.
    EXPECT_EQ(tiled->Bitmap.Pixel(10, 10), Color32(255, 255, 255));
    EXPECT_EQ(tiled->Bitmap.Pixel(50, 10), Color32(0, 0, 0));
    EXPECT_EQ(tiled->Bitmap.Pixel(64 + 10, 64 + 10), Color32(255, 255, 255));
}

class TextKey : public testing::Test {
protected:
    void SetUp() override { WidgetTestApp(); }
};

// Colours are stored as unsigned decimal ARGB, for instance 4278190080 for 0xFF000000, and a true
// flag as -1. A changed default or a reordered child breaks this comparison.
TEST_F(TextKey, DefaultTextWritesItsChildrenInOrder) {
    TTextData data;
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><TEXTDATA><Text>New Text</Text>"
        "<FontName>Arial</FontName><FontH>96</FontH><FontStyle>0</FontStyle>"
        "<CoreHAlign>1</CoreHAlign><CoreVAlign>1</CoreVAlign><ShadowEnable>0</ShadowEnable>"
        "<FillMode>0</FillMode><FillSolid>4294967295</FillSolid>"
        "<FillGradientColor1>4294965930</FillGradientColor1>"
        "<FillGradientColor2>4289395455</FillGradientColor2>"
        "<FillGradientStyle>11</FillGradientStyle><FillTextureName></FillTextureName>"
        "<ContureEnable>-1</ContureEnable><ContureLength>3</ContureLength>"
        "<ContureColor>4278190080</ContureColor><CoreAngle>0</CoreAngle></TEXTDATA>";
    std::string expected = xml;
    // The search resumes at the place just replaced. This ends because neither marker contains an
    // angle bracket.
    for (auto [from, to] : {std::pair{"<", "**ot**"}, {">", "**ct**"}})
        for (size_t pos = 0; (pos = expected.find(from, pos)) != std::string::npos;)
            expected.replace(pos, 1, to);
    const std::string key = data.SaveToString();
    EXPECT_TRUE(key.starts_with("**ot**?xml"));
    EXPECT_EQ(key, expected);
}

TEST_F(TextKey, RoundTripsAndKeepsMarkupCharacters) {
    TTextData data;
    // The brackets must survive both the XML escaping and the marker replacement of the key, and
    // the line break must not be lost.
    data.SetText("a < b > c\nline two");
    data.SetFontStyle(fsBold | fsUnderline);
    data.SetCoreHAlign(tahRight);
    data.SetCoreVAlign(tavTop);
    data.SetShadowEnable(true);
    data.SetFillMode(tfmGradient);
    data.SetFillSolid(0x80112233);
    data.FillGradient().SetColor1(0xFF010203);
    data.FillGradient().SetStyle(gsButterfly);
    // This and the two other fractions below are exact in binary, so the comparison needs no
    // tolerance.
    data.SetContureLength(2.5f);
    data.SetCoreAngle(-12.25f);
    data.SetFontHeight(61.5f);
    TTextData read;
    ASSERT_TRUE(read.LoadFromString(data.SaveToString()));
    EXPECT_TRUE(read.EqualsEx(&data));
    EXPECT_EQ(read.Text(), "a < b > c\nline two");
}

// What a missing child leaves differs by field. Font height and gradient style keep their former
// values, whereas text, fill and contour take read defaults unlike those of a new object: empty
// text instead of "New Text", black instead of white, contour off instead of on. The root's name
// is not checked, as ANY is accepted.
TEST_F(TextKey, MissingValuesTakeTheirReadDefaults) {
    TTextData data;
    data.SetFontHeight(50);
    data.FillGradient().SetStyle(gsDiamond);
    ASSERT_TRUE(
        data.LoadFromString("**ot**?xml version=\"1.0\"?**ct****ot**ANY**ct****ot**/ANY**ct**"));
    EXPECT_EQ(data.Text(), "");
    EXPECT_EQ(data.FontName(), "Arial");
    EXPECT_EQ(data.FontHeight(), 50);
    EXPECT_EQ(data.CoreHAlign(), tahCenter);
    EXPECT_EQ(data.FillSolid(), 0xFF000000u);
    EXPECT_EQ(data.FillGradient().Color1(), 0xFFFFFFFFu);
    EXPECT_EQ(data.FillGradient().Color2(), 0xFF7F7F7Fu);
    EXPECT_EQ(data.FillGradient().Style(), gsDiamond);
    EXPECT_FALSE(data.ContureEnable());
    EXPECT_EQ(data.ContureLength(), 1);

    // Input that is too short or lacks the opening marker is reported by the return value.
    EXPECT_FALSE(data.LoadFromString("**ot**?xml"));
    EXPECT_FALSE(data.LoadFromString("plain text that is long"));
}

TEST_F(TextKey, TexturesAreSizedAtHeight96OrEnlargedInVideoMode) {
    const std::string family = RegisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    TTextData data;
    data.SetFontName(family);
    data.SetText("Title");
    TPoint size96 = data.GetTextSizeForFont96();
    auto probe = data.CreateBitmap(true, 0, false);
    EXPECT_EQ(data.FontHeight(), 96);
    EXPECT_EQ(probe->Bitmap.Width(), size96.X);
    EXPECT_EQ(probe->Bitmap.Height(), size96.Y);
    auto drawn = data.CreateBitmap(false, 0, false);
    EXPECT_EQ(drawn->Bitmap.Width(), size96.X);

    // Comes after the checks at height 96 because video mode changes the object itself: it raises
    // the font height until the larger side is about 0.9 * 2048 = 1843 pixels.
    auto video = data.CreateBitmap(true, 0, true);
    int larger = std::max(video->Bitmap.Width(), video->Bitmap.Height());
    EXPECT_NEAR(larger, 0.9 * 2048, 0.02 * 2048);
    EXPECT_GT(data.FontHeight(), 96);

    TTextData longText;
    longText.SetFontName(family);
    longText.SetText(std::string(400, 'W'));
    // At height 96 this line would be wider than 2048 pixels, so a smaller height is chosen to fit
    // it.
    EXPECT_LT(longText.GetFontHeigthSize(), 96);
    auto fitted = longText.CreateBitmap(true, 0, false);
    EXPECT_LE(fitted->Bitmap.Width(), 2048);
}

class TextMask : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp();
        family = RegisterFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    }
    std::string family;
};

TEST_F(TextMask, SpacedLettersAreWiderAndPixelsAreBlackOrWhite) {
    // The key is the marker, the text, the font family and four flags, with four bars between the
    // parts. A last flag of 1 puts spaces between the letters.
    auto plain = CreateTextMaskBitmap("*TEXTMASK*ABC||||" + family + "||||0000", 256);
    auto spaced = CreateTextMaskBitmap("*TEXTMASK*ABC||||" + family + "||||0001", 256);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(spaced, nullptr);
    EXPECT_LT(plain->Width(), 256);
    EXPECT_LT(spaced->Height(), 256);
    // "A B C" at the same height needs a smaller size: fewer rows than "ABC".
    EXPECT_LT(spaced->Height(), plain->Height());
    int white = 0;
    for (int y = 0; y < spaced->Height(); ++y)
        for (int x = 0; x < spaced->Width(); ++x) {
            TColor32 c = spaced->Pixel(x, y);
            // Smoothed edges would give greys, which the mask must not contain.
            ASSERT_TRUE(c == 0xFF000000u || c == 0xFFFFFFFFu) << std::hex << c;
            white += c == 0xFFFFFFFFu;
        }
    EXPECT_GT(white, 0);
}

TEST_F(TextMask, OddKeys) {
    TBitmap32 bitmap(5, 5);
    // An empty key empties the target, while a key without font and flags still sizes it to the
    // requested width, black at the tested pixel.
    DrawTextMaskToBitmap32(&bitmap, "", 64);
    EXPECT_TRUE(bitmap.Empty());
    DrawTextMaskToBitmap32(&bitmap, "*TEXTMASK*only text", 64);
    EXPECT_EQ(bitmap.Width(), 64);
    EXPECT_EQ(bitmap.Pixel(3, 3), 0xFF000000u);
    // An empty text ends its growth and gives no picture.
    EXPECT_EQ(CreateTextMaskBitmap("*TEXTMASK*||||" + family + "||||0000", 128), nullptr);
    const std::string picture = tempPicture("kalvaris_mask_picture.png", 10, 6, true);
    // Without the marker the string is taken as a picture path. The picture keeps its width of 10
    // and is not enlarged to 100.
    auto loaded = CreateTextMaskBitmap(picture, 100);
    std::filesystem::remove(picture);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 10);
}

} // namespace
