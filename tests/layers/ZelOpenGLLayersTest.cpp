/*
 * Checks the OpenGL layer classes: icons and defaults, copying, the XML and string forms, and the
 * blur and nested slide helpers. Two tests run over tables of functions, so one loop can create,
 * write or read layers of different classes. The XML test sends a layer as text into a second
 * project and reads it into a fresh layer. Tests build their own layers and share only the
 * constant table of classes.
 */
#include "layers/ZelOpenGLLayers.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/ProjectFile.h"

namespace {

// One class under test: name labels a failure and icon is the expected UserIcon. Icons may repeat,
// as the figures share 11.
struct KindRow {
    const char *name;
    std::function<std::unique_ptr<TLayer>()> make;
    int icon;
};

// Hides the concrete class behind the base pointer, so different classes fit in one table. A layer
// is made when the function is called, not when the table is built.
template <class T> std::function<std::unique_ptr<TLayer>()> maker() {
    return [] { return std::make_unique<T>(); };
}

const std::vector<KindRow> &allKinds() {
    static const std::vector<KindRow> rows = {
        {"background", maker<TZelLayerBackground>(), 9},
        {"clipart", maker<TZelLayerClipart>(), 12},
        {"text", maker<TZelLayerText>(), 10},
        {"3D text", maker<TZelLayer3DText>(), 10},
        {"rectangle", maker<TZelLayerRectangle>(), 11},
        {"triangle", maker<TZelLayerTriangle>(), 11},
        {"ellipse", maker<TZelLayerEllipse>(), 11},
        {"star", maker<TZelLayerStar>(), 11},
        {"shape", maker<TZelLayerShape>(), 11},
        {"particles", maker<TZelLayerParticles>(), 24},
        {"image", maker<TZelLayerImage>(), 9},
        {"video", maker<TZelLayerVideo>(), 32},
        {"GIF", maker<TZelLayerGIF>(), 37},
        {"animated text", maker<TZelLayerAnimText>(), 33},
        {"slide", maker<TZelLayerSlide>(), 38},
        {"light leak", maker<TZelLayerSunlight>(), 40},
    };
    return rows;
}

TEST(ZelOpenGLLayers, EachClassHasItsIconAndAllocatesItsOwnClass) {
    for (const KindRow &row : allKinds()) {
        SCOPED_TRACE(row.name);
        auto layer = row.make();
        EXPECT_EQ(layer->UserIcon, row.icon);
        // typeid of the dereferenced pointers compares the real classes behind TLayer. A class
        // that inherited Allocate would give its parent's type and fail here, where the icon may
        // not tell: text and 3D text both have 10.
        auto fresh = layer->Allocate();
        EXPECT_EQ(typeid(*fresh), typeid(*layer));
    }
}

TEST(ZelOpenGLLayers, DefaultsOfTheDescriptions) {
    TZelLayerRectangle rectangle;
    EXPECT_EQ(rectangle.BackgroundData.BackgroundType, btColor);
    EXPECT_EQ(rectangle.BackgroundData.SingleColor, 0xAAFAFF);
    EXPECT_EQ(rectangle.BackgroundData.GradientColor2, 0xFFFAAA);
    EXPECT_EQ(rectangle.BackgroundData.TextureSize, 10);
    TZelLayer3DText solid;
    EXPECT_EQ(solid.BackgroundData.BackgroundType, btGradient);
    EXPECT_EQ(solid.BackgroundData.GradientColor1, 0x0067FF);
    TZelLayerAnimText animated;
    EXPECT_EQ(animated.mText, u"ТЕКСТ");
    EXPECT_EQ(animated.mFont, u"Arial");
    EXPECT_EQ(animated.mForm, atfSimple);
    TZelLayerGIF gif;
    EXPECT_TRUE(gif.mPovtor);
    EXPECT_FALSE(gif.mSound);
    TZelLayerSunlight leak;
    EXPECT_TRUE(leak.mRenderModeEnabled);
    EXPECT_EQ(leak.mRenderMode, 1);
    TZelLayerParticles particles;
    EXPECT_TRUE(particles.SpeedUseOtherParams);
    EXPECT_EQ(particles.SpeedDispersion, -1);
    TZelLayerSlide slide;
    EXPECT_EQ(slide.name, "slide");
    EXPECT_TRUE(slide.mCurrentSlide);
    EXPECT_FALSE(TZelLayerText().FirstCreateGeometry);
}

// Sources are moved away from the defaults checked above, such as SpeedDispersion 30 against -1,
// so a Copy that did nothing would be noticed.
TEST(ZelOpenGLLayers, CopyTakesOwnDataOnlyFromTheSameClass) {
    TZelLayerVideo video;
    video.BeginPositionMode = 2;
    TZelLayerVideo videoCopy;
    videoCopy.Copy(video, false);
    EXPECT_EQ(videoCopy.BeginPositionMode, 2);

    TZelLayerParticles particles;
    particles.SpeedDispersion = 30;
    particles.LastTextMask = "*TEXTMASK*x";
    TZelLayerParticles particlesCopy;
    particlesCopy.Copy(particles, false);
    EXPECT_EQ(particlesCopy.SpeedDispersion, 30);
    EXPECT_EQ(particlesCopy.LastTextMask, "*TEXTMASK*x");

    TZelLayerSlide slide;
    slide.mCurrentSlide = false;
    slide.mIncreaseBeginSmoothingTime = 0.25f;
    TZelLayerSlide slideCopy;
    slideCopy.Copy(slide, false);
    EXPECT_FALSE(slideCopy.mCurrentSlide);
    EXPECT_FLOAT_EQ(slideCopy.mIncreaseBeginSmoothingTime, 0.25f);
    EXPECT_EQ(slideCopy.mSlide, nullptr);

    // A rectangle into an ellipse: only the base layer's data.
    TZelLayerRectangle rectangle;
    // Differs from the 0xAAFAFF that the ellipse starts with, so the last check can tell a kept
    // default from a copied colour.
    rectangle.BackgroundData.SingleColor = 0x123456;
    rectangle.z = -3;
    TZelLayerEllipse ellipse;
    ellipse.Copy(rectangle, false);
    EXPECT_DOUBLE_EQ(ellipse.z, -3);
    EXPECT_EQ(ellipse.BackgroundData.SingleColor, 0xAAFAFF);
}

// One layer element, written by one class and read back by a fresh layer of that class.
struct XmlRow {
    // Labels failures and is looked up after writing, so it must match the element that SaveToXML
    // creates.
    const char *element;
    std::function<void(TProjectFile &, TElementDocXML *)> write;
    std::function<void(TProjectFile &, TElementDocXML *)> readAndCheck;
};

TEST(ZelOpenGLLayers, OwnElementsRoundTrip) {
    const XmlRow rows[] = {
        {"VideoParams",
         [](TProjectFile &f, TElementDocXML *e) {
             TZelLayerVideo v;
             v.BeginPositionMode = 1, v.mBegin = 0.5f, v.mLength = 3.25f, v.mStartPosition = 2;
             // The 9 is set so that the 0 found by the reader shows it was not restored.
             v.mMaxLength = 9, v.mPovtor = true, v.mSound = false;
             v.SaveToXML(f, e);
         },
         [](TProjectFile &f, TElementDocXML *e) {
             TZelLayerVideo v;
             v.LoadFromXML(f, e);
             EXPECT_EQ(v.BeginPositionMode, 1);
             EXPECT_FLOAT_EQ(v.mBegin, 0.5f);
             EXPECT_FLOAT_EQ(v.mLength, 3.25f);
             EXPECT_FLOAT_EQ(v.mStartPosition, 2);
             EXPECT_FLOAT_EQ(v.mMaxLength, 0); // the clip gives its length, not the document
             EXPECT_TRUE(v.mPovtor);
             EXPECT_FALSE(v.mSound);
         }},
        {"AnimTextParams",
         [](TProjectFile &f, TElementDocXML *e) {
             TZelLayerAnimText a;
             a.mText = u"Привет", a.mFont = u"DejaVu Sans", a.mBold = true, a.mFontSize = 70;
             a.mForm = atfSin, a.mAllign = AllignRight, a.mSymbolUpdate = SymbolUpdateRandom;
             a.mPercentIntersections = 40, a.mStartTimeMode = 1, a.mStartTime = 0.5f;
             a.mDurationTime = 2.5f;
             a.BackgroundData.SingleColor = 0x010203;
             a.Preset.NumSymbols = 3;
             a.SaveToXML(f, e);
         },
         [](TProjectFile &f, TElementDocXML *e) {
             TZelLayerAnimText a;
             a.LoadFromXML(f, e);
             EXPECT_EQ(a.mText, u"Привет");
             EXPECT_EQ(a.mFont, u"DejaVu Sans");
             EXPECT_TRUE(a.mBold);
             EXPECT_EQ(a.mFontSize, 70u);
             EXPECT_EQ(a.mForm, atfSin);
             EXPECT_EQ(a.mAllign, AllignRight);
             EXPECT_EQ(a.mSymbolUpdate, SymbolUpdateRandom);
             EXPECT_FLOAT_EQ(a.mPercentIntersections, 40);
             EXPECT_EQ(a.mStartTimeMode, 1);
             EXPECT_FLOAT_EQ(a.mStartTime, 0.5f);
             EXPECT_FLOAT_EQ(a.mDurationTime, 2.5f);
             EXPECT_EQ(a.BackgroundData.SingleColor, 0x010203);
             EXPECT_EQ(a.Preset.NumSymbols, 3);
         }},
        {"LayerSlideParams",
         [](TProjectFile &f, TElementDocXML *e) {
             TZelLayerSlide s;
             s.mCurrentSlide = false;
             s.SaveToXML(f, e);
         },
         [](TProjectFile &f, TElementDocXML *e) {
             TZelLayerSlide s;
             // Black beforehand, so the white checked below must come from LoadFromXML and not
             // from the constructor.
             s.mColor = {0, 0, 0};
             s.LoadFromXML(f, e);
             EXPECT_FALSE(s.mCurrentSlide);
             EXPECT_EQ(s.mColor.x, 1);
         }},
    };
    for (const XmlRow &row : rows) {
        SCOPED_TRACE(row.element);
        TProjectFile written;
        row.write(written, written.AddElementXML("Layer", nullptr));
        // Asserts stop at a broken row, since reading after a missing element or a failed parse
        // would only add misleading failures.
        ASSERT_NE(written.GetElementXML(row.element, nullptr), nullptr);
        // A second project filled from the first one's text means the values can arrive only
        // through the document, not through anything kept in memory.
        TProjectFile read;
        ASSERT_TRUE(read.SimploXML().LoadFromString(written.SimploXML().AsString()));
        row.readAndCheck(read, read.GetRoot());
    }
}

TEST(ZelOpenGLLayers, MissingOrDamagedElementsKeepSafeValues) {
    TProjectFile file;
    TElementDocXML *layer = file.AddElementXML("Layer", nullptr);
    TElementDocXML *anim = file.AddElementXML("AnimTextParams", layer);
    // 99 names no known form and must fall back to atfSimple. A font size of -5 must come out as
    // at least 1.
    file.WriteString(anim, "Form", "99");
    file.WriteString(anim, "FS", "-5");
    TZelLayerAnimText a;
    a.LoadFromXML(file, layer);
    EXPECT_EQ(a.mForm, atfSimple);
    EXPECT_GE(a.mFontSize, 1u);

    TZelLayerSlide s;
    s.mColor = {0, 0, 0};
    s.LoadFromXML(file, nullptr);
    EXPECT_EQ(s.mColor.y, 1); // white even without the element
    TZelLayerVideo v;
    // The file has no VideoParams, so loading from it leaves the 4 in place. The string of a new
    // layer does carry the data and brings the length back to 0.
    v.mLength = 4;
    v.LoadFromXML(file, layer);
    EXPECT_FLOAT_EQ(v.mLength, 4);
    v.LoadFromString(TZelLayerVideo().SaveToString());
    EXPECT_FLOAT_EQ(v.mLength, 0);
}

TEST(ZelOpenGLLayers, SoftEdgesOnlyWhereTheNestedSlideTurnsOrScales) {
    const struct {
        const char *what;
        TKeyFrameValues value;
        double second;
        bool blur;
    } rows[] = {{"moves", KeyFrameValueTranslateX, 1, false},
                {"scales", KeyFrameValueScaleX, 2, true},
                {"turns", KeyFrameValueAngleOXY, 30, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        TZelLayerSlide layer;
        auto last = std::make_unique<TKeyFrame>();
        // Starts from the first frame, which a new layer must already have, so the two frames
        // differ in row.value and time. Assign comes before these changes, as it could overwrite
        // them.
        last->Assign(layer.mKeyFrames.GetItems(0), false);
        last->KeyFrameValue[row.value] = row.second;
        last->time = 1;
        // The list takes ownership, so last is empty from here on. The update must follow the Add,
        // because it judges the frames already in the list.
        layer.mKeyFrames.Add(std::move(last));
        layer.UpdateBlurBordersMode();
        EXPECT_EQ(layer.blur, row.blur);
    }
}

TEST(ZelOpenGLLayers, NestedSlideEditingWithoutSlideAnswersNothing) {
    // A new layer has no nested slide, so the calls must return neutral answers instead of using a
    // null pointer. For the add that is -1, since 0 would be a valid index.
    TZelLayerSlide layer;
    double angle = 0;
    EXPECT_EQ(layer.layerSlideHandleMove(1, 1, angle), 0);
    EXPECT_EQ(layer.layerSlideAdd(std::make_unique<TZelLayerClipart>()), -1);
    EXPECT_EQ(layer.GetGradientNum(), 0);
    EXPECT_EQ(layer.layerSlideGetLayer(0), nullptr);
    // With the default fractions the edge grows over the first tenth of a 10 s span.
    double edge = 3;
    // Changes edge in place: a tenth of 10 s is 1 s, and 0.5 s is half of it, so 3 becomes 1.5.
    layer.correctSmoothing(edge, 0.5, 0, 10);
    EXPECT_NEAR(edge, 1.5, 1e-6);
    // Set back because the first call changed it. At 5 s, the middle of the span, the edge has its
    // full width.
    edge = 3;
    layer.correctSmoothing(edge, 5, 0, 10);
    EXPECT_DOUBLE_EQ(edge, 3);
}

} // namespace
