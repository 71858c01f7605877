/*
 * Checks how styled text is measured and drawn, using one pinned font at a height of 100 pixels so
 * that expected sizes can be written as plain numbers. The fixture prepares a fresh text object
 * for each test, which changes a few settings and then either asks for sizes or draws into a
 * bitmap and inspects its pixels. Positions are judged by the bounds of the sufficiently opaque
 * pixels, with tolerances for side bearings and soft edges. Draw may enlarge the bitmap it is
 * given, so the shadow tests check its size as well.
 */
#include "layers/OrvText.h"

#include "platform/fonts/Fonts.h"
#include "tests/support/WidgetTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// The numbers expected below belong to this font; when it cannot be loaded the tests fail instead
// of measuring a substitute.
const char *PinnedFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextDrawing : public testing::Test {
protected:
    // The application object comes first because Qt's font database needs it. The name is read
    // back because SetFontName can put another family in place of the requested one.
    void SetUp() override {
        WidgetTestApp();
        family = RegisterFontFile(PinnedFontFile);
        ASSERT_FALSE(family.empty()) << "the pinned font " << PinnedFontFile << " did not load";
        text.SetFontName(family);
        ASSERT_EQ(text.FontName(), family);
        text.SetFontHeight(100);
    }

    // Bounds of the pixels whose alpha passes the threshold; empty rectangle when none.
    static TRect32 inkBounds(const TBitmap32 &bitmap, int threshold = 128) {
        // The rectangle starts inside out, so the first pixel found sets all four edges. Right and
        // Bottom lie one past the ink: a single pixel at (5, 7) gives 5, 7, 6, 8.
        TRect32 r{bitmap.Width(), bitmap.Height(), -1, -1};
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (AlphaComponent(bitmap.Pixel(x, y)) >= threshold) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }

    std::string family;
    TGR32_Text text;
};

// Each further line adds the font height plus the descent: about 117 for one line, 117 + 124 = 241
// for two and 365 for three.
TEST_F(TextDrawing, LinesStackByLineHeightAndDescent) {
    float w1, h1, s1, w2, h2, s2, w3, h3, s3;
    text.SetText("Ag");
    text.CallSize(w1, h1, s1, true);
    text.SetText("Ag\nAg");
    text.CallSize(w2, h2, s2, true);
    // A CR LF pair must count as one break and a lone CR as another. Were the pair counted twice,
    // there would be four lines and h3 - h2 would be double the step.
    text.SetText("Ag\r\nAg\rAg");
    text.CallSize(w3, h3, s3, true);
    EXPECT_FLOAT_EQ(w1, w2);
    EXPECT_FLOAT_EQ(w2, w3);
    const float descent = h2 - h1 - 100;
    EXPECT_NEAR(h3 - h2, 100 + descent, 0.01);
    // DejaVu Sans at 100 pixels: about 93 above and 24 below the baseline.
    EXPECT_NEAR(descent, 24, 3);
    EXPECT_NEAR(h1, 117, 4);
    EXPECT_GT(s1, 20);
    EXPECT_LT(s1, 40);
}

TEST_F(TextDrawing, WidthIsTheWidestLineAndWordsAddTheBlank) {
    float w1, h, space, w2, w3;
    text.SetText("Hello");
    text.CallSize(w1, h, space, true);
    text.SetText("Hello Hello");
    text.CallSize(w2, h, space, true);
    EXPECT_NEAR(w2, 2 * w1 + space, 0.5);
    // The widest line stands between two short ones, so neither the first nor the last line can
    // supply the result.
    text.SetText("Hi\nHello Hello\nHi");
    text.CallSize(w3, h, space, true);
    EXPECT_FLOAT_EQ(w3, w2);
}

// The last argument of CallSize decides whether the font scale is applied. Only X is scaled, so a
// height that changed would show the two factors being mixed up.
TEST_F(TextDrawing, ScaleAppliesOnlyWhenAsked) {
    text.SetText("Hello");
    float w, h, space, ws, hs;
    text.CallSize(w, h, space, false);
    text.SetFontScale({2, 1});
    text.CallSize(ws, hs, space, true);
    EXPECT_NEAR(ws, 2 * w, 0.01);
    EXPECT_NEAR(hs, h, 0.01);
    float wu, hu;
    // The scale of 2 is still set here; the unscaled width must come back regardless.
    text.CallSize(wu, hu, space, false);
    EXPECT_FLOAT_EQ(wu, w);
}

TEST_F(TextDrawing, FullSizeAddsContourAndOnePixel) {
    text.SetText("Hello");
    float w, h, space;
    text.CallSize(w, h, space, true);
    struct Case {
        bool contour;
        float length;
        float extra;
    };
    // At height 100 a contour length of 10 is 10 pixels, so the extra is 10 + 1 = 11. With the
    // contour off, its length of 3 is ignored and only the one pixel remains.
    for (Case c : {Case{false, 3, 1}, Case{true, 3, 4}, Case{true, 10, 11}}) {
        text.SetContureEnable(c.contour);
        text.SetContureLength(c.length);
        float fw, fh;
        text.FullSize(fw, fh, true);
        EXPECT_NEAR(fw, w + c.extra, 0.001) << c.contour << " " << c.length;
        EXPECT_NEAR(fh, h + c.extra, 0.001) << c.contour << " " << c.length;
    }
}

// Text() stays empty while Lines() holds one blank, so that an empty text still has the width of a
// blank and the height of a line.
TEST_F(TextDrawing, EmptyTextIsOneBlankLine) {
    text.SetText("");
    EXPECT_EQ(text.Text(), "");
    ASSERT_EQ(text.Lines().size(), 1u);
    EXPECT_EQ(text.Lines()[0], " ");
    float w, h, space;
    text.CallSize(w, h, space, true);
    EXPECT_FLOAT_EQ(w, space);
    EXPECT_GT(h, 100);
}

TEST_F(TextDrawing, HeightAndFontFallBacks) {
    // Setting a height directly stops at 2999, whereas AdaptiveFontHeight multiplies the current
    // height and may pass that limit: 2000 * 2 = 4000.
    text.SetFontHeight(5000);
    EXPECT_EQ(text.FontHeight(), 2999);
    text.SetFontHeight(2000);
    text.AdaptiveFontHeight(2);
    EXPECT_EQ(text.FontHeight(), 4000);

    struct Case {
        const char *requested, *used;
    };
    // The first three names are replaced by a substitute; the last one is kept as requested.
    for (Case c : {Case{"Venecia", "Majestic"}, Case{"ELZEVIR", "Kalvaris Book"},
                   Case{"Times", "Arial"}, Case{"DejaVu Serif", "DejaVu Serif"}}) {
        text.SetFontName(c.requested);
        EXPECT_EQ(text.FontName(), c.used) << c.requested;
    }
    // Lower case on purpose: the lookup has to find "Majestic" whatever the case.
    EXPECT_TRUE(IsFontInstalled("majestic"));
}

struct AlignCase {
    TGR32_TextHAlign h;
    TGR32_TextVAlign v;
};

// Three draws along the diagonal cover the three horizontal and three vertical settings, as each
// axis is checked by itself.
TEST_F(TextDrawing, AlignmentPlacesTheInk) {
    text.SetContureEnable(false);
    text.SetFillSolid(Color32(255, 0, 0));
    text.SetText("HH");
    // The rectangle is inset from the 600 x 400 buffer, so text aligned to the buffer's left edge
    // would miss the expected 20 by more than the tolerance.
    const TFloatRect rect{20, 10, 580, 390};
    std::map<int, TRect32> inkByH, inkByV;
    for (AlignCase a : {AlignCase{tahLeft, tavTop}, AlignCase{tahCenter, tavCenter},
                        AlignCase{tahRight, tavBottom}}) {
        text.SetCoreHAlign(a.h);
        text.SetCoreVAlign(a.v);
        TBitmap32 buffer(600, 400);
        text.Draw(buffer, rect);
        inkByH[a.h] = inkBounds(buffer);
        inkByV[a.v] = inkBounds(buffer);
    }
    // "H" has a small side bearing: the ink starts and ends within a few pixels of the edges.
    EXPECT_NEAR(inkByH[tahLeft].Left, 20, 12);
    EXPECT_NEAR(inkByH[tahRight].Right, 580, 12);
    EXPECT_NEAR((inkByH[tahCenter].Left + inkByH[tahCenter].Right) / 2.0, 300, 2);
    // Capitals reach from the cap height to the baseline: the top line starts below the ascent.
    EXPECT_NEAR(inkByV[tavTop].Top, 10 + 93 - 73, 4);
    // Capitals leave the descent of about 24 empty, so the ink ends near 366 and not at 390.
    EXPECT_NEAR(inkByV[tavBottom].Bottom, 390 - 24, 4);
    const float middle = (inkByV[tavCenter].Top + inkByV[tavCenter].Bottom) / 2.0;
    EXPECT_GT(middle, inkByV[tavTop].Top + 50);
    EXPECT_LT(middle, inkByV[tavBottom].Bottom - 50);
}

TEST_F(TextDrawing, FillInsideGlyphsAndContourAtTheirEdge) {
    text.SetFontHeight(200);
    text.SetText("I");
    text.SetFillSolid(Color32(255, 0, 0));
    text.SetContureColor(Color32(0, 0, 255));
    // Counts exact matches only; blended edge pixels are left out.
    auto countColour = [](const TBitmap32 &b, TColor32 c) {
        int n = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                n += b.Pixel(x, y) == c;
        return n;
    };
    TBitmap32 plain(300, 300);
    text.SetContureEnable(false);
    text.Draw(plain, {0, 0, 300, 300});
    TRect32 ink = inkBounds(plain);
    ASSERT_FALSE(ink.IsEmpty());
    // The middle of the ink of an "I" lies in its stem, where the fill is solid.
    EXPECT_EQ(plain.Pixel((ink.Left + ink.Right) / 2, (ink.Top + ink.Bottom) / 2),
              Color32(255, 0, 0));
    EXPECT_EQ(countColour(plain, Color32(0, 0, 255)), 0);
    // Away from the glyph the buffer is clear, with the fill's colour at alpha 0.
    EXPECT_EQ(plain.Pixel(2, 2), Color32(255, 0, 0, 0));

    TBitmap32 outlined(300, 300);
    text.SetContureEnable(true);
    text.SetContureLength(5); // 10 pixels wide at 200
    text.Draw(outlined, {0, 0, 300, 300});
    TRect32 outlinedInk = inkBounds(outlined);
    EXPECT_EQ(outlined.Pixel((outlinedInk.Left + outlinedInk.Right) / 2,
                             (outlinedInk.Top + outlinedInk.Bottom) / 2),
              Color32(255, 0, 0));
    // The stem is about 146 pixels tall at this height, so two solid blue columns on each side
    // would already make 584.
    EXPECT_GT(countColour(outlined, Color32(0, 0, 255)), 400);
    // The contour's outer half makes the ink wider by about its half width on each side.
    EXPECT_NEAR(outlinedInk.Width() - ink.Width(), 10, 3);
}

TEST_F(TextDrawing, ShadowFallsDownRightAndGrowsTheBuffer) {
    text.SetContureEnable(false);
    text.SetText("I");
    text.SetFillSolid(Color32(255, 255, 255));
    TBitmap32 plain(200, 200);
    // Drawn without a shadow first, to learn where the glyph itself lies.
    text.Draw(plain, {0, 0, 200, 200});
    TRect32 ink = inkBounds(plain);

    text.SetShadowEnable(true);
    TBitmap32 shadowed(200, 200);
    text.Draw(shadowed, {0, 0, 200, 200});
    // Line height 100: offset 3, radius 2.
    ASSERT_EQ(shadowed.Width(), 205);
    ASSERT_EQ(shadowed.Height(), 205);
    const int midY = (ink.Top + ink.Bottom) / 2;
    // One pixel outside the glyph is still within the offset of 3, so the dark shadow shows; red 0
    // tells it from the white text.
    TColor32 beside = shadowed.Pixel(ink.Right + 1, midY);
    EXPECT_GT(AlphaComponent(beside), 100);
    EXPECT_EQ(RedComponent(beside), 0);
    TColor32 below = shadowed.Pixel((ink.Left + ink.Right) / 2, ink.Bottom + 1);
    EXPECT_GT(AlphaComponent(below), 100);
    // Nothing falls up or left of the glyph; every pixel keeps at least alpha 1.
    EXPECT_EQ(AlphaComponent(shadowed.Pixel(ink.Left - 3, midY)), 1);
    EXPECT_EQ(AlphaComponent(shadowed.Pixel((ink.Left + ink.Right) / 2, ink.Top - 3)), 1);
    // The glyph is drawn over its shadow and keeps its pure colour.
    EXPECT_EQ(shadowed.Pixel(ink.Left + 2, midY), Color32(255, 255, 255));
}

TEST_F(TextDrawing, SmallTextGetsNoShadow) {
    text.SetFontHeight(15);
    text.SetShadowEnable(true);
    TBitmap32 buffer(100, 50);
    text.Draw(buffer, {0, 0, 100, 50});
    // An unchanged size is the sign that no shadow was made, since a shadow enlarges the buffer.
    EXPECT_EQ(buffer.Width(), 100);
    EXPECT_EQ(buffer.Height(), 50);
}

TEST_F(TextDrawing, TextureFillTilesFromTheOrigin) {
    // A square picture, left half white and right half black.
    const std::string file =
        (std::filesystem::temp_directory_path() / "kalvaris_text_texture.png").string();
    QImage picture(20, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, x < 10 ? 0xFFFFFFFF : 0xFF000000);
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    text.SetContureEnable(false);
    text.SetFontHeight(380);
    text.SetText("\u2588"); // a full block covers the middle of the buffer
    text.SetFillMode(tfmTexture);
    text.SetFillTextureName(file);
    TBitmap32 buffer(1000, 400);
    text.Draw(buffer, {0, 0, 1000, 400});
    std::filesystem::remove(file);
    // Wider than high: the tile is 15 % of 400 = 60 pixels high and, square, 60 wide.
    const int y = 200;
    TRect32 ink = inkBounds(buffer);
    // The first tile edge at or right of the ink's left side, counted from the buffer's origin:
    // ink from 385 gives (385 + 59) / 60 * 60 = 420.
    int x0 = ((ink.Left + 59) / 60) * 60;
    ASSERT_LT(x0 + 60, ink.Right);
    // White fills offsets 0 to 29 of a tile and black 30 to 59, so 5, 35 and 65 must be white,
    // black and white again.
    EXPECT_EQ(buffer.Pixel(x0 + 5, y), Color32(255, 255, 255));
    EXPECT_EQ(buffer.Pixel(x0 + 35, y), Color32(0, 0, 0));
    EXPECT_EQ(buffer.Pixel(x0 + 65, y), Color32(255, 255, 255));
    // The text does not hold on to the loaded picture after drawing.
    EXPECT_TRUE(text.FillTexture().Empty());
}

TEST_F(TextDrawing, AssignCopiesAllButScaleAndSkew) {
    TGR32_Text copy;
    text.SetText("One\nTwo");
    text.SetCoreAngle(12);
    text.SetFontScale({2, 3});
    text.FillGradient().SetStyle(gsDiamond);
    EXPECT_FALSE(copy.EqualsEx(&text));
    copy.Assign(text);
    // Equality holds although the source is scaled by 2 and 3 and the copy by 1 and 1, so EqualsEx
    // leaves the scale out too.
    EXPECT_TRUE(copy.EqualsEx(&text));
    EXPECT_EQ(copy.Lines().size(), 2u);
    EXPECT_EQ(copy.FontScale().X, 1);
    EXPECT_EQ(copy.FontScale().Y, 1);
    EXPECT_FALSE(copy.EqualsEx(nullptr));
}

} // namespace
