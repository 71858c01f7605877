/*
 * Saves text and picture layers to a string, loads them into a canvas of the same or another size,
 * and compares positions, fonts and contents. Positions and font heights follow the canvas size,
 * so one string gives smaller layers on a smaller canvas. Layers are repainted after their content
 * or font changes, before their rectangles are used. The last tests cover automatic cropping and
 * which layer a click reaches.
 */
#include "layers/logo/WatermarkText.h"
#include "layers/logo/LogoLayers.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class WatermarkText : public ScratchFolderTest {
protected:
    // The base class goes first, as picture() needs a path in the scratch folder.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp();
    }
    // Uses one file name, so a second picture in the same test replaces the first on disk.
    std::string picture(int w, int h) {
        const std::string name = path("logo.png");
        TBitmap32(w, h, 0xFF20A040).ToQImage().save(QString::fromStdString(name));
        return name;
    }
    static TLogoCanvas canvas(int w, int h) {
        TLogoCanvas c;
        c.Bitmap.SetSize(w, h);
        return c;
    }
    // The canvas owns the layer, so the pointer must not outlive it. Callers pass 0 for Right and
    // Bottom and leave the extent to RepaintText, which therefore runs last.
    static TTextLayer *addText(TLogoCanvas &c, const std::string &text, TFloatRect at) {
        auto *layer = c.Add<TTextLayer>();
        layer->OriginalText = text;
        layer->Location = at;
        layer->RepaintText();
        return layer;
    }
    // Matches classes derived from T as well and keeps the canvas order. The pointers do not own
    // the layers.
    template <class T> static std::vector<T *> layersOf(const TLogoCanvas &c) {
        std::vector<T *> result;
        for (const auto &layer : c.Layers())
            if (auto *t = dynamic_cast<T *>(layer.get()))
                result.push_back(t);
        return result;
    }
};

TEST_F(WatermarkText, CanvasWithoutLayersGivesEmptyTextAndEmptyTextAddsNothing) {
    TLogoCanvas c = canvas(320, 180);
    EXPECT_EQ(SaveWatermarkLayers(c), "");
    LoadWatermarkLayers(c, "");
    EXPECT_TRUE(c.Layers().empty());
}

TEST_F(WatermarkText, ReadOnAHalfSizeCanvasGivesHalfCoordinatesAndFontHeights) {
    TLogoCanvas big = canvas(1280, 720);
    auto *image = big.Add<TImageLayer>();
    image->Location = {100, 200, 300, 400};
    image->SetFileName(picture(64, 64));
    image->Bitmap.MasterAlpha = 128;
    image->ShadowEnabled = true;
    image->RepaintBitmap();
    TTextLayer *text = addText(big, "Logo", {600, 100, 0, 0});
    text->Text.SetFontHeight(72);
    // addText painted with the former height, so the new one needs another repaint.
    text->RepaintText();
    // Taken after the repaints, which may fit the rectangles to their content, so the halves below
    // are not worked out from the numbers given above.
    const TFloatRect imageAt = image->Location, textAt = text->Location;

    const std::string stored = SaveWatermarkLayers(big);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find('<'), std::string::npos);
    EXPECT_EQ(stored.find('>'), std::string::npos);

    TLogoCanvas small = canvas(640, 360);
    LoadWatermarkLayers(small, stored);
    const auto images = layersOf<TImageLayer>(small);
    const auto texts = layersOf<TTextLayer>(small);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(images[0]->Location.Left, imageAt.Left / 2, 1);
    EXPECT_NEAR(images[0]->Location.Top, imageAt.Top / 2, 1);
    EXPECT_NEAR(images[0]->Location.Right, imageAt.Right / 2, 1);
    EXPECT_NEAR(images[0]->Location.Bottom, imageAt.Bottom / 2, 1);
    EXPECT_EQ(images[0]->Bitmap.MasterAlpha, 128);
    EXPECT_TRUE(images[0]->ShadowEnabled);
    EXPECT_EQ(images[0]->FileName(), image->FileName());
    EXPECT_NEAR(texts[0]->Location.Left, textAt.Left / 2, 0.01);
    EXPECT_NEAR(texts[0]->Location.Top, textAt.Top / 2, 0.01);
    EXPECT_EQ(texts[0]->Text.FontHeight(), 36);
    EXPECT_EQ(texts[0]->OriginalText, "Logo");
}

TEST_F(WatermarkText, MissingKeysTakeTheReadDefaultsAndOtherElementsAreSkipped) {
    // **ot** and **ct** stand for the opening and closing angle brackets. The text layer gives
    // nothing but its text, and the picture layer is empty.
    const std::string stored = "**ot**WatermarkCollage**ct****ot**TTextLayer**ct**"
                               "**ot**Text**ct**A**ot**/Text**ct****ot**/TTextLayer**ct**"
                               "**ot**TShapeLayer**ct****ot**/TShapeLayer**ct**"
                               "**ot**TImageLayer**ct****ot**/TImageLayer**ct**"
                               "**ot**/WatermarkCollage**ct**";
    TLogoCanvas c = canvas(1000, 1000);
    LoadWatermarkLayers(c, stored);
    // Three elements give two layers: the shape is skipped without ending the reading, so the
    // picture after it takes index 1.
    ASSERT_EQ(c.Layers().size(), 2u);
    auto *text = dynamic_cast<TTextLayer *>(c.Layers()[0].get());
    auto *image = dynamic_cast<TImageLayer *>(c.Layers()[1].get());
    ASSERT_TRUE(text && image);
    EXPECT_EQ(text->Text.FontHeight(), 5); // 0.005 of the height
    EXPECT_EQ(text->Text.FontName(), "Arial");
    EXPECT_EQ(text->Text.FillSolid(), 0xFF000000u);
    EXPECT_EQ(text->Text.CoreHAlign(), tahCenter);
    EXPECT_FLOAT_EQ(text->Location.Left, 100);
    EXPECT_FLOAT_EQ(text->Location.Top, 100);
    EXPECT_EQ(image->ContureSize, 1);
    EXPECT_EQ(image->ContureColor, 0xFFFFFFFFu);
    EXPECT_EQ(image->Bitmap.MasterAlpha, 255);
    EXPECT_EQ(image->BorderSize, 5);
    // A missing picture shows as a small black square in the default frame.
    EXPECT_EQ(image->SourceBitmap.Width(), 5);
    EXPECT_EQ(image->SourceBitmap.Pixel(2, 2), 0xFF000000u);
}

TEST_F(WatermarkText, TextsWithEscapeTokensKeepTheOtherLayers) {
    struct Case {
        std::string typed, readBack;
    };
    // Typed tokens cannot be told from written ones and come back as brackets. Text starting with
    // ot** would form a false **ot** with the last asterisks of the **ct** before it, so a space
    // splits the pair and ot**z returns as ot* *z. Text ending in **ot meets the same problem with
    // the token after it.
    const Case cases[] = {
        {"a<b>c", "a<b>c"},         {"x**ct**y", "x>y"},     {"x**ot**y", "x<y"},
        {"1 &gmpt; 2", "1 > 2"},    {"1 &lmpt; 2", "1 < 2"}, {"ot**z", "ot* *z"},
        {"*ot**z", "*ot* *z"},      {"z**ot", "z* *ot"},     {"z**ot*", "z* *ot*"},
        {"**ot**ct**ot**", "<ct<"},
    };
    for (const Case &c : cases) {
        TLogoCanvas before = canvas(400, 300);
        // The odd text stands between two plain ones and has its own font, so a broken element
        // shows as a lost layer, font or neighbour.
        addText(before, "first", {10, 10, 0, 0});
        TTextLayer *odd = addText(before, c.typed, {20, 20, 0, 0});
        odd->Text.SetFontName("DejaVu Sans");
        addText(before, "last", {30, 30, 0, 0});

        TLogoCanvas after = canvas(400, 300);
        LoadWatermarkLayers(after, SaveWatermarkLayers(before));
        const auto texts = layersOf<TTextLayer>(after);
        ASSERT_EQ(texts.size(), 3u) << c.typed;
        EXPECT_EQ(texts[0]->OriginalText, "first") << c.typed;
        EXPECT_EQ(texts[1]->OriginalText, c.readBack) << c.typed;
        EXPECT_EQ(texts[1]->Text.FontName(), "DejaVu Sans") << c.typed;
        EXPECT_EQ(texts[2]->OriginalText, "last") << c.typed;
        EXPECT_FLOAT_EQ(texts[2]->Location.Left, 30) << c.typed;
    }
}

TEST_F(WatermarkText, ZeroSizedCanvasWritesAndReadsOnlyFiniteNumbers) {
    // A share of a zero width or height would be a division by zero. Both directions are tried:
    // writing at zero size, then writing at 800 by 600 and reading at zero size.
    TLogoCanvas empty = canvas(0, 0);
    addText(empty, "T", {5, 5, 0, 0});
    auto *image = empty.Add<TImageLayer>();
    image->Location = {1, 1, 2, 2};
    image->SetFileName(picture(8, 8));
    image->RepaintBitmap();
    const std::string stored = SaveWatermarkLayers(empty);
    for (const char *bad : {"nan", "inf", "NaN", "Inf"})
        EXPECT_EQ(stored.find(bad), std::string::npos) << bad;

    TLogoCanvas large = canvas(800, 600);
    addText(large, "T", {5, 5, 0, 0});
    auto *second = large.Add<TImageLayer>();
    second->Location = {100, 100, 200, 200};
    second->SetFileName(picture(8, 8));
    second->RepaintBitmap();
    TLogoCanvas again = canvas(0, 0);
    LoadWatermarkLayers(again, SaveWatermarkLayers(large));
    ASSERT_EQ(again.Layers().size(), 2u);
    for (const auto &layer : again.Layers()) {
        const TFloatRect r = layer->Location;
        EXPECT_TRUE(std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) &&
                    std::isfinite(r.Bottom));
    }
    // Index 1 is the picture, since layers come back in the order they were added.
    auto *read = dynamic_cast<TImageLayer *>(again.Layers()[1].get());
    EXPECT_TRUE(std::isfinite(read->Sx) && std::isfinite(read->Sy));
}

TEST_F(WatermarkText, TurnedPictureLosesAutoCropAtItsNextRepaint) {
    TLogoCanvas c = canvas(400, 300);
    auto *image = c.Add<TImageLayer>();
    image->Location = {10, 10, 110, 60};
    image->SetFileName(picture(40, 40));
    image->Angle = 30;
    // Still true after the angle is set, so it is the repaint that switches cropping off.
    ASSERT_TRUE(image->AutoCrop);
    image->RepaintBitmap();
    EXPECT_FALSE(image->AutoCrop);
}

TEST_F(WatermarkText, SelectionFrameIsNotWrittenAndClickOnUpperLayerGoesToIt) {
    TLogoCanvas c = canvas(400, 300);
    TTextLayer *lower = addText(c, "LOWER", {10, 10, 0, 0});
    TTextLayer *upper = addText(c, "UP", {20, 12, 0, 0});
    // The frame sits in the canvas list like the texts, so saving has to leave it out by its kind.
    // ChildLayer is set before FollowChild, which needs a layer to follow.
    auto *frame = c.Add<TWzRubberbandLayer>(c);
    frame->ChildLayer = lower;
    frame->FollowChild();
    const std::string withFrame = SaveWatermarkLayers(c);
    EXPECT_EQ(withFrame.find("Rubberband"), std::string::npos);
    // The first point lies just inside the upper text, which gets the click although the frame was
    // added later. The second is near the lower left corner of the lower text, clear of the upper
    // one, so the frame around it answers.
    const double x = upper->Location.Left + 3, y = upper->Location.Top + 3;
    EXPECT_EQ(c.LayerAt(x, y), upper);
    EXPECT_EQ(c.LayerAt(lower->Location.Left + 2, lower->Location.Bottom - 2), frame);
}

} // namespace
