/*
 * Covers the text style document: its defaults, reading and writing it as XML, and applying it to
 * flat, 3D and animated text layers. Loading starts from the defaults and replaces the values it
 * finds until one cannot be read. Applying writes some values to the layer itself and others to
 * its key frames, with window colours converted on the way. The fixture prepares texture caches,
 * one test font and the layer kinds before a layer is built, and the last test reads the shipped
 * styles.
 */
#include "slideeditor/textpages/TextStyle.h"
#include "KalvarisPaths.h"

#include "core/ProjectFile.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/FontContainer.h"
#include "layers/ZelOpenGLLayers.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/vectorfonts/TestFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numbers>

namespace {

class TextStyleTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        for (auto &cache : TextureContainerGroups)
            cache.Init(false);
        // The font list holds just the test family, so the layers do not depend on the fonts
        // installed on the machine.
        VectorFonts.Fonts = {testFamily()};
        RegisterEngineLayerKinds();
        show = std::make_unique<TSlideContainer>();
    }
    void TearDown() override {
        // The show goes first, while the fonts are still there, and the scratch folder's own
        // teardown comes last, in the reverse order of SetUp.
        show.reset();
        VectorFonts.Clear();
        ScratchFolderTest::TearDown();
    }

    // A ".txtst" document written value by value, as the shipped styles are.
    std::string writeStyle(const std::function<void(TProjectFile &, TElementDocXML *)> &fill) {
        const std::string name = path("style.txtst");
        TProjectFile file;
        // The name is set before opening, and the document is flushed before closing, so the
        // returned path can be loaded right away.
        file.SetFileName(name);
        file.OpenFile(false);
        fill(file, file.AddElementXML("StyleParams", nullptr));
        file.FlushXML();
        file.CloseFile();
        return name;
    }
    template <class Layer> std::unique_ptr<Layer> layerWithKeyFrames(int count) {
        auto layer = std::make_unique<Layer>();
        // Counts from whatever frames the new layer already has and adds more until count is
        // reached. The result can exceed count if the layer starts with more.
        while (layer->mKeyFrames.Count() < count) {
            auto frame = std::make_unique<TKeyFrame>();
            // The times follow the number of frames, so added frames land at different times: 0.3
            // for the second and 0.6 for the third.
            frame->time = 0.3 * layer->mKeyFrames.Count();
            layer->mKeyFrames.AddWithSort(std::move(frame));
        }
        return layer;
    }

    std::unique_ptr<TSlideContainer> show;
};

TEST_F(TextStyleTest, ClearGivesTheDefaults) {
    TTextStyle style;
    // Two fields are changed first, so the checks on them show what Clear does and not just what
    // the constructor left.
    style.FontName = "Other";
    style.DepthValue = 3;
    style.Clear();
    EXPECT_EQ(style.FontName, "Arial");
    EXPECT_EQ(style.FontStyles, 0);
    EXPECT_EQ(style.Align, 0);
    EXPECT_EQ(style.Background.SingleColor, 0xFFFFFF);
    EXPECT_EQ(style.Background.GradientColor1, 0xFFFAAA);
    EXPECT_EQ(style.Background.GradientColor2, 0xAAFAFF);
    EXPECT_DOUBLE_EQ(style.ReflectionSize, -0.95);
    EXPECT_DOUBLE_EQ(style.ReflectionTrans, 0.3);
    EXPECT_DOUBLE_EQ(style.ContureSize, 3.0);
    EXPECT_DOUBLE_EQ(style.ShadowPosX, 0.16);
    EXPECT_DOUBLE_EQ(style.ShadowSoft, 1.2);
    EXPECT_DOUBLE_EQ(style.DepthValue, 0.2);
    EXPECT_EQ(style.DepthColor, 0xB2B2B2u);
    EXPECT_DOUBLE_EQ(style.Form3dTextValue2, 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(style.Light3dTextAngleX, 30);
    EXPECT_DOUBLE_EQ(style.Light3dTextAngleY, -50);
    EXPECT_DOUBLE_EQ(style.FormAnimTextValue2, 2 * std::numbers::pi);
}

// The fixture leaves some keys out on purpose, so the test covers both values taken from the file
// and defaults kept next to them.
TEST_F(TextStyleTest, ReadsEveryKeyOfAFixture) {
    const std::string file = writeStyle([](TProjectFile &f, TElementDocXML *root) {
        f.WriteString(root, "Font", "Serif Test");
        f.WriteBoolean(root, "Bold", true);
        f.WriteBoolean(root, "Underline", true);
        f.WriteInteger(root, "Align", 2);
        f.WriteBoolean(root, "RefUse", true);
        f.WriteDouble(root, "RefSize", -0.5);
        f.WriteInteger(root, "ContureColor", 0x0000FF);
        f.WriteDouble(root, "ContureSize", 4.5);
        f.WriteInteger(root, "ShColor", 0x00FF00);
        f.WriteDouble(root, "ShTrans", 0.6);
        f.WriteDouble(root, "DepthValue", 0.7);
        f.WriteInteger(root, "Form", 1);
        f.WriteDouble(root, "FormValue1", 0.25);
        f.WriteBoolean(root, "LightUse", true);
        f.WriteDouble(root, "LightAngleY", 10);
        // The fill is nested in its own "Bg" element and written by the background type itself,
        // unlike the plain values under the root.
        TBackgroundData fill;
        fill.BackgroundType = btGradient;
        fill.GradientColor1 = 0x123456;
        fill.SaveToXML(&f, f.AddElementXML("Bg", root));
        f.WriteInteger(root, "FormAnim", 3);
        f.WriteDouble(root, "FormAnimValue2", 1.5);
    });
    TTextStyle style;
    EXPECT_TRUE(style.LoadFromFile(file));
    EXPECT_EQ(style.FontName, "Serif Test");
    // Bold and underline are separate keys in the file but share one field, as bits 1 and 4, which
    // gives 5.
    EXPECT_EQ(style.FontStyles, 1 | 4);
    EXPECT_EQ(style.Align, 2);
    EXPECT_TRUE(style.ReflectionUse);
    EXPECT_DOUBLE_EQ(style.ReflectionSize, -0.5);
    EXPECT_DOUBLE_EQ(style.ReflectionTrans, 0.3) << "a missing key keeps its default";
    EXPECT_EQ(style.ContureColor, 0x0000FFu);
    EXPECT_DOUBLE_EQ(style.ContureSize, 4.5);
    EXPECT_EQ(style.ShadowColor, 0x00FF00u);
    EXPECT_DOUBLE_EQ(style.ShadowTrans, 0.6);
    EXPECT_DOUBLE_EQ(style.DepthValue, 0.7);
    EXPECT_EQ(style.Form3dText, 1);
    EXPECT_DOUBLE_EQ(style.Form3dTextValue1, 0.25);
    EXPECT_TRUE(style.Light3dTextUse);
    EXPECT_DOUBLE_EQ(style.Light3dTextAngleY, 10);
    EXPECT_EQ(style.Background.BackgroundType, btGradient);
    EXPECT_EQ(style.Background.GradientColor1, 0x123456);
    EXPECT_EQ(style.FormAnimText, 3);
    EXPECT_DOUBLE_EQ(style.FormAnimTextValue2, 1.5);

    // The copy is read into a new object, so the values must come from the written file.
    TTextStyle again; // and what SaveToFile writes reads back the same
    style.SaveToFile(path("copy.txtst"));
    ASSERT_TRUE(again.LoadFromFile(path("copy.txtst")));
    EXPECT_EQ(again.FontName, style.FontName);
    EXPECT_EQ(again.Background.GradientColor1, 0x123456);
    EXPECT_DOUBLE_EQ(again.FormAnimTextValue2, 1.5);
}

// A failed load is not rolled back: it returns false but keeps what was read before the bad value.
// The reading order therefore shows in the result, and moving a key in the reader would change
// which values survive.
TEST_F(TextStyleTest, ReadingStopsAtTheFirstBadValue) {
    const std::string file = writeStyle([](TProjectFile &f, TElementDocXML *root) {
        f.WriteString(root, "Font", "Kept");
        f.WriteInteger(root, "Align", 1);
        // Text stands where a number is expected. Font and Align are read before it, ShColor and
        // DepthValue after it.
        f.WriteString(root, "ContureSize", "thick");
        f.WriteInteger(root, "ShColor", 0x00FF00);
        f.WriteDouble(root, "DepthValue", 0.9);
    });
    TTextStyle style;
    EXPECT_FALSE(style.LoadFromFile(file));
    EXPECT_EQ(style.FontName, "Kept");
    EXPECT_EQ(style.Align, 1);
    EXPECT_DOUBLE_EQ(style.ContureSize, 3.0);
    EXPECT_EQ(style.ShadowColor, 0u) << "values after the failure keep their defaults";
    EXPECT_DOUBLE_EQ(style.DepthValue, 0.2);

    // The object still holds "Kept" from the load above. Seeing "Arial" shows that a missing file
    // also resets the style to its defaults.
    EXPECT_FALSE(style.LoadFromFile(path("missing.txtst")));
    EXPECT_EQ(style.FontName, "Arial");
}

TEST_F(TextStyleTest, AppliesToAFlatTextAndEveryKeyFrame) {
    auto layer = layerWithKeyFrames<TZelLayerText>(3);
    ASSERT_EQ(layer->mKeyFrames.Count(), 3);
    TTextStyle style;
    // Bit 1 is bold and bit 2 is italic.
    style.FontStyles = 1 | 2;
    style.Background.BackgroundType = btGradient;
    style.Background.GradientColor2 = 0x0000FF; // red as a window colour
    style.ReflectionUse = true;
    style.ContureSize = 0;
    style.ShadowColor = 0xFF0000; // blue
    style.ShadowTrans = 0.5;
    style.ShadowPosX = 0.3;
    // The style's order is left, right, centre, so 1 is right and 2 is centre. The same layer is
    // restyled each time, and the checks after the loop look at the last result.
    for (const auto &[align, expected] :
         {std::pair{0, tahLeft}, std::pair{1, tahRight}, std::pair{2, tahCenter}}) {
        style.Align = uint8_t(align);
        style.ApplyToLayer(layer.get(), show.get());
        EXPECT_EQ(layer->TextData.CoreHAlign(), expected) << align;
    }
    const TTextData &data = layer->TextData;
    EXPECT_EQ(data.FontStyle(), fsBold | fsItalic);
    EXPECT_EQ(data.FillMode(), tfmGradient);
    // The window colour 0x0000FF arrives as opaque red, with the byte order swapped and alpha
    // added.
    EXPECT_EQ(data.FillGradient().Color2(), 0xFFFF0000u);
    EXPECT_TRUE(layer->mReflection);
    // The reflection size was never set here, so this is the style's default of -0.95.
    EXPECT_DOUBLE_EQ(layer->mReflectionGradient, -0.95);
    EXPECT_FALSE(data.ContureEnable()) << "a contour of 0 is off";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto &v = layer->mKeyFrames.GetItems(i)->KeyFrameValue;
        // Blue is the top byte of 0xFF0000, so Z is 1 and X is 0. The transparency of 0.5 goes to
        // W, next to the three colour channels.
        EXPECT_DOUBLE_EQ(v[KeyFrameValueShadowColorZ], 1.0);
        EXPECT_DOUBLE_EQ(v[KeyFrameValueShadowColorX], 0.0);
        EXPECT_DOUBLE_EQ(v[KeyFrameValueShadowColorW], 0.5);
        EXPECT_DOUBLE_EQ(v[KeyFrameValueShadowVecX], 0.3);
        // The shadow softness, left at its default of 1.2, ends up in this key frame value.
        EXPECT_DOUBLE_EQ(v[KeyFrameValueShadowContur], 1.2);
    }
}

// The style's first form value goes to the key frame's second one and the other way round. The two
// numbers differ in each pair, so a straight copy would fail the checks.
TEST_F(TextStyleTest, AppliesTo3DAndAnimatedTextWithCrossedFormValues) {
    TTextStyle style;
    style.FontName = "Depth Font";
    style.FontStyles = 4;
    style.Align = 1;
    style.DepthValue = 0.6;
    style.DepthColor = 0x00FF00;
    style.Form3dText = 2;
    style.Form3dTextValue1 = 0.4;
    style.Form3dTextValue2 = 5;
    style.Light3dTextUse = true;
    // Animated text has its own form fields. They differ from the 3D ones above, so mixing up the
    // two sets would show.
    style.FormAnimText = 1;
    style.FormAnimTextValue1 = 0.7;
    style.FormAnimTextValue2 = 3;
    style.Background.BackgroundType = btColor;
    style.Background.SingleColor = 0x102030;

    auto text3d = layerWithKeyFrames<TZelLayer3DText>(2);
    style.ApplyToLayer(text3d.get(), show.get());
    EXPECT_EQ(text3d->fFont, "Depth Font");
    EXPECT_TRUE(text3d->fUnderline);
    EXPECT_FALSE(text3d->fBold);
    EXPECT_EQ(text3d->fAlignment, TLayerTextAlignmentRight);
    EXPECT_FLOAT_EQ(text3d->fZ, 0.6f);
    EXPECT_EQ(text3d->fForm, TLayerTextFormVipukl);
    EXPECT_TRUE(text3d->fUseLighting);
    EXPECT_EQ(text3d->BackgroundData.SingleColor, 0x102030);
    for (int i = 0; i < 2; ++i) {
        const auto &v = text3d->mKeyFrames.GetItems(i)->KeyFrameValue;
        // The depth colour 0x00FF00 is pure green, so the Y channel is 1.
        EXPECT_DOUBLE_EQ(v[KeyFrameValueColorZY], 1.0);
        EXPECT_DOUBLE_EQ(v[KeyFrameValueFormValue2], 0.4);
        EXPECT_DOUBLE_EQ(v[KeyFrameValueFormValue1], 5);
        // The light angles were not set, so the defaults arrive here: X as phi and Y as theta.
        EXPECT_DOUBLE_EQ(v[KeyFrameValueLightDirPhi], 30);
        EXPECT_DOUBLE_EQ(v[KeyFrameValueLightDirTheta], -50);
    }

    auto anim = layerWithKeyFrames<TZelLayerAnimText>(2);
    style.ApplyToLayer(anim.get(), show.get());
    EXPECT_FALSE(anim->mBold) << "underline is all the style sets";
    EXPECT_EQ(anim->mAllign, AllignRight);
    EXPECT_EQ(anim->mForm, atfSin);
    EXPECT_EQ(anim->BackgroundData.BackgroundType, btColor);
    for (int i = 0; i < 2; ++i) {
        const auto &v = anim->mKeyFrames.GetItems(i)->KeyFrameValue;
        EXPECT_DOUBLE_EQ(v[KeyFrameValueFormValue2], 0.7);
        EXPECT_DOUBLE_EQ(v[KeyFrameValueFormValue1], 3);
    }

    TZelLayerImage photo; // other kinds are left alone
    const double before = photo.mReflectionGradient;
    // The reflection size is changed before applying, so a write to the photo would be noticed.
    // The null layer after it must simply be accepted.
    style.ReflectionSize = 0.5;
    style.ApplyToLayer(&photo, show.get());
    style.ApplyToLayer(nullptr, show.get());
    EXPECT_DOUBLE_EQ(photo.mReflectionGradient, before);
}

TEST_F(TextStyleTest, EveryShippedStyleReadsWholeAndHasItsPreview) {
    int count = 0;
    for (const char *folder : {"Base", "3D", "Anim"}) {
        const std::filesystem::path dir =
            std::filesystem::path(KALVARIS_SHIPPED_RESOURCES) / "TextStyles" / folder;
        // Stops here when the folder is missing, because directory_iterator would throw on it.
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".txtst")
                continue;
            SCOPED_TRACE(entry.path().string());
            ++count;
            TTextStyle style;
            // True means that reading got through without meeting a bad value, since a load stops
            // and returns false at the first one.
            EXPECT_TRUE(style.LoadFromFile(entry.path().string()));
            // The gallery lists pictures, not style files, so a style without its .png would never
            // be offered.
            EXPECT_TRUE(std::filesystem::exists(
                std::filesystem::path(entry.path()).replace_extension(".png")));
        }
    }
    // Keeps the test from passing on empty folders. The minimum is for the three folders together,
    // not one for each.
    EXPECT_GE(count, 3);
}

} // namespace
